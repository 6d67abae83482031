// The error filter the window watch sets, on the test's X server: what it
// passes over and what it hands on to the handler it replaced.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "game/desktop/x_errors.h"

namespace {

struct SeenError {
  Display *display;
  unsigned long resource;
  int code;
};
// Global because an X error handler is a plain function that gets no pointer to the fixture.
std::vector<SeenError> handedOn;

// Stands in as the handler the filter replaces. It returns where Xlib's default handler would end
// the process, so a test can go on after an error.
int recordError(Display *display, XErrorEvent *error) {
  handedOn.push_back({display, error->resourceid, error->error_code});
  return 0;
}

struct ErrorFilter : ::testing::Test {
  // SDL's two connections (events, drawing), ours, and one that is none
  // of them.
  Display *game = nullptr, *graphics = nullptr, *side = nullptr, *other = nullptr;
  // Stays null when SetUp skips or fails early; TearDown then sets Xlib's default handler.
  XErrorHandler before = nullptr;
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "no X display";
    game = XOpenDisplay(nullptr);
    graphics = XOpenDisplay(nullptr);
    side = XOpenDisplay(nullptr);
    other = XOpenDisplay(nullptr);
    ASSERT_TRUE(game && graphics && side && other);
    // Must be in place before a test calls passOverErrorsOn, so that recordError is the handler
    // the filter replaces.
    before = XSetErrorHandler(recordError);
    handedOn.clear();
  }
  void TearDown() override {
    // The filter is taken off first, while recordError is still the handler to go back to; only
    // then does the handler from before the fixture return.
    stopPassingOver();
    XSetErrorHandler(before);
    for (Display *d : {game, graphics, side, other})
      if (d)
        XCloseDisplay(d);
  }
  // A window of the game's connection, destroyed at once: every request
  // naming it fails.
  Window goneWindow() {
    Window w = XCreateSimpleWindow(game, DefaultRootWindow(game), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(game, w);
    // Waits until the server has carried out the destruction. The order of requests on different
    // connections is not fixed, so without this another connection could still find the window
    // alive.
    XSync(game, False);
    return w;
  }
};

TEST_F(ErrorFilter, PassesOverOnlyTheFollowedWindowsOfTheGamesConnections) {
  const Window followed = goneWindow(), stranger = goneWindow();
  passOverErrorsOn({game, graphics}, side, {followed});
  using Request = std::function<void(Display *, Window)>;
  const Request map = [](Display *d, Window w) { XMapWindow(d, w); };                   // BadWindow
  const Request geometry = [](Display *d, Window w) {                                   // BadDrawable
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth);
  };
  // The id is a followed one but the error is BadPixmap, so this row shows that the error code
  // counts as well as the window.
  const Request freePixmap = [](Display *d, Window w) { XFreePixmap(d, w); };        // BadPixmap
  const Request selectInput = [](Display *d, Window w) { XSelectInput(d, w, StructureNotifyMask); };
  struct Row {
    const char *what;
    Display *on;
    Window window;
    Request request;
    bool passedOver;
    bool refused;  // counted as a window gone on our own connection
  };
  // The rows vary the connection, the window and the kind of error, so a filter that ignored one
  // of the three would fail a row.
  const Row rows[] = {
      {"followed, BadWindow, game", game, followed, map, true, false},
      {"followed, BadDrawable, game", game, followed, geometry, true, false},
      {"followed, BadDrawable, drawing", graphics, followed, geometry, true, false},
      {"followed, BadWindow, drawing", graphics, followed, map, true, false},
      {"followed, BadWindow, side", side, followed, selectInput, true, true},
      {"followed, BadDrawable, side", side, followed, geometry, true, true},
      {"followed, another error, game", game, followed, freePixmap, false, false},
      {"followed, BadWindow, another connection", other, followed, map, false, false},
      {"another window, BadWindow, game", game, stranger, map, false, false},
      {"another window, BadDrawable, game", game, stranger, geometry, false, false},
      {"another window, BadDrawable, drawing", graphics, stranger, geometry, false, false},
      {"another window, BadWindow, side", side, stranger, selectInput, false, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    handedOn.clear();
    // The count is compared as a difference, since the two side rows that are refused both add to
    // it.
    const int refusedBefore = refusedOnSide();
    row.request(row.on, row.window);
    // Xlib buffers requests and errors arrive later; the round trip brings this row's error in
    // before the checks.
    XSync(row.on, False);
    EXPECT_EQ(refusedOnSide() - refusedBefore, row.refused ? 1 : 0);
    if (row.passedOver) {
      EXPECT_TRUE(handedOn.empty());
      continue;
    }
    ASSERT_EQ(handedOn.size(), 1u) << "handed on to the handler of before";
    EXPECT_EQ(handedOn[0].display, row.on);
    EXPECT_EQ(handedOn[0].resource, row.window);
  }
}

// Stopped, the filter puts back the handler of before; followed again with
// other windows, it passes over those only.
TEST_F(ErrorFilter, StopsAndFollowsOtherWindows) {
  const Window first = goneWindow(), second = goneWindow();
  passOverErrorsOn({game, graphics}, side, {first});
  // Called with no stop in between: the new list must replace the old one, and recordError must
  // remain the handler to put back, not the filter itself.
  passOverErrorsOn({game, graphics}, side, {second});
  XMapWindow(game, first);
  XMapWindow(game, second);
  XSync(game, False);
  ASSERT_EQ(handedOn.size(), 1u);
  EXPECT_EQ(handedOn[0].resource, first);
  stopPassingOver();
  // XSetErrorHandler returns the handler it replaces, so setting recordError again reveals which
  // one the stop left.
  EXPECT_EQ(XSetErrorHandler(recordError), recordError);
  handedOn.clear();
  // The same request was passed over above; now it must reach recordError.
  XMapWindow(game, second);
  XSync(game, False);
  EXPECT_EQ(handedOn.size(), 1u);
}

}  // namespace
