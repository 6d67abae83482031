// What the game's rules and turns need from the rest of the program,
// reached through three small interfaces so that the rules run without a
// window: the widgets of the menu scene (by name), the dice on the table,
// and the platform around the frame loop. Each has a do-nothing default,
// used until the real subsystem is bound.
#ifndef QUORVEL_GAME_GAME_SERVICES_H
#define QUORVEL_GAME_GAME_SERVICES_H

#include <string>

#include "game/rules/score_grid.h"
#include "math/vector.h"

class GameApp;

// The scene's widgets, found by name. An unknown name does nothing and
// reads as empty, as a failed lookup in the scene does.
class SceneWidgets {
public:
  virtual ~SceneWidgets() = default;

  // NODE_VISIBLE and NODE_ACTIVE of the node.
  virtual void setNodeVisible(const char *name, bool on) {
    (void)name;
    (void)on;
  }
  virtual void setNodeActive(const char *name, bool on) {
    (void)name;
    (void)on;
  }
  // Writes text through the scene's text protocol.
  virtual void setNodeText(const char *name, const std::u16string &text) {
    (void)name;
    (void)text;
  }
  virtual std::u16string nodeText(const char *name) {
    (void)name;
    return std::u16string();
  }
  // The text field's maximum number of characters.
  virtual void setNbChar(const char *name, int count) {
    (void)name;
    (void)count;
  }
  // Option widgets: select a choice; the index of the current one.
  virtual void selectChoice(const char *name, int choice) {
    (void)name;
    (void)choice;
  }
  virtual int indexOfCurrentText(const char *name) {
    (void)name;
    return 0;
  }
  // Graphic widgets: the texture shown; setting gives all three states.
  virtual TextureId stateTexture(const char *name) {
    (void)name;
    return 0;
  }
  virtual void setStateTextures(const char *name, TextureId id) {
    (void)name;
    (void)id;
  }
  virtual void setNodeColor(const char *name, float r, float g, float b) {
    (void)name;
    (void)r;
    (void)g;
    (void)b;
  }
  virtual float worldColorRed(const char *name) {
    (void)name;
    return 1.0f;
  }
  virtual void setNodeX(const char *name, float x) {
    (void)name;
    (void)x;
  }
  virtual void setNodeY(const char *name, float y) {
    (void)name;
    (void)y;
  }
  // The node's position; false (and nothing written) when there is none.
  virtual bool nodePosition(const char *name, float &x, float &y) {
    (void)name;
    (void)x;
    (void)y;
    return false;
  }
  virtual bool hasNode(const char *name) {
    (void)name;
    return false;
  }
  // Shows a menu so that it is seen: its ancestor groups are shown and
  // made active with it.
  virtual void showMenu(const char *name) { setNodeVisible(name, true); }
  // Option widgets: the next choice, after the last the first.
  virtual void nextChoice(const char *name) { (void)name; }
  // The camera node's width and height.
  virtual void setCameraSize(const char *name, int width, int height) {
    (void)name;
    (void)width;
    (void)height;
  }
  // The name of the next stored message, which may be empty; false when
  // none is left.
  virtual bool popStoredMessage(std::string &name) {
    (void)name;
    return false;
  }
  // Runs the scene's events and animations for dt milliseconds.
  virtual void processEvents(float dt) { (void)dt; }
};

// The five dice on the table: the throw in the hand, its release, the
// motion, the reading of the faces and the picking.
class DiceTable {
public:
  virtual ~DiceTable() = default;

  // Puts the dice in the hand and rebuilds the world with the dice whose
  // toThrow is 1 (die 0 only while fiveDiceMode is 0).
  virtual void prepareThrow(const int toThrow[DICE_COUNT], int fiveDiceMode) {
    (void)toThrow;
    (void)fiveDiceMode;
  }
  // True while the world's gravity is 0 (the dice are in the hand).
  virtual bool diceInHand() { return false; }
  // Switches gravity on: the dice fall.
  virtual void releaseDice() {}
  virtual bool diceMoving() { return false; }
  // Writes the upper face of every die with toThrow 1 into faces.
  virtual void readDiceFaces(int faces[DICE_COUNT], const int toThrow[DICE_COUNT]) {
    (void)faces;
    (void)toThrow;
  }
  // The die under the mouse in the 3D view or in the tray, or -1.
  virtual int pickDieInScene(int x, int y) {
    (void)x;
    (void)y;
    return -1;
  }
  virtual int pickDieInTray(int x, int y) {
    (void)x;
    (void)y;
    return -1;
  }
  // One frame of dice motion of a human player's throw.
  virtual void stepDice(GameApp &game, float dt) {
    (void)game;
    (void)dt;
  }
  // The computer's throw: every die at its place, the dice with toThrow 1
  // turned to show their face.
  virtual void placeDice(const Vector3 positions[DICE_COUNT], const int faces[DICE_COUNT],
                         const int toThrow[DICE_COUNT]) {
    (void)positions;
    (void)faces;
    (void)toThrow;
  }
};

// The platform around the frame loop: clock, start-up of the renderer,
// sound, intro and menus, events, drawing and release.
class GamePlatform {
public:
  virtual ~GamePlatform() = default;

  // Milliseconds since the program started.
  virtual unsigned ticks() { return 0; }
  virtual void startUp(GameApp &game) { (void)game; }
  // Full-screen video mode of width x height in 16-bit colour. False when
  // none was asked for and the mode in use stays (another program holds
  // the screen, or a quit came first).
  virtual bool setVideoMode(int width, int height) {
    (void)width;
    (void)height;
    return true;
  }
  // Drains the event queue, passing input to the scene and the game.
  virtual void pumpEvents(GameApp &game) { (void)game; }
  virtual void drawFrame(GameApp &game) { (void)game; }
  // Releases font, models, scene and sound; harmless when called twice.
  virtual void shutDown(GameApp &game) { (void)game; }
  // The size the renderer really draws at, which a fall-back mode may make
  // other than the configured one; false when nothing draws.
  virtual bool screenSize(int &width, int &height) {
    (void)width;
    (void)height;
    return false;
  }
  // The menu scene's script and texts loaded while the renderer reads the
  // virtual menu size, and that size taken back afterwards.
  virtual void loadMenuScene(GameApp &game) { (void)game; }
  virtual void finishMenuScene(GameApp &game) { (void)game; }
  // Renders each line of the rules text into the font's atlas.
  virtual void renderRulesLines(GameApp &game) { (void)game; }
};

#endif
