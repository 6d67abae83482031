// The game's input calls bound to the menu scene.
#ifndef QUORVEL_GAME_SCENE_INPUT_H
#define QUORVEL_GAME_SCENE_INPUT_H

#include "game/rules/game_input.h"

// Declaring the class is enough here because only a reference is kept; the .cpp file includes its
// full definition.
class Scene;

// The scene is borrowed, not owned, so it must outlive this object. Nodes are looked up again by
// name at each call, and no node pointer is kept between calls.
class SceneInputBinding : public SceneInput {
public:
  explicit SceneInputBinding(Scene &scene) : scene(scene) {}

  void dispatchKeyDown(int unicode) override;
  void dispatchKeyUp(int unicode) override;
  void dispatchMouseMove(int x, int y) override;
  void dispatchMouseDown(int x, int y, int button) override;
  void dispatchMouseUp(int x, int y, int button) override;
  void setNodeState(const char *name, int state) override;
  bool isWidgetShown(const char *name) override;

private:
  Scene &scene;
};

#endif
