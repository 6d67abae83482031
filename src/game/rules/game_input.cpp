// Input and application states: each pending event is handled by the
// state it arrives in. The game keeps Escape, the quit request, the camera
// drag, the table click and the rules scrolling for itself and passes keys
// and mouse events on to the scene.
#include "game/rules/game_app.h"

#include "game/rules/rules_text.h"

#include <algorithm>
#include <cstring>

static SceneInput noInput;

// The camera's elevation stays within these angles (degrees) while dragged.
static const float ELEVATION_MIN = 312.0f;
static const float ELEVATION_MAX = 370.0f;

static InputEvent makeEvent(int type) {
  InputEvent e;
  e.type = type;
  return e;
}

InputEvent InputEvent::keyDown(int key, char16_t unicode) {
  InputEvent e = makeEvent(INPUT_KEY_DOWN);
  e.key = key;
  e.unicode = unicode;
  return e;
}

InputEvent InputEvent::keyUp(int key, char16_t unicode) {
  InputEvent e = makeEvent(INPUT_KEY_UP);
  e.key = key;
  e.unicode = unicode;
  return e;
}

InputEvent InputEvent::mouseMotion(int x, int y) {
  InputEvent e = makeEvent(INPUT_MOUSE_MOTION);
  e.x = static_cast<uint16_t>(x);
  e.y = static_cast<uint16_t>(y);
  return e;
}

InputEvent InputEvent::mouseDown(int button, int x, int y) {
  InputEvent e = mouseMotion(x, y);
  e.type = INPUT_MOUSE_DOWN;
  e.button = button;
  return e;
}

InputEvent InputEvent::mouseUp(int button, int x, int y) {
  InputEvent e = mouseDown(button, x, y);
  e.type = INPUT_MOUSE_UP;
  return e;
}

InputEvent InputEvent::quitRequest() { return makeEvent(INPUT_QUIT); }

void GameApp::bindInput(SceneInput *scene) { input = scene != nullptr ? scene : &noInput; }

void GameApp::pumpEvents(EventSource &events) {
  InputEvent event;
  while (events.poll(event))
    if (handleEvent(event))
      return;
}

bool GameApp::handleEvent(const InputEvent &event) {
  if (event.type == INPUT_QUIT) {
    quit = 1;
    return false;
  }
  switch (appState) {
  case MENUS: return handleMenuEvent(event);
  case GAME: handleGameEvent(event); return false;
  case RULES: handleRulesEvent(event); return false;
  default: return false;
  }
}

// Passes a key or mouse event on to the scene.
static void toScene(SceneInput &scene, const InputEvent &e) {
  switch (e.type) {
  case INPUT_KEY_DOWN: scene.dispatchKeyDown(e.unicode); break;
  case INPUT_KEY_UP: scene.dispatchKeyUp(e.unicode); break;
  case INPUT_MOUSE_MOTION: scene.dispatchMouseMove(e.x, e.y); break;
  case INPUT_MOUSE_DOWN: scene.dispatchMouseDown(e.x, e.y, e.button - 1); break;
  case INPUT_MOUSE_UP: scene.dispatchMouseUp(e.x, e.y, e.button - 1); break;
  default: break;
  }
}

void GameApp::rememberMenu(const char *menu) {
  std::strncpy(menuToRestore, menu, sizeof menuToRestore - 1);
  menuToRestore[sizeof menuToRestore - 1] = '\0';
}

void GameApp::closeCredits() {
  creditsShown = 0;
  widgets->setNodeVisible("MENU_CREDIT", false);
  widgets->showMenu("MENU_MAIN");
}

// Escape in the menus closes the credits, leaves the results, or asks
// whether to quit. Closing the credits or the results stops the pump.
void GameApp::escapeInMenus(bool &stop) {
  if (creditsShown == 1) {
    closeCredits();
    stop = true;
    return;
  }
  if (gameOver == 1) {
    widgets->showMenu("MENU_MAIN");
    widgets->setNodeVisible("MENU_ENDGAME", false);
    stop = true;
    return;
  }
  static const char *const menus[] = {"MENU_MAIN", "MENU_OPTION", "MENU_PLAYER", "MENU_CREDIT"};
  for (const char *menu : menus) {
    if (!input->isWidgetShown(menu))
      continue;
    rememberMenu(menu);
    widgets->setNodeVisible(menu, false);
    widgets->showMenu("MENU_SURETOQUIT");
    return;
  }
}

