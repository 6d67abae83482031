// The renderer's texture operations: creation with the engine options,
// materials, binding with the one-entry cache per stage, and the managers'
// part of the device's events.
#include "render/texture/texture_renderer.h"

#include "render/core/render_core.h"
#include "render/image/png_decode.h"
#include "render/texture/texture_manager.h"

namespace {

// The texture side: the requested size, limited by "Texture : max width"
// when that option holds a size; and the flags the options add.
void applyTextureOptions(RenderCore *r, int *size, int *flags) {
  int maxWidth = r->getOption("Texture : max width");
  if (maxWidth > 0 && *size > maxWidth)
    *size = maxWidth;
  if (textureOptionOn(r, "Texture : mipmap"))
    *flags |= TEXTURE_MIPMAP;
  if (textureOptionOn(r, "Texture : clamp"))
    *flags |= TEXTURE_CLAMP;
}

}  // namespace

bool textureOptionOn(RenderCore *renderer, const char *name) {
  int v = renderer->getOption(name);
  return v != 0 && v != OPTION_ABSENT;
}

int textureMake(RenderCore &r, int size, const uint8_t *pixels, int sourceWidth, int sourceHeight,
                int flags) {
  applyTextureOptions(&r, &size, &flags);
  return r.textureManager->create(size, size, pixels, sourceWidth, sourceHeight, flags);
}

int textureReplace(RenderCore &r, int id, int size, const uint8_t *pixels, int sourceWidth, int sourceHeight,
                   int flags) {
  applyTextureOptions(&r, &size, &flags);
  return r.textureManager->replace(id, size, size, pixels, sourceWidth, sourceHeight, flags);
}

void textureFree(RenderCore &r, int id) {
  if (r.textureManager)
    r.textureManager->free(id);
}

void textureClear(RenderCore &r) {
  if (r.textureManager)
    r.textureManager->clear();
}

TextureMaterial *textureMaterialOf(RenderCore &r, int id) {
  TextureRecord *record = r.textureManager ? r.textureManager->get(id) : nullptr;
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

void bindStage(RenderCore *r, int index, int id) {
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

void textureBind(RenderCore &r, int stage, int id) {
  if (stage == 0 && id != r.boundTexture[0])
    r.flush2D();
  bindStage(&r, stage, id);
}

// Every texture of the managers is a device object and must go before the
// device does: clearing empties the main manager, but a name filter would
// keep the records of other names, and nothing else clears the second
// manager, so both are then emptied outright.
void textureDeviceEvent(RenderCore &r, DeviceEvent event) {
  switch (event) {
  case DEVICE_CREATING: r.textureManager->freeAll(); break;
  case FRAME_ENDING:
    r.textureManager->uploadDirtyRects();
    r.secondTextureManager->uploadDirtyRects();
    break;
  case DEVICE_RELEASING:
    textureClear(r);
    r.textureManager->freeAll();
    r.secondTextureManager->freeAll();
    break;
  default: break;
  }
}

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
  RenderCore &core = *coreOf(renderer);
  if (!image.grey)
    return textureMake(core, image.width, image.pixels, image.width, image.height, flags);
  std::vector<uint8_t> rgba = expandGreyToRgba(image.pixels, image.width, image.height);
  return textureMake(core, image.width, rgba.data(), image.width, image.height, flags);
}
