#include "private_server.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// How long a loaded machine may take to start a server.
const int SERVER_START_MS = 30000;

PrivateServer::PrivateServer(const char *screen) {
  int fds[2];
  if (pipe(fds) != 0)
    return;
  std::string fd = std::to_string(fds[1]);
  pid = fork();
  if (pid == 0) {
    // A test stopped outright leaves no server behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    close(fds[0]);
    // -noreset: a server resets when its last client leaves, and refuses
    // the next game during the reset.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
           static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  // The number is written once the server takes connections.
  std::string number;
  struct pollfd p = {fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, SERVER_START_MS) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (!number.empty())
    name = ":" + number;
}

PrivateServer::~PrivateServer() { stop(SIGTERM); }

void PrivateServer::stop(int sig) {
  if (pid > 0) {
    kill(pid, sig);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}
