// Recording stand-ins for the scene's widgets and the dice table, so that
// tests drive whole games with given dice.
#ifndef QUORVEL_TESTS_GAME_GAME_FAKES_H
#define QUORVEL_TESTS_GAME_GAME_FAKES_H

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "game/rules/game_app.h"

// One record serves every kind of widget. A name seen for the first time starts hidden, inactive,
// without text and with all three colours at 1.
struct FakeWidget {
  bool visible = false;
  bool active = false;
  std::u16string text;
  int choice = 0;
  int nbChar = 0;
  TextureId texture = 0;
  float red = 1.0f, green = 1.0f, blue = 1.0f;
  float x = 0.0f;
};

// The game and the test look at the same map, keyed by widget name. The overridden calls and
// operator[] add a default record for an unknown name, while the const readers go through find and
// add nothing.
class FakeWidgets : public SceneWidgets {
public:
  std::map<std::string, FakeWidget> nodes;
  std::deque<std::string> messages;

  FakeWidget &operator[](const std::string &name) { return nodes[name]; }
  bool visible(const std::string &name) const { return find(name).visible; }
  bool active(const std::string &name) const { return find(name).active; }
  // Each UTF-16 unit is narrowed to one char, so only ASCII text comes back unchanged.
  std::string text(const std::string &name) const {
    const std::u16string &t = find(name).text;
    return std::string(t.begin(), t.end());
  }
  int choice(const std::string &name) const { return find(name).choice; }

  void setNodeVisible(const char *name, bool on) override { nodes[name].visible = on; }
  void setNodeActive(const char *name, bool on) override { nodes[name].active = on; }
  void setNodeText(const char *name, const std::u16string &t) override { nodes[name].text = t; }
  std::u16string nodeText(const char *name) override { return nodes[name].text; }
  void setNbChar(const char *name, int count) override { nodes[name].nbChar = count; }
  void selectChoice(const char *name, int choice) override { nodes[name].choice = choice; }
  // Answers with the number that selectChoice or the test stored; the widget's text plays no part.
  int indexOfCurrentText(const char *name) override { return nodes[name].choice; }
  TextureId stateTexture(const char *name) override { return nodes[name].texture; }
  void setStateTextures(const char *name, TextureId id) override { nodes[name].texture = id; }
  void setNodeColor(const char *name, float r, float g, float b) override {
    FakeWidget &w = nodes[name];
    w.red = r;
    w.green = g;
    w.blue = b;
  }
  float worldColorRed(const char *name) override { return nodes[name].red; }
  void setNodeX(const char *name, float x) override { nodes[name].x = x; }
  // Messages come out in the order they were pressed. On an empty queue name is left as it was.
  bool popStoredMessage(std::string &name) override {
    if (messages.empty())
      return false;
    name = messages.front();
    messages.pop_front();
    return true;
  }

private:
  const FakeWidget &find(const std::string &name) const {
    // Static because find returns a reference, which must outlive the call.
    static const FakeWidget none;
    auto it = nodes.find(name);
    return it == nodes.end() ? none : it->second;
  }
};

// Dice that land at once on the faces the test gives.
class ScriptedDice : public DiceTable {
public:
  std::deque<std::vector<int>> throws;  // five faces per throw
  bool inHand = false;
  int thrown[DICE_COUNT] = {};  // the dice of the last prepared throw
  int prepared = 0;
  // The pick methods answer these whatever point is clicked, so a test sets the die before it
  // clicks.
  int pickScene = -1, pickTray = -1;

  // Without fiveDiceMode only die 0 can be thrown: a toThrow of {1, 1, 1, 1, 1} is recorded as {1,
  // 0, 0, 0, 0}.
  void prepareThrow(const int toThrow[DICE_COUNT], int fiveDiceMode) override {
    for (int d = 0; d < DICE_COUNT; ++d)
      thrown[d] = toThrow[d] && (d == 0 || fiveDiceMode);
    inHand = true;
    ++prepared;
  }
  bool diceInHand() override { return inHand; }
  void releaseDice() override { inHand = false; }
  // Each read uses up one entry, and faces are taken by die number, so an entry needs all five
  // even when fewer dice are thrown. With toThrow {1, 0, 0, 0, 1} and {2, 3, 3, 3, 6} queued,
  // faces[0] becomes 2, faces[4] becomes 6 and the rest stay. With nothing queued no face changes.
  void readDiceFaces(int faces[DICE_COUNT], const int toThrow[DICE_COUNT]) override {
    if (throws.empty())
      return;
    std::vector<int> next = throws.front();
    throws.pop_front();
    for (int d = 0; d < DICE_COUNT; ++d)
      if (toThrow[d])
        faces[d] = next[d];
  }
  int pickDieInScene(int, int) override { return pickScene; }
  int pickDieInTray(int, int) override { return pickTray; }
};

// A game bound to the fakes, its configuration in a scratch file.
struct GameFixture {
  // The fixture owns the scratch file and the game. The destructor's body deletes the game before
  // the members go, so the widgets and dice it is bound to outlive it.
  std::string path;
  FakeWidgets widgets;
  ScriptedDice dice;
  GameApp *game = nullptr;

  GameFixture();
  ~GameFixture();

  // Starts a game of human players as the start button does.
  void start(int players, std::vector<int> kinds, int coefficients);
  // Click, then (dice still) click again to read the faces.
  void throwDice(std::vector<int> faces);
  void press(const std::string &name);
  void click() { game->onGameClick(); }
  int cell(int player, int column, int slot) const {
    return game->players[player].columns[column].slots[slot];
  }
};

#endif
