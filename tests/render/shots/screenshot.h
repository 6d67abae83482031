// Screenshots of the back buffer as PNG files, for the eye; the tests check
// the same pixels in numbers.
#ifndef QUORVEL_TESTS_RENDER_SCREENSHOT_H
#define QUORVEL_TESTS_RENDER_SCREENSHOT_H

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

// RGBA rows, top row first, as read from the back buffer.
std::vector<uint8_t> readBackBuffer(int width, int height);
// False when the file cannot be written.
bool writeScreenshot(const std::string &path, const std::vector<uint8_t> &rgba, int width, int height);

// The build folder's screenshots/<name>.png, the folder made when missing:
// one folder per build, whatever folder the test runs in.
inline std::string buildScreenshotPath(const std::string &name) {
  const std::string folder = std::string(QUORVEL_BUILD_DIR) + "/screenshots";
  mkdir(folder.c_str(), 0755);
  return folder + "/" + name + ".png";
}

#endif
