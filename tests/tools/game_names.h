// The names the game looks up in the menu scene, with the class of node
// it expects, and the names of the presses it acts on.
#ifndef QUORVEL_TESTS_TOOLS_GAME_NAMES_H
#define QUORVEL_TESTS_TOOLS_GAME_NAMES_H

#include <string>
#include <utility>
#include <vector>

// Both functions build their list afresh at each call, from a fixed part followed by loops over
// players 1 to 6 and columns 1 to 5. They share slotIds, whose order matters: the loops that make
// buttons take its first 13 entries, "1" to "PENTAL", while the loop that makes texts takes all
// 18. "BON1" and the four entries after it therefore get a text and no button. Moving an entry
// across that boundary, or inserting one before it, changes which names both lists hold.
inline const char *const slotIds[18] = {"1",      "2",    "3",     "4",     "5",     "6",
                                        "MINI",   "MAXI", "FULL",  "CARRE", "SUITE", "EIGHT",
                                        "PENTAL", "BON1", "COEF1", "TOT1",  "TOT2",  "COEF2"};

// Every name the game looks up, with the kind of node it expects.
inline std::vector<std::pair<std::string, std::string>> gameNames() {
  // Each pair is the name, then the kind. These 41 are written out because they are not built by
  // the loops below, which append 15, 48 and 185 more: 289 pairs in all.
  std::vector<std::pair<std::string, std::string>> n = {{"MENU", "Null"},
                                                        {"GAME", "Null"},
                                                        {"MENU_MAIN", ""},
                                                        {"MENU_OPTION", ""},
                                                        {"MENU_PLAYER", ""},
                                                        {"MENU_CREDIT", ""},
                                                        {"MENU_SURETOQUIT", ""},
                                                        {"MENU_PAUSE", ""},
                                                        {"MENU_ENDGAME", ""},
                                                        {"MENU_GRID", ""},
                                                        {"MENU_INTERFACE", ""},
                                                        {"CAMERA", "Camera"},
                                                        {"BUTTON_NBPLAYER", "Button"},
                                                        {"BUTTON_NBCOL", "Button"},
                                                        {"BUT_USECOEFF", "Button"},
                                                        {"TXT_USECOEFF_N", "Option"},
                                                        {"BUTTON_RESOLUTION", "Button"},
                                                        {"TXT_RESOLUTION_N", "Option"},
                                                        {"TXT_RESOLUTION_O", "Option"},
                                                        {"BUTTON_MUSIC", "Button"},
                                                        {"TXT_MUSIC_N", "Option"},
                                                        {"TXT_MUSIC_O", "Option"},
                                                        {"BUTTON_SOUND", "Button"},
                                                        {"TXT_SOUND_N", "Option"},
                                                        {"TXT_SOUND_O", "Option"},
                                                        {"BUTTON_OPTIONTOMAIN", "Button"},
                                                        {"BUTTON_TOGAME", "Button"},
                                                        {"BUTTON_YES", "Button"},
                                                        {"BUTTON_NO", "Button"},
                                                        {"BUT_PAUSE_RETURN", "Button"},
                                                        {"TXT_TOTAL", "Text"},
                                                        {"GRAPH_PHOTO_INTER", "Graphic"},
                                                        {"TXT_NAME_INTER", "Text"},
                                                        {"GRAPH_NBSHOOT_INTER", "Graphic"},
                                                        {"TXT_NBSHOOT_INTER", "Option"},
                                                        {"BUT_NXTSHOOT", "Button"},
                                                        {"GRA_NXTSHOOTN", "Graphic"},
                                                        {"GRA_NXTSHOOTO", "Graphic"},
                                                        {"GRAPH_INTERF_TEXT", "Option"},
                                                        {"GRAPH_AUTOMATIC", "Graphic"},
                                                        {"BUT_INTERNAL", "Button"}};
  // "PLAY" gives BUTTON_PLAY, TXT_PLAY_N and TXT_PLAY_O. The explicit std::string is needed
  // because key is a plain pointer, and two character pointers cannot be added.
  for (const char *key : {"PLAY", "RULE", "OPTION", "CREDIT", "QUIT"}) {
    n.push_back({std::string("BUTTON_") + key, "Button"});
    n.push_back({std::string("TXT_") + key + "_N", ""});
    n.push_back({std::string("TXT_") + key + "_O", ""});
  }
  // Numbers in the names start at 1, so k runs from 1 to 6 and is used as it is. Eight names a
  // player make 48.
  for (int k = 1; k <= 6; k++) {
    std::string s = std::to_string(k);
    n.push_back({"SUB_PLAYER" + s, ""});
    n.push_back({"TXT_PLAYER" + s, "Text"});
    n.push_back({"BUTTON_PLAYER" + s, "Button"});
    n.push_back({"OPT_PLAYER" + s, "Option"});
    n.push_back({"BUTTON_CONTROL" + s, "Button"});
    n.push_back({"GRAPH_PHOTO" + s, "Graphic"});
    n.push_back({"TXT_RESPLAYER" + s, "Text"});
    n.push_back({"TXT_SCOREPLAYER" + s, "Text"});
  }
  // A column adds 37 names: six of its own, 18 texts and 13 buttons.
  for (int c = 1; c <= 5; c++) {
    std::string s = std::to_string(c);
    n.push_back({"SUB_COL" + s, "Option"});
    n.push_back({"OPT_SUBCOL" + s, "Option"});
    n.push_back({"BUT_SUBCOL" + s, "Button"});
    n.push_back({"OPT_COL" + s, "Option"});
    n.push_back({"GRID_MAINCOL" + s, "Graphic"});
    n.push_back({"GRID_COL" + s, "Graphic"});
    // With c = 2, i = 12 gives TXT_COL2_PENTAL and i = 13 gives TXT_COL2_BON1; only the first has
    // a BUT_ counterpart.
    for (int i = 0; i < 18; i++)
      n.push_back({"TXT_COL" + s + "_" + slotIds[i], "Text"});
    // The bound 13 is repeated in storedNames(), so a change to which slots have a button must be
    // made in both loops and agree with the order of slotIds.
    for (int i = 0; i < 13; i++)
      n.push_back({"BUT_COL" + s + "_" + slotIds[i], "Button"});
  }
  return n;
}

