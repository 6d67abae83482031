/*
 * Builds, plays and releases the turning logo. init makes the meshes, textures and random table;
 * each call of frame then measures the time, updates the bolts, takes the events, advances the
 * animation and draws, giving 1 when the intro is over. The animation's angle, intensity and fade
 * steer the drawing, and the tube model stays alive after init because new bolts start from its
 * vertices. The drawing helpers change the renderer's matrices and states, so the order of the
 * steps in draw matters. renderer must be set before init, and cleanup undoes init once.
 */
#include "intro/logo_intro.h"

#include "intro/logo_draw.h"
#include "intro/logo_scripts.h"
#include "intro/logo_tubes.h"
#include "file/file_limits.h"
#include "render/image/picture_header.h"
#include "render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

const char *const LOGO_TEXTURE_PATHS[LOGO_TEXTURE_COUNT] = {"data/logo/env.png", "data/logo/env1.png",
                                                            "data/logo/env2.png", "data/logo/light.png",
                                                            "data/logo/thunder.png"};

namespace {

// The layout of the part and shaft meshes: positions, normals and one
// coordinate set taken from the faces.
const int PART_FLAGS = 141;
// SDL's key-release and quit events.
const int KEY_UP_EVENT = 3;
const int QUIT_EVENT = 12;
const int BLEND_ALPHA = 1;

// Its bytes read with the image file bound (a pipe or a device never
// ends) and, being a PNG file, its size from the header held to the pixel
// budget before SDL_image decodes it; as a square of its width it must
// also fit the budget.
SDL_Surface *decodeLogoPicture(const char *path) {
  std::vector<uint8_t> file;
  PngHeader header;
  std::string problem = readTexturePngFile(path, &file, &header);
  // Only a wide picture grows when squared: 4000 x 10 is 40,000 pixels in the file but 16,000,000
  // in the buffer loadLogoTexture makes. The product is taken in 64 bits so that it cannot wrap
  // before the comparison.
  if (problem.empty() && header.width > header.height &&
      uint64_t(header.width) * header.width > IMAGE_MAX_PIXELS)
    problem = "Texture " + std::string(path) + " is " + std::to_string(header.width) + " x " +
              std::to_string(header.height) + " pixels, taken as a square of its width: more than the " +
              std::to_string(IMAGE_MAX_PIXELS) + " pixels (" + std::to_string(IMAGE_BUDGET_SIDE) + " x " +
              std::to_string(IMAGE_BUDGET_SIDE) + ") a picture may have";
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return nullptr;
  }
  // SDL reads straight from the vector's memory without a copy, so file has to outlive source.
  // IMG_LoadPNG_RW leaves the source open, hence the close below on success and failure alike.
  SDL_RWops *source = SDL_RWFromConstMem(file.data(), int(file.size()));
  SDL_Surface *image = source ? IMG_LoadPNG_RW(source) : nullptr;
  if (source)
    SDL_RWclose(source);
  if (!image)
    std::fprintf(stderr, "Texture %s cannot be decoded: %s\n", path, IMG_GetError());
  return image;
}

}  // namespace

TextureId loadLogoTexture(Renderer *renderer, const char *path) {
  SDL_Surface *image = decodeLogoPicture(path);
  if (!image)
    return -1;
  int bytes = image->format->BytesPerPixel;
  // Only 3-byte and 4-byte pixels are unpacked below; a paletted picture with one byte a pixel is
  // refused, and its surface still has to be freed.
  if (bytes != 3 && bytes != 4) {
    SDL_FreeSurface(image);
    return -1;
  }
  // The image is taken as a square of its width; rows it does not have
  // stay black rather than being read from past its pixels.
  int side = image->w;
  std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4, 0);
  SDL_LockSurface(image);
  // A picture taller than wide loses the rows below the square.
  int rows = std::min(side, image->h);
  for (int y = 0; y < rows; y++) {
    // Rows are stepped by pitch, not by width times bytes, since SDL may pad them.
    const uint8_t *src = static_cast<const uint8_t *>(image->pixels) + static_cast<size_t>(y) * image->pitch;
    uint8_t *dst = &pixels[static_cast<size_t>(y) * side * 4];
    for (int x = 0; x < side; x++) {
      uint32_t v = 0;
      // A 3-byte pixel need not lie on a 4-byte boundary, and a 32-bit read of the last one would
      // run past the row, so exactly its own bytes are copied.
      std::memcpy(&v, src + x * bytes, bytes);
      uint8_t a = 255;
      SDL_GetRGBA(v, image->format, &dst[4 * x], &dst[4 * x + 1], &dst[4 * x + 2], &a);
      dst[4 * x + 3] = a;
    }
  }
  SDL_UnlockSurface(image);
  SDL_FreeSurface(image);
  return renderer->makeTexture(side, pixels.data(), side, bytes == 4 ? 1 : 0);
}

