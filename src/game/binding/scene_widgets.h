// The game's widget calls bound to the menu scene: every call finds the
// node by name and works on its flags, text, choices, state textures,
// colour or position; a name the scene does not hold does nothing.
#ifndef QUORVEL_GAME_SCENE_WIDGETS_H
#define QUORVEL_GAME_SCENE_WIDGETS_H

#include "game/rules/game_services.h"

class Scene;

class SceneWidgetBinding : public SceneWidgets {
public:
  explicit SceneWidgetBinding(Scene &scene) : scene(scene) {}

  void setNodeVisible(const char *name, bool on) override;
  void setNodeActive(const char *name, bool on) override;
  void setNodeText(const char *name, const std::u16string &text) override;
  std::u16string nodeText(const char *name) override;
  void setNbChar(const char *name, int count) override;
  void selectChoice(const char *name, int choice) override;
  int indexOfCurrentText(const char *name) override;
  TextureId stateTexture(const char *name) override;
  void setStateTextures(const char *name, TextureId id) override;
  void setNodeColor(const char *name, float r, float g, float b) override;
  float worldColorRed(const char *name) override;
  void setNodeX(const char *name, float x) override;
  void setNodeY(const char *name, float y) override;
  bool nodePosition(const char *name, float &x, float &y) override;
  bool hasNode(const char *name) override;
  void showMenu(const char *name) override;
  void nextChoice(const char *name) override;
  void setCameraSize(const char *name, int width, int height) override;
  // The name of the scene's oldest stored message (possibly empty); false
  // once the scene's queue is empty.
  bool popStoredMessage(std::string &name) override;
  void processEvents(float dt) override;

private:
  Scene &scene;
};

#endif
