// The reference's picture of the dice table (table_reference.h): the sky
// in two passes, the felt, the dice's shadows from both lights, the dice,
// the lit rim, the lit widgets, the texts and the cursor, in the game's
// order.
#define GL_GLEXT_PROTOTYPES 1
#include "table_reference.h"

#include "reference_matrices.h"
#include "reference_text.h"
#include "reference_textures.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

const char *const DATA = "./data/";
const char *const FONT = "./data/font.ttf";
const float SHADOW_ALPHA = 0.6f, SKY_ALPHA = 0.7f, WIDGET_AMBIENT = 0.4f;
const int CURSOR_SIZE = 25;

// A colour channel as the engine packs it: truncated, clamped.
unsigned char channel(float f) {
  // Written as !(v > 0) so that NaN also gives 0, as casting it would be undefined. 0.5 becomes
  // 127.5 and is cut to 127.
  float v = f * 255.0f;
  return !(v > 0.0f) ? 0 : v > 255.0f ? 255 : static_cast<unsigned char>(v);
}

void setColour(ReferenceMesh &m, float r, float g, float b, float a) {
  for (ReferenceVertex &v : m.vertices)
    v.colour[0] = channel(r), v.colour[1] = channel(g), v.colour[2] = channel(b), v.colour[3] = channel(a);
}

// The point is a row vector multiplied from the left, so the translation sits in elements 12 to
// 14.
void transformPoint(const float p[3], const Matrix16 &m, float out[3]) {
  for (size_t c = 0; c < 3; c++)
    out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

// The translation is left out and the result is not normalised; planarShadow needs only the sign
// of a dot product with it.
void transformDirection(const float p[3], const Matrix16 &m, float out[3]) {
  for (size_t c = 0; c < 3; c++)
    out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c];
}

// The shadow of a die from a light onto the table's plane y = 0: the
// faces turned away from the light, each vertex projected from the light.
ReferenceMesh planarShadow(const ReferenceMesh &die, const Matrix16 &pose, const float light[3]) {
  ReferenceMesh shadow;
  // The shadow keeps one vertex per die vertex, so the die's indices remain valid for it. Vertices
  // without a usable projection are only marked here, and their triangles are dropped below.
  std::vector<bool> projected(die.vertices.size(), false);
  for (size_t i = 0; i < die.vertices.size(); i++) {
    ReferenceVertex v{};
    float p[3];
    transformPoint(die.vertices[i].position, pose, p);
    float divisor = p[1] - light[1];
    // Solves light.y + (p.y - light.y) * s = 0. With the light at height 10 and the vertex at 2, s
    // = -10 / -8 = 1.25, so a vertex 3 units sideways from the light lands 3.75 away. A vertex
    // level with the light has no solution and gets -1; one above it, at 12, gives -5. Both fail
    // the test for s >= 0.
    float s = std::fabs(divisor) < 1e-6f ? -1.0f : -light[1] / divisor;
    projected[i] = s >= 0.0f && std::isfinite(s);
    for (int k = 0; k < 3; k++)
      v.position[k] = light[k] + (p[k] - light[k]) * s;
    v.position[1] = -v.position[1];
    shadow.vertices.push_back(v);
  }
  for (size_t f = 0; f + 2 < die.indices.size(); f += 3) {
    // f steps by three, and each triangle has three corner indices and three normal components, so
    // the same f addresses both arrays.
    const uint16_t *corner = &die.indices[f];
    float centre[3] = {}, c[3], n[3];
    for (int k = 0; k < 3; k++)
      for (int i = 0; i < 3; i++)
        centre[i] += die.vertices[corner[k]].position[i];
    for (float &x : centre)
      x *= 0.33333334f;
    transformPoint(centre, pose, c);
    transformDirection(&die.faceNormals[f], pose, n);
    // The face counts when its normal points along the ray from the light to its centre. Using
    // only these faces covers the outline of a closed convex shape once, where using all of them
    // would blend the shadow twice.
    bool away = n[0] * (c[0] - light[0]) + n[1] * (c[1] - light[1]) + n[2] * (c[2] - light[2]) >= 0.0f;
    // The second and third corners are swapped, which reverses the winding; the front-face setting
    // used for the shadows in drawFrame depends on this order.
    if (away && projected[corner[0]] && projected[corner[1]] && projected[corner[2]])
      shadow.indices.insert(shadow.indices.end(), {corner[0], corner[2], corner[1]});
  }
  setColour(shadow, 0, 0, 0, SHADOW_ALPHA);
  return shadow;
}

