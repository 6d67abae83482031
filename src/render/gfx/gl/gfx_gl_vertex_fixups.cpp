// Three fixed-function behaviours of the layer that GL's pipeline lacks,
// done on the vertices before the draw: point lights that light nothing
// beyond their range (the vertices are lit here, per vertex as the layer's
// device lights them), texture wrapping, where a triangle's coordinates
// take the short way around the wrapped axis, and tweening between the
// vertices of streams 0 and 1.
#define GL_GLEXT_PROTOTYPES 1
#include "render/gfx/gl/gfx_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>

namespace {

struct V3 {
  float x, y, z;
};

V3 transformPoint(const float p[3], const GfxMatrix &m) {
  const float *a = m.m;
  return {p[0] * a[0] + p[1] * a[4] + p[2] * a[8] + a[12], p[0] * a[1] + p[1] * a[5] + p[2] * a[9] + a[13],
          p[0] * a[2] + p[1] * a[6] + p[2] * a[10] + a[14]};
}

V3 transformNormal(const float n[3], const GfxMatrix &m) {
  const float *a = m.m;
  return {n[0] * a[0] + n[1] * a[4] + n[2] * a[8], n[0] * a[1] + n[1] * a[5] + n[2] * a[9],
          n[0] * a[2] + n[1] * a[6] + n[2] * a[10]};
}

float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

V3 unit(V3 v) {
  float l = std::sqrt(dot(v, v));
  return l > 0.0f ? V3{v.x / l, v.y / l, v.z / l} : v;
}

float clamp01(float f) { return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f; }

// The corners, in the world, of the box around vertices first .. first +
// count - 1.
void boxCorners(const float low[3], const float high[3], const GfxMatrix &world, V3 corner[8]) {
  for (int c = 0; c < 8; c++) {
    const float p[3] = {(c & 1) ? high[0] : low[0], (c & 2) ? high[1] : low[1], (c & 4) ? high[2] : low[2]};
    corner[c] = transformPoint(p, world);
  }
}

}  // namespace

// The box around the positions of vertices first .. first + count - 1, in
// the vertices' own space; kept with the vertex buffer they are read from
// until it is written.
void GlDevice::objectBox(const unsigned char *v, int stride, int first, int count, float low[3],
                         float high[3]) {
  const GfxBufferMemory *memory = drawVertices ? &drawVertices->memory : nullptr;
  const unsigned char *start = v + static_cast<size_t>(first) * static_cast<size_t>(stride);
  bool inBuffer = memory && start >= memory->data() && start < memory->data() + memory->length();
  size_t offset = inBuffer ? static_cast<size_t>(start - memory->data()) : 0;
  if (inBuffer)
    if (const GlVertexBuffer::Box *box = drawVertices->boxes.find(offset, count, stride)) {
      std::memcpy(low, box->low, sizeof box->low);
      std::memcpy(high, box->high, sizeof box->high);
      return;
    }
  std::memcpy(low, start, 3 * sizeof(float));
  std::memcpy(high, low, 3 * sizeof(float));
  for (int k = 1; k < count; k++) {
    float p[3];
    std::memcpy(p, start + static_cast<size_t>(k) * static_cast<size_t>(stride), sizeof p);
    for (int a = 0; a < 3; a++) {
      low[a] = p[a] < low[a] ? p[a] : low[a];
      high[a] = p[a] > high[a] ? p[a] : high[a];
    }
  }
  if (inBuffer) {
    GlVertexBuffer::Box box;
    std::memcpy(box.low, low, sizeof box.low);
    std::memcpy(box.high, high, sizeof box.high);
    drawVertices->boxes.keep(offset, count, stride, box);
  }
}

// Only needed when an enabled point or spot light has a range that some
// vertex of the draw lies beyond; otherwise GL's own lighting matches. The
// distance from a light is greatest at a corner of the (transformed) box
// around the vertices, so a light whose range holds the box's corners
// reaches every vertex, and the vertices themselves are looked at only for
// a light that does not.
bool GlDevice::needsRangeLighting(const unsigned char *v, int stride, int first, int count) {
  V3 corner[8];
  bool boxed = false;
  for (int i : lightsOn) {
    if (lights[i].type == GFX_LIGHT_DIRECTIONAL || !(lights[i].range > 0.0f))
      continue;
    V3 l = {lights[i].position.x, lights[i].position.y, lights[i].position.z};
    float range2 = lights[i].range * lights[i].range;
    if (!boxed) {
      float low[3], high[3];
      objectBox(v, stride, first, count, low, high);
      boxCorners(low, high, world, corner);
    }
    boxed = true;
    bool boxInRange = true;
    for (const V3 &c : corner)
      boxInRange = boxInRange && dot(sub(c, l), sub(c, l)) <= range2;
    if (boxInRange)
      continue;
    for (int k = first; k < first + count; k++) {
      float p[3];
      std::memcpy(p, v + static_cast<size_t>(k) * static_cast<size_t>(stride), sizeof p);
      V3 d = sub(transformPoint(p, world), l);
      if (dot(d, d) > range2)
        return true;
    }
  }
  return false;
}

