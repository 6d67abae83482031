// The menus: how the game arranges the widgets the menu script built, and
// what it does for each widget message they store.
#include "game/rules/game_app.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/rules/rules_text.h"

// The menus are laid out on a virtual screen of this size, whatever the
// video mode.
static const int MENU_WIDTH = 1024;
static const int MENU_HEIGHT = 768;

// The screen sizes of the resolution option, in the order of its choices.
static const int RESOLUTIONS[][2] = {{800, 600}, {1024, 768}, {1280, 1024}};
static const int RESOLUTION_COUNT = 3;

static std::string numbered(const char *prefix, int k) { return prefix + std::to_string(k); }

// k when name is prefix followed by the single digit k in 1..last, else 0.
static int numberOf(const std::string &name, const char *prefix, int last) {
  size_t length = std::strlen(prefix);
  if (name.size() != length + 1 || name.compare(0, length, prefix) != 0)
    return 0;
  int k = name[length] - '0';
  return k >= 1 && k <= last ? k : 0;
}

// The choice of the resolution option for a width, or -1.
static int resolutionChoice(int width) {
  for (int i = 0; i < RESOLUTION_COUNT; ++i)
    if (RESOLUTIONS[i][0] == width)
      return i;
  return -1;
}

bool resolutionOffered(int width) { return resolutionChoice(width) >= 0; }

std::vector<ScreenSize> offeredResolutionsLargestFirst() {
  std::vector<ScreenSize> sizes;
  for (int i = RESOLUTION_COUNT - 1; i >= 0; --i)
    sizes.push_back({RESOLUTIONS[i][0], RESOLUTIONS[i][1]});
  return sizes;
}

// ---- Building -------------------------------------------------------------

void GameApp::placeMainMenu() {
  static const struct {
    const char *button;
    float y;
  } rows[] = {{"PLAY", 125}, {"RULE", 25}, {"OPTION", -25}, {"CREDIT", -75}, {"QUIT", -125}};
  for (const auto &row : rows) {
    std::string word = row.button;
    widgets->setNodeY(("BUTTON_" + word).c_str(), row.y);
    widgets->setNodeY(("TXT_" + word + "_N").c_str(), row.y);
    widgets->setNodeY(("TXT_" + word + "_O").c_str(), row.y);
  }
}

void GameApp::showPlayerCount() {
  widgets->setStateTextures("BUTTON_NBPLAYER", digitImages[playerCount]);
  for (int k = 1; k <= MAX_PLAYERS; ++k)
    widgets->setNodeVisible(numbered("SUB_PLAYER", k).c_str(), k <= playerCount);
}

void GameApp::showColumnCount() {
  widgets->setStateTextures("BUTTON_NBCOL", digitImages[columnCount]);
  for (int k = 1; k <= MAX_COLUMNS; ++k)
    widgets->setNodeVisible(numbered("SUB_COL", k).c_str(), k <= columnCount);
}

// One row of up to three player slots 240 apart, centred; a second row
// for players 4 to 6 the same way.
void GameApp::layoutPlayerSlots() {
  static const float rows[4][3] = {{0, 0, 0}, {0, 0, 0}, {-120, 120, 0}, {-240, 0, 240}};
  int first = playerCount < 3 ? playerCount : 3;
  for (int k = 1; k <= first; ++k)
    widgets->setNodeX(numbered("SUB_PLAYER", k).c_str(), rows[first][k - 1]);
  int second = playerCount - 3;
  for (int k = 1; k <= second; ++k)
    widgets->setNodeX(numbered("SUB_PLAYER", 3 + k).c_str(), rows[second][k - 1]);
}

// The in-game panels were laid out for 800 x 600: the anchored ones keep
// their distance to the nearer edge of the virtual screen, the scaled ones
// grow with it.
void GameApp::anchorPanels() {
  const float dx = MENU_WIDTH / 2 - 400, dy = MENU_HEIGHT / 2 - 300;
  for (const char *name : {"MENU_GRID", "GRAPH_PHOTO_INTER", "TXT_NAME_INTER", "GRAPH_AUTOMATIC"}) {
    float x, y;
    if (!widgets->nodePosition(name, x, y))
      continue;
    widgets->setNodeX(name, x > 0 ? x + dx : x - dx);
    widgets->setNodeY(name, y > 0 ? y + dy : y - dy);
  }
  for (const char *name :
       {"GRAPH_NBSHOOT_INTER", "TXT_NBSHOOT_INTER", "BUT_NXTSHOOT", "GRA_NXTSHOOTN", "GRA_NXTSHOOTO"}) {
    float x, y;
    if (!widgets->nodePosition(name, x, y))
      continue;
    widgets->setNodeX(name, x * 0.0025f * (MENU_WIDTH / 2));
    widgets->setNodeY(name, y * 0.0033333334f * (MENU_HEIGHT / 2));
  }
}

