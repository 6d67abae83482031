// The engine log, one line per message. The first message of a run
// replaces what the file held; later ones are appended.
#ifndef QUORVEL_RENDER_RENDER_LOG_H
#define QUORVEL_RENDER_RENDER_LOG_H

class RendererLog {
public:
  explicit RendererLog(const char *path) : path(path) {}
  // Writes the message and a line feed; when the file cannot be opened
  // nothing is written, and the next message tries again (still replacing
  // the old content if nothing was written yet).
  void write(const char *message);

  const char *path;
  bool started = false;
};

// The log of the process, "torvex_log.txt" in the working directory, and its
// switch (off at start); only the shader loader writes, when the switch is on.
extern RendererLog rendererLog;
extern unsigned char rendererLogEnabled;
void writeRendererLog(const char *message);

#endif
