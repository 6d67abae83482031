// Buffer objects of the vertex and index buffers (gfx_gl.h): made in the
// current context at a buffer's first draw, and given its bytes once.
#define GL_GLEXT_PROTOTYPES 1
#include "render/gfx/gl/gfx_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

unsigned GlBufferObject::bind(GlPlatform *platform, unsigned target, const GfxBufferMemory &memory) {
  if (streamed || memory.length() == 0) {
    glBindBuffer(target, 0);
    return 0;
  }
  if (generation != platform->context) {
    // The name of a lost context means nothing in this one.
    glName = 0;
    filled = false;
    generation = platform->context;
  }
  if (glName == 0)
    glGenBuffers(1, &glName);
  glBindBuffer(target, glName);
  if (!filled) {
    glBufferData(target, memory.length(), memory.data(), GL_STATIC_DRAW);
    filled = true;
  }
  return glName;
}

void GlBufferObject::release(GlPlatform *platform) {
  if (glName && generation == platform->context && platform->windowOpen)
    glDeleteBuffers(1, &glName);
  glName = 0;
}

unsigned GlVertexBuffer::bind() { return object.bind(platform, GL_ARRAY_BUFFER, memory); }

unsigned GlIndexBuffer::bind() { return object.bind(platform, GL_ELEMENT_ARRAY_BUFFER, memory); }
