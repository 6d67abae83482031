/*
 * Collects the name and text pairs that menuTexts() hands out, by passing one vector through four
 * functions that only append to it. The order of the calls and of the statements inside them is
 * therefore the order of the result, and moving a line moves its entries. A name given several
 * texts gets that many neighbouring pairs, and a text is identified by its position among them.
 */
#include "gen/menu_texts.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Each text is copied into a std::string before add returns, so a caller may pass a pointer into a
// temporary string.
void add(Entries &e, const std::string &name, std::initializer_list<const char *> texts) {
  for (const char *t : texts)
    e.push_back({name, t});
}

std::string num(int n) { return std::to_string(n); }

void mainAndOptions(Entries &e) {
  add(e, "TXT_MAIN_TITLE", {"3D Quorvel Tavelorn"});
  const char *keys[] = {"PLAY", "RULE", "OPTION", "CREDIT", "QUIT"};
  const char *labels[] = {"Play", "Rules", "Options", "Credits", "Quit"};
  // keys and labels run in parallel: i = 2 gives TXT_OPTION_N and TXT_OPTION_O, both reading
  // "Options".
  for (int i = 0; i < 5; i++) {
    add(e, std::string("TXT_") + keys[i] + "_N", {labels[i]});
    add(e, std::string("TXT_") + keys[i] + "_O", {labels[i]});
  }
  add(e, "TXT_OPTION_TITLE", {"Options"});
  // The suffix is the outer loop, so all three _N names come before the first _O name.
  for (const char *suffix : {"_N", "_O"}) {
    add(e, std::string("TXT_RESOLUTION") + suffix,
        {"Screen 800 x 600", "Screen 1024 x 768", "Screen 1280 x 1024"});
    add(e, std::string("TXT_MUSIC") + suffix, {"Music: on", "Music: off"});
    add(e, std::string("TXT_SOUND") + suffix, {"Sound: on", "Sound: off"});
  }
  add(e, "BUTTON_OPTIONTOMAIN", {"Back"});
}

void newGame(Entries &e) {
  add(e, "TXT_PLAYER_TITLE", {"New game"});
  add(e, "TXT_NBPLAYER_LABEL", {"Players"});
  add(e, "TXT_NBCOL_LABEL", {"Columns"});
  const char *names[] = {"Ada", "Basil", "Cleo", "Dorian", "Edith", "Felix"};
  for (int k = 1; k <= 6; k++) {
    // The temporary string lives until the end of this full statement, which is long enough for
    // add to copy it.
    add(e, "TXT_PLAYER_LABEL" + num(k), {("Player " + num(k)).c_str()});
    add(e, "TXT_PLAYER" + num(k), {names[k - 1]});
    add(e, "OPT_PLAYER" + num(k), {"Human", "Computer"});
  }
  for (int k = 1; k <= 5; k++) {
    // One choice per column kind, shifted by one: the game selects kind + 1.
    std::string title = "Column " + num(k);
    // Counting the five choices of OPT_SUBCOL from 0, kind + 1 runs from 1 to 5, so six equal
    // titles are needed to make index 5 exist.
    for (int i = 0; i < 6; i++)
      add(e, "SUB_COL" + num(k), {title.c_str()});
    add(e, "OPT_SUBCOL" + num(k), {"First throw", "Announced", "Top down", "Bottom up", "Free"});
  }
  add(e, "TXT_USECOEFF_N", {"Coefficients: off", "Coefficients: on"});
  add(e, "BUTTON_PLAYERTOMAIN", {"Back"});
  add(e, "BUTTON_TOGAME", {"Start"});
}

void smallMenus(Entries &e) {
  add(e, "TXT_CREDIT_TITLE", {"Credits"});
  const char *credits[] = {"3D Quorvel Tavelorn",        "A dice game for one to six players",
                           "Code, rules and physics",    "The Quorvel team",
                           "Pictures, models and music", "Made by the game's own generator",
                           "Font: DejaVu Sans"};
  // The bound must match the length of credits; the names count from 1, so credits[0] becomes
  // TXT_CREDIT_LINE1.
  for (int i = 0; i < 7; i++)
    add(e, "TXT_CREDIT_LINE" + num(i + 1), {credits[i]});
  add(e, "TXT_CREDIT_HINT", {"Click or press Escape to return"});
  add(e, "TXT_QUIT_QUESTION", {"Quit the game?"});
  add(e, "BUTTON_YES", {"Yes"});
  add(e, "BUTTON_NO", {"No"});
  add(e, "TXT_PAUSE_TITLE", {"Game paused"});
  add(e, "BUT_PAUSE_RETURN", {"Resume"});
  add(e, "BUTTON_PAUSE_QUIT", {"Quit"});
  add(e, "TXT_END_TITLE", {"Results"});
  for (int k = 1; k <= 6; k++) {
    // A single space still makes an entry, so the name is present in the list although its text
    // looks blank.
    add(e, "TXT_RESPLAYER" + num(k), {" "});
    add(e, "TXT_SCOREPLAYER" + num(k), {" "});
  }
  add(e, "BUTTON_ENDGAME_OK", {"Main menu"});
}

void inGame(Entries &e) {
  const char *slots[] = {"COEF1", "1",    "2",    "3",     "4",     "5",     "6",      "TOT1", "BON1",
                         "MINI",  "MAXI", "FULL", "CARRE", "SUITE", "EIGHT", "PENTAL", "TOT2", "COEF2"};
  const char *labels[] = {"Coefficient", "Ones",        "Twos",  "Threes", "Fours",       "Fives",
                          "Sixes",       "Upper total", "Bonus", "Mini",   "Maxi",        "Full house",
                          "Four alike",  "Straight",    "Eight", "Pental", "Lower total", "Coefficient"};
  // slots and labels must keep the same order and length: r = 12 pairs GRID_LABEL_CARRE with "Four
  // alike".
  for (int r = 0; r < 18; r++)
    add(e, std::string("GRID_LABEL_") + slots[r], {labels[r]});
  add(e, "GRID_LABEL_TOTAL", {"Total"});
  for (int c = 1; c <= 5; c++) {
    add(e, "OPT_COL" + num(c), {"1st", "Ann", "Down", "Up", "Free"});
    // The same slots array names the cells, so labels and cells share their suffixes, as in
    // GRID_LABEL_FULL and TXT_COL1_FULL.
    for (const char *slot : slots)
      add(e, "TXT_COL" + num(c) + "_" + slot, {" "});
  }
  add(e, "TXT_TOTAL", {" "});
  add(e, "TXT_NAME_INTER", {" "});
  // The position equals the number of throws left, 0 to 3, so these texts must not be reordered.
  add(e, "TXT_NBSHOOT_INTER", {"No throw left", "1 throw left", "2 throws left", "3 throws left"});
  add(e, "GRA_NXTSHOOTN", {"Throw again"});
  add(e, "GRA_NXTSHOOTO", {"Throw again"});
  add(e, "GRAPH_INTERF_TEXT",
      {"One die per column sets its coefficient", "Announce a cell, or score now",
       "No throw left: choose a cell", "Click a cell to announce it"});
  add(e, "GRAPH_AUTOMATIC", {"The computer is playing"});
}

}  // namespace

std::vector<std::pair<std::string, std::string>> menuTexts() {
  Entries e;
  mainAndOptions(e);
  newGame(e);
  smallMenus(e);
  inGame(e);
  return e;
}
