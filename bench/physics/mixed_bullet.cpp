// Bullet in the mixed scene: spheres, boxes, cylinders, box trees (a
// compound of two boxes) and sphere trees (of 27 spheres) on a triangle
// mesh (a bounding-volume tree of the floor's triangles), with
// deactivation as the bodies' sleep. As in the dice scene, the scene runs 100 times larger in
// Bullet so that its collision margins stay small against the bodies; states are reported back in
// game units.
#include "mixed_scene.h"

#ifdef QUORVEL_HAVE_BULLET
#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace {

// Multiplies lengths, linear speeds and gravity on the way in and is divided out again in read().
// Rotations and spins contain no length and pass unscaled.
const double S = 100.0;

// The floor is converted once, in the constructor; begin() builds a whole new world for each
// start. step(), read() and damp() work on that world and its moving bodies, so begin() must come
// first.
class BulletMixedEngine : public MixedEngine {
public:
  BulletMixedEngine() {
    const MixedFloor f = makeMixedFloor();
    for (float v : f.vertices)
      vertices.push_back(btScalar(v * S));
    // Each triangle's last two corners are swapped, (0, 1, 2) becoming (0, 2, 1), which reverses
    // its winding. An incomplete triangle at the end of the list is ignored.
    for (size_t t = 0; t + 2 < f.triangles.size(); t += 3) {
      indices.push_back(f.triangles[t]);
      indices.push_back(f.triangles[t + 2]);
      indices.push_back(f.triangles[t + 1]);
    }
  }
  ~BulletMixedEngine() override { clear(); }
  std::string name() const override { return "Bullet"; }

  void begin(const MixedStart &start) override {
    clear();
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get());
    world->setGravity(btVector3(0, btScalar(SCENE_GRAVITY * S), 0));
    // Turns a number of substeps into seconds. This is a global of Bullet, not a setting of this
    // world, so it holds for every Bullet world in the process.
    gDeactivationTime = btScalar(SCENE_SLEEP_SUBSTEPS * SCENE_FRAME / SCENE_SUBSTEPS);
    // Restitution and friction multiply between two objects: the bodies
    // carry the roots of the body-on-body values, the floor what makes up
    // its values with them.
    const btScalar e = btScalar(std::sqrt(MIXED_BODY_RESTITUTION));
    const btScalar mu = btScalar(std::sqrt(MIXED_BODY_FRICTION));

