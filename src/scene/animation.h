// Keyframe animations of node floats. An animation has one track per
// animated node; a track has one key list per animatable float (channel);
// a key holds a time in milliseconds, a value and the interpolation of the
// segment that ends at it.
#ifndef QUORVEL_SCENE_ANIMATION_H
#define QUORVEL_SCENE_ANIMATION_H

#include <cstdint>
#include <vector>

#include "scene/node.h"

struct KeyInterp {
  enum : int32_t { CONSTANT = 0, LINEAR = 1, SMOOTH = 2 };
};

struct AnimKey {
  float time = 0.0f;  // milliseconds from the animation's start
  int32_t interp = KeyInterp::CONSTANT;
  float value = 0.0f;
};

// Key lists larger than this are refused: a script asking for more keys
// than any menu can use is taken as a mistake, not an allocation to try.
const int ANIM_MAX_KEYS = 65536;

class AnimTrack {
public:
  int32_t nodeId = 0;  // 0 = no node

  // Frees the channel's keys and makes room for n zeroed keys; the count
  // becomes n. Channels outside 0..12, negative counts and counts above
  // ANIM_MAX_KEYS change nothing (with a message).
  void allocateKeys(int channel, int n);
  // Stored only when channel is below 13 and index below the channel's
  // count.
  void setKey(int channel, int index, float time, float value, int interp);
  // The channel's keys, or null for a channel outside 0..12.
  const std::vector<AnimKey> *getChannel(int channel) const;
  int keyCount(int channel) const;
  // Node 0 and every channel emptied.
  void reset();

private:
  std::vector<AnimKey> channels[ANIM_CHANNEL_COUNT];
};

const int ANIM_NAME_SIZE = 64;
// The same bound on tracks: one per node of a menu scene is plenty.
const int ANIM_MAX_TRACKS = 4096;

class Animation {
public:
  int32_t id = 0;  // given by Scene::addAnimation
  char name[ANIM_NAME_SIZE] = "";
  int32_t mode = 0;       // kept as the script gives it
  float duration = 0.0f;  // milliseconds

  // Frees the old tracks and makes n new empty ones; negative counts and
  // counts above ANIM_MAX_TRACKS give none (with a message).
  void setTrackCount(int n);
  int trackCount() const { return static_cast<int>(tracks.size()); }
  // Track i, or null when i is outside 0..trackCount - 1.
  AnimTrack *getTrack(int i);
  const AnimTrack *getTrack(int i) const;
  // Stores the name, cut to 63 characters with a message when longer.
  void setName(const char *newName);
  // Id 0, name "", mode 0, no tracks, duration 0.
  void reset();

private:
  std::vector<AnimTrack> tracks;
};

// The value of a channel of count keys at time t (milliseconds). A channel
// without keys, or a segment whose interpolation is unknown, keeps current.
float evaluateChannel(const AnimKey *keys, int count, float t, float current);

#endif
