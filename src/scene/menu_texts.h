// The menu text file: UTF-16 little-endian, a byte-order mark, then one
// entry per line, NAME="TEXT" followed by CR LF. Each entry writes TEXT
// into the node named NAME by the text protocol (a node that already has
// an atlas entry gets a new one, so an option collects one choice per
// line, the first current). Every read is bounded; a malformed line is
// skipped with a message naming the file and the line, and the rest still
// loads.
#ifndef QUORVEL_SCENE_MENU_TEXTS_H
#define QUORVEL_SCENE_MENU_TEXTS_H

#include <cstddef>
#include <cstdint>

class Scene;

// Reads the file at path (its first MENU_TEXT_MAX_BYTES bytes). A missing
// file, or one that is not a regular file, reads nothing, with a message;
// an empty path reads nothing.
// Returns the number of entries applied.
int loadMenuTexts(Scene &scene, const char *path);

// The same over size bytes in memory; name is used in messages.
int applyMenuTexts(Scene &scene, const uint8_t *bytes, size_t size, const char *name);

// True when path names something that is there and is not a regular file
// (a folder, a device, a pipe), which the menu readers refuse.
bool isSpecialFile(const char *path);

#endif