// Every name whose stored press the game acts on.
inline std::vector<std::string> storedNames() {
  // Names alone, without a kind: 15 here, 18 for the players and 70 for the columns, 103 in all.
  std::vector<std::string> n = {
      "BUTTON_NBPLAYER", "BUTTON_NBCOL",        "BUTTON_RULE",      "BUTTON_CREDIT",     "BUT_USECOEFF",
      "BUTTON_YES",      "BUTTON_NO",           "BUTTON_TOGAME",    "BUTTON_RESOLUTION", "BUTTON_MUSIC",
      "BUTTON_SOUND",    "BUTTON_OPTIONTOMAIN", "BUT_PAUSE_RETURN", "BUTTON_PAUSE_QUIT", "BUT_NXTSHOOT"};
  // Grouped by player: BUTTON_PLAYER1, BUTTON_CONTROL1 and GRAPH_PHOTO1 come before any name of
  // player 2.
  for (int k = 1; k <= 6; k++)
    for (const char *p : {"BUTTON_PLAYER", "BUTTON_CONTROL", "GRAPH_PHOTO"})
      n.push_back(p + std::to_string(k));
  // Only 14 of a column's names belong here, its BUT_SUBCOL and the 13 slot buttons; c = 3 with i
  // = 8 gives BUT_COL3_FULL.
  for (int c = 1; c <= 5; c++) {
    n.push_back("BUT_SUBCOL" + std::to_string(c));
    for (int i = 0; i < 13; i++)
      n.push_back("BUT_COL" + std::to_string(c) + "_" + slotIds[i]);
  }
  return n;
}

#endif
