// Every shape dropped onto every support, at every frame schedule, in both
// solver modes, at the game's scale and settings, with the game's damping
// of each frame: a box, a sphere, a cylinder lying and one standing, a die
// as a tree of boxes and as a tree of spheres, onto the plane, the static
// mesh floor, and each of the six shapes lying on a floor; and a ball
// dropped on the axis of a standing cylinder, and near the seam of a
// box-tree die lying on its side (the seam between its leaf boxes runs
// across its top). Each run settles within ten seconds of game time, still
// by the change of every body's pose from frame to frame, and every body
// falls asleep within them; then the dropped body rests where it touches
// what it lies on, within a hundredth of its size, as does the support on
// the floor; no body ever reaches a hundredth of its size into the floor;
// the energy never rises a twentieth above what the pair had when they
// first touched; nothing falls through a support that can hold it. A body
// asleep is held up by the contacts the narrow phase finds at its pose,
// and lies in a pose that can hold (rest_pose.h).
//
// The sphere and the lying cylinder cannot hold a body up: whatever lands
// on them rolls off, as it would in the world, and ends on the floor or on
// them. The sanitized build runs each row once per solver mode, the
// schedules taken in turn over the rows and a support body on the plane or
// the mesh in turn over the schedules; the optimised build runs each row
// at every schedule, a support body on both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "test_scale.h"
#include "math/mesh_geometry.h"
#include "physics/frame_schedule.h"
#include "physics/mesh_floor.h"
#include "physics/rest_pose.h"
#include "physics/rest_shapes.h"

namespace {

const double SETTLE_LIMIT_MS = 10000.0;
const double STILL_FOR_MS = 250.0;
// Still: in a frame no body moves more than this share of its size, nor
// turns more than this angle (a body at rest may keep a small speed into
// what holds it, which its contacts take away before it moves).
const float STILL_MOVE = 0.0005f;
const float STILL_TURN = 0.001f;
const float DROP = 0.2f;         // of the dropped shape's size
const float OFFSET_X = 0.0003f;  // the drop lands off the support's centre
const float OFFSET_Z = 0.0002f;
const float FRAME_DAMPING = 0.98f;
const float HEIGHT_TOLERANCE = 0.01f;
const double ENERGY_RISE = 0.05;
// A body asleep: lowered by the height tolerance, the narrow phase finds
// contacts that hold it, its centre over their points within it; a die
// leans from flat, a cylinder from upright or lying, by less than this
// angle in degrees.
const float HOLDING_TILT = 1.0f;

const int ON_PLANE = -1;
const int ON_MESH = -2;
const Vector3 DOWN(0, -1, 0);
const Vector3 UP(0, 1, 0);

bool canHold(int support) { return support != REST_SPHERE && support != REST_LYING; }

struct RunResult {
  bool settled = false;
  double settleMs = 0;
  float error = 0.0f;         // the dropped body's rest height, share of its size
  float supportError = 0.0f;  // the support's on the floor
  float floorDepth = 0.0f;    // deepest reach into the floor at rest, share of size
  double rise = 0.0;
  bool onSupport = false;
  bool supportUpright = true;
  bool finite = true;
  bool asleep = false;   // every body asleep at the end, for the last stretch
  double asleepMs = 0;   // since when
  std::string badSleep;  // the first time a body slept where it cannot hold
};

// Where the shape is dropped: a little off the support's centre, on its
// axis, or (on a box-tree die turned on its side) a little off the seam
// between its leaf boxes, which then runs across its top.
enum Placement { OFF_CENTRE, ON_AXIS, NEAR_SEAM };

// One drop: the support (if a body) lying on the floor, the dropped shape
// above its top, released at once.
class Drop {
public:
  Drop(int shape_, int support_, bool meshFloor, int mode, MeshGeometry &floorMesh, Placement placement)
      : shape(shape_), support(support_) {
    if (meshFloor)
      world.addStaticItem(&floorMesh, Matrix4(), TABLE_RESTITUTION, TABLE_FRICTION);
    else
      world.addPlane(0, 1, 0, 0, TABLE_RESTITUTION, TABLE_FRICTION);
    float top = 0.0f;
    if (support_ >= 0) {
      makeRestShape(body[0], support_, spheres[0]);
      if (placement == NEAR_SEAM) {
        body[0].setEulerDegrees(0, 0, 90);
        body[0].computeMassProperties();
      }
      body[0].position = Vector3(0, world.shapeReach(body[0], DOWN), 0);
      top = body[0].position.y + world.shapeReach(body[0], UP);
      world.addBody(&body[0]);
      count = 1;
    }
    RigidBody &x = dropped();
    makeRestShape(x, shape_, spheres[count]);
    const float off = placement == ON_AXIS ? 0.0f : 1.0f;
    x.position = Vector3(off * OFFSET_X, top + world.shapeReach(x, DOWN) + DROP * restShapeSize(shape_),
                         off * OFFSET_Z);
    world.addBody(&x);
    count++;
    restWorld(world, mode);
    world.resetBodies();
    for (int k = 0; k < count; k++) {
      body[k].restCountdown = 1;
      ref[k] = body[k].position.y - (k == count - 1 ? DROP * restShapeSize(shape_) : 0.0f);
      axis[k] = upAxis(body[k]);
    }
  }
  // Whether the narrow phase has a routine for the pair at all: two
  // bodies at one place meet if it has.
  bool pairMeets() {
    if (count < 2)
      return true;
    RigidBody &x = dropped();
    const Vector3 keep = x.position;
    x.position = body[0].position;
    cachePose(x);
    cachePose(body[0]);
    const bool meets = touching();
    x.position = keep;
    cachePose(x);
    return meets;
  }

