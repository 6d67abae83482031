// The draw path of the OpenGL device: transforms, lights, texture stages
// and vertex arrays are set from the device's records at every draw, and
// sent to GL only where they differ from what was sent last. That covers
// the buffer objects bound and the array pointers too: they stay with GL
// between draws, and are given again only where they change.
#define GL_GLEXT_PROTOTYPES 1
#include "render/gfx/gl/gfx_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace {

GLenum glPrimitive(GfxPrimitiveType type) {
  switch (type) {
  case GFX_PT_POINTLIST: return GL_POINTS;
  case GFX_PT_LINELIST: return GL_LINES;
  case GFX_PT_LINESTRIP: return GL_LINE_STRIP;
  case GFX_PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
  case GFX_PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
  default: return GL_TRIANGLES;
  }
}

void colorArray(GLenum pname, GLenum light, const GfxColorValue &c) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  glLightfv(light, pname, v);
}

void materialColor(GLenum pname, const GfxColorValue &c) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  glMaterialfv(GL_FRONT_AND_BACK, pname, v);
}

GLenum glSource(uint32_t arg) {
  switch (arg & GFX_TA_SELECTMASK) {
  case GFX_TA_TEXTURE: return GL_TEXTURE;
  case GFX_TA_CURRENT: return GL_PREVIOUS;
  case GFX_TA_TFACTOR: return GL_CONSTANT;
  default: return GL_PRIMARY_COLOR;
  }
}

