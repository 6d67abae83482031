// A buffer placed against a page that can be neither read nor written, so
// that a decoder reading or writing one byte past its end (or before its
// start) faults in every build, not only under AddressSanitizer.
#ifndef QUORVEL_TESTS_RENDER_GUARDED_BYTES_H
#define QUORVEL_TESTS_RENDER_GUARDED_BYTES_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

class GuardedBytes {
public:
  // Which end of the buffer touches the guard page.
  enum Side { GUARD_AFTER, GUARD_BEFORE };

  // size bytes, a copy of data (when given) or zeros.
  GuardedBytes(size_t size, Side side, const uint8_t *data = nullptr) : size_(size) {
    page_ = size_t(sysconf(_SC_PAGESIZE));
    span_ = (size + page_ - 1) / page_ * page_ + 2 * page_;
    void *map = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = map == MAP_FAILED ? nullptr : static_cast<uint8_t *>(map);
    if (!base_)
      return;
    mprotect(base_, page_, PROT_NONE);
    mprotect(base_ + span_ - page_, page_, PROT_NONE);
    bytes_ = side == GUARD_AFTER ? base_ + span_ - page_ - size : base_ + page_;
    if (data && size)
      std::memcpy(bytes_, data, size);
  }
  ~GuardedBytes() {
    if (base_)
      munmap(base_, span_);
  }
  GuardedBytes(const GuardedBytes &) = delete;
  GuardedBytes &operator=(const GuardedBytes &) = delete;

  bool ok() const { return base_ != nullptr; }
  uint8_t *data() { return bytes_; }
  size_t size() const { return size_; }

private:
  size_t size_ = 0, page_ = 0, span_ = 0;
  uint8_t *base_ = nullptr;
  uint8_t *bytes_ = nullptr;
};

#endif
