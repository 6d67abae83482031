/*
 * Tabulates a box's topology by point index and places a body's box in world space. The
 * constructor sets centre, axes and half extents; buildPoints must run before point is read
 * through the segment or face tables.
 */
#include "physics/box_frame.h"

#include "math/matrix4.h"

const float BOX_POINT_SIGNS[14][3] = {{-1, 1, 1}, {1, 1, 1},   {1, -1, 1},   {-1, -1, 1}, {-1, 1, -1},
                                      {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {0, 0, 1},   {0, 0, -1},
                                      {1, 0, 0},  {-1, 0, 0},  {0, 1, 0},    {0, -1, 0}};

// The edges must stay first: the triangle test walks only the first twelve entries, having just
// the eight corners.
const int BOX_SEGMENTS[15][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {5, 6}, {6, 7},   {7, 4},  {4, 5},
                                 {6, 2}, {5, 1}, {4, 0}, {7, 3}, {8, 9}, {10, 11}, {12, 13}};

const BoxFace BOX_FACES[6] = {{2, 1, {0, 1, 2, 3}, 0, 1},  {1, -1, {3, 2, 6, 7}, 0, 2},
                              {0, -1, {0, 3, 7, 4}, 1, 2}, {1, 1, {1, 0, 4, 5}, 0, 2},
                              {0, 1, {2, 1, 5, 6}, 2, 1},  {2, -1, {4, 7, 6, 5}, 0, 1}};

BoxFrame::BoxFrame(const RigidBody &body) : centre(body.position) {
  Matrix4 r;
  body.rotationMatrix(r);
  for (int k = 0; k < 3; k++) {
    axis[k] = body.boxAxis[k] * r;
    axis[k].normalize();
    halfExtent[k] = body.halfExtent[k];
  }
}

// Points are built in body space and carried by the world matrix, so they
// carry the body's exact current pose.
void BoxFrame::buildPoints(const RigidBody &body) {
  Matrix4 w;
  body.worldMatrix(w);
  for (int p = 0; p < 14; p++) {
    Vector3 local;
    // With default axes and half extents 1, 2, 3, point 0 is (-1, 2, 3) and point 8 is (0, 0, 3).
    for (int k = 0; k < 3; k++)
      local += body.boxAxis[k] * (BOX_POINT_SIGNS[p][k] * body.halfExtent[k]);
    point[p] = local * w;
  }
}
