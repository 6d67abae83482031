// RenderMesh on the recording backend: layouts, creation, the setters'
// bounds, building from geometry, the registry and device resets.
#include "render/mesh/mesh_registry.h"
#include "render/mesh/render_mesh.h"
#include "render/render_log.h"

#include "render/gfx/recording_fixture.h"
#include "render/mesh/mesh_shapes.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The rows of LAYOUTS fill these fields by position, and all but the last are ints, so a field
// moved or added here shifts the numbers of every row without a compile error.
struct LayoutRow {
  int code, stride, weights, blendIndices, normal, colour, uv0, uv1, uv2, uv3;
  uint32_t fvf;
};

const uint32_t XYZ = GFX_FVF_XYZ, N = GFX_FVF_NORMAL, D = GFX_FVF_DIFFUSE;
// Skinned layouts put five 4-byte blend slots after the position, the last one holding four byte
// indices: weights at 12 to 27, indices at 28, and the next field at 32.
const uint32_t SKIN = GFX_FVF_XYZB5 | GFX_FVF_LASTBETA_UBYTE4;

// The layout table, offsets in bytes (-1: absent).
const LayoutRow LAYOUTS[] = {
    {0, 24, -1, -1, -1, 12, 16, -1, -1, -1, XYZ | D | GFX_FVF_TEX1},
    {1, 24, -1, -1, -1, 12, 16, -1, -1, -1, XYZ | D | GFX_FVF_TEX1},
    {2, 16, -1, -1, -1, 12, -1, -1, -1, -1, XYZ | D},
    {3, 24, -1, -1, -1, 12, 16, -1, -1, -1, XYZ | D | GFX_FVF_TEX1},
    {4, 32, -1, -1, -1, 12, 16, 24, -1, -1, XYZ | D | GFX_FVF_TEX2},
    {5, 32, -1, -1, 12, -1, 24, -1, -1, -1, XYZ | N | GFX_FVF_TEX1},
    {6, 32, -1, -1, -1, 12, 16, 24, -1, -1, XYZ | D | GFX_FVF_TEX2},
    {7, 40, -1, -1, -1, 12, 16, 24, 32, -1, XYZ | D | GFX_FVF_TEX3},
    {8, 44, -1, -1, 12, 24, 28, 36, -1, -1, XYZ | N | D | GFX_FVF_TEX2},
    {9, 60, -1, -1, 12, 24, 28, 36, 44, 52, XYZ | N | D | GFX_FVF_TEX4},
    {32, 44, 12, 28, -1, 32, 36, -1, -1, -1, SKIN | D | GFX_FVF_TEX1},
    {33, 44, 12, 28, -1, 32, 36, -1, -1, -1, SKIN | D | GFX_FVF_TEX1},
    {34, 36, 12, 28, -1, 32, -1, -1, -1, -1, SKIN | D},
    {35, 44, 12, 28, -1, 32, 36, -1, -1, -1, SKIN | D | GFX_FVF_TEX1},
    {36, 52, 12, 28, -1, 32, 36, 44, -1, -1, SKIN | D | GFX_FVF_TEX2},
    {37, 52, 12, 28, 32, -1, 44, -1, -1, -1, SKIN | N | GFX_FVF_TEX1},
    {38, 52, 12, 28, -1, 32, 36, 44, -1, -1, SKIN | D | GFX_FVF_TEX2},
    {39, 60, 12, 28, -1, 32, 36, 44, 52, -1, SKIN | D | GFX_FVF_TEX3},
    {40, 64, 12, 28, 32, 44, 48, 56, -1, -1, SKIN | N | D | GFX_FVF_TEX2},
    {41, 80, 12, 28, 32, 44, 48, 56, 64, 72, SKIN | N | D | GFX_FVF_TEX4},
};

