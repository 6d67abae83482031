// Where a file that is replaced whole is written: the file a chain of
// links names (so that the links stay and their target takes the new
// text), and a temporary file beside it that the text goes to first.
#ifndef QUORVEL_FILE_SAVED_FILE_H
#define QUORVEL_FILE_SAVED_FILE_H

#include <string>
#include <sys/types.h>

// The links followed at most before a chain is taken for a loop.
constexpr int SAVED_FILE_LINKS_MAX = 40;
// The free names beside a taken temporary name tried before giving up.
constexpr int SAVED_FILE_FREE_NAME_TRIES = 100;

// The path a chain of links at path ends at (path itself when it is no
// link; the end may not exist yet). "" with *problem set when the chain is
// too long or a link cannot be read.
std::string followLinks(const std::string &path, std::string *problem);

// Opens temporary for writing as a new regular file of its own, never
// through a link and never waiting on a pipe. A leftover of that name is
// removed first: a regular one (a save cut short) quietly, anything else
// (a link, a pipe, a folder) with a line in *notice. When a leftover
// cannot be removed (a folder holding files), a free name made from
// temporary is taken instead and *temporary changed to it. Whatever the
// name, the file is made with mode as open(2) makes it: the umask applies
// (0666 gives a new file what the user's umask gives). The descriptor, or
// -1 with errno set.
int openTemporary(std::string *temporary, std::string *notice, mode_t mode);

// For a save that has nothing to write: a regular file left at temporary
// by a save cut short is removed (where the folder allows), as the next
// openTemporary would; anything else there is left to the next save.
void removeLeftoverTemporary(const std::string &temporary);

#endif
