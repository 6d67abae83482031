#include "game/play/game_runtime.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <malloc.h>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "game/desktop/gl_driver.h"
#include "game/desktop/screen_wait.h"
#include "game/desktop/signals.h"
#include "game/desktop/x_errors.h"
#include "render/image/png_decode.h"
#include "render/texture/texture_manager.h"
#include "scene/menu_script.h"
#include "scene/model_cache.h"

const char *const WINDOW_CAPTION = "3D Quorvel Tavelorn";
const char *const FONT_PATH = "./data/font.ttf";
static const char *const MENU_SCRIPT_PATH = "./data/menu.lub";
static const char *const MENU_TEXT_PATH = "./data/menu.txt";
// The menu the game shows first; a script that makes none is broken.
static const char *const MAIN_MENU = "MENU_MAIN";
static const char *const MUSIC_PATH = "./data/music.mod";
static const char *const DICE_SOUND_PATH = "./data/dice.wav";

static const int AUDIO_FREQUENCY = 44100;
static const int AUDIO_CHUNK = 4096;
static const int AUDIO_CHANNELS = 2;
static const int MUSIC_VOLUME = 50;
static const int EFFECT_VOLUME = 100;
static const int CURSOR_SIZE = 25;
// How long a full-screen mode waits for the screen another program holds.
static const int SCREEN_WAIT_MS = 5000;
static const int FONT_POINTS = 22;
// The rules: the grey of their text, and the band of sky darkened behind
// them (its opacity, and its margin around the widest line).
static const float RULES_TEXT_GREY = 0.9f;
static const float RULES_SHADE_ALPHA = 0.5f;
static const int RULES_SHADE_PAD = 16;

GameRuntime::GameRuntime(GameApp &g)
    : game(g), world(new PhysicsWorld), diceWorld(*world), dice(g, diceWorld, SoundManager::instance()),
      widgets(scene), input(scene), sound(SoundManager::instance()) {
  game.bindServices(&widgets, &dice, this);
  game.bindInput(&input);
  game.bindSound(&sound);
}

GameRuntime::~GameRuntime() {
  shutDown(game);
  game.bindServices(nullptr, nullptr, nullptr);
  game.bindInput(nullptr);
  game.bindSound(nullptr);
  if (game.portraits == portraitSlots)
    game.portraits = nullptr;
  stopTtf();
  renderer.releaseAll();
  keepGlDriverLoaded();
  window.endSdlWaits();
  if (sdlStarted)
    SDL_Quit();
  window.stop();
  xServer.close();
  releaseLostDisplay();
}

unsigned GameRuntime::ticks() { return sdlStarted ? SDL_GetTicks() : 0; }

// The game draws through OpenGL in an X window: unless the user names a
// video driver, SDL may not fall back to one without OpenGL (a text
// terminal, a frame buffer, none at all), where the game would run on
// without a window.
//
// SDL's parachute would catch a crash (and SIGQUIT) to end SDL inside the
// handler, where it can wait for ever on a lock the interrupted frame
// holds: without it a crash ends the process as the system ends it.
bool GameRuntime::startSdl() {
  setenv("SDL_VIDEODRIVER", "x11", 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_NOPARACHUTE) != 0 &&
      SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
    fatalError = std::string("Couldn't start SDL: ") + SDL_GetError();
    std::fprintf(stderr, "%s\n", fatalError.c_str());
    return false;
  }
  sdlStarted = true;
  // Over the IO-error handler SDL's video start set: a broken connection
  // then ends the game as main arranged.
  catchLostDisplay();
  SDL_EnableUNICODE(1);
  SDL_EnableKeyRepeat(500, 30);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_WM_SetCaption(WINDOW_CAPTION, nullptr);
  return true;
}

// Full screen at the size in 16-bit colour, or at the desktop's depth when
// the display refuses 16 bits.
bool GameRuntime::openWindow(int width, int height) {
  return renderer.setVideoMode(width, height, 1) != 0 || renderer.setVideoMode(width, height, 2) != 0;
}

// A size the settings accept may still be one the display cannot give
// (1024 x 4096): the largest size of the options it gives is taken in its
// place, said in one line, and kept in the settings so that the next start
// opens it at once.
bool GameRuntime::openOfferedWindow(int width, int height) {
  const std::string refused = SDL_GetError();
  for (const ScreenSize &size : offeredResolutionsLargestFirst()) {
    if ((size.width == width && size.height == height) || !openWindow(size.width, size.height))
      continue;
    std::fprintf(stderr, "Settings %s: the display cannot give %d x %d (%s): %d x %d is used and saved\n",
                 game.configPath.c_str(), width, height, refused.c_str(), renderer.screenWidth,
                 renderer.screenHeight);
    return true;
  }
  SDL_SetError("%s", refused.c_str());
  return false;
}

