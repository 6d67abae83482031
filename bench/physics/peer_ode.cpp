// ODE in the peer scene: boxes on a plane with four wall planes, contact
// joints with bounce and pyramid friction, the quick-step solver, and
// auto-disable as the dice's sleep.
#include "peer_scene.h"

#ifdef QUORVEL_HAVE_ODE
#include <ode/ode.h>

namespace {

// Each throw runs in a fresh ODE world that begin() builds after clear() has torn down the last
// one. A frame goes through write(), step() and read(); inside step(), nearCallback() turns
// touching pairs of geoms into contact joints that the solver uses once. A die has the same index
// in body and in the DieState arrays, and one that ODE has disabled reads as motionless and
// ignores writes.
const int MAX_PAIR_CONTACTS = 8;

class OdeEngine : public PeerEngine {
public:
  OdeEngine() { dInitODE(); }
  ~OdeEngine() override {
    // ODE's objects must be destroyed while the library is still initialised, so clear() comes
    // before dCloseODE().
    clear();
    dCloseODE();
  }
  std::string name() const override { return "ODE"; }
  double scale() const override { return 1.0; }

  void begin(const ThrowStart &start) override {
    clear();
    world = dWorldCreate();
    space = dHashSpaceCreate(nullptr);
    contacts = dJointGroupCreate(0);
    dWorldSetGravity(world, 0, SCENE_GRAVITY, 0);
    dWorldSetAutoDisableFlag(world, 1);
    dWorldSetAutoDisableLinearThreshold(world, SCENE_SLEEP_SPEED);
    dWorldSetAutoDisableAngularThreshold(world, SCENE_SLEEP_SPIN);
    dWorldSetAutoDisableSteps(world, SCENE_SLEEP_SUBSTEPS);
    // ODE waits for both the step count and the idle time to run out; a time of zero leaves the
    // ten substeps to decide.
    dWorldSetAutoDisableTime(world, 0);
    dCreatePlane(space, 0, 1, 0, SCENE_FLOOR);
    // A plane keeps geoms where ax + by + cz >= d, so normal 1 with d = -0.0949 means x >=
    // -0.0949, and normal -1 means x <= 0.0949.
    dCreatePlane(space, 1, 0, 0, -SCENE_WALL);
    dCreatePlane(space, -1, 0, 0, -SCENE_WALL);
    dCreatePlane(space, 0, 0, 1, -SCENE_WALL);
    dCreatePlane(space, 0, 0, -1, -SCENE_WALL);
    for (int k = 0; k < SCENE_DICE; k++) {
      body[k] = dBodyCreate(world);
      dMass m;
      dMassSetBox(&m, 1.0, 2 * SCENE_HALF, 2 * SCENE_HALF, 2 * SCENE_HALF);
      // Rescales mass and inertia together to a total mass of 1; density 1 alone would give 0.01
      // cubed, or 0.000001.
      dMassAdjust(&m, 1.0);
      dBodySetMass(body[k], &m);
      dGeomID g = dCreateBox(space, 2 * SCENE_HALF, 2 * SCENE_HALF, 2 * SCENE_HALF);
      dGeomSetBody(g, body[k]);
    }
    write(start.die);
  }

  void step(double frameTime) override {
    const dReal dt = frameTime / SCENE_SUBSTEPS;
    for (int s = 0; s < SCENE_SUBSTEPS; s++) {
      dSpaceCollide(space, this, &OdeEngine::nearCallback);
      dWorldQuickStep(world, dt);
      // Contacts hold for one substep; left in the group, they would pile up beside those the next
      // collision pass makes.
      dJointGroupEmpty(contacts);
    }
  }

  void read(DieState out[SCENE_DICE]) override {
    for (int k = 0; k < SCENE_DICE; k++) {
      const dReal *p = dBodyGetPosition(body[k]);
      const dReal *q = dBodyGetQuaternion(body[k]);
      const dReal *v = dBodyGetLinearVel(body[k]);
      const dReal *w = dBodyGetAngularVel(body[k]);
      const bool awake = dBodyIsEnabled(body[k]) != 0;
      for (int i = 0; i < 3; i++) {
        out[k].p[i] = p[i];
        out[k].v[i] = awake ? v[i] : 0.0;
        out[k].w[i] = awake ? w[i] : 0.0;
      }
      for (int i = 0; i < 4; i++)
        out[k].q[i] = q[i];
    }
  }

  // A sleeping die is left asleep: the game's damping has nothing to do
  // on it.
  void write(const DieState in[SCENE_DICE]) override {
    for (int k = 0; k < SCENE_DICE; k++) {
      if (!dBodyIsEnabled(body[k]))
        continue;
      const DieState &s = in[k];
      dBodySetPosition(body[k], s.p[0], s.p[1], s.p[2]);
      const dReal q[4] = {s.q[0], s.q[1], s.q[2], s.q[3]};
      dBodySetQuaternion(body[k], q);
      dBodySetLinearVel(body[k], s.v[0], s.v[1], s.v[2]);
      dBodySetAngularVel(body[k], s.w[0], s.w[1], s.w[2]);
    }
  }

private:
  dWorldID world = nullptr;
  dSpaceID space = nullptr;
  dJointGroupID contacts = nullptr;
  dBodyID body[SCENE_DICE] = {};

  void clear() {
    if (contacts)
      dJointGroupDestroy(contacts);
    if (space)
      dSpaceDestroy(space);  // destroys its geoms
    if (world)
      dWorldDestroy(world);  // destroys its bodies
    contacts = nullptr;
    space = nullptr;
    world = nullptr;
  }

  static void nearCallback(void *data, dGeomID a, dGeomID b) {
    OdeEngine *self = static_cast<OdeEngine *>(data);
    dBodyID ba = dGeomGetBody(a), bb = dGeomGetBody(b);
    if (!ba && !bb)
      return;
    dContact c[MAX_PAIR_CONTACTS];
    // The stride makes dCollide fill just the geom part of each dContact; the loop below sets the
    // surface fields that the mode flags call for.
    const int n = dCollide(a, b, MAX_PAIR_CONTACTS, &c[0].geom, sizeof(dContact));
    const bool dieOnDie = ba && bb;
    for (int i = 0; i < n; i++) {
      c[i].surface.mode = dContactBounce | dContactApprox1;
      c[i].surface.mu = dieOnDie ? SCENE_DIE_FRICTION : SCENE_FRICTION;
      c[i].surface.bounce = dieOnDie ? SCENE_DIE_RESTITUTION : SCENE_RESTITUTION;
      // Impacts slower than this do not bounce, which lets dice settle even at restitution 1.0.
      c[i].surface.bounce_vel = 0.01;
      dJointID j = dJointCreateContact(self->world, self->contacts, &c[i]);
      // A null body, as a plane has, ties the joint to the static world.
      dJointAttach(j, ba, bb);
    }
  }
};

}  // namespace

std::unique_ptr<PeerEngine> makeOdeEngine() { return std::make_unique<OdeEngine>(); }

#else
// Keeps the bench linking without ODE; main() in peer_report.cpp skips a null engine.
std::unique_ptr<PeerEngine> makeOdeEngine() { return nullptr; }
#endif
