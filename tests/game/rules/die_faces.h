// The faces of a die as the tests see them, from the pips' places on the
// die itself rather than from the game's reading: which face looks up and
// how far it leans, and a die turned into a given lean.
#ifndef QUORVEL_TESTS_GAME_DIE_FACES_H
#define QUORVEL_TESTS_GAME_DIE_FACES_H

#include "game/rules/dice_throw.h"
#include "math/matrix4.h"

const float DIE_DEGREE = 0.017453293f;

// The outward normals of the faces 1..6 in the die's own frame: 1 on +Y,
// 2 on -Z, 3 on +X, 4 on -X, 5 on +Z, 6 on -Y.
inline Vector3 faceNormal(int face) {
  static const Vector3 normals[7] = {Vector3(0, 0, 0),  Vector3(0, 1, 0), Vector3(0, 0, -1), Vector3(1, 0, 0),
                                     Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, -1, 0)};
  return normals[face >= 1 && face <= 6 ? face : 0];
}

inline Vector3 worldFaceNormal(const RigidBody &b, int face) {
  Matrix4 r;
  b.rotationMatrix(r);
  return faceNormal(face) * r;
}

// The face whose normal points most nearly up, and the cosine of its angle
// with the vertical.
inline int faceNearestUp(const RigidBody &b, float &cosine) {
  int best = 1;
  for (int f = 2; f <= 6; ++f)
    if (worldFaceNormal(b, f).y > worldFaceNormal(b, best).y)
      best = f;
  cosine = worldFaceNormal(b, best).y;
  return best;
}

inline Quaternion turnAbout(Vector3 axis, float degrees) {
  Quaternion q;
  q.setAxisAngle(axis, degrees * DIE_DEGREE);
  return q;
}

// The die shows face up, is turned by spin degrees about that face's axis,
// tilted by tilt about a horizontal axis and last turned by heading about
// the vertical.
inline void leanDie(RigidBody &die, int face, float spin, float tilt, float heading) {
  float e[3];
  faceOrientation(face, e);
  die.setEulerDegrees(e[0], e[1], e[2]);
  die.orientation = turnAbout(Vector3(0, 1, 0), heading) * turnAbout(Vector3(0, 0, 1), tilt) *
                    turnAbout(Vector3(0, 1, 0), spin) * die.orientation;
  die.orientation.normalize();
}

#endif
