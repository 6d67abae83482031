#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

// How long the pointer rests on a clicked point before and after the press.
const int CLICK_SETTLE_MS = 350;

void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void Shot::mean(int x0, int y0, int x1, int y1, double out[3]) const {
  out[0] = out[1] = out[2] = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c)
        out[c] += at(x, y)[c];
  for (int c = 0; c < 3; ++c)
    out[c] /= double((x1 - x0) * (y1 - y0));
}

bool Shot::woodAt(ScreenPoint p) const {
  double m[3];
  mean(p.x - 3, p.y - 3, p.x + 3, p.y + 3, m);
  return m[0] > m[2] + 30 && m[0] > m[1];
}

int Shot::whitePixels(int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t *p = at(x, y);
      if (p[0] > 200 && p[1] > 200 && p[2] > 190)
        ++n;
    }
  return n;
}

namespace {

// libXtst keeps one list of its connections for the process and makes it
// on its first call without a lock; with two threads making their first
// calls, or one its first while another closes, a record is lost now and
// then (LeakSanitizer then fails the test at exit). So each connection's
// first call and its close are made here, one thread at a time.
std::mutex xtestRecords;

Display *openWithXTest(const char *displayName) {
  Display *display = XOpenDisplay(displayName);
  if (display != nullptr) {
    std::lock_guard<std::mutex> hold(xtestRecords);
    int event, error, major, minor;
    XTestQueryExtension(display, &event, &error, &major, &minor);
  }
  return display;
}

}  // namespace

XSession::XSession() : display(openWithXTest(nullptr)) {}

XSession::XSession(const char *displayName) : display(openWithXTest(displayName)) {}

XSession::~XSession() {
  if (display != nullptr) {
    std::lock_guard<std::mutex> hold(xtestRecords);
    XCloseDisplay(display);
  }
}

bool XSession::usable(int width, int height) const {
  int event, error, major, minor;
  return display != nullptr && XTestQueryExtension(display, &event, &error, &major, &minor) &&
         DisplayWidth(display, DefaultScreen(display)) >= width &&
         DisplayHeight(display, DefaultScreen(display)) >= height;
}

// The menus pick the widget under the pointer once a frame, so the pointer
// rests on its point for a few frames around the press: a frame that took
// in the press and the move to the next point together would give the
// click to the widget under the next point. Frames of the game under the
// sanitizers on a loaded machine take a few hundred milliseconds.
void XSession::click(ScreenPoint p, int button) {
  move(p);
  pauseMs(CLICK_SETTLE_MS);
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
  XFlush(display);
  note("button down", button, 0);
  pauseMs(40);
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
  XFlush(display);
  note("button up", button, 0);
  pauseMs(CLICK_SETTLE_MS);
}

void XSession::move(ScreenPoint p) {
  ScreenPoint origin = pictureOrigin();
  XTestFakeMotionEvent(display, -1, origin.x + p.x, origin.y + p.y, CurrentTime);
  XFlush(display);
  note("pointer to", origin.x + p.x, origin.y + p.y);
}

void XSession::note(const char *what, long a, long b) {
  static const auto start = std::chrono::steady_clock::now();
  char line[96];
  std::snprintf(line, sizeof line, "%.2f s: %s %ld %ld\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), what, a, b);
  given.push_back(line);
  if (given.size() > 24)
    given.pop_front();
}

namespace {

// The first mapped window of width x height at or below window, by its
// position on the root; false when there is none.
bool findWindow(Display *display, Window window, int width, int height, int x, int y, ScreenPoint &out) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable)
    return false;
  x += a.x + a.border_width;
  y += a.y + a.border_width;
  if (a.width == width && a.height == height && a.c_class == InputOutput) {
    out = ScreenPoint{x, y};
    return true;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count))
    return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i)
    found = findWindow(display, children[i], width, height, x, y, out);
  if (children != nullptr)
    XFree(children);
  return found;
}

// A window may go between the listing of the tree and the question about
// it (the game changing its mode or ending): the error is no failure.
int ignoreXError(Display *, XErrorEvent *) { return 0; }

}  // namespace