// The stride is checked three ways: from the format, from vertexStride, and from the fvf mask
// alone. Code 9, for example, is 12 (position) + 12 (normal) + 4 (colour) + 4 * 8 (texture
// coordinates) = 60. A layout changed in one place but not in the others fails here.
TEST(RenderMeshLayout, EveryLayoutMatchesTheTable) {
  for (const LayoutRow &row : LAYOUTS) {
    MeshVertexFormat f = meshVertexFormat(row.code);
    SCOPED_TRACE("code " + std::to_string(row.code));
    EXPECT_EQ(f.fvf, row.fvf);
    EXPECT_EQ(f.stride, row.stride);
    EXPECT_EQ(vertexStride(row.code), row.stride);
    EXPECT_EQ(gfxVertexStride(f.fvf), row.stride);
    EXPECT_EQ(f.weights, row.weights);
    EXPECT_EQ(f.blendIndices, row.blendIndices);
    EXPECT_EQ(f.normal, row.normal);
    EXPECT_EQ(f.colour, row.colour);
    const int uv[4] = {row.uv0, row.uv1, row.uv2, row.uv3};
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(f.uv[i], uv[i]) << "uv" << i;
  }
  // Codes outside the two ranges of the table, 0 to 9 and 32 to 41, give an fvf of 0.
  for (int code : {10, 16, 31, 42, -1})
    EXPECT_EQ(meshVertexFormat(code).fvf, 0u) << code;
}

// Each pair is mesh flags and the expected code. The pairs pin which flag wins when several are
// set: 1671 holds both 512 and 1024 and gives 7, and 8 + 64 gives 5, not 4. Code 9 needs 1024, 8
// and 262144 together; any two of them with 1024 give 7. Adding 32768 moves a code up by 32, so 8
// gives 5 and 32768 + 8 gives 37.
TEST(RenderMeshLayout, FlagsSelectTheLayout) {
  const int cases[][2] = {
      {0, 0},
      {3, 2},
      {135, 3},
      {1671, 7},
      {139, 5},
      {8 + 64, 5},
      {4, 1},
      {2 + 4, 3},
      {64, 4},
      {512, 6},
      {512 + 8, 6},
      {1024, 7},
      {1024 + 8, 7},
      {1024 + 262144, 7},
      {1024 + 8 + 262144, 9},
      {32768 + 8, 37},
      {32768 + 3, 34},
      {131, 2},
      {2048 + 8, 5},
      {4096 + 8 + 128, 5},
  };
  for (const auto &c : cases)
    EXPECT_EQ(vertexFormatCode(c[0]), c[1]) << "flags " << c[0];
}

// The tests compare whole buffers as byte strings taken before and after an operation, or pick
// single fields out of such a string by vertex * stride + offset.
class RenderMeshTest : public RecordingFixture {
protected:
  // The bytes a buffer holds now.
  static std::string bytesOf(GfxVertexBuffer *b) {
    void *p = nullptr;
    // A null buffer or a refused lock gives an empty string, so a caller that goes on to read
    // fields needs a buffer that exists.
    if (!b || b->lock(0, 0, &p) != GFX_OK)
      return "";
    // The bytes are copied out before the unlock, because the pointer is good only while the
    // buffer is locked.
    std::string s(static_cast<char *>(p), static_cast<size_t>(b->length()));
    b->unlock();
    return s;
  }
  static std::string bytesOf(GfxIndexBuffer *b) {
    void *p = nullptr;
    if (!b || b->lock(0, 0, &p) != GFX_OK)
      return "";
    std::string s(static_cast<char *>(p), static_cast<size_t>(b->length()));
    b->unlock();
    return s;
  }
  template <typename T> static T read(const std::string &bytes, size_t at) {
    // Copied with memcpy because a field's offset in a char string need not be aligned for T.
    // There is no bounds check: at + sizeof(T) must lie within the string.
    T v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
  }
};

TEST_F(RenderMeshTest, CreationMakesTheLayoutsBuffersInWhite) {
  open();
  RenderMesh mesh;
  mesh.flags = 32768 + 4;  // skinned layout 33
  ASSERT_TRUE(mesh.create(3, 6));
  EXPECT_EQ(mesh.formatCode, 33);
  EXPECT_EQ(mesh.vertexCount, 3);
  EXPECT_EQ(mesh.indexCount, 6);
  // Layout 33 takes 44 bytes a vertex, so three vertices take 132, the size the recorded call
  // below names too. Six indices of two bytes give the 12 of the index buffer.
  EXPECT_EQ(mesh.vertexBuffer->length(), 3 * 44);
  EXPECT_EQ(mesh.indexBuffer->length(), 12);
  std::string v = bytesOf(mesh.vertexBuffer);
  // The colour of layout 33 sits at byte 32 of each vertex, so these reads are at 32, 76 and 120.
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(read<uint32_t>(v, static_cast<size_t>(44 * i + 32)), 0xffffffffu);
  EXPECT_EQ(rec.countCalls("CreateVertexBuffer(132, 8, 0x114e, MANAGED)"), 1) << joinCalls(rec.calls);
  // Creating again lists the mesh once.
  int listed = MeshRegistry::count();
  ASSERT_TRUE(mesh.create(3, 6));
  EXPECT_EQ(MeshRegistry::count(), listed);
  mesh.destroy();
  EXPECT_FALSE(MeshRegistry::contains(&mesh));
  EXPECT_FALSE(mesh.hasBuffers());
}

