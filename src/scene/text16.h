// Bounded helpers for the fixed buffers of node names and texts: byte names
// (char) and UTF-16 texts (char16_t). Every copy stops at the capacity minus
// one and always leaves a terminator, so no buffer is written past its end.
#ifndef QUORVEL_SCENE_TEXT16_H
#define QUORVEL_SCENE_TEXT16_H

#include <cstddef>

// Characters before the terminator, at most max (null counts as empty).
int text16Length(const char16_t *text, int max);

// Copies at most capacity - 1 characters of src into dst and terminates it;
// returns the number copied. A null src gives an empty text.
int copyText16(char16_t *dst, int capacity, const char16_t *src);

// Exact comparison of two texts, at most max characters each.
bool text16Equal(const char16_t *a, const char16_t *b, int max);

// The same copy for byte names. Returns the number of bytes copied; sets
// *truncated (when given) to whether src was longer than the buffer holds.
int copyName(char *dst, int capacity, const char *src, bool *truncated = nullptr);

#endif
