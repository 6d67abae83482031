// Bullet in the peer scene, with deactivation as the dice's sleep. Its
// collision margins (0.04 by default) are
// larger than a die, so the scene runs 100 times larger in Bullet: lengths,
// velocities and gravity scaled, times and spins unchanged; states are
// reported back in game units.
#include "peer_scene.h"

#ifdef QUORVEL_HAVE_BULLET
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

namespace {

// Throws the scene's dice in Bullet between a floor and four walls, all of them static planes.
// begin rebuilds the whole world and places the dice through write; step advances it in equal
// substeps. read and write are where states cross between game units and Bullet's, multiplying or
// dividing lengths and velocities by S. Both skip the motion of sleeping dice, and both use the
// die pointers that begin fills, so begin comes first.
const double S = 100.0;

class BulletEngine : public PeerEngine {
public:
  std::string name() const override { return "Bullet"; }
  double scale() const override { return S; }

  void begin(const ThrowStart &start) override {
    clear();
    // Built from the bottom up, as the dispatcher and then the world keep pointers to the parts
    // made before them.
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get());
    world->setGravity(btVector3(0, btScalar(SCENE_GRAVITY * S), 0));
    // Restitution and friction multiply between two objects: the dice
    // carry the die-on-die values' roots, the planes what makes up the
    // table's values with them.
    const btScalar e = btScalar(std::sqrt(SCENE_DIE_RESTITUTION));
    const btScalar mu = btScalar(std::sqrt(SCENE_DIE_FRICTION));
    // The die's share is divided out, so the product with a die is the table's value again. If the
    // die value were 0.25 and the table's 0.3, e would be 0.5, the plane 0.6, and 0.6 * 0.5 = 0.3.
    // The die values must therefore not be zero.
    const btScalar planeE = btScalar(SCENE_RESTITUTION) / e;
    const btScalar planeMu = btScalar(SCENE_FRICTION) / mu;
    addPlane(btVector3(0, 1, 0), btScalar(SCENE_FLOOR * S), planeE, planeMu);
    // A plane holds the points where normal times position equals the constant. With x normals +1
    // and -1 and the same negative constant, the walls stand at -SCENE_WALL and +SCENE_WALL, both
    // facing inwards.
    addPlane(btVector3(1, 0, 0), btScalar(-SCENE_WALL * S), planeE, planeMu);
    addPlane(btVector3(-1, 0, 0), btScalar(-SCENE_WALL * S), planeE, planeMu);
    addPlane(btVector3(0, 0, 1), btScalar(-SCENE_WALL * S), planeE, planeMu);
    addPlane(btVector3(0, 0, -1), btScalar(-SCENE_WALL * S), planeE, planeMu);
    // Deactivation after the scene's sleep time (a global of the peer).
    gDeactivationTime = btScalar(SCENE_SLEEP_SUBSTEPS * SCENE_FRAME / SCENE_SUBSTEPS);
    box = std::make_unique<btBoxShape>(btVector3(1, 1, 1) * btScalar(SCENE_HALF * S));
    btVector3 inertia;
    // Without an inertia the dice could not turn. It comes from the scaled box, so at mass 1 it is
    // S * S = 10000 times that of a die in game units.
    box->calculateLocalInertia(1, inertia);
    for (int k = 0; k < SCENE_DICE; k++) {
      states.push_back(std::make_unique<btDefaultMotionState>());
      btRigidBody::btRigidBodyConstructionInfo info(1, states.back().get(), box.get(), inertia);
      info.m_restitution = e;
      info.m_friction = mu;
      bodies.push_back(std::make_unique<btRigidBody>(info));
      // Only the linear threshold is a length per time and scales; the spin threshold is the same
      // in both units.
      bodies.back()->setSleepingThresholds(btScalar(SCENE_SLEEP_SPEED * S), btScalar(SCENE_SLEEP_SPIN));
      world->addRigidBody(bodies.back().get());
      // A plain pointer into bodies, where the five planes come first, so die k is bodies[5 + k].
      // It stays valid as the vector grows because the bodies are allocated one by one.
      die[k] = bodies.back().get();
    }
    // New bodies start active, so write skips none of them here.
    write(start.die);
  }