// The colour of each vertex: emissive + ambient terms + the diffuse and
// specular of every enabled light that reaches it, in world space, with the
// vertex colour as the diffuse material when there is one.
void GlDevice::lightVertices(const unsigned char *v, int stride, const GfxVertexLayout &layout, int first,
                             int count) {
  GfxMatrix inverseView;
  if (!gfxMatrixInverse(&inverseView, view))
    inverseView = GfxMatrix();
  V3 eye = {inverseView.m[12], inverseView.m[13], inverseView.m[14]};
  uint32_t a = renderStates[GFX_RS_AMBIENT];
  const float global[3] = {static_cast<float>((a >> 16) & 0xff) / 255.0f,
                           static_cast<float>((a >> 8) & 0xff) / 255.0f,
                           static_cast<float>(a & 0xff) / 255.0f};
  bool specular = renderStates[GFX_RS_SPECULARENABLE] != 0;
  size_t end = static_cast<size_t>(first + count);
  scratchColors.resize(end * 4);
  scratchSpecular.resize(end * 4);
  for (int k = first; k < first + count; k++) {
    const unsigned char *vertex = v + static_cast<size_t>(k) * static_cast<size_t>(stride);
    float p[3], n[3] = {0, 0, 0};
    std::memcpy(p, vertex, sizeof p);
    if (layout.normal >= 0)
      std::memcpy(n, vertex + layout.normal, sizeof n);
    V3 pos = transformPoint(p, world), normal = unit(transformNormal(n, world));
    GfxColorValue md = material.diffuse;
    if (layout.diffuse >= 0) {
      const unsigned char *c = vertex + layout.diffuse;
      md = {c[2] / 255.0f, c[1] / 255.0f, c[0] / 255.0f, c[3] / 255.0f};
    }
    float rgb[3] = {material.emissive.r + global[0] * material.ambient.r,
                    material.emissive.g + global[1] * material.ambient.g,
                    material.emissive.b + global[2] * material.ambient.b};
    float specularSum[3] = {0, 0, 0};
    for (int i : lightsOn) {
      const GfxLight &l = lights[i];
      V3 toLight;
      float attenuation = 1.0f;
      if (l.type == GFX_LIGHT_DIRECTIONAL) {
        toLight = unit(V3{-l.direction.x, -l.direction.y, -l.direction.z});
      } else {
        V3 d = sub(V3{l.position.x, l.position.y, l.position.z}, pos);
        float distance = std::sqrt(dot(d, d));
        if (l.range > 0.0f && distance > l.range)
          continue;
        toLight = unit(d);
        float denominator = l.attenuation0 + l.attenuation1 * distance + l.attenuation2 * distance * distance;
        attenuation = denominator > 0.0f ? 1.0f / denominator : 1.0f;
      }
      float diffuse = dot(normal, toLight);
      rgb[0] += attenuation * l.ambient.r * material.ambient.r;
      rgb[1] += attenuation * l.ambient.g * material.ambient.g;
      rgb[2] += attenuation * l.ambient.b * material.ambient.b;
      if (diffuse <= 0.0f)
        continue;
      rgb[0] += attenuation * diffuse * l.diffuse.r * md.r;
      rgb[1] += attenuation * diffuse * l.diffuse.g * md.g;
      rgb[2] += attenuation * diffuse * l.diffuse.b * md.b;
      if (specular) {
        V3 toEye = unit(sub(eye, pos));
        V3 half = unit(V3{toLight.x + toEye.x, toLight.y + toEye.y, toLight.z + toEye.z});
        float s = dot(normal, half);
        float power = s > 0.0f ? attenuation * std::pow(s, material.power) : 0.0f;
        specularSum[0] += power * l.specular.r * material.specular.r;
        specularSum[1] += power * l.specular.g * material.specular.g;
        specularSum[2] += power * l.specular.b * material.specular.b;
      }
    }
    unsigned char *out = &scratchColors[static_cast<size_t>(k) * 4];
    unsigned char *outSpec = &scratchSpecular[static_cast<size_t>(k) * 4];
    for (int c = 0; c < 3; c++) {
      out[c] = static_cast<unsigned char>(clamp01(rgb[c]) * 255.0f + 0.5f);
      outSpec[c] = static_cast<unsigned char>(clamp01(specularSum[c]) * 255.0f + 0.5f);
    }
    out[3] = static_cast<unsigned char>(clamp01(md.a) * 255.0f + 0.5f);
    outSpec[3] = 255;
  }
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, scratchColors.data());
  glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
  glSecondaryColorPointer(3, GL_UNSIGNED_BYTE, 4, scratchSpecular.data());
  glEnable(GL_COLOR_SUM);
}