ScreenPoint XSession::pictureOrigin() {
  ScreenPoint origin{0, 0};
  if (pictureWidth <= 0)
    return origin;
  XSync(display, False);
  XErrorHandler previous = XSetErrorHandler(ignoreXError);
  Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    // The newest window is the last: it is searched first.
    for (unsigned i = count; i-- > 0;)
      if (findWindow(display, children[i], pictureWidth, pictureHeight, 0, 0, origin))
        break;
    if (children != nullptr)
      XFree(children);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  return origin;
}

void XSession::key(unsigned long keySymbol) {
  KeyCode code = XKeysymToKeycode(display, keySymbol);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XFlush(display);
  pauseMs(30);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
  note("key", long(keySymbol), 0);
}

namespace {

int shiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && ((mask >> shift) & 1) == 0)
    ++shift;
  return shift;
}

uint8_t channel(unsigned long pixel, unsigned long mask, int shift) {
  if (mask == 0)
    return 0;
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

}  // namespace

Shot XSession::grab(int width, int height) {
  Shot shot;
  shot.width = width;
  shot.height = height;
  pictureWidth = width;
  pictureHeight = height;
  shot.rgba.assign(size_t(width) * size_t(height) * 4, 0);
  ScreenPoint origin = pictureOrigin();
  XImage *image = XGetImage(display, DefaultRootWindow(display), origin.x, origin.y,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr)
    return shot;
  int shifts[3] = {shiftOf(image->red_mask), shiftOf(image->green_mask), shiftOf(image->blue_mask)};
  // The usual 24-bit layout is read straight from the rows.
  bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned long pixel =
          direct ? *reinterpret_cast<const uint32_t *>(image->data + y * image->bytes_per_line + x * 4)
                 : XGetPixel(image, x, y);
      uint8_t *out = &shot.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      out[0] = channel(pixel, image->red_mask, shifts[0]);
      out[1] = channel(pixel, image->green_mask, shifts[1]);
      out[2] = channel(pixel, image->blue_mask, shifts[2]);
      out[3] = 255;
    }
  XDestroyImage(image);
  return shot;
}

namespace {

// One window and those below it, a line each, indented by depth.
void describeWindows(Display *display, Window window, int depth, std::string &out) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a))
    return;
  char line[256];
  std::snprintf(line, sizeof line, "%*swindow 0x%lx %dx%d at %d,%d %s events 0x%lx\n", depth * 2, "", window,
                a.width, a.height, a.x, a.y, a.map_state == IsViewable ? "viewable" : "not viewable",
                a.all_event_masks);
  out += line;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (depth < 4 && XQueryTree(display, window, &root, &parent, &children, &count))
    for (unsigned i = 0; i < count; ++i)
      describeWindows(display, children[i], depth + 1, out);
  if (children != nullptr)
    XFree(children);
}

}  // namespace

std::string XSession::describe() {
  if (display == nullptr)
    return "no X display\n";
  XSync(display, False);
  XErrorHandler previous = XSetErrorHandler(ignoreXError);
  Window root = DefaultRootWindow(display), pointerRoot, child, focus;
  int rootX = 0, rootY = 0, x, y, revert;
  unsigned buttons = 0;
  XQueryPointer(display, root, &pointerRoot, &child, &rootX, &rootY, &x, &y, &buttons);
  XGetInputFocus(display, &focus, &revert);
  char line[256];
  std::snprintf(line, sizeof line, "pointer at %d,%d over 0x%lx, buttons 0x%x; keyboard focus 0x%lx\n", rootX,
                rootY, child, buttons, focus);
  std::string out;
  for (const std::string &g : given)
    out += g;
  out += line;
  // Another client's grab makes ours fail: ours, taken, is let go at once.
  int grabbed = XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (grabbed == GrabSuccess)
    XUngrabPointer(display, CurrentTime);
  out += grabbed == GrabSuccess ? "no client holds the pointer\n" : "another client holds the pointer\n";
  describeWindows(display, root, 0, out);
  XSync(display, False);
  XSetErrorHandler(previous);
  return out;
}

unsigned long gameTopWindow(Display *d, bool caption) {
  Window root, parent, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
    return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char *name = nullptr;
    bool named = XFetchName(d, children[i], &name) && name && std::string(name) == "3D Quorvel Tavelorn";
    XFree(name);
    XWindowAttributes a;
    bool fullScreen = XGetWindowAttributes(d, children[i], &a) && a.override_redirect && a.map_state == IsViewable;
    if (caption ? named : fullScreen)
      found = children[i];
  }
  XFree(children);
  return found;
}
