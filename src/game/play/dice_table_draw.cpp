// The drawing of the game's views: the turning background behind every
// state, and the dice table of the game state with its two cameras, the
// dice and their shadows from two lights, the tray of kept dice and the
// computer's blinking sign.
#include "game/play/game_runtime.h"

#include "game/rules/dice_view.h"

// Two white point lights high above the table, left and right.
static const float LIGHT_X = 300.0f, LIGHT_Y = 1000.0f, LIGHT_RANGE = 1000000.0f;

void GameRuntime::setTableLights() {
  renderer.setPointLight(0, Vector3(LIGHT_X, LIGHT_Y, 0), Colour(1, 1, 1), 0, LIGHT_RANGE);
  renderer.enableLight(0);
  renderer.setPointLight(1, Vector3(-LIGHT_X, LIGHT_Y, 0), Colour(1, 1, 1), 0, LIGHT_RANGE);
  renderer.enableLight(1);
}

// The background is seen through the camera matrix the previous frame
// left, and drawn twice: turning, then turning slower, smaller and
// blended over it.
void GameRuntime::drawBackground(GameApp &g) {
  renderer.setPerspective();
  renderer.setViewMatrix(scratch);
  scratch.setIdentity();
  scratch.rotateAxis(Vector3(1, 0, 0), -90.0f);
  scratch.rotateAxis(Vector3(0, 1, 0), g.backgroundAngle * 0.5f);
  backgroundModel.setMatrix(&scratch.m[0][0]);
  backgroundModel.draw();
  renderer.setState(STATE_BLEND, 1);
  scratch.setIdentity();
  scratch.rotateAxis(Vector3(1, 0, 0), -90.0f);
  scratch.rotateAxis(Vector3(0, 1, 0), g.backgroundAngle * 0.25f);
  scratch.scale(0.9f, 0.9f, 0.9f);
  backgroundModel.setMatrix(&scratch.m[0][0]);
  backgroundModel.draw();
  renderer.setState(STATE_BLEND, 0);
  renderer.setState(STATE_SPECULAR, 0);
  renderer.setState(STATE_ZBUFFER, 0);
}

// Picking looks along the rays of the camera that drew this frame, as the
// device has it (its view mirrored, its viewport): a click finds the die
// drawn under it, wherever the mouse was when the frame was drawn.
void GameRuntime::recordPickRays() {
  const int w = renderer.screenWidth, h = renderer.screenHeight;
  PickRay corner[3];
  const float x[3] = {0.0f, static_cast<float>(w), 0.0f}, y[3] = {0.0f, 0.0f, static_cast<float>(h)};
  for (int k = 0; k < 3; ++k)
    if (!renderer.screenRay(x[k], y[k], &corner[k].eye, &corner[k].point))
      return;
  dice.setPickRays(PickRays::fromCorners(corner[0], corner[1], corner[2], w, h));
}

// Each die on the table casts a shadow from both lights onto the floor:
// the die model's geometry is posed by the die's body.
void GameRuntime::drawShadows(GameApp &g) {
  SceneModelMesh *die = diceModel.meshAt(0);
  if (die == nullptr)
    return;
  die->geometry.flags = MESH_POSE_IS_BODY;
  for (int d = 0; d < DICE_COUNT; ++d) {
    if (!dieOnTable(d, g.kept, g.toThrow, g.fiveDiceMode))
      continue;
    // The pose is all the shadow reads of the body.
    die->geometry.body.position = dice.dice[d].body.position;
    die->geometry.body.orientation = dice.dice[d].body.orientation;
    renderer.drawPlanarShadow(0, &die->geometry, 0, 1, 0, 0);
    renderer.drawPlanarShadow(1, &die->geometry, 0, 1, 0, 0);
  }
}

// One die model drawn at each die's pose.
void GameRuntime::drawDice(GameApp &g) {
  for (int d = 0; d < DICE_COUNT; ++d) {
    if (!dieOnTable(d, g.kept, g.toThrow, g.fiveDiceMode))
      continue;
    Matrix4 pose;
    dice.dice[d].body.worldMatrix(pose);
    diceModel.setMatrix(&pose.m[0][0]);
    diceModel.draw();
  }
}