// Harmless after an earlier call of cleanup, which returns at once when built is false.
LogoIntro::~LogoIntro() { cleanup(); }

bool LogoIntro::init() {
  animation = LogoAnimation();
  setLookAtReference(0.0f, -1.0f, 0.0f);
  // Whole-number arithmetic: a width of 1024 gives 768, and 1366 gives 1024 with the half dropped.
  renderer->focalLength = static_cast<float>(renderer->screenWidth * 768 / 1024);

  LogoPolylines lines;
  buildLogoPolylines(&lines, logoPointTable());
  // From here on each step stands to the left of && ok, so it runs even after an earlier one has
  // failed and the result still remembers the failure.
  bool ok = buildFlareDisc(&flareDisc);
  ok = buildLogoBatches(&batches) && ok;
  tube = buildLogoTubes(&lines, 8, 0.05f);
  // The table must be filled before the stars are placed: from a table of zeros every star would
  // land on (-3, -3, -3).
  random.fill();
  stars.place(&random);
  for (int m = 0; m < 3; m++) {
    parts[m] = tube->extractMaterial(m);
    partMeshes[m].setRenderer(renderer);
    ok = partMeshes[m].buildFromModel(parts[m], PART_FLAGS) && ok;
    ok = partMeshes[m].loadShader(LOGO_TUBE_SCRIPT) == nullptr && ok;
  }
  renderer->nearPlane = 0.1f;
  renderer->farPlane = 5.0f;
  renderer->setState(STATE_TEXTURE_OPTIONS, 16);
  // A texture that fails to load is kept as -1 and does not make init fail.
  for (int t = 0; t < LOGO_TEXTURE_COUNT; t++)
    textures[t] = loadLogoTexture(renderer, LOGO_TEXTURE_PATHS[t]);
  shaftMesh.setRenderer(renderer);
  // The shafts come from the whole tube, not from the three parts split off by material.
  ok = shaftMesh.buildShadowEdges(*tube, PART_FLAGS) && ok;
  ok = shaftMesh.loadShader(LOGO_SHAFT_SCRIPT) == nullptr && ok;
  bolts = LightningBolts();
  buildRibbonMesh(&ribbon);
  // Set even when ok is false, so that cleanup releases what a partly failed init has made.
  built = true;
  return ok;
}

void LogoIntro::takeEvents() {
  int (*poll)(SDL_Event *) = pollEvent ? pollEvent : SDL_PollEvent;
  SDL_Event event;
  while (poll(&event)) {
    if (event.type == KEY_UP_EVENT)
      animation.skip = true;
    if (event.type == QUIT_EVENT)
      quitRequested = true;
  }
}

int LogoIntro::frame() {
  // tick gives at most 10, so h is at most 5. A 20 ms frame has h = 0.5 and turns the logo by 2.5
  // degrees; the full 720 take 5.76 seconds.
  float h = timer.tick() / 2.0f;
  setLookAtReference(0.0f, -1.0f, 0.0f);
  Matrix4 rotation;
  rotation.rotateEuler(0.0f, animation.angle, 0.0f);
  if (tube)
    bolts.update(rotation, h, *tube, &random);
  takeEvents();
  // Quitting ends the intro without advancing or drawing this frame.
  if (quitRequested)
    return 1;
  bool done = animation.advance(h);
  // The stars drift inside draw, so they stand still when beginFrame refuses, while the turn, the
  // fade and the bolts go on.
  if (renderer->beginFrame())
    draw(h);
  return done ? 1 : 0;
}

