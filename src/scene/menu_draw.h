// Drawing the menu scene each frame: the camera (the first node, when it is
// a shown camera), up to eight shown lights after it, then the widgets and
// then the text fields, each run far to near along the camera's direction.
#ifndef QUORVEL_SCENE_MENU_DRAW_H
#define QUORVEL_SCENE_MENU_DRAW_H

class Renderer;
class Scene;

const int MENU_MAX_LIGHTS = 8;

// The drawing's process-wide flags: whether the font pages were uploaded
// since the last clear, and whether the last draw enabled a light (read by
// every mesh while it draws).
struct MenuDrawState {
  int pagesUploaded = 0;
  int lightsSet = 1;
};
MenuDrawState &menuDrawState();

// Draws the scene's nodes through renderer in the order above.
void drawMenuScene(Scene &scene, Renderer &renderer);

#endif