void GameApp::selectResolutionLabels() {
  int choice = resolutionChoice(screenX);
  if (choice < 0)
    return;
  widgets->selectChoice("TXT_RESOLUTION_N", choice);
  widgets->selectChoice("TXT_RESOLUTION_O", choice);
}

// Choice 0 of a switch label reads on, choice 1 off.
void GameApp::selectSwitchLabels() {
  widgets->selectChoice("TXT_MUSIC_N", musicOn != 0 ? 0 : 1);
  widgets->selectChoice("TXT_MUSIC_O", musicOn != 0 ? 0 : 1);
  widgets->selectChoice("TXT_SOUND_N", soundOn != 0 ? 0 : 1);
  widgets->selectChoice("TXT_SOUND_O", soundOn != 0 ? 0 : 1);
}

// Each player slot starts with a portrait drawn at random; repeats are
// possible. Without portraits the slots keep what they show.
void GameApp::dealPortraits() {
  if (portraits == nullptr || portraitCount <= 0)
    return;
  for (int k = 1; k <= MAX_PLAYERS; ++k) {
    TextureId id = portraits[std::rand() % portraitCount];
    widgets->setStateTextures(numbered("GRAPH_PHOTO", k).c_str(), id);
    players[k - 1].portrait = id;
  }
}

void GameApp::buildMenus() {
  platform->loadMenuScene(*this);
  placeMainMenu();
  showColumnCount();
  showPlayerCount();
  for (int k = 1; k <= MAX_PLAYERS; ++k)
    widgets->selectChoice(numbered("OPT_PLAYER", k).c_str(), controls[k - 1]);
  widgets->setCameraSize("CAMERA", MENU_WIDTH, MENU_HEIGHT);
  selectResolutionLabels();
  anchorPanels();
  for (int k = 1; k <= MAX_COLUMNS; ++k) {
    std::string slot = numbered("SUB_COL", k);
    if (widgets->hasNode(slot.c_str()))
      widgets->selectChoice(slot.c_str(), columnKinds[k - 1] + 1);
  }
  layoutPlayerSlots();
  for (int k = 1; k <= MAX_COLUMNS; ++k)
    widgets->selectChoice(numbered("OPT_SUBCOL", k).c_str(), columnKinds[k - 1]);
  if (coefficientsOn != 0)
    widgets->selectChoice("TXT_USECOEFF_N", coefficientsOn);
  widgets->setNodeVisible("GRA_NXTSHOOTN", true);
  widgets->setNodeVisible("GRA_NXTSHOOTO", true);
  selectSwitchLabels();
  loadRules();
  dealPortraits();
  widgets->processEvents(0.0f);
  platform->finishMenuScene(*this);
}

void GameApp::loadRules() {
  rulesLines.clear();
  rulesTextures.clear();
  rulesLineCount = 0;
  std::u16string text;
  std::string problem;
  if (readRulesFile(rulesPath.c_str(), text, &problem)) {
    // A damaged text is still shown, for what it is worth.
    if (!problem.empty())
      std::fprintf(stderr, "Rules file %s %s\n", rulesPath.c_str(), problem.c_str());
    rulesLines = wrapText(text, RULES_LINE_WIDTH);
    rulesLineCount = static_cast<int>(rulesLines.size());
    platform->renderRulesLines(*this);
  } else {
    std::fprintf(stderr, "Can't open rules file %s: it %s\n", rulesPath.c_str(), problem.c_str());
  }
  rulesScroll = RULES_SCROLL_TOP;
}

// ---- Widget messages --------------------------------------------------------

// The next of the portraits, after the last the first; a texture that is
// none of them starts again at the first.
void GameApp::stepPortrait(int k) {
  if (portraits == nullptr || portraitCount <= 0)
    return;
  PlayerRecord &p = players[k - 1];
  int next = 0;
  for (int i = 0; i < portraitCount; ++i)
    if (portraits[i] == p.portrait)
      next = (i + 1) % portraitCount;
  p.portrait = portraits[next];
  widgets->setStateTextures(numbered("GRAPH_PHOTO", k).c_str(), p.portrait);
}

// Leaving the options sets the video mode the menus chose. When the
// renderer already draws at that width, its real height is kept; a mode
// the display gave another in place of is not asked for again, and the
// options show the mode in use again.
void GameApp::leaveOptions() {
  int width, height;
  drawnScreenSize(width, height);
  if (width == screenX) {
    screenY = height;
    return;
  }
  if (screenX == requestedWidth && screenY == requestedHeight) {
    if (resolutionOffered(width)) {
      screenX = width;
      screenY = height;
      selectResolutionLabels();
    }
    return;
  }
  applyVideoMode();
  widgets->showMenu("MENU_MAIN");
  widgets->setNodeVisible("MENU_OPTION", false);
}