GLenum glOperand(uint32_t arg, bool alpha) {
  bool complement = (arg & GFX_TA_COMPLEMENT) != 0;
  if (alpha || (arg & GFX_TA_ALPHAREPLICATE))
    return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// One channel group (colour or alpha) of a stage as a texture-env combine.
void setCombine(bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2) {
  const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  const GLenum src[3] = {alpha ? GLenum(GL_SRC0_ALPHA) : GLenum(GL_SRC0_RGB),
                         alpha ? GLenum(GL_SRC1_ALPHA) : GLenum(GL_SRC1_RGB),
                         alpha ? GLenum(GL_SRC2_ALPHA) : GLenum(GL_SRC2_RGB)};
  const GLenum operand[3] = {alpha ? GLenum(GL_OPERAND0_ALPHA) : GLenum(GL_OPERAND0_RGB),
                             alpha ? GLenum(GL_OPERAND1_ALPHA) : GLenum(GL_OPERAND1_RGB),
                             alpha ? GLenum(GL_OPERAND2_ALPHA) : GLenum(GL_OPERAND2_RGB)};
  GLenum mode = GL_MODULATE;
  float scale = 1.0f;
  uint32_t a = arg1, b = arg2;
  GLenum thirdSource = GL_PRIMARY_COLOR;
  switch (op) {
  case GFX_TOP_DISABLE:
    // Alpha of an enabled stage with its alpha operation off: passed on.
    mode = GL_REPLACE;
    a = GFX_TA_CURRENT;
    break;
  case GFX_TOP_SELECTARG1: mode = GL_REPLACE; break;
  case GFX_TOP_SELECTARG2:
    mode = GL_REPLACE;
    a = arg2;
    break;
  case GFX_TOP_MODULATE2X: scale = 2.0f; break;
  case GFX_TOP_MODULATE4X: scale = 4.0f; break;
  case GFX_TOP_ADD: mode = GL_ADD; break;
  case GFX_TOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
  case GFX_TOP_SUBTRACT: mode = GL_SUBTRACT; break;
  case GFX_TOP_BLENDDIFFUSEALPHA:
    mode = GL_INTERPOLATE;
    thirdSource = GL_PRIMARY_COLOR;
    break;
  case GFX_TOP_BLENDTEXTUREALPHA:
    mode = GL_INTERPOLATE;
    thirdSource = GL_TEXTURE;
    break;
  case GFX_TOP_BLENDCURRENTALPHA:
    mode = GL_INTERPOLATE;
    thirdSource = GL_PREVIOUS;
    break;
  case GFX_TOP_DOTPRODUCT3: mode = alpha ? GL_MODULATE : GL_DOT3_RGBA; break;
  default: break;
  }
  glTexEnvi(GL_TEXTURE_ENV, combine, static_cast<GLint>(mode));
  glTexEnvi(GL_TEXTURE_ENV, src[0], static_cast<GLint>(glSource(a)));
  glTexEnvi(GL_TEXTURE_ENV, operand[0], static_cast<GLint>(glOperand(a, alpha)));
  glTexEnvi(GL_TEXTURE_ENV, src[1], static_cast<GLint>(glSource(b)));
  glTexEnvi(GL_TEXTURE_ENV, operand[1], static_cast<GLint>(glOperand(b, alpha)));
  glTexEnvi(GL_TEXTURE_ENV, src[2], static_cast<GLint>(thirdSource));
  glTexEnvi(GL_TEXTURE_ENV, operand[2], GL_SRC_ALPHA);
  glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

GLint glWrap(uint32_t address) {
  switch (address) {
  case GFX_TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
  case GFX_TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
  default: return GL_REPEAT;
  }
}

GLint glMinFilter(uint32_t minFilter, uint32_t mipFilter) {
  bool linear = minFilter == GFX_TEXF_LINEAR;
  switch (mipFilter) {
  case GFX_TEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  case GFX_TEXF_LINEAR: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

void enableIf(GLenum cap, bool on, int &sent) {
  if (sent == static_cast<int>(on))
    return;
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
  sent = on;
}

// Loads a matrix on its stack unless it holds it already; the matrix mode
// is left at the model-view stack.
void loadMatrix(GLenum mode, const float m[16], float sent[16], bool &known) {
  if (known && std::memcmp(sent, m, 16 * sizeof(float)) == 0)
    return;
  if (mode != GL_MODELVIEW)
    glMatrixMode(mode);
  glLoadMatrixf(m);
  if (mode != GL_MODELVIEW)
    glMatrixMode(GL_MODELVIEW);
  std::memcpy(sent, m, 16 * sizeof(float));
  known = true;
}

}  // namespace

void GlDevice::forgetSentState() {
  forgetSentStages();
  sentLighting = sentColorMaterial = -1;
  lightsSent = materialSent = sentMaterialKnown = false;
  sentLights.assign(static_cast<size_t>(glLights), SentLight());
  sentAmbientKnown = false;
  projectionSent = modelviewSent = false;
  sentArrayBuffer = sentElementBuffer = -1;
  seenBuffersDeleted = platform->buffersDeleted;
}

// Shader draws set units, textures and arrays of their own.
void GlDevice::forgetSentStages() {
  for (SentStage &s : sentStages)
    s = SentStage();
  sentActiveUnit = sentClientUnit = -1;
  sentVertexArray = sentNormalArray = sentColorArray = -1;
  currentNormalSent = currentColorSent = false;
  for (bool &t : currentTexCoordSent)
    t = false;
  forgetSentArrays();
}

void GlDevice::forgetSentArrays() {
  sentVertexPointer = sentNormalPointer = sentColorPointer = SentPointer();
  for (SentPointer &p : sentTexCoordPointer)
    p = SentPointer();
}

// GL's state may be anything the outside code left: the records are
// dropped, and the states GL keeps as they are set are given again.
void GlDevice::catchUpWithOutsideGl() {
  seenOutsideGlCalls = platform->outsideGlCalls;
  forgetSentState();
  bindTarget();
  sendAllRenderStates();
  applyViewport();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

void GlDevice::catchUp() {
  if (seenOutsideGlCalls != platform->outsideGlCalls)
    catchUpWithOutsideGl();
  // A deleted buffer is unbound from wherever it was, and its name may come
  // back for another.
  if (seenBuffersDeleted != platform->buffersDeleted) {
    sentArrayBuffer = sentElementBuffer = -1;
    forgetSentArrays();
    seenBuffersDeleted = platform->buffersDeleted;
  }
  sendPendingStates();
}

bool GlDevice::pointerKnown(SentPointer &sent, int size, unsigned type, int stride, const void *pointer) {
  if (sent.buffer == sentArrayBuffer && sent.size == size && sent.type == type && sent.stride == stride &&
      sent.pointer == pointer)
    return true;
  sent.buffer = sentArrayBuffer;
  sent.size = size, sent.type = type, sent.stride = stride, sent.pointer = pointer;
  return false;
}

void GlDevice::activeUnit(int unit) {
  if (sentActiveUnit != unit)
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(sentActiveUnit = unit));
}

void GlDevice::clientUnit(int unit) {
  if (sentClientUnit != unit)
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(sentClientUnit = unit));
}

void GlDevice::clientArray(unsigned array, bool on, int &sent) {
  if (sent == static_cast<int>(on))
    return;
  if (on)
    glEnableClientState(array);
  else
    glDisableClientState(array);
  sent = on;
}

// A target texture is drawn upright (its row 0 is the layer's top row):
// clip y is negated, after the half-pixel move.
void GlDevice::flipForTarget(float m[16]) const {
  if (!drawingToTexture())
    return;
  for (int row = 0; row < 4; row++)
    m[row * 4 + 1] = -m[row * 4 + 1];
}

// The layer puts pixel centres at whole coordinates; GL puts them half a
// pixel further on, and its y axis points up. Both pre-transformed and
// projected vertices are moved by that half pixel, so that a 2D quad and
// unproject agree with the 3D image. Vertically the move is a 256th of a
// pixel short: an edge through a row of pixel centres then keeps the row
// below it (the top edge's row is drawn, the bottom edge's is not), as the
// layer's rule wants and as GL's tie rule on its upward y would not.
// Projected vertices go through world x view, and the projection's clip
// depth 0..w is widened to GL's -w..w.
void GlDevice::setupTransforms(bool pretransformed) {
  const float shiftX = 0.5f, shiftY = 0.5f - 1.0f / 256.0f;
  float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
  float m[16] = {0};
  if (pretransformed) {
    m[0] = 2.0f / w;
    m[5] = -2.0f / h;
    m[10] = 2.0f;
    m[12] = (shiftX - static_cast<float>(viewport.x)) * 2.0f / w - 1.0f;
    m[13] = 1.0f - (shiftY - static_cast<float>(viewport.y)) * 2.0f / h;
    m[14] = -1.0f;
    m[15] = 1.0f;
    flipForTarget(m);
    loadMatrix(GL_PROJECTION, m, sentProjection, projectionSent);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    loadMatrix(GL_MODELVIEW, identity, sentModelview, modelviewSent);
    return;
  }
  std::memcpy(m, projection.m, sizeof m);
  for (int row = 0; row < 4; row++) {
    float clipW = projection.m[row * 4 + 3];
    m[row * 4 + 0] += clipW * 2.0f * shiftX / w;
    m[row * 4 + 1] -= clipW * 2.0f * shiftY / h;
    m[row * 4 + 2] = 2.0f * projection.m[row * 4 + 2] - clipW;
  }
  flipForTarget(m);
  loadMatrix(GL_PROJECTION, m, sentProjection, projectionSent);
  GfxMatrix worldView;
  gfxMatrixMultiply(&worldView, world, view);
  loadMatrix(GL_MODELVIEW, worldView.m, sentModelview, modelviewSent);
}

// The enabled lights (the lowest indices, as many as GL has) each take a
// GL light; positions are given in world space, so they are set under the
// view matrix alone. A light goes to the GL light that holds it already
// where there is one (the table's lights and the widgets' then keep theirs
// from frame to frame, each placed under its own view), and a GL light is
// given only what differs from what it holds.
void GlDevice::sendLights() {
  uint32_t a = renderStates[GFX_RS_AMBIENT];
  if (!sentAmbientKnown || sentAmbient != a) {
    const float ambient[4] = {static_cast<float>((a >> 16) & 0xff) / 255.0f,
                              static_cast<float>((a >> 8) & 0xff) / 255.0f,
                              static_cast<float>(a & 0xff) / 255.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    sentAmbient = a;
    sentAmbientKnown = true;
  }
  if (sentLights.size() != static_cast<size_t>(glLights))
    sentLights.assign(static_cast<size_t>(glLights), SentLight());
  std::vector<int> wanted(lightsOn.begin(),
                          lightsOn.begin() + std::min(static_cast<int>(lightsOn.size()), glLights));
  std::vector<int> slotOf(wanted.size(), -1);
  std::vector<bool> taken(sentLights.size(), false);
  // First the GL lights holding a light as it is, placed under this view,
  // then those holding it under another view, then one that is off (which
  // may hold a light of another pass), then any other.
  for (int pass = 0; pass < 4; pass++)
    for (size_t w = 0; w < wanted.size(); w++) {
      if (slotOf[w] >= 0)
        continue;
      const GfxLight &l = lights[wanted[w]];
      for (size_t n = 0; n < sentLights.size() && slotOf[w] < 0; n++) {
        const SentLight &sent = sentLights[n];
        bool same = sent.known && std::memcmp(&sent.light, &l, sizeof l) == 0;
        bool placed = same && std::memcmp(sent.view.m, view.m, sizeof view.m) == 0;
        bool off = !sent.known || !sent.enabled;
        if (!taken[n] && (pass == 3 || (pass == 2 && off) || (pass == 1 && same) || placed)) {
          slotOf[w] = static_cast<int>(n);
          taken[n] = true;
        }
      }
    }
  bool viewLoaded = false;
  for (size_t w = 0; w < wanted.size(); w++) {
    const GfxLight &l = lights[wanted[w]];
    SentLight &sent = sentLights[static_cast<size_t>(slotOf[w])];
    bool same = sent.known && std::memcmp(&sent.light, &l, sizeof l) == 0;
    bool placed = same && std::memcmp(sent.view.m, view.m, sizeof view.m) == 0;
    if (!placed && !viewLoaded) {
      glPushMatrix();
      glLoadMatrixf(view.m);
      viewLoaded = true;
    }
    if (!same)
      sendLight(slotOf[w], l);
    else if (!placed)
      placeLight(slotOf[w], l);
    if (!sent.known || !sent.enabled)
      glEnable(GL_LIGHT0 + static_cast<GLenum>(slotOf[w]));
    sent.known = sent.enabled = true;
    sent.light = l;
    sent.view = view;
  }
  if (viewLoaded)
    glPopMatrix();
  for (size_t n = 0; n < sentLights.size(); n++) {
    SentLight &sent = sentLights[n];
    if (taken[n] || (sent.known && !sent.enabled))
      continue;
    glDisable(GL_LIGHT0 + static_cast<GLenum>(n));
    if (!sent.known)
      sent = SentLight();
    sent.known = true;
    sent.enabled = false;
  }
  lightsSent = true;
}

// Where a light is and where it shines, under the matrix loaded.
void GlDevice::placeLight(int slot, const GfxLight &l) {
  GLenum gl = GL_LIGHT0 + static_cast<GLenum>(slot);
  if (l.type == GFX_LIGHT_DIRECTIONAL) {
    const float toLight[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0.0f};
    glLightfv(gl, GL_POSITION, toLight);
    return;
  }
  const float position[4] = {l.position.x, l.position.y, l.position.z, 1.0f};
  glLightfv(gl, GL_POSITION, position);
  if (l.type == GFX_LIGHT_SPOT) {
    const float direction[3] = {l.direction.x, l.direction.y, l.direction.z};
    glLightfv(gl, GL_SPOT_DIRECTION, direction);
  }
}

// Everything of one light, its position under the matrix loaded.
void GlDevice::sendLight(int slot, const GfxLight &l) {
  GLenum gl = GL_LIGHT0 + static_cast<GLenum>(slot);
  colorArray(GL_AMBIENT, gl, l.ambient);
  colorArray(GL_DIFFUSE, gl, l.diffuse);
  colorArray(GL_SPECULAR, gl, l.specular);
  placeLight(slot, l);
  if (l.type == GFX_LIGHT_DIRECTIONAL) {
    glLightf(gl, GL_SPOT_CUTOFF, 180.0f);
    glLightf(gl, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(gl, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(gl, GL_QUADRATIC_ATTENUATION, 0.0f);
    return;
  }
  bool noAttenuation = l.attenuation0 == 0.0f && l.attenuation1 == 0.0f && l.attenuation2 == 0.0f;
  glLightf(gl, GL_CONSTANT_ATTENUATION, noAttenuation ? 1.0f : l.attenuation0);
  glLightf(gl, GL_LINEAR_ATTENUATION, l.attenuation1);
  glLightf(gl, GL_QUADRATIC_ATTENUATION, l.attenuation2);
  if (l.type == GFX_LIGHT_SPOT) {
    float cutoff = l.phi * 0.5f * 57.29578f;
    glLightf(gl, GL_SPOT_CUTOFF, cutoff > 90.0f ? 90.0f : cutoff < 0.0f ? 0.0f : cutoff);
    glLightf(gl, GL_SPOT_EXPONENT, l.falloff < 0.0f ? 0.0f : l.falloff > 128.0f ? 128.0f : l.falloff);
  } else {
    glLightf(gl, GL_SPOT_CUTOFF, 180.0f);
  }
}

// The material GL holds is given again only where it differs: each change
// makes the driver set up its lighting again at the next draw.
void GlDevice::sendMaterial() {
  GfxMaterial m = material;
  if (!renderStates[GFX_RS_SPECULARENABLE])
    m.specular = GfxColorValue();
  m.power = m.power < 0.0f ? 0.0f : m.power > 128.0f ? 128.0f : m.power;
  materialSent = true;
  if (sentMaterialKnown && std::memcmp(&m, &sentMaterial, sizeof m) == 0)
    return;
  materialColor(GL_AMBIENT, m.ambient);
  materialColor(GL_DIFFUSE, m.diffuse);
  materialColor(GL_SPECULAR, m.specular);
  materialColor(GL_EMISSION, m.emissive);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.power);
  sentMaterial = m;
  sentMaterialKnown = true;
}

void GlDevice::setupLighting(bool lit, bool hasColor) {
  if (!lit) {
    enableIf(GL_LIGHTING, false, sentLighting);
    enableIf(GL_COLOR_MATERIAL, false, sentColorMaterial);
    return;
  }
  if (!lightsSent)
    sendLights();
  // A vertex colour is the diffuse material of its vertex; GL writes it
  // into its material, so the material is sent again after such a draw.
  if (!materialSent || (sentColorMaterial != 0 && !hasColor)) {
    enableIf(GL_COLOR_MATERIAL, false, sentColorMaterial);
    sendMaterial();
  }
  if (hasColor && sentColorMaterial != 1) {
    // The vertex colours overwrite GL's diffuse material.
    sentMaterialKnown = false;
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    enableIf(GL_COLOR_MATERIAL, true, sentColorMaterial);
  }
  enableIf(GL_LIGHTING, true, sentLighting);
}

// Address modes and filters belong to the stage; GL keeps them in the
// texture object, so they are given to whatever texture the stage holds.
void GlDevice::applySampler(int stage, GlTexture *t) {
  const uint32_t *st = stageStates[stage];
  int minFilter = glMinFilter(st[GFX_TSS_MINFILTER], st[GFX_TSS_MIPFILTER]);
  int magFilter = st[GFX_TSS_MAGFILTER] == GFX_TEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
  int wrapU = glWrap(st[GFX_TSS_ADDRESSU]), wrapV = glWrap(st[GFX_TSS_ADDRESSV]);
  if (t->appliedMin != minFilter)
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->appliedMin = minFilter);
  if (t->appliedMag != magFilter)
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->appliedMag = magFilter);
  if (t->appliedWrapU != wrapU)
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t->appliedWrapU = wrapU);
  if (t->appliedWrapV != wrapV)
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t->appliedWrapV = wrapV);
}