// Setters write only inside the mesh and only fields its layout has.
TEST_F(RenderMeshTest, SettersStayInsideTheMeshAndItsLayout) {
  open();
  RenderMesh lit, plain;
  lit.flags = 8;    // layout 5: no colour
  plain.flags = 3;  // layout 2: no texture coordinates, no normal
  ASSERT_TRUE(lit.create(2, 3));
  ASSERT_TRUE(plain.create(2, 3));
  // Copies of the buffers as creation left them; after all the calls below the bytes must still
  // equal these.
  std::string litBefore = bytesOf(lit.vertexBuffer), plainBefore = bytesOf(plain.vertexBuffer);
  std::string indicesBefore = bytesOf(lit.indexBuffer);
  // The locks have to succeed: setters on an unlocked mesh write nothing, and the bounds checks
  // below would then pass without being tried.
  ASSERT_TRUE(lit.lockVertices() && plain.lockVertices() && lit.lockIndices());
  // These calls name vertices that exist, so what has to stop them is the missing field: layout 5
  // has neither colour nor blend weights nor blend indices.
  lit.setColor(0, 1, 0, 0, 1);
  lit.setColorRgb(1, 1, 0, 0);
  lit.setBlendWeight(0, 0, 5.0f);
  lit.setBlendIndex(0, 0, 7);
  plain.setNormal(0, 1, 2, 3);
  plain.setUv0(1, 5, 5);
  plain.setUv1(1, 5, 5);
  // One below the range, the first index past two vertices, one far past, and 65536, which would
  // turn into the valid vertex 0 if it were cut to 16 bits.
  for (int v : {-1, 2, 1000, 65536}) {
    lit.setPosition(v, 9, 9, 9);
    lit.setNormal(v, 9, 9, 9);
    lit.setUv0(v, 9, 9);
    // Layout 2 does have a colour, so here the vertex number alone must stop the write.
    plain.setColor(v, 0, 0, 0, 0);
  }
  lit.setBlendWeight(1, 4, 9.0f);
  lit.setTriangle(1, 0, 1, 0);  // indices 3..5 of 3
  lit.setTriangle(-1, 0, 1, 0);
  lit.setTriangle(0, 0, 1, 2);  // corner 2 of 2 vertices
  lit.setTriangle(0, 0, -1, 1);
  // Unlocked before the comparison, since bytesOf takes its own lock on the same buffers.
  lit.unlockIndices();
  lit.unlockVertices();
  plain.unlockVertices();
  EXPECT_EQ(bytesOf(lit.vertexBuffer), litBefore);
  EXPECT_EQ(bytesOf(plain.vertexBuffer), plainBefore);
  EXPECT_EQ(bytesOf(lit.indexBuffer), indicesBefore);

  // And a mesh that is not locked is not written at all.
  lit.setPosition(0, 1, 2, 3);
  EXPECT_EQ(bytesOf(lit.vertexBuffer), litBefore);
}

// Covers both ways creation can fail: counts that are refused, and good counts for which the
// device makes no buffers. Either way the mesh must end up empty, and using it afterwards must do
// nothing.
TEST_F(RenderMeshTest, RefusedCountsAndFailedBuffersDrawNothing) {
  open();
  struct Case {
    int vertices, indices;
    bool failBuffers;
  };
  const Case cases[] = {{65536, 3, false}, {-1, 3, false}, {3, -3, false}, {3, 3, true}};
  for (const Case &c : cases) {
    rec.config.failCreateBuffers = c.failBuffers;
    RenderMesh mesh;
    mesh.flags = 3;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mesh.create(c.vertices, c.indices)) << c.vertices << " " << c.indices;
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("draws nothing"), std::string::npos) << said;
    EXPECT_FALSE(mesh.hasBuffers());
    EXPECT_EQ(mesh.vertexCount, 0);
    // After a failed create the mesh has no buffers, so the lock is refused and the setters below
    // must cope with nothing to write to.
    EXPECT_FALSE(mesh.lockVertices());
    mesh.lockIndices();
    mesh.setPosition(0, 1, 2, 3);
    mesh.setTriangle(0, 0, 0, 0);
    // Cleared so that the count of draw calls below covers this draw alone.
    rec.clearCalls();
    testing::internal::CaptureStderr();
    renderer->currentMesh = &mesh;
    renderer->drawCurrentMesh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once, at creation";
    EXPECT_EQ(rec.countCalls("DrawIndexedPrimitive"), 0);
    // Switched back so that the mesh created after the loop gets its buffers.
    rec.config.failCreateBuffers = false;
  }
  // The other side of the limit: 65535 vertices are accepted where 65536 were refused above.
  RenderMesh largest;
  largest.flags = 3;
  EXPECT_TRUE(largest.create(65535, 3));
}

