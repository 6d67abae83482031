/*
 * Opens and closes the log around each message, so a written line is already in the file if the
 * process stops later.
 */
#include "render/render_log.h"

#include <cstdio>

RendererLog rendererLog("torvex_log.txt");
unsigned char rendererLogEnabled = 0;

void RendererLog::write(const char *message) {
  std::FILE *f = std::fopen(path, started ? "a" : "w");
  if (!f)
    return;
  started = true;
  std::fputs(message ? message : "", f);
  std::fputc('\n', f);
  std::fclose(f);
}

void writeRendererLog(const char *message) { rendererLog.write(message); }