  void step(double frameTime) override {
    const btScalar dt = btScalar(frameTime / SCENE_SUBSTEPS);
    // With 0 as the most substeps, Bullet advances by exactly dt in one step, with no clock of its
    // own to carry time over or interpolate.
    for (int s = 0; s < SCENE_SUBSTEPS; s++)
      world->stepSimulation(dt, 0);
  }

  void read(DieState out[SCENE_DICE]) override {
    for (int k = 0; k < SCENE_DICE; k++) {
      const btTransform &t = die[k]->getWorldTransform();
      const btVector3 p = t.getOrigin() / btScalar(S);
      const btQuaternion q = t.getRotation();
      // A sleeping die reports zero velocities whatever Bullet still stores for it.
      const bool awake = die[k]->isActive();
      const btVector3 v = awake ? die[k]->getLinearVelocity() / btScalar(S) : btVector3(0, 0, 0);
      const btVector3 w = awake ? die[k]->getAngularVelocity() : btVector3(0, 0, 0);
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

  // A sleeping die is left asleep: the game's damping has nothing to do
  // on it.
  void write(const DieState in[SCENE_DICE]) override {
    for (int k = 0; k < SCENE_DICE; k++) {
      if (!die[k]->isActive())
        continue;
      const DieState &s = in[k];
      btTransform t;
      t.setOrigin(btVector3(btScalar(s.p[0] * S), btScalar(s.p[1] * S), btScalar(s.p[2] * S)));
      // Bullet's constructor takes x, y, z, w while the state has w first: no rotation, (1, 0, 0,
      // 0), is passed as (0, 0, 0, 1).
      t.setRotation(btQuaternion(btScalar(s.q[1]), btScalar(s.q[2]), btScalar(s.q[3]), btScalar(s.q[0])));
      die[k]->setWorldTransform(t);
      // The motion state gets the same transform, so that it agrees with the body.
      die[k]->getMotionState()->setWorldTransform(t);
      die[k]->setLinearVelocity(btVector3(btScalar(s.v[0] * S), btScalar(s.v[1] * S), btScalar(s.v[2] * S)));
      die[k]->setAngularVelocity(btVector3(btScalar(s.w[0]), btScalar(s.w[1]), btScalar(s.w[2])));
    }
  }

  // Members are destroyed in reverse order, which would delete the bodies while the world still
  // listed them; clear takes them out first.
  ~BulletEngine() override { clear(); }

private:
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btBoxShape> box;
  // Bodies keep raw pointers to their shapes and motion states. Separate allocations keep those
  // addresses fixed while the vectors grow.
  std::vector<std::unique_ptr<btCollisionShape>> planeShapes;
  std::vector<std::unique_ptr<btMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody *die[SCENE_DICE] = {};

  void addPlane(btVector3 n, btScalar c, btScalar e, btScalar mu) {
    planeShapes.push_back(std::make_unique<btStaticPlaneShape>(n, c));
    states.push_back(std::make_unique<btDefaultMotionState>());
    // Mass 0 makes the body static in Bullet: nothing moves it, and it needs no inertia.
    btRigidBody::btRigidBodyConstructionInfo info(0, states.back().get(), planeShapes.back().get());
    info.m_restitution = e;
    info.m_friction = mu;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world->addRigidBody(bodies.back().get());
  }

  // Takes the bodies out of the world, then frees them before the states and shapes they point to,
  // and the world before the solver, broadphase, dispatcher and configuration it uses. On the
  // first begin there is no world and the resets do nothing. The die pointers stay as they were
  // until begin sets them again.
  void clear() {
    if (world)
      for (auto &b : bodies)
        world->removeRigidBody(b.get());
    bodies.clear();
    states.clear();
    planeShapes.clear();
    box.reset();
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
  }
};

}  // namespace

std::unique_ptr<PeerEngine> makeBulletEngine() { return std::make_unique<BulletEngine>(); }

#else
// Without Bullet the result is null, so a caller has to test it before use.
std::unique_ptr<PeerEngine> makeBulletEngine() { return nullptr; }
#endif