bool GlDevice::samplerApplied(int stage, const GlTexture *t) const {
  const uint32_t *st = stageStates[stage];
  return t->appliedMin == glMinFilter(st[GFX_TSS_MINFILTER], st[GFX_TSS_MIPFILTER]) &&
         t->appliedMag == (st[GFX_TSS_MAGFILTER] == GFX_TEXF_LINEAR ? GL_LINEAR : GL_NEAREST) &&
         t->appliedWrapU == glWrap(st[GFX_TSS_ADDRESSU]) && t->appliedWrapV == glWrap(st[GFX_TSS_ADDRESSV]);
}

GlTexture *GlDevice::stageTexture(int stage) {
  GlTexture *t = static_cast<GlTexture *>(boundTexture(stage));
  if (t)
    return t;
  if (!white) {
    white.reset(new GlTexture(platform, 1, 1, 1, GFX_FMT_A8R8G8B8));
    GfxLockedRect r;
    white->lockRect(0, &r);
    std::memset(r.bits, 0xff, 4);
    white->unlockRect(0);
  }
  return white.get();
}

void GlDevice::setupStage(int stage, const unsigned char *base, int stride, const GfxVertexLayout &layout) {
  const uint32_t *st = stageStates[stage];
  SentStage &sent = sentStages[stage];
  if (!sent.known || !sent.enabled) {
    activeUnit(stage);
    glEnable(GL_TEXTURE_2D);
    sent.enabled = true;
  }
  GlTexture *t = stageTexture(stage);
  if (!sent.known || sent.texture != t->serial() || !t->uploaded()) {
    activeUnit(stage);
    t->bind();
    sent.texture = t->serial();
  }
  if (!samplerApplied(stage, t)) {
    activeUnit(stage);
    applySampler(stage, t);
  }

  int set = static_cast<int>(st[GFX_TSS_TEXCOORDINDEX] & 7);
  bool coords = set < layout.texCount;
  if (!sent.known || sent.texCoords != coords) {
    clientUnit(stage);
    if (coords)
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    else
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    sent.texCoords = coords;
  }
  if (coords) {
    const void *p = arrayPointer(base + layout.texCoord[set]);
    if (!pointerKnown(sentTexCoordPointer[stage], 2, GL_FLOAT, stride, p)) {
      clientUnit(stage);
      glTexCoordPointer(2, GL_FLOAT, stride, p);
    }
  } else if (!currentTexCoordSent[stage]) {
    glMultiTexCoord2f(GL_TEXTURE0 + static_cast<GLenum>(stage), 0.0f, 0.0f);
    currentTexCoordSent[stage] = true;
  }
  if (coords)
    currentTexCoordSent[stage] = false;

  const uint32_t combine[6] = {st[GFX_TSS_COLOROP], st[GFX_TSS_COLORARG1], st[GFX_TSS_COLORARG2],
                               st[GFX_TSS_ALPHAOP], st[GFX_TSS_ALPHAARG1], st[GFX_TSS_ALPHAARG2]};
  if (!sent.known || std::memcmp(sent.combine, combine, sizeof combine) != 0) {
    activeUnit(stage);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    setCombine(false, combine[0], combine[1], combine[2]);
    setCombine(true, combine[3], combine[4], combine[5]);
    std::memcpy(sent.combine, combine, sizeof combine);
  }
  sent.known = true;
}

