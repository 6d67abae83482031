#include "file/saved_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The folder part of path ("" for a bare name), with its slash.
static std::string folderWithSlash(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string followLinks(const std::string &path, std::string *problem) {
  std::string at = path;
  for (int followed = 0; followed <= SAVED_FILE_LINKS_MAX; ++followed) {
    struct stat info;
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return at;
    char target[4096];
    ssize_t n = readlink(at.c_str(), target, sizeof target);
    if (n < 0 || size_t(n) >= sizeof target) {
      *problem = "cannot read the link " + at;
      return "";
    }
    // A relative target is relative to the folder the link is in.
    std::string next(target, size_t(n));
    at = next[0] == '/' ? next : folderWithSlash(at) + next;
  }
  *problem = path + " is a chain of more than " + std::to_string(SAVED_FILE_LINKS_MAX) + " links";
  return "";
}

static const char *kindOf(mode_t mode) {
  if (S_ISLNK(mode))
    return "a link";
  if (S_ISDIR(mode))
    return "a folder";
  if (S_ISFIFO(mode))
    return "a pipe";
  return "not a regular file";
}

static int openNew(const std::string &path, mode_t mode) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
}

// A free name beside temporary ("<temporary>.<pid>.<n>"), made as openNew
// makes one, so that the umask applies to it as to the first name (a
// mkstemp file is 0600 whatever the umask).
static int openBeside(std::string *temporary, mode_t mode) {
  const std::string stem = *temporary + "." + std::to_string(getpid()) + ".";
  for (int n = 0; n < SAVED_FILE_FREE_NAME_TRIES; ++n) {
    std::string name = stem + std::to_string(n);
    int fd = openNew(name, mode);
    if (fd >= 0)
      *temporary = name;
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;  // errno is EEXIST
}

int openTemporary(std::string *temporary, std::string *notice, mode_t mode) {
  int fd = openNew(*temporary, mode);
  if (fd >= 0 || errno != EEXIST)
    return fd;
  // The name is the saver's own: what is left there is from a save cut
  // short, or was put there by someone else. It is removed, never written
  // through (a regular file may be a hard link to another).
  struct stat info;
  if (lstat(temporary->c_str(), &info) == 0) {
    bool folder = S_ISDIR(info.st_mode);
    bool removed = (folder ? rmdir(temporary->c_str()) : unlink(temporary->c_str())) == 0;
    if (!S_ISREG(info.st_mode))
      *notice = *temporary + " was " + kindOf(info.st_mode) + " left from before: " +
                (removed ? "removed" : "kept, and another temporary name used");
    if (removed) {
      fd = openNew(*temporary, mode);
      if (fd >= 0 || errno != EEXIST)
        return fd;
    }
  }
  // Still taken: a free name beside it.
  return openBeside(temporary, mode);
}

void removeLeftoverTemporary(const std::string &temporary) {
  struct stat info;
  if (lstat(temporary.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    unlink(temporary.c_str());
}
