// ODE in the mixed scene: spheres, boxes, cylinders (ODE's cylinders lie
// along their z axis, turned here onto the body's y axis), box trees (two
// boxes on one body) and sphere trees (27 spheres on one body) on a
// triangle mesh, contact joints with bounce and pyramid friction, the
// quick-step solver, and auto-disable as the bodies' sleep.
#include "mixed_scene.h"

#ifdef QUORVEL_HAVE_ODE
#include <ode/ode.h>

#include <cmath>

namespace {

// Drops the mixed bodies in ODE and reports their motion. begin throws away the previous world and
// builds a new one with the floor mesh and the bodies. step then collides, solves and empties the
// contact group once per substep, while nearCallback turns touching geom pairs into at most
// MAX_PAIR_CONTACTS contact joints each. read and damp go through the body handles, so they need a
// begin first. The vertex and index arrays are filled once in the constructor and serve every
// world's mesh.
const int MAX_PAIR_CONTACTS = 8;

class OdeMixedEngine : public MixedEngine {
public:
  OdeMixedEngine() {
    dInitODE();
    const MixedFloor f = makeMixedFloor();
    vertices = f.vertices;
    for (size_t t = 0; t + 2 < f.triangles.size(); t += 3) {
      // ODE's front faces turn counter-clockwise.
      indices.push_back(f.triangles[t]);
      // The shared floor is wound clockwise seen from above, so the last two corners trade places:
      // its first triangle (0, 1, 17) becomes (0, 17, 1) and faces up.
      indices.push_back(f.triangles[t + 2]);
      indices.push_back(f.triangles[t + 1]);
    }
  }
  ~OdeMixedEngine() override {
    // The world has to go while ODE is still initialised.
    clear();
    dCloseODE();
  }
  std::string name() const override { return "ODE"; }

