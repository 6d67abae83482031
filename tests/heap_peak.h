// The most heap memory a stretch of code held at once beyond what was held
// when it began, as the address sanitizer counts it: what the tests of
// hostile files assert their bound on. Builds without the sanitizer measure
// nothing (measured() is false, bytes() 0).
#ifndef QUORVEL_TESTS_HEAP_PEAK_H
#define QUORVEL_TESTS_HEAP_PEAK_H

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void *, size_t),
                                                         void (*onFree)(const volatile void *));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *p);
#endif

class HeapPeak {
public:
  HeapPeak() {
#if defined(__SANITIZE_ADDRESS__)
    static bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    (void)installed;
#endif
    start = held().load();
    peak() = start;
  }
  static bool measured() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
  }
  size_t bytes() const { return peak() > start ? size_t(peak() - start) : 0; }

private:
  long long start;
  static std::atomic<long long> &held() {
    static std::atomic<long long> bytes{0};
    return bytes;
  }
  static std::atomic<long long> &peak() {
    static std::atomic<long long> bytes{0};
    return bytes;
  }
#if defined(__SANITIZE_ADDRESS__)
  static void onMalloc(const volatile void *, size_t size) {
    long long now = held() += (long long)size;
    long long high = peak().load();
    while (now > high && !peak().compare_exchange_weak(high, now)) {
    }
  }
  static void onFree(const volatile void *p) { held() -= (long long)__sanitizer_get_allocated_size(p); }
#endif
};

#endif
