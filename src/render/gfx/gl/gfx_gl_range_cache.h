// Figures a draw works out from a range of a buffer's bytes (the lowest
// and highest index of an index range, the box around a vertex range),
// kept with the buffer until it is written again: a mesh drawn frame after
// frame from the same buffers has them looked up instead of read again.
#ifndef QUORVEL_RENDER_GFX_GL_RANGE_CACHE_H
#define QUORVEL_RENDER_GFX_GL_RANGE_CACHE_H

#include <cstddef>
#include <vector>

template <typename Value> class GlRangeCache {
public:
  // The figures of the range of count items of stride bytes from byte
  // offset on, or null when they are not kept.
  const Value *find(size_t offset, int count, int stride) const {
    for (const Entry &e : entries)
      if (e.offset == offset && e.count == count && e.stride == stride)
        return &e.value;
    return nullptr;
  }
  void keep(size_t offset, int count, int stride, const Value &value) {
    Entry e{offset, count, stride, value};
    if (entries.size() < ENTRIES) {
      entries.push_back(e);
      return;
    }
    entries[next] = e;
    next = (next + 1) % ENTRIES;
  }
  // The buffer is being written.
  void clear() {
    entries.clear();
    next = 0;
  }

private:
  // A mesh draws a few ranges of its buffers (one per material group).
  static const size_t ENTRIES = 8;
  struct Entry {
    size_t offset;
    int count, stride;
    Value value;
  };
  std::vector<Entry> entries;
  size_t next = 0;
};

#endif
