// What the drawing of the dice table computes before it draws: which
// camera looks at the table and from where, which dice lie on it, where the
// kept dice sit in the tray, and when the computer's sign is lit. The tray
// layout is shared with the click test, so a click finds the die drawn.
#ifndef QUORVEL_GAME_DICE_VIEW_H
#define QUORVEL_GAME_DICE_VIEW_H

#include "game/rules/score_grid.h"
#include "math/matrix4.h"
#include "math/vector.h"

// The orbiting eye's offset from the table centre before the camera
// angles turn it.
extern const Vector3 cameraEyeOffset;

// The orbit camera while a human player's dice are in the hand or
// rolling; the fixed top-down one otherwise.
bool usesOrbitCamera(int turnPhase, bool humanPlayer);

// The orbiting eye for the camera angles (degrees): the offset turned by
// -elevation about z, then by azimuth about y.
Vector3 orbitEye(float elevation, float azimuth);

// The orbit camera's focal length in pixels: three quarters of the screen
// width, so the view is about 53 degrees high at 4:3 and frames the table
// and the dice in the hand at every width. (The background's focal length,
// an eighth of the width, gives a 143-degree view in which a die 0.3 away
// is three pixels high.)
float orbitFocalLength(int screenWidth);

// The fixed camera's eye x: the table centre drawn (40 x columns + 125) / 2
// pixels right of the screen centre, beside the score grid.
float fixedEyeX(int screenWidth, int screenHeight, int columnCount);

// The fixed camera's orthographic projection: a view 0.35 high and of the
// screen's shape (7/15 wide at 4:3), depths 0.01 to 2.
Matrix4 fixedProjection(int screenWidth, int screenHeight);

// Die k lies on the table: not kept, thrown, and die 0 or a five-dice turn.
bool dieOnTable(int die, const int kept[DICE_COUNT], const int toThrow[DICE_COUNT], int fiveDiceMode);

// The tray: one TRAY_DIE_SIZE square per die with toThrow 0 or kept 1,
// the first TRAY_RIGHT_MARGIN from the right edge, then leftwards
// TRAY_STEP apart, TRAY_BOTTOM_MARGIN above the bottom edge.
const int TRAY_DIE_SIZE = 50;
const int TRAY_STEP = 60;
const int TRAY_RIGHT_MARGIN = 100;
const int TRAY_BOTTOM_MARGIN = 75;

struct TraySlot {
  int die;
  int x, y;  // top-left corner
};

// The tray's slots in die order; returns their count.
int traySlots(int width, int height, const int toThrow[DICE_COUNT], const int kept[DICE_COUNT],
              TraySlot slots[DICE_COUNT]);

// During a computer turn the sign is lit one second in two.
bool automaticSignLit(unsigned totalMs);

#endif
