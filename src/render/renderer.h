// The renderer as the game, the menu scene and the intro see it: the frame
// cycle, render states, transforms and lights, 2D quads, textures and the
// drawing of the current mesh, with the screen size and the projection's
// lens. Everything else the engine keeps (the device, the options, the
// state caches, the texture managers) is private to src/render, in
// render/core/render_core.h.
#ifndef QUORVEL_RENDER_RENDERER_H
#define QUORVEL_RENDER_RENDERER_H

#include "math/matrix4.h"
#include "math/vector.h"
#include "render/material.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class RenderMesh;
class MeshGeometry;
struct MeshFace;

// Codes of Renderer::setState. Value codes shared by several codes:
// compare functions 256 LESS, 257 GREATER, 258 ALWAYS, 259 LESSEQUAL,
// 260 GREATEREQUAL, 261 EQUAL, 262 NOTEQUAL, 263 NEVER; 264 enable,
// 265 disable.
enum RenderStateCode {
  STATE_ZBUFFER = 1,
  STATE_CULL = 4,
  STATE_TEXTURE = 5,
  STATE_BLEND = 6,
  STATE_TEXTURE_OPTIONS = 7,
  STATE_RENDER_TARGETS = 8,
  STATE_RENDER_TARGET = 9,
  STATE_LIGHTING = 10,
  STATE_ZBIAS = 11,
  STATE_STENCIL = 12,
  STATE_DITHER = 13,
  STATE_TEXTURE_STAGE1 = 14,
  STATE_SPECULAR = 15,
  STATE_ENV_MAPPING = 16,
  STATE_SHADOWS_DRAW = 17,
  STATE_MGA_DRAW = 18,
  STATE_MGA_ENV_EXTERN = 19,
  STATE_TEXTURE_OFFSET = 20,
  STATE_ALPHA_TEST = 21,
  STATE_HARDWARE_VP = 22,
  STATE_BUMP = 23,
  STATE_SHADOWS_STENCIL = 24,
  STATE_TEXTURE_OFFSET_2 = 25,
  STATE_TEXTURE_OFFSET_3 = 26,
  STATE_BATCH_2D = 27,
  STATE_SYNCHRO_VBL = 28,
  STATE_LIGHTMAPS_BACKUP = 29,
  STATE_STENCIL_REPLACE_AT_END = 30,
};

// A rectangle of screen pixels: its top-left corner and its size.
struct ScreenRect {
  explicit ScreenRect(float x_, float y_, float width_, float height_)
      : x(x_), y(y_), width(width_), height(height_) {}
  float x, y, width, height;
};

// The texture coordinates at the left, top, right and bottom edges of a
// quad.
struct UvRect {
  explicit UvRect(float left_, float top_, float right_, float bottom_)
      : left(left_), top(top_), right(right_), bottom(bottom_) {}
  float left, top, right, bottom;
};

// A colour of float channels 0..1, opaque unless an alpha is given.
struct Colour {
  explicit Colour(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  float r, g, b, a;
};

class Renderer {
public:
  virtual ~Renderer() = default;

  // ---- device, video mode and frame
  // 1 when the window and the device are open in the mode (depthCode 1:
  // 16-bit, 2: 32-bit), 0 when they could not be.
  virtual int setVideoMode(int width, int height, int depthCode) = 0;
  virtual bool hasWindow() const = 0;
  virtual bool hasDevice() const = 0;
  virtual void setupViewportMatrix() = 0;
  virtual void clear() = 0;
  // False when the device is lost: nothing is to be drawn this frame.
  virtual bool beginFrame() = 0;
  virtual void endFrame() = 0;
  virtual void present() = 0;
  // Every device object goes, then the device and the window system.
  virtual void releaseAll() = 0;

  // ---- render states (RenderStateCode)
  virtual void setState(int code, int value) = 0;

  // ---- transforms, lights, projection
  virtual void setWorldMatrix(const Matrix4 &m) = 0;
  virtual void setViewMatrix(const Matrix4 &m) = 0;
  virtual void setProjectionMatrix(const Matrix4 &m) = 0;
  // The projection of focalLength, nearPlane and farPlane on the screen.
  virtual void setPerspective() = 0;
  virtual void unproject(Vector3 *out, float x, float y) = 0;
  // The world points at the near and the far depth of the ray through
  // pixel (x, y) of the picture drawn with the device's current view,
  // projection and viewport: what a click there points at. False (the
  // points untouched) when the transforms cannot be inverted.
  virtual bool screenRay(float x, float y, Vector3 *nearPoint, Vector3 *farPoint) = 0;
  virtual void setAmbient(float r, float g, float b) = 0;
  // A point light of linear attenuation (0: none) reaching range; a
  // directional light shining along the direction, which need not be unit.
  virtual void setPointLight(int slot, const Vector3 &position, const Colour &colour, float attenuation,
                             float range) = 0;
  virtual void setDirectionalLight(int slot, const Vector3 &direction, const Colour &colour) = 0;
  virtual void enableLight(int slot) = 0;
  virtual void disableLight(int slot) = 0;

  // ---- 2D: a textured, coloured quad of screen pixels, queued in the 2D
  // batch while it is on, else drawn at once
  virtual void drawQuad2D(const ScreenRect &rect, const UvRect &uv, const Colour &colour) = 0;

  // ---- textures: ids of the renderer's texture table; -1..-8 bind the
  // render-target textures
  // A texture of side size made from a square source of sourceSize
  // pixels: in the lowest free id, or in the given one.
  virtual int makeTexture(int size, const uint8_t *pixels, int sourceSize, int flags) = 0;
  virtual int replaceTexture(int id, int size, const uint8_t *pixels, int sourceSize, int flags) = 0;
  virtual void freeTexture(int id) = 0;
  virtual TextureMaterial *textureMaterial(int id) = 0;
  virtual void bindTexture(int id) = 0;

  // ---- meshes
  // Draws currentMesh with the current world transform, textures and
  // states.
  virtual void drawCurrentMesh() = 0;
  // The faces of the geometry turned away from the point light of the
  // slot, projected onto the plane a x + b y + c z + d = 0 and drawn in
  // translucent black.
  virtual void drawPlanarShadow(int lightSlot, MeshGeometry *geometry, float a, float b, float c,
                                float d) = 0;
  // One triangle of a face: local positions, the face's colour, uv0.
  virtual void drawTriangle(const MeshFace &face) = 0;

  // ---- what the caller sets and reads directly
  int screenWidth = 1024, screenHeight = 768;
  float pixelAspect = 1.0f;
  float focalLength = 768.0f;
  float nearPlane = 0.1f;
  float farPlane = 3000.0f;
  unsigned char stencilEnabled = 0;  // ask for a stencil buffer at the next mode
  RenderMesh *currentMesh = nullptr;

protected:
  Renderer() = default;
  Renderer(const Renderer &) = delete;
  Renderer &operator=(const Renderer &) = delete;
};

// The renderer of the game, on the OpenGL platform of SDL.
std::unique_ptr<Renderer> createRenderer();

// A renderer of this process has opened its device: device objects can be
// made.
bool renderDeviceReady();

#endif
