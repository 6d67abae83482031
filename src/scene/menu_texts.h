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

#include "scene/menu_limits.h"

class Scene;

// Reads the file at path. A missing or empty file, one that is not a
// regular file or is larger than MENU_TEXT_MAX_BYTES reads nothing, with a
// line naming it; an empty path reads nothing.
// Returns the number of entries applied. The first shownMax problems of
// the lines are shown, the rest counted in one line.
int loadMenuTexts(Scene &scene, const char *path, int shownMax = MENU_TEXT_MAX_MESSAGES);

// The same over size bytes in memory; name is used in messages.
int applyMenuTexts(Scene &scene, const uint8_t *bytes, size_t size, const char *name,
                   int shownMax = MENU_TEXT_MAX_MESSAGES);

#endif
