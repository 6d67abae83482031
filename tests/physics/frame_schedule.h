// Frame times as a display gives them: steady, a seeded mix of two frame
// times (a rate that wavers between 60 and 30 Hz), or seeded times spread
// over a range. Milliseconds, whole numbers like those of the SDL clock.
#ifndef QUORVEL_TESTS_PHYSICS_FRAME_SCHEDULE_H
#define QUORVEL_TESTS_PHYSICS_FRAME_SCHEDULE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct FrameSchedule {
  enum Kind { STEADY, MIX, RANGE };
  Kind kind = STEADY;
  int a = 16, b = 16;  // steady: a; mix: a or b; range: a..b
  uint32_t seed = 1;
  uint32_t state = 1;

  static FrameSchedule steady(int ms) {
    FrameSchedule s;
    s.a = s.b = ms;
    return s;
  }
  static FrameSchedule mix(int a, int b, uint32_t seed) {
    FrameSchedule s;
    s.kind = MIX;
    s.a = a;
    s.b = b;
    s.seed = s.state = seed;
    return s;
  }
  static FrameSchedule range(int a, int b, uint32_t seed) {
    FrameSchedule s = mix(a, b, seed);
    s.kind = RANGE;
    return s;
  }

  float next() {
    if (kind == STEADY)
      return static_cast<float>(a);
    state = state * 1103515245u + 12345u;
    const uint32_t r = (state >> 8) & 0xffffff;
    if (kind == MIX)
      return static_cast<float>((r & 1) ? b : a);
    return static_cast<float>(a + static_cast<int>(r % static_cast<uint32_t>(b - a + 1)));
  }

  std::string name() const {
    char text[32];
    if (kind == STEADY)
      std::snprintf(text, sizeof text, "steady %d ms", a);
    else if (kind == MIX)
      std::snprintf(text, sizeof text, "mix %d/%d ms", a, b);
    else
      std::snprintf(text, sizeof text, "random %d-%d ms", a, b);
    return text;
  }
};

// The schedules every throw must settle under.
inline std::vector<FrameSchedule> allFrameSchedules() {
  std::vector<FrameSchedule> s;
  for (int ms : {1, 5, 7, 10, 16, 33, 50, 100})
    s.push_back(FrameSchedule::steady(ms));
  s.push_back(FrameSchedule::mix(16, 33, 77));
  s.push_back(FrameSchedule::range(1, 100, 91));
  return s;
}

// The display rates the physics is measured at: steady 200, 140, 60 and
// 30 Hz, a rate wavering between 60 and 30 Hz, and seeded frames of 1 to
// 100 ms.
inline std::vector<FrameSchedule> measuredFrameSchedules() {
  std::vector<FrameSchedule> s;
  for (int ms : {5, 7, 16, 33})
    s.push_back(FrameSchedule::steady(ms));
  s.push_back(FrameSchedule::mix(16, 33, 77));
  s.push_back(FrameSchedule::range(1, 100, 91));
  return s;
}

#endif