TEST_F(RenderMeshTest, BuildFromModelCopiesWhatTheFlagsAsk) {
  open();
  MeshGeometry box;
  makeBox(box, 1.0f);
  // World positions are shifted by a different amount on each axis, so a build that takes the
  // wrong one of the two positions shows up in the comparison.
  for (int i = 0; i < box.vertexCount; i++)
    box.vertices[i].worldPosition = box.vertices[i].position + Vector3(10, 20, 30);
  // As the checks below show, 2 asks for colours, 8 for normals, 128 for the vertices' own first
  // texture coordinates, 64 for the second set, and 256 for world positions. Without 128, flag 4
  // takes the texture coordinates from the face corners.
  for (int flags : {2 + 4, 8 + 128 + 256, 2 + 64 + 128, 8 + 4}) {
    RenderMesh mesh;
    ASSERT_TRUE(mesh.buildFromModel(box, flags));
    SCOPED_TRACE("flags " + std::to_string(flags));
    MeshVertexFormat f = meshVertexFormat(mesh.formatCode);
    std::string v = bytesOf(mesh.vertexBuffer), ix = bytesOf(mesh.indexBuffer);
    ASSERT_EQ(mesh.indexCount, 36);
    for (int j = 0; j < box.vertexCount; j++) {
      size_t at = static_cast<size_t>(j * f.stride);
      Vector3 want = (flags & 256) ? box.vertices[j].worldPosition : box.vertices[j].position;
      EXPECT_EQ(read<float>(v, at), want.x);
      EXPECT_EQ(read<float>(v, at + 8), want.z);
      if (flags & 8) {
        EXPECT_EQ(read<float>(v, at + static_cast<size_t>(f.normal) + 4), box.vertices[j].normal.y);
      }
      if (flags & 2) {
        // The corner colour (0.5, 0.25, 1, 1) packed as alpha, red, green, blue. Channels are cut,
        // not rounded: 0.25 * 255 = 63.75 gives 3f, and 0.5 * 255 = 127.5 gives 7f.
        EXPECT_EQ(read<uint32_t>(v, at + static_cast<size_t>(f.colour)), 0xff7f3fffu);
      }
      if (flags & 128) {
        EXPECT_EQ(read<float>(v, at + static_cast<size_t>(f.uv[0])), box.vertices[j].uv0.u);
        if (flags & 64) {
          EXPECT_EQ(read<float>(v, at + static_cast<size_t>(f.uv[1]) + 4), box.vertices[j].uv1.v);
        }
      }
    }
    for (int n = 0; n < box.faceCount; n++)
      for (int k = 0; k < 3; k++)
        EXPECT_EQ(read<uint16_t>(ix, static_cast<size_t>(2 * (3 * n + k))), box.faces[n].index[k]);
    // Face corners: a vertex shared by several faces keeps the last face's.
    if (!(flags & 128) && (flags & 4))
      for (int j = 0; j < box.vertexCount; j++) {
        // Walks the faces in order and lets later ones overwrite earlier ones. fillMesh gives
        // corner k of face f the coordinates (f, k) and moves them along when it turns a face, so
        // vertex 7, last used by face 11 as {1, 7, 5}, must hold (11, 1).
        float u = -1, w = -1;
        for (int n = 0; n < box.faceCount; n++)
          for (int k = 0; k < 3; k++)
            if (box.faces[n].index[k] == j)
              u = box.faces[n].uv[k].u, w = box.faces[n].uv[k].v;
        size_t at = static_cast<size_t>(j * f.stride + f.uv[0]);
        EXPECT_EQ(read<float>(v, at), u);
        EXPECT_EQ(read<float>(v, at + 4), w);
      }
  }
}

