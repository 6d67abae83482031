// The messages of one script run: a few of each kind in full, the rest
// counted, so that a script repeating a mistake in a loop writes a few
// lines and not the disk full.
#include <cstdarg>
#include <cstdio>

#include "scene/menu_script_run.h"

void MenuScriptRun::report(ScriptMessage kind, const char *format, ...) {
  int &shown = messagesShown[static_cast<int>(kind)];
  if (shown >= MENU_SCRIPT_MESSAGES_PER_KIND) {
    messagesDropped++;
    return;
  }
  shown++;
  char text[400];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  fprintf(stderr, "Menu script \"%s\": %s\n", scriptPath, text);
}

void MenuScriptRun::reportDropped() {
  if (messagesDropped > 0)
    fprintf(stderr, "Menu script \"%s\": %lld further messages not shown\n", scriptPath, messagesDropped);
  messagesDropped = 0;
}