// A text's quad at (x, y) of the text's size, the lower edge in one colour
// and the upper in another, sampled at the texel centres of the image.
void addTextQuad(ReferenceMesh &m, float x, float y, float z, const HudText &t, const TextImage &image,
                 const unsigned char low[4], const unsigned char high[4]) {
  float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
  float iw = static_cast<float>(image.width), ih = static_cast<float>(image.height);
  // The text's size and the image's size are separate numbers. Across w units u grows by w / image
  // width, so one unit of the quad spans exactly one texel, offset by half a texel. With both at
  // 100, u runs from 0.005 to 1.005, and clamping takes care of the end.
  float u0 = 0.5f / iw, u1 = (w + 0.5f) / iw, vTop = 0.5f / ih, vBottom = (h + 0.5f) / ih;
  // The image's rows run top down, so the edge at y takes the bottom row and the edge at y + h the
  // top one.
  const float corner[4][4] = {
      {x, y, u0, vBottom}, {x + w, y, u1, vBottom}, {x, y + h, u0, vTop}, {x + w, y + h, u1, vTop}};
  uint16_t base = static_cast<uint16_t>(m.vertices.size());
  for (int k = 0; k < 4; k++) {
    ReferenceVertex v{};
    v.position[0] = corner[k][0], v.position[1] = corner[k][1], v.position[2] = z;
    v.texCoord[0] = corner[k][2], v.texCoord[1] = corner[k][3];
    std::memcpy(v.colour, k < 2 ? low : high, 4);
    m.vertices.push_back(v);
  }
  // The two triangles wind in opposite directions, so texts can only be drawn with face culling
  // off.
  for (int k : {0, 1, 3, 0, 2, 3})
    m.indices.push_back(static_cast<uint16_t>(base + k));
}

// A text centred on its widget's origin, its shadow first.
ReferenceMesh textMesh(const HudText &t, const TextImage &image) {
  ReferenceMesh m;
  // Equivalent to -width / 2 except in rounding: a width of 100 gives -50, and 101 gives -2000 +
  // 1949 = -51, where -101 / 2 would give -50.
  int x = -2000 + (4000 - t.width) / 2, y = -2000 + (4000 - t.height) / 2;
  auto packed = [&](const float *rgb, unsigned char out[4]) {
    for (int i = 0; i < 3; i++)
      out[i] = channel(rgb[i]);
    out[3] = channel(t.alpha);
  };
  unsigned char shadow[4], top[4], foot[4];
  packed(t.shadow, shadow), packed(t.top, top), packed(t.foot, foot);
  // The shadow is added only when both offsets are non-zero. Its indices come first, so within the
  // single draw the text is blended over it.
  if (t.shadowDx != 0 && t.shadowDy != 0)
    addTextQuad(m, static_cast<float>(x + t.shadowDx), static_cast<float>(y + t.shadowDy), t.z, t, image,
                shadow, shadow);
  addTextQuad(m, static_cast<float>(x), static_cast<float>(y), t.z, t, image, top, foot);
  return m;
}

ReferenceMesh cursorQuad(int x, int y) {
  ReferenceMesh m;
  // Positions are window pixels: the cursor is drawn with an identity model-view matrix under
  // screenProjection.
  const float s = static_cast<float>(CURSOR_SIZE), left = static_cast<float>(x), top = static_cast<float>(y);
  const float corner[4][4] = {
      {left, top, 0, 0}, {left + s, top, 1, 0}, {left + s, top + s, 1, 1}, {left, top + s, 0, 1}};
  for (const auto &c : corner) {
    ReferenceVertex v{};
    v.position[0] = c[0], v.position[1] = c[1], v.position[2] = 0.01f;
    v.texCoord[0] = c[2], v.texCoord[1] = c[3];
    std::memset(v.colour, 255, 4);
    m.vertices.push_back(v);
  }
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// A white point light at a world position, given under its view.
void placeLight(GLenum light, const float position[3], const float colour[3], const Matrix16 &view) {
  // GL transforms a light's position by the model-view matrix loaded at the time of the call and
  // keeps the result, so the view has to be loaded first. Later matrix changes do not move the
  // light.
  glLoadMatrixf(view.data());
  const float p[4] = {position[0], position[1], position[2], 1.0f};
  const float c[4] = {colour[0], colour[1], colour[2], 1.0f}, black[4] = {0, 0, 0, 1};
  glLightfv(light, GL_POSITION, p);
  glLightfv(light, GL_DIFFUSE, c);
  glLightfv(light, GL_AMBIENT, black);
  // Set explicitly because light 0 starts with a white specular colour in GL, unlike the others.
  glLightfv(light, GL_SPECULAR, black);
}

}  // namespace

