// The renderer put together: the core with the layers above it (textures,
// meshes and their effects) listening to its device notice, and the
// renderer's texture operations, which the texture layer carries out.
#include "render/core/render_core.h"

#include "render/mesh/mesh_device_events.h"
#include "render/mesh/mesh_registry.h"
#include "render/mesh/render_mesh.h"
#include "render/texture/texture_manager.h"
#include "render/texture/texture_renderer.h"

// The listeners in the order the device's release needs them: the
// built-in effects, the built-in meshes, every other mesh, the textures.
RenderCore::RenderCore(GfxPlatform *platform_) : platform(platform_) {
  setDefaultOptions();
  textureManager = new TextureManager(this);
  secondTextureManager = new TextureManager(this);
  for (int i = 0; i < BUILTIN_MESH_COUNT; i++) {
    builtinMeshes[i] = new RenderMesh;
    builtinMeshes[i]->renderer = this;
  }
  notice.add(engineEffectsDeviceEvent);
  notice.add(builtinMeshesDeviceEvent);
  notice.add(MeshRegistry::deviceEvent);
  notice.add(textureDeviceEvent);
}

// The managers go with the renderer; a record still holding a texture (no
// releaseAll was run) gives it back to the device here.
RenderCore::~RenderCore() {
  delete textureManager;
  delete secondTextureManager;
  textureManager = secondTextureManager = nullptr;
  delete[] batch2D;
  batch2D = nullptr;
  for (RenderMesh *&mesh : builtinMeshes) {
    delete mesh;
    mesh = nullptr;
  }
  leaveProcessRecords();
}

int RenderCore::makeTexture(int size, const uint8_t *pixels, int sourceSize, int flags) {
  return textureMake(*this, size, pixels, sourceSize, sourceSize, flags);
}

int RenderCore::makeTexture(int size, const uint8_t *pixels, int sourceWidth, int sourceHeight, int flags) {
  return textureMake(*this, size, pixels, sourceWidth, sourceHeight, flags);
}

int RenderCore::replaceTexture(int id, int size, const uint8_t *pixels, int sourceSize, int flags) {
  return textureReplace(*this, id, size, pixels, sourceSize, sourceSize, flags);
}

int RenderCore::replaceTexture(int id, int size, const uint8_t *pixels, int sourceWidth, int sourceHeight,
                               int flags) {
  return textureReplace(*this, id, size, pixels, sourceWidth, sourceHeight, flags);
}

void RenderCore::freeTexture(int id) { textureFree(*this, id); }

void RenderCore::clearTextures() { textureClear(*this); }

TextureMaterial *RenderCore::textureMaterial(int id) { return textureMaterialOf(*this, id); }

void RenderCore::bindTexture(int id) { textureBind(*this, 0, id); }

void RenderCore::bindTextureStage1(int id) { textureBind(*this, 1, id); }

void TextureMaterial::setAmbient(TextureMaterial *m, float r, float g, float b, float a) {
  if (!m)
    return;
  m->ambient[0] = r, m->ambient[1] = g, m->ambient[2] = b, m->ambient[3] = a;
}

void TextureMaterial::setDiffuse(TextureMaterial *m, float r, float g, float b, float a) {
  if (!m)
    return;
  m->diffuse[0] = r, m->diffuse[1] = g, m->diffuse[2] = b, m->diffuse[3] = a;
}

void TextureMaterial::setSpecular(TextureMaterial *m, float r, float g, float b, float a) {
  if (!m)
    return;
  m->specular[0] = r, m->specular[1] = g, m->specular[2] = b, m->specular[3] = a;
}

void TextureMaterial::setPower(TextureMaterial *m, int power) {
  if (m)
    m->power = power;
}
