// The game's one application object: its settings, the players and their
// grids, and the state of the current turn, with the operations that set up
// a game, run its turns and show its results. The rest of the program (the
// menu scene's widgets, the dice on the table, the platform around the
// frame loop) is reached through the interfaces of game_services.h.
#ifndef QUORVEL_GAME_GAME_APP_H
#define QUORVEL_GAME_GAME_APP_H

#include <string>
#include <vector>

#include "game/rules/application.h"
#include "game/rules/computer_player.h"
#include "game/rules/config_file.h"
#include "game/rules/game_input.h"
#include "game/rules/game_services.h"
#include "game/rules/rules_text.h"
#include "game/rules/score_grid.h"
#include "game/rules/sound_player.h"
#include "math/vector.h"

enum AppState : int { STARTUP = 0, MENUS = 1, GAME = 2, RULES = 4 };

enum TurnPhase : int { ROLLING = 0, MESSAGE = 1, CHOOSING = 2, COEFFICIENTS_DONE = 3 };

// Choices of GRAPH_INTERF_TEXT, the turn messages.
enum TurnMessage : int {
  MESSAGE_COEFFICIENTS = 0,  // a game with coefficient rolls starts
  MESSAGE_ANNOUNCE = 1,      // first throw while an announced column is open
  MESSAGE_NO_THROW_LEFT = 2,
  MESSAGE_ANNOUNCE_ONLY = 3  // the same when only announced cells can be chosen
};

// The settings (screen size, music, sound, players, coefficients, columns,
// their kinds and who controls each player) are the ConfigValues base: one
// record, with its defaults, that the configuration file reads and writes.
class GameApp : public Application, public ConfigValues {
public:
  // Sets the defaults and reads the configuration file at configPath. A
  // file that cannot be read leaves the defaults and its message in
  // startupError: no exception leaves the constructor.
  explicit GameApp(const char *configPath = CONFIG_PATH);
  // Writes the configuration back (saveConfigOnce), then shuts down; never
  // throws.
  ~GameApp() override;

  GameApp(const GameApp &) = delete;
  GameApp &operator=(const GameApp &) = delete;

  // The subsystems the game talks to; null keeps the do-nothing default.
  void bindServices(SceneWidgets *widgets, DiceTable *table, GamePlatform *platform);
  void bindSound(SoundPlayer *sound);

  void init() override;
  void shutdown() override;
  void renderFrame() override;
  void updateFrame() override;
  // Opens the configured video mode; where the display gives another that
  // the options offer, the settings take it.
  virtual void applyVideoMode();

  // Configuration file. loadConfig replaces out-of-range values by their
  // defaults; both raise FileException when the file cannot be opened.
  void loadConfig();
  void saveConfig();
  // Saves the settings the first time it is called, unless they could not
  // be read (a file that holds them already is left untouched); false,
  // with the reason on standard error, when the save failed (the file is
  // then as it was).
  bool saveConfigOnce();
  const ConfigValues &settings() const { return *this; }
  ConfigValues &settings() { return *this; }

  // Score grid (of the current player).
  int scoreCategory(int index) const;
  void collectLegalMoves(std::vector<LegalMove> &moves) const;
  void showMovePreviews();
  void disableGridButtons();
  void refreshGridTexts();
  void updateTotals();
  void rollCoefficient();

  // Turns.
  void startNewGame();
  void nextPlayer();
  void onGameClick();
  void refreshTurnPanel();
  void showResults();
  // Pops the stored messages and acts on them, then runs the scene.
  void handleGuiActions(float dt);
  // One in-game button message of a human player.
  void onGameMessage(const std::string &name);
  // One widget message of the menus.
  void onMenuMessage(const std::string &name);

  // Menus: arranges the widgets the script built for the settings, once
  // at start-up.
  void buildMenus();
  // Reads and wraps the rules text (a missing file gives no lines).
  void loadRules();
  // The size the picture is really drawn at: the renderer's, or the
  // configured one when nothing draws.
  void drawnScreenSize(int &width, int &height);

  // The dice (through the dice table).
  void prepareThrow();
  void stepDice(float dt);

  bool currentPlayerIsHuman() const;
  bool furtherThrowAllowed() const;

  // The computer player: one step of its turn per frame, on its timer.
  void playComputerTurn(float dt);

  // Input: drains the event source, handling each event by the state.
  void pumpEvents(EventSource &events);
  // One event; true when it stops the pump (the rest waits a frame).
  bool handleEvent(const InputEvent &event);
  void bindInput(SceneInput *input);

