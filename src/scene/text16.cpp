/*
 * UTF-16 copying and comparing both measure with the bounded text16Length first, while byte names
 * are copied in one pass.
 */
#include "scene/text16.h"

int text16Length(const char16_t *text, int max) {
  if (!text)
    return 0;
  int n = 0;
  while (n < max && text[n] != 0)
    n++;
  return n;
}

int copyText16(char16_t *dst, int capacity, const char16_t *src) {
  if (capacity <= 0)
    return 0;
  // One cell stays free for the terminator: capacity 4 copies at most 3 characters.
  int n = text16Length(src, capacity - 1);
  for (int i = 0; i < n; i++)
    dst[i] = src[i];
  dst[n] = 0;
  return n;
}

// Differences from index max on go unnoticed; null equals an empty text.
bool text16Equal(const char16_t *a, const char16_t *b, int max) {
  int na = text16Length(a, max);
  int nb = text16Length(b, max);
  if (na != nb)
    return false;
  for (int i = 0; i < na; i++)
    if (a[i] != b[i])
      return false;
  return true;
}

int copyName(char *dst, int capacity, const char *src, bool *truncated) {
  if (truncated)
    *truncated = false;
  if (capacity <= 0)
    return 0;
  int n = 0;
  if (src) {
    while (n < capacity - 1 && src[n] != 0) {
      dst[n] = src[n];
      n++;
    }
    // A nonzero byte here means the buffer filled first: "abcd" with capacity 4 stops at 'd'.
    if (truncated && src[n] != 0)
      *truncated = true;
  }
  dst[n] = 0;
  return n;
}
