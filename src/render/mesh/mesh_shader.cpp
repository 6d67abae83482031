// A mesh's own effect from a shader script, and the setters that pass the
// current transforms, vectors and textures to its named parameters.
#include <cstdio>
#include <string>

#include "render/mesh/render_mesh.h"
#include "render/render_log.h"
#include "render/core/render_core.h"
#include "render/texture/texture_manager.h"
#include "shaderscript/shader_compiler.h"

namespace {
void logLine(const char *text) {
  if (rendererLogEnabled)
    writeRendererLog(text);
}
}  // namespace

// The script is compiled once. A script the compiler refuses makes no
// effect ("ERROR Create Effect", with the compiler's message on the error
// stream); a rejected render-state block still gives text, which is tried.
// The effect text lives only for this call. A later call returns the first
// call's result: a failure is reported again, not turned into success.
const char *RenderMesh::loadShader(const char *script) {
  if (!shaderCompiler) {
    shaderCompiler = std::make_unique<ShaderScriptCompiler>();
    if (!script) {
      std::fprintf(stderr, "Shader script not loaded: no script text\n");
      shaderLoadResult = "ERROR Create Effect";
      return shaderLoadResult;
    }
    int compileFlags = COMPILE_EFFECT | (deviceCapsMultiTexture ? CAPS_MULTITEXTURE : 0) |
                       (deviceCapsDot3 ? CAPS_DOT3 : 0) | (deviceCapsPixelShader14 ? CAPS_SHADERS : 0);
    logLine("READ SHADER");
    shaderCompiler->compile(script, compileFlags);
    if (shaderCompiler->failed()) {
      std::fprintf(stderr, "Shader script not loaded: %s\n", shaderCompiler->errorText().c_str());
      logLine(shaderCompiler->errorText().c_str());
      shaderLoadResult = "ERROR Create Effect";
      return shaderLoadResult;
    }
    if (!shaderCompiler->errorText().empty())
      logLine(shaderCompiler->errorText().c_str());
    logLine("READ SHADER OK");
    const std::string text = shaderCompiler->buildOutputText(0);
    shaderLoadResult = createEffect(text.c_str());
    if (shaderLoadResult) {
      logLine(text.c_str());
      return shaderLoadResult;
    }
  } else if (shaderLoadResult) {
    return shaderLoadResult;
  }
  flags |= MESH_HAS_EFFECT;
  return nullptr;
}

void RenderMesh::setViewProjParam(const char *name) {
  GfxDevice *d = device ? device : globalDevice;
  if (!effect || !d)
    return;
  GfxMatrix view, projection, viewProj;
  d->getTransform(GFX_TS_VIEW, &view);
  d->getTransform(GFX_TS_PROJECTION, &projection);
  gfxMatrixMultiply(&viewProj, view, projection);
  effect->setMatrix(name, viewProj);
}

void RenderMesh::setWorldParam(const char *name) {
  GfxDevice *d = device ? device : globalDevice;
  if (!effect || !d)
    return;
  GfxMatrix world;
  d->getTransform(GFX_TS_WORLD, &world);
  effect->setMatrix(name, world);
}

void RenderMesh::setVectorParam(const char *name, float x, float y, float z) {
  if (!effect)
    return;
  const float v[4] = {x, y, z, 0.0f};
  effect->setVector(name, v);
}

void RenderMesh::setScalarParam(const char *name, float v) { setVectorParam(name, v, v, v); }

// The stage-0 texture goes to the effect (the mesh holds the reference
// until the next draw); then the binding that the renderer's cache records
// is restored. A texture past the six the mesh can hold is not handed.
void RenderMesh::handStageTexture(const char *name) {
  RenderCore *r = renderer ? renderer : globalRenderer;
  GfxDevice *d = device ? device : globalDevice;
  GfxTexture *texture = nullptr;
  d->getTexture(0, &texture);
  if (handTexture(texture))
    effect->setTexture(name, texture);
  if (r->boundTexture[0] != TEXTURE_NONE_BOUND)
    r->bindTexture(r->boundTexture[0]);
}

void RenderMesh::setTextureParam(const char *name, int id) {
  RenderCore *r = renderer ? renderer : globalRenderer;
  GfxDevice *d = device ? device : globalDevice;
  if (!effect || !r || !d)
    return;
  // Bound as the renderer binds it, without changing what its cache says.
  int cached = r->boundTexture[0];
  r->bindTexture(id);
  r->boundTexture[0] = cached;
  handStageTexture(name);
}

void RenderMesh::setTextureParamSecond(const char *name, int id) {
  RenderCore *r = renderer ? renderer : globalRenderer;
  GfxDevice *d = device ? device : globalDevice;
  if (!effect || !r || !d)
    return;
  if (id >= 0) {
    TextureRecord *record = r->secondTextureManager ? r->secondTextureManager->get(id) : nullptr;
    d->setTexture(0, record ? record->texture : nullptr);
    d->setTextureStageState(0, GFX_TSS_ADDRESSU, GFX_TADDRESS_CLAMP);
    d->setTextureStageState(0, GFX_TSS_ADDRESSV, GFX_TADDRESS_CLAMP);
  }
  handStageTexture(name);
}
