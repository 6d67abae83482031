// The reference's window (reference_window.h).
#include "reference_window.h"

#include <GL/gl.h>

namespace {

// The framebuffer configuration with exactly the current context's bits.
GLXFBConfig matchingConfig(Display *display) {
  // These queries describe the framebuffer of whichever context is current, so the game's must be
  // current when this runs.
  GLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  const int wanted[] = {GLX_RED_SIZE,
                        red,
                        GLX_GREEN_SIZE,
                        green,
                        GLX_BLUE_SIZE,
                        blue,
                        GLX_ALPHA_SIZE,
                        alpha,
                        GLX_DEPTH_SIZE,
                        depth,
                        GLX_STENCIL_SIZE,
                        stencil,
                        GLX_DOUBLEBUFFER,
                        True,
                        GLX_DRAWABLE_TYPE,
                        GLX_WINDOW_BIT,
                        GLX_RENDER_TYPE,
                        GLX_RGBA_BIT,
                        None};
  int count = 0;
  // GLX takes the sizes asked for as minimums and may list deeper configurations first, so the
  // loop below keeps the first whose bits are equal rather than merely sufficient.
  GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
  GLXFBConfig config = nullptr;
  for (int i = 0; i < count && !config; i++) {
    int r = 0, a = 0, d = 0, s = 0;
    glXGetFBConfigAttrib(display, configs[i], GLX_RED_SIZE, &r);
    glXGetFBConfigAttrib(display, configs[i], GLX_ALPHA_SIZE, &a);
    glXGetFBConfigAttrib(display, configs[i], GLX_DEPTH_SIZE, &d);
    glXGetFBConfigAttrib(display, configs[i], GLX_STENCIL_SIZE, &s);
    if (r == red && a == alpha && d == depth && s == stencil)
      config = configs[i];
  }
  // Only the array is freed; the configuration handles in it belong to the display and stay
  // usable.
  if (configs)
    XFree(configs);
  return config;
}

}  // namespace

// Nothing is made current here, so the game's context stays current throughout. Each early return
// leaves the context null, which is what ok() reports.
ReferenceWindow::ReferenceWindow(int width, int height) {
  display = glXGetCurrentDisplay();
  gameDrawable = glXGetCurrentDrawable();
  gameContext = glXGetCurrentContext();
  if (!display || !gameContext)
    return;
  GLXFBConfig config = matchingConfig(display);
  XVisualInfo *visual = config ? glXGetVisualFromFBConfig(display, config) : nullptr;
  if (!visual)
    return;
  Window root = RootWindow(display, visual->screen);
  XSetWindowAttributes attributes{};
  // The chosen visual may differ from the root window's. X then refuses the window unless it
  // brings its own colormap and a border pixel; the zeroed attributes supply the latter.
  attributes.colormap = colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                         visual->depth, InputOutput, visual->visual, CWColormap | CWBorderPixel, &attributes);
  XFree(visual);
  XMapWindow(display, window);
  XSync(display, False);
  surface = glXCreateWindow(display, config, window, nullptr);
  // The null share list keeps textures and buffers apart from the game's: names made in one
  // context mean nothing in the other.
  context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
}

ReferenceWindow::~ReferenceWindow() {
  if (!display || !window)
    return;
  // The game's context is made current first, so that the one about to be destroyed is no longer
  // in use. The GLX surface then goes before the X window it was made on.
  makeGameCurrent();
  if (context)
    glXDestroyContext(display, context);
  glXDestroyWindow(display, surface);
  XDestroyWindow(display, window);
  XFreeColormap(display, colormap);
}

void ReferenceWindow::makeCurrent() const { glXMakeContextCurrent(display, surface, surface, context); }

// Restores the drawable and context that were current when the constructor ran; they must still
// exist.
void ReferenceWindow::makeGameCurrent() const { glXMakeCurrent(display, gameDrawable, gameContext); }

void ReferenceWindow::present() const { glXSwapBuffers(display, surface); }

void ReferenceWindow::show() const {
  XMapRaised(display, window);
  // The sync waits until the server has handled the request, so drawing that follows starts with
  // the window already raised.
  XSync(display, False);
}

void ReferenceWindow::hide() const {
  XUnmapWindow(display, window);
  XSync(display, False);
}
