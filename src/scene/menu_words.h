// The words of the menu script, compared exactly (letter case included):
// event, action, channel, interpolation, state, font-style and state-texture
// words. A word outside a vocabulary gives -1; the caller ignores it.
#ifndef QUORVEL_SCENE_MENU_WORDS_H
#define QUORVEL_SCENE_MENU_WORDS_H

int eventWord(const char *word);          // EVENT_ words: EventCode
int actionWord(const char *word);         // ACTION_ words: ActionCode
int channelWord(const char *word);        // TRANSLATION_X .. COLOR_A: AnimChannel
int interpolationWord(const char *word);  // CONSTANT, LINEAR, SMOOTH: KeyInterp
int stateWord(const char *word);          // NORMAL, OVER, PRESS, PRESSED, FOCUS
int fontStyleWord(const char *word);      // NORMAL, BOLD, ITALIC, UNDERLINE

// The state-texture words of one widget class: ID_BUTTON_, ID_SWITCH_,
// ID_OPTION_ or ID_TEXT_ words. -1 for a word of another class.
enum StateTextureClass { TEXTURES_BUTTON, TEXTURES_SWITCH, TEXTURES_OPTION, TEXTURES_TEXT };
int stateTextureWord(StateTextureClass cls, const char *word);

#endif
