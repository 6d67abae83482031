// The device-side mesh: one vertex buffer in one of ten vertex layouts (and
// their skinned forms), a 16-bit index buffer of triangles, and optionally an
// effect. A mesh is made with a flag word that selects the layout, then
// filled between lock and unlock through the per-vertex setters, or built in
// one call from a MeshGeometry. Every mesh with buffers is listed in the
// MeshRegistry so that a device reset can restore what the device loses.
// Drawing: store the mesh in Renderer::currentMesh, then
// Renderer::drawCurrentMesh.
#ifndef QUORVEL_RENDER_MESH_RENDER_MESH_H
#define QUORVEL_RENDER_MESH_RENDER_MESH_H

#include "math/vector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The device layer's objects are only pointed to here, so that what
// includes a mesh does not see the device layer.
class GfxDevice;
class GfxEffect;
class GfxIndexBuffer;
class GfxTexture;
class GfxVertexBuffer;
class MeshGeometry;
class Renderer;
class RenderCore;
class ShaderScriptCompiler;

// RenderMeshFlags: the bits of a mesh's flag word.
enum RenderMeshFlags {
  MESH_COLORS = 2,              // vertex colours (alone: the untextured layout 2)
  MESH_FACE_UV = 4,             // one coordinate set, from the faces' corners
  MESH_NORMALS = 8,             // normals: lit meshes (layout 5)
  MESH_SECOND_UV = 64,          // a second coordinate set (layout 4)
  MESH_VERTEX_UV = 128,         // coordinates from the vertices, not the faces
  MESH_WORLD_POSITIONS = 256,   // buildFromModel takes world positions
  MESH_TWO_UV = 512,            // two coordinate sets (layout 6)
  MESH_THREE_UV = 1024,         // three sets (layout 7), or layout 9 with 8 and 262144
  MESH_ENV_MAPPING = 2048,      // drawn with environment mapping
  MESH_SHADOW_VOLUME = 4096,    // the mesh is a stencil shadow volume
  MESH_HAS_EFFECT = 16384,      // the mesh has an effect of its own
  MESH_SKINNED = 32768,         // four blend weights and four byte indices
  MESH_BUMP_OPAQUE = 131072,    // group drawing of layout 9: no vecVar terms, no transparency
  MESH_FOUR_UV = 262144,        // see MESH_THREE_UV
  MESH_EXTRA_BUFFERS = 524288,  // extra vertex buffers; drawn tweened between two
};

// What a VertexFormatCode holds and where: byte offsets, -1 when absent.
struct MeshVertexFormat {
  uint32_t fvf = 0;  // 0: not a layout
  int stride = 0;
  int weights = -1;       // four floats
  int blendIndices = -1;  // four bytes
  int normal = -1;
  int colour = -1;
  int uv[4] = {-1, -1, -1, -1};
};

const int SKINNED_FORMAT_OFFSET = 32;
// Vertices a mesh may hold: its indices are 16-bit.
const int MESH_MAX_VERTICES = 65535;
// The texture references an effect can be handed between two draws.
const int MESH_HANDED_TEXTURES = 6;
// The light slots a mesh names for the bump effects' vertex colour.
const int MESH_LIGHT_SLOTS = 3;

// One index range of a mesh drawn by the group drawing (a mesh whose bump
// byte is set), with the textures it is drawn with and its layer.
struct RenderMeshGroup {
  int firstIndex = 0;
  int endIndex = 0;  // one past the last index
  int firstVertex = 0;
  int endVertex = -1;        // negative: the whole vertex range of the mesh
  int texture = -1;          // TextureId of the main texture manager
  int secondTexture = -1;    // TextureId of the main texture manager
  int firstTextureId = -1;   // slot of the second texture manager
  int secondTextureId = -1;  // slot of the second texture manager
  int unused = 0;
  int layer = 0;  // 0, 1 or 2
};

// The VertexFormatCode that a flag word selects.
int vertexFormatCode(int flags);
// The layout of a code (fvf 0 for a code that is none).
MeshVertexFormat meshVertexFormat(int code);
int vertexStride(int code);
// A vertex buffer of vertexCount vertices of the layout, write-only; dynamic
// ones go to the DEFAULT pool (they must be remade after a reset), the
// others to the MANAGED pool. Skinned adds the blend values to the layout
// code. False (and *out null) when the device refuses.
bool createVertexBufferForFormat(int vertexCount, GfxDevice *device, GfxVertexBuffer **out, bool skinned,
                                 int code, bool dynamic);

class RenderMesh {
public:
  RenderMesh();
  // Destroys what the mesh still holds.
  ~RenderMesh();
  RenderMesh(const RenderMesh &) = delete;
  RenderMesh &operator=(const RenderMesh &) = delete;

  // Makes the buffers for vertexCount vertices and indexCount indices in
  // the layout of the flags (extraBuffers more vertex buffers with
  // MESH_EXTRA_BUFFERS), registers the mesh, and sets every colour to
  // opaque white (every blend value to 0). Earlier buffers are destroyed
  // first. False, with a message on the error stream, when the counts are
  // refused (negative, or more vertices than 16-bit indices reach) or the
  // device cannot make a buffer: the mesh then holds no buffer and draws
  // nothing.
  bool create(int vertexCount, int indexCount, int extraBuffers = 0);
  // Releases the effect it owns, the buffers, the linked mesh; leaves the
  // registry. The mesh can be created again.
  void destroy();
  // Zeroes the group-drawing words (the five group-texture parameter names).
  void resetState();
  // The groups the group drawing walks, in list order; destroy() empties
  // the list.
  void addGroup(const RenderMeshGroup &group) { groups.push_back(group); }

