// The renderer's texture operations: creation with the engine options,
// materials, and binding with the one-entry cache per stage.
#include "render/image/png_decode.h"
#include "render/renderer.h"
#include "render/texture/texture_manager.h"

namespace {

// The texture side: the requested size, limited by "Texture : max width"
// when that option holds a size; and the flags the options add.
void applyTextureOptions(Renderer *r, int *size, int *flags) {
  int maxWidth = r->getOption("Texture : max width");
  if (maxWidth > 0 && *size > maxWidth)
    *size = maxWidth;
  if (textureOptionOn(r, "Texture : mipmap"))
    *flags |= TEXTURE_MIPMAP;
  if (textureOptionOn(r, "Texture : clamp"))
    *flags |= TEXTURE_CLAMP;
}

}  // namespace

bool textureOptionOn(Renderer *renderer, const char *name) {
  int v = renderer->getOption(name);
  return v != 0 && v != OPTION_ABSENT;
}

int Renderer::makeTexture(int size, const uint8_t *pixels, int sourceSize, int flags) {
  return makeTexture(size, pixels, sourceSize, sourceSize, flags);
}

int Renderer::makeTexture(int size, const uint8_t *pixels, int sourceWidth, int sourceHeight, int flags) {
  applyTextureOptions(this, &size, &flags);
  return textureManager->create(size, size, pixels, sourceWidth, sourceHeight, flags);
}

int Renderer::replaceTexture(int id, int size, const uint8_t *pixels, int sourceSize, int flags) {
  return replaceTexture(id, size, pixels, sourceSize, sourceSize, flags);
}

int Renderer::replaceTexture(int id, int size, const uint8_t *pixels, int sourceWidth, int sourceHeight,
                             int flags) {
  applyTextureOptions(this, &size, &flags);
  return textureManager->replace(id, size, size, pixels, sourceWidth, sourceHeight, flags);
}

void Renderer::freeTexture(int id) {
  if (textureManager)
    textureManager->free(id);
}

void Renderer::clearTextures() {
  if (textureManager)
    textureManager->clear();
}

TextureMaterial *Renderer::textureMaterial(int id) {
  TextureRecord *record = textureManager ? textureManager->get(id) : nullptr;
  if (!record)
    return nullptr;
  if (!record->material)
    record->material = new TextureMaterial;
  return record->material;
}

namespace {

void stage(GfxDevice *device, int index, GfxTextureStageState state, uint32_t value) {
  if (device)
    device->setTextureStageState(index, state, value);
}

// Binds id on one stage: -1..-8 a render-target texture with clamped,
// linear, unmipped sampling; a record of the main manager with its own
// addressing and mip filter; anything else (an empty slot, no table, an id
// outside both ranges) no texture.
void bindStage(Renderer *r, int index, int id) {
  GfxDevice *device = r->device;
  if (id < 0 && id >= -RENDER_TARGET_SLOTS) {
    int target = -id - 1;
    r->boundRenderTarget[index] = target;
    if (device)
      device->setTexture(index, r->renderTargets[target].texture);
    stage(device, index, GFX_TSS_ADDRESSU, GFX_TADDRESS_CLAMP);
    stage(device, index, GFX_TSS_ADDRESSV, GFX_TADDRESS_CLAMP);
    stage(device, index, GFX_TSS_MIPFILTER, GFX_TEXF_NONE);
    stage(device, index, GFX_TSS_MAGFILTER, GFX_TEXF_LINEAR);
    stage(device, index, GFX_TSS_MINFILTER, GFX_TEXF_LINEAR);
  } else if (TextureRecord *record = r->textureManager ? r->textureManager->get(id) : nullptr) {
    if (device)
      device->setTexture(index, record->texture);
    uint32_t address = record->clamp ? GFX_TADDRESS_CLAMP : GFX_TADDRESS_WRAP;
    stage(device, index, GFX_TSS_ADDRESSU, address);
    stage(device, index, GFX_TSS_ADDRESSV, address);
    stage(device, index, GFX_TSS_MIPFILTER, record->mipChain == 1 ? GFX_TEXF_LINEAR : GFX_TEXF_NONE);
  } else if (device) {
    device->setTexture(index, nullptr);
  }
  r->boundTexture[index] = id;
}

}  // namespace

// A different texture on stage 0 first draws what the 2D batch holds, so
// consecutive quads with one texture keep being queued.
void Renderer::bindTexture(int id) {
  if (id != boundTexture[0])
    flush2D();
  bindStage(this, 0, id);
}

void Renderer::bindTextureStage1(int id) { bindStage(this, 1, id); }

std::vector<uint8_t> expandGreyToRgba(const uint8_t *grey, int width, int height) {
  size_t n = size_t(width) * size_t(height);
  std::vector<uint8_t> rgba(n * 4);
  for (size_t i = 0; i < n; i++) {
    rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = grey[i];
    rgba[4 * i + 3] = 255;
  }
  return rgba;
}

TextureId makePngTexture(Renderer *renderer, const PngImage &image, int flags) {
  if (!renderer || !image.pixels || image.width <= 0 || image.height <= 0)
    return -1;
  if (image.hasAlpha)
    flags |= TEXTURE_ALPHA;
  if (!image.grey)
    return renderer->makeTexture(image.width, image.pixels, image.width, image.height, flags);
  std::vector<uint8_t> rgba = expandGreyToRgba(image.pixels, image.width, image.height);
  return renderer->makeTexture(image.width, rgba.data(), image.width, image.height, flags);
}