// Stages run until the first whose colour operation is off. Unit 0 is left
// active, as the rest of the backend expects.
void GlDevice::setupStages(const unsigned char *base, int stride, const GfxVertexLayout &layout) {
  bool on = true;
  for (int s = 0; s < textureUnits; s++) {
    on = on && stageStates[s][GFX_TSS_COLOROP] != GFX_TOP_DISABLE;
    SentStage &sent = sentStages[s];
    if (on) {
      setupStage(s, base, stride, layout);
    } else if (!sent.known || sent.enabled || sent.texCoords) {
      activeUnit(s);
      clientUnit(s);
      glDisable(GL_TEXTURE_2D);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      if (!sent.known) {
        // The unit's texture and combiner stay unknown: no name and no
        // operation match them.
        sent = SentStage();
        sent.combine[0] = ~0u;
      }
      sent.known = true;
      sent.enabled = sent.texCoords = false;
    }
  }
  activeUnit(0);
  clientUnit(0);
}

// Positions of pre-transformed vertices become (x, y, z, 1) / rhw, which
// keeps texturing perspective-correct. Colours are read as they are stored
// (B, G, R, A bytes), or unpacked when the vertex lighting reads them. Both
// use vertices first .. first + count - 1.
void GlDevice::setupArrays(const unsigned char *v, int stride, const GfxVertexLayout &layout, int first,
                           int count, bool unpackColors) {
  size_t end = static_cast<size_t>(first + count);
  clientArray(GL_VERTEX_ARRAY, true, sentVertexArray);
  if (layout.pretransformed) {
    scratchPositions.resize(end * 4);
    for (int i = first; i < first + count; i++) {
      float p[4];
      std::memcpy(p, v + static_cast<size_t>(i) * static_cast<size_t>(stride), sizeof p);
      float w = p[3] > 0.0f ? 1.0f / p[3] : 1.0f;
      float *out = &scratchPositions[static_cast<size_t>(i) * 4];
      out[0] = p[0] * w, out[1] = p[1] * w, out[2] = p[2] * w, out[3] = w;
    }
    if (!pointerKnown(sentVertexPointer, 4, GL_FLOAT, 0, scratchPositions.data()))
      glVertexPointer(4, GL_FLOAT, 0, scratchPositions.data());
  } else if (!pointerKnown(sentVertexPointer, 3, GL_FLOAT, stride, arrayPointer(v))) {
    glVertexPointer(3, GL_FLOAT, stride, arrayPointer(v));
  }
  if (layout.normal >= 0 && !layout.pretransformed) {
    clientArray(GL_NORMAL_ARRAY, true, sentNormalArray);
    if (!pointerKnown(sentNormalPointer, 3, GL_FLOAT, stride, arrayPointer(v + layout.normal)))
      glNormalPointer(GL_FLOAT, stride, arrayPointer(v + layout.normal));
    currentNormalSent = false;
  } else {
    clientArray(GL_NORMAL_ARRAY, false, sentNormalArray);
    if (!currentNormalSent)
      glNormal3f(0.0f, 0.0f, -1.0f);
    currentNormalSent = true;
  }
  if (layout.diffuse >= 0 && unpackColors) {
    scratchColors.resize(end * 4);
    for (int i = first; i < first + count; i++) {
      const unsigned char *c = v + static_cast<size_t>(i) * static_cast<size_t>(stride) + layout.diffuse;
      unsigned char *out = &scratchColors[static_cast<size_t>(i) * 4];
      out[0] = c[2], out[1] = c[1], out[2] = c[0], out[3] = c[3];
    }
    clientArray(GL_COLOR_ARRAY, true, sentColorArray);
    if (!pointerKnown(sentColorPointer, 4, GL_UNSIGNED_BYTE, 0, scratchColors.data()))
      glColorPointer(4, GL_UNSIGNED_BYTE, 0, scratchColors.data());
  } else if (layout.diffuse >= 0) {
    clientArray(GL_COLOR_ARRAY, true, sentColorArray);
    if (!pointerKnown(sentColorPointer, GL_BGRA, GL_UNSIGNED_BYTE, stride, arrayPointer(v + layout.diffuse)))
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, arrayPointer(v + layout.diffuse));
  } else {
    clientArray(GL_COLOR_ARRAY, false, sentColorArray);
    if (!currentColorSent)
      glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    currentColorSent = true;
  }
  if (layout.diffuse >= 0)
    currentColorSent = false;
}