  void begin(const MixedStart &start) override {
    clear();
    world = dWorldCreate();
    space = dHashSpaceCreate(nullptr);
    contacts = dJointGroupCreate(0);
    dWorldSetGravity(world, 0, SCENE_GRAVITY, 0);
    // New bodies take these auto-disable settings from the world as they are created, so they are
    // set before the first dBodyCreate.
    dWorldSetAutoDisableFlag(world, 1);
    dWorldSetAutoDisableLinearThreshold(world, SCENE_SLEEP_SPEED);
    dWorldSetAutoDisableAngularThreshold(world, SCENE_SLEEP_SPIN);
    dWorldSetAutoDisableSteps(world, SCENE_SLEEP_SUBSTEPS);
    // A time of 0 leaves the step count as the only wait before a slow body is disabled.
    dWorldSetAutoDisableTime(world, 0);
    mesh = dGeomTriMeshDataCreate();
    // ODE keeps pointers to these arrays, not copies, so both must stay unchanged for as long as
    // the mesh lives. The strides are in bytes.
    dGeomTriMeshDataBuildSingle(mesh, vertices.data(), 3 * sizeof(float),
                                static_cast<int>(vertices.size() / 3), indices.data(),
                                static_cast<int>(indices.size()), 3 * sizeof(int));
    dCreateTriMesh(space, mesh, nullptr, nullptr, nullptr);
    for (int k = 0; k < MIXED_BODIES; k++) {
      body[k] = dBodyCreate(world);
      dMass m;
      dGeomID g = nullptr;
      const DieState &s = start.body[k];
      dBodySetPosition(body[k], s.p[0], s.p[1], s.p[2]);
      switch (mixedShape(k)) {
      case MIXED_SPHERE:
        dMassSetSphere(&m, 1.0, MIXED_RADIUS);
        g = dCreateSphere(space, MIXED_RADIUS);
        break;
      case MIXED_BOX:
        dMassSetBox(&m, 1.0, 2 * MIXED_HALF, 2 * MIXED_HALF, 2 * MIXED_HALF);
        g = dCreateBox(space, 2 * MIXED_HALF, 2 * MIXED_HALF, 2 * MIXED_HALF);
        break;
      case MIXED_CYLINDER:
        // Direction 2 lays the inertia's long axis along y, in line with the geom once it is
        // turned below.
        dMassSetCylinder(&m, 1.0, 2, MIXED_CYLINDER_RADIUS, MIXED_CYLINDER_LENGTH);
        g = dCreateCylinder(space, MIXED_CYLINDER_RADIUS, MIXED_CYLINDER_LENGTH);
        break;
      case MIXED_SPHERE_TREE:
        // The 27 spheres on the body; the first is the one placed below.
        dMassSetBox(&m, 1.0, 2 * MIXED_HALF, 2 * MIXED_HALF, 2 * MIXED_HALF);
        // c counts x fastest, then y, then z: c = 14 gives the steps (2, 1, 1), an offset of
        // (0.0033, 0, 0). With radius 0.0017 the outer spheres reach 0.005, the box's faces.
        for (int c = 0; c < MIXED_GRID_SPHERES; c++) {
          dGeomID sg = dCreateSphere(space, MIXED_HALF / 3);
          dGeomSetBody(sg, body[k]);
          dGeomSetOffsetPosition(sg, mixedGridOffset(c % 3), mixedGridOffset(c / 3 % 3),
                                 mixedGridOffset(c / 9));
          if (c == 0)
            g = sg;
        }
        break;
      case MIXED_TREE:
        // The two halves as two boxes on the body, the lower half here.
        dMassSetBox(&m, 1.0, 2 * MIXED_HALF, 2 * MIXED_HALF, 2 * MIXED_HALF);
        // ODE takes full side lengths: each half is 0.005 high and centred at y = -0.0025 or
        // +0.0025, so the two meet at the body's centre.
        g = dCreateBox(space, 2 * MIXED_HALF, MIXED_HALF, 2 * MIXED_HALF);
        {
          dGeomID upper = dCreateBox(space, 2 * MIXED_HALF, MIXED_HALF, 2 * MIXED_HALF);
          dGeomSetBody(upper, body[k]);
          dGeomSetOffsetPosition(upper, 0, 0.5 * MIXED_HALF, 0);
        }
        break;
      }
      // The density of 1.0 above only fixes the proportions of the inertia; this scales mass and
      // inertia together to mass 1. The box, for one, has volume 1e-6 and is scaled up a million
      // times.
      dMassAdjust(&m, 1.0);
      dBodySetMass(body[k], &m);
      // A geom takes an offset only once it has a body, so this comes before the turn and the
      // shift below. The spheres of a sphere tree were attached in their loop.
      if (mixedShape(k) != MIXED_SPHERE_TREE)
        dGeomSetBody(g, body[k]);
      if (mixedShape(k) == MIXED_CYLINDER) {
        dMatrix3 r;
        // Minus 90 degrees about x carries the geom's z axis onto the body's +y.
        dRFromAxisAndAngle(r, 1, 0, 0, -M_PI / 2);
        dGeomSetOffsetRotation(g, r);
      }
      if (mixedShape(k) == MIXED_TREE)
        dGeomSetOffsetPosition(g, 0, -0.5 * MIXED_HALF, 0);
      const dReal q[4] = {s.q[0], s.q[1], s.q[2], s.q[3]};
      dBodySetQuaternion(body[k], q);
      dBodySetLinearVel(body[k], s.v[0], s.v[1], s.v[2]);
      dBodySetAngularVel(body[k], s.w[0], s.w[1], s.w[2]);
    }
  }

  void step(double frameTime) override {
    const dReal dt = frameTime / SCENE_SUBSTEPS;
    for (int s = 0; s < SCENE_SUBSTEPS; s++) {
      // Contact joints hold for one substep only: they are made from the current positions, used
      // by the solver and then emptied, or old contacts would pile up in the next solve.
      dSpaceCollide(space, this, &OdeMixedEngine::nearCallback);
      dWorldQuickStep(world, dt);
      dJointGroupEmpty(contacts);
    }
  }

