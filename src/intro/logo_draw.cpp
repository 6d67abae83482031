#include "intro/logo_draw.h"

#include "render/renderer.h"

#include <cmath>

namespace {

const float PI = 3.14159265358979f;
// The disc's layout: positions and colours.
const int FLARE_FLAGS = 3;
// Additive blending in the renderer's blend codes.
const int BLEND_ADD = 18;
const int DISC_VERTICES = FLARE_RIM_VERTICES + 1;
const int DISC_INDICES = FLARE_RIM_VERTICES * 3;
const float STAR_SCALE = 0.01f;
const float BOLT_FLARE_SCALE = 0.1f;

// The points of the unit circle the disc's rim lies on. Worked out once for
// a batch of discs: a star field of 1,500 discs would otherwise take 48,000
// sines and cosines a frame.
struct UnitRim {
  Vector3 points[FLARE_RIM_VERTICES];
  UnitRim() {
    for (int i = 0; i < FLARE_RIM_VERTICES; i++) {
      float a = static_cast<float>(i) * PI / 16.0f;
      points[i] = Vector3(std::cos(a), std::sin(a), 0.0f);
    }
  }
};

// The triangles of disc number disc of a locked mesh, each disc holding
// DISC_VERTICES vertices (its centre first) and DISC_INDICES indices.
void setDiscTriangles(RenderMesh *mesh, int disc) {
  int first = disc * DISC_VERTICES;
  for (int j = 0; j < FLARE_RIM_VERTICES; j++)
    mesh->setTriangle(disc * FLARE_RIM_VERTICES + j, first + (j + 1) % FLARE_RIM_VERTICES + 1, first,
                      first + j + 1);
}

// Disc number disc of a locked mesh scaled and moved to the point, its
// centre in the colour. The rim's colour is left as buildDiscs wrote it.
void writeDisc(RenderMesh *mesh, int disc, const UnitRim &rim, Vector4 centre, float scale, Vector3 at) {
  int first = disc * DISC_VERTICES;
  mesh->setPosition(first, at.x, at.y, at.z);
  mesh->setColor(first, centre.x, centre.y, centre.z, centre.w);
  for (int i = 1; i <= FLARE_RIM_VERTICES; i++) {
    const Vector3 &p = rim.points[i - 1];
    mesh->setPosition(first + i, p.x * scale + at.x, p.y * scale + at.y, at.z);
  }
}

// A mesh of count discs with their triangles and every rim black and
// clear. The rims' colours never change, and a locked mesh keeps what was
// written before, so the frames rewrite only positions and centres.
bool buildDiscs(RenderMesh *mesh, int count) {
  mesh->flags = FLARE_FLAGS;
  if (!mesh->create(count * DISC_VERTICES, count * DISC_INDICES) || !mesh->lockIndices())
    return false;
  for (int d = 0; d < count; d++)
    setDiscTriangles(mesh, d);
  mesh->unlockIndices();
  if (!mesh->lockVertices())
    return false;
  for (int d = 0; d < count; d++)
    for (int i = 1; i <= FLARE_RIM_VERTICES; i++)
      mesh->setColor(d * DISC_VERTICES + i, 0.0f, 0.0f, 0.0f, 0.0f);
  mesh->unlockVertices();
  return true;
}

// The first discs of the mesh, drawn in world coordinates without the
// z-buffer and untextured, added to what is there.
void drawDiscs(Renderer *renderer, RenderMesh *mesh, int discs) {
  mesh->vertexCount = discs * DISC_VERTICES;
  mesh->indexCount = discs * DISC_INDICES;
  renderer->setWorldMatrix(Matrix4());
  renderer->setState(STATE_ZBUFFER, 0);
  renderer->setState(STATE_BLEND, BLEND_ADD);
  renderer->setState(STATE_TEXTURE, 0);
  renderer->currentMesh = mesh;
  renderer->drawCurrentMesh();
  renderer->setState(STATE_BLEND, 0);
}

}  // namespace

bool buildFlareDisc(RenderMesh *disc) {
  if (!buildDiscs(disc, 1) || !disc->lockVertices())
    return false;
  Vector4 white;
  white.set(1.0f, 1.0f, 1.0f, 1.0f);
  writeDisc(disc, 0, UnitRim(), white, 1.0f, Vector3());
  disc->unlockVertices();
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
  renderer->setState(STATE_BLEND, BLEND_ADD);
  renderer->setState(STATE_TEXTURE, 0);
  renderer->currentMesh = disc;
  renderer->drawCurrentMesh();
  renderer->setState(STATE_BLEND, 0);
}