    // Bullet keeps pointers into these two vectors and does not copy them, so they must not be
    // resized while the floor shape exists.
    meshArray = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
        static_cast<int>(vertices.size() / 3), vertices.data(), 3 * sizeof(btScalar));
    floorShape = std::make_unique<btBvhTriangleMeshShape>(meshArray.get(), true);
    // Mass 0 makes the floor static. With a body restitution of 0.25 each body carries 0.5; a
    // floor value of 0.3 is then stored as 0.6, and 0.6 * 0.5 gives 0.3 back. The body values must
    // not be zero, since their roots are divisors here.
    addBody(floorShape.get(), 0, btTransform::getIdentity(), btScalar(MIXED_FLOOR_RESTITUTION) / e,
            btScalar(MIXED_FLOOR_FRICTION) / mu);

    sphere = std::make_unique<btSphereShape>(btScalar(MIXED_RADIUS * S));
    box = std::make_unique<btBoxShape>(btVector3(1, 1, 1) * btScalar(MIXED_HALF * S));
    // Bullet takes half extents with the cylinder's axis along y, hence half the length in the
    // middle and the full radius on either side.
    cylinder = std::make_unique<btCylinderShape>(btVector3(btScalar(MIXED_CYLINDER_RADIUS * S),
                                                           btScalar(MIXED_CYLINDER_LENGTH * S / 2),
                                                           btScalar(MIXED_CYLINDER_RADIUS * S)));
    // The tree: its two halves in a compound, with the whole box's inertia.
    halfBox = std::make_unique<btBoxShape>(
        btVector3(btScalar(MIXED_HALF * S), btScalar(MIXED_HALF * S / 2), btScalar(MIXED_HALF * S)));
    tree = std::make_unique<btCompoundShape>();
    // Each half is MIXED_HALF tall and its centre lies half of that from the middle: with
    // MIXED_HALF 1 they span -1 to 0 and 0 to 1 and meet at the centre.
    for (double y : {-0.5, 0.5}) {
      btTransform t = btTransform::getIdentity();
      t.setOrigin(btVector3(0, btScalar(y * MIXED_HALF * S), 0));
      tree->addChildShape(t, halfBox.get());
    }
    // The sphere tree: its 27 spheres in a compound.
    gridSphere = std::make_unique<btSphereShape>(btScalar(MIXED_HALF * S / 3));
    sphereTree = std::make_unique<btCompoundShape>();
    // c is read as three base-3 digits, x first: sphere 14 has cell 2 in x, 1 in y and 1 in z.
    for (int c = 0; c < MIXED_GRID_SPHERES; c++) {
      btTransform t = btTransform::getIdentity();
      t.setOrigin(btVector3(btScalar(mixedGridOffset(c % 3) * S), btScalar(mixedGridOffset(c / 3 % 3) * S),
                            btScalar(mixedGridOffset(c / 9) * S)));
      sphereTree->addChildShape(t, gridSphere.get());
    }
    for (int k = 0; k < MIXED_BODIES; k++) {
      // mixedShape(k) indexes this array, so its order must match the numbering that function
      // uses.
      btCollisionShape *shapes[5] = {sphere.get(), box.get(), cylinder.get(), tree.get(), sphereTree.get()};
      btCollisionShape *shape = shapes[mixedShape(k)];
      const DieState &s = start.body[k];
      btTransform t;
      t.setOrigin(btVector3(btScalar(s.p[0] * S), btScalar(s.p[1] * S), btScalar(s.p[2] * S)));
      // DieState stores w first while btQuaternion takes it last; read() turns the order back.
      t.setRotation(btQuaternion(btScalar(s.q[1]), btScalar(s.q[2]), btScalar(s.q[3]), btScalar(s.q[0])));
      btRigidBody *b = addBody(shape, 1, t, e, mu);
      b->setSleepingThresholds(btScalar(SCENE_SLEEP_SPEED * S), btScalar(SCENE_SLEEP_SPIN));
      b->setLinearVelocity(btVector3(btScalar(s.v[0] * S), btScalar(s.v[1] * S), btScalar(s.v[2] * S)));
      b->setAngularVelocity(btVector3(btScalar(s.w[0]), btScalar(s.w[1]), btScalar(s.w[2])));
      // A plain pointer for quick access; bodies owns the object, so these go stale at clear()
      // until begin() fills them again.
      moving[k] = b;
    }
  }

  void step(double frameTime) override {
    const btScalar dt = btScalar(frameTime / SCENE_SUBSTEPS);
    // With a maximum of 0 substeps Bullet advances by exactly dt on each call, with no time saved
    // up for later and no interpolation, so every frame is the same SCENE_SUBSTEPS steps.
    for (int s = 0; s < SCENE_SUBSTEPS; s++)
      world->stepSimulation(dt, 0);
  }

  void read(DieState out[MIXED_BODIES]) override {
    for (int k = 0; k < MIXED_BODIES; k++) {
      const btRigidBody *b = moving[k];
      const btTransform &t = b->getWorldTransform();
      const btVector3 p = t.getOrigin() / btScalar(S);
      const btQuaternion q = t.getRotation();
      const bool awake = b->isActive();
      // A sleeping body is reported as exactly at rest, whatever velocity Bullet still holds for
      // it.
      const btVector3 v = awake ? b->getLinearVelocity() / btScalar(S) : btVector3(0, 0, 0);
      const btVector3 w = awake ? b->getAngularVelocity() : btVector3(0, 0, 0);
      for (int i = 0; i < 3; i++) {
        out[k].p[i] = p[i];
        out[k].v[i] = v[i];
        out[k].w[i] = w[i];
      }
      out[k].q[0] = q.w();
      out[k].q[1] = q.x();
      out[k].q[2] = q.y();
      out[k].q[3] = q.z();
    }
  }

  void damp(double factor) override {
    const btScalar f = btScalar(factor);
    for (btRigidBody *b : moving) {
      if (!b->isActive())
        continue;
      const btVector3 v = b->getLinearVelocity();
      // Vertical speed is kept so that damping does not slow a fall: with factor 0.9, (10, -5, 0)
      // becomes (9, -5, 0). Spin is reduced about all three axes.
      b->setLinearVelocity(btVector3(v.x() * f, v.y(), v.z() * f));
      b->setAngularVelocity(b->getAngularVelocity() * f);
    }
  }

private:
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btBvhTriangleMeshShape> floorShape;
  std::unique_ptr<btSphereShape> sphere;
  std::unique_ptr<btBoxShape> box;
  std::unique_ptr<btCylinderShape> cylinder;
  std::unique_ptr<btBoxShape> halfBox;
  std::unique_ptr<btCompoundShape> tree;
  std::unique_ptr<btSphereShape> gridSphere;
  std::unique_ptr<btCompoundShape> sphereTree;
  std::vector<std::unique_ptr<btMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody *moving[MIXED_BODIES] = {};

  btRigidBody *addBody(btCollisionShape *shape, btScalar mass, const btTransform &t, btScalar e,
                       btScalar mu) {
    btVector3 inertia(0, 0, 0);
    // A body of mass 0 keeps zero inertia, which Bullet treats as immovable.
    if (mass > 0)
      shape->calculateLocalInertia(mass, inertia);
    // The body takes its starting pose from the motion state, so that is made first. Both lists
    // hold unique_ptrs, so the raw pointers handed out stay valid when the lists grow.
    states.push_back(std::make_unique<btDefaultMotionState>(t));
    btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), shape, inertia);
    info.m_restitution = e;
    info.m_friction = mu;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world->addRigidBody(bodies.back().get());
    return bodies.back().get();
  }

  void clear() {
    // There is no world before the first begin(). Bodies leave the world while both still exist,
    // and are destroyed before the motion states and shapes they point to.
    if (world)
      for (auto &b : bodies)
        world->removeRigidBody(b.get());
    bodies.clear();
    states.clear();
    sphere.reset();
    box.reset();
    cylinder.reset();
    // A compound only points to its children, so it goes before the shape it is built from;
    // likewise the floor shape before its mesh array.
    tree.reset();
    halfBox.reset();
    sphereTree.reset();
    gridSphere.reset();
    floorShape.reset();
    meshArray.reset();
    // The world uses the four objects below it, so it goes first and they follow in the reverse of
    // the order they were made.
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
  }
};

}  // namespace

std::unique_ptr<MixedEngine> makeBulletMixedEngine() { return std::make_unique<BulletMixedEngine>(); }

#else
// Built without Bullet there is no engine, so callers must be ready for null.
std::unique_ptr<MixedEngine> makeBulletMixedEngine() { return nullptr; }
#endif