  RunResult run(FrameSchedule schedule) {
    RunResult r;
    // The energy the pair brought: the last of the fall before the first
    // frame in which a contact slowed the fall (gravity alone speeds it).
    double elapsed = 0, still = 0, asleep = 0, before = -1.0, last = energy();
    while (elapsed < SETTLE_LIMIT_MS && (still < STILL_FOR_MS || asleep < STILL_FOR_MS)) {
      const float ms = schedule.next();
      damp();
      Vector3 was[2];
      Quaternion turned[2];
      for (int k = 0; k < count; k++) {
        was[k] = body[k].position;
        turned[k] = body[k].orientation;
      }
      const float falling = dropped().velocity.y;
      world.setTimeStep(ms * 0.0002f);
      world.step();
      elapsed += ms;
      const double e = energy();
      if (before < 0.0 && (dropped().velocity.y > falling || dropped().contactMarks != 0))
        before = last;
      if (before > 0.0)
        r.rise = std::fmax(r.rise, (e - before) / before);
      last = e;
      bool allStill = true;
      float depth = 0.0f;
      for (int k = 0; k < count; k++) {
        const RigidBody &b = body[k];
        r.finite = r.finite && std::isfinite(b.position.lengthSquared()) &&
                   std::isfinite(b.velocity.lengthSquared());
        depth = std::fmax(depth, -(b.position.y - world.shapeReach(b, DOWN)) / sizeOf(k));
        const float turn = turnBetween(turned[k], b.orientation);
        allStill = allStill && (b.position - was[k]).length() < STILL_MOVE * sizeOf(k) && turn < STILL_TURN;
      }
      if (!r.finite)
        return r;
      // Reaching into the floor at rest is sinking; at a landing, one
      // substep's fall reaches in before the contact is found.
      r.floorDepth = allStill ? std::fmax(r.floorDepth, depth) : 0.0f;
      still = allStill ? still + ms : 0.0;
      bool allAsleep = true;
      for (int k = 0; k < count; k++) {
        allAsleep = allAsleep && body[k].resting != 0;
        if (body[k].resting != 0 && r.badSleep.empty())
          r.badSleep = sleepFault(k, elapsed);
      }
      asleep = allAsleep ? asleep + ms : 0.0;
    }
    r.settled = still >= STILL_FOR_MS;
    r.settleMs = elapsed - still;
    r.asleep = asleep >= STILL_FOR_MS;
    r.asleepMs = elapsed - asleep;
    measureRest(r);
    return r;
  }

private:
  int shape, support;
  int count = 0;
  PhysicsWorld world;
  // The records outlive the bodies, which free their nodes.
  SphereTree spheres[2];
  RigidBody body[2];
  double ref[2] = {0, 0};
  Vector3 axis[2];

  RigidBody &dropped() { return body[support >= 0 ? 1 : 0]; }
  float sizeOf(int k) const { return restShapeSize(k == count - 1 ? shape : support); }

