// The check the robustness tests make after every contact routine: the
// buffer stays within its capacity, and each contact written from `from`
// on has finite points and depth and a unit normal; for a world, its last
// overlap is finite too.
#ifndef QUORVEL_TESTS_PHYSICS_SOUND_CONTACTS_H
#define QUORVEL_TESTS_PHYSICS_SOUND_CONTACTS_H

#include <gtest/gtest.h>

#include <cmath>

#include "physics/physics_world.h"

inline void expectSound(const ContactBuffer &c, int from) {
  ASSERT_LE(c.count, MAX_CONTACTS);
  for (int e = from; e < c.count; e++) {
    ASSERT_NEAR(c.normal[e].length(), 1.0f, 1e-4f) << e;
    ASSERT_TRUE(std::isfinite(c.point[e].lengthSquared()));
    ASSERT_TRUE(std::isfinite(c.bodyPoint[e].lengthSquared()));
    ASSERT_TRUE(std::isfinite(c.partnerPoint[e].lengthSquared()));
    ASSERT_TRUE(std::isfinite(c.depth[e]));
  }
}

inline void expectSound(const PhysicsWorld &w, int from) {
  ASSERT_NO_FATAL_FAILURE(expectSound(w.contacts, from));
  ASSERT_TRUE(std::isfinite(w.overlapDepth));
  ASSERT_TRUE(std::isfinite(w.overlapNormal.lengthSquared()));
  ASSERT_TRUE(std::isfinite(w.overlapDirectionA.lengthSquared()));
  ASSERT_TRUE(std::isfinite(w.overlapDirectionB.lengthSquared()));
}

#endif
