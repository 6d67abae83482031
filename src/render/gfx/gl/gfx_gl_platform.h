// The OpenGL platform as the rest of the program makes it: the game through
// the renderer's default platform, tests and benchmarks with a window of
// their own. The backend's classes stay private to this folder (gfx_gl.h).
#ifndef QUORVEL_RENDER_GFX_GL_PLATFORM_H
#define QUORVEL_RENDER_GFX_GL_PLATFORM_H

#include "render/gfx/gfx_layer.h"

#include <memory>

// An SDL 1.2 window with an OpenGL context, and what a caller may read of
// it beyond the platform interface.
class GfxGlPlatform : public GfxPlatform {
public:
  // The window's size in pixels as SDL opened it (0 before the first mode).
  virtual int windowWidth() const = 0;
  virtual int windowHeight() const = 0;
  // Changes every time the window is opened, reopened or closed: a new
  // value means the GL context of before is gone.
  virtual int contextGeneration() const = 0;
  // The vertical sync the window asks of SDL when it opens (frames per
  // swap, 0: none), as Renderer::setVideoMode chose it.
  virtual int swapInterval() const = 0;
  // Code that calls GL itself on the window's context says so afterwards:
  // the device keeps what it gave GL (buffers bound, array pointers,
  // states) and sends only changes, so at its next draw or clear it then
  // gives GL everything again. Code that puts back all it changed need not.
  virtual void glTouchedOutside() = 0;
};

// The backend's objects alive in the process (platforms, devices, surfaces,
// textures, buffers, shaders): tests compare it across resets.
int gfxGlLiveObjects();

// A platform of its own: full screen, or a plain window for tests.
std::unique_ptr<GfxGlPlatform> gfxCreateGlPlatform(bool fullScreen);

// The full-screen platform of the process, which Renderer's default
// constructor uses.
GfxPlatform *gfxOpenGlPlatform();

#endif