// The scene is kept by reference and read again in every frame, so it must outlive this object.
// The vertices are built before they are uploaded, and the array pointers are set after that. On
// failure both later steps are skipped, but the game's context is still restored.
TableReference::TableReference(const TableScene &s) : scene(s), window(s.width, s.height) {
  if (!window.ok()) {
    failure = "the reference's GL context cannot be made";
    return;
  }
  window.makeCurrent();
  glViewport(0, 0, s.width, s.height);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  build();
  if (failure.empty()) {
    upload();
    setStates();
  }
  window.makeGameCurrent();
}

TableReference::~TableReference() {
  if (!window.ok())
    return;
  // Names can be deleted only in the context that made them. The window member is destroyed after
  // this body, and its destructor makes the game's context current again.
  window.makeCurrent();
  glDeleteBuffers(2, buffers);
  for (const auto &t : textures)
    glDeleteTextures(1, &t.second);
}

GLuint TableReference::texture(const std::string &path) {
  // A linear search is enough for the few pictures, and it runs only while building. A failed load
  // is stored too, as 0, so the same path is not read again.
  for (const auto &t : textures)
    if (t.first == path)
      return t.second;
  GLuint name = loadPictureTexture(path, &failure);
  textures.push_back({path, name});
  return name;
}

TableReference::Piece TableReference::add(const ReferenceMesh &mesh, GLuint tex, const Matrix16 &world,
                                          const Matrix16 &view) {
  Piece p;
  p.texture = tex;
  p.first = static_cast<GLsizei>(indices.size());
  p.count = static_cast<GLsizei>(mesh.indices.size());
  uint32_t base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
  // The range starts inverted, from past the mesh's last vertex to its first, so that the loop
  // narrows it to what the indices really use. With base 100 and indices 0, 1, 2 it ends as 100 to
  // 102.
  p.lowest = base + static_cast<uint32_t>(mesh.vertices.size()), p.highest = base;
  for (uint16_t i : mesh.indices) {
    // Meshes number their vertices from zero in 16 bits; the shared buffer needs 32 bits once the
    // base is added.
    indices.push_back(base + i);
    p.lowest = std::min(p.lowest, base + i), p.highest = std::max(p.highest, base + i);
  }
  // Counts draws per frame, not meshes. Pieces made through placed() are not counted here, so
  // build() adds them itself.
  draws++;
  return placed(p, world, view);
}

// The same vertices drawn again elsewhere.
TableReference::Piece TableReference::placed(Piece p, const Matrix16 &world, const Matrix16 &view) {
  p.modelview = multiply(world, view);
  return p;
}

void TableReference::buildMatrices() {
  skyProjection = forGl(perspective(scene.sky, scene.width, scene.height), scene.width, scene.height);
  tableProjection = forGl(perspective(scene.table, scene.width, scene.height), scene.width, scene.height);
  hudProjection = forGl(scene.hudProjection, scene.width, scene.height);
  screenProjection = screenPixels(scene.width, scene.height);
  identity = identityMatrix();
  view = mirroredView(scene.view);
  hudView = mirroredView(scene.hudView);
}

