#include "scene/widget_base.h"

#include <cstdio>

#include "scene/scene.h"
#include "scene/text16.h"

static void post(const Node &node, int code, int param = 0) {
  if (Scene *scene = currentScene())
    scene->postEvent(node.id, code, param);
}

static const int LEFT_BUTTON = 0;

static void showState(Node &widget, int state, int event) {
  widget.setState(state);
  post(widget, event);
}

// The hover every widget shares: OVER on entering a widget at rest, NORMAL
// on leaving a hovered one. Returns whether the move was one of these, so
// that a widget can add its own answer to leaving in another state.
static bool hoverEnterOrLeave(Node &widget, bool hit) {
  if (hit && widget.state == NodeState::NORMAL) {
    showState(widget, NodeState::OVER, EVENT_STATE_OVER);
    return true;
  }
  if (!hit && widget.state == NodeState::OVER) {
    showState(widget, NodeState::NORMAL, EVENT_STATE_NORMAL);
    return true;
  }
  return false;
}

// The hover of the push button and the option selector: leaving them in
// any state (a held one too) returns them to NORMAL.
static void hoverLikeButton(Node &widget, bool hit) {
  if (!hoverEnterOrLeave(widget, hit) && !hit && widget.state != NodeState::NORMAL)
    showState(widget, NodeState::NORMAL, EVENT_STATE_NORMAL);
}

// The press of every widget but the text field: a left press on the widget
// holds it, whatever its state.
static void pressOnLeftHit(Node &widget, int x, int y, int button) {
  if (isWidgetActive(&widget) && button == LEFT_BUTTON && widget.hitTest(x, y))
    widget.setState(NodeState::PRESS);
}

// After a completed click: OVER when the mouse is still on the widget.
static void releaseLikeButton(Node &widget, bool hit) {
  widget.setState(hit ? NodeState::OVER : NodeState::NORMAL);
  post(widget, hit ? EVENT_STATE_OVER : EVENT_STATE_NORMAL);
}

// ButtonBase ------------------------------------------------------------

void ButtonBase::onMouseMove(int x, int y) {
  if (isWidgetActive(this))
    hoverLikeButton(*this, hitTest(x, y));
}

void ButtonBase::onMouseDown(int x, int y, int button) { pressOnLeftHit(*this, x, y, button); }

void ButtonBase::onMouseUp(int x, int y, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON && state == NodeState::PRESS) {
    post(*this, EVENT_STATE_PRESS);
    releaseLikeButton(*this, hitTest(x, y));
  }
}

// SwitchBase ------------------------------------------------------------

void SwitchBase::onMouseMove(int x, int y) {
  if (isWidgetActive(this)) {
    const bool hit = hitTest(x, y);
    // Leaving a pressed switch still turns it on.
    if (!hoverEnterOrLeave(*this, hit) && !hit && state == NodeState::PRESS)
      showState(*this, NodeState::PRESSED, EVENT_STATE_PRESSED);
  }
}

void SwitchBase::onMouseDown(int x, int y, int button) { pressOnLeftHit(*this, x, y, button); }

void SwitchBase::onMouseUp(int, int, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON && state == NodeState::PRESS) {
    setState(NodeState::PRESSED);
    post(*this, EVENT_STATE_PRESS);
    post(*this, EVENT_STATE_PRESSED);
  }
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
  if (isWidgetActive(this))
    hoverLikeButton(*this, hitTest(x, y));
}

void OptionBase::onMouseDown(int x, int y, int button) { pressOnLeftHit(*this, x, y, button); }

void OptionBase::onMouseUp(int x, int y, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON && state == NodeState::PRESS) {
    post(*this, EVENT_STATE_PRESS);
    nextChoice();
    releaseLikeButton(*this, hitTest(x, y));
  }
}

// TextBase --------------------------------------------------------------

void TextBase::setNbChar(int n) {
  if (n < 1 || n > TEXT_MAX_NB_CHAR) {
    int kept = n < 1 ? 1 : TEXT_MAX_NB_CHAR;
    fprintf(stderr, "Text field \"%s\": character count %d is outside 1..%d, %d used\n", name, n,
            TEXT_MAX_NB_CHAR, kept);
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

// A click elsewhere ends the edit of the field that holds the focus,
// whichever field's reaction sees the click first: the holder goes back to
// NORMAL with the text it had when it took the focus (the uncommitted edit
// is discarded). The saved text belongs to the holder only: another field
// that is left (one that was pressed but never focused, or that only had
// its flag set by an action) keeps its own text.
void TextBase::giveUpFocus() {
  Scene *scene = currentScene();
  if (TextBase *holder = scene ? scene->focusedField() : nullptr) {
    post(*holder, EVENT_STATE_NORMAL);
    scene->setFocusedField(nullptr);
    holder->state = NodeState::NORMAL;
    holder->flags &= static_cast<uint8_t>(~NODE_FOCUS);
    copyText16(holder->text, NODE_TEXT_SIZE, scene->savedText());
    if (holder->text[0] != 0)
      holder->renderText();
  }
  state = NodeState::NORMAL;
  flags &= static_cast<uint8_t>(~NODE_FOCUS);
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
  if (isWidgetActive(this))
    hoverEnterOrLeave(*this, hitTest(x, y));
}

void TextBase::onMouseDown(int x, int y, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON) {
    bool hit = hitTest(x, y);
    if (hit && state == NodeState::OVER)
      setState(NodeState::PRESS);
    else if (!hit && state != NodeState::NORMAL)
      giveUpFocus();
  }
}

void TextBase::onMouseUp(int, int, int button) {
  if (isWidgetActive(this) && button == LEFT_BUTTON && state == NodeState::PRESS) {
    post(*this, EVENT_STATE_PRESS);
    takeFocus();
  }
}

void TextBase::onKeyDown(int key) {
  if (isWidgetActive(this) && (flags & NODE_FOCUS))
    edit(key);
}
