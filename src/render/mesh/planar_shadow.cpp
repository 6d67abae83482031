// Planar projected shadows: the faces of a mesh turned away from a point
// light, projected from the light onto a plane and drawn in translucent
// black through the built-in shadow mesh; and the one-triangle draw of a
// face.
#include "math/mesh_geometry.h"
#include "render/mesh/render_mesh.h"
#include "render/core/render_core.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Below this difference between the plane values of the light and of a
// vertex the light sits at the vertex's height: the projection would go to
// infinity, so the vertex is left out.
const float PROJECTION_MIN_DIVISOR = 1e-6f;

void poseMatrices(const MeshGeometry &g, Matrix4 *world, Matrix4 *rotation) {
  if (g.flags & MESH_POSE_IS_BODY) {
    g.body.worldMatrix(*world);
    g.body.rotationMatrix(*rotation);
    return;
  }
  rotation->setIdentity();
  rotation->rotateEuler(g.rotation.x, g.rotation.y, g.rotation.z);
  *world = *rotation;
  world->translate(g.position.x, g.position.y, g.position.z);
}

// A face's facing word: 1 when it is turned away from the light.
void markFacing(MeshGeometry &g, const Matrix4 &world, const Matrix4 &rotation, Vector3 light) {
  for (int n = 0; n < g.faceCount; n++) {
    MeshFace &f = g.faces[n];
    if (!g.faceIndicesValid(f)) {
      f.material = 0;
      continue;
    }
    Vector3 c = (g.vertices[f.index[0]].position + g.vertices[f.index[1]].position +
                 g.vertices[f.index[2]].position) *
                0.33333334f;
    c = c * world;
    Vector3 normal = f.normal * rotation;
    f.material = normal.dot(c - light) >= 0.0f ? 1 : 0;
  }
}

// Each vertex projected from the light onto the plane: mark 0 and the
// point in the world-position field, or mark 1 when it does not project.
void projectVertices(MeshGeometry &g, const Matrix4 &world, Vector3 light, const Plane &plane) {
  float pL = plane.distance(light);
  for (int i = 0; i < g.vertexCount; i++) {
    MeshVertex &v = g.vertices[i];
    Vector3 p = v.position * world;
    float divisor = plane.distance(p) - pL;
    if (std::fabs(divisor) < PROJECTION_MIN_DIVISOR) {
      v.mark = 1;
      continue;
    }
    float s = -pL / divisor;
    if (s >= 0.0f && std::isfinite(s)) {
      v.mark = 0;
      v.worldPosition = light + (p - light) * s;
    } else {
      v.mark = 1;
    }
  }
}

}  // namespace

void RenderCore::drawPlanarShadow(int lightSlot, MeshGeometry *geometry, float a, float b, float c, float d) {
  RenderMesh *shadow = builtinMeshes[BUILTIN_SHADOW_MESH];
  if (!geometry || lightSlot < 0 || lightSlot >= LIGHT_SLOT_COUNT || !shadow->hasBuffers())
    return;
  MeshGeometry &g = *geometry;
  Matrix4 world, rotation;
  poseMatrices(g, &world, &rotation);
  setWorldMatrix(Matrix4());
  Vector3 light = lights[lightSlot].position;
  markFacing(g, world, rotation, light);
  projectVertices(g, world, light, Plane(a, b, c, d));

  setState(STATE_TEXTURE, 0);
  setState(STATE_BLEND, 1);
  setState(STATE_LIGHTING, 0);

  // The shadow mesh holds as many vertices and triangles as it was made
  // for; a larger geometry loses the rest of its shadow, not memory.
  int vertices = g.vertexCount < shadow->createdVertexCount ? g.vertexCount : shadow->createdVertexCount;
  if (!shadow->lockVertices())
    return;
  for (int i = 0; i < vertices; i++) {
    const Vector3 &p = g.vertices[i].worldPosition;
    shadow->setColor(i, 0.0f, 0.0f, 0.0f, 0.6f);
    shadow->setPosition(i, p.x, -p.y, p.z);
  }
  shadow->unlockVertices();

  int triangles = 0;
  int capacity = shadow->createdIndexCount / 3;
  if (!shadow->lockIndices())
    return;
  for (int n = 0; n < g.faceCount && triangles < capacity; n++) {
    const MeshFace &f = g.faces[n];
    if (f.material != 1 || !g.faceIndicesValid(f))
      continue;
    int i0 = f.index[0], i1 = f.index[1], i2 = f.index[2];
    if (i0 >= vertices || i1 >= vertices || i2 >= vertices)
      continue;
    if (g.vertices[i0].mark != 0 || g.vertices[i1].mark != 0 || g.vertices[i2].mark != 0)
      continue;
    shadow->setTriangle(triangles++, i0, i2, i1);
  }
  shadow->unlockIndices();

  shadow->vertexCount = vertices;
  shadow->indexCount = 3 * triangles;
  currentMesh = shadow;
  drawCurrentMesh();
  setState(STATE_BLEND, 0);
}

void RenderCore::drawTriangle(const MeshFace &face) {
  if (!device || !triangleBuffer)
    return;
  struct Corner {
    float x, y, z;
    uint32_t colour;
    float u, v;
  };
  const uint32_t fvf = GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;
  static_assert(gfxVertexMatches(fvf, sizeof(Corner), offsetof(Corner, colour), offsetof(Corner, u)),
                "Corner is not the vertex of its format");
  void *p = nullptr;
  if (triangleBuffer->lock(0, 3 * static_cast<int>(sizeof(Corner)), &p) != GFX_OK)
    return;
  Corner corners[3];
  uint32_t colour = packColor(face.extra[0], face.extra[1], face.extra[2], face.extra[3]);
  for (int k = 0; k < 3; k++) {
    const MeshVertex *v = face.vertex[k];
    Vector3 pos = v ? v->position : Vector3();
    Vector2 uv = v ? v->uv0 : Vector2();
    corners[k] = {pos.x, pos.y, pos.z, colour, uv.u, uv.v};
  }
  std::memcpy(p, corners, sizeof corners);
  triangleBuffer->unlock();
  device->setVertexShader(fvf);
  device->setStreamSource(0, triangleBuffer, static_cast<int>(sizeof(Corner)));
  device->drawPrimitive(GFX_PT_TRIANGLELIST, 0, 1);
}
