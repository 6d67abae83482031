// The animated logo played once at start-up: the tube logo turns two full
// turns while the camera pulls back and the glow dies down, stars drift,
// bolts spark and light shafts stream from it; then the screen fades to
// black. A key release skips to the fade.
//
// The game calls setRenderer, init, frame until it returns non-zero, then
// cleanup. Everything the intro makes lives in this object.
#ifndef QUORVEL_INTRO_LOGO_INTRO_H
#define QUORVEL_INTRO_LOGO_INTRO_H

#include "intro/frame_timer.h"
#include "intro/logo_animation.h"
#include "intro/logo_draw.h"
#include "intro/logo_effects.h"
#include "math/mesh_geometry.h"
#include "math/vector.h"
#include "render/mesh/render_mesh.h"
#include "math/texture_id.h"

union SDL_Event;
class Renderer;

// The intro's images, in the order init loads them.
enum LogoTexture { LOGO_ENV, LOGO_ENV1, LOGO_ENV2, LOGO_LIGHT, LOGO_THUNDER, LOGO_TEXTURE_COUNT };
extern const char *const LOGO_TEXTURE_PATHS[LOGO_TEXTURE_COUNT];

// Loads a PNG picture as a square texture (its side is its width), decoded
// by SDL_image: 24-bit without alpha, 32-bit with. -1 for other depths, and
// with one line naming the file for a file that cannot be read, is not a
// PNG file, or is past a picture's pixel budget as that square.
TextureId loadLogoTexture(Renderer *renderer, const char *path);

class LogoIntro {
public:
  LogoIntro() = default;
  ~LogoIntro();
  LogoIntro(const LogoIntro &) = delete;
  LogoIntro &operator=(const LogoIntro &) = delete;

  void setRenderer(Renderer *r) { renderer = r; }
  // Builds the meshes, textures and effects. False when the device cannot
  // draw the logo's effects: the caller then skips the intro (cleanup is
  // still called and releases what was made).
  bool init();
  // One frame: timing, events, animation and drawing; non-zero once the
  // fade has ended.
  int frame();
  void cleanup();

  Renderer *renderer = nullptr;
  FrameTimer timer;
  LogoAnimation animation;
  // Where frame takes its events from (SDL_PollEvent unless a test says).
  int (*pollEvent)(SDL_Event *) = nullptr;
  // A request to close the window ends the intro at once; the caller
  // passes it on to the game.
  bool quitRequested = false;

  MeshGeometry *tube = nullptr;
  MeshGeometry parts[3];
  RenderMesh partMeshes[3];
  RenderMesh shaftMesh;
  RenderMesh flareDisc;
  LogoBatches batches;
  TextureId textures[LOGO_TEXTURE_COUNT] = {-1, -1, -1, -1, -1};
  LogoRandom random;
  LogoStars stars;
  LightningBolts bolts;
  MeshGeometry ribbon;
  bool built = false;

private:
  void takeEvents();
  void draw(float h);
  void drawTubes(const Matrix4 &rotation);
  void drawShafts(const Matrix4 &rotation);
};

#endif
