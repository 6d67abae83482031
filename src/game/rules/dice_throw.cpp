// The human player's dice: the hand, the release, each frame of motion,
// the reading of the faces and the picking; and the computer's placed dice.
#include "game/rules/dice_throw.h"

#include <cmath>
#include <cstdlib>

#include "game/rules/dice_view.h"
#include "game/rules/game_app.h"

const Vector3 handPositions[DICE_COUNT] = {Vector3(0.0f, 0.1f, 0.0f), Vector3(-0.05f, 0.1f, 0.05f),
                                           Vector3(-0.05f, 0.1f, -0.05f), Vector3(0.05f, 0.1f, -0.05f),
                                           Vector3(0.05f, 0.1f, 0.05f)};

// Die faces by the local axis that points up: +X 3, -X 4, +Y 1, -Y 6,
// +Z 5, -Z 2.
static const int faceUp[3][2] = {{3, 4}, {1, 6}, {5, 2}};

// Euler degrees that bring each face up, [1..6].
static const float faceEuler[7][3] = {{0, 0, 0},  {0, 0, 0},  {-90, 0, 0}, {0, 0, -90},
                                      {0, 0, 90}, {90, 0, 0}, {180, 0, 0}};

// ---- Helpers ------------------------------------------------------------

void makeDie(MeshGeometry &die) {
  static const float corner[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  static const int quad[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3},
                                 {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
  die.allocate(8, 12);
  for (int v = 0; v < 8; ++v)
    die.vertices[v].position.set(corner[v][0] * DIE_HALF_EXTENT, corner[v][1] * DIE_HALF_EXTENT,
                                 corner[v][2] * DIE_HALF_EXTENT);
  for (int q = 0; q < 6; ++q)
    die.setQuad(2 * q, quad[q][0], quad[q][1], quad[q][2], quad[q][3]);
  die.linkFaceVertices();
  die.computeNormals(-1);
  makeDieBody(die);
}

void makeDieBody(MeshGeometry &die) {
  die.flags |= MESH_POSE_IS_BODY;
  RigidBody &b = die.body;
  b.clear();
  b.makeBox();
  b.setBoxAxis0(DIE_HALF_EXTENT, 1, 0, 0);
  b.setBoxAxis1(DIE_HALF_EXTENT, 0, 1, 0);
  b.setBoxAxis2(DIE_HALF_EXTENT, 0, 0, 1);
  b.setMass(1.0f);
  b.setRestitution(1.0f);
  b.mesh = &die;
}

int upperFace(const RigidBody &body) {
  Matrix4 r;
  body.rotationMatrix(r);
  float up[3] = {(Vector3(1, 0, 0) * r).y, (Vector3(0, 1, 0) * r).y, (Vector3(0, 0, 1) * r).y};
  // Ties keep the order x, y, z of the clear-cut test (beyond 0.8), which
  // this agrees with whenever one axis is that close to vertical.
  int best = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(up[k]) > std::fabs(up[best]))
      best = k;
  return faceUp[best][up[best] >= 0.0f ? 0 : 1];
}

void faceOrientation(int face, float euler[3]) {
  int f = face >= 1 && face <= 6 ? face : 1;
  for (int k = 0; k < 3; ++k)
    euler[k] = faceEuler[f][k];
}

int pickTraySlot(int x, int y, int width, int height, const int toThrow[DICE_COUNT],
                 const int kept[DICE_COUNT]) {
  TraySlot slots[DICE_COUNT];
  int count = traySlots(width, height, toThrow, kept, slots);
  for (int i = 0; i < count; ++i) {
    const TraySlot &s = slots[i];
    bool inside = x >= s.x && x <= s.x + TRAY_DIE_SIZE && y >= s.y && y <= s.y + TRAY_DIE_SIZE;
    if (inside && toThrow[s.die] == 1 && kept[s.die] == 1)
      return s.die;
  }
  return -1;
}

// ---- The throw ------------------------------------------------------------

DiceThrow::DiceThrow(GameApp &g, DiceWorld &w, SoundPlayer &s) : game(g), world(w), sound(s) {
  for (MeshGeometry &die : dice)
    makeDie(die);
  for (int d = 0; d < DICE_COUNT; ++d)
    dice[d].body.position = handPositions[d];
}

void DiceThrow::useDieModel(const MeshGeometry &model) {
  for (int d = 0; d < DICE_COUNT; ++d) {
    dice[d] = model.clone();
    makeDieBody(dice[d]);
    dice[d].body.position = handPositions[d];
  }
}

bool DiceThrow::inThrow(int die) const {
  return game.toThrow[die] == 1 && (die == 0 || game.fiveDiceMode == 1);
}

void DiceThrow::prepareThrow(const int toThrow[DICE_COUNT], int fiveDiceMode) {
  world.setGravity(0.0f);
  for (int d = 0; d < DICE_COUNT; ++d) {
    RigidBody &b = dice[d].body;
    b.resetMotion();
    b.position = handPositions[d];
    b.velocity.set(0, 0, 0);
    b.resting = 0;
    b.restCountdown = 1;
  }
  world.clearPlanes();
  world.reset();
  world.addPlane(0.0f, 1.0f, 0.0f, -TABLE_HEIGHT, TABLE_RESTITUTION, TABLE_FRICTION);
  for (int d = 0; d < DICE_COUNT; ++d)
    if (toThrow[d] == 1 && (d == 0 || fiveDiceMode == 1))
      world.addBody(&dice[d].body);
  world.setGravity(0.0f);
  world.setSubsteps(10);
  world.selectStepMode1();
  world.setSeparation(1);
  world.setRestCountdown(1);
  world.resetBodies();
  pendingMs = 0.0f;
  for (int &n : tippedIncrements)
    n = 0;
}

bool DiceThrow::diceInHand() { return world.gravity() == 0.0f; }

void DiceThrow::releaseDice() { world.setGravity(GAME_GRAVITY); }

bool DiceThrow::dieMoving(const RigidBody &b) const {
  return b.velocity.lengthSquared() > 0.05f || b.spin.lengthSquared() > 15.0f || b.position.y > 0.05f;
}

// Largest |cos| between a die axis and the vertical, and that axis
// pointing up.
static float flatness(const RigidBody &b, Vector3 &up) {
  Matrix4 r;
  b.rotationMatrix(r);
  float best = -1.0f;
  for (int k = 0; k < 3; ++k) {
    Vector3 a = b.boxAxis[k] * r;
    if (std::fabs(a.y) > best) {
      best = std::fabs(a.y);
      up = a.y >= 0.0f ? a : a * -1.0f;
    }
  }
  return best;
}

// A die that is still but not flat (on an edge, leaning on another die)
// would be read with a face that it does not show: the throw goes on.
bool DiceThrow::diceMoving() {
  for (int d = 0; d < DICE_COUNT; ++d) {
    if (!inThrow(d))
      continue;
    const RigidBody &b = dice[d].body;
    Vector3 up;
    if (dieMoving(b) || flatness(b, up) < FLAT_READING)
      return true;
  }
  return false;
}

// A still die that is not flat is turned towards the face it nearly lies
// on, about the horizontal axis that brings its most vertical axis up;
// its contacts and gravity do the rest. The world may have frozen it, so
// it is woken.
void DiceThrow::tipTiltedDice() {
  for (int d = 0; d < DICE_COUNT; ++d) {
    if (!inThrow(d))
      continue;
    RigidBody &b = dice[d].body;
    Vector3 up;
    if (dieMoving(b) || flatness(b, up) >= FLAT_READING) {
      tippedIncrements[d] = 0;
      continue;
    }
    // A die wedged between others would hold the throw for ever: the turn
    // grows, a step each TIPPING_PATIENCE increments, up to a few times the
    // first.
    const int steps = tippedIncrements[d] / TIPPING_PATIENCE;
    const float factor = 1.0f + static_cast<float>(steps < TIPPING_GROWTH ? steps : TIPPING_GROWTH);
    ++tippedIncrements[d];
    Vector3 axis = up.cross(Vector3(0.0f, 1.0f, 0.0f));
    axis.normalize();
    b.spin += axis * (TIPPING_SPIN * factor);
    b.resting = 0;
  }
}

// During a coefficient roll only die 0 was thrown: the others keep their
// values.
void DiceThrow::readDiceFaces(int faces[DICE_COUNT], const int toThrow[DICE_COUNT]) {
  for (int d = 0; d < DICE_COUNT; ++d)
    if (toThrow[d] == 1 && (d == 0 || game.fiveDiceMode == 1))
      faces[d] = upperFace(dice[d].body);
}

PickRays PickRays::fixed(const PickRay &ray) {
  PickRays rays;
  rays.origin = ray;
  rays.perPixelX = rays.perPixelY = PickRay{Vector3(0, 0, 0), Vector3(0, 0, 0)};
  return rays;
}

PickRays PickRays::fromCorners(const PickRay &topLeft, const PickRay &topRight, const PickRay &bottomLeft,
                               int width, int height) {
  PickRays rays;
  rays.origin = topLeft;
  const float w = static_cast<float>(width > 0 ? width : 1), h = static_cast<float>(height > 0 ? height : 1);
  rays.perPixelX = PickRay{(topRight.eye - topLeft.eye) / w, (topRight.point - topLeft.point) / w};
  rays.perPixelY = PickRay{(bottomLeft.eye - topLeft.eye) / h, (bottomLeft.point - topLeft.point) / h};
  return rays;
}

PickRay PickRays::at(int x, int y) const {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  return PickRay{origin.eye + perPixelX.eye * fx + perPixelY.eye * fy,
                 origin.point + perPixelX.point * fx + perPixelY.point * fy};
}

int DiceThrow::pickDieInScene(int x, int y) {
  const PickRay pickRay = pickRays.at(x, y);
  Vector3 direction = pickRay.point - pickRay.eye;
  direction.normalize();
  Vector3 start = pickRay.eye, end = pickRay.eye + direction * 100.0f;
  int best = -1;
  float bestDistance = 0.0f;
  for (int d = 0; d < DICE_COUNT; ++d) {
    if (!inThrow(d))
      continue;
    MeshGeometry &die = dice[d];
    Matrix4 full, rotation;
    die.body.worldMatrix(full);
    die.body.rotationMatrix(rotation);
    die.transform(full, rotation);
    if (!die.segmentHits(start, end, start))
      continue;
    float distance = (die.body.position - pickRay.eye).length();
    if (best < 0 || distance < bestDistance) {
      best = d;
      bestDistance = distance;
    }
  }
  return best;
}

// The tray is drawn at the renderer's real size, which a fall-back video
// mode can make other than the configured one: the click is tested there.
int DiceThrow::pickDieInTray(int x, int y) {
  int width, height;
  game.drawnScreenSize(width, height);
  return pickTraySlot(x, y, width, height, game.toThrow, game.kept);
}

// Dice that leave the table's disc are turned back towards its centre.
void DiceThrow::keepOnTable() {
  for (int d = 0; d < DICE_COUNT; ++d) {
    if (!inThrow(d))
      continue;
    RigidBody &b = dice[d].body;
    if (b.position.x * b.position.x + b.position.z * b.position.z <= CONTAINMENT_RADIUS_SQUARED)
      continue;
    if (b.position.x * b.velocity.x > 0.0f)
      b.velocity.x = -b.velocity.x;
    if (b.position.z * b.velocity.z > 0.0f)
      b.velocity.z = -b.velocity.z;
  }
  if (game.toThrow[0] == 1)
    dice[0].body.spin = dice[0].body.spin * 0.9f;
  for (MeshGeometry &die : dice) {
    die.body.velocity.x *= 0.98f;
    die.body.velocity.z *= 0.98f;
  }
}

// Turning the velocity alone lets a die that tumbles or is pushed come to
// rest beyond the edge after the step: such a die is put back on the edge.
void DiceThrow::backOnTable() {
  for (int d = 0; d < DICE_COUNT; ++d) {
    if (!inThrow(d))
      continue;
    Vector3 &p = dice[d].body.position;
    float r2 = p.x * p.x + p.z * p.z;
    if (r2 <= CONTAINMENT_RADIUS_SQUARED)
      continue;
    // Just inside, so that rounding leaves it within the radius.
    float scale = 0.999f * std::sqrt(CONTAINMENT_RADIUS_SQUARED / r2);
    p.x *= scale;
    p.z *= scale;
  }
}

// In the hand the spin axis wanders in the horizontal plane, its speed
// following the frame time.
void DiceThrow::spinInHand(float dt) {
  float s = 2.0f * dt;
  for (int d = 0; d < DICE_COUNT; ++d) {
    if (game.kept[d] != 0)
      continue;
    if (d > 0 && (game.fiveDiceMode != 1 || game.toThrow[d] != 1))
      continue;
    Vector3 &spin = dice[d].body.spin;
    spin.normalize();
    spin.x += static_cast<float>(std::rand() % 11 - 5) * 0.005f;
    spin.z += static_cast<float>(std::rand() % 11 - 5) * 0.005f;
    spin.normalize();
    spin = spin * s;
  }
}

// The bounce sound: a die that was falling and now rises. True when it
// played.
bool DiceThrow::playBounce(const float verticalBefore[DICE_COUNT]) {
  if (game.soundOn == 0)
    return false;
  for (int d = 0; d < DICE_COUNT; ++d) {
    if (!inThrow(d))
      continue;
    if (verticalBefore[d] < 0.0f && dice[d].body.velocity.y > 0.05f) {
      sound.playSound(SOUND_DICE, SOUND_DICE_VOLUME);
      return true;
    }
  }
  return false;
}

// One increment of the throw: what the game does in a frame of ms.
void DiceThrow::stepIncrement(float ms, bool &bounced) {
  if (world.gravity() != 0.0f)
    keepOnTable();
  else
    spinInHand(ms);
  float verticalBefore[DICE_COUNT];
  for (int d = 0; d < DICE_COUNT; ++d)
    verticalBefore[d] = dice[d].body.velocity.y;
  world.setTimeStep(ms * DICE_TIME_SCALE);
  world.step();
  if (world.gravity() != 0.0f) {
    backOnTable();
    tipTiltedDice();
  }
  // One bounce sound a frame at most.
  if (!bounced)
    bounced = playBounce(verticalBefore);
}

// The world is stepped in fixed increments, so the throw (its impulses,
// the game's damping per increment, the hand's spin) is the same at every
// frame rate; the dice are drawn in the pose of the last increment.
void DiceThrow::stepDice(GameApp &g, float dt) {
  (void)g;  // the same game as at construction
  if (!(dt > 0.0f))
    return;
  pendingMs += dt;
  bool bounced = false;
  int runs = 0;
  while (pendingMs >= DICE_INCREMENT_MS && runs < MAX_DICE_INCREMENTS) {
    stepIncrement(DICE_INCREMENT_MS, bounced);
    pendingMs -= DICE_INCREMENT_MS;
    ++runs;
  }
  if (pendingMs >= DICE_INCREMENT_MS)
    pendingMs = 0.0f;
}

void DiceThrow::placeDice(const Vector3 positions[DICE_COUNT], const int faces[DICE_COUNT],
                          const int toThrow[DICE_COUNT]) {
  for (int d = 0; d < DICE_COUNT; ++d) {
    RigidBody &b = dice[d].body;
    b.position = positions[d];
    if (toThrow[d] != 1)
      continue;
    float euler[3];
    faceOrientation(faces[d], euler);
    b.setEulerDegrees(euler[0], euler[1], euler[2]);
  }
}
