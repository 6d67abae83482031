// The input the game reads each frame: events in the shape of SDL 1.2's
// (the same type, key and button numbers), where they come from, and what
// the scene offers for them. The SDL queue is one EventSource; tests feed
// their own.
#ifndef QUORVEL_GAME_GAME_INPUT_H
#define QUORVEL_GAME_GAME_INPUT_H

#include <cstdint>

enum InputEventType : int {
  INPUT_NONE = 0,
  INPUT_KEY_DOWN = 2,
  INPUT_KEY_UP = 3,
  INPUT_MOUSE_MOTION = 4,
  INPUT_MOUSE_DOWN = 5,
  INPUT_MOUSE_UP = 6,
  INPUT_QUIT = 12
};

// Key symbols the game itself reads.
enum InputKey : int { KEY_ESCAPE = 27, KEY_UP = 273, KEY_DOWN = 274 };

// Mouse buttons: 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down.
enum InputButton : int {
  BUTTON_LEFT = 1,
  BUTTON_MIDDLE = 2,
  BUTTON_RIGHT = 3,
  BUTTON_WHEEL_UP = 4,
  BUTTON_WHEEL_DOWN = 5
};

struct InputEvent {
  int type = INPUT_NONE;
  int key = 0;            // key symbol (key events)
  char16_t unicode = 0;   // the typed character, 0 when the key types none
  uint16_t x = 0, y = 0;  // mouse pixels
  int button = 0;         // mouse button events

  static InputEvent keyDown(int key, char16_t unicode = 0);
  static InputEvent keyUp(int key, char16_t unicode = 0);
  static InputEvent mouseMotion(int x, int y);
  static InputEvent mouseDown(int button, int x, int y);
  static InputEvent mouseUp(int button, int x, int y);
  static InputEvent quitRequest();
};

// A queue of pending events; poll takes the next one, false when empty.
class EventSource {
public:
  virtual ~EventSource() = default;
  virtual bool poll(InputEvent &event) = 0;
};

// What the input needs from the scene: its input dispatch (buttons as
// the SDL number minus 1, keys as their 16-bit character), a node's state
// and whether a menu is on screen. The default does nothing and shows no
// menu.
class SceneInput {
public:
  virtual ~SceneInput() = default;
  virtual void dispatchKeyDown(int unicode) { (void)unicode; }
  virtual void dispatchKeyUp(int unicode) { (void)unicode; }
  virtual void dispatchMouseMove(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void dispatchMouseDown(int x, int y, int button) {
    (void)x;
    (void)y;
    (void)button;
  }
  virtual void dispatchMouseUp(int x, int y, int button) {
    (void)x;
    (void)y;
    (void)button;
  }
  // NORMAL 0, OVER 1, PRESS 2, PRESSED or FOCUS 3.
  virtual void setNodeState(const char *name, int state) {
    (void)name;
    (void)state;
  }
  // The node and all its ancestors carry NODE_VISIBLE.
  virtual bool isWidgetShown(const char *name) {
    (void)name;
    return false;
  }
};

#endif
