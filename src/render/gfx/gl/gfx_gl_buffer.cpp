// Buffer objects of the vertex and index buffers (gfx_gl.h): made in the
// current context at a buffer's first draw, and given its bytes once.
#define GL_GLEXT_PROTOTYPES 1
#include "render/gfx/gl/gfx_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

void bindOnce(unsigned target, unsigned name, long *bound) {
  if (*bound == static_cast<long>(name))
    return;
  glBindBuffer(target, name);
  *bound = name;
}

}  // namespace

unsigned GlBufferObject::bind(GlPlatform *platform, unsigned target, const GfxBufferMemory &memory,
                              long *bound) {
  if (streamed || memory.length() == 0) {
    bindOnce(target, 0, bound);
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
  bindOnce(target, glName, bound);
  if (!filled) {
    glBufferData(target, memory.length(), memory.data(), GL_STATIC_DRAW);
    filled = true;
  }
  return glName;
}

void GlBufferObject::release(GlPlatform *platform) {
  if (glName && generation == platform->context && platform->windowOpen) {
    glDeleteBuffers(1, &glName);
    platform->buffersDeleted++;
  }
  glName = 0;
}

unsigned GlVertexBuffer::bind(long *bound) { return object.bind(platform, GL_ARRAY_BUFFER, memory, bound); }

unsigned GlIndexBuffer::bind(long *bound) {
  return object.bind(platform, GL_ELEMENT_ARRAY_BUFFER, memory, bound);
}
