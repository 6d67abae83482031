// Script functions that build animations: setAnimation starts one, animate
// opens a track per node, setCurve sizes a channel's keys, addKeyFrame
// fills them and endAnim hands a copy to the scene.
#include <cstdio>

#include "scene/menu_script_run.h"
#include "scene/menu_words.h"
#include "scene/script_args.h"

void scriptSetAnimation(MenuScriptRun &run, ScriptArgs &args) {
  const char *name = args.text();
  int trackCount = args.integer();
  float duration = args.real();
  int mode = args.integer();
  run.animation.reset();
  run.animation.setName(name);
  run.animation.duration = duration;
  run.animation.mode = mode;
  run.trackIndex = -1;
  run.track.reset();
  // A negative count or one past the limit is refused: the animation then
  // has no tracks and its keys go nowhere.
  int most = run.limits.tracks < ANIM_MAX_TRACKS ? static_cast<int>(run.limits.tracks) : ANIM_MAX_TRACKS;
  if (trackCount < 0 || trackCount > most) {
    fprintf(stderr, "Menu script \"%s\": animation \"%s\" asks for %d tracks (0..%d allowed): none made\n",
            run.scriptPath, run.animation.name, trackCount, most);
    return;
  }
  run.animation.setTrackCount(trackCount);
}

// Copies the open track into its slot when both exist.
static void closeTrack(MenuScriptRun &run) {
  if (run.track.nodeId == 0)
    return;
  if (AnimTrack *slot = run.animation.getTrack(run.trackIndex))
    *slot = run.track;
}

void scriptAnimate(MenuScriptRun &run, ScriptArgs &args) {
  const char *name = args.text();
  closeTrack(run);
  if (run.trackIndex < ANIM_MAX_TRACKS)
    run.trackIndex++;
  run.track.reset();
  // A name that matches no node leaves the track unbound (node 0): its
  // keys are dropped by the next animate or endAnim.
  if (Node *node = run.scene->findNodeByName(name))
    run.track.nodeId = node->id;
}

void scriptSetCurve(MenuScriptRun &run, ScriptArgs &args) {
  int channel = channelWord(args.text());
  int keyCount = args.integer();
  if (channel < 0)
    return;
  long long left = run.limits.keys - run.keysAsked;
  if (keyCount < 0 || keyCount > run.limits.keysPerChannel || keyCount > left) {
    fprintf(stderr, "Menu script \"%s\": animation \"%s\" asks for %d keys on one channel (0..%lld allowed): refused\n",
            run.scriptPath, run.animation.name, keyCount,
            static_cast<long long>(left < run.limits.keysPerChannel ? left : run.limits.keysPerChannel));
    return;
  }
  run.keysAsked += keyCount;
  run.track.allocateKeys(channel, keyCount);
  for (int &counter : run.keyCounters)
    counter = 0;
}

void scriptAddKeyFrame(MenuScriptRun &run, ScriptArgs &args) {
  float time = args.real();
  int channel = channelWord(args.text());
  float value = args.real();
  int interp = interpolationWord(args.text());
  if (channel < 0 || interp < 0)
    return;
  int &counter = run.keyCounters[channel];
  if (counter < run.track.keyCount(channel))
    run.track.setKey(channel, counter, time, value, interp);
  // Past the allocated keys the counter only needs to stay past them.
  if (counter <= run.limits.keysPerChannel)
    counter++;
}

// Keys held by all tracks of an animation.
static long long keysOf(const Animation &animation) {
  long long n = 0;
  for (int i = 0; i < animation.trackCount(); i++)
    for (int c = 0; c < ANIM_CHANNEL_COUNT; c++)
      n += animation.getTrack(i)->keyCount(c);
  return n;
}

void scriptEndAnim(MenuScriptRun &run, ScriptArgs &) {
  closeTrack(run);
  run.track.reset();
  // Each endAnim hands the scene a copy of the animation with all its
  // tracks and keys, so what the scene holds is counted here.
  long long tracks = run.animation.trackCount();
  long long keys = keysOf(run.animation);
  if (run.animationsAdded >= run.limits.animations || run.tracksAdded + tracks > run.limits.tracks ||
      run.keysAdded + keys > run.limits.keys) {
    fprintf(stderr,
            "Menu script \"%s\": animation \"%s\" not added: the scene would hold more than %d "
            "animations, %lld tracks or %lld keys\n",
            run.scriptPath, run.animation.name, run.limits.animations,
            static_cast<long long>(run.limits.tracks), static_cast<long long>(run.limits.keys));
  } else {
    run.scene->addAnimation(run.animation);
    run.animationsAdded++;
    run.tracksAdded += tracks;
    run.keysAdded += keys;
  }
  run.animation.name[0] = 0;
}
