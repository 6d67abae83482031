// Construction, configuration, frame loop and shutdown of the application
// object.
#include "game/rules/game_app.h"

#include <cstdio>

#include "game/rules/exception.h"
#include "game/rules/game_random.h"
#include "game/rules/rules_text.h"

// Stand-ins used until the real subsystems are bound.
static SceneWidgets noWidgets;
static DiceTable noTable;
static GamePlatform noPlatform;
static SoundPlayer noSound;

GameApp::GameApp(const char *path)
    : configPath(path != nullptr ? path : CONFIG_PATH), widgets(&noWidgets), table(&noTable),
      platform(&noPlatform), sound(&noSound) {
  bindInput(nullptr);
  // The object may be a static one, built before main: an exception here
  // would end the process without a word, so the message is kept instead.
  try {
    loadConfig();
  } catch (const Exception &e) {
    startupError = e.getMessage();
  }
}

GameApp::~GameApp() {
  saveConfigOnce();
  shutdown();
}

bool GameApp::saveConfigOnce() {
  // A configuration that could not be read is not replaced by defaults.
  if (!startupError.empty() || configSaved)
    return true;
  configSaved = true;
  try {
    saveConfig();
  } catch (const Exception &e) {
    std::fprintf(stderr, "%s\n", e.getMessage().c_str());
    return false;
  }
  return true;
}

void GameApp::bindServices(SceneWidgets *w, DiceTable *t, GamePlatform *p) {
  widgets = w != nullptr ? w : &noWidgets;
  table = t != nullptr ? t : &noTable;
  platform = p != nullptr ? p : &noPlatform;
}

// Reads into a copy, so a file that cannot be read changes nothing.
void GameApp::bindSound(SoundPlayer *s) { sound = s != nullptr ? s : &noSound; }

void GameApp::drawnScreenSize(int &width, int &height) {
  if (platform->screenSize(width, height))
    return;
  width = screenX;
  height = screenY;
}

void GameApp::loadConfig() {
  ConfigValues values = settings();
  bool cut = false;
  int given = readConfigFile(configPath.c_str(), values, &cut);
  // A file cut short, emptied or overwritten still starts the game, on
  // defaults the player is told about; a short file of whole lines is
  // taken as written so.
  if (given == 0)
    configNotice = "Settings " + configPath + ": no setting read, the defaults are used";
  else if (given < CONFIG_KEY_COUNT && cut)
    configNotice = "Settings " + configPath + ": " + std::to_string(given) + " of " +
                   std::to_string(CONFIG_KEY_COUNT) + " settings read, the defaults are used for the rest";
  // Counts index fixed arrays: a value the menus never make is not kept,
  // and each one replaced is named on a line of its own.
  std::vector<std::string> replaced;
  sanitizeConfig(values, &replaced);
  for (const std::string &line : replaced)
    configNotice += (configNotice.empty() ? "" : "\n") + ("Settings " + configPath + ": ") + line;
  settings() = values;
}

void GameApp::saveConfig() {
  ConfigValues values = settings();
  sanitizeConfig(values);
  writeConfigFile(configPath.c_str(), values);
}

void GameApp::init() {
  seedGameRandom(makeRunSeed(platform->ticks()));
  platform->startUp(*this);
  appState = MENUS;
  lastTicks = platform->ticks();
}

// A display that cannot show the mode asked for opens another: the
// settings then hold the mode in use, and the options show it, when the
// options offer it. A mode that was not asked for at all (the screen held)
// leaves the settings at the mode in use, or at the ones that gave it, and
// is asked for again when it is chosen again.
void GameApp::applyVideoMode() {
  if (platform->setVideoMode(screenX, screenY)) {
    requestedWidth = screenX;
    requestedHeight = screenY;
  } else if (requestedWidth != 0) {
    screenX = requestedWidth;
    screenY = requestedHeight;
  }
  int width, height;
  if (platform->screenSize(width, height) && resolutionOffered(width)) {
    screenX = width;
    screenY = height;
  }
  selectResolutionLabels();
}

void GameApp::updateFrame() {
  unsigned now = platform->ticks();
  unsigned elapsed = now - lastTicks;
  float dt = static_cast<float>(elapsed);
  lastTicks = now;
  totalMs += elapsed;
  if (appState == MENUS) {
    handleGuiActions(dt);
  } else if (appState == GAME) {
    stepDice(dt);
    handleGuiActions(dt);
  }
  backgroundAngle += dt * 0.05f;
  // Input is read after the update: a widget's reaction to a click is
  // handled in the next frame.
  platform->pumpEvents(*this);
}

void GameApp::renderFrame() { platform->drawFrame(*this); }

void GameApp::shutdown() { platform->shutDown(*this); }

int runGameApp(GameApp &app) {
  if (!app.startupError.empty()) {
    std::fprintf(stderr, "%s\n", app.startupError.c_str());
    return 1;
  }
  app.run();
  return 0;
}