void LogoIntro::draw(float h) {
  const float intensity = animation.intensity;
  renderer->setState(STATE_ZBUFFER, 1);
  renderer->clear();
  Matrix4 view;
  // As the intensity falls from 1 to 0 the eye backs away from 0.1 to 3.1 units before the origin,
  // still looking at it.
  Vector3 eye(0.0f, 0.0f, animation.eyeZ);
  view.lookAt(eye, Vector3(0.0f, 0.0f, 0.0f) - eye, 0.0f);
  renderer->setPerspective();
  renderer->setViewMatrix(view);

  // This glow sits at the point that drawShafts passes as Light, and its scale equals the longueur
  // given there; change them together.
  drawFlare(renderer, &flareDisc, Vector4(intensity, intensity, intensity, intensity), 3.0f * intensity,
            Vector3(0.0f, 0.0f, 25.0f));
  renderer->setState(STATE_ZBUFFER, 1);
  drawStars(renderer, &batches, &stars, h);

  Matrix4 rotation;
  rotation.rotateEuler(0.0f, animation.angle, 0.0f);
  drawTubes(rotation);
  drawBolts(renderer, &batches, &ribbon, bolts, textures[LOGO_THUNDER], &random);
  drawShafts(rotation);

  renderer->setState(STATE_ZBUFFER, 0);
  // Drawn after the logo and without the z-buffer, so this second glow is added over everything so
  // far, at half the alpha of the first.
  drawFlare(renderer, &flareDisc, Vector4(intensity, intensity, intensity, intensity / 2.0f),
            5.0f * intensity, Vector3(0.0f, 0.0f, 0.5f));

  renderer->setState(STATE_ZBUFFER, 0);
  renderer->setState(STATE_BLEND, BLEND_ALPHA);
  // The quad comes last to cover the whole picture. Its alpha rises as fade runs down: 0 at 256,
  // 0.75 at 64, and 1 at 0.
  if (animation.fading()) {
    renderer->setState(STATE_TEXTURE, 0);
    renderer->setState(STATE_BLEND, BLEND_ALPHA);
    renderer->drawQuad2D(ScreenRect(0.0f, 0.0f, static_cast<float>(renderer->screenWidth),
                                    static_cast<float>(renderer->screenHeight)),
                         UvRect(0.0f, 0.0f, 0.0f, 0.0f),
                         Colour(0.0f, 0.0f, 0.0f, 1.0f - animation.fade / 256.0f));
  }
  renderer->setState(STATE_ZBUFFER, 1);
  renderer->endFrame();
  renderer->present();
}

void LogoIntro::drawTubes(const Matrix4 &rotation) {
  // The star field leaves the identity as world matrix, so the rotation is set here, and again in
  // drawShafts after the bolts.
  renderer->setWorldMatrix(rotation);
  const LogoTexture env[3] = {LOGO_ENV, LOGO_ENV1, LOGO_ENV2};
  for (int m = 0; m < 3; m++) {
    RenderMesh &mesh = partMeshes[m];
    mesh.setWorldParam("WORLD");
    mesh.setViewProjParam("VIEWPROJ");
    mesh.setTextureParam("tex", textures[env[m]]);
    mesh.setScalarParam("alpha", 1.0f);
    mesh.setVectorParam("color", 1.0f, 1.0f, 1.0f);
  }
  // Material 0 is drawn last, over the other two.
  for (int m : {1, 2, 0}) {
    renderer->currentMesh = &partMeshes[m];
    renderer->drawCurrentMesh();
  }
}

void LogoIntro::drawShafts(const Matrix4 &rotation) {
  renderer->setWorldMatrix(rotation);
  shaftMesh.setWorldParam("WORLD");
  shaftMesh.setViewProjParam("VIEWPROJ");
  shaftMesh.setTextureParam("tex", textures[LOGO_LIGHT]);
  shaftMesh.setVectorParam("Light", 0.0f, 0.0f, 25.0f);
  shaftMesh.setScalarParam("Decal", 0.2f);
  shaftMesh.setScalarParam("longueur", 3.0f * animation.intensity);
  renderer->currentMesh = &shaftMesh;
  renderer->drawCurrentMesh();
}

void LogoIntro::cleanup() {
  if (!built)
    return;
  // The renderer keeps a plain pointer to the mesh drawn last. If it is one of these members it is
  // cleared before they are destroyed, or it would dangle; a mesh from elsewhere is left alone.
  if (renderer && renderer->currentMesh &&
      (renderer->currentMesh == &flareDisc || renderer->currentMesh == &shaftMesh ||
       renderer->currentMesh == &partMeshes[0] || renderer->currentMesh == &partMeshes[1] ||
       renderer->currentMesh == &partMeshes[2] || renderer->currentMesh == &batches.stars ||
       renderer->currentMesh == &batches.ribbons || renderer->currentMesh == &batches.boltFlares))
    renderer->currentMesh = nullptr;
  shaftMesh.destroy();
  if (tube) {
    tube->release();
    delete tube;
    tube = nullptr;
  }
  flareDisc.destroy();
  batches.stars.destroy();
  batches.ribbons.destroy();
  batches.boltFlares.destroy();
  for (int m = 0; m < 3; m++) {
    parts[m].release();
    partMeshes[m].destroy();
  }
  for (TextureId &t : textures) {
    // -1 marks a texture that never loaded, and resetting each id to it keeps a freed texture from
    // being freed again.
    if (t != -1 && renderer)
      renderer->freeTexture(t);
    t = -1;
  }
  ribbon.release();
  built = false;
}
