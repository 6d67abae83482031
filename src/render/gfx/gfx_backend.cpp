// The bookkeeping the graphics backends share: level and buffer memory
// with their lock checks, and the device's bindings.
#include "render/gfx/gfx_backend.h"

// Keeps texture levels and buffer bytes in zero-filled main memory and the device's bindings in
// counted references. A lock hands out a pointer straight into that storage and sets a flag, and
// unlock only clears the flag; nothing waits, so a second lock simply fails. The bindings set here
// are what a backend reads when it draws.
GfxLevelMemory::GfxLevelMemory(int width, int height, int levelCount, GfxFormat format)
    : pixelBytes(gfxFormatBytes(format)) {
  int w = width > 1 ? width : 1, h = height > 1 ? height : 1;
  for (int i = 0; i < levelCount; i++) {
    Level level;
    level.width = w;
    level.height = h;
    level.bytes.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(pixelBytes), 0);
    levels.push_back(std::move(level));
    // Halving rounds down and stops at 1: a 5 x 3 texture goes on with 2 x 1, then 1 x 1.
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
}

GfxResult GfxLevelMemory::lock(int level, GfxLockedRect *out) {
  if (!has(level) || levels[static_cast<size_t>(level)].locked)
    return GFX_FAIL;
  Level &l = levels[static_cast<size_t>(level)];
  l.locked = true;
  out->pitch = l.width * pixelBytes;
  out->bits = l.bytes.data();
  return GFX_OK;
}

GfxResult GfxLevelMemory::unlock(int level) {
  if (!has(level) || !levels[static_cast<size_t>(level)].locked)
    return GFX_FAIL;
  levels[static_cast<size_t>(level)].locked = false;
  return GFX_OK;
}

GfxResult GfxBufferMemory::lock(int offset, int size, void **out) {
  int n = length();
  // The size is compared with n - offset, not offset + size with n, because that sum could
  // overflow an int. An empty range at the very end is accepted.
  if (locked || offset < 0 || size < 0 || offset > n || size > n - offset)
    return GFX_FAIL;
  locked = true;
  *out = bytes.empty() ? nullptr : bytes.data() + offset;
  return GFX_OK;
}

GfxResult GfxBufferMemory::unlock() {
  if (!locked)
    return GFX_FAIL;
  locked = false;
  return GFX_OK;
}

GfxResult GfxDeviceBase::setTexture(int stage, GfxTexture *texture) {
  if (stage < 0 || stage >= STAGES)
    return GFX_FAIL;
  textures[stage].hold(texture);
  return GFX_OK;
}

GfxResult GfxDeviceBase::getTexture(int stage, GfxTexture **out) {
  if (stage < 0 || stage >= STAGES)
    return GFX_FAIL;
  *out = textures[stage].share();
  return GFX_OK;
}

GfxResult GfxDeviceBase::setStreamSource(int stream, GfxVertexBuffer *buffer, int stride) {
  if (stream != 0)
    return GFX_FAIL;
  stream0.hold(buffer);
  stride0 = stride;
  return GFX_OK;
}

GfxResult GfxDeviceBase::setIndices(GfxIndexBuffer *buffer, int base) {
  indexBuffer.hold(buffer);
  indexBase = base;
  return GFX_OK;
}

GfxResult GfxDeviceBase::drawPrimitiveUP(GfxPrimitiveType type, int primitiveCount, const void *vertices,
                                         int stride) {
  GfxResult result = drawFromMemory(type, primitiveCount, vertices, stride);
  // The binding is dropped even if the draw failed, so callers must set the stream again before
  // drawing from a buffer.
  stream0.reset();
  return result;
}