bool buildLogoBatches(LogoBatches *batches) {
  bool ok = buildDiscs(&batches->stars, LOGO_STAR_COUNT);
  ok = buildDiscs(&batches->boltFlares, 2 * LOGO_BOLT_CAPACITY) && ok;
  // The ribbons' corners (positions, colours, texture coordinates) are
  // written each frame, three to a triangle.
  RenderMesh *ribbons = &batches->ribbons;
  ribbons->flags = MESH_COLORS | MESH_FACE_UV;
  const int corners = 3 * LOGO_RIBBON_FACES * LOGO_BOLT_CAPACITY;
  if (!ribbons->create(corners, corners) || !ribbons->lockIndices())
    return false;
  for (int t = 0; t < corners / 3; t++)
    ribbons->setTriangle(t, 3 * t, 3 * t + 1, 3 * t + 2);
  ribbons->unlockIndices();
  return ok;
}

void drawStars(Renderer *renderer, LogoBatches *batches, LogoStars *stars, float h) {
  RenderMesh *mesh = &batches->stars;
  if (!mesh->lockVertices())
    return;
  const UnitRim rim;
  for (int s = 0; s < LOGO_STAR_COUNT; s++) {
    Vector3 &star = stars->positions[s];
    float b = driftStar(&star, h);
    Vector4 colour;
    colour.set(0.8f * b, 0.9f * b, b, b);
    writeDisc(mesh, s, rim, colour, STAR_SCALE, star);
  }
  mesh->unlockVertices();
  drawDiscs(renderer, mesh, LOGO_STAR_COUNT);
}

namespace {

// Writes the ribbon's faces from corner first on: local positions, the
// face's colour, the vertices' first coordinates. Gives the corners written.
int writeRibbon(RenderMesh *mesh, int first, const MeshGeometry &ribbon) {
  int n = first;
  for (int f = 0; f < LOGO_RIBBON_FACES && f < ribbon.faceCount; f++) {
    const MeshFace &face = ribbon.faces[f];
    for (int k = 0; k < 3; k++, n++) {
      const MeshVertex *v = face.vertex[k];
      Vector3 p = v ? v->position : Vector3();
      Vector2 uv = v ? v->uv0 : Vector2();
      mesh->setPosition(n, p.x, p.y, p.z);
      mesh->setColor(n, face.extra[0], face.extra[1], face.extra[2], face.extra[3]);
      mesh->setUv0(n, uv.u, uv.v);
    }
  }
  return n - first;
}

}  // namespace

void drawBolts(Renderer *renderer, LogoBatches *batches, MeshGeometry *ribbon, const LightningBolts &bolts,
               TextureId thunder, LogoRandom *random) {
  renderer->setState(STATE_ZBUFFER, 0);
  RenderMesh *ribbons = &batches->ribbons;
  RenderMesh *flares = &batches->boltFlares;
  const int count = bolts.count < LOGO_BOLT_CAPACITY ? bolts.count : LOGO_BOLT_CAPACITY;
  if (count > 0 && ribbons->lockVertices()) {
    // The ribbons are built facing the camera, which looks down -z.
    setLookAtReference(0.0f, 0.0f, -1.0f);
    int corners = 0;
    for (int i = 0; i < count; i++) {
      const LightningBolt &bolt = bolts.bolts[i];
      random->seek(bolt.randomIndex);
      buildBoltRibbon(ribbon, bolt.end, bolt.start, bolt.life, random);
      corners += writeRibbon(ribbons, corners, *ribbon);
    }
    ribbons->unlockVertices();
    setLookAtReference(0.0f, -1.0f, 0.0f);
    ribbons->vertexCount = ribbons->indexCount = corners;
    renderer->bindTexture(thunder);
    renderer->setState(STATE_BLEND, BLEND_ADD);
    renderer->setWorldMatrix(Matrix4());
    renderer->currentMesh = ribbons;
    renderer->drawCurrentMesh();
  }
  if (count > 0 && flares->lockVertices()) {
    const UnitRim rim;
    for (int i = 0; i < count; i++) {
      const LightningBolt &bolt = bolts.bolts[i];
      Vector4 colour;
      colour.set(1.0f, 1.0f, 1.0f, bolt.life);
      writeDisc(flares, 2 * i, rim, colour, BOLT_FLARE_SCALE, bolt.end);
      writeDisc(flares, 2 * i + 1, rim, colour, BOLT_FLARE_SCALE, bolt.start);
    }
    flares->unlockVertices();
    drawDiscs(renderer, flares, 2 * count);
  }
  renderer->setState(STATE_ZBUFFER, 1);
  setLookAtReference(0.0f, -1.0f, 0.0f);
}
