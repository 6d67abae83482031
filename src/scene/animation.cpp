/*
 * Holds keyframes by track and channel and works out a channel's value at a given time. Storage is
 * sized first and filled second: setTrackCount before getTrack, allocateKeys before setKey, which
 * never grows a list. evaluateChannel stands apart from the classes and reads a plain key array.
 * It takes the keys in stored order without sorting them, so their times must ascend.
 */
#include "scene/animation.h"

#include <cstdio>

#include "scene/text16.h"

void AnimTrack::allocateKeys(int channel, int n) {
  if (channel < 0 || channel >= ANIM_CHANNEL_COUNT)
    return;
  if (n < 0 || n > ANIM_MAX_KEYS) {
    fprintf(stderr, "Animation track: key count %d for channel %d is outside 0..%d\n", n, channel,
            ANIM_MAX_KEYS);
    return;
  }
  // Old keys are replaced even when n equals the old count, so pointers to single keys must not be
  // kept across this call.
  channels[channel].assign(static_cast<size_t>(n), AnimKey());
}

void AnimTrack::setKey(int channel, int index, float time, float value, int interp) {
  if (channel < 0 || channel >= ANIM_CHANNEL_COUNT)
    return;
  std::vector<AnimKey> &keys = channels[channel];
  if (index < 0 || static_cast<size_t>(index) >= keys.size())
    return;
  keys[static_cast<size_t>(index)] = AnimKey{time, interp, value};
}

const std::vector<AnimKey> *AnimTrack::getChannel(int channel) const {
  if (channel < 0 || channel >= ANIM_CHANNEL_COUNT)
    return nullptr;
  return &channels[channel];
}

int AnimTrack::keyCount(int channel) const {
  const std::vector<AnimKey> *keys = getChannel(channel);
  return keys ? static_cast<int>(keys->size()) : 0;
}

void AnimTrack::reset() {
  nodeId = 0;
  // The count drops to 0, so setKey stores nothing until allocateKeys runs again.
  for (std::vector<AnimKey> &keys : channels)
    keys.clear();
}

void Animation::setTrackCount(int n) {
  // Emptied before the range check, so a refused count also loses the old tracks; pointers from
  // getTrack end here.
  tracks.clear();
  if (n < 0 || n > ANIM_MAX_TRACKS) {
    fprintf(stderr, "Animation \"%s\": track count %d is outside 0..%d\n", name, n, ANIM_MAX_TRACKS);
    return;
  }
  tracks.resize(static_cast<size_t>(n));
}

AnimTrack *Animation::getTrack(int i) {
  if (i < 0 || i >= trackCount())
    return nullptr;
  return &tracks[static_cast<size_t>(i)];
}

const AnimTrack *Animation::getTrack(int i) const {
  if (i < 0 || i >= trackCount())
    return nullptr;
  return &tracks[static_cast<size_t>(i)];
}

void Animation::setName(const char *newName) {
  bool truncated = false;
  copyName(name, ANIM_NAME_SIZE, newName, &truncated);
  if (truncated)
    fprintf(stderr, "Animation name \"%s...\" is longer than %d characters: cut\n", name, ANIM_NAME_SIZE - 1);
}

void Animation::reset() {
  id = 0;
  name[0] = 0;
  mode = 0;
  duration = 0.0f;
  tracks.clear();
}

// Catmull-Rom through p1 and p2, with p0 and p3 the neighbouring keys.
static float catmullRom(float u, float p0, float p1, float p2, float p3) {
  float u2 = u * u;
  float u3 = u2 * u;
  // The weights give exactly p1 at u = 0 and p2 at u = 1; at u = 0.5 they are -0.0625, 0.5625,
  // 0.5625, -0.0625.
  return 0.5f * ((2.0f * u2 - u3 - u) * p0 + (3.0f * u3 - 5.0f * u2 + 2.0f) * p1 +
                 (u + 4.0f * u2 - 3.0f * u3) * p2 + (u3 - u2) * p3);
}

float evaluateChannel(const AnimKey *keys, int count, float t, float current) {
  if (!keys || count <= 0)
    return current;
  int k = 0;
  // Finds the first key at or after t: with keys at 0, 100 and 200, t = 150 gives k = 2 and u =
  // 0.5. A key exactly at t ends its segment, with u = 1.
  while (k < count && keys[k].time < t)
    k++;
  if (k == 0)
    return keys[0].value;
  if (k == count)
    return keys[count - 1].value;
  // Here keys[k - 1].time < t <= keys[k].time, so the span is positive.
  const AnimKey &prev = keys[k - 1];
  const AnimKey &next = keys[k];
  float u = (t - prev.time) / (next.time - prev.time);
  switch (next.interp) {
  // Holds the earlier value until the last thousandth of the segment, then steps.
  case KeyInterp::CONSTANT: return u > 0.999f ? next.value : prev.value;
  case KeyInterp::LINEAR: return prev.value + u * (next.value - prev.value);
  case KeyInterp::SMOOTH: {
    // At either end of the list the missing neighbour is replaced by the segment's own key.
    float p0 = keys[k >= 2 ? k - 2 : k - 1].value;
    float p3 = keys[k + 1 < count ? k + 1 : k].value;
    return catmullRom(u, p0, prev.value, next.value, p3);
  }
  default: return current;
  }
}
