#include "game/desktop/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const STDOUT_PATH = "stdout.txt";
const char *const STDERR_PATH = "stderr.txt";

void fillClosedStandardStreams() {
  for (;;) {
    int fd = open("/dev/null", O_RDWR);
    if (fd < 0)
      return;
    if (fd > 2) {
      close(fd);
      return;
    }
  }
}

StandardStreams::StandardStreams(const char *outPath, const char *errPath)
    : out{1, -1, outPath}, err{2, -1, errPath} {
  std::fflush(stdout);
  std::fflush(stderr);
  redirect(out);
  redirect(err);
}

StandardStreams::~StandardStreams() { restore(); }

// Why the file open on fd cannot take a stream, or "" when it can: it must
// be a regular file of one name (writing through a second name would empty
// the file it shares), checked on the descriptor itself.
static std::string refusal(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0)
    return std::string("cannot be looked at: ") + std::strerror(errno);
  if (!S_ISREG(info.st_mode))
    return "is not a regular file";
  if (info.st_nlink > 1)
    return "is a link to another file";
  return "";
}

// The file is opened without following a link and without waiting (a pipe
// with no reader would block before any window), and emptied only once it
// is known to be a regular file of its own. A file that cannot take the
// stream is named in one line on the terminal; the stream stays there and
// the game goes on, for these files hold only its messages.
//
// A stream that was closed has no stream of before to keep: the file may
// then have been opened on the stream's own descriptor, and is the stream.
void StandardStreams::redirect(Stream &s) {
  struct stat before;
  bool there = lstat(s.path, &before) == 0;
  std::string problem = !there ? ""
                        : S_ISLNK(before.st_mode) ? "is a link"
                        : !S_ISREG(before.st_mode) ? "is not a regular file"
                                                   : "";
  int file = -1;
  if (problem.empty()) {
    file = open(s.path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    problem = file < 0 ? std::string(there ? "cannot be written: " : "cannot be made: ") + std::strerror(errno)
                       : refusal(file);
  }
  if (problem.empty() && (ftruncate(file, 0) != 0 || fcntl(file, F_SETFL, 0) != 0))
    problem = std::string("cannot be emptied: ") + std::strerror(errno);
  if (!problem.empty()) {
    if (file >= 0)
      close(file);
    std::fprintf(stderr, "%s %s: %s stays on the terminal\n", s.path, problem.c_str(),
                 s.fd == 1 ? "the game's output" : "the game's error output");
    std::fflush(stderr);
    return;
  }
  if (file == s.fd) {
    // As dup2 would: a program the game starts shares the stream.
    fcntl(file, F_SETFD, 0);
    s.redirected = true;
    return;
  }
  // Kept above the standard descriptors, and out of any program started.
  s.saved = fcntl(s.fd, F_DUPFD_CLOEXEC, 3);
  s.redirected = dup2(file, s.fd) == s.fd;
  if (!s.redirected && s.saved >= 0) {
    close(s.saved);
    s.saved = -1;
  }
  close(file);
}

// The file is deleted when it stayed empty, and only when the name still
// holds the file the stream went to: what took its place meanwhile (a
// link, another file) is left as it is.
void StandardStreams::putBack(Stream &s) {
  if (!s.redirected)
    return;
  struct stat written;
  bool known = fstat(s.fd, &written) == 0;
  if (s.saved >= 0) {
    dup2(s.saved, s.fd);
    close(s.saved);
  } else {
    close(s.fd);
  }
  s.saved = -1;
  s.redirected = false;
  struct stat now;
  if (known && lstat(s.path, &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == written.st_dev &&
      now.st_ino == written.st_ino && now.st_size == 0)
    unlink(s.path);
}

void StandardStreams::restore() {
  std::fflush(stdout);
  std::fflush(stderr);
  putBack(out);
  putBack(err);
}

void StandardStreams::reportFatal(const char *message) {
  if (!err.redirected) {
    std::fprintf(stderr, "%s\n", message);
    return;
  }
  if (err.saved < 0)
    return;
  // Straight to the terminal's stream: nothing is buffered there.
  std::string line = std::string(message) + "\n";
  ssize_t written = write(err.saved, line.data(), line.size());
  (void)written;
}
