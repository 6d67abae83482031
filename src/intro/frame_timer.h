// The intro's frame clock: the time since the last frame in 20-millisecond
// units, at most 10 units, or in frames of a given rate, from the monotonic
// clock.
#ifndef QUORVEL_INTRO_FRAME_TIMER_H
#define QUORVEL_INTRO_FRAME_TIMER_H

#include <cstdint>

// Nanoseconds of the monotonic clock.
int64_t monotonicNanoseconds();

struct FrameTimer {
  // The tick source and its ticks per second (a test may give its own).
  int64_t (*counter)() = monotonicNanoseconds;
  int64_t frequency = 1000000000;
  int64_t last = 0;
  float scale = 0.05f;  // per millisecond: 20-millisecond units
  float dt = 0.0f;

  void start() { last = counter(); }
  // Measures the frame: dt in 20-millisecond units, at most 10.
  float tick();
  // Measures the frame as the frames a display showing rate frames a
  // second would have shown meanwhile, fractions kept, at most maxFrames
  // (a stall, such as a slow first frame, does not jump ahead).
  float framesAt(float rate, float maxFrames);
};

constexpr float FRAME_TIMER_MAX_DT = 10.0f;

#endif
