// One frame of the game written down as plain numbers, for a reference that
// draws the same picture with GL commands of its own: every draw's
// vertices (positions, normals, colours, texture coordinates), indices,
// matrices, lights, material, texture and the switches it was drawn with.
//
// The numbers are taken on their way to GL: this benchmark's program
// defines the fixed-function entry points the game calls, notes their
// arguments and passes each call on to the driver unchanged. Outside a
// capture only the state is noted (a store per call), so the timing of
// either side is not affected.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace gl_frame_capture {

// The light model and one GL light as the draw saw it; positions in eye
// space (as GL keeps them).
struct CapturedLight {
  bool on = false;
  float ambient[4] = {}, diffuse[4] = {}, specular[4] = {}, position[4] = {};
  float attenuation[3] = {1, 0, 0};
  float spotCutoff = 180.0f;
};

struct CapturedMaterial {
  float ambient[4] = {}, diffuse[4] = {}, specular[4] = {}, emission[4] = {};
  float shininess = 0.0f;
};

// The texture environment of unit 0 (combine modes, sources, operands,
// scales), in a fixed order of parameters.
const int TEXENV_PARAMETERS = 15;
extern const GLenum texEnvParameter[TEXENV_PARAMETERS];

// Everything a draw depends on besides its vertices.
struct DrawState {
  bool blend = false, depthTest = false, depthWrite = true, cull = false, lighting = false;
  bool colorMaterial = false, texture = false, localViewer = false, separateSpecular = false;
  GLenum frontFace = GL_CCW, blendSrc = GL_ONE, blendDst = GL_ZERO, shadeModel = GL_SMOOTH;
  GLuint textureName = 0;
  float projection[16] = {}, modelview[16] = {};
  float sceneAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  CapturedLight lights[8];
  CapturedMaterial material;
  int texEnv[TEXENV_PARAMETERS] = {};
  float rgbScale = 1.0f, alphaScale = 1.0f;
};

// One vertex in the reference's own layout.
struct Vertex {
  float position[4];
  float normal[3];
  unsigned char color[4];
  float texCoord[2];
};

// A draw: its state, and the vertices first .. first + count - 1 of the
// frame's vertex list drawn through indices into that list.
struct CapturedDraw {
  DrawState state;
  GLenum mode = GL_TRIANGLES;
  uint32_t firstIndex = 0, indexCount = 0;
};

// A texture's level 0 in its own format.
struct CapturedTexture {
  GLuint name = 0;
  GLint internalFormat = 0, width = 0, height = 0;
  GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR, wrapS = GL_REPEAT, wrapT = GL_REPEAT;
  GLenum format = GL_RGBA, type = GL_UNSIGNED_BYTE;
  std::vector<unsigned char> pixels;
};

struct CapturedFrame {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<CapturedDraw> draws;
  std::vector<CapturedTexture> textures;
  float clearColor[4] = {};
};

// Whether the calls from now on are the game's (its context is current).
void follow(bool on);

// Draws made between begin() and end() are written down into frame; end()
// then reads the textures they used from the current context.
void begin(CapturedFrame *frame);
void end();

}  // namespace gl_frame_capture