// A size the display cannot give that the renderer replaced by a mode
// of the display's own is said in one line, as the fall-back above is.
void GameRuntime::sayModeInUse(int width, int height) {
  if (renderer.screenWidth == width && renderer.screenHeight == height)
    return;
  std::fprintf(stderr, "Settings %s: the display cannot give %d x %d: %d x %d is used", game.configPath.c_str(),
               width, height, renderer.screenWidth, renderer.screenHeight);
  if (resolutionOffered(renderer.screenWidth))
    std::fprintf(stderr, " and saved\n");
  else
    std::fprintf(stderr, "; the settings keep %d x %d\n", width, height);
}

// Without a window and its OpenGL context nothing can be shown: the game
// ends.
//
// While another program holds the screen (the pointer grab of a full-screen
// window) no mode is asked for. At start-up the game ends after a few
// seconds saying so; from the menus, with a window open, it keeps the mode
// it has and says why. A quit asked for meanwhile ends it as a quit does.
bool GameRuntime::setVideoMode(int width, int height) {
  switch (waitForScreen(xServer, SCREEN_WAIT_MS)) {
  case SCREEN_QUIT: game.quit = 1; return false;
  case SCREEN_HELD:
    if (renderer.hasWindow()) {
      std::fprintf(stderr, "The screen is held by another program: the mode stays %d x %d\n", renderer.screenWidth,
                   renderer.screenHeight);
      return false;
    }
    fatalError = "The screen is held by another program: no full-screen window could take the pointer in " +
                 std::to_string(SCREEN_WAIT_MS / 1000) + " s";
    std::fprintf(stderr, "%s\n", fatalError.c_str());
    game.quit = 1;
    return false;
  case SCREEN_FREE: break;
  }
  if (openWindow(width, height)) {
    sayModeInUse(width, height);
  } else if (!openOfferedWindow(width, height)) {
    char driver[32] = "?";
    SDL_VideoDriverName(driver, sizeof driver);
    fatalError = "Couldn't open a window of " + std::to_string(width) + " x " + std::to_string(height) +
                 " with OpenGL (video driver " + driver + "): " + SDL_GetError();
    std::fprintf(stderr, "%s\n", fatalError.c_str());
    game.quit = 1;
    return true;
  }
  window.follow();
  // The buffers of the window of before (Mesa's colour and depth buffers,
  // megabytes each) are freed, and those of the new size made, at every
  // change: the C library keeps the freed pages among the ones in use, and
  // resident memory would grow with each change until it settled some
  // ten megabytes higher. They are given back to the system here.
  malloc_trim(0);
  return true;
}

bool GameRuntime::screenSize(int &width, int &height) {
  if (!renderer.hasWindow())
    return false;
  width = renderer.screenWidth;
  height = renderer.screenHeight;
  return true;
}

static TextureId loadImage(Renderer &renderer, const std::string &path) {
  PngImage image;
  if (loadPng(path.c_str(), &image, PNG_ALPHA_BLACK_KEY) != 0)
    return -1;
  TextureId id = makePngTexture(&renderer, image);
  std::free(image.pixels);
  return id;
}

void GameRuntime::loadImages(GameApp &g) {
  for (int d = 1; d <= 6; ++d) {
    g.digitImages[d] = loadImage(renderer, "./data/int_" + std::to_string(d) + ".png");
    g.faceImages[d] = loadImage(renderer, "./data/" + std::to_string(d) + ".png");
  }
  for (int p = 0; p < 10; ++p) {
    char name[32];
    std::snprintf(name, sizeof name, "./data/perso%02d.png", p + 1);
    portraitSlots[p] = loadImage(renderer, name);
  }
  g.portraits = portraitSlots;
  g.portraitCount = 10;
  g.cursorTexture = loadImage(renderer, "./data/cursor.png");
}

// The table, the turning background and the die, each a 3D scene of
// ./data. Without the table or the die no game can be played: the game
// ends, naming the file. The background is decoration: named and left out.
bool GameRuntime::loadModels() {
  decorModel.renderer = &renderer;
  diceModel.renderer = &renderer;
  for (const char *needed : {"decor.3ds", "dice.3ds"}) {
    SceneModel &model = needed[1] == 'e' ? decorModel : diceModel;
    if (!model.load("./data/", needed, "./data/", SCENE_MESHES)) {
      fatalError = std::string("Couldn't load ./data/") + needed + ": the game cannot be played without it";
      return false;
    }
  }
  {
    decorModel.bindMeshes();
    if (SceneModelMesh *table = decorModel.meshAt(1))
      TextureMaterial::setPower(renderer.textureMaterial(table->texture), 100);
  }
  backgroundModel.renderer = &renderer;
  if (backgroundModel.load("./data/", "background.3ds", "./data/", SCENE_MESHES))
    if (SceneModelMesh *sky = backgroundModel.meshAt(0)) {
      sky->setLit(0);
      MeshGeometry &g = sky->geometry;
      for (int v = 0; v < g.vertexCount; ++v)
        g.vertices[v].colour = Vector4(1, 1, 1, 0.7f);
    }
  backgroundModel.bindMeshes();
  diceModel.bindMeshes();
  if (SceneModelMesh *die = diceModel.meshAt(0))
    dice.useDieModel(die->geometry);
  return true;
}

