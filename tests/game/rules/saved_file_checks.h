// What the tests of the settings file's save share: a save run in a child
// process, for what the test program itself must not take on (a file-size
// limit, another user's rights), and the names a save may leave.
#ifndef QUORVEL_TESTS_GAME_RULES_SAVED_FILE_CHECKS_H
#define QUORVEL_TESTS_GAME_RULES_SAVED_FILE_CHECKS_H

#include <functional>
#include <string>
#include <vector>

// Forks; the child runs prepare (which returns false when it could not
// do it), then save. The message of the FileException save raised, ""
// for none, or "child failed" when the child did not get that far.
std::string saveInChild(const std::function<bool()> &prepare, const std::function<void()> &save);

// The names in folder that start with prefix.
std::vector<std::string> namesStartingWith(const std::string &folder, const std::string &prefix);

#endif
