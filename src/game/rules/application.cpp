/*
 * Drives the frame loop; quit set in updateFrame still renders that frame.
 */
#include "game/rules/application.h"

void Application::run() {
  init();
  while (quit == 0) {
    updateFrame();
    renderFrame();
  }
  shutdown();
}
