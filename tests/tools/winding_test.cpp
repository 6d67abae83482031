// The models are wound for the way the game draws them: seen through the
// game's own view matrices, whose y axis the renderer mirrors, the faces it
// must keep are not culled. Widget models are drawn with counter-clockwise
// faces culled after their loader reverses each face; the die (a scene
// model, faces kept as stored) with clockwise faces culled.
#include <gtest/gtest.h>
#include <cmath>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include "data_set.h"
#include "math/matrix4.h"
#include "math/vector.h"

namespace {

Vector3 gamePoint(const float *p) { return Vector3(p[0], p[2], -p[1]); }

// A point in view space as the device gets it: the renderer negates the
// view's y axis.
Vector3 viewed(Vector3 p, const Matrix4 &view) {
  Vector3 v = p * view;
  return Vector3(v.x, -v.y, v.z);
}

// Signed area on screen (x right, y up) of a view-space triangle under an
// orthographic projection: positive when counter-clockwise.
float screenArea(Vector3 a, Vector3 b, Vector3 c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The menu camera of the script: at (0, 0, 500), not turned.
Matrix4 menuView() {
  Matrix4 r;
  r.setIdentity();
  Vector3 d(-r.m[0][2], -r.m[1][2], -r.m[2][2]);
  d.normalize();
  Vector3 saved = lookAtReference;
  setLookAtReference(r.m[0][1], r.m[1][1], r.m[2][1]);
  Matrix4 v;
  v.lookAt(Vector3(0, 0, 500), d, 0);
  lookAtReference = saved;
  return v;
}

TEST(Winding, WidgetPlatesFaceTheMenuCameraUprightAndUnculled) {
  Matrix4 view = menuView();
  // Not mirrored: game x grows to the right on screen, game y upwards.
  EXPECT_GT(viewed(Vector3(1, 0, 0), view).x, viewed(Vector3(0, 0, 0), view).x);
  EXPECT_GT(viewed(Vector3(0, 1, 0), view).y, viewed(Vector3(0, 0, 0), view).y);
  // A smaller z is farther: widgets at a smaller z are drawn first, behind.
  EXPECT_GT(viewed(Vector3(0, 0, -1), view).z, viewed(Vector3(0, 0, 0), view).z);
  int plates = 0;
  for (const std::string &f : listFiles(dataDir() + "/menu")) {
    if (f.size() < 4 || f.substr(f.size() - 4) != ".3ds")
      continue;
    Lib3dsFile *file = lib3ds_file_load((dataDir() + "/menu/" + f).c_str());
    ASSERT_NE(file, nullptr) << f;
    Lib3dsMesh *mesh = lib3ds_file_mesh_by_name(file, file->nodes->name);
    ASSERT_NE(mesh, nullptr) << f;
    plates++;
    for (Lib3dsDword i = 0; i < mesh->faces; i++) {
      const Lib3dsWord *p = mesh->faceL[i].points;
      // The loader stores the points first, third, second.
      Vector3 a = viewed(gamePoint(mesh->pointL[p[0]].pos), view),
              b = viewed(gamePoint(mesh->pointL[p[2]].pos), view),
              c = viewed(gamePoint(mesh->pointL[p[1]].pos), view);
      EXPECT_LT(screenArea(a, b, c), 0) << f << " face " << i << " would be culled";
    }
    // Upright: the point with the largest game y is drawn highest, and
    // its picture row is the top one (the loader reads v as 1 - v).
    Lib3dsDword top = 0;
    for (Lib3dsDword i = 1; i < mesh->points; i++)
      if (mesh->pointL[i].pos[2] > mesh->pointL[top].pos[2])
        top = i;
    Lib3dsDword bottom = top == 0 ? 1 : 0;
    for (Lib3dsDword i = 0; i < mesh->points; i++)
      if (mesh->pointL[i].pos[2] < mesh->pointL[bottom].pos[2])
        bottom = i;
    EXPECT_GT(viewed(gamePoint(mesh->pointL[top].pos), view).y,
              viewed(gamePoint(mesh->pointL[bottom].pos), view).y)
        << f;
    EXPECT_NEAR(1.0f - mesh->texelL[top][1], 0.0f, 1e-6f) << f;
    lib3ds_file_free(file);
  }
  EXPECT_GT(plates, 20);
}

TEST(Winding, EveryFaceOfTheDieIsKeptFromOutsideAndCulledFromInside) {
  Lib3dsFile *file = lib3ds_file_load((dataDir() + "/dice.3ds").c_str());
  ASSERT_NE(file, nullptr);
  Lib3dsMesh *die = lib3ds_file_mesh_by_name(file, file->nodes->name);
  ASSERT_NE(die, nullptr);
  // Look at each face from outside along its normal, as the game's
  // look-at views do, and from inside.
  for (Lib3dsDword i = 0; i < die->faces; i++) {
    const Lib3dsWord *p = die->faceL[i].points;
    Vector3 a = gamePoint(die->pointL[p[0]].pos), b = gamePoint(die->pointL[p[1]].pos),
            c = gamePoint(die->pointL[p[2]].pos);
    Vector3 centre = (a + b + c) * (1.0f / 3);
    int axis = std::fabs(centre.x) > std::fabs(centre.y)
                   ? (std::fabs(centre.x) > std::fabs(centre.z) ? 0 : 2)
                   : (std::fabs(centre.y) > std::fabs(centre.z) ? 1 : 2);
    Vector3 out(axis == 0 ? (centre.x > 0 ? 1.f : -1.f) : 0, axis == 1 ? (centre.y > 0 ? 1.f : -1.f) : 0,
                axis == 2 ? (centre.z > 0 ? 1.f : -1.f) : 0);
    for (int side = 0; side < 2; side++) {
      Vector3 eye = side == 0 ? out * 1.0f : out * -1.0f;
      Matrix4 view;
      view.lookAt(eye, eye * -1.0f, 0);
      float area = screenArea(viewed(a, view), viewed(b, view), viewed(c, view));
      if (side == 0) {
        EXPECT_GT(area, 0) << "face " << i << " is culled from outside";
      } else {
        EXPECT_LT(area, 0) << "face " << i << " shows from inside";
      }
    }
  }
  lib3ds_file_free(file);
}

}  // namespace
