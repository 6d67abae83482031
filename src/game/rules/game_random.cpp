/*
 * Builds a start-up seed by stirring several run-dependent values together one after another, and
 * hands a seed to the C library's generator.
 */
#include "game/rules/game_random.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

// Mixes the bits so that nearby inputs give distant seeds.
static unsigned long long mixBits(unsigned long long x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

unsigned makeRunSeed(unsigned ticks) {
  unsigned long long h = static_cast<unsigned long long>(std::time(nullptr));
  h = mixBits(h ^
              static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
  h = mixBits(h ^ (static_cast<unsigned long long>(getpid()) << 32));
  h = mixBits(h ^ ticks);
  // Folds the upper half into the lower, so the bits the cast drops still affect the seed.
  return static_cast<unsigned>(h ^ (h >> 32));
}

void seedGameRandom(unsigned seed) { std::srand(seed); }