void GameRuntime::drawOrbitView(GameApp &g) {
  renderer.nearPlane = 0.01f;
  renderer.farPlane = 100.0f;
  renderer.focalLength = orbitFocalLength(renderer.screenWidth);
  renderer.setPerspective();
  g.cameraEye = orbitEye(g.cameraElevation, g.cameraAzimuth);
  Vector3 direction = g.cameraTarget - g.cameraEye;
  direction.normalize();
  scratch.setIdentity();
  scratch.lookAt(g.cameraEye, direction, 0);
  renderer.setViewMatrix(scratch);
  recordPickRays();
  renderer.setState(STATE_ZBUFFER, 1);
  renderer.setState(STATE_LIGHTING, 1);
  renderer.setState(STATE_SPECULAR, 1);
  setTableLights();
  Matrix4 identity;
  identity.setIdentity();
  renderer.setWorldMatrix(identity);
  if (SceneModelMesh *table = decorModel.meshAt(1))
    table->draw();
  renderer.setState(STATE_CULL, 5);
  renderer.setState(STATE_ZBUFFER, 0);
  renderer.setState(STATE_ZBUFFER, 17);
  drawShadows(g);
  renderer.setState(STATE_ZBUFFER, 1);
  renderer.setState(STATE_LIGHTING, 1);
  renderer.setState(STATE_SPECULAR, 0);
  drawDice(g);
  renderer.setWorldMatrix(identity);
  if (SceneModelMesh *rim = decorModel.meshAt(0))
    rim->draw();
  // The widgets over the table are drawn back to front, as over the menus'
  // background and the view from above: tested against the table's depths
  // the grid's texts would lie behind its paper and not show (a human's
  // coefficient rolls are seen from here with the grid up).
  renderer.setState(STATE_ZBUFFER, 0);
}

// From above, beside the score grid; the dice drawn over the table in die
// order, as the depth test stays off.
void GameRuntime::drawFixedView(GameApp &g) {
  renderer.setProjectionMatrix(fixedProjection(renderer.screenWidth, renderer.screenHeight));
  scratch.setIdentity();
  scratch.lookAt(Vector3(fixedEyeX(renderer.screenWidth, renderer.screenHeight, g.columnCount), 1.0f, 0),
                 Vector3(0, -1, 0), 0);
  renderer.setViewMatrix(scratch);
  renderer.setState(STATE_ZBUFFER, 0);
  renderer.setState(STATE_LIGHTING, 1);
  renderer.setState(STATE_SPECULAR, 0);
  recordPickRays();
  setTableLights();
  decorModel.draw();
  if (g.throwsLeft == 3)
    return;  // nothing thrown yet this turn
  renderer.setState(STATE_CULL, 5);
  drawShadows(g);
  drawDice(g);
}

void GameRuntime::drawTray(GameApp &g) {
  if (g.fiveDiceMode != 1)
    return;
  renderer.setState(STATE_CULL, 5);
  renderer.setState(STATE_BLEND, 1);
  renderer.setState(STATE_ZBUFFER, 0);
  TraySlot slots[DICE_COUNT];
  int count = traySlots(renderer.screenWidth, renderer.screenHeight, g.toThrow, g.kept, slots);
  for (int i = 0; i < count; ++i) {
    int face = g.diceFaces[slots[i].die];
    renderer.bindTexture(face >= 1 && face <= 6 ? g.faceImages[face] : -1);
    renderer.drawQuad2D(ScreenRect(static_cast<float>(slots[i].x), static_cast<float>(slots[i].y),
                                   TRAY_DIE_SIZE, TRAY_DIE_SIZE),
                        UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
  }
  renderer.setState(STATE_BLEND, 0);
  renderer.setState(STATE_CULL, 4);
  renderer.setState(STATE_ZBUFFER, 0);
}

void GameRuntime::drawDiceTable(GameApp &g) {
  if (usesOrbitCamera(g.turnPhase, g.currentPlayerIsHuman()))
    drawOrbitView(g);
  else
    drawFixedView(g);
  drawTray(g);
  // The computer's sign blinks during its turn; a human's turn leaves it.
  if (g.currentPlayer >= 0 && g.currentPlayer < g.playerCount && !g.currentPlayerIsHuman())
    widgets.setNodeVisible("GRAPH_AUTOMATIC", automaticSignLit(g.totalMs));
}
