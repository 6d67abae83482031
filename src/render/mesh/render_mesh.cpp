// Vertex layouts, buffer creation and release, locks and the per-vertex
// setters of RenderMesh.
#include "render/mesh/render_mesh.h"

#include "render/effect/effect_text.h"
#include "render/mesh/mesh_registry.h"
#include "render/render_log.h"
#include "render/core/render_core.h"
#include "shaderscript/shader_compiler.h"

#include <cstdio>
#include <cstring>

// Picks the layout code that buffer creation, stride and setters all work from. The tests run from
// weakest to strongest: a later flag overwrites what earlier ones chose, and only MESH_FACE_UV and
// MESH_SKINNED add to it. MESH_COLORS with MESH_FACE_UV gives 2 + 1 = 3; adding MESH_NORMALS makes
// it 5, and MESH_SKINNED on top makes it 37.
int vertexFormatCode(int flags) {
  int code = 0;
  if (flags & MESH_COLORS)
    code = 2;
  if (flags & MESH_FACE_UV)
    code += 1;
  if (flags & MESH_SECOND_UV)
    code = 4;
  if (flags & MESH_NORMALS)
    code = 5;
  if (flags & MESH_TWO_UV)
    code = 6;
  if (flags & MESH_THREE_UV)
    code = ((flags & MESH_NORMALS) && (flags & MESH_FOUR_UV)) ? 9 : 7;
  if (flags & MESH_SKINNED)
    code += SKINNED_FORMAT_OFFSET;
  return code;
}

namespace {

// The flexible vertex format of each plain code.
uint32_t plainFvf(int code) {
  const uint32_t xyz = GFX_FVF_XYZ;
  switch (code) {
  case 0:
  case 1:
  case 3: return xyz | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;
  case 2: return xyz | GFX_FVF_DIFFUSE;
  case 4:
  case 6: return xyz | GFX_FVF_DIFFUSE | GFX_FVF_TEX2;
  case 5: return xyz | GFX_FVF_NORMAL | GFX_FVF_TEX1;
  case 7: return xyz | GFX_FVF_DIFFUSE | GFX_FVF_TEX3;
  case 8: return xyz | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX2;
  case 9: return xyz | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX4;
  // Zero marks a code that is no layout; meshVertexFormat then returns its defaults, with stride 0
  // and the field offsets at -1.
  default: return 0;
  }
}

}  // namespace

MeshVertexFormat meshVertexFormat(int code) {
  MeshVertexFormat f;
  bool skinned = code >= SKINNED_FORMAT_OFFSET;
  uint32_t fvf = plainFvf(skinned ? code - SKINNED_FORMAT_OFFSET : code);
  if (!fvf)
    return f;
  // Only the position bits are swapped, so the normal, colour and coordinate sets stay but move
  // behind the blend values. Code 5 has a stride of 12 + 12 + 8 = 32 bytes; its skinned form 37
  // has 20 more, 52.
  if (skinned)
    fvf = (fvf & ~uint32_t(GFX_FVF_POSITION_MASK)) | GFX_FVF_XYZB5 | GFX_FVF_LASTBETA_UBYTE4;
  GfxVertexLayout layout = gfxVertexLayout(fvf);
  f.fvf = fvf;
  f.stride = layout.stride;
  f.normal = layout.normal;
  f.colour = layout.diffuse;
  for (int i = 0; i < 4 && i < layout.texCount; i++)
    f.uv[i] = layout.texCoord[i];
  if (skinned) {
    // The position fills bytes 0 to 11, the four float weights 12 to 27 and the four index bytes
    // 28 to 31.
    f.weights = 12;
    f.blendIndices = 28;
  }
  return f;
}

int vertexStride(int code) { return meshVertexFormat(code).stride; }

