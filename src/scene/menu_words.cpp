/*
 * Turns the words of the menu script into numbers by searching constant tables. Each public
 * function searches one table, chosen by its name or, for state textures, by the widget class, so
 * the same word can have a different meaning in each: "NORMAL" is both a state and a font style.
 * Nothing here changes at run time, so the calls can come in any order.
 */
#include "scene/menu_words.h"

#include <cstring>

#include "scene/animation.h"
#include "scene/scene.h"

namespace {

struct Word {
  const char *text;
  int value;
};

// N is taken from the array, so a new row needs no count. The first match wins, and no row may
// have the value -1, which means not found. The null test is needed because strcmp must not be
// given null.
template <size_t N> int lookUp(const Word (&table)[N], const char *word) {
  if (!word)
    return -1;
  for (const Word &w : table)
    if (strcmp(w.text, word) == 0)
      return w.value;
  return -1;
}

// Each row carries its own value, so the order of the rows does not matter.
const Word EVENTS[] = {
    {"EVENT_BEGIN", EVENT_BEGIN},
    {"EVENT_ANIM_BEGIN", EVENT_ANIM_BEGIN},
    {"EVENT_ANIM_END", EVENT_ANIM_END},
    {"EVENT_STATE_NORMAL", EVENT_STATE_NORMAL},
    {"EVENT_STATE_OVER", EVENT_STATE_OVER},
    {"EVENT_STATE_PRESS", EVENT_STATE_PRESS},
    {"EVENT_STATE_PRESSED", EVENT_STATE_PRESSED},
    {"EVENT_STATE_FOCUS", EVENT_STATE_FOCUS},
    {"EVENT_RESTART", EVENT_RESTART},
    {"EVENT_CHANGOPT", EVENT_CHANGOPT},
};

const Word ACTIONS[] = {
    {"ACTION_ANIM", ACTION_ANIM},
    {"ACTION_VISIBLE", ACTION_VISIBLE},
    {"ACTION_INVISIBLE", ACTION_INVISIBLE},
    {"ACTION_ACTIVE", ACTION_ACTIVE},
    {"ACTION_INACTIVE", ACTION_INACTIVE},
    {"ACTION_MOVEABLE", ACTION_MOVEABLE},
    {"ACTION_UNMOVEABLE", ACTION_UNMOVEABLE},
    {"ACTION_FOCUS", ACTION_FOCUS},
    {"ACTION_UNFOCUS", ACTION_UNFOCUS},
    {"ACTION_CHGSTATE", ACTION_CHGSTATE},
    {"ACTION_STORE", ACTION_STORE},
};

// The colour words are channels too, so scriptSetTransformation can set a single colour component.
const Word CHANNELS[] = {
    {"TRANSLATION_X", TRANSLATION_X},
    {"TRANSLATION_Y", TRANSLATION_Y},
    {"TRANSLATION_Z", TRANSLATION_Z},
    {"ROTATION_X", ROTATION_X},
    {"ROTATION_Y", ROTATION_Y},
    {"ROTATION_Z", ROTATION_Z},
    {"SCALE_X", SCALE_X},
    {"SCALE_Y", SCALE_Y},
    {"SCALE_Z", SCALE_Z},
    {"COLOR_R", COLOR_R},
    {"COLOR_G", COLOR_G},
    {"COLOR_B", COLOR_B},
    {"COLOR_A", COLOR_A},
};

const Word INTERPOLATIONS[] = {
    {"CONSTANT", KeyInterp::CONSTANT},
    {"LINEAR", KeyInterp::LINEAR},
    {"SMOOTH", KeyInterp::SMOOTH},
};

const Word STATES[] = {
    {"NORMAL", NodeState::NORMAL},   {"OVER", NodeState::OVER},   {"PRESS", NodeState::PRESS},
    {"PRESSED", NodeState::PRESSED}, {"FOCUS", NodeState::FOCUS},
};

// 1, 2 and 4 are separate bits, but a lookup matches one whole word, so a script cannot combine
// styles here.
const Word FONT_STYLES[] = {{"NORMAL", 0}, {"BOLD", 1}, {"ITALIC", 2}, {"UNDERLINE", 4}};

// The values in these four tables are the slots given to setStateTexture.
const Word BUTTON_TEXTURES[] = {{"ID_BUTTON_NORMAL", 0}, {"ID_BUTTON_OVER", 1}, {"ID_BUTTON_PRESS", 2}};
const Word SWITCH_TEXTURES[] = {
    {"ID_SWITCH_NORMAL", 0}, {"ID_SWITCH_OVER", 1}, {"ID_SWITCH_PRESS", 2}, {"ID_SWITCH_PRESSED", 3}};
const Word OPTION_TEXTURES[] = {{"ID_OPTION_NORMAL", 0}, {"ID_OPTION_OVER", 1}, {"ID_OPTION_PRESS", 2}};
// Slot 3 is FOCUS here but PRESSED for a switch, so a slot means something only together with its
// class.
const Word TEXT_TEXTURES[] = {
    {"ID_TEXT_NORMAL", 0}, {"ID_TEXT_OVER", 1}, {"ID_TEXT_PRESS", 2}, {"ID_TEXT_FOCUS", 3}};

}  // namespace

int eventWord(const char *word) { return lookUp(EVENTS, word); }
int actionWord(const char *word) { return lookUp(ACTIONS, word); }
int channelWord(const char *word) { return lookUp(CHANNELS, word); }
int interpolationWord(const char *word) { return lookUp(INTERPOLATIONS, word); }
int stateWord(const char *word) { return lookUp(STATES, word); }
int fontStyleWord(const char *word) { return lookUp(FONT_STYLES, word); }

int stateTextureWord(StateTextureClass cls, const char *word) {
  switch (cls) {
  case TEXTURES_BUTTON: return lookUp(BUTTON_TEXTURES, word);
  case TEXTURES_SWITCH: return lookUp(SWITCH_TEXTURES, word);
  case TEXTURES_OPTION: return lookUp(OPTION_TEXTURES, word);
  case TEXTURES_TEXT: return lookUp(TEXT_TEXTURES, word);
  }
  // Reached only for a value outside the enumeration.
  return -1;
}
