// The program's standard output and error sent to two files in the
// working directory while it runs, each deleted at the end when nothing
// was written to it. Messages that must be seen even so (why the game
// could not start) also go to the error stream it had before.
#ifndef QUORVEL_GAME_STANDARD_STREAMS_H
#define QUORVEL_GAME_STANDARD_STREAMS_H

extern const char *const STDOUT_PATH;
extern const char *const STDERR_PATH;

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (a
// launcher's 2>&-). Called before anything opens a file: a file or the X
// connection opened there would take the stream's output, or be closed
// as the stream when the stream is redirected.
void fillClosedStandardStreams();

class StandardStreams {
public:
  // A file that cannot be made, or is not a regular file of its own (a
  // link, a pipe, a folder), leaves its stream as it was and is named in
  // one line on the error stream; it is never written or emptied.
  StandardStreams(const char *outPath = STDOUT_PATH, const char *errPath = STDERR_PATH);
  // Puts the streams back and deletes the files that stayed empty (only
  // the files it made: a link put in a file's place is left alone).
  ~StandardStreams();
  StandardStreams(const StandardStreams &) = delete;
  StandardStreams &operator=(const StandardStreams &) = delete;

  void restore();
  // One line, already written to the error file, shown on the error
  // stream of before too.
  void reportFatal(const char *message);

private:
  struct Stream {
    int fd;          // 1 or 2
    int saved = -1;  // the stream of before, while redirected (-1: it was closed)
    const char *path;
    bool redirected = false;
  };
  void redirect(Stream &s);
  void putBack(Stream &s);
  Stream out, err;
};

#endif