bool createVertexBufferForFormat(int vertexCount, GfxDevice *device, GfxVertexBuffer **out, bool skinned,
                                 int code, bool dynamic) {
  *out = nullptr;
  // The remainder lets a skinned caller pass the code with or without the offset: 5 and 37 both
  // become 37.
  MeshVertexFormat f =
      meshVertexFormat(skinned ? code % SKINNED_FORMAT_OFFSET + SKINNED_FORMAT_OFFSET : code);
  // Checked before the device is asked, so a null device, an unknown code or a count of zero fails
  // here with *out still null.
  if (!device || !f.fvf || vertexCount <= 0)
    return false;
  int usage = GFX_USAGE_WRITEONLY | (dynamic ? GFX_USAGE_DYNAMIC : 0);
  GfxPool pool = dynamic ? GFX_POOL_DEFAULT : GFX_POOL_MANAGED;
  if (device->createVertexBuffer(vertexCount * f.stride, usage, f.fvf, pool, out) != GFX_OK) {
    *out = nullptr;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- lifecycle

RenderMesh::RenderMesh() { resetState(); }

RenderMesh::~RenderMesh() { destroy(); }

void RenderMesh::setRenderer(Renderer *r) { renderer = coreOf(r); }

void RenderMesh::resetState() {
  unusedWord = 0;
  for (const char *&name : groupTextureNames)
    name = nullptr;
}

void RenderMesh::refuse(const char *what) {
  std::fprintf(stderr, "RenderMesh (flags %d, %d vertices, %d indices): %s; it draws nothing\n", flags,
               createdVertexCount, createdIndexCount, what);
}

bool RenderMesh::create(int vertices, int indices, int extraBufferCount) {
  // This must run before the lock pointers are cleared below, because releaseBuffers reads them to
  // know whether a buffer still has to be unlocked.
  if (vertexBuffer || indexBuffer || !extraBuffers.empty())
    releaseBuffers();
  if (!renderer)
    renderer = globalRenderer;
  // A device already set is kept. After MeshRegistry::detachDevice the field is null, so creating
  // the mesh again takes the current global device.
  if (!device)
    device = globalDevice;
  createdVertexCount = vertexCount = vertices;
  createdIndexCount = indexCount = indices;
  lockedVertices = nullptr;
  lockedIndices = nullptr;
  // The layout is fixed here. The setters and rebuildBuffers read formatCode, not flags, so a
  // later change of the flag word has no effect on them until the next create.
  formatCode = vertexFormatCode(flags);
  vertexCopy.clear();
  indexCopy.clear();

  if (vertices < 0 || indices < 0 || extraBufferCount < 0 || vertices > MESH_MAX_VERTICES) {
    refuse("the counts are refused (16-bit indices reach 65535 vertices)");
    // Cleared after refuse, whose message prints the refused counts.
    createdVertexCount = createdIndexCount = vertexCount = indexCount = 0;
    return false;
  }
  // The registry ignores a mesh it already lists, so creating a mesh again keeps its one entry.
  MeshRegistry::add(this);
  if (!makeBuffers((flags & MESH_EXTRA_BUFFERS) ? extraBufferCount : 0)) {
    refuse("its buffers could not be made");
    // makeBuffers stops at its first failure and leaves in the fields whatever it had made, which
    // is released here.
    releaseBuffers();
    vertexCopy.clear();
    indexCopy.clear();
    vertexCount = indexCount = 0;
    return false;
  }
  fillDefaults();
  return true;
}

bool RenderMesh::makeBuffers(int extraBufferCount) {
  // The same switch decides in MeshRegistry::deviceEvent whether buffers are released and rebuilt
  // around a reset, so the pool and that handling go together.
  defaultPool = hardwareVertexProcessing != 0;
  bool skinned = formatCode >= SKINNED_FORMAT_OFFSET;
  if (!createVertexBufferForFormat(createdVertexCount, device, &vertexBuffer, skinned, formatCode,
                                   defaultPool))
    return false;
  for (int i = 0; i < extraBufferCount; i++) {
    GfxVertexBuffer *extra = nullptr;
    if (!createVertexBufferForFormat(createdVertexCount, device, &extra, skinned, formatCode, defaultPool))
      return false;
    extraBuffers.push_back(extra);
  }
  // An index count of zero or less fails too. The device needs no null test, since creating the
  // vertex buffer has already refused a null one. Each index takes two bytes.
  if (createdIndexCount <= 0 ||
      device->createIndexBuffer(createdIndexCount * 2, GFX_USAGE_NONE, GFX_FMT_INDEX16,
                                defaultPool ? GFX_POOL_DEFAULT : GFX_POOL_MANAGED, &indexBuffer) != GFX_OK) {
    indexBuffer = nullptr;
    return false;
  }
  // The copies must have their full size before fillDefaults runs, so that the defaults are
  // mirrored as well. For MANAGED buffers they stay empty, which is how the setters know to skip
  // them.
  if (defaultPool) {
    vertexCopy.assign(static_cast<size_t>(createdVertexCount * vertexStride(formatCode)), 0);
    indexCopy.assign(static_cast<size_t>(createdIndexCount), 0);
  }
  return true;
}

// Opaque white colours, and zero blend values for skinned layouts.
void RenderMesh::fillDefaults() {
  if (!lockVertices())
    return;
  MeshVertexFormat f = meshVertexFormat(formatCode);
  for (int v = 0; v < createdVertexCount; v++) {
    if (f.weights >= 0) {
      for (int k = 0; k < 4; k++)
        setBlendWeight(v, k, 0.0f);
      for (int k = 0; k < 4; k++)
        setBlendIndex(v, k, 0);
    }
    // Layout 5 and its skinned form 37 have normals in place of a colour; 37 % 32 is 5.
    if (formatCode % SKINNED_FORMAT_OFFSET != 5)
      setColor(v, 1.0f, 1.0f, 1.0f, 1.0f);
  }
  unlockVertices();
}

// The created counts, formatCode and main-memory copies are left alone, because rebuildBuffers
// needs them after a reset. A second call finds null pointers and does nothing.
void RenderMesh::releaseBuffers() {
  // Unlocking comes first, while the buffer pointers are still there to unlock through.
  unlockVertices();
  unlockIndices();
  if (vertexBuffer)
    vertexBuffer->release();
  if (indexBuffer)
    indexBuffer->release();
  vertexBuffer = nullptr;
  indexBuffer = nullptr;
  for (GfxVertexBuffer *b : extraBuffers)
    if (b)
      b->release();
  extraBuffers.clear();
}

void RenderMesh::rebuildBuffers() {
  size_t extras = extraBuffers.size();
  releaseBuffers();
  bool skinned = formatCode >= SKINNED_FORMAT_OFFSET;
  // The skinned offset 32 is a multiple of 16, so the remainder leaves the plain code (37 gives 5)
  // and the skinned argument adds the offset back. A null device fails in the first call, so the
  // second is not reached with one.
  if (!createVertexBufferForFormat(createdVertexCount, device, &vertexBuffer, skinned, formatCode % 16,
                                   true) ||
      device->createIndexBuffer(createdIndexCount * 2, GFX_USAGE_NONE, GFX_FMT_INDEX16, GFX_POOL_DEFAULT,
                                &indexBuffer) != GFX_OK) {
    indexBuffer = nullptr;
    refuse("its buffers could not be made again after a reset");
    releaseBuffers();
    // With the draw counts at zero nothing is drawn; the created sizes and the copies remain.
    vertexCount = indexCount = 0;
    return;
  }
  void *p = nullptr;
  if (vertexBuffer->lock(0, 0, &p) == GFX_OK) {
    // The copy is exactly as long as the buffer: both are createdVertexCount times the stride of
    // formatCode.
    std::memcpy(p, vertexCopy.data(), vertexCopy.size());
    vertexBuffer->unlock();
  }
  if (indexBuffer->lock(0, 0, &p) == GFX_OK) {
    std::memcpy(p, indexCopy.data(), indexCopy.size() * 2);
    indexBuffer->unlock();
  }
  // The extra buffers come back empty: their contents are the owner's.
  for (size_t i = 0; i < extras; i++) {
    GfxVertexBuffer *extra = nullptr;
    if (createVertexBufferForFormat(createdVertexCount, device, &extra, skinned, formatCode % 16, true))
      extraBuffers.push_back(extra);
  }
}

void RenderMesh::destroy() {
  releaseHandedTextures();
  // An effect marked as not owned is only forgotten; its owner still holds the reference.
  if (effect && effectNotOwned == 0)
    effect->release();
  effect = nullptr;
  flags &= ~MESH_HAS_EFFECT;
  // loadShader takes an existing compiler as the sign that a script was already tried, so dropping
  // it lets the mesh load a script again.
  shaderCompiler.reset();
  shaderLoadResult = nullptr;
  releaseBuffers();
  // Without this the registry would keep a pointer to a deleted mesh and follow it at the next
  // device event.
  MeshRegistry::remove(this);
  vertexCopy.clear();
  indexCopy.clear();
  createdVertexCount = createdIndexCount = vertexCount = indexCount = 0;
  groups.clear();
  if (linkedMesh) {
    RenderMesh *linked = linkedMesh;
    linkedMesh = nullptr;
    // The linked mesh's destructor calls destroy in turn, so a whole chain of linked meshes goes
    // with the first.
    delete linked;
  }
}

// ---------------------------------------------------------------- locks

bool RenderMesh::lockVertices() {
  void *p = nullptr;
  // A non-null lockedVertices is the mark of a held lock, so a nested lock is refused and one
  // unlock always ends it.
  if (!vertexBuffer || lockedVertices || vertexBuffer->lock(0, 0, &p) != GFX_OK)
    return false;
  lockedVertices = static_cast<unsigned char *>(p);
  return true;
}

void RenderMesh::unlockVertices() {
  // Without a lock this does nothing, so releaseBuffers can call it unconditionally.
  if (lockedVertices && vertexBuffer)
    vertexBuffer->unlock();
  lockedVertices = nullptr;
}

bool RenderMesh::lockIndices() {
  void *p = nullptr;
  if (!indexBuffer || lockedIndices || indexBuffer->lock(0, 0, &p) != GFX_OK)
    return false;
  lockedIndices = static_cast<uint16_t *>(p);
  return true;
}

void RenderMesh::unlockIndices() {
  if (lockedIndices && indexBuffer)
    indexBuffer->unlock();
  lockedIndices = nullptr;
}

// ---------------------------------------------------------------- setters

void RenderMesh::writeVertex(int v, int offset, const void *bytes, int size) {
  int stride = vertexStride(formatCode);
  // An absent field arrives as offset -1 and is dropped here, which lets the setters pass layout
  // offsets on unchecked. An unlocked mesh or a vertex outside it is dropped the same way.
  if (!lockedVertices || offset < 0 || v < 0 || v >= createdVertexCount || offset + size > stride)
    return;
  // For vertex 2 in layout 5, coordinates at offset 24 land at 2 * 32 + 24 = 88.
  size_t at = static_cast<size_t>(v) * static_cast<size_t>(stride) + static_cast<size_t>(offset);
  std::memcpy(lockedVertices + at, bytes, static_cast<size_t>(size));
  // The buffer is write-only, so the copy has to be filled at the same moment; it cannot be read
  // back later. An empty copy fails this test.
  if (at + static_cast<size_t>(size) <= vertexCopy.size())
    std::memcpy(vertexCopy.data() + at, bytes, static_cast<size_t>(size));
}

void RenderMesh::setPosition(int v, float x, float y, float z) {
  const float p[3] = {x, y, z};
  writeVertex(v, 0, p, sizeof p);
}

void RenderMesh::setNormal(int v, float x, float y, float z) {
  const float n[3] = {x, y, z};
  writeVertex(v, meshVertexFormat(formatCode).normal, n, sizeof n);
}

void RenderMesh::setColorRgb(int v, float r, float g, float b) { setColor(v, r, g, b, 1.0f); }

void RenderMesh::setColor(int v, float r, float g, float b, float a) {
  uint32_t c = packColor(r, g, b, a);
  writeVertex(v, meshVertexFormat(formatCode).colour, &c, sizeof c);
}

void RenderMesh::setUv0(int v, float u, float w) {
  const float t[2] = {u, w};
  writeVertex(v, meshVertexFormat(formatCode).uv[0], t, sizeof t);
}

void RenderMesh::setUv1(int v, float u, float w) {
  const float t[2] = {u, w};
  writeVertex(v, meshVertexFormat(formatCode).uv[1], t, sizeof t);
}

void RenderMesh::setUv(int v, int set, float u, float w) {
  // Keeps the index inside the four offsets; a set that is in range but absent from the layout
  // still has offset -1.
  if (set < 0 || set > 3)
    return;
  const float t[2] = {u, w};
  writeVertex(v, meshVertexFormat(formatCode).uv[set], t, sizeof t);
}

void RenderMesh::setBlendWeight(int v, int k, float w) {
  int at = meshVertexFormat(formatCode).weights;
  // The offset must be tested before k is added: -1 + 4 * 1 would be 3, a valid offset inside the
  // position.
  if (at >= 0 && k >= 0 && k < 4)
    writeVertex(v, at + 4 * k, &w, sizeof w);
}

void RenderMesh::setBlendIndex(int v, int k, int index) {
  int at = meshVertexFormat(formatCode).blendIndices;
  // Only the low eight bits are kept, so an index of 256 would be stored as 0.
  uint8_t b = static_cast<uint8_t>(index);
  if (at >= 0 && k >= 0 && k < 4)
    writeVertex(v, at + k, &b, 1);
}

void RenderMesh::setTriangle(int n, int a, int b, int c) {
  // The last of the three indices must fit: with 300 indices, triangle 99 ends at index 299 and
  // triangle 100 is ignored.
  if (!lockedIndices || n < 0 || 3 * static_cast<long>(n) + 2 >= createdIndexCount)
    return;
  // One bad corner drops the whole triangle, leaving the earlier indices in place. Valid corners
  // stay below MESH_MAX_VERTICES, so the casts to 16 bits lose nothing.
  for (int corner : {a, b, c})
    if (corner < 0 || corner >= createdVertexCount)
      return;
  const uint16_t t[3] = {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)};
  std::memcpy(lockedIndices + 3 * n, t, sizeof t);
  if (static_cast<size_t>(3 * n + 3) <= indexCopy.size())
    std::memcpy(indexCopy.data() + 3 * n, t, sizeof t);
}

// ---------------------------------------------------------------- own effect

namespace {

// A refused effect names why on the error stream when there is more to
// say than the error text: the line of the text at fault, or the shader
// the device refused and its reason. With the engine log on, the log gets
// the same and the text.
const char *refuseEffect(const char *error, const char *text, std::string reason = "") {
  // A reason given by the caller is kept; otherwise the text is parsed again just to find a
  // message.
  if (text && reason.empty()) {
    EffectDescription parsed;
    EffectParseResult r = parseEffectText(text, static_cast<int>(std::strlen(text)), &parsed);
    if (r.status != EFFECT_PARSE_OK)
      reason = r.message;
  }
  if (!reason.empty())
    std::fprintf(stderr, "Effect not made (%s): %s\n", error, reason.c_str());
  if (!rendererLogEnabled)
    return error;
  writeRendererLog(error);
  if (!reason.empty())
    writeRendererLog(reason.c_str());
  if (text)
    writeRendererLog(text);
  // The caller's own pointer comes back. createEffect passes string literals, so loadShader can
  // keep the result for later calls.
  return error;
}

}  // namespace

const char *RenderMesh::createEffect(const char *text) {
  if (!device)
    device = globalDevice;
  // The old effect goes before the new text is tried, so a failure leaves the mesh with none, even
  // if the old one worked.
  if (effect && effectNotOwned == 0)
    effect->release();
  effect = nullptr;
  flags &= ~MESH_HAS_EFFECT;
  if (!device || !text)
    return refuseEffect("ERROR Create Effect", text);
  GfxEffect *made = nullptr;
  if (device->createEffect(text, static_cast<int>(std::strlen(text)), &made) != GFX_OK) {
    if (made)
      made->release();
    return refuseEffect("ERROR Create Effect", text);
  }
  if (!made)
    return refuseEffect("ERROR effect=NULL", text);
  // No technique the device runs, or one that cannot be chosen: the mesh
  // keeps no effect rather than one whose technique is not valid.
  GfxTechniqueDesc technique;
  if (made->findNextValidTechnique(nullptr, &technique) != GFX_OK ||
      made->setTechnique(technique.name.c_str()) != GFX_OK) {
    // The message is copied out before the release, after which the effect may no longer be used.
    std::string why = made->shaderError();
    made->release();
    return refuseEffect("ERROR find technique", text, why);
  }
  // The fields are set only once a technique has been accepted, so the earlier failure returns
  // leave the mesh without an effect.
  effect = made;
  techniqueName = technique.name;
  effectNotOwned = 0;
  flags |= MESH_HAS_EFFECT;
  return nullptr;
}

// Takes over the caller's reference in both cases: it is stored, or released at once when the
// slots are full. The caller must not release it again.
bool RenderMesh::handTexture(GfxTexture *texture) {
  if (handedCount >= MESH_HANDED_TEXTURES) {
    if (texture)
      texture->release();
    return false;
  }
  // A null texture takes up a slot too.
  handedTextures[handedCount++] = texture;
  return true;
}

void RenderMesh::releaseHandedTextures() {
  for (int i = 0; i < handedCount; i++)
    if (handedTextures[i])
      handedTextures[i]->release();
  // Cleared slots and a zero count keep a second call from releasing the same references again,
  // and free all the slots for the next draw.
  for (GfxTexture *&t : handedTextures)
    t = nullptr;
  handedCount = 0;
}