  // The game's state; the settings are the base record.
  char menuToRestore[64] = {};
  int appState = STARTUP;
  int turnPhase = ROLLING;
  int fiveDiceMode = 0;
  int gameOver = 0;
  int currentPlayer = 0;
  int throwsLeft = 0;
  TextureId *portraits = nullptr;
  int portraitCount = 0;
  TextureId digitImages[7] = {};  // [1..6]
  PlayerRecord players[MAX_PLAYERS];
  int internalButtonFlag = 0;
  int announcedColumn = 0, announcedCategory = 0;
  int turnDone = 0;
  int diceFaces[DICE_COUNT] = {};
  int kept[DICE_COUNT] = {};
  TextureId faceImages[7] = {};  // [1..6]
  int toThrow[DICE_COUNT] = {};
  float computerDelay = 2000.0f;
  Vector3 cameraEye;
  Vector3 cameraTarget;
  float cameraElevation = 0.0f, cameraAzimuth = 0.0f;
  int mouseX = 0, mouseY = 0;
  int buttonHeld[3] = {};
  TextureId cursorTexture = 0;
  std::vector<LegalMove> legalMoves;
  int creditsShown = 0;
  // The rules screen: the wrapped lines, the atlas entry of each once
  // rendered, the y of line 0.
  std::vector<std::u16string> rulesLines;
  std::vector<int> rulesTextures;
  int rulesScroll = 100;
  int rulesLineCount = 0;
  std::string rulesPath = RULES_PATH;
  // The video mode last asked for (0 before the first).
  int requestedWidth = 0, requestedHeight = 0;
  // Turns the computer ended with a 0 in the first empty cell because no
  // legal move was left.
  int computerGiveUps = 0;

  // Frame clock and timers.
  unsigned lastTicks = 0;
  unsigned totalMs = 0;
  float backgroundAngle = 0.0f;
  float computerTimer = 0.0f;

  // The configuration file's path and, when it could not be read at
  // construction, the exception's message.
  std::string configPath;
  std::string startupError;
  // When the file held fewer than all the settings, one line saying so,
  // and one more line for each value it held out of its range; for the
  // caller to show. Lines are parted by '\n', with none after the last.
  std::string configNotice;
  bool configSaved = false;
  // Where the results of a finished game are written ("" for nowhere).
  std::string resultsPath;

private:
  PlayerRecord &player() { return players[currentPlayer]; }
  TurnView turnView() const;
  void readPlayersFromMenus();
  void clearScoreGrids();
  void showGridColumns();
  void colourGridHeaders();
  void onRollingClick();
  bool columnNeedsNoThrow(int column) const;
  void hideNextThrowControls();
  // "Throw again" shown and active exactly while a click on it throws
  // (furtherThrowAllowed).
  void showThrowAgainWhenItActs();
  void takeGameClick();
  void onGridButton(const LegalMove &move);
  void throwAgain();
  ComputerView computerView() const;
  void computerThrow();
  void computerDecides();
  void computerScores(const LegalMove &move);
  void computerGivesUp();
  bool onlyAnnouncedMoves() const;
  bool handleMenuEvent(const InputEvent &event);
  void handleGameEvent(const InputEvent &event);
  void handleRulesEvent(const InputEvent &event);
  void escapeInMenus(bool &stop);
  // The menu that No in the quit confirmation shows again.
  void rememberMenu(const char *menu);
  void closeCredits();
  void placeMainMenu();
  void showPlayerCount();
  void showColumnCount();
  void layoutPlayerSlots();
  void anchorPanels();
  void selectResolutionLabels();
  void selectSwitchLabels();
  void dealPortraits();
  void stepPortrait(int player);
  void leaveOptions();
  bool onNumberedMenuMessage(const std::string &name);

  // Whether showThrowAgainWhenItActs last showed the button.
  bool throwAgainShown = false;
  SceneWidgets *widgets;
  DiceTable *table;
  GamePlatform *platform;
  SceneInput *input;
  SoundPlayer *sound;
};

// Whether the options' resolution switch offers a screen width.
bool resolutionOffered(int width);
// The screen sizes the switch offers, largest first.
struct ScreenSize {
  int width, height;
};
std::vector<ScreenSize> offeredResolutionsLargestFirst();

// Runs the application; when its configuration could not be read, prints
// the message on standard error and returns 1 without starting.
int runGameApp(GameApp &app);

// Splits a grid-button name "BUT_COL" + column + "_" + category id into the
// 0-based column (1..5 in the name) and the category; false otherwise.
bool parseGridButtonName(const std::string &name, int &column, int &category);

#endif
