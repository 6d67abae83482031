#include "scene/widget_base.h"

#include <cstdio>

#include "scene/scene.h"
#include "scene/text16.h"

static void post(const Node &node, int code, int param = 0) {
  if (Scene *scene = currentScene())
    scene->postEvent(node.id, code, param);
}

static const int LEFT_BUTTON = 0;

// ButtonBase ------------------------------------------------------------

void ButtonBase::onMouseMove(int x, int y) {
  if (isWidgetActive(this)) {
    bool hit = hitTest(x, y);
    if (hit && state == NodeState::NORMAL) {
      setState(NodeState::OVER);
      post(*this, EVENT_STATE_OVER);
    } else if (!hit && state != NodeState::NORMAL) {
      setState(NodeState::NORMAL);
      post(*this, EVENT_STATE_NORMAL);
    }
  }
  Node::onMouseMove(x, y);
}

void ButtonBase::onMouseDown(int x, int y, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON && hitTest(x, y))
    setState(NodeState::PRESS);
  Node::onMouseDown(x, y, button);
}

void ButtonBase::onMouseUp(int x, int y, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON && state == NodeState::PRESS) {
    post(*this, EVENT_STATE_PRESS);
    if (hitTest(x, y)) {
      setState(NodeState::OVER);
      post(*this, EVENT_STATE_OVER);
    } else {
      setState(NodeState::NORMAL);
      post(*this, EVENT_STATE_NORMAL);
    }
  }
  Node::onMouseUp(x, y, button);
}

// SwitchBase ------------------------------------------------------------

void SwitchBase::onMouseMove(int x, int y) {
  if (isWidgetActive(this)) {
    bool hit = hitTest(x, y);
    if (hit && state == NodeState::NORMAL) {
      setState(NodeState::OVER);
      post(*this, EVENT_STATE_OVER);
    } else if (!hit && state == NodeState::OVER) {
      setState(NodeState::NORMAL);
      post(*this, EVENT_STATE_NORMAL);
    } else if (!hit && state == NodeState::PRESS) {
      // Leaving a pressed switch still turns it on.
      setState(NodeState::PRESSED);
      post(*this, EVENT_STATE_PRESSED);
    }
  }
  Node::onMouseMove(x, y);
}

void SwitchBase::onMouseDown(int x, int y, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON && hitTest(x, y))
    setState(NodeState::PRESS);
  Node::onMouseDown(x, y, button);
}

void SwitchBase::onMouseUp(int x, int y, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON && state == NodeState::PRESS) {
    setState(NodeState::PRESSED);
    post(*this, EVENT_STATE_PRESS);
    post(*this, EVENT_STATE_PRESSED);
  }
  Node::onMouseUp(x, y, button);
}

// OptionBase ------------------------------------------------------------

int OptionBase::setText(const char16_t *newText, int newValue) {
  OptionChoice choice;
  copyText16(choice.text, NODE_TEXT_SIZE, newText);
  choice.value = newValue;
  choices.push_back(choice);
  if (value == -1)
    makeCurrent(choices.size() - 1);
  return choiceCount();
}

void OptionBase::makeCurrent(size_t index) {
  copyText16(text, NODE_TEXT_SIZE, choices[index].text);
  value = choices[index].value;
}

void OptionBase::nextChoice() {
  size_t current = 0;
  while (current < choices.size() && choices[current].value != value)
    current++;
  if (current == choices.size())
    return;
  size_t next = (current + 1) % choices.size();
  makeCurrent(next);
  post(*this, EVENT_CHANGOPT, static_cast<int>(next));
}

void OptionBase::selectChoice(int index) {
  if (index < 0 || index >= choiceCount())
    return;
  makeCurrent(static_cast<size_t>(index));
}

int OptionBase::indexOfCurrentText() const {
  for (size_t i = 0; i < choices.size(); i++)
    if (text16Equal(choices[i].text, text, NODE_TEXT_SIZE))
      return static_cast<int>(i);
  return -1;
}

const OptionChoice *OptionBase::getChoice(int index) const {
  if (index < 0 || index >= choiceCount())
    return nullptr;
  return &choices[static_cast<size_t>(index)];
}

void OptionBase::onMouseMove(int x, int y) {
  if (isWidgetActive(this)) {
    bool hit = hitTest(x, y);
    if (hit && state == NodeState::NORMAL) {
      setState(NodeState::OVER);
      post(*this, EVENT_STATE_OVER);
    } else if (!hit && state != NodeState::NORMAL) {
      setState(NodeState::NORMAL);
      post(*this, EVENT_STATE_NORMAL);
    }
  }
  Node::onMouseMove(x, y);
}

void OptionBase::onMouseDown(int x, int y, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON && hitTest(x, y))
    setState(NodeState::PRESS);
  Node::onMouseDown(x, y, button);
}

