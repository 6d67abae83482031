// The abstract application: start-up, a frame loop until quit is set, and
// shutdown.
#ifndef QUORVEL_GAME_APPLICATION_H
#define QUORVEL_GAME_APPLICATION_H

class Application {
public:
  virtual ~Application() = default;

  virtual void init() = 0;
  virtual void shutdown() = 0;
  virtual void renderFrame() = 0;
  virtual void updateFrame() = 0;

  // init; then updateFrame and renderFrame while quit is 0 (tested before
  // the first frame); then shutdown.
  void run();

  int quit = 0;
};

#endif
