// The platform the game runs on: SDL for the window, the clock and the
// events, the renderer, the physics world with the five dice, the menu
// scene and the sound. It starts them in the order the game needs,
// draws each frame and releases them at the end.
#ifndef QUORVEL_GAME_GAME_RUNTIME_H
#define QUORVEL_GAME_GAME_RUNTIME_H

#include <memory>
#include <string>

#include "game/rules/dice_throw.h"
#include "game/rules/game_app.h"
#include "game/binding/physics_dice_world.h"
#include "game/binding/scene_input.h"
#include "game/binding/scene_widgets.h"
#include "game/binding/sdl_events.h"
#include "game/binding/sound_manager.h"
#include "game/desktop/game_display.h"
#include "game/desktop/window_watch.h"
#include "physics/physics_world.h"
#include "render/model/scene_model.h"
#include "render/renderer.h"
#include "render/text/text_atlas.h"
#include "scene/menu_scene.h"

extern const char *const WINDOW_CAPTION;
extern const char *const FONT_PATH;

class GameRuntime : public GamePlatform {
public:
  // Binds itself and its subsystems into game.
  explicit GameRuntime(GameApp &game);
  // Unbinds them, releases the renderer and quits SDL.
  ~GameRuntime() override;
  GameRuntime(const GameRuntime &) = delete;
  GameRuntime &operator=(const GameRuntime &) = delete;

  unsigned ticks() override;
  void startUp(GameApp &game) override;
  bool setVideoMode(int width, int height) override;
  void pumpEvents(GameApp &game) override;
  void drawFrame(GameApp &game) override;
  void shutDown(GameApp &game) override;
  bool screenSize(int &width, int &height) override;
  void loadMenuScene(GameApp &game) override;
  void finishMenuScene(GameApp &game) override;
  void renderRulesLines(GameApp &game) override;

  // Why the game cannot go on, once start-up found out; "" while it can.
  std::string fatalError;
  // The logo and title picture before the first menu; the benchmarks and
  // the screen tests go straight to the menus.
  bool playsIntro = true;

  // The scene as the dice-table benchmark reads it, to draw it again
  // without the game: the widgets over the table and the dice.
  MenuScene &menuScene() { return scene; }
  const DiceThrow &diceThrow() const { return dice; }

private:
  bool startSdl();
  bool openWindow(int width, int height);
  bool openOfferedWindow(int width, int height);
  void sayModeInUse(int width, int height);
  void loadImages(GameApp &game);
  bool loadModels();
  bool openFont();
  void drawCursor(GameApp &game);
  void drawRules(GameApp &game);
  void drawRulesShade();
  int rulesTextLeft() const;
  // dice_table_draw.cpp
  void setTableLights();
  void drawBackground(GameApp &game);
  void recordPickRays();
  void drawShadows(GameApp &game);
  void drawDice(GameApp &game);
  void drawOrbitView(GameApp &game);
  void drawFixedView(GameApp &game);
  void drawTray(GameApp &game);
  void drawDiceTable(GameApp &game);

  GameApp &game;
  std::unique_ptr<Renderer> ownedRenderer = createRenderer();
  Renderer &renderer = *ownedRenderer;
  std::unique_ptr<PhysicsWorld> world;
  PhysicsDiceWorld diceWorld;
  DiceThrow dice;
  MenuScene scene;
  SceneWidgetBinding widgets;
  SceneInputBinding input;
  SdlEventSource events;
  GameDisplay xServer;  // our own connection, shared by the screen wait and the watch
  WindowWatch window{xServer};
  SoundManager &sound;
  TextAtlas font;  // the rules screen's
  SceneModel decorModel, backgroundModel, diceModel;
  TextureId portraitSlots[10] = {};
  bool sdlStarted = false;
  int realWidth = 0, realHeight = 0;        // the renderer's size while menus are built
  int rulesWidth = 0, rulesLineHeight = 0;  // of the widest and tallest rules line
  // The camera matrix each view leaves for the next frame's background.
  Matrix4 scratch;
};

// The start-up intro before the first menu: the logo while the game state
// is STARTUP, then the title picture; the state is MENUS after it.
void runStartupIntro(Renderer &renderer, int *appState);

#endif
