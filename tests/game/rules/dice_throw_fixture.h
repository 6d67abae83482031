// A recording world and sound under a dice throw of a fake game: the
// fixture of the throw's tests, with and without a camera.
#ifndef QUORVEL_TESTS_GAME_DICE_THROW_FIXTURE_H
#define QUORVEL_TESTS_GAME_DICE_THROW_FIXTURE_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rules/dice_throw.h"
#include "game_fakes.h"

// Overrides of the throw's physics and sound calls log their arguments and simulate nothing, so a
// test can compare the log with the order it expects. The fixture hands both recorders to one
// DiceThrow and binds that to the game; tests then set the dice directly and drive the throw.
class RecordingWorld : public DiceWorld {
public:
  std::vector<std::string> calls;
  std::vector<RigidBody *> bodies;
  float g = 9.81f;
  float timeStep = -1.0f;
  // Stands in for the physics: runs inside each step(), where a test can count steps or change a
  // body's velocity. Empty means a step does nothing.
  std::function<void()> onStep;

  float gravity() const override { return g; }
  void setGravity(float v) override {
    g = v;
    calls.push_back("gravity " + number(v));
  }
  void clearPlanes() override { calls.push_back("clearPlanes"); }
  // Forgets the bodies but not the calls, which pile up over several throws.
  void reset() override {
    bodies.clear();
    calls.push_back("reset");
  }
  int addPlane(float a, float b, float c, float d, float r, float f) override {
    calls.push_back("plane " + number(a) + " " + number(b) + " " + number(c) + " " + number(d) + " " +
                    number(r) + " " + number(f));
    return 0;
  }
  int addBody(RigidBody *body) override {
    bodies.push_back(body);
    calls.push_back("body");
    return static_cast<int>(bodies.size()) - 1;
  }
  void setSubsteps(int n) override { calls.push_back("substeps " + std::to_string(n)); }
  void selectStepMode1() override { calls.push_back("mode1"); }
  void setSeparation(int f) override { calls.push_back("separation " + std::to_string(f)); }
  void setRestCountdown(int n) override { calls.push_back("countdown " + std::to_string(n)); }
  void resetBodies() override { calls.push_back("resetBodies"); }
  // Not logged, so stepping leaves the set-up sequence in calls unchanged.
  void setTimeStep(float t) override { timeStep = t; }
  void step() override {
    if (onStep)
      onStep();
  }

  // Six significant digits without trailing zeros hide float rounding: -0.002f gives "-0.002",
  // 0.0f gives "0".
  static std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
  }
};

class RecordingSound : public SoundPlayer {
public:
  std::vector<std::pair<int, int>> played;
  void playSound(int id, int volume) override { played.push_back({id, volume}); }
};

struct DiceThrowTest : ::testing::Test, GameFixture {
  RecordingWorld world;
  RecordingSound sound;
  // Declared after world and sound, which must exist before it takes them.
  DiceThrow table{*game, world, sound};

  DiceThrowTest() { game->bindServices(&widgets, &table, nullptr); }
  // The game outlives these members: it is unbound before they go.
  ~DiceThrowTest() override { game->bindServices(&widgets, nullptr, nullptr); }
  RigidBody &body(int d) { return table.dice[d].body; }
  // Both vectors need at least five entries, since they are indexed unchecked.
  void setThrow(std::vector<int> toThrow, std::vector<int> kept, int fiveDiceMode = 1) {
    for (int d = 0; d < 5; ++d) {
      game->toThrow[d] = toThrow[d];
      game->kept[d] = kept[d];
    }
    game->fiveDiceMode = fiveDiceMode;
  }
};

#endif
