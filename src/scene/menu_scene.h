// The one concrete scene: it holds the renderer and the fonts that the
// menu script loads, renders node texts into the fonts' atlases and draws
// the whole scene each frame (menu_draw.h). The game binds the renderer
// just before loadMenuScript, draws the scene in the menu and game states
// and clears it at shutdown.
#ifndef QUORVEL_SCENE_MENU_SCENE_H
#define QUORVEL_SCENE_MENU_SCENE_H

#include <memory>
#include <vector>

#include "scene/scene.h"

class MenuScene : public Scene {
public:
  MenuScene();
  ~MenuScene() override;

  // Keeps the renderer and posts {0, EVENT_BEGIN, 0}; returns the event
  // queue's length.
  int bindRenderer(Renderer *renderer);
  // Deletes the fonts, stops the font library, then clears the scene.
  void clear() override;
  // Uploads the font pages once after each clear, then draws the scene.
  void render() override;
  // Scene::addNode; a widget that has a text already gets it rendered.
  int addNode(Node *node, const char *fatherName) override;
  // Renders text with font fontIndex into entry id: -1 a new entry, -2 an
  // entry reserved for nbChar characters, another id re-rendered in place
  // (cut to nbChar characters for a text field).
  void setNodeText(const char16_t *text, int &id, int fontIndex, int nbChar) override;
  Renderer *getRenderer() override { return renderer; }
  // The n-th font from 0, or null.
  TextAtlas *getFont(int index) override;
  // A new font at the end of the list. A file that cannot be opened still
  // takes its place (so later fonts keep their indices), without a font.
  int addFont(const FontRequest &font) override;
  void drawNodeText(const Node &node, float alpha, float z) override;

private:
  Renderer *renderer = nullptr;
  std::vector<std::unique_ptr<TextAtlas>> fonts;
};

#endif
