// The five dice on the table during a human player's throw: in the hand,
// released, rolling under the physics world, read when still, and picked
// with the mouse in the 3D view or in the tray of kept dice. The computer
// player's dice are only placed (no physics).
#ifndef QUORVEL_GAME_DICE_THROW_H
#define QUORVEL_GAME_DICE_THROW_H

#include "game/rules/dice_world.h"
#include "game/rules/game_services.h"
#include "game/rules/sound_player.h"
#include "math/mesh_geometry.h"

const float DIE_HALF_EXTENT = 0.005f;
const float GAME_GRAVITY = -9.8f;
// Frame milliseconds to world step time.
const float DICE_TIME_SCALE = 0.0002f;
// The table: the plane y = TABLE_HEIGHT; dice are turned back beyond the
// containment radius (squared distance from the centre).
const float TABLE_HEIGHT = 0.002f;
const float TABLE_RESTITUTION = 0.5f;
const float TABLE_FRICTION = 0.7f;
const float CONTAINMENT_RADIUS_SQUARED = 0.009f;
// The dice move in fixed increments of game time whatever the display's
// frame time: the frame times add up, and each whole increment runs one
// frame of the throw as it was made for (containment, damping, the hand's
// spin, one world step, the turn of a tilted die). A frame runs at most
// this many increments; time beyond them is dropped, so a stall slows the
// dice instead of flinging them.
const float DICE_INCREMENT_MS = 16.0f;
const int MAX_DICE_INCREMENTS = 8;
// A still die is read only when one of its axes is this close to vertical
// (cosine, about 8 degrees); a die still on an edge or leaning on another
// gets a small turn towards its nearest face instead (radians per world
// time unit) after each increment, one step larger each TIPPING_PATIENCE
// increments it stays so, up to TIPPING_GROWTH steps.
const float FLAT_READING = 0.99f;
const float TIPPING_SPIN = 5.0f;
const int TIPPING_PATIENCE = 60;
const int TIPPING_GROWTH = 3;

extern const Vector3 handPositions[DICE_COUNT];

// A ray through a pixel, from its point at the near depth (the eye's side)
// to one farther on.
struct PickRay {
  Vector3 eye;
  Vector3 point = Vector3(0, 0, 1);
};

// The rays through every pixel of the last frame drawn. The drawing of the
// table reads the rays under three pixels off the renderer with the very
// transforms the frame was drawn with (Renderer::screenRay), so the die
// under a click is the one hit whatever the camera. For the table's
// cameras the two points of the ray under pixel (x, y) are affine in x and
// y (a plane of one depth maps affinely onto the screen): the three rays
// give the ray under any pixel, and a click is picked where it was made,
// even when the mouse moved there after the frame was drawn.
struct PickRays {
  PickRay origin;                // under pixel (0, 0)
  PickRay perPixelX, perPixelY;  // the change from one pixel to the next

  // One ray for every pixel.
  static PickRays fixed(const PickRay &ray);
  // From the rays under (0, 0), (width, 0) and (0, height).
  static PickRays fromCorners(const PickRay &topLeft, const PickRay &topRight, const PickRay &bottomLeft,
                              int width, int height);
  PickRay at(int x, int y) const;
};

// Makes mesh a die: a cube of half extent DIE_HALF_EXTENT with its box
// body. makeDieBody gives a mesh (such as a copy of the die model) only
// the body: a box of that half extent, mass 1, restitution 1.
void makeDie(MeshGeometry &die);
void makeDieBody(MeshGeometry &die);

// The face (1..6) that a body with this rotation shows upwards: the local
// axis nearest to vertical decides, so a die leaning on another still
// reads as the face it mostly shows.
int upperFace(const RigidBody &body);

// Orientation (Euler degrees) of a die showing face; face 1 outside 1..6.
void faceOrientation(int face, float euler[3]);

// The tray: one 50 x 50 image per die with toThrow 0 or kept 1, from the
// right, 60 pixels apart. Only dice kept in this throw can be given back.
int pickTraySlot(int x, int y, int width, int height, const int toThrow[DICE_COUNT],
                 const int kept[DICE_COUNT]);

class DiceThrow : public DiceTable {
public:
  DiceThrow(GameApp &game, DiceWorld &world, SoundPlayer &sound);

  MeshGeometry dice[DICE_COUNT];

  // Each die becomes a copy of model (the die of the 3D scene) with the
  // die's box body; the dice go back to the hand.
  void useDieModel(const MeshGeometry &model);

  // Recorded by the drawing of each frame of the table; a single ray
  // stands for every pixel.
  void setPickRays(const PickRays &rays) { pickRays = rays; }
  void setPickRay(const PickRay &ray) { pickRays = PickRays::fixed(ray); }

  void prepareThrow(const int toThrow[DICE_COUNT], int fiveDiceMode) override;
  bool diceInHand() override;
  void releaseDice() override;
  bool diceMoving() override;
  void readDiceFaces(int faces[DICE_COUNT], const int toThrow[DICE_COUNT]) override;
  int pickDieInScene(int x, int y) override;
  int pickDieInTray(int x, int y) override;
  void stepDice(GameApp &game, float dt) override;
  void placeDice(const Vector3 positions[DICE_COUNT], const int faces[DICE_COUNT],
                 const int toThrow[DICE_COUNT]) override;

private:
  // The die takes part in the throw being prepared or rolling.
  bool inThrow(int die) const;
  // The game's own motion thresholds: speed, spin and height.
  bool dieMoving(const RigidBody &b) const;
  void stepIncrement(float ms, bool &bounced);
  void tipTiltedDice();
  void keepOnTable();
  void backOnTable();
  void spinInHand(float dt);
  bool playBounce(const float verticalBefore[DICE_COUNT]);

  GameApp &game;
  DiceWorld &world;
  SoundPlayer &sound;
  PickRays pickRays;
  // Frame time not yet run as an increment.
  float pendingMs = 0.0f;
  // Increments each die has been turned while still and not flat.
  int tippedIncrements[DICE_COUNT] = {};
};

#endif