// Every vertex of the frame, made once: the scene is still.
void TableReference::build() {
  // The matrices come first because every piece made below stores a model-view matrix worked out
  // from them.
  buildMatrices();
  std::vector<ReferenceMesh> skyMeshes = readSceneMeshes(std::string(DATA) + "background.3ds", &failure);
  std::vector<ReferenceMesh> decor = readSceneMeshes(std::string(DATA) + "decor.3ds", &failure);
  std::vector<ReferenceMesh> dieMeshes = readSceneMeshes(std::string(DATA) + "dice.3ds", &failure);
  // The scene files are used by position: decor[0] is the rim and decor[1] the table, so at least
  // two meshes are needed there and one in each of the others.
  if (!failure.empty() || skyMeshes.empty() || decor.size() < 2 || dieMeshes.empty()) {
    failure += failure.empty() ? "the data set's scenes lack a mesh" : "";
    return;
  }
  // The colour must be set before add(), which copies the vertices.
  setColour(skyMeshes[0], 1, 1, 1, SKY_ALPHA);
  sky[0] = add(skyMeshes[0], texture(DATA + skyMeshes[0].texture), scene.skyWorld[0], view);
  sky[1] = placed(sky[0], scene.skyWorld[1], view);
  draws++;  // the sky is drawn twice
  table = add(decor[1], texture(DATA + decor[1].texture), identity, view);
  buildShadows(dieMeshes[0]);
  // Only the first die puts vertices in the buffer; the others reuse its range and texture with
  // their own matrices.
  for (size_t d = 0; d < scene.dice.size(); d++)
    dice.push_back(d == 0 ? add(dieMeshes[0], texture(DATA + dieMeshes[0].texture), scene.dice[0], view)
                          : placed(dice[0], scene.dice[d], view));
  // add() has counted the first die, so five dice add four here, and none add nothing.
  draws += static_cast<int>(scene.dice.size()) - (scene.dice.empty() ? 0 : 1);
  rim = add(decor[0], texture(DATA + decor[0].texture), identity, view);
  // Copied because the meshes are local to this function, while the rim's material is needed in
  // each frame.
  std::memcpy(rimAmbient, decor[0].ambient, sizeof rimAmbient);
  std::memcpy(rimDiffuse, decor[0].diffuse, sizeof rimDiffuse);
  buildHud();
  cursor = add(cursorQuad(scene.cursorX, scene.cursorY), texture(std::string(DATA) + "cursor.png"), identity,
               identity);
}

void TableReference::buildShadows(const ReferenceMesh &die) {
  for (const Matrix16 &pose : scene.dice)
    for (const auto &light : scene.tableLights)
      shadows.push_back(add(planarShadow(die, pose, light), 0, identity, view));
}

void TableReference::buildHud() {
  for (const HudPicture &p : scene.pictures) {
    ReferenceMesh m = readWidgetMesh(p.model, &failure);
    // One piece per entry, in the same order, because drawFrame takes the colour of widget i from
    // scene.pictures[i].
    pictures.push_back(add(m, texture(p.picture), p.world, hudView));
  }
  for (const HudText &t : scene.texts) {
    TextImage image = renderText(FONT, t.points, t.style, t.text, &failure);
    if (image.coverage.empty())
      return;
    GLuint name = coverageTexture(image.coverage, image.width, image.height);
    // Listed among the pictures' textures so that the destructor deletes it as well.
    textures.push_back({"text " + t.text, name});
    texts.push_back(add(textMesh(t, image), name, t.world, hudView));
  }
}

void TableReference::upload() {
  // Both buffers stay bound afterwards. The array pointers in setStates and the index offsets in
  // draw() are byte offsets into them, so unbinding or rebinding here would break both.
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ReferenceVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
}

// What holds for the whole frame: the arrays, the lights (0 and 1 the
// table's, 2 and 3 the widgets'), blending and depth functions.
void TableReference::setStates() {
  const GLsizei stride = sizeof(ReferenceVertex);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void *>(offsetof(ReferenceVertex, position)));
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void *>(offsetof(ReferenceVertex, normal)));
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_UNSIGNED_BYTE, stride,
                 reinterpret_cast<const void *>(offsetof(ReferenceVertex, colour)));
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void *>(offsetof(ReferenceVertex, texCoord)));
  const float black[4] = {0, 0, 0, 1}, white[3] = {1, 1, 1};
  // GL starts with a global ambient light of 0.2, which would brighten every lit surface.
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  for (int i = 0; i < 2; i++) {
    // The two pairs of lights are placed under different views, each matching the pieces it
    // lights. This leaves a view matrix in GL that draw() does not know of, which is harmless
    // because loadedModelview is still null and the first draw loads its own.
    placeLight(GL_LIGHT0 + static_cast<GLenum>(i), scene.tableLights[i], white, view);
    placeLight(GL_LIGHT2 + static_cast<GLenum>(i), scene.hudLights[i], scene.hudLightColour[i], hudView);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // A fragment at the depth already stored still passes, unlike under GL's default.
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  // GL enables dithering by default.
  glDisable(GL_DITHER);
  glEnable(GL_TEXTURE_2D);
  glClearColor(0, 0, 0, 0);
}

