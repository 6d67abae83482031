// The English texts of the menu script's nodes, in the order of menu.txt:
// one entry per text, several entries of one option name being its choices.
#ifndef QUORVEL_TOOLS_MENU_TEXTS_H
#define QUORVEL_TOOLS_MENU_TEXTS_H

#include <string>
#include <utility>
#include <vector>

std::vector<std::pair<std::string, std::string>> menuTexts();

#endif
