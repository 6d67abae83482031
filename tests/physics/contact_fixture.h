// A world with two or more dice placed by hand, for the contact tests.
#ifndef QUORVEL_TESTS_PHYSICS_CONTACT_FIXTURE_H
#define QUORVEL_TESTS_PHYSICS_CONTACT_FIXTURE_H

#include <algorithm>
#include <memory>
#include <vector>

#include "physics/dice_scene.h"

struct Contact {
  Vector3 normal;
  Vector3 point;
  int partner;
  int kind;
  float depth;
};

struct PlacedDice {
  std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
  RigidBody body[4];

  // Each die: position and Euler angles in degrees.
  void place(int k, Vector3 p, Vector3 euler = Vector3()) {
    makeDie(body[k]);
    body[k].setEulerDegrees(euler.x, euler.y, euler.z);
    body[k].orientation.normalize();
    body[k].position = p;
    body[k].computeMassProperties();
  }
  void addAll(int n) {
    for (int k = 0; k < n; k++)
      world->addBody(&body[k]);
  }

  // Runs one routine from an empty buffer and returns what it wrote.
  template <typename F> std::vector<Contact> run(F routine, int *result = nullptr) {
    world->contacts.count = 0;
    const int r = routine(*world);
    if (result)
      *result = r;
    std::vector<Contact> out;
    const ContactBuffer &c = world->contacts;
    for (int e = 0; e < c.count; e++)
      out.push_back({c.normal[e], c.point[e], c.partner[e], c.kind[e], c.depth[e]});
    return out;
  }
};

// The same contacts in any order, each normal reversed: what the exchanged
// call of a pair routine must give.
inline bool sameContactsNegated(std::vector<Contact> a, std::vector<Contact> b) {
  if (a.size() != b.size())
    return false;
  for (const Contact &x : a) {
    auto it = std::find_if(b.begin(), b.end(), [&](const Contact &y) {
      return (x.point - y.point).length() < 1e-6f && (x.normal + y.normal).length() < 1e-5f;
    });
    if (it == b.end())
      return false;
    b.erase(it);
  }
  return true;
}

#endif