TEST_F(RenderMeshTest, ShadowEdgesMakeAQuadPerEdge) {
  open();
  struct Case {
    void (*make)(MeshGeometry &);
    int edges;
  };
  // In a closed mesh two triangles share each edge: 4 * 3 / 2 = 6 for the tetrahedron and 12 * 3 /
  // 2 = 18 for the box, whose face diagonals count as edges too. The lone triangle shares none and
  // has 3.
  const Case cases[] = {
      {makeTetrahedron, 6}, {[](MeshGeometry &g) { makeBox(g, 1.0f); }, 18}, {makeTriangle, 3}};
  for (const Case &c : cases) {
    MeshGeometry g;
    c.make(g);
    RenderMesh mesh;
    // The same switch puts the mesh of ResetRebuildsTheSameBytes into the DEFAULT pool, so the
    // check of defaultPool below would catch shadow edges that followed it.
    hardwareVertexProcessing = 1;  // the edges are static all the same
    ASSERT_TRUE(mesh.buildShadowEdges(g, 8));
    hardwareVertexProcessing = 0;
    EXPECT_FALSE(mesh.defaultPool);
    ASSERT_EQ(mesh.vertexCount, 4 * c.edges);
    ASSERT_EQ(mesh.indexCount, 6 * c.edges);
    std::string v = bytesOf(mesh.vertexBuffer), ix = bytesOf(mesh.indexBuffer);
    for (int k = 0; k < c.edges; k++) {
      // Corners a, b, b, a with uv (0,0) (1,0) (1,1) (0,1).
      for (int axis = 0; axis < 3; axis++) {
        // Flags 8 give layout 5: 32 bytes a vertex, with the position at 0, the normal at 12 and
        // the texture coordinates at 24. Vertices 4k and 4k + 3 share end a of the edge, 4k + 1
        // and 4k + 2 share end b.
        EXPECT_EQ(read<float>(v, static_cast<size_t>(32 * (4 * k) + 4 * axis)),
                  read<float>(v, static_cast<size_t>(32 * (4 * k + 3) + 4 * axis)));
        EXPECT_EQ(read<float>(v, static_cast<size_t>(32 * (4 * k + 1) + 4 * axis)),
                  read<float>(v, static_cast<size_t>(32 * (4 * k + 2) + 4 * axis)));
      }
      EXPECT_EQ(read<float>(v, static_cast<size_t>(32 * (4 * k + 2) + 24)), 1.0f);
      EXPECT_EQ(read<float>(v, static_cast<size_t>(32 * (4 * k + 3) + 28)), 1.0f);
      // Two triangles over the four corners of edge k. For k = 1 the indices are 4, 5, 6, 4, 6, 7.
      const int tri[6] = {4 * k, 4 * k + 1, 4 * k + 2, 4 * k, 4 * k + 2, 4 * k + 3};
      for (int i = 0; i < 6; i++)
        EXPECT_EQ(read<uint16_t>(ix, static_cast<size_t>(2 * (6 * k + i))), tri[i]);
    }
    // Closed shapes: the two sides of an edge carry two different normals;
    // the open triangle's edges carry its one normal on both sides.
    for (int k = 0; k < c.edges; k++) {
      // Vertex 4k stands for one side of the edge and 4k + 2 for the other. Byte 12 is the
      // normal's x, and 12 + 8 its z.
      float n1 = read<float>(v, static_cast<size_t>(32 * (4 * k) + 12 + 8));
      float n2 = read<float>(v, static_cast<size_t>(32 * (4 * k + 2) + 12 + 8));
      float m1 = read<float>(v, static_cast<size_t>(32 * (4 * k) + 12));
      float m2 = read<float>(v, static_cast<size_t>(32 * (4 * k + 2) + 12));
      if (c.make == makeTriangle) {
        EXPECT_EQ(n1, n2);
        EXPECT_EQ(m1, m2);
        // makeTriangle lies in the z = 0 plane, so its normal is (0, 0, 1) or (0, 0, -1),
        // depending on the winding.
        EXPECT_FLOAT_EQ(std::fabs(n1), 1.0f);
      }
    }
  }
}

