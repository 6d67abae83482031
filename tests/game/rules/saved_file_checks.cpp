/*
 * Runs a save in a forked child and brings the result back, the message through a pipe and success
 * through the exit status. A second helper lists a folder's names by prefix.
 */
#include "saved_file_checks.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/rules/exception.h"

std::string saveInChild(const std::function<bool()> &prepare, const std::function<void()> &save) {
  int ends[2];
  if (pipe(ends) != 0)
    return "child failed";
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    if (!prepare())
      _exit(2);
    std::string message;
    try {
      save();
    } catch (const FileException &e) {
      message = e.getMessage();
    }
    ssize_t n = write(ends[1], message.data(), message.size());
    // _exit skips the exit handlers and the stdio buffers copied from the test program.
    _exit(n == ssize_t(message.size()) ? 0 : 1);
  }
  // The parent's writing end must be closed before the loop, or read would never reach the end of
  // the pipe.
  close(ends[1]);
  std::string message;
  char block[512];
  for (ssize_t n; (n = read(ends[0], block, sizeof block)) > 0;)
    message.append(block, size_t(n));
  close(ends[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed";
  return message;
}

std::vector<std::string> namesStartingWith(const std::string &folder, const std::string &prefix) {
  std::vector<std::string> names;
  if (DIR *d = opendir(folder.c_str())) {
    while (dirent *e = readdir(d))
      if (std::string(e->d_name).rfind(prefix, 0) == 0)
        names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}