  void read(DieState out[MIXED_BODIES]) override {
    for (int k = 0; k < MIXED_BODIES; k++) {
      const dReal *p = dBodyGetPosition(body[k]);
      const dReal *q = dBodyGetQuaternion(body[k]);
      const dReal *v = dBodyGetLinearVel(body[k]);
      const dReal *w = dBodyGetAngularVel(body[k]);
      // A disabled body is reported with zero velocities, so the settling test counts it as still.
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

  void damp(double factor) override {
    for (dBodyID b : body) {
      if (!dBodyIsEnabled(b))
        continue;
      const dReal *v = dBodyGetLinearVel(b);
      const dReal *w = dBodyGetAngularVel(b);
      // The vertical velocity is kept, so damping does not slow a fall.
      dBodySetLinearVel(b, v[0] * factor, v[1], v[2] * factor);
      dBodySetAngularVel(b, w[0] * factor, w[1] * factor, w[2] * factor);
    }
  }

private:
  std::vector<float> vertices;
  std::vector<int> indices;
  dWorldID world = nullptr;
  dSpaceID space = nullptr;
  dJointGroupID contacts = nullptr;
  dTriMeshDataID mesh = nullptr;
  dBodyID body[MIXED_BODIES] = {};

  void clear() {
    // Goes from users to used: joints before the world, geoms before the mesh data and the bodies
    // they refer to. The null checks let it run before the first begin, and the resets let it run
    // twice.
    if (contacts)
      dJointGroupDestroy(contacts);
    if (space)
      dSpaceDestroy(space);  // destroys its geoms
    if (mesh)
      dGeomTriMeshDataDestroy(mesh);
    if (world)
      dWorldDestroy(world);  // destroys its bodies
    contacts = nullptr;
    space = nullptr;
    mesh = nullptr;
    world = nullptr;
  }

  static void nearCallback(void *data, dGeomID a, dGeomID b) {
    OdeMixedEngine *self = static_cast<OdeMixedEngine *>(data);
    dBodyID ba = dGeomGetBody(a), bb = dGeomGetBody(b);
    // Geoms of one body, such as the overlapping spheres of a tree, must not push on each other.
    // The floor has no body, so its handle is null here.
    if ((!ba && !bb) || ba == bb)
      return;
    dContact c[MAX_PAIR_CONTACTS];
    // The stride of a whole dContact makes ODE write each point into the geom part of its own
    // array entry.
    const int n = dCollide(a, b, MAX_PAIR_CONTACTS, &c[0].geom, sizeof(dContact));
    const bool bodyOnBody = ba && bb;
    for (int i = 0; i < n; i++) {
      // Only the surface fields named by the mode, and mu, are read. dContactApprox1 makes mu a
      // coefficient: with 0.6 and a normal force of 10, friction reaches 6 along each friction
      // direction, where it would otherwise be a fixed force limit.
      c[i].surface.mode = dContactBounce | dContactApprox1;
      c[i].surface.mu = bodyOnBody ? MIXED_BODY_FRICTION : MIXED_FLOOR_FRICTION;
      c[i].surface.bounce = bodyOnBody ? MIXED_BODY_RESTITUTION : MIXED_FLOOR_RESTITUTION;
      // Impacts slower than this do not bounce, which lets bodies come to rest.
      c[i].surface.bounce_vel = 0.01;
      dJointID j = dJointCreateContact(self->world, self->contacts, &c[i]);
      dJointAttach(j, ba, bb);
    }
  }
};

}  // namespace

std::unique_ptr<MixedEngine> makeOdeMixedEngine() { return std::make_unique<OdeMixedEngine>(); }

#else
std::unique_ptr<MixedEngine> makeOdeMixedEngine() { return nullptr; }
#endif