void OptionBase::onMouseUp(int x, int y, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON && state == NodeState::PRESS) {
    post(*this, EVENT_STATE_PRESS);
    nextChoice();
    if (hitTest(x, y)) {
      setState(NodeState::OVER);
      post(*this, EVENT_STATE_OVER);
    } else {
      setState(NodeState::NORMAL);
      post(*this, EVENT_STATE_NORMAL);
    }
  }
  Node::onMouseUp(x, y, button);
}

// TextBase --------------------------------------------------------------

void TextBase::setNbChar(int n) {
  if (n < 1 || n > TEXT_MAX_NB_CHAR) {
    int kept = n < 1 ? 1 : TEXT_MAX_NB_CHAR;
    fprintf(stderr, "Text field \"%s\": character count %d is outside 1..%d, %d used\n", name,
            n, TEXT_MAX_NB_CHAR, kept);
    n = kept;
  }
  nbChar = n;
}

void TextBase::setState(int newState) {
  Node::setState(newState);
  if (newState == NodeState::FOCUS)
    takeFocus();
}

void TextBase::takeFocus() {
  Scene *scene = currentScene();
  if (!scene)
    return;
  if (TextBase *previous = scene->focusedField()) {
    post(*previous, EVENT_STATE_NORMAL);
    previous->state = NodeState::NORMAL;
    previous->flags &= static_cast<uint8_t>(~NODE_FOCUS);
  }
  post(*this, EVENT_STATE_FOCUS);
  scene->setFocusedField(this);
  state = NodeState::FOCUS;
  flags |= NODE_FOCUS;
  copyText16(scene->savedText(), NODE_TEXT_SIZE, text);
}

// The saved text belongs to the field that holds the focus: only that
// field gets it back. Another field that is left (one that was pressed
// but never focused, or that only had its flag set by an action) keeps its
// own text instead of taking a text that was never its.
void TextBase::giveUpFocus() {
  Scene *scene = currentScene();
  bool wasFocused = scene && scene->focusedField() == this;
  if (scene) {
    if (TextBase *holder = scene->focusedField()) {
      post(*holder, EVENT_STATE_NORMAL);
      holder->flags &= static_cast<uint8_t>(~NODE_FOCUS);
      scene->setFocusedField(nullptr);
    }
  }
  state = NodeState::NORMAL;
  flags &= static_cast<uint8_t>(~NODE_FOCUS);
  if (!wasFocused)
    return;
  copyText16(text, NODE_TEXT_SIZE, scene->savedText());
  if (text[0] != 0)
    renderText();
}

// Return and escape end the edit; the focus and the saved text change only
// when this field is the one that holds the focus.
void TextBase::leaveFocus() {
  state = NodeState::NORMAL;
  flags &= static_cast<uint8_t>(~NODE_FOCUS);
  Scene *scene = currentScene();
  if (scene && scene->focusedField() == this)
    scene->setFocusedField(nullptr);
  post(*this, EVENT_STATE_NORMAL);
}

void TextBase::edit(int key) {
  Scene *scene = currentScene();
  bool focusedHere = scene && scene->focusedField() == this;
  int length = text16Length(text, NODE_TEXT_SIZE - 1);
  if (key == 8) {
    if (length > 0)
      text[length - 1] = 0;
  } else if (key == 13) {
    leaveFocus();
    if (focusedHere)
      copyText16(scene->savedText(), NODE_TEXT_SIZE, text);
  } else if (key == 27) {
    if (focusedHere)
      copyText16(text, NODE_TEXT_SIZE, scene->savedText());
    leaveFocus();
  } else if (key > 0 && key <= 0xFFFF && length < nbChar - 1 && length < NODE_TEXT_SIZE - 1) {
    text[length] = static_cast<char16_t>(key);
    text[length + 1] = 0;
  }
  renderText();
}

void TextBase::renderText() {
  if (Scene *scene = currentScene())
    scene->setNodeText(text, value, fontIndex, nbChar);
}

void TextBase::onMouseMove(int x, int y) {
  if (isWidgetActive(this)) {
    bool hit = hitTest(x, y);
    if (hit && state == NodeState::NORMAL) {
      setState(NodeState::OVER);
      post(*this, EVENT_STATE_OVER);
    } else if (!hit && state == NodeState::OVER) {
      setState(NodeState::NORMAL);
      post(*this, EVENT_STATE_NORMAL);
    }
  }
  Node::onMouseMove(x, y);
}

void TextBase::onMouseDown(int x, int y, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON) {
    bool hit = hitTest(x, y);
    if (hit && state == NodeState::OVER)
      setState(NodeState::PRESS);
    else if (!hit && state != NodeState::NORMAL)
      giveUpFocus();
  }
  Node::onMouseDown(x, y, button);
}

void TextBase::onMouseUp(int x, int y, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON && state == NodeState::PRESS) {
    post(*this, EVENT_STATE_PRESS);
    takeFocus();
  }
  Node::onMouseUp(x, y, button);
}

void TextBase::onKeyDown(int key) {
  if (isWidgetActive(this) && (flags & NODE_FOCUS))
    edit(key);
  Node::onKeyDown(key);
}