// Vertices and indices of a buffer that holds still are read from its
// buffer object; anything else (vertices moved or separated by a fix-up,
// converted positions, shader inputs) from main memory.
// A draw from main memory needs no buffer bound on the targets it reads.
void GlDevice::bindBuffers(const unsigned char *vertices, const uint16_t *indices, bool fromObjects) {
  const GfxBufferMemory *vb = drawVertices ? &drawVertices->memory : nullptr;
  bool vertexObject = fromObjects && vb && vertices >= vb->data() && vertices < vb->data() + vb->length();
  unsigned arrayObject = vertexObject ? drawVertices->bind(&sentArrayBuffer) : 0;
  if (!arrayObject && sentArrayBuffer != 0) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    sentArrayBuffer = 0;
  }
  arrayBase = arrayObject ? vb->data() : nullptr;
  elementBase = nullptr;
  if (!indices)
    return;
  const GfxBufferMemory *ib = drawIndices ? &drawIndices->memory : nullptr;
  const unsigned char *at = reinterpret_cast<const unsigned char *>(indices);
  bool indexObject = arrayObject && ib && at >= ib->data() && at < ib->data() + ib->length();
  unsigned elementObject = indexObject ? drawIndices->bind(&sentElementBuffer) : 0;
  if (!elementObject && sentElementBuffer != 0) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    sentElementBuffer = 0;
  }
  elementBase = elementObject ? ib->data() : nullptr;
}

