#include "intro/frame_timer.h"

#include <algorithm>
#include <ctime>

int64_t monotonicNanoseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

float FrameTimer::tick() {
  int64_t now = counter();
  int64_t elapsedTicks = std::max<int64_t>(0, now - last);
  int64_t milliseconds = frequency > 0 ? elapsedTicks * 1000 / frequency : 0;
  // Only whole milliseconds are taken: the rest of the tick count stays in
  // the next frame's time, so frames shorter than a millisecond still add
  // up instead of each measuring 0 for ever.
  if (frequency > 0)
    last += milliseconds * frequency / 1000;
  if (now < last || milliseconds > 1000000)
    last = now;  // a clock that went back, or a very long pause
  dt = std::min(static_cast<float>(milliseconds) * scale, FRAME_TIMER_MAX_DT);
  return dt;
}

float FrameTimer::framesAt(float rate, float maxFrames) {
  int64_t now = counter();
  int64_t elapsedTicks = std::max<int64_t>(0, now - last);
  last = now;
  if (frequency <= 0)
    return 0.0f;
  double frames = static_cast<double>(elapsedTicks) * rate / static_cast<double>(frequency);
  return static_cast<float>(std::min(frames, static_cast<double>(maxFrames)));
}