  // Locks cover the whole buffer; false when there is none or it is locked.
  bool lockVertices();
  void unlockVertices();
  bool lockIndices();
  void unlockIndices();

  // Setters of a locked mesh, mirrored into the main-memory copies when the
  // mesh keeps them. A vertex or triangle outside the mesh, or a field the
  // layout does not have, is ignored.
  void setPosition(int v, float x, float y, float z);
  void setNormal(int v, float x, float y, float z);
  void setColorRgb(int v, float r, float g, float b);
  void setColor(int v, float r, float g, float b, float a);
  void setUv0(int v, float u, float w);
  void setUv1(int v, float u, float w);
  // Coordinate set 0..3 (layouts 7 and 9 have three and four).
  void setUv(int v, int set, float u, float w);
  void setBlendWeight(int v, int k, float w);
  void setBlendIndex(int v, int k, int index);
  // Indices 3n .. 3n + 2; a corner outside the vertices is refused.
  void setTriangle(int n, int a, int b, int c);

  // The geometry's vertices and faces in the layout of the flags.
  bool buildFromModel(const MeshGeometry &geometry, int flags);
  // Four vertices and two triangles per distinct edge: the zero-area quads
  // that a shadow-volume shader stretches away from the light.
  bool buildShadowEdges(const MeshGeometry &geometry, int flags);

  // Makes the mesh's own effect from effect text and picks its first valid
  // technique; null on success, else "ERROR Create Effect", "ERROR
  // effect=NULL" or "ERROR find technique" (the mesh then has no effect).
  const char *createEffect(const char *text);
  // Compiles a shader script into the mesh's effect (once: a later call
  // gives the first call's result again); null on success, else the texts
  // of createEffect.
  const char *loadShader(const char *script);
  // Parameters of the mesh's effect, set before a draw; nothing happens
  // when the mesh has no effect. The view-projection and world matrices are
  // the device's.
  void setViewProjParam(const char *name);
  void setWorldParam(const char *name);
  void setVectorParam(const char *name, float x, float y, float z);
  void setScalarParam(const char *name, float v);
  // Texture id of the main texture manager (-1 .. -8: render-target
  // textures), or of the second one; handed over until the next draw.
  void setTextureParam(const char *name, int id);
  void setTextureParamSecond(const char *name, int id);
  // Hands a texture reference to the effect (the mesh holds it until the
  // next draw); false when six are held already.
  bool handTexture(GfxTexture *texture);
  void releaseHandedTextures();

  bool hasBuffers() const { return vertexBuffer != nullptr && indexBuffer != nullptr; }
  // Releases and forgets the vertex, index and extra buffers (unlocking
  // first); used before a reset and when the device goes.
  void releaseBuffers();
  // Remakes DEFAULT-pool buffers from the main-memory copies.
  void rebuildBuffers();

  // ---- fields, in the order the engine names them
  int flags = 0;
  int createdVertexCount = 0;  // the sizes of the buffers and copies
  int createdIndexCount = 0;
  RenderMesh *linkedMesh = nullptr;  // drawn after this one by the shadow volumes; owned
  unsigned char bump = 0;            // set: drawn by the group drawing
  int vertexCount = 0;               // what a draw uses; an owner may lower them
  int indexCount = 0;
  int formatCode = 0;  // VertexFormatCode
  // Read by the effect drawing.
  Vector3 referencePoint;
  Vector3 lightVector;  // the last light vector, written by the drawing
  int shadowLightSlot = -1;
  float volumeLength = 0.0f;
  float tweenFactor = 0.0f;
  // The renderer whose options and lights the drawing reads (null: the
  // process's); setRenderer gives it from the renderer's public face.
  RenderCore *renderer = nullptr;
  void setRenderer(Renderer *r);
  int unusedWord = 0;
  const char *groupTextureNames[5] = {};
  std::vector<RenderMeshGroup> groups;
  // Indices into the renderer's LightSlot table; one outside it is ignored.
  int lightSlots[MESH_LIGHT_SLOTS] = {0, 0, 0};
  GfxEffect *effect = nullptr;
  std::string techniqueName;  // the effect's technique in use
  int effectNotOwned = 0;     // 0: the mesh owns its effect
  GfxTexture *handedTextures[MESH_HANDED_TEXTURES] = {};
  int handedCount = 0;
  unsigned char *lockedVertices = nullptr;
  uint16_t *lockedIndices = nullptr;
  // Kept only for buffers in the DEFAULT pool, to refill them after a reset.
  std::vector<unsigned char> vertexCopy;
  std::vector<uint16_t> indexCopy;
  GfxVertexBuffer *vertexBuffer = nullptr;
  std::vector<GfxVertexBuffer *> extraBuffers;
  GfxIndexBuffer *indexBuffer = nullptr;
  GfxDevice *device = nullptr;
  bool defaultPool = false;  // buffers that a reset loses
  // The compiler of the mesh's shader script and what loading it gave.
  std::unique_ptr<ShaderScriptCompiler> shaderCompiler;
  const char *shaderLoadResult = nullptr;

private:
  bool makeBuffers(int extraBufferCount);
  void fillDefaults();
  // The bytes of field offset of vertex v, or null when v or the field is
  // outside the layout.
  void writeVertex(int v, int offset, const void *bytes, int size);
  void refuse(const char *what);
  void handStageTexture(const char *name);
};

#endif