GfxResult GlDevice::draw(GfxPrimitiveType type, const unsigned char *vertices, int stride, int firstVertex,
                         int vertexCount, const uint16_t *indexData, int indexCount) {
  if (!contextCurrent())
    return GFX_FAIL;
  catchUp();
  GfxVertexLayout layout = gfxVertexLayout(fvf);
  if (layout.stride == 0 || stride < layout.stride || vertexCount <= 0)
    return GFX_FAIL;
  // Fixed-function tweening: the vertices moved towards stream 1's, drawn
  // as stream 0 alone.
  if (!vertexShader && drawStream1 && !layout.pretransformed && stream1Stride >= 12 &&
      renderStates[GFX_RS_VERTEXBLEND] == GFX_VBLEND_TWEENING) {
    const unsigned char *moved = tweenVertices(vertices, stride, layout, firstVertex, vertexCount);
    const unsigned char *second = drawStream1;
    drawStream1 = nullptr;
    GfxResult r = draw(type, moved, stride, firstVertex, vertexCount, indexData, indexCount);
    drawStream1 = second;
    return r;
  }
  // Wrapped texture coordinates: the triangles are drawn as separate
  // vertices with their coordinates moved the short way round.
  if (!drawingWrapped && type == GFX_PT_TRIANGLELIST && layout.texCount > 0 &&
      (renderStates[GFX_RS_WRAP0] || renderStates[GFX_RS_WRAP1])) {
    int corners = indexData ? indexCount : vertexCount;
    if (!wrapTriangles(vertices, stride, layout, indexData, corners, firstVertex))
      return GFX_FAIL;
    // The separated vertices have no counterpart in stream 1.
    const unsigned char *second = drawStream1;
    drawingWrapped = true;
    drawStream1 = nullptr;
    GfxResult r = draw(type, scratchWrapped.data(), stride, 0, corners / 3 * 3, nullptr, 0);
    drawingWrapped = false;
    drawStream1 = second;
    return r;
  }
  bool lit = !layout.pretransformed && renderStates[GFX_RS_LIGHTING] != 0;
  bool litHere = lit && needsRangeLighting(vertices, stride, firstVertex, vertexCount);
  setupTransforms(layout.pretransformed);
  setupLighting(lit && !litHere, layout.diffuse >= 0);
  bool fogOff = layout.pretransformed && renderStates[GFX_RS_FOGENABLE];
  if (fogOff)
    glDisable(GL_FOG);
  bool shaded = vertexShader || pixelShader;
  bindBuffers(vertices, indexData, !shaded && !litHere && !layout.pretransformed);
  setupArrays(vertices, stride, layout, firstVertex, vertexCount, litHere);
  if (litHere)
    lightVertices(vertices, stride, layout, firstVertex, vertexCount);
  setupStages(vertices, stride, layout);
  if (shaded && !beginShaderDraw(vertices, stride, layout)) {
    endShaderDraw();
    forgetSentStages();
    return GFX_FAIL;
  }
  // The range of the indices spares the driver reading them to find it.
  if (indexData)
    glDrawRangeElements(
        glPrimitive(type), static_cast<GLuint>(firstVertex),
        static_cast<GLuint>(firstVertex + vertexCount - 1), indexCount, GL_UNSIGNED_SHORT,
        elementBase
            ? reinterpret_cast<const void *>(reinterpret_cast<const unsigned char *>(indexData) - elementBase)
            : indexData);
  else
    glDrawArrays(glPrimitive(type), firstVertex, vertexCount);
  if (shaded) {
    endShaderDraw();
    forgetSentStages();
  }
  if (litHere) {
    endVertexLighting();
    sentLighting = sentColorMaterial = sentColorArray = -1;
    sentColorPointer = SentPointer();
    currentColorSent = false;
  }
  if (fogOff)
    applyRenderState(GFX_RS_FOGENABLE);
  return GFX_OK;
}