  static Vector3 upAxis(const RigidBody &b) {
    Matrix4 r;
    b.rotationMatrix(r);
    Vector3 a = (b.shapeType == SHAPE_CYLINDER ? b.cylinderAxis : Vector3(0, 1, 0)) * r;
    a.normalize();
    return a;
  }

  void damp() {
    for (int k = 0; k < count; k++) {
      RigidBody &b = body[k];
      b.velocity.x *= FRAME_DAMPING;
      b.velocity.z *= FRAME_DAMPING;
      b.spin = b.spin * FRAME_DAMPING;
    }
  }

  double energy() const {
    double e = 0;
    for (int k = 0; k < count; k++)
      e += restEnergy(body[k], ref[k]);
    return e;
  }

  bool touching() {
    world.contacts.count = 0;
    const int a = world.collideBodies(1, 0, 0), b = world.collideBodies(0, 1, 0);
    world.contacts.count = 0;
    return a != 0 || b != 0;
  }

  // The height of the dropped body's centre at which it would just touch
  // the support, moved straight up or down from where it lies, as the
  // narrow phase finds it; -1 when it is not over the support at all.
  float touchHeightOverSupport() {
    RigidBody &x = dropped(), &s = body[0];
    const Vector3 keep = x.position;
    cachePose(s);
    auto touchesAt = [&](float y) {
      x.position.y = y;
      cachePose(x);
      return touching();
    };
    float low = s.position.y;
    float high = s.position.y + world.shapeReach(s, UP) + world.shapeReach(x, DOWN) + restShapeSize(shape);
    float result = -1.0f;
    if (touchesAt(low) && !touchesAt(high)) {
      for (int k = 0; k < 40; k++) {
        const float mid = 0.5f * (low + high);
        (touchesAt(mid) ? low : high) = mid;
      }
      result = high;
    }
    x.position = keep;
    cachePose(x);
    return result;
  }

  // Why body k, asleep, could not stay so, or nothing: the contacts the
  // narrow phase finds with it lowered by the height tolerance do not hold
  // its centre up, or its pose is not one that holds. A body leaning on a
  // sphere or a lying cylinder is held there by friction at a tilt, as it
  // would be in the world: its contacts alone judge it.
  std::string sleepFault(int k, double ms) {
    const std::string when = "body " + std::to_string(k) + " asleep at " + std::to_string(int(ms)) + " ms ";
    RigidBody &b = body[k];
    bool leans = false;
    if (!heldByContactsNow(k, leans))
      return when + "not held by its contacts";
    const int s = k == count - 1 ? shape : support;
    if (leans)
      return std::string();
    char text[96];
    if (s == REST_LYING || s == REST_STANDING) {
      const float tilt = tiltFromUprightOrLying(b);
      std::snprintf(text, sizeof text, "leaning %.2f degrees from upright or lying", tilt);
      return tilt < HOLDING_TILT ? std::string() : when + text;
    }
    if (s != REST_SPHERE) {
      const float tilt = tiltFromFlat(b);
      std::snprintf(text, sizeof text, "leaning %.2f degrees from flat", tilt);
      return tilt < HOLDING_TILT ? std::string() : when + text;
    }
    // A ball above the floor on a sphere tree lies in a hollow.
    const bool onTree = count == 2 && k == 1 && support == REST_SPHERE_TREE &&
                        b.position.y - world.shapeReach(b, DOWN) > HEIGHT_TOLERANCE * sizeOf(k);
    float off = 0.0f;
    if (!onTree || inHollow(body[0], b.position, DIE_HALF, HEIGHT_TOLERANCE * sizeOf(k), off))
      return std::string();
    if (off > 1e29f)
      return when + "on the sphere tree, over no hollow of it";
    std::snprintf(text, sizeof text, "%.2f%% of its size above or below a hollow of the sphere tree",
                  50 * off);
    return when + text;
  }

