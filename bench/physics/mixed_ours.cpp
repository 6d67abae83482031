// Our world in the mixed scene: the floor as a static mesh item, solver
// mode 1 with separation and the game's rest countdown.
#include <cmath>

#include "math/mesh_geometry.h"
#include "mixed_scene.h"
#include "physics/dice_scene.h"
#include "physics/physics_world.h"
#include "physics/sphere_tree_die.h"

namespace {

// Runs the mixed scene in the project's own PhysicsWorld, and also makes the seeded start and the
// floor that the engines share. The engine's constructor converts the floor once; each begin makes
// a fresh world, reshapes the same body array and writes the start state into it. The world works
// on the addresses of the engine's floor and bodies, so step changes the bodies in place and read
// and damp use them directly. Uniform maps a draw n to (n + 0.5) / 32768, so a draw of 0 gives a
// small positive number, not 0.
struct Uniform {
  SceneRandom r;
  explicit Uniform(uint32_t seed) : r(seed) {}
  double next() { return (r.next() + 0.5) / 32768.0; }
  double between(double a, double b) { return a + (b - a) * next(); }
};

// Runs for every body at each begin, so it clears what the last drop left before setting the
// shape. Mass, restitution and countdown are common to all shapes and follow the switch.
void shapeBody(RigidBody &b, MixedShape s, SphereTree &spheres) {
  b.clear();
  switch (s) {
  case MIXED_SPHERE:
    b.shapeType = SHAPE_SPHERE;
    b.radius = MIXED_RADIUS;
    break;
  case MIXED_BOX:
    b.makeBox();
    b.setBoxAxis0(MIXED_HALF, 1, 0, 0);
    b.setBoxAxis1(MIXED_HALF, 0, 1, 0);
    b.setBoxAxis2(MIXED_HALF, 0, 0, 1);
    break;
  case MIXED_CYLINDER:
    b.shapeType = SHAPE_CYLINDER;
    b.radius = MIXED_CYLINDER_RADIUS;
    b.cylinderLength = MIXED_CYLINDER_LENGTH;
    b.cylinderAxis = Vector3(0, 1, 0);
    break;
  case MIXED_TREE: {
    b.shapeType = SHAPE_OBB_TREE;
    ObbTreeNode *root = new ObbTreeNode;
    root->kind = OBB_NODE_INNER;
    for (float &h : root->halfExtent)
      h = MIXED_HALF;
    ObbTreeNode *half[2] = {new ObbTreeNode, new ObbTreeNode};
    // h = 0 is the lower half: its centre at y = -0.0025 and half extent 0.0025 span -0.005 to 0.
    // h = 1 spans 0 to 0.005, and together they fill the root's box.
    for (int h = 0; h < 2; h++) {
      half[h]->kind = OBB_NODE_LEAF;
      half[h]->centre = Vector3(0, (h ? 0.5f : -0.5f) * MIXED_HALF, 0);
      half[h]->halfExtent[0] = half[h]->halfExtent[2] = MIXED_HALF;
      half[h]->halfExtent[1] = 0.5f * MIXED_HALF;
    }
    root->firstChild = half[0];
    root->secondChild = half[1];
    b.obbTree = root;
    break;
  }
  case MIXED_SPHERE_TREE: makeSphereTreeDie(b, spheres); break;
  }
  b.setMass(1.0f);
  b.setRestitution(MIXED_BODY_RESTITUTION);
  b.restCountdown = 1;
}

class OurMixedEngine : public MixedEngine {
public:
  OurMixedEngine() {
    const MixedFloor f = makeMixedFloor();
    // Both arrays are flat with three entries per item: 867 floats make 289 vertices, 1536 indices
    // make 512 triangles.
    const int nv = static_cast<int>(f.vertices.size() / 3), nt = static_cast<int>(f.triangles.size() / 3);
    floor.allocate(nv, nt);
    for (int v = 0; v < nv; v++)
      floor.vertices[v].position.set(f.vertices[3 * v], f.vertices[3 * v + 1], f.vertices[3 * v + 2]);
    for (int t = 0; t < nt; t++)
      for (int k = 0; k < 3; k++)
        floor.faces[t].index[k] = f.triangles[3 * t + k];
    floor.linkFaceVertices();
    floor.computeNormals(-1);
  }
  std::string name() const override { return "quorvel"; }

  void begin(const MixedStart &start) override {
    // The old world goes here, before the bodies it pointed to are cleared and reshaped.
    world = std::make_unique<PhysicsWorld>();
    world->addStaticItem(&floor, Matrix4(), MIXED_FLOOR_RESTITUTION, MIXED_FLOOR_FRICTION);
    for (int k = 0; k < MIXED_BODIES; k++) {
      shapeBody(body[k], mixedShape(k), spheres[k]);
      world->addBody(&body[k]);
    }
    world->setGravity(SCENE_GRAVITY);
    world->setSubsteps(SCENE_SUBSTEPS);
    world->selectStepMode1();
    world->setSeparation(1);
    world->setRestCountdown(1);
    world->resetBodies();
    // The start state is written after resetBodies, so that nothing the reset does to the bodies
    // can overwrite it.
    for (int k = 0; k < MIXED_BODIES; k++) {
      RigidBody &b = body[k];
      const DieState &s = start.body[k];
      b.position.set(float(s.p[0]), float(s.p[1]), float(s.p[2]));
      b.orientation = Quaternion(float(s.q[0]), float(s.q[1]), float(s.q[2]), float(s.q[3]));
      b.velocity.set(float(s.v[0]), float(s.v[1]), float(s.v[2]));
      b.spin.set(float(s.w[0]), float(s.w[1]), float(s.w[2]));
    }
  }