GfxResult GlDevice::drawPrimitive(GfxPrimitiveType type, int startVertex, int primitiveCount) {
  int n = gfxPrimitiveVertexCount(type, primitiveCount);
  int stride = streamStride();
  if (!stream() || n <= 0 || startVertex < 0 || stride <= 0)
    return GFX_FAIL;
  const GfxBufferMemory &b = static_cast<GlVertexBuffer *>(stream())->memory;
  if ((static_cast<size_t>(startVertex) + static_cast<size_t>(n)) * static_cast<size_t>(stride) >
      static_cast<size_t>(b.length()))
    return GFX_FAIL;
  drawStream1 = stream1Base(0, startVertex + n - 1);
  drawVertices = static_cast<GlVertexBuffer *>(stream());
  GfxResult r = draw(type, b.data(), stride, startVertex, n, nullptr, 0);
  drawStream1 = nullptr;
  drawVertices = nullptr;
  return r;
}

// Indices are checked against both buffers before anything is read.
GfxResult GlDevice::drawIndexedPrimitive(GfxPrimitiveType type, int, int, int startIndex,
                                         int primitiveCount) {
  int n = gfxPrimitiveVertexCount(type, primitiveCount);
  int stride = streamStride(), base = baseVertex();
  if (!stream() || !boundIndices() || n <= 0 || startIndex < 0 || stride <= 0 || base < 0)
    return GFX_FAIL;
  const GfxBufferMemory &ib = static_cast<GlIndexBuffer *>(boundIndices())->memory;
  const GfxBufferMemory &vb = static_cast<GlVertexBuffer *>(stream())->memory;
  if ((static_cast<size_t>(startIndex) + static_cast<size_t>(n)) * 2 > static_cast<size_t>(ib.length()))
    return GFX_FAIL;
  const uint16_t *index = reinterpret_cast<const uint16_t *>(ib.data()) + startIndex;
  GlIndexBuffer *indices = static_cast<GlIndexBuffer *>(boundIndices());
  const size_t offset = static_cast<size_t>(startIndex) * 2;
  const GlIndexBuffer::IndexRange *known = indices->ranges.find(offset, n, 2);
  int lowest = 65535, highest = 0;
  if (known) {
    lowest = known->lowest, highest = known->highest;
  } else {
    for (int i = 0; i < n; i++) {
      lowest = index[i] < lowest ? index[i] : lowest;
      highest = index[i] > highest ? index[i] : highest;
    }
    indices->ranges.keep(offset, n, 2, {lowest, highest});
  }
  size_t vertexBytes =
      (static_cast<size_t>(base) + static_cast<size_t>(highest) + 1) * static_cast<size_t>(stride);
  if (vertexBytes > static_cast<size_t>(vb.length()))
    return GFX_FAIL;
  const unsigned char *vertices = vb.data() + static_cast<size_t>(base) * static_cast<size_t>(stride);
  drawStream1 = stream1Base(base, highest);
  drawVertices = static_cast<GlVertexBuffer *>(stream());
  drawIndices = static_cast<GlIndexBuffer *>(boundIndices());
  GfxResult r = draw(type, vertices, stride, lowest, highest - lowest + 1, index, n);
  drawStream1 = nullptr;
  drawVertices = nullptr;
  drawIndices = nullptr;
  return r;
}

const unsigned char *GlDevice::stream1Base(int firstVertex, int highest) {
  if (!stream1 || stream1Stride <= 0)
    return nullptr;
  const GfxBufferMemory &b = static_cast<GlVertexBuffer *>(stream1.get())->memory;
  if ((static_cast<size_t>(firstVertex) + static_cast<size_t>(highest) + 1) *
          static_cast<size_t>(stream1Stride) >
      static_cast<size_t>(b.length()))
    return nullptr;
  return b.data() + static_cast<size_t>(firstVertex) * static_cast<size_t>(stream1Stride);
}

GfxResult GlDevice::drawFromMemory(GfxPrimitiveType type, int primitiveCount, const void *vertices,
                                   int stride) {
  int n = gfxPrimitiveVertexCount(type, primitiveCount);
  if (!vertices || n <= 0)
    return GFX_FAIL;
  return draw(type, static_cast<const unsigned char *>(vertices), stride, 0, n, nullptr, 0);
}