void GameRuntime::startUp(GameApp &g) {
  if (!startSdl()) {
    g.quit = 1;
    return;
  }
  renderer.stencilEnabled = 0;
  renderer.setState(STATE_RENDER_TARGETS, 0);
  renderer.setState(STATE_HARDWARE_VP, 0);
  g.applyVideoMode();
  if (!fatalError.empty() || g.quit)
    return;
  renderer.setupViewportMatrix();
  renderer.focalLength = 768.0f;
  renderer.nearPlane = 0.1f;
  renderer.farPlane = 50.0f;

  sound.open(AUDIO_FREQUENCY, AUDIO_CHUNK, AUDIO_CHANNELS);
  sound.registerMusic(MUSIC_PATH, MUSIC_MAIN);
  sound.loadSound(DICE_SOUND_PATH, SOUND_DICE);
  sound.setMusicVolume(MUSIC_VOLUME);
  sound.setSoundVolume(EFFECT_VOLUME);
  if (g.musicOn)
    sound.playMusic(MUSIC_MAIN);

  if (playsIntro)
    runStartupIntro(renderer, &g.appState);

  loadImages(g);
  // The game cannot show its texts without its font.
  if (!openFont()) {
    g.quit = 1;
    return;
  }
  g.buildMenus();
  if (!fatalError.empty())
    return;
  renderer.setState(STATE_TEXTURE_OPTIONS, 9);
  if (!loadModels()) {
    std::fprintf(stderr, "%s\n", fatalError.c_str());
    g.quit = 1;
  }
}

// Italic, its texts shaded from light grey at their foot to white at their
// top; drawn flat on the screen, they take the foot's colour.
bool GameRuntime::openFont() {
  font.bind(&renderer);
  const float bottom[3] = {RULES_TEXT_GREY, RULES_TEXT_GREY, RULES_TEXT_GREY}, top[3] = {1.0f, 1.0f, 1.0f};
  for (int c = 0; c < 3; ++c) {
    font.bottomColor[c] = bottom[c];
    font.topColor[c] = top[c];
  }
  if (font.openFont(FONT_PATH, FONT_POINTS) == 0) {
    fatalError = std::string("Couldn't open font ") + FONT_PATH + ": " + TTF_GetError();
    return false;
  }
  TTF_SetFontStyle(font.font, TTF_STYLE_ITALIC);
  font.style = TTF_STYLE_ITALIC;
  return true;
}

void GameRuntime::renderRulesLines(GameApp &g) {
  g.rulesTextures.clear();
  rulesWidth = rulesLineHeight = 0;
  for (const std::u16string &line : g.rulesLines) {
    int id = font.renderUtf16(line.c_str(), -1);
    g.rulesTextures.push_back(id);
    if (const AtlasEntry *e = id >= 0 ? font.findEntry(id) : nullptr) {
      rulesWidth = std::max(rulesWidth, e->width);
      rulesLineHeight = std::max(rulesLineHeight, e->height);
    }
  }
  // Each page that took lines is made into a texture once, after its last
  // line, rather than again after every line.
  const AtlasPage *uploaded = nullptr;
  for (int id : g.rulesTextures) {
    const AtlasPage *page = nullptr;
    if (id < 0 || font.findEntry(id, &page) == nullptr || page == uploaded)
      continue;
    font.uploadPages(id);
    uploaded = page;
  }
}

// The sky turns behind the rules with bright patches in it: the text is
// drawn light over a band of it darkened to a shade that keeps the text
// readable wherever the patches are.
void GameRuntime::drawRulesShade() {
  if (rulesWidth <= 0)
    return;
  const int top = RULES_BAND_MARGIN, bottom = renderer.screenHeight - RULES_BAND_MARGIN + rulesLineHeight;
  renderer.setState(STATE_ZBUFFER, 0);
  renderer.setState(STATE_TEXTURE, 0);
  renderer.setState(STATE_BLEND, 1);
  renderer.drawQuad2D(
      ScreenRect(static_cast<float>(rulesTextLeft() - RULES_SHADE_PAD), static_cast<float>(top),
                 static_cast<float>(rulesWidth + 2 * RULES_SHADE_PAD), static_cast<float>(bottom - top)),
      UvRect(0, 0, 0, 0), Colour(0, 0, 0, RULES_SHADE_ALPHA));
  renderer.setState(STATE_BLEND, 0);
}

