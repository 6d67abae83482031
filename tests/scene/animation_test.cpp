// Keyframe evaluation against its formulas, the bounds of tracks and keys,
// and the playing groups of the scene.
#include <cmath>
#include <cstring>

#include "scene/null_node.h"
#include "scene_fixture.h"

namespace {

// The value between two keys straight from the formulas.
float catmullRom(float u, float p0, float p1, float p2, float p3) {
  return 0.5f * ((2 * u * u - u * u * u - u) * p0 + (3 * u * u * u - 5 * u * u + 2) * p1 +
                 (u + 4 * u * u - 3 * u * u * u) * p2 + (u * u * u - u * u) * p3);
}

std::vector<AnimKey> keys(int interp, std::vector<std::pair<float, float>> timeValue) {
  std::vector<AnimKey> k;
  for (auto [t, v] : timeValue)
    k.push_back(AnimKey{t, interp, v});
  return k;
}

float eval(const std::vector<AnimKey> &k, float t, float current = -99.0f) {
  return evaluateChannel(k.data(), static_cast<int>(k.size()), t, current);
}

TEST(Interpolation, OneKeyHoldsEverywhere) {
  for (int interp : {0, 1, 2, 7}) {
    auto k = keys(interp, {{300.0f, 4.0f}});
    for (float t : {-10.0f, 0.0f, 300.0f, 5000.0f})
      EXPECT_EQ(eval(k, t), 4.0f) << interp << " " << t;
  }
}

TEST(Interpolation, NoKeysKeepTheCurrentValue) {
  EXPECT_EQ(evaluateChannel(nullptr, 0, 5.0f, 1.5f), 1.5f);
  AnimKey k{0.0f, KeyInterp::LINEAR, 3.0f};
  EXPECT_EQ(evaluateChannel(&k, 0, 5.0f, 1.5f), 1.5f);
  EXPECT_EQ(evaluateChannel(&k, -3, 5.0f, 1.5f), 1.5f);
}

TEST(Interpolation, LinearAndConstantBetweenTwoKeys) {
  auto linear = keys(KeyInterp::LINEAR, {{0.0f, 0.0f}, {1000.0f, 10.0f}});
  EXPECT_FLOAT_EQ(eval(linear, 500.0f), 5.0f);
  EXPECT_FLOAT_EQ(eval(linear, 250.0f), 2.5f);
  EXPECT_FLOAT_EQ(eval(linear, 1000.0f), 10.0f);
  EXPECT_FLOAT_EQ(eval(linear, 1500.0f), 10.0f);
  EXPECT_FLOAT_EQ(eval(linear, -1.0f), 0.0f);
  auto constant = keys(KeyInterp::CONSTANT, {{0.0f, 0.0f}, {1000.0f, 10.0f}});
  for (float t : {0.0f, 1.0f, 500.0f, 999.0f})
    EXPECT_EQ(eval(constant, t), 0.0f) << t;
  for (float t : {999.1f, 1000.0f, 2000.0f})
    EXPECT_EQ(eval(constant, t), 10.0f) << t;
}

// The later key's interpolation governs a segment; an unknown one leaves
// the value as it was.
TEST(Interpolation, SegmentUsesTheLaterKey) {
  std::vector<AnimKey> k = {{0.0f, KeyInterp::CONSTANT, 0.0f},
                            {100.0f, KeyInterp::LINEAR, 10.0f},
                            {200.0f, KeyInterp::CONSTANT, 20.0f},
                            {300.0f, 9, 30.0f}};
  EXPECT_FLOAT_EQ(eval(k, 50.0f), 5.0f);
  EXPECT_FLOAT_EQ(eval(k, 150.0f), 10.0f);
  EXPECT_FLOAT_EQ(eval(k, 250.0f, 1.25f), 1.25f);
}

TEST(Interpolation, SmoothFollowsCatmullRomWithClampedEnds) {
  auto k = keys(KeyInterp::SMOOTH, {{0.0f, 1.0f}, {100.0f, 5.0f}, {300.0f, -2.0f}, {400.0f, 8.0f}});
  // Through every key at its time.
  for (const AnimKey &key : k)
    EXPECT_FLOAT_EQ(eval(k, key.time), key.value) << key.time;
  struct Case {
    float t, expected;
  };
  for (Case c : {Case{25.0f, catmullRom(0.25f, 1.0f, 1.0f, 5.0f, -2.0f)},     // first segment
                 Case{200.0f, catmullRom(0.5f, 1.0f, 5.0f, -2.0f, 8.0f)},     // middle
                 Case{390.0f, catmullRom(0.9f, 5.0f, -2.0f, 8.0f, 8.0f)}}) {  // last
    EXPECT_NEAR(eval(k, c.t), c.expected, 1e-5f) << c.t;
  }
}

TEST(Interpolation, ThreeSmoothKeysPassThroughEachKey) {
  auto k = keys(KeyInterp::SMOOTH, {{0.0f, 0.0f}, {500.0f, 10.0f}, {1000.0f, 3.0f}});
  for (const AnimKey &key : k)
    EXPECT_FLOAT_EQ(eval(k, key.time), key.value);
  float between = eval(k, 250.0f);
  EXPECT_TRUE(std::isfinite(between));
}

TEST(AnimTrackBounds, KeysOutsideTheAllocationAreNotStored) {
  AnimTrack track;
  track.allocateKeys(COLOR_A, 2);
  track.setKey(COLOR_A, 0, 0.0f, 1.0f, KeyInterp::LINEAR);
  track.setKey(COLOR_A, 2, 9.0f, 9.0f, KeyInterp::LINEAR);
  track.setKey(COLOR_A, -1, 9.0f, 9.0f, KeyInterp::LINEAR);
  track.setKey(13, 0, 9.0f, 9.0f, KeyInterp::LINEAR);
  track.setKey(TRANSLATION_X, 0, 9.0f, 9.0f, KeyInterp::LINEAR);
  EXPECT_EQ(track.keyCount(COLOR_A), 2);
  EXPECT_EQ(track.getChannel(COLOR_A)->at(0).value, 1.0f);
  EXPECT_EQ(track.keyCount(TRANSLATION_X), 0);
  EXPECT_EQ(track.getChannel(13), nullptr);
  EXPECT_EQ(track.getChannel(-1), nullptr);
  track.allocateKeys(COLOR_A, -4);  // refused: the keys stay
  track.allocateKeys(COLOR_A, ANIM_MAX_KEYS + 1);
  EXPECT_EQ(track.keyCount(COLOR_A), 2);
  track.allocateKeys(COLOR_A, 1);  // replaces the earlier keys
  EXPECT_EQ(track.getChannel(COLOR_A)->at(0).value, 0.0f);
  track.nodeId = 5;
  track.reset();
  EXPECT_EQ(track.nodeId, 0);
  EXPECT_EQ(track.keyCount(COLOR_A), 0);
}

TEST(AnimationRecord, CopiesAreDeepAndTracksBounded) {
  Animation a;
  a.setName(std::string(70, 'a').c_str());
  EXPECT_EQ(strlen(a.name), 63u);
  a.setTrackCount(2);
  EXPECT_EQ(a.getTrack(2), nullptr);
  EXPECT_EQ(a.getTrack(-1), nullptr);
  a.getTrack(1)->allocateKeys(SCALE_X, 1);
  a.getTrack(1)->setKey(SCALE_X, 0, 0.0f, 2.0f, KeyInterp::LINEAR);
  Animation b = a;
  a.getTrack(1)->setKey(SCALE_X, 0, 0.0f, 7.0f, KeyInterp::LINEAR);
  EXPECT_EQ(b.getTrack(1)->getChannel(SCALE_X)->at(0).value, 2.0f);
  a.setTrackCount(-1);
  EXPECT_EQ(a.trackCount(), 0);
  b.reset();
  EXPECT_EQ(b.trackCount(), 0);
  EXPECT_EQ(b.name[0], 0);
  EXPECT_EQ(b.duration, 0.0f);
}

// Playing groups -----------------------------------------------------------

class GroupTest : public SceneTest {
protected:
  NullNode *node = nullptr;
  void SetUp() override { node = add<NullNode>("N"); }
  // An animation of the node's x from 0 to `to` over duration.
  int addMove(const char *name, float duration, float to) {
    Animation a;
    a.setName(name);
    a.duration = duration;
    a.setTrackCount(2);
    a.getTrack(0)->nodeId = node->id;
    a.getTrack(0)->allocateKeys(TRANSLATION_X, 2);
    a.getTrack(0)->setKey(TRANSLATION_X, 0, 0.0f, 0.0f, KeyInterp::LINEAR);
    a.getTrack(0)->setKey(TRANSLATION_X, 1, duration, to, KeyInterp::LINEAR);
    return scene.addAnimation(a);  // track 1 stays without a node
  }
};

TEST_F(GroupTest, AnimationDrivesItsChannelAndLeavesOthers) {
  int a = addMove("MOVE", 1000.0f, 10.0f);
  node->position[1] = 3.0f;
  scene.startAnimation(a, 0);
  scene.updateAnimations(500.0f);
  EXPECT_FLOAT_EQ(node->position[0], 0.0f);
  scene.updateAnimations(0.0f);
  EXPECT_FLOAT_EQ(node->position[0], 5.0f);
  EXPECT_FLOAT_EQ(node->position[1], 3.0f);
  EXPECT_FLOAT_EQ(node->getWorldMatrix()->m[3][0], 5.0f);
}

// A group plays its queue in order and stops when the queue is done,
// posting EVENT_ANIM_END for each animation that ran its duration.
TEST_F(GroupTest, GroupPlaysItsQueueThenStops) {
  int first = addMove("FIRST", 100.0f, 10.0f);
  int second = addMove("SECOND", 100.0f, 20.0f);
  scene.startAnimation(first, 3);
  scene.updateAnimations(60.0f);
  scene.startAnimation(second, 3);  // restarts the group's time at 0
  ASSERT_EQ(scene.playingGroups().size(), 1u);
  EXPECT_EQ(scene.playingGroups().front().elapsed, 0.0f);
  EXPECT_EQ(scene.playingGroups().front().queue.size(), 2u);
  scene.updateAnimations(60.0f);
  EXPECT_FLOAT_EQ(node->position[0], 0.0f);
  scene.updateAnimations(60.0f);
  EXPECT_FLOAT_EQ(node->position[0], 6.0f);
  scene.updateAnimations(0.0f);  // elapsed 120: FIRST ends at its last value
  EXPECT_FLOAT_EQ(node->position[0], 10.0f);
  EXPECT_EQ(takeEvents(), (std::vector<Event>{{first, EVENT_ANIM_END, 0}}));
  scene.updateAnimations(0.0f);  // SECOND starts with the 20 ms left over
  EXPECT_FLOAT_EQ(node->position[0], 4.0f);
  scene.updateAnimations(100.0f);
  scene.updateAnimations(0.0f);
  EXPECT_FLOAT_EQ(node->position[0], 20.0f);
  EXPECT_TRUE(scene.playingGroups().empty());
  EXPECT_EQ(takeEvents(), (std::vector<Event>{{second, EVENT_ANIM_END, 0}}));
  node->position[0] = -1.0f;  // nothing plays any more
  scene.updateAnimations(50.0f);
  EXPECT_FLOAT_EQ(node->position[0], -1.0f);
}

TEST_F(GroupTest, GroupZeroAlwaysStartsANewGroupAndLaterGroupsWin) {
  int slow = addMove("SLOW", 1000.0f, 10.0f);
  int fast = addMove("FAST", 100.0f, 10.0f);
  scene.startAnimation(slow, 0);
  scene.startAnimation(fast, 0);
  scene.startAnimation(slow, 5);
  ASSERT_EQ(scene.playingGroups().size(), 3u);
  scene.updateAnimations(50.0f);
  scene.updateAnimations(0.0f);
  EXPECT_FLOAT_EQ(node->position[0], 0.5f);  // group 5 is last in the list
  scene.startAnimation(fast, 5);             // keeps group 5's place
  EXPECT_EQ(scene.playingGroups().size(), 3u);
}

// An animation of duration 0 sets its floats at once: it is applied once
// at time 0 and then ends with EVENT_ANIM_END. One without keys plays its
// duration and changes nothing.
TEST_F(GroupTest, ZeroDurationAppliesOnceAndEndsAndNoKeysChangeNothing) {
  Animation empty;
  empty.duration = 500.0f;
  int noKeys = scene.addAnimation(empty);
  Animation instant;
  instant.duration = 0.0f;
  instant.setTrackCount(1);
  instant.getTrack(0)->nodeId = node->id;
  instant.getTrack(0)->allocateKeys(TRANSLATION_X, 2);
  instant.getTrack(0)->setKey(TRANSLATION_X, 0, 0.0f, 9.0f, KeyInterp::LINEAR);
  instant.getTrack(0)->setKey(TRANSLATION_X, 1, 100.0f, 20.0f, KeyInterp::LINEAR);
  int zero = scene.addAnimation(instant);
  node->position[0] = 1.0f;
  scene.startAnimation(noKeys, 0);
  scene.startAnimation(zero, 0);
  scene.updateAnimations(16.0f);
  EXPECT_FLOAT_EQ(node->position[0], 9.0f);
  EXPECT_EQ(takeEvents(), (std::vector<Event>{{zero, EVENT_ANIM_END, 0}}));
  node->position[0] = 1.0f;
  for (int i = 0; i < 3; i++)
    scene.updateAnimations(16.0f);
  EXPECT_FLOAT_EQ(node->position[0], 1.0f);     // applied once only
  EXPECT_EQ(scene.playingGroups().size(), 1u);  // the keyless one plays on
  scene.startAnimation(12345, 0);
  EXPECT_EQ(scene.playingGroups().size(), 1u);
}

TEST_F(GroupTest, TrackOfARemovedOrMissingNodeChangesNothing) {
  int a = addMove("MOVE", 100.0f, 10.0f);
  scene.clear();
  node = add<NullNode>("N");  // id 1 again
  Animation b;
  b.duration = 100.0f;
  b.setTrackCount(1);  // node id 0
  b.getTrack(0)->allocateKeys(TRANSLATION_X, 1);
  b.getTrack(0)->setKey(TRANSLATION_X, 0, 0.0f, 9.0f, KeyInterp::LINEAR);
  int id = scene.addAnimation(b);
  scene.startAnimation(a, 0);  // gone with the clear
  scene.startAnimation(id, 0);
  scene.updateAnimations(10.0f);
  EXPECT_FLOAT_EQ(node->position[0], 0.0f);
}

// Adding animations while others play keeps the playing ones valid.
TEST_F(GroupTest, AddingAnimationsWhilePlayingIsSafe) {
  int a = addMove("MOVE", 1000.0f, 10.0f);
  scene.startAnimation(a, 1);
  for (int i = 0; i < 200; i++)
    addMove("MORE", 10.0f, 0.0f);
  scene.updateAnimations(500.0f);
  scene.updateAnimations(0.0f);
  EXPECT_FLOAT_EQ(node->position[0], 5.0f);
}

}  // namespace
