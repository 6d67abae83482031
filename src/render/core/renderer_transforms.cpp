// Transforms, the perspective and its inverse for picking, the ambient
// colour and the light slots, and the screen-space quads with their batch.
#include "render/core/render_core.h"

#include <cmath>
#include <cstring>

namespace {

GfxMatrix toGfx(const Matrix4 &m) {
  GfxMatrix g;
  std::memcpy(g.m, m.data(), sizeof g.m);
  return g;
}

bool validSlot(int slot) { return slot >= 0 && slot < LIGHT_SLOT_COUNT; }

// The device gets the view with its second column negated, which mirrors the
// y axis of view space; the copy keeps the matrix as given.
GfxMatrix mirroredView(const Matrix4 &m) {
  GfxMatrix mirrored = toGfx(m);
  for (int row = 0; row < 4; row++)
    mirrored.m[row * 4 + 1] = -mirrored.m[row * 4 + 1];
  return mirrored;
}

}  // namespace

void RenderCore::setWorldMatrix(const Matrix4 &m) {
  worldMatrix = m;
  if (device)
    device->setTransform(GFX_TS_WORLD, toGfx(m));
}

void RenderCore::setViewMatrix(const Matrix4 &m) {
  viewMatrix = m;
  if (device)
    device->setTransform(GFX_TS_VIEW, mirroredView(m));
}

void RenderCore::setProjectionMatrix(const Matrix4 &m) {
  projectionMatrix = m;
  if (device)
    device->setTransform(GFX_TS_PROJECTION, toGfx(m));
}

void RenderCore::setPerspective() {
  GfxMatrix identity;
  if (device) {
    device->setTransform(GFX_TS_WORLD, identity);
    device->setTransform(GFX_TS_VIEW, identity);
  }
  float fovy = 2.0f * std::atan(static_cast<float>(screenHeight) / (2.0f * focalLength));
  float aspect = 1.0f;
  if (currentTarget == TARGET_BACK_BUFFER || getOption("Screen") != 0)
    aspect = static_cast<float>(screenWidth) * pixelAspect / static_cast<float>(screenHeight);
  GfxMatrix p;
  gfxMatrixPerspectiveFovLH(&p, fovy, aspect, nearPlane, farPlane);
  if (device)
    device->setTransform(GFX_TS_PROJECTION, p);
  std::memcpy(projectionMatrix.data(), p.m, sizeof p.m);
}

// The world point one unit in front of the eye on the ray through the
// pixel (x, y).
void RenderCore::unproject(Vector3 *out, float x, float y) {
  GfxMatrix view, projection, inverse;
  if (device) {
    device->getTransform(GFX_TS_VIEW, &view);
    device->getTransform(GFX_TS_PROJECTION, &projection);
  } else {
    std::memcpy(projection.m, projectionMatrix.data(), sizeof projection.m);
  }
  float c = (2.0f * x / static_cast<float>(screenWidth) - 1.0f) / projection.m[0];
  float d = -(2.0f * y / static_cast<float>(screenHeight) - 1.0f) / projection.m[5];
  gfxMatrixInverse(&inverse, view);
  const float *i = inverse.m;
  out->x = c * i[0] + d * i[4] + i[8] + i[12];
  out->y = c * i[1] + d * i[5] + i[9] + i[13];
  out->z = c * i[2] + d * i[6] + i[10] + i[14];
}

// The ray is read off the transforms and the viewport the device draws
// with, so it follows whatever projection and view were last set (the
// mirrored view included): a pixel's centre is at whole coordinates and row
// 0 is the top one, as the layer draws. Without a device the copies stand
// in, the view mirrored as the device would get it.
bool RenderCore::screenRay(float x, float y, Vector3 *nearPoint, Vector3 *farPoint) {
  GfxMatrix view, projection, viewProjection, inverse;
  float left = 0.0f, top = 0.0f;
  float width = static_cast<float>(screenWidth), height = static_cast<float>(screenHeight);
  if (device) {
    device->getTransform(GFX_TS_VIEW, &view);
    device->getTransform(GFX_TS_PROJECTION, &projection);
    GfxViewport drawn;
    device->getViewport(&drawn);
    left = static_cast<float>(drawn.x), top = static_cast<float>(drawn.y);
    width = static_cast<float>(drawn.width), height = static_cast<float>(drawn.height);
  } else {
    view = mirroredView(viewMatrix);
    projection = toGfx(projectionMatrix);
  }
  gfxMatrixMultiply(&viewProjection, view, projection);
  if (!(width > 0.0f) || !(height > 0.0f) || !gfxMatrixInverse(&inverse, viewProjection))
    return false;
  const float clipX = 2.0f * (x - left) / width - 1.0f;
  const float clipY = 1.0f - 2.0f * (y - top) / height;
  // Clip depth 0 is the near plane, 1 the far one.
  float points[2][4];
  for (int k = 0; k < 2; k++) {
    const float z = static_cast<float>(k);
    const float *i = inverse.m;
    for (int c = 0; c < 4; c++)
      points[k][c] = clipX * i[c] + clipY * i[4 + c] + z * i[8 + c] + i[12 + c];
    if (points[k][3] == 0.0f)
      return false;
  }
  const float *n = points[0], *f = points[1];
  nearPoint->set(n[0] / n[3], n[1] / n[3], n[2] / n[3]);
  farPoint->set(f[0] / f[3], f[1] / f[3], f[2] / f[3]);
  return true;
}

