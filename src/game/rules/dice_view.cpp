/*
 * Works out camera, dice and tray placement from the arguments alone, keeping no state between
 * calls. The fixed camera's eye and projection both scale by fixedViewWidth, so pixel offsets and
 * world units agree. Table and tray are not complements: without fiveDiceMode 1, dice 1 to 4 that
 * are unkept and thrown appear in neither.
 */
#include "game/rules/dice_view.h"

#include "game/rules/game_app.h"

const Vector3 cameraEyeOffset(0.25f, 0.17f, 0.0f);

bool usesOrbitCamera(int turnPhase, bool humanPlayer) { return turnPhase == ROLLING && humanPlayer; }

Vector3 orbitEye(float elevation, float azimuth) {
  Matrix4 m;
  m.setIdentity();
  m.rotateAxis(Vector3(0, 0, 1), -elevation);
  m.rotateAxis(Vector3(0, 1, 0), azimuth);
  return cameraEyeOffset * m;
}

float orbitFocalLength(int screenWidth) { return static_cast<float>(screenWidth * 768 / 1024); }

// The fixed view is FIXED_VIEW_HEIGHT high and as wide as the screen's
// shape makes it (7/15 at 4:3), so the round table is drawn round.
static const float FIXED_VIEW_HEIGHT = 0.35f;

static float fixedViewWidth(int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0)
    return FIXED_VIEW_HEIGHT * 4.0f / 3.0f;
  return FIXED_VIEW_HEIGHT * static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
}

float fixedEyeX(int screenWidth, int screenHeight, int columnCount) {
  if (screenWidth <= 0)
    return 0.0f;
  // Pixel column for the table centre: 1024 wide with 3 columns gives 634, an eye x of about 0.056
  // at 4:3.
  int centre = (screenWidth + 40 * columnCount + 125) / 2;
  return (static_cast<float>(centre) / static_cast<float>(screenWidth) - 0.5f) *
         fixedViewWidth(screenWidth, screenHeight);
}

Matrix4 fixedProjection(int screenWidth, int screenHeight) {
  Matrix4 m;
  // Vectors multiply from the left, so the last row translates; depth 0.01 maps to 0 and depth 2
  // to 1.
  m.set(2.0f / fixedViewWidth(screenWidth, screenHeight), 0, 0, 0, 0, 2.0f / FIXED_VIEW_HEIGHT, 0, 0, 0, 0,
        1.0f / 1.99f, 0, 0, 0, -0.01f / 1.99f, 1);
  return m;
}

bool dieOnTable(int die, const int kept[DICE_COUNT], const int toThrow[DICE_COUNT], int fiveDiceMode) {
  if (die < 0 || die >= DICE_COUNT)
    return false;
  return kept[die] == 0 && toThrow[die] == 1 && (die == 0 || fiveDiceMode == 1);
}

int traySlots(int width, int height, const int toThrow[DICE_COUNT], const int kept[DICE_COUNT],
              TraySlot slots[DICE_COUNT]) {
  int count = 0, x = width - TRAY_RIGHT_MARGIN;
  for (int d = 0; d < DICE_COUNT; ++d) {
    // A skipped die leaves x alone, so the tray has no gaps: at width 1024 the slots start at 924,
    // then 864.
    if (toThrow[d] != 0 && kept[d] != 1)
      continue;
    slots[count++] = TraySlot{d, x, height - TRAY_BOTTOM_MARGIN};
    x -= TRAY_STEP;
  }
  return count;
}

bool automaticSignLit(unsigned totalMs) { return totalMs % 2000 > 1000; }
