// The game's one random generator is the C library's rand(). It is seeded
// once at start-up with a value that differs between runs; tests seed it
// themselves.
#ifndef QUORVEL_GAME_GAME_RANDOM_H
#define QUORVEL_GAME_GAME_RANDOM_H

// A seed from the wall clock, a monotonic clock in nanoseconds, the process
// id and the millisecond ticks: the ticks alone are almost the same at
// every start-up.
unsigned makeRunSeed(unsigned ticks);

void seedGameRandom(unsigned seed);

#endif