  // Whether the contacts that hold body k up, found with it lowered by the
  // height tolerance, have its centre over their points; leans: it touches
  // a body that cannot hold another.
  bool heldByContactsNow(int k, bool &leans) {
    RigidBody &b = body[k];
    const Vector3 keep = b.position;
    b.position.y -= HEIGHT_TOLERANCE * sizeOf(k);
    for (int j = 0; j < count; j++)
      cachePose(body[j]);
    PhysicsWorld &w = world;
    w.contacts.count = 0;
    for (int j = 0; j < count; j++)
      if (j != k)
        w.collideBodies(k, j, 1);
    for (int p = 0; p < w.planeCount; p++)
      w.collidePlane(k, p, 1);
    for (int item = 0; item < w.staticItemCount; item++)
      w.collideStaticMesh(k, &w.staticItems[item], 1);
    std::vector<PlanePoint> points;
    for (int c = 0; c < w.contacts.count; c++) {
      const int p = w.contacts.partner[c];
      leans = leans || (w.contacts.kind[c] == CONTACT_BODY && !canHold(p == count - 1 ? shape : support));
      if (w.contacts.normal[c].y > 0.5f)
        points.push_back(
            PlanePoint{w.contacts.point[c].x - b.position.x, w.contacts.point[c].z - b.position.z});
    }
    w.contacts.count = 0;
    b.position = keep;
    cachePose(b);
    return originOverPoints(points, HEIGHT_TOLERANCE * sizeOf(k));
  }

  void measureRest(RunResult &r) {
    RigidBody &x = dropped();
    const float onFloor = world.shapeReach(x, DOWN);
    float expected = onFloor;
    if (count == 2) {
      // A body that reaches the floor lies on it, though it lean on its
      // support and lie partly over it.
      const bool onTheFloor = x.position.y - onFloor < HEIGHT_TOLERANCE * restShapeSize(shape);
      const float over = touchHeightOverSupport();
      r.onSupport = over > onFloor && !onTheFloor;
      if (r.onSupport)
        expected = over;
      const RigidBody &s = body[0];
      r.supportError = (s.position.y - world.shapeReach(s, DOWN)) / restShapeSize(support);
      r.supportUpright = upAxis(s).dot(axis[0]) > 0.99f;
    }
    r.error = (x.position.y - expected) / restShapeSize(shape);
  }
};

struct Row {
  int shape, support;
  Placement placement;
};

std::vector<Row> allRows() {
  std::vector<Row> rows;
  for (int s = 0; s < REST_SHAPES; s++)
    for (int support = ON_MESH; support < REST_SHAPES; support++)
      rows.push_back(Row{s, support, OFF_CENTRE});
  rows.push_back(Row{REST_SPHERE, REST_STANDING, ON_AXIS});
  rows.push_back(Row{REST_SPHERE, REST_BOX_TREE, NEAR_SEAM});
  return rows;
}

std::string supportName(int support, Placement placement = OFF_CENTRE) {
  const std::string name = support == ON_PLANE  ? "plane"
                           : support == ON_MESH ? "mesh floor"
                                                : restShapeName(support);
  return name + (placement == ON_AXIS     ? " on its axis"
                 : placement == NEAR_SEAM ? " on its side near its seam"
                                          : "");
}

std::string percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", 100 * share);
  return text;
}

// The figures of a run that are out of bounds, each with its bound.
std::vector<std::string> outOfBounds(const RunResult &r, int support) {
  std::vector<std::string> out;
  if (!r.settled)
    out.push_back("not settled within " + std::to_string(static_cast<int>(SETTLE_LIMIT_MS)) + " ms");
  if (!r.asleep)
    out.push_back("not every body asleep within " + std::to_string(static_cast<int>(SETTLE_LIMIT_MS)) +
                  " ms");
  if (!r.badSleep.empty())
    out.push_back(r.badSleep + ", bound: asleep only where it can hold");
  if (!(std::fabs(r.error) < HEIGHT_TOLERANCE))
    out.push_back("rest height " + percent(r.error) + " of its size, bound " + percent(HEIGHT_TOLERANCE));
  if (!(std::fabs(r.supportError) < HEIGHT_TOLERANCE))
    out.push_back("support's rest height " + percent(r.supportError) + ", bound " +
                  percent(HEIGHT_TOLERANCE));
  if (!(r.floorDepth < HEIGHT_TOLERANCE))
    out.push_back("reach into the floor " + percent(r.floorDepth) + ", bound " + percent(HEIGHT_TOLERANCE));
  if (!(r.rise < ENERGY_RISE))
    out.push_back("energy rise " + percent(r.rise) + ", bound " + percent(ENERGY_RISE));
  if (support >= 0 && canHold(support)) {
    if (!r.onSupport)
      out.push_back("fell off or through its support, bound: stays on it");
    if (!r.supportUpright)
      out.push_back("the support turned over, bound: stays upright");
  }
  return out;
}

