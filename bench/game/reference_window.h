// A window and GL context of the reference's own, beside the game's: two
// contexts drawing on one window make the driver fetch the window's pixels
// back from the server every frame.
#pragma once

#include <GL/glx.h>

class ReferenceWindow {
public:
  // A window of width x height with the current context's buffers (asked
  // for exactly: a destination alpha would change what blending reads);
  // the game's context is current again afterwards.
  ReferenceWindow(int width, int height);
  ~ReferenceWindow();
  ReferenceWindow(const ReferenceWindow &) = delete;
  ReferenceWindow &operator=(const ReferenceWindow &) = delete;

  bool ok() const { return context != nullptr; }
  // Which side draws from now on.
  void makeCurrent() const;
  void makeGameCurrent() const;
  void present() const;
  // The window on top of the game's, or away: the side being timed must be
  // the one shown, as the X server copies only the visible part of a
  // window at a swap.
  void show() const;
  void hide() const;

private:
  Display *display = nullptr;
  GLXDrawable gameDrawable = 0;
  GLXContext gameContext = nullptr, context = nullptr;
  Window window = 0;
  GLXWindow surface = 0;
  Colormap colormap = 0;
};