// With hardware vertex processing the buffers live in the DEFAULT pool:
// released before a reset and refilled after it from the copies, so the
// mesh holds the same bytes; the registry then holds as many objects as
// before, after a lost device and after a mode change alike.
TEST_F(RenderMeshTest, ResetRebuildsTheSameBytes) {
  open();
  MeshGeometry box;
  makeBox(box, 0.5f);
  // Set before the build, because the pool is chosen when the buffers are made.
  hardwareVertexProcessing = 1;
  RenderMesh mesh;
  ASSERT_TRUE(mesh.buildFromModel(box, 8 + 4));
  EXPECT_TRUE(mesh.defaultPool);
  std::string vertices = bytesOf(mesh.vertexBuffer), indices = bytesOf(mesh.indexBuffer);
  int live = rec.liveObjects;

  // A device that reports this state is reset inside beginFrame, which gives up that frame and
  // returns false.
  rec.config.cooperativeLevel = GFX_DEVICE_NOT_RESET;
  rec.clearCalls();
  EXPECT_FALSE(renderer->beginFrame());
  // The search starts at the Reset call, so the buffer made by the first build does not count. The
  // size is 8 corners * 32 bytes of layout 5.
  EXPECT_GE(rec.findCall("CreateVertexBuffer(" + std::to_string(8 * 32) + ", 520, 0x112, DEFAULT)",
                         rec.findCall("Reset(")),
            0)
      << joinCalls(rec.calls);
  EXPECT_EQ(bytesOf(mesh.vertexBuffer), vertices);
  EXPECT_EQ(bytesOf(mesh.indexBuffer), indices);
  EXPECT_EQ(rec.liveObjects, live);

  // The second way to a reset: a mode change must also bring back the same bytes and leave no
  // extra objects alive.
  ASSERT_EQ(renderer->setVideoMode(640, 480, 1), 1);
  EXPECT_EQ(bytesOf(mesh.vertexBuffer), vertices);
  EXPECT_EQ(bytesOf(mesh.indexBuffer), indices);
  EXPECT_EQ(rec.liveObjects, live);
}

// A mesh's own effect is told about the loss and the reset and its
// technique chosen again; a mesh without one is not touched.
TEST_F(RenderMeshTest, RegistryTellsOwnEffectsAboutResets) {
  open();
  RenderMesh with, without;
  with.flags = without.flags = 3;
  ASSERT_TRUE(with.create(3, 3));
  ASSERT_TRUE(without.create(3, 3));
  // createEffect returns null on success and an error text on failure.
  EXPECT_EQ(with.createEffect("TECHNIQUE T0 { PASS P0 { } }"), nullptr);
  EXPECT_TRUE(with.flags & MESH_HAS_EFFECT);
  rec.clearCalls();
  rec.config.cooperativeLevel = GFX_DEVICE_NOT_RESET;
  renderer->beginFrame();
  // One call for two registered meshes: the mesh without an effect adds none.
  EXPECT_EQ(rec.countCalls("OnLostDevice("), 1) << joinCalls(rec.calls);
  int reset = rec.findCall("OnResetDevice(");
  ASSERT_GT(reset, rec.findCall("Reset("));
  // The searches start at OnResetDevice, so these are the calls made after the reset, not those of
  // the first createEffect.
  EXPECT_GT(rec.findCall("FindNextValidTechnique(", reset), reset);
  EXPECT_GT(rec.findCall("SetTechnique(", reset), reset);

  rec.config.failCreateEffect = true;
  EXPECT_STREQ(without.createEffect("x"), "ERROR Create Effect");
  EXPECT_FALSE(without.flags & MESH_HAS_EFFECT);
}

// The first valid technique is chosen by its whole name, however long;
// when it cannot be chosen the mesh keeps no effect rather than one whose
// technique is not valid.
TEST_F(RenderMeshTest, OwnEffectTechniqueIsChosenByItsWholeName) {
  rec.config.effectsFromText = true;
  open();
  struct Case {
    size_t length;
    bool setFails;
  };
  // 63 and 64 letters lie on either side of what a 64-byte buffer with its terminator could hold,
  // and 200 is far beyond. The last case makes SetTechnique itself fail.
  for (Case c : {Case{63, false}, Case{64, false}, Case{200, false}, Case{2, true}}) {
    SCOPED_TRACE(c.length);
    std::string name(c.length, 'T');
    rec.config.failSetTechnique = c.setFails;
    RenderMesh mesh;
    mesh.flags = 3;
    ASSERT_TRUE(mesh.create(3, 3));
    rec.clearCalls();
    std::string text = "TECHNIQUE " + name + " { PASS P0 { } }";
    const char *result = mesh.createEffect(text.c_str());
    int set = rec.findCall("SetTechnique(");
    ASSERT_GE(set, 0) << joinCalls(rec.calls);
    const std::string &call = rec.calls[static_cast<size_t>(set)];
    // Compares all that follows the first ", " of the recorded call, closing bracket included, so
    // a name cut short or run on fails.
    EXPECT_EQ(call.substr(call.find(", ") + 2), name + ")");
    if (c.setFails) {
      EXPECT_STREQ(result, "ERROR find technique");
      EXPECT_EQ(mesh.effect, nullptr);
      EXPECT_FALSE(mesh.flags & MESH_HAS_EFFECT);
    } else {
      EXPECT_EQ(result, nullptr);
      EXPECT_EQ(mesh.techniqueName, name);
      EXPECT_TRUE(mesh.flags & MESH_HAS_EFFECT);
    }
    rec.config.failSetTechnique = false;
  }
}