void TableReference::loadProjection(const Matrix16 &m) {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(m.data());
  // Model-view mode is restored because draw() loads its matrix without choosing a mode.
  glMatrixMode(GL_MODELVIEW);
}

// A draw gives GL its texture and matrix only where they differ from the
// last draw's (the shadows share one matrix, the dice one texture).
void TableReference::draw(const Piece &p) {
  // The matrices are compared by value, so separate pieces with equal ones share a single load.
  // The pointer survives from frame to frame: the pieces must not move or change once drawing has
  // begun, and no other code may load a model-view matrix in this context without resetting it.
  if (!loadedModelview || *loadedModelview != p.modelview)
    glLoadMatrixf(p.modelview.data());
  loadedModelview = &p.modelview;
  // Texture 0 marks a piece drawn untextured; skipping it keeps the last binding valid for the
  // next textured draw.
  if (p.texture && p.texture != boundTexture)
    glBindTexture(GL_TEXTURE_2D, boundTexture = p.texture);
  // The range is a promise to GL that no index falls outside it. The last argument is a byte
  // offset into the bound index buffer: first = 36 gives 144.
  glDrawRangeElements(GL_TRIANGLES, p.lowest, p.highest, p.count, GL_UNSIGNED_INT,
                      reinterpret_cast<const void *>(static_cast<size_t>(p.first) * sizeof(uint32_t)));
}

// The frame ends with blending on and depth testing off (the texts and the
// cursor): the sky's first pass turns them back.
void TableReference::drawFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The sky, the second pass blended over the first.
  glEnable(GL_DEPTH_TEST);
  // The first pass must replace what is there: its vertex alpha of 178 would otherwise mix it with
  // the cleared black.
  glDisable(GL_BLEND);
  loadProjection(skyProjection);
  draw(sky[0]);
  glEnable(GL_BLEND);
  // Where its texture is opaque, this pass contributes about 0.7 of the colour and the first keeps
  // 0.3.
  draw(sky[1]);
  glDisable(GL_BLEND);
  // The table, then the shadows over it, untested and untextured.
  loadProjection(tableProjection);
  draw(table);
  // The shadows lie in the table's own plane, where depth comparison would be decided by rounding.
  // With the test off GL writes no depth either, so the dice are later compared with the table and
  // sky only.
  glDisable(GL_DEPTH_TEST);
  // Without texturing the vertex colour alone counts, here black with its alpha.
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  for (const Piece &s : shadows)
    draw(s);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  // Culling stays on for the dice, but with the opposite winding as the front.
  glFrontFace(GL_CCW);
  for (const Piece &d : dice)
    draw(d);
  // The rim under the table's lights.
  glDisable(GL_CULL_FACE);
  // While lighting is on, the vertex colours are ignored and the material supplies the colour, so
  // it has to be set before the draw.
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0), glEnable(GL_LIGHT1);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rimAmbient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rimDiffuse);
  draw(rim);
  // The widgets under theirs, blended and untested, then the texts.
  glDisable(GL_LIGHT0), glDisable(GL_LIGHT1);
  glEnable(GL_LIGHT2), glEnable(GL_LIGHT3);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  loadProjection(hudProjection);
  const float ambient[4] = {WIDGET_AMBIENT, WIDGET_AMBIENT, WIDGET_AMBIENT, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  // Starts as null in each frame because the rim has just set another diffuse colour; the first
  // widget therefore sends its own, and later ones do so only when the four floats differ.
  const float *diffuse = nullptr;
  for (size_t i = 0; i < pictures.size(); i++) {
    // A widget's diffuse colour is its own colour.
    const float *c = scene.pictures[i].colour;
    if (!diffuse || std::memcmp(diffuse, c, 4 * sizeof(float)) != 0)
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse = c);
    draw(pictures[i]);
  }
  // With lighting off the vertex colours count again, and the texts carry their gradient and alpha
  // in them.
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT2), glDisable(GL_LIGHT3);
  glDisable(GL_CULL_FACE);
  for (const Piece &t : texts)
    draw(t);
  loadProjection(screenProjection);
  draw(cursor);
  window.present();
}
