// What the scene asks of the fonts when a node gets a new text: render it
// into an atlas entry. The font atlas implements it; headless scenes and
// tests use a stand-in.
#ifndef QUORVEL_SCENE_TEXT_ENTRY_WRITER_H
#define QUORVEL_SCENE_TEXT_ENTRY_WRITER_H

class TextEntryWriter {
public:
  virtual ~TextEntryWriter() = default;
  // Renders text with font fontIndex into entry id: -1 a new entry (id
  // receives it), -2 a new entry reserved for nbChar characters (id
  // receives it), 0 or more the existing entry, re-rendered in place with
  // the text cut to nbChar characters.
  virtual void writeText(const char16_t *text, int &id, int fontIndex, int nbChar) = 0;
};

#endif