  void step(double frameTime) override {
    // Set anew each frame because frame lengths vary. The whole frame is passed in one call, as
    // the world was given its substep count in begin.
    world->setTimeStep(static_cast<float>(frameTime));
    world->step();
  }

  void read(DieState out[MIXED_BODIES]) override {
    for (int k = 0; k < MIXED_BODIES; k++) {
      const RigidBody &b = body[k];
      const float p[3] = {b.position.x, b.position.y, b.position.z};
      const float v[3] = {b.velocity.x, b.velocity.y, b.velocity.z};
      const float w[3] = {b.spin.x, b.spin.y, b.spin.z};
      for (int i = 0; i < 3; i++) {
        out[k].p[i] = p[i];
        out[k].v[i] = v[i];
        out[k].w[i] = w[i];
      }
      out[k].q[0] = b.orientation.w;
      out[k].q[1] = b.orientation.x;
      out[k].q[2] = b.orientation.y;
      out[k].q[3] = b.orientation.z;
    }
  }

  void damp(double factor) override {
    const float f = static_cast<float>(factor);
    for (RigidBody &b : body) {
      // Every body is scaled, with no test for rest. The y velocity is left alone so that falls
      // keep their speed.
      b.velocity.x *= f;
      b.velocity.z *= f;
      b.spin = b.spin * f;
    }
  }

private:
  // Declared before the world and so destroyed after it, since the world is given its address.
  MeshGeometry floor;
  std::unique_ptr<PhysicsWorld> world;
  // The bodies free their sphere trees' nodes, so the records outlive them.
  SphereTree spheres[MIXED_BODIES];
  RigidBody body[MIXED_BODIES];
};

}  // namespace

// The same seed gives every engine the same drop. Each body takes nine draws in a fixed order, so
// an added or moved draw changes all that follow.
MixedStart makeMixedStart(uint32_t seed) {
  Uniform u(seed);
  MixedStart s;
  for (int k = 0; k < MIXED_BODIES; k++) {
    DieState &d = s.body[k];
    // Body 13 is in column 5, row 1: x = 1.5 * 0.03 = 0.045, z = -2.5 * 0.03 = -0.075, y = 0.03 +
    // 0.03 = 0.06. The spacing exceeds the largest diagonal, about 0.017, so no two bodies start
    // in contact. Height and shape both follow k % 5, so each shape has its own height.
    d.p[0] = (k % 8 - 3.5) * MIXED_SPACING;
    d.p[1] = 0.03 + 0.01 * (k % 5);
    d.p[2] = (k / 8 - 3.5) * MIXED_SPACING;
    const double a = u.next(), b = u.next() * 2 * M_PI, c = u.next() * 2 * M_PI;
    // Uniform over all rotations: a splits the unit length between two pairs, and (1 - a) + a = 1
    // keeps the quaternion normalised without a division.
    d.q[0] = std::sqrt(1 - a) * std::sin(b);
    d.q[1] = std::sqrt(1 - a) * std::cos(b);
    d.q[2] = std::sqrt(a) * std::sin(c);
    d.q[3] = std::sqrt(a) * std::cos(c);
    d.v[0] = u.between(-0.2, 0.2);
    d.v[1] = u.between(-0.2, 0.0);
    d.v[2] = u.between(-0.2, 0.2);
    // Up to 6 on each axis, so the whole spin can reach 6 * sqrt(3), about 10.4.
    for (int i = 0; i < 3; i++)
      d.w[i] = u.between(-6, 6);
  }
  return s;
}

MixedFloor makeMixedFloor() {
  MixedFloor f;
  const int n = MIXED_FLOOR_CELLS, row = n + 1;
  for (int i = 0; i < row; i++)
    for (int j = 0; j < row; j++) {
      // The cast avoids integer division, which would give 0 for each j below n. j = 0 lands at
      // -0.2 and j = 16 at +0.2.
      f.vertices.push_back(MIXED_FLOOR_SIDE * (float(j) / n - 0.5f));
      f.vertices.push_back(0.0f);
      f.vertices.push_back(MIXED_FLOOR_SIDE * (float(i) / n - 0.5f));
    }
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      // Vertices lie row by row, so the next row is 17 further on: the first cell has corners 0,
      // 1, 17, 18 and gives (0, 1, 17) and (1, 18, 17). Both share the edge from b to c and are
      // wound the same way.
      const int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
      const int tri[6] = {a, b, c, b, d, c};
      f.triangles.insert(f.triangles.end(), tri, tri + 6);
    }
  return f;
}

std::unique_ptr<MixedEngine> makeOurMixedEngine() { return std::make_unique<OurMixedEngine>(); }
