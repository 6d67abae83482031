// The state of one simulated body: pose, motion, the accumulators of the
// world step, mass properties and the description of its collision shape.
// Every MeshGeometry embeds one, so the record lives beside the mesh; the
// physics world gives it its behaviour.
#ifndef QUORVEL_MATH_RIGID_BODY_H
#define QUORVEL_MATH_RIGID_BODY_H

#include <cstdint>

#include "math/matrix4.h"
#include "math/vector.h"

class MeshGeometry;

enum ShapeType {
  SHAPE_NONE = 0,
  SHAPE_BOX = 1,
  SHAPE_SPHERE = 2,
  SHAPE_OBB_TREE = 3,
  SHAPE_SPHERE_TREE = 4,
  SHAPE_CYLINDER = 5,
  SHAPE_MESH = 6
};

enum ObbNodeKind { OBB_NODE_INNER = 1, OBB_NODE_LEAF = 2, OBB_NODE_LEAF_CHAIN = 3, OBB_NODE_SINGLE = 4 };

// One oriented box of a body's tree, in the body's own space.
struct ObbTreeNode {
  uint8_t kind = OBB_NODE_LEAF;
  Vector3 centre;
  Vector3 axis[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
  float halfExtent[3] = {0.0f, 0.0f, 0.0f};
  ObbTreeNode *thirdChild = nullptr;
  ObbTreeNode *firstChild = nullptr;
  ObbTreeNode *secondChild = nullptr;
};

struct SphereTreeNode {
  Vector3 centre;
  float radius = 0.0f;
  int16_t child[3] = {-1, -1, -1};
  int8_t level = 0;
};

// The root is the node with index count - 1.
struct SphereTree {
  int count = 0;
  SphereTreeNode *nodes = nullptr;

  // Frees the node array; the record itself belongs to its creator.
  void clear();
};

class RigidBody {
public:
  int index = 0;
  int jointSlot = 0;
  int jointGroup = 0;
  uint8_t fixed = 0;
  uint8_t jointFixed = 0;
  uint8_t kinematic = 0;
  Vector3 position;
  Vector3 predictedPosition;
  Vector3 savedPosition;
  Vector3 velocity;
  Vector3 savedVelocity;
  uint8_t resting = 0;
  Vector3 force;
  Vector3 angularAcceleration;
  Quaternion orientation;
  Quaternion savedOrientation;
  Vector3 torque;
  Vector3 spin;
  Vector3 savedSpin;
  Matrix4 inertia;
  Matrix4 inverseInertia;
  Matrix4 worldInverseInertia;
  Matrix4 worldInertia;
  Matrix4 worldMatrixCache;
  Matrix4 rotationMatrixCache;
  Vector3 stepDisplacement;
  float forceReach = 0.0f;
  float restitution = 1.0f;
  int contactMarks = 0;
  float mass = 1.0f;
  int shapeType = SHAPE_NONE;
  Vector3 boxAxis[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
  float halfExtent[3] = {0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
  Vector3 cylinderAxis;
  float cylinderLength = 0.0f;
  ObbTreeNode *obbTree = nullptr;    // owned
  SphereTree *sphereTree = nullptr;  // node array owned, record not
  MeshGeometry *mesh = nullptr;      // not owned
  int restCountdown = 0;

  RigidBody() = default;
  ~RigidBody();
  // A body owns its tree: it moves, it is never copied bitwise.
  RigidBody(const RigidBody &) = delete;
  RigidBody &operator=(const RigidBody &) = delete;
  RigidBody(RigidBody &&other) noexcept;
  RigidBody &operator=(RigidBody &&other) noexcept;

  // Frees the shape trees and returns every field to its constructed value.
  void clear();

  void setBoxAxis0(float halfExtent, float x, float y, float z);
  void setBoxAxis1(float halfExtent, float x, float y, float z);
  void setBoxAxis2(float halfExtent, float x, float y, float z);
  void makeBox() { shapeType = SHAPE_BOX; }
  void setMass(float m) { mass = m; }
  void setRestitution(float r) { restitution = r; }

  Matrix4 worldMatrix(Matrix4 &out) const;
  Matrix4 rotationMatrix(Matrix4 &out) const;
  void computeMassProperties();
  void resetMotion();
  void setEulerDegrees(float ax, float ay, float az);

  static void freeObbTree(ObbTreeNode *node);

private:
  void setBoxAxis(int k, float halfExtent, float x, float y, float z);
  void releaseShapes();
  void takeFrom(RigidBody &other);
};

#endif
