/*
 * Gives the intro benchmarks a renderer window, a scratch folder of images as working directory,
 * and a clock they move by hand. IntroWindow's constructor sets ready only as its last step, and
 * its destructor undoes whatever was reached. The scripted helpers then tie a LogoIntro to that
 * renderer and to introClockMs, which the benchmarks advance themselves.
 */
#include "intro_window.h"

#include "gen/images.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int64_t introClockMs = 0;

namespace {

int64_t scriptedClock() { return introClockMs; }
int noEvents(SDL_Event *) { return 0; }

// The intro's images in /tmp/quorvel_intro_bench_*/data, removed at exit.
struct ImageFolder {
  std::string path;
  ImageFolder() {
    char base[] = "/tmp/quorvel_intro_bench_XXXXXX";
    if (!mkdtemp(base))
      return;
    std::string dir = std::string(base) + "/data";
    // path is set only when both folders and the images are in place, so an empty path means
    // failure.
    if (mkdir(dir.c_str(), 0755) == 0 && mkdir((dir + "/logo").c_str(), 0755) == 0 && writeImages(dir))
      path = base;
  }
  ~ImageFolder() {
    if (!path.empty())
      std::system(("rm -rf " + path).c_str());
  }
};

}  // namespace

const std::string &introImageFolder() {
  static ImageFolder folder;
  return folder.path;
}

IntroWindow::IntroWindow(benchmark::State &state, bool gameSync) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  if (introImageFolder().empty()) {
    state.SkipWithError("the intro's images could not be written");
    return;
  }
  renderer = std::make_unique<RenderCore>(platform.get());
  if (!gameSync)
    renderer->setState(STATE_SYNCHRO_VBL, 69);
  renderer->stencilEnabled = 0;
  renderer->setState(STATE_RENDER_TARGETS, 0);
  renderer->setState(STATE_HARDWARE_VP, 0);
  // The second mode is tried only when the first returns 0; the benchmark is skipped when both do.
  if (renderer->setVideoMode(INTRO_WIDTH, INTRO_HEIGHT, 1) == 0 &&
      renderer->setVideoMode(INTRO_WIDTH, INTRO_HEIGHT, 2) == 0) {
    state.SkipWithError("no 800 x 600 window");
    return;
  }
  renderer->setupViewportMatrix();
  renderer->focalLength = 768.0f;
  renderer->nearPlane = 0.1f;
  renderer->farPlane = 50.0f;
  char here[4096];
  if (!getcwd(here, sizeof here) || chdir(introImageFolder().c_str()) != 0) {
    state.SkipWithError("cannot change to the images' folder");
    return;
  }
  // Kept only after the change of folder worked, so an empty cwd tells the destructor there is
  // nothing to go back to.
  cwd = here;
  ready = true;
}

IntroWindow::~IntroWindow() {
  if (!cwd.empty() && chdir(cwd.c_str()) != 0)
    std::perror("chdir");
  if (renderer)
    renderer->releaseAll();
  // The renderer was built on the platform's pointer, so it goes before the window closes.
  renderer.reset();
  platform->closeWindow();
}

void scriptIntro(LogoIntro &intro) {
  intro.timer.counter = scriptedClock;
  intro.timer.frequency = 1000;
  intro.pollEvent = noEvents;
  introClockMs = 0;
  intro.timer.start();
}

bool startScriptedLogo(benchmark::State &state, IntroWindow &window, LogoIntro &intro) {
  intro.setRenderer(window.renderer.get());
  scriptIntro(intro);
  if (intro.init())
    return true;
  state.SkipWithError("the logo's effects cannot be made");
  return false;
}

void holdLogoAt(LogoIntro &intro, float angle) {
  intro.animation.angle = angle;
  intro.animation.intensity = angle / 720.0f;
  // Angle 720 gives intensity 1 and eyeZ -0.1, 360 gives 0.5 and -1.6, and 0 gives 0 and -3.1.
  intro.animation.eyeZ = 3.0f * intro.animation.intensity - 3.1f;
}