void GlDevice::endVertexLighting() {
  glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  glDisable(GL_COLOR_SUM);
}

// Stream 0's vertices first .. first + count - 1 (and those before, copied
// as they are), their position and normal moved towards stream 1's by the
// tween factor: p = (1 - t) p0 + t p1. A stream-1 vertex holds a position
// and, from byte 12, a normal, as the tweened layouts have them.
const unsigned char *GlDevice::tweenVertices(const unsigned char *v, int stride,
                                             const GfxVertexLayout &layout, int first, int count) {
  float t;
  std::memcpy(&t, &renderStates[GFX_RS_TWEENFACTOR], sizeof t);
  size_t bytes = static_cast<size_t>(first + count) * static_cast<size_t>(stride);
  scratchTweened.assign(v, v + bytes);
  bool normals = layout.normal >= 0 && stream1Stride >= 24;
  for (int k = first; k < first + count; k++) {
    unsigned char *vertex = &scratchTweened[static_cast<size_t>(k) * static_cast<size_t>(stride)];
    const unsigned char *target = drawStream1 + static_cast<size_t>(k) * static_cast<size_t>(stream1Stride);
    float a[3], b[3];
    for (int part = 0; part < (normals ? 2 : 1); part++) {
      int from = part == 0 ? 0 : layout.normal;
      std::memcpy(a, vertex + from, sizeof a);
      std::memcpy(b, target + 12 * part, sizeof b);
      for (int i = 0; i < 3; i++)
        a[i] = (1.0f - t) * a[i] + t * b[i];
      std::memcpy(vertex + from, a, sizeof a);
    }
  }
  return scratchTweened.data();
}

// The triangles of a list as separate vertices, each triangle's wrapped
// coordinates moved by whole units so that none differs from the first
// corner's by more than a half.
bool GlDevice::wrapTriangles(const unsigned char *v, int stride, const GfxVertexLayout &layout,
                             const uint16_t *indices, int vertexCount, int firstVertex) {
  uint32_t wrap[2] = {renderStates[GFX_RS_WRAP0], renderStates[GFX_RS_WRAP1]};
  size_t corners = static_cast<size_t>(vertexCount) / 3 * 3;
  scratchWrapped.resize(corners * static_cast<size_t>(stride));
  for (size_t c = 0; c < corners; c++) {
    size_t source = indices ? indices[c] : static_cast<size_t>(firstVertex) + c;
    std::memcpy(&scratchWrapped[c * static_cast<size_t>(stride)], v + source * static_cast<size_t>(stride),
                static_cast<size_t>(stride));
  }
  for (int set = 0; set < 2 && set < layout.texCount; set++) {
    if (!wrap[set])
      continue;
    for (size_t t = 0; t + 2 < corners; t += 3) {
      float base[2];
      std::memcpy(base, &scratchWrapped[t * static_cast<size_t>(stride) + layout.texCoord[set]], sizeof base);
      for (size_t k = 1; k < 3; k++) {
        float *uv = reinterpret_cast<float *>(
            &scratchWrapped[(t + k) * static_cast<size_t>(stride) + layout.texCoord[set]]);
        for (int axis = 0; axis < 2; axis++) {
          if (!(wrap[set] & (axis == 0 ? GFX_WRAP_U : GFX_WRAP_V)))
            continue;
          float d = uv[axis] - base[axis];
          uv[axis] -= std::round(d);
        }
      }
    }
  }
  return corners > 0;
}