void RenderCore::setAmbient(float r, float g, float b) {
  ambient[0] = r, ambient[1] = g, ambient[2] = b;
  renderState(GFX_RS_AMBIENT, packColor(r, g, b, 0.0f));
}

void RenderCore::setPointLight(int slot, const Vector3 &position, const Colour &colour, float attenuation,
                               float range) {
  const float x = position.x, y = position.y, z = position.z;
  const float r = colour.r, g = colour.g, b = colour.b;
  if (!validSlot(slot))
    return;
  lightUsed[slot] = 1;
  LightSlot &l = lights[slot];
  l.position.set(x, y, z);
  l.diffuse[0] = r, l.diffuse[1] = g, l.diffuse[2] = b;
  l.attenuation = attenuation;
  l.range = range;
  l.color[0] = r, l.color[1] = g, l.color[2] = b;
  for (float &one : l.ones)
    one = 1.0f;
  l.directional = 0;

  GfxLight light;
  light.type = GFX_LIGHT_POINT;
  light.diffuse = GfxColorValue{r, g, b, 0};
  light.specular = GfxColorValue{1, 1, 1, 0};
  light.position = GfxVector{x, y, z};
  light.range = range;
  light.attenuation0 = 1.0f;
  light.attenuation1 = attenuation;
  if (device)
    device->setLight(slot, light);
}

void RenderCore::setDirectionalLight(int slot, const Vector3 &towards, const Colour &colour) {
  const float r = colour.r, g = colour.g, b = colour.b;
  if (!validSlot(slot))
    return;
  lightUsed[slot] = 1;
  LightSlot &l = lights[slot];
  Vector3 direction = towards;
  direction.normalize();
  l.position = direction;
  l.color[0] = r, l.color[1] = g, l.color[2] = b;
  for (float &one : l.ones)
    one = 1.0f;
  l.attenuation = 0.0f;
  l.directional = 1;

  GfxLight light;
  light.type = GFX_LIGHT_DIRECTIONAL;
  light.diffuse = GfxColorValue{r, g, b, 0};
  light.specular = GfxColorValue{1, 1, 1, 0};
  light.direction = GfxVector{direction.x, direction.y, direction.z};
  if (device)
    device->setLight(slot, light);
}

void RenderCore::enableLight(int slot) {
  if (!validSlot(slot))
    return;
  lights[slot].enabled = 1;
  if (device)
    device->lightEnable(slot, true);
}

void RenderCore::disableLight(int slot) {
  if (!validSlot(slot))
    return;
  lights[slot].enabled = 0;
  if (device)
    device->lightEnable(slot, false);
}

// A used slot is given to the device again as its setter left it.
void RenderCore::applyLight(int slot) {
  if (!validSlot(slot))
    return;
  // A copy: the setters write the slot the arguments come from.
  const LightSlot l = lights[slot];
  if (l.directional)
    setDirectionalLight(slot, l.position, Colour(l.color[0], l.color[1], l.color[2]));
  else
    setPointLight(slot, l.position, Colour(l.color[0], l.color[1], l.color[2]), l.attenuation, l.range);
  if (l.enabled)
    enableLight(slot);
  else
    disableLight(slot);
}

void RenderCore::queueTriangle2D(const Vertex2D &a, const Vertex2D &b, const Vertex2D &c) {
  Vertex2D *v = batch2D + batch2DCount * 3;
  v[0] = a, v[1] = b, v[2] = c;
  batch2DCount++;
}

void RenderCore::drawQuad2D(const ScreenRect &rect, const UvRect &uv, const Colour &colour) {
  const float x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  const float uLeft = uv.left, vTop = uv.top, uRight = uv.right, vBottom = uv.bottom;
  uint32_t color = packColor(colour.r, colour.g, colour.b, colour.a);
  const float z = 0.01f;
  if (batch2D) {
    if (batch2DCount > BATCH_2D_TRIANGLES - 2)
      flush2D();
    float rhw = nearPlane + 0.1f;
    Vertex2D topLeft = {x, y, z, rhw, color, uLeft, vTop};
    Vertex2D topRight = {x + w, y, z, rhw, color, uRight, vTop};
    Vertex2D bottomRight = {x + w, y + h, z, rhw, color, uRight, vBottom};
    Vertex2D bottomLeft = {x, y + h, z, rhw, color, uLeft, vBottom};
    queueTriangle2D(topLeft, topRight, bottomRight);
    queueTriangle2D(topLeft, bottomRight, bottomLeft);
    return;
  }
  if (!device)
    return;
  float rhw = 2.0f / (farPlane + nearPlane);
  Vertex2D fan[4] = {{x, y, z, rhw, color, uLeft, vTop},
                     {x + w, y, z, rhw, color, uRight, vTop},
                     {x + w, y + h, z, rhw, color, uRight, vBottom},
                     {x, y + h, z, rhw, color, uLeft, vBottom}};
  device->setVertexShader(FVF_VERTEX2D);
  device->drawPrimitiveUP(GFX_PT_TRIANGLEFAN, 2, fan, sizeof(Vertex2D));
}

void RenderCore::flush2D() {
  if (batch2DCount < 1 || !batch2D)
    return;
  if (device) {
    device->setVertexShader(FVF_VERTEX2D);
    device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, batch2DCount, batch2D, sizeof(Vertex2D));
  }
  batch2DCount = 0;
}
