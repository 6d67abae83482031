// Long-running tests (the soak of computer games, the dice fairness) run
// their full count in the optimised build and a smaller one under the
// sanitizers, which check the same code paths many times slower.
#ifndef QUORVEL_TESTS_TEST_SCALE_H
#define QUORVEL_TESTS_TEST_SCALE_H

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_TESTS_SANITIZED 1
#endif
#endif

#ifdef QUORVEL_TESTS_SANITIZED
constexpr long scaledCount(long full, long sanitized) { return (void)full, sanitized; }
#else
constexpr long scaledCount(long full, long sanitized) { return (void)sanitized, full; }
#endif

#endif