// The column of lines stands in the middle of the screen at every size:
// its widest line as far from the left edge as from the right.
int GameRuntime::rulesTextLeft() const { return std::max(0, (renderer.screenWidth - rulesWidth) / 2); }

void GameRuntime::drawRules(GameApp &g) {
  drawRulesShade();
  const int left = rulesTextLeft();
  for (size_t i = 0; i < g.rulesTextures.size(); ++i) {
    int y = rulesLineY(g.rulesScroll, static_cast<int>(i));
    if (rulesLineShown(y, renderer.screenHeight))
      font.blitText(g.rulesTextures[i], left, y, 0, 0, 0, 1);
  }
}

// Without its menus the game cannot be played: a script that cannot be
// read, stops before its end or builds no main menu ends the game, with
// the reason where it was started.
void GameRuntime::loadMenuScene(GameApp &g) {
  renderer.setState(STATE_TEXTURE_OPTIONS, 8);
  realWidth = renderer.screenWidth;
  realHeight = renderer.screenHeight;
  renderer.screenWidth = 1024;
  renderer.screenHeight = 768;
  scene.bindRenderer(&renderer);
  std::string failure;
  forgetUnreadableModels();
  bool ran = loadMenuScript(scene, MENU_SCRIPT_PATH, MENU_TEXT_PATH, MenuScriptLimits(), &failure);
  // A widget without its model is drawn but takes no click: a menu of
  // them could be neither used nor left, so the game does not start.
  const std::string deadModel = firstUnreadableModel();
  if (!ran)
    fatalError = std::string("Couldn't build the menus from ") + MENU_SCRIPT_PATH + ": " + failure;
  else if (scene.findNodeByName(MAIN_MENU) == nullptr)
    fatalError =
        std::string("Couldn't build the menus from ") + MENU_SCRIPT_PATH + ": it makes no " + MAIN_MENU;
  else if (!deadModel.empty())
    fatalError = std::string("Couldn't build the menus from ") + MENU_SCRIPT_PATH + ": the widget model " +
                 deadModel + " cannot be read: " + firstUnreadableProblem();
  if (!fatalError.empty()) {
    std::fprintf(stderr, "%s\n", fatalError.c_str());
    g.quit = 1;
  }
  scene.sortNodes();
  scene.processEvents(0.0f);
}

void GameRuntime::finishMenuScene(GameApp &) {
  renderer.screenWidth = realWidth;
  renderer.screenHeight = realHeight;
}

// A window another program destroyed, or a quit signal, ends the game as a
// close does.
void GameRuntime::pumpEvents(GameApp &g) {
  sound.update();
  if (window.gone() || quitSignalled()) {
    SDL_Event close;
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
  }
  g.pumpEvents(events);
}

void GameRuntime::drawCursor(GameApp &g) {
  if (g.appState != MENUS && g.appState != GAME)
    return;
  renderer.setState(STATE_BLEND, 1);
  renderer.setState(STATE_ZBUFFER, 0);
  renderer.bindTexture(g.cursorTexture);
  renderer.drawQuad2D(
      ScreenRect(static_cast<float>(g.mouseX), static_cast<float>(g.mouseY), CURSOR_SIZE, CURSOR_SIZE),
      UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
  renderer.setState(STATE_BLEND, 0);
  renderer.setState(STATE_ZBUFFER, 1);
}

void GameRuntime::drawFrame(GameApp &g) {
  if (!renderer.hasDevice())
    return;
  renderer.beginFrame();
  renderer.clear();
  renderer.nearPlane = 0.01f;
  renderer.farPlane = 1000.0f;
  renderer.focalLength = static_cast<float>(renderer.screenWidth * 100 / 800);
  renderer.setState(STATE_LIGHTING, 0);
  renderer.setState(STATE_CULL, 4);
  renderer.setState(STATE_ZBUFFER, 1);
  renderer.setState(STATE_TEXTURE, 1);
  drawBackground(g);
  if (g.appState == GAME)
    drawDiceTable(g);
  if (g.appState == MENUS || g.appState == GAME)
    scene.render();
  else if (g.appState == RULES)
    drawRules(g);
  drawCursor(g);
  renderer.endFrame();
  renderer.present();
}

void GameRuntime::shutDown(GameApp &) {
  font.closeFont();
  font.clear();
  diceModel.clear();
  decorModel.clear();
  backgroundModel.clear();
  scene.clear();
  sound.stopMusicAndWait();
  sound.close();
}
