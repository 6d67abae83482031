#include "intro/logo_draw.h"

#include "render/mesh/render_mesh.h"
#include "render/renderer.h"

#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
// The disc's layout: positions and colours.
const int kFlareFlags = 3;
// Additive blending in the renderer's blend codes.
const int kBlendAdd = 18;

}  // namespace

bool buildFlareDisc(RenderMesh *disc) {
  disc->flags = kFlareFlags;
  if (!disc->create(FLARE_RIM_VERTICES + 1, FLARE_RIM_VERTICES * 3))
    return false;
  if (!disc->lockVertices())
    return false;
  disc->setPosition(0, 0.0f, 0.0f, 0.0f);
  disc->setColor(0, 1.0f, 1.0f, 1.0f, 1.0f);
  for (int i = 1; i <= FLARE_RIM_VERTICES; i++) {
    float a = static_cast<float>(i - 1) * kPi / 16.0f;
    disc->setPosition(i, std::cos(a), std::sin(a), 0.0f);
    disc->setColor(i, 0.0f, 0.0f, 0.0f, 0.0f);
  }
  disc->unlockVertices();
  if (!disc->lockIndices())
    return false;
  for (int j = 0; j < FLARE_RIM_VERTICES; j++)
    disc->setTriangle(j, (j + 1) % FLARE_RIM_VERTICES + 1, 0, j + 1);
  disc->unlockIndices();
  return true;
}

void drawFlare(Renderer *renderer, RenderMesh *disc, Vector4 centreColour, float scale, Vector3 at) {
  if (disc->lockVertices()) {
    disc->setColor(0, centreColour.x, centreColour.y, centreColour.z, centreColour.w);
    disc->unlockVertices();
  }
  Matrix4 world;
  world.scale(scale, scale, scale);
  world.translate(at.x, at.y, at.z);
  renderer->setWorldMatrix(world);
  renderer->setState(STATE_ZBUFFER, 0);
  renderer->setState(STATE_BLEND, kBlendAdd);
  renderer->setState(STATE_TEXTURE, 0);
  renderer->currentMesh = disc;
  renderer->drawCurrentMesh();
  renderer->setState(STATE_BLEND, 0);
}

void drawStars(Renderer *renderer, RenderMesh *disc, LogoStars *stars, float h) {
  for (Vector3 &star : stars->positions) {
    float b = driftStar(&star, h);
    Vector4 colour;
    colour.set(0.8f * b, 0.9f * b, b, b);
    drawFlare(renderer, disc, colour, 0.01f, star);
  }
}

void drawBolts(Renderer *renderer, RenderMesh *disc, MeshGeometry *ribbon, const LightningBolts &bolts,
               TextureId thunder, LogoRandom *random) {
  renderer->setState(STATE_ZBUFFER, 0);
  // The ribbons are built facing the camera, which looks down -z.
  setLookAtReference(0.0f, 0.0f, -1.0f);
  for (int i = 0; i < bolts.count; i++) {
    const LightningBolt &bolt = bolts.bolts[i];
    renderer->bindTexture(thunder);
    renderer->setState(STATE_BLEND, kBlendAdd);
    renderer->setWorldMatrix(Matrix4());
    random->seek(bolt.randomIndex);
    buildBoltRibbon(ribbon, bolt.end, bolt.start, bolt.life, random);
    for (int f = 0; f < LOGO_RIBBON_FACES && f < ribbon->faceCount; f++)
      renderer->drawTriangle(ribbon->faces[f]);
    Vector4 colour;
    colour.set(1.0f, 1.0f, 1.0f, bolt.life);
    drawFlare(renderer, disc, colour, 0.1f, bolt.end);
    drawFlare(renderer, disc, colour, 0.1f, bolt.start);
  }
  renderer->setState(STATE_ZBUFFER, 1);
  setLookAtReference(0.0f, -1.0f, 0.0f);
}