// One drop, checked against the table's bounds.
void dropAndCheck(int shape, int support, bool mesh, FrameSchedule schedule, int mode, MeshGeometry &floor,
                  Placement placement = OFF_CENTRE) {
  Drop drop(shape, support, mesh, mode, floor, placement);
  const std::string what = std::string(restShapeName(shape)) + " on " + supportName(support, placement) +
                           (support >= 0 && mesh ? " on the mesh" : "") + ", " + schedule.name() + ", mode " +
                           std::to_string(mode);
  if (!drop.pairMeets()) {
    ADD_FAILURE() << what << ": the narrow phase has no routine for the pair";
    return;
  }
  const RunResult r = drop.run(schedule);
  std::printf(
      "%-76s settled %5.0f ms, asleep %5.0f ms, height %+.2f%%, support %+.2f%%, floor %.2f%%, rise "
      "%.2f%%%s\n",
      what.c_str(), r.settleMs, r.asleepMs, 100 * r.error, 100 * r.supportError, 100 * r.floorDepth,
      100 * r.rise, r.onSupport ? "" : ", on the floor");
  ASSERT_TRUE(r.finite) << what;
  for (const std::string &figure : outOfBounds(r, support))
    ADD_FAILURE() << what << ": " << figure;
}

class RestTable : public ::testing::TestWithParam<int> {};

TEST_P(RestTable, SettlesWhereItTouchesWithoutGainOrSinking) {
  const std::vector<Row> rows = allRows();
  const Row row = rows[GetParam()];
  MeshGeometry floor;
  buildFloorGrid(floor, 16, 0.4f, 0.0f);
  const std::vector<FrameSchedule> schedules = measuredFrameSchedules();
  const bool every = scaledCount(1, 0) == 1;
  for (int mode : {1, 0})
    for (size_t k = 0; k < schedules.size(); k++) {
      const size_t turn = (GetParam() + 3 * mode) % schedules.size();
      if (!every && k != turn)
        continue;
      // A support body lies on the plane and on the mesh; in the short
      // run, on the plane at every other schedule and on the mesh at the
      // rest.
      for (bool mesh : {false, true}) {
        const bool floorOfRow = row.support == ON_MESH || (row.support >= 0 && mesh);
        if (row.support < 0 ? mesh : (!every && mesh != (k % 2 == 1)))
          continue;
        dropAndCheck(row.shape, row.support, floorOfRow, schedules[k], mode, floor, row.placement);
      }
    }
}

// The drops that sank or went through before, at their frame times, in
// both modes, on the plane and on the mesh: a sphere-tree die on a box at
// 16 and 33 ms, a ball on a sphere-tree die on the mesh, a ball on a box
// on the mesh at 33 ms, a box on a box-tree die on the mesh at 5 ms. Each
// rests on its support, at its height, and settles and falls asleep there
// within ten seconds. (In mode 1 at 33 ms a sphere-tree die on a box on
// the plane kept hopping a few millionths on it, its contacts found and
// lost from one substep to the next, and never slept.)
TEST(RestTable, DropsThatSankOrWentThroughRestOnTheirSupport) {
  struct Case {
    int shape, support;
    bool mesh;
    int ms;
  } cases[] = {{REST_SPHERE_TREE, REST_BOX, false, 16},   {REST_SPHERE_TREE, REST_BOX, false, 33},
               {REST_SPHERE_TREE, REST_BOX, true, 16},    {REST_SPHERE_TREE, REST_BOX, true, 33},
               {REST_SPHERE, REST_SPHERE_TREE, true, 7},  {REST_SPHERE, REST_SPHERE_TREE, true, 16},
               {REST_SPHERE, REST_SPHERE_TREE, true, 33}, {REST_SPHERE, REST_BOX, true, 33},
               {REST_BOX, REST_BOX_TREE, true, 5}};
  MeshGeometry floor;
  buildFloorGrid(floor, 16, 0.4f, 0.0f);
  for (const Case &c : cases)
    for (int mode : {1, 0})
      dropAndCheck(c.shape, c.support, c.mesh, FrameSchedule::steady(c.ms), mode, floor);
}

INSTANTIATE_TEST_SUITE_P(Rows, RestTable, ::testing::Range(0, static_cast<int>(allRows().size())),
                         [](const ::testing::TestParamInfo<int> &i) {
                           const Row row = allRows()[i.param];
                           std::string n = std::string(restShapeName(row.shape)) + " on " +
                                           supportName(row.support, row.placement);
                           for (char &ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return n;
                         });

}  // namespace
