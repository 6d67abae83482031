// The behaviour of the menu widgets: four state machines that react to the
// mouse and keys reaching them through the node forwarding, change their
// state and post events into the scene's queue. They draw nothing; the
// drawable widgets (widgets.h) add a mesh part to them.
#ifndef QUORVEL_SCENE_WIDGET_BASE_H
#define QUORVEL_SCENE_WIDGET_BASE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/node.h"

// Push button: OVER while hovered, PRESS while held, EVENT_STATE_PRESS when
// a click completes.
class ButtonBase : public Node {
public:
  ButtonBase() { kind = KIND_WIDGET; }
  void onMouseMove(int x, int y) override;
  void onMouseUp(int x, int y, int button) override;
  void onMouseDown(int x, int y, int button) override;
};

// On switch: a click turns it on (state 3, EVENT_STATE_PRESSED) and never
// off; bindings or the game turn the other switches of a group off.
class SwitchBase : public Node {
public:
  SwitchBase() { kind = KIND_WIDGET; }
  void onMouseMove(int x, int y) override;
  void onMouseUp(int x, int y, int button) override;
  void onMouseDown(int x, int y, int button) override;
};

struct OptionChoice {
  char16_t text[NODE_TEXT_SIZE] = u"";
  int32_t value = -1;  // the atlas entry of the choice's rendered text
};

// Selector that cycles through a list of choices: each completed click
// shows the next choice and posts EVENT_CHANGOPT with its index.
class OptionBase : public Node {
public:
  OptionBase() { kind = KIND_WIDGET; }
  // Appends the choice {text, value}; the first one also becomes current.
  // Returns the new choice count.
  int setText(const char16_t *newText, int newValue) override;
  void onMouseMove(int x, int y) override;
  void onMouseUp(int x, int y, int button) override;
  void onMouseDown(int x, int y, int button) override;

  // Makes the choice after the current one (found by value) current and
  // posts EVENT_CHANGOPT; nothing when no choice is current.
  void nextChoice();
  // Makes choice index current without posting; an index outside the
  // choices changes nothing.
  void selectChoice(int index);
  // Index of the first choice whose text equals the node's text, or -1.
  int indexOfCurrentText() const;
  int choiceCount() const { return static_cast<int>(choices.size()); }
  const OptionChoice *getChoice(int index) const;

private:
  std::vector<OptionChoice> choices;
  void makeCurrent(size_t index);
};

const int TEXT_DEFAULT_NB_CHAR = 10;
const int TEXT_MAX_NB_CHAR = NODE_TEXT_SIZE;

// Editable text field: a completed click takes the keyboard focus, keys
// edit, return commits, escape or a click elsewhere restores the text the
// field had when it took the focus.
class TextBase : public Node {
public:
  // At most nbChar - 1 characters are typed into the field.
  int32_t nbChar = TEXT_DEFAULT_NB_CHAR;

  TextBase() {
    kind = KIND_TEXT;
    value = -2;
  }
  // Stores the state; state 3 takes the keyboard focus.
  void setState(int newState) override;
  void onMouseMove(int x, int y) override;
  void onMouseUp(int x, int y, int button) override;
  void onMouseDown(int x, int y, int button) override;
  void onKeyDown(int key) override;
  int getNbChar() const override { return nbChar; }
  // Kept within 1..64; other values are brought into range with a message.
  void setNbChar(int n);

private:
  void takeFocus();
  void giveUpFocus();
  void edit(int key);
  void leaveFocus();
  void renderText();
};

#endif
