// An X server of the test's own (Xvfb), for tests that run several games
// side by side: synthetic input goes to the window under the pointer, so
// each game driven at a time needs a server of its own. Stopped when the
// object goes.
#ifndef QUORVEL_TESTS_GAME_PRIVATE_SERVER_H
#define QUORVEL_TESTS_GAME_PRIVATE_SERVER_H

#include <string>
#include <sys/types.h>

class PrivateServer {
public:
  // screen as Xvfb takes it: "800x600x24".
  explicit PrivateServer(const char *screen);
  ~PrivateServer();
  PrivateServer(const PrivateServer &) = delete;
  PrivateServer &operator=(const PrivateServer &) = delete;

  // ":N", or "" when the server did not start.
  const std::string &display() const { return name; }
  // Ends the server with sig (SIGTERM: as it ends itself; SIGKILL: as a
  // crash) and waits for its end.
  void stop(int sig);

private:
  pid_t pid = -1;
  std::string name;
};

#endif