bool GameApp::handleMenuEvent(const InputEvent &e) {
  bool stop = false;
  if (e.type == INPUT_KEY_DOWN && e.key == KEY_ESCAPE) {
    escapeInMenus(stop);
  } else if (e.type == INPUT_MOUSE_MOTION) {
    mouseX = e.x;
    mouseY = e.y;
  } else if (e.type == INPUT_MOUSE_DOWN && creditsShown == 1) {
    closeCredits();
    stop = true;
  }
  if (!stop)
    toScene(*input, e);
  return stop;
}

void GameApp::handleGameEvent(const InputEvent &e) {
  switch (e.type) {
  case INPUT_KEY_DOWN:
    if (e.key == KEY_ESCAPE) {
      widgets->setNodeVisible("MENU_PAUSE", true);
      widgets->setNodeActive("MENU_PAUSE", true);
      widgets->setNodeVisible("GAME", false);
      widgets->setNodeActive("GAME", false);
      widgets->setNodeVisible("MENU", true);
      widgets->setNodeActive("MENU", true);
      appState = MENUS;
    }
    toScene(*input, e);
    return;
  case INPUT_MOUSE_MOTION:
    if (buttonHeld[BUTTON_RIGHT - 1] == 1) {
      cameraAzimuth += static_cast<float>(e.x - mouseX);
      cameraElevation += static_cast<float>(e.y - mouseY);
      cameraElevation = std::min(std::max(cameraElevation, ELEVATION_MIN), ELEVATION_MAX);
    }
    toScene(*input, e);
    mouseX = e.x;
    mouseY = e.y;
    if (internalButtonFlag == 1) {
      internalButtonFlag = 0;
      input->setNodeState("BUT_INTERNAL", 2);
    }
    return;
  case INPUT_MOUSE_DOWN:
    if (e.button >= BUTTON_LEFT && e.button <= BUTTON_RIGHT)
      buttonHeld[e.button - 1] = 1;
    // The click is picked where it was made.
    mouseX = e.x;
    mouseY = e.y;
    toScene(*input, e);
    // A click belongs to the player whose turn it is; onGameClick itself
    // ignores it while the dice roll.
    if (e.button == BUTTON_LEFT && currentPlayerIsHuman())
      onGameClick();
    return;
  case INPUT_MOUSE_UP:
    if (e.button >= BUTTON_LEFT && e.button <= BUTTON_RIGHT)
      buttonHeld[e.button - 1] = 0;
    toScene(*input, e);
    return;
  default: toScene(*input, e); return;
  }
}

// The rules text scrolls by 10 between 100 (its top) and the height that
// keeps its last lines on screen; Escape or a click leaves it.
void GameApp::handleRulesEvent(const InputEvent &e) {
  bool up = (e.type == INPUT_KEY_DOWN && e.key == KEY_UP) ||
            (e.type == INPUT_MOUSE_DOWN && e.button == BUTTON_WHEEL_UP);
  bool down = (e.type == INPUT_KEY_DOWN && e.key == KEY_DOWN) ||
              (e.type == INPUT_MOUSE_DOWN && e.button == BUTTON_WHEEL_DOWN);
  bool leave =
      (e.type == INPUT_KEY_DOWN && e.key == KEY_ESCAPE) || (e.type == INPUT_MOUSE_DOWN && !up && !down);
  if (up)
    rulesScroll = std::min(rulesScroll + RULES_SCROLL_STEP, RULES_SCROLL_TOP);
  if (down)
    rulesScroll = std::max(rulesScroll - RULES_SCROLL_STEP, rulesScrollLimit(rulesLineCount));
  if (leave) {
    appState = MENUS;
    rulesScroll = RULES_SCROLL_TOP;
  }
}