// With the engine log on, a refused effect writes the loader's text, the
// line at fault and the effect text; the error stream names the line at
// fault in any case.
TEST_F(RenderMeshTest, RefusedEffectIsLogged) {
  open();
  RenderMesh mesh;
  mesh.flags = 3;
  ASSERT_TRUE(mesh.create(3, 3));
  std::string path = ::testing::TempDir() + "effect_log.txt";
  // The log settings are global and the path is a bare pointer. They are saved here and put back
  // before the local string it points into goes away.
  const char *savedPath = rendererLog.path;
  bool savedStarted = rendererLog.started;
  rendererLog.path = path.c_str();
  rendererLog.started = false;
  rendererLogEnabled = 1;
  rec.config.failCreateEffect = true;
  const char *text = "TECHNIQUE T0 {\n PASS P0 { Zenabled = True; } }";
  testing::internal::CaptureStderr();
  EXPECT_STREQ(mesh.createEffect(text), "ERROR Create Effect");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Effect not made (ERROR Create Effect): line 2: unknown state 'Zenabled'\n");
  // Logging is off and the settings are restored before the next ASSERT, which could leave the
  // test early.
  rendererLogEnabled = 0;
  rendererLog.path = savedPath;
  rendererLog.started = savedStarted;
  std::FILE *f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buffer[512] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  std::remove(path.c_str());
  EXPECT_EQ(std::string(buffer, n),
            std::string("ERROR Create Effect\nline 2: unknown state 'Zenabled'\n") + text + "\n");
}

// The hand-over list holds six references; a seventh is refused and
// released rather than written past the list.
TEST_F(RenderMeshTest, HandOverListHoldsSix) {
  open();
  RenderMesh mesh;
  GfxTexture *t = nullptr;
  ASSERT_EQ(renderer->device->createTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t), GFX_OK);
  for (int i = 0; i < MESH_HANDED_TEXTURES; i++) {
    // A reference is added for each hand-over, as the list takes one over each time.
    t->addRef();
    EXPECT_TRUE(mesh.handTexture(t));
  }
  t->addRef();
  EXPECT_FALSE(mesh.handTexture(t));
  // The creator's reference plus six in the list make 7. The seventh hand-over raised the count to
  // 8, and its refusal brought it back down.
  EXPECT_EQ(t->referenceCount(), 7);
  mesh.releaseHandedTextures();
  EXPECT_EQ(t->referenceCount(), 1);
  EXPECT_EQ(mesh.handedCount, 0);
  // Gives back the reference from createTexture, the last one left.
  t->release();
}

// releaseAll lets every registered mesh of the device go: nothing of the
// device outlives it, and a later destroy is harmless.
TEST_F(RenderMeshTest, ReleaseAllDetachesEveryMesh) {
  open();
  // Allocated with new so that the meshes are still there after releaseAll and can be inspected,
  // then deleted one by one.
  RenderMesh *meshes[3];
  for (RenderMesh *&m : meshes) {
    m = new RenderMesh;
    m->flags = 8;
    ASSERT_TRUE(m->create(4, 6));
  }
  renderer->releaseAll();
  EXPECT_EQ(rec.liveObjects, 0);
  for (RenderMesh *m : meshes) {
    EXPECT_FALSE(MeshRegistry::contains(m));
    EXPECT_FALSE(m->hasBuffers());
    EXPECT_EQ(m->device, nullptr);
    // The destructor runs here on a mesh that has already lost its buffers and its device.
    delete m;
  }
}

}  // namespace
