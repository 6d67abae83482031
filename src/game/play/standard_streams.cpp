/*
 * Points descriptors 1 and 2 at files until restore or destruction, keeping a duplicate of each
 * original in saved. There -1 means not redirected, so a second restore only flushes and
 * reportFatal falls back to stderr.
 */
#include "game/play/standard_streams.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const STDOUT_PATH = "stdout.txt";
const char *const STDERR_PATH = "stderr.txt";

StandardStreams::StandardStreams(const char *outPath, const char *errPath)
    : out{1, -1, outPath}, err{2, -1, errPath} {
  // Text already buffered must leave through the old descriptors, or it would end up in the files.
  std::fflush(stdout);
  std::fflush(stderr);
  redirect(out);
  redirect(err);
}

StandardStreams::~StandardStreams() { restore(); }

void StandardStreams::redirect(Stream &s) {
  int file = open(s.path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0)
    return;
  s.saved = dup(s.fd);
  if (s.saved < 0 || dup2(file, s.fd) < 0) {
    if (s.saved >= 0)
      close(s.saved);
    s.saved = -1;
  }
  close(file);
}

void StandardStreams::putBack(Stream &s) {
  if (s.saved < 0)
    return;
  dup2(s.saved, s.fd);
  close(s.saved);
  s.saved = -1;
  // A file still empty is removed, so a run that printed nothing leaves none behind.
  struct stat info;
  if (stat(s.path, &info) == 0 && info.st_size == 0)
    std::remove(s.path);
}

void StandardStreams::restore() {
  std::fflush(stdout);
  std::fflush(stderr);
  putBack(out);
  putBack(err);
}

void StandardStreams::reportFatal(const char *message) {
  if (err.saved < 0) {
    std::fprintf(stderr, "%s\n", message);
    return;
  }
  // Straight to the terminal's stream: nothing is buffered there.
  std::string line = std::string(message) + "\n";
  ssize_t written = write(err.saved, line.data(), line.size());
  (void)written;
}
