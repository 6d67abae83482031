// Script functions that build animations: setAnimation starts one, animate
// opens a track per node, setCurve sizes a channel's keys, addKeyFrame
// fills them and endAnim hands a copy to the scene.
#include "scene/menu_script_run.h"
#include "scene/menu_words.h"
#include "scene/script_args.h"
#include "scene/text16.h"

// Keys held by a track and by all tracks of an animation.
static long long keysOf(const AnimTrack &track) {
  long long n = 0;
  for (int c = 0; c < ANIM_CHANNEL_COUNT; c++)
    n += track.keyCount(c);
  return n;
}

static long long keysOf(const Animation &animation) {
  long long n = 0;
  for (int i = 0; i < animation.trackCount(); i++)
    n += keysOf(*animation.getTrack(i));
  return n;
}

void scriptSetAnimation(MenuScriptRun &run, ScriptArgs &args) {
  const char *name = args.text();
  int trackCount = args.integer();
  float duration = args.real();
  int mode = args.integer();
  // The tracks and keys of the animation before are freed.
  run.charge(MENU_SCRIPT_TRACK_COST * static_cast<long long>(run.animation.trackCount()) + keysOf(run.track));
  run.animation.reset();
  bool cut = false;
  copyName(run.animation.name, ANIM_NAME_SIZE, name, &cut);
  if (cut)
    run.report(ScriptMessage::NAME_CUT, "animation name \"%s...\" is longer than %d characters: cut",
               run.animation.name, ANIM_NAME_SIZE - 1);
  run.animation.duration = duration;
  run.animation.mode = mode;
  run.trackIndex = -1;
  run.track.reset();
  // A negative count or one past the limit is refused: the animation then
  // has no tracks and its keys go nowhere.
  int most = run.limits.tracks < ANIM_MAX_TRACKS ? static_cast<int>(run.limits.tracks) : ANIM_MAX_TRACKS;
  if (trackCount < 0 || trackCount > most) {
    run.report(ScriptMessage::TRACK_COUNT, "animation \"%s\" asks for %d tracks (0..%d allowed): none made",
               run.animation.name, trackCount, most);
    return;
  }
  run.charge(MENU_SCRIPT_TRACK_COST * static_cast<long long>(trackCount));
  run.animation.setTrackCount(trackCount);
}

// Copies the open track into its slot when both exist.
static void closeTrack(MenuScriptRun &run) {
  if (run.track.nodeId == 0)
    return;
  if (AnimTrack *slot = run.animation.getTrack(run.trackIndex)) {
    run.charge(MENU_SCRIPT_TRACK_COST + keysOf(run.track));
    *slot = run.track;
  }
}

void scriptAnimate(MenuScriptRun &run, ScriptArgs &args) {
  const char *name = args.text();
  closeTrack(run);
  if (run.trackIndex < ANIM_MAX_TRACKS)
    run.trackIndex++;
  run.charge(keysOf(run.track));
  run.chargeSearch(run.scene->nodeList().size());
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
    run.report(ScriptMessage::KEY_COUNT,
               "animation \"%s\" asks for %d keys on one channel (0..%lld allowed): refused",
               run.animation.name, keyCount,
               static_cast<long long>(left < run.limits.keysPerChannel ? left : run.limits.keysPerChannel));
    return;
  }
  run.keysAsked += keyCount;
  run.charge(keyCount + run.track.keyCount(channel));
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

void scriptEndAnim(MenuScriptRun &run, ScriptArgs &) {
  closeTrack(run);
  run.track.reset();
  // Each endAnim hands the scene a copy of the animation with all its
  // tracks and keys, so what the scene holds is counted here.
  long long tracks = run.animation.trackCount();
  long long keys = keysOf(run.animation);
  run.charge(MENU_SCRIPT_TRACK_COST * tracks);
  if (run.animationsAdded >= run.limits.animations || run.tracksAdded + tracks > run.limits.tracks ||
      run.keysAdded + keys > run.limits.keys) {
    run.report(
        ScriptMessage::ANIMATION_LIMIT,
        "animation \"%s\" not added: the scene would hold more than %d animations, %lld tracks or %lld keys",
        run.animation.name, run.limits.animations, static_cast<long long>(run.limits.tracks),
        static_cast<long long>(run.limits.keys));
  } else {
    run.charge(MENU_SCRIPT_TRACK_COST * tracks + keys);
    run.scene->addAnimation(run.animation);
    run.animationsAdded++;
    run.tracksAdded += tracks;
    run.keysAdded += keys;
  }
  run.animation.name[0] = 0;
}
