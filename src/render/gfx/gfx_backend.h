// What every backend of the graphics layer keeps alike: textures' levels
// and buffers' bytes in main memory with their lock checks, and a device's
// bound resources with their references. A backend adds only how it talks
// to its device: GL calls, or a log line per call.
#ifndef QUORVEL_RENDER_GFX_BACKEND_H
#define QUORVEL_RENDER_GFX_BACKEND_H

#include "render/gfx/gfx_layer.h"
#include "render/gfx/gfx_ref.h"

#include <cstddef>
#include <vector>

// The levels of a texture in its own format, level 0 the full size and
// each next one half as wide and high (at least 1). A level is locked by
// one caller at a time.
class GfxLevelMemory {
public:
  GfxLevelMemory(int width, int height, int levels, GfxFormat format);
  int count() const { return static_cast<int>(levels.size()); }
  int width(int level) const { return levels[static_cast<size_t>(level)].width; }
  int height(int level) const { return levels[static_cast<size_t>(level)].height; }
  const unsigned char *bytes(int level) const { return levels[static_cast<size_t>(level)].bytes.data(); }
  bool has(int level) const { return level >= 0 && level < count(); }
  // The whole of one level, rows pitch bytes apart; a level outside the
  // chain or one locked already fails.
  GfxResult lock(int level, GfxLockedRect *out);
  GfxResult unlock(int level);

private:
  struct Level {
    int width, height;
    std::vector<unsigned char> bytes;
    bool locked = false;
  };
  std::vector<Level> levels;
  int pixelBytes;
};

// The bytes of a vertex or index buffer, locked by one caller at a time.
class GfxBufferMemory {
public:
  explicit GfxBufferMemory(int length) : bytes(static_cast<size_t>(length > 0 ? length : 0)) {}
  int length() const { return static_cast<int>(bytes.size()); }
  const unsigned char *data() const { return bytes.data(); }
  // A writable pointer over [offset, offset + size); a range that does not
  // lie inside the buffer, or a second lock, fails.
  GfxResult lock(int offset, int size, void **out);
  GfxResult unlock();

private:
  std::vector<unsigned char> bytes;
  bool locked = false;
};

// A device's bindings: the texture of each stage, the vertex stream and
// the index buffer, each held with a reference of the device's own, given
// back when the binding changes and when the device goes.
class GfxDeviceBase : public GfxDevice {
public:
  static constexpr int STAGES = 8;  // texture stages of every device

  GfxResult setTexture(int stage, GfxTexture *texture) override;
  GfxResult getTexture(int stage, GfxTexture **out) override;
  // Only stream 0 exists.
  GfxResult setStreamSource(int stream, GfxVertexBuffer *buffer, int stride) override;
  GfxResult setIndices(GfxIndexBuffer *buffer, int baseVertex) override;
  // Draws through drawFromMemory, then forgets the stream 0 binding.
  GfxResult drawPrimitiveUP(GfxPrimitiveType type, int primitiveCount, const void *vertices,
                            int stride) final;

protected:
  virtual GfxResult drawFromMemory(GfxPrimitiveType type, int primitiveCount, const void *vertices,
                                   int stride) = 0;

  GfxTexture *boundTexture(int stage) const { return textures[stage].get(); }
  GfxVertexBuffer *stream() const { return stream0.get(); }
  int streamStride() const { return stride0; }
  GfxIndexBuffer *boundIndices() const { return indexBuffer.get(); }
  int baseVertex() const { return indexBase; }

private:
  GfxRef<GfxTexture> textures[STAGES];
  GfxRef<GfxVertexBuffer> stream0;
  int stride0 = 0;
  GfxRef<GfxIndexBuffer> indexBuffer;
  int indexBase = 0;
};

#endif