bool GameApp::onNumberedMenuMessage(const std::string &name) {
  if (int k = numberOf(name, "BUT_SUBCOL", MAX_COLUMNS)) {
    std::string option = numbered("OPT_SUBCOL", k);
    widgets->nextChoice(option.c_str());
    int kind = widgets->indexOfCurrentText(option.c_str());
    if (kind >= 0 && kind < COLUMN_KIND_COUNT)
      columnKinds[k - 1] = kind;
  } else if (int k = numberOf(name, "BUTTON_PLAYER", MAX_PLAYERS)) {
    // The name field takes the keyboard focus.
    input->setNodeState(numbered("TXT_PLAYER", k).c_str(), 3);
  } else if (int k = numberOf(name, "BUTTON_CONTROL", MAX_PLAYERS)) {
    // The setting turns over whatever texts the option holds; the option
    // (its two choices human and computer, set from the settings when the
    // menus were built) steps on with it.
    controls[k - 1] = controls[k - 1] == 0 ? 1 : 0;
    widgets->nextChoice(numbered("OPT_PLAYER", k).c_str());
  } else if (int k = numberOf(name, "GRAPH_PHOTO", MAX_PLAYERS)) {
    stepPortrait(k);
  } else {
    return false;
  }
  return true;
}

void GameApp::onMenuMessage(const std::string &name) {
  if (onNumberedMenuMessage(name))
    return;
  if (name == "BUTTON_NBPLAYER") {
    playerCount = playerCount % MAX_PLAYERS + 1;
    showPlayerCount();
    layoutPlayerSlots();
  } else if (name == "BUTTON_NBCOL") {
    columnCount = columnCount % MAX_COLUMNS + 1;
    showColumnCount();
  } else if (name == "BUTTON_RULE") {
    appState = RULES;
  } else if (name == "BUTTON_CREDIT") {
    creditsShown = 1;
  } else if (name == "BUT_USECOEFF") {
    coefficientsOn = coefficientsOn == 0 ? 1 : 0;
    widgets->selectChoice("TXT_USECOEFF_N", coefficientsOn);
  } else if (name == "BUTTON_YES") {
    quit = 1;
  } else if (name == "BUTTON_PAUSE_QUIT") {
    // No brings the paused game's menu back, from which it resumes.
    rememberMenu("MENU_PAUSE");
  } else if (name == "BUTTON_NO") {
    widgets->showMenu(menuToRestore[0] != '\0' ? menuToRestore : "MENU_MAIN");
    menuToRestore[0] = '\0';
    widgets->setNodeVisible("MENU_SURETOQUIT", false);
  } else if (name == "BUTTON_TOGAME") {
    widgets->setNodeVisible("MENU_PLAYER", false);
    widgets->setNodeVisible("GAME", true);
    widgets->setNodeActive("GAME", true);
    appState = GAME;
    currentPlayer = -1;
    startNewGame();
  } else if (name == "BUTTON_RESOLUTION") {
    int next = (resolutionChoice(screenX) + 1) % RESOLUTION_COUNT;
    screenX = RESOLUTIONS[next][0];
    screenY = RESOLUTIONS[next][1];
    selectResolutionLabels();
  } else if (name == "BUTTON_MUSIC") {
    musicOn = musicOn == 1 ? 0 : 1;
    selectSwitchLabels();
    if (musicOn == 1)
      sound->playMusic(MUSIC_MAIN);
    else
      sound->stopMusic();
  } else if (name == "BUTTON_SOUND") {
    soundOn = soundOn == 1 ? 0 : 1;
    selectSwitchLabels();
  } else if (name == "BUTTON_OPTIONTOMAIN") {
    leaveOptions();
  } else if (name == "BUT_PAUSE_RETURN") {
    lastTicks = platform->ticks();
    appState = GAME;
    widgets->setNodeVisible("GAME", true);
    widgets->setNodeActive("GAME", true);
    widgets->setNodeVisible("MENU", false);
    widgets->setNodeActive("MENU", false);
    // Hidden too, so that it does not come back with the next menu shown.
    widgets->setNodeVisible("MENU_PAUSE", false);
  }
}

void GameApp::handleGuiActions(float dt) {
  std::string name;
  // A message without a name names no widget: it is passed over, and the
  // ones after it are still handled in this frame.
  while (widgets->popStoredMessage(name)) {
    if (name.empty())
      continue;
    if (appState == MENUS)
      onMenuMessage(name);
    else if (appState == GAME)
      onGameMessage(name);
    name.clear();
  }
  // A hidden widget hears no mouse: one hidden under the mouse would come
  // back highlighted, wherever the mouse went meanwhile. Each frame the
  // widgets are shown the mouse where it is, before the scene runs the
  // hovers' bindings.
  input->dispatchMouseMove(mouseX, mouseY);
  widgets->processEvents(dt);
}
