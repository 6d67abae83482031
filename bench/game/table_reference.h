// A minimal OpenGL program of its own drawing a captured frame
// (gl_frame_capture.h): a GL context of its own on the game's window, the
// frame's vertices and indices in one buffer each, the textures given again
// in their own formats, and each state set only where a draw needs it
// changed. It shares no code with the game's drawing, so beside the game's
// frame it shows what the driver needs for that picture.
#pragma once

#include "gl_frame_capture.h"

#include <GL/glx.h>

#include <map>

class TableReference {
public:
  // A window of width x height beside the current context's, with its
  // pixel format; the game's context is current again afterwards.
  TableReference(const gl_frame_capture::CapturedFrame &frame, int width, int height);
  ~TableReference();
  TableReference(const TableReference &) = delete;
  TableReference &operator=(const TableReference &) = delete;

  bool ok() const { return context != nullptr; }
  // Which side draws on the window from now on.
  void makeCurrent() const;
  void makeGameCurrent() const;
  // One frame, presented.
  void drawFrame();
  // The buffers the context was given.
  int depthBits = 0, stencilBits = 0;

private:
  void upload();
  void apply(const gl_frame_capture::DrawState &s);
  void applyLights(const gl_frame_capture::DrawState &s);
  void applyTexEnv(const gl_frame_capture::DrawState &s);

  const gl_frame_capture::CapturedFrame &frame;
  Display *display = nullptr;
  GLXDrawable gameDrawable = 0;
  Window window = 0;
  GLXWindow surface = 0;
  Colormap colormap = 0;
  GLXContext gameContext = nullptr, context = nullptr;
  GLuint buffers[2] = {};
  std::map<GLuint, GLuint> textures;  // the game's name -> ours
  gl_frame_capture::DrawState sent;
  bool known = false;
};
