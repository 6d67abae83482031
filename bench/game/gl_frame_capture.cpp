// The entry points the game draws the dice table with, noted and passed on
// (gl_frame_capture.h). Only what that frame uses is followed: texture unit
// 0, float vertex arrays, colours as four bytes, 16-bit indices.
#define GL_GLEXT_PROTOTYPES 1
#include "gl_frame_capture.h"

#include <GL/glext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace gl_frame_capture {

// The position of a name in this table is the slot of DrawState::texEnv that glTexEnvi stores its
// value in, so reordering the names moves the values in the captured draws. Whoever reads texEnv
// must go through the same order.
const GLenum texEnvParameter[TEXENV_PARAMETERS] = {
    GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB,  GL_COMBINE_ALPHA,  GL_SRC0_RGB,       GL_SRC1_RGB,
    GL_SRC2_RGB,         GL_OPERAND0_RGB, GL_OPERAND1_RGB,   GL_OPERAND2_RGB,   GL_SRC0_ALPHA,
    GL_SRC1_ALPHA,       GL_SRC2_ALPHA,   GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};

namespace {

// One client array as its gl...Pointer call described it. With buffer 0 the pointer is a plain
// address; otherwise it is a byte offset into that buffer object. A stride of 0 means the elements
// lie tightly packed.
struct ArrayPointer {
  bool on = false;
  GLuint buffer = 0;  // the array buffer bound when the pointer was given
  GLint size = 4;
  GLenum type = GL_FLOAT;
  GLsizei stride = 0;
  const void *pointer = nullptr;
};

// What GL holds as far as the frame's draws read it.
struct Tracked {
  // Copied whole into each captured draw. Its two matrices are not kept up to date here;
  // captureDraw fills them in the copy from the stacks below.
  DrawState draw;
  GLenum matrixMode = GL_MODELVIEW;
  // Each stack starts with one matrix and glPopMatrix never takes the last, so back() can be used
  // at any time.
  std::vector<std::vector<float>> projection{std::vector<float>(16)}, modelview{std::vector<float>(16)};
  // GL selects the unit for enables, bindings and environment apart from the one for client
  // arrays, so the two are followed separately.
  int activeUnit = 0, clientUnit = 0;
  ArrayPointer vertex, normal, color, texCoord;
  // The bytes given to each buffer object, and the bound ones.
  std::map<GLuint, std::vector<unsigned char>> buffers;
  // The array buffer is noted into an ArrayPointer when the pointer is given, while the element
  // buffer is looked up at the draw itself, as in GL.
  GLuint arrayBuffer = 0, elementBuffer = 0;
  // Used for a vertex when the matching array is off; these are GL's own starting values.
  float currentColor[4] = {1, 1, 1, 1}, currentNormal[3] = {0, 0, 1}, currentTexCoord[2] = {};
  // Set between begin and end and null otherwise; the caller owns it. The state above is followed
  // either way, so a capture can start with state that was set long before.
  CapturedFrame *frame = nullptr;
};

// Selects the record tracked() returns; switched by follow.
bool following = true;

// The game's context is followed; calls made in another context (the
// reference's) are noted in a record of their own, which nothing reads.
Tracked &tracked() {
  static Tracked game, other;
  return following ? game : other;
}

// Finds the next definition of the name after this one in the library search order, which is GL's
// own. Calling the name directly would land in the wrapper again. The first argument serves only
// to give the pointer its type.
template <typename F> F real(F, const char *name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }
// The static sits in the block of each use, so each entry point looks its function up once, at its
// first call.
#define FORWARD(name, ...)                                                                                   \
  do {                                                                                                       \
    static auto next = real(&::name, #name);                                                                 \
    next(__VA_ARGS__);                                                                                       \
  } while (0)

// Every mode but GL_PROJECTION gives the modelview stack; glPushMatrix and glPopMatrix choose in
// the same way.
std::vector<float> &matrixTop() {
  Tracked &t = tracked();
  return t.matrixMode == GL_PROJECTION ? t.projection.back() : t.modelview.back();
}

void copy4(float *to, const GLfloat *from) { std::memcpy(to, from, 4 * sizeof(float)); }

// Null for a capability the capture does not hold, which setCap then passes over; the call still
// reaches GL.
bool *capFlag(GLenum cap) {
  DrawState &d = tracked().draw;
  switch (cap) {
  case GL_BLEND: return &d.blend;
  case GL_DEPTH_TEST: return &d.depthTest;
  case GL_CULL_FACE: return &d.cull;
  case GL_LIGHTING: return &d.lighting;
  case GL_COLOR_MATERIAL: return &d.colorMaterial;
  default: return nullptr;
  }
}

// Shared by glEnable and glDisable. Lights are indexed from GL_LIGHT0, so GL_LIGHT0 + 3 sets
// lights[3]. The enable of GL_TEXTURE_2D belongs to the active unit, so a call made for another
// unit must leave the flag alone.
void setCap(GLenum cap, bool on) {
  Tracked &t = tracked();
  if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + 8)
    t.draw.lights[cap - GL_LIGHT0].on = on;
  else if (cap == GL_TEXTURE_2D && t.activeUnit == 0)
    t.draw.texture = on;
  else if (bool *flag = capFlag(cap))
    *flag = on;
}

// Null for arrays that are not followed, including the texture coordinates of units other than 0.
ArrayPointer *clientArray(GLenum array) {
  Tracked &t = tracked();
  switch (array) {
  case GL_VERTEX_ARRAY: return &t.vertex;
  case GL_NORMAL_ARRAY: return &t.normal;
  case GL_COLOR_ARRAY: return &t.color;
  case GL_TEXTURE_COORD_ARRAY: return t.clientUnit == 0 ? &t.texCoord : nullptr;
  default: return nullptr;
  }
}

// Where a pointer given under a bound buffer object points to: its offset
// into the bytes the buffer was given.
const unsigned char *address(GLuint buffer, const void *pointer) {
  if (buffer == 0)
    return static_cast<const unsigned char *>(pointer);
  // Points into the copy glBufferData made. The next glBufferData on this buffer may move those
  // bytes, so the address is for immediate use.
  return tracked().buffers[buffer].data() + reinterpret_cast<size_t>(pointer);
}

// The address of element i, where bytes is the size of one component. Three floats with stride 0
// step by 3 * 4 = 12, so element 2 starts at byte 24; with a stride of 32 it starts at byte 64.
const unsigned char *element(const ArrayPointer &a, int i, int bytes) {
  int stride = a.stride ? a.stride : a.size * bytes;
  return address(a.buffer, a.pointer) + static_cast<size_t>(i) * static_cast<size_t>(stride);
}

// Puts together vertex i as GL would fetch it: from an array where that array is on, else from the
// current value. Missing position components become z = 0 and w = 1.
Vertex readVertex(int i) {
  Tracked &t = tracked();
  Vertex v{};
  const float *p = reinterpret_cast<const float *>(element(t.vertex, i, 4));
  v.position[0] = p[0], v.position[1] = p[1], v.position[2] = t.vertex.size > 2 ? p[2] : 0.0f;
  v.position[3] = t.vertex.size > 3 ? p[3] : 1.0f;
  if (t.normal.on)
    std::memcpy(v.normal, element(t.normal, i, 4), sizeof v.normal);
  else
    std::memcpy(v.normal, t.currentNormal, sizeof v.normal);
  // With GL_BGRA as the size, the bytes lie as blue, green, red, alpha and are reordered to red
  // first. When neither byte case applies, the current colour is clamped and rounded: 0.5 gives
  // 0.5 * 255 + 0.5 = 128.
  if (t.color.on && t.color.type == GL_UNSIGNED_BYTE && t.color.size == GL_BGRA) {
    const unsigned char *c = element(t.color, i, 1);
    v.color[0] = c[2], v.color[1] = c[1], v.color[2] = c[0], v.color[3] = c[3];
  } else if (t.color.on && t.color.type == GL_UNSIGNED_BYTE) {
    std::memcpy(v.color, element(t.color, i, 1), 4);
  } else
    for (int c = 0; c < 4; c++)
      v.color[c] = static_cast<unsigned char>(std::clamp(t.currentColor[c], 0.0f, 1.0f) * 255.0f + 0.5f);
  if (t.texCoord.on)
    std::memcpy(v.texCoord, element(t.texCoord, i, 4), sizeof v.texCoord);
  else
    std::memcpy(v.texCoord, t.currentTexCoord, sizeof v.texCoord);
  return v;
}

// The corners of a draw as triangles, in GL's order for fans and strips.
std::vector<int> triangleCorners(GLenum mode, const std::vector<int> &corner) {
  std::vector<int> out;
  int n = static_cast<int>(corner.size());
  // Leftover corners that make no whole triangle are dropped, as GL does: 7 corners give 7 / 3 * 3
  // = 6.
  if (mode == GL_TRIANGLES)
    return std::vector<int>(corner.begin(), corner.begin() + n / 3 * 3);
  // Corners 0 1 2 3 give 0 1 2 and 0 2 3 as a fan, and 0 1 2 and 2 1 3 as a strip. The swap in
  // every second strip triangle keeps the winding the same, which culling depends on. Fewer than
  // three corners give nothing.
  for (int i = 2; i < n; i++) {
    if (mode == GL_TRIANGLE_FAN)
      out.insert(out.end(), {corner[0], corner[i - 1], corner[i]});
    else if (i % 2 == 0)
      out.insert(out.end(), {corner[i - 2], corner[i - 1], corner[i]});
    else
      out.insert(out.end(), {corner[i - 1], corner[i - 2], corner[i]});
  }
  return out;
}

// Adds one draw to the frame being captured: a copy of the state, the vertices and a triangle
// list. The corner values are vertex numbers in the client arrays. Nothing is added outside a
// capture, without a float vertex array, or for modes other than the three triangle ones.
void captureDraw(GLenum mode, const std::vector<int> &corner) {
  Tracked &t = tracked();
  if (!t.frame || !t.vertex.on || t.vertex.type != GL_FLOAT || corner.empty())
    return;
  if (mode != GL_TRIANGLES && mode != GL_TRIANGLE_FAN && mode != GL_TRIANGLE_STRIP)
    return;
  CapturedFrame &f = *t.frame;
  CapturedDraw draw;
  draw.state = t.draw;
  std::memcpy(draw.state.projection, t.projection.back().data(), 16 * sizeof(float));
  std::memcpy(draw.state.modelview, t.modelview.back().data(), 16 * sizeof(float));
  // Each vertex the draw reads, once, in the frame's list.
  int lowest = *std::min_element(corner.begin(), corner.end());
  int highest = *std::max_element(corner.begin(), corner.end());
  // Taken before the vertices are added, since the new indices count from here. Corners 10, 12, 11
  // read vertices 10 to 12; with 100 vertices already in the frame they become indices 100, 102,
  // 101.
  uint32_t base = static_cast<uint32_t>(f.vertices.size());
  for (int i = lowest; i <= highest; i++)
    f.vertices.push_back(readVertex(i));
  draw.firstIndex = static_cast<uint32_t>(f.indices.size());
  for (int c : triangleCorners(mode, corner))
    f.indices.push_back(base + static_cast<uint32_t>(c - lowest));
  // The count comes from what was added, because a fan or strip grows when it is turned into
  // triangles: 4 corners become 6 indices.
  draw.indexCount = static_cast<uint32_t>(f.indices.size()) - draw.firstIndex;
  f.draws.push_back(draw);
}

// The format a texture's level 0 is read back (and given again) in: the
// one the game uploads it from.
void readFormat(GLint internalFormat, GLenum *format, GLenum *type, int *bytes) {
  // bytes is the size of one pixel in the chosen format and must agree with type, as readTexture
  // sizes its buffer by it.
  switch (internalFormat) {
  case GL_RGB5: *format = GL_RGB, *type = GL_UNSIGNED_SHORT_5_6_5, *bytes = 2; return;
  case GL_RGBA4: *format = GL_BGRA, *type = GL_UNSIGNED_SHORT_4_4_4_4_REV, *bytes = 2; return;
  default: *format = GL_BGRA, *type = GL_UNSIGNED_BYTE, *bytes = 4; return;
  }
}

// Reads level 0 and the sampling parameters back from GL, so the context that holds the texture
// must be current. It leaves the texture bound, and since the bind goes through the wrapper below,
// the tracked name can change too; end puts both back.
CapturedTexture readTexture(GLuint name) {
  CapturedTexture tex;
  tex.name = name;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &tex.internalFormat);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tex.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &tex.height);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &tex.minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &tex.magFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &tex.wrapS);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &tex.wrapT);
  int bytes = 4;
  readFormat(tex.internalFormat, &tex.format, &tex.type, &bytes);
  tex.pixels.resize(static_cast<size_t>(tex.width) * static_cast<size_t>(tex.height) *
                    static_cast<size_t>(bytes));
  // Rows must be packed without padding to fit the buffer. Under GL's default alignment of 4, a
  // row of 3 two-byte pixels would take 8 bytes instead of 6 and the read would run past the end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, tex.format, tex.type, tex.pixels.data());
  return tex;
}

}  // namespace

// Changes the record only, not the GL context, so it has to be called along with each context
// switch.
void follow(bool on) { following = on; }

// Empties the frame and starts adding draws to it. The frame must stay alive until end, and end
// must run with the same record selected, or it finds no frame there.
void begin(CapturedFrame *frame) {
  *frame = CapturedFrame();
  tracked().frame = frame;
}

// Stops the capture, then reads back the textures the captured draws used. Without a begin before
// it, it does nothing.
void end() {
  Tracked &t = tracked();
  CapturedFrame *frame = t.frame;
  t.frame = nullptr;
  if (!frame)
    return;
  // Serves as a sorted set: a texture used by several draws is read once, and the textures come
  // out in ascending order of name. Draws with texturing off do not count, whatever name was
  // bound.
  std::map<GLuint, bool> used;
  for (const CapturedDraw &d : frame->draws)
    if (d.state.texture)
      used[d.state.textureName] = true;
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  for (const auto &u : used)
    frame->textures.push_back(readTexture(u.first));
  // Goes through the wrapper, so GL's binding and the tracked texture name are restored together.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

}  // namespace gl_frame_capture

using namespace gl_frame_capture;

// The entry points themselves: noted, then passed on.
extern "C" {

// Defined under GL's own name with C linkage, so the program's calls arrive here first. As in the
// wrappers below, the arguments go on to GL unchanged.
void glEnable(GLenum cap) {
  setCap(cap, true);
  FORWARD(glEnable, cap);
}

void glDisable(GLenum cap) {
  setCap(cap, false);
  FORWARD(glDisable, cap);
}

void glDepthMask(GLboolean flag) {
  tracked().draw.depthWrite = flag != 0;
  FORWARD(glDepthMask, flag);
}

void glBlendFunc(GLenum src, GLenum dst) {
  tracked().draw.blendSrc = src, tracked().draw.blendDst = dst;
  FORWARD(glBlendFunc, src, dst);
}

void glFrontFace(GLenum mode) {
  tracked().draw.frontFace = mode;
  FORWARD(glFrontFace, mode);
}

void glShadeModel(GLenum mode) {
  tracked().draw.shadeModel = mode;
  FORWARD(glShadeModel, mode);
}

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  // Unlike the draw state, the clear colour is kept in the frame itself, so it is noted only when
  // set between begin and end.
  if (CapturedFrame *f = tracked().frame) {
    const float c[4] = {r, g, b, a};
    copy4(f->clearColor, c);
  }
  FORWARD(glClearColor, r, g, b, a);
}

void glMatrixMode(GLenum mode) {
  tracked().matrixMode = mode;
  FORWARD(glMatrixMode, mode);
}

void glLoadMatrixf(const GLfloat *m) {
  // Sixteen floats in GL's column order, so a translation sits in elements 12 to 14.
  std::memcpy(matrixTop().data(), m, 16 * sizeof(float));
  FORWARD(glLoadMatrixf, m);
}

void glPushMatrix() {
  Tracked &t = tracked();
  auto &stack = t.matrixMode == GL_PROJECTION ? t.projection : t.modelview;
  stack.push_back(stack.back());
  FORWARD(glPushMatrix);
}

void glPopMatrix() {
  Tracked &t = tracked();
  auto &stack = t.matrixMode == GL_PROJECTION ? t.projection : t.modelview;
  // The last matrix stays, because matrixTop and captureDraw call back() on the stack.
  if (stack.size() > 1)
    stack.pop_back();
  FORWARD(glPopMatrix);
}

void glLightfv(GLenum light, GLenum pname, const GLfloat *v) {
  if (light >= GL_LIGHT0 && light < GL_LIGHT0 + 8) {
    CapturedLight &l = tracked().draw.lights[light - GL_LIGHT0];
    // The modelview is used here whatever the matrix mode is, as GL does for light positions.
    const std::vector<float> &m = tracked().modelview.back();
    switch (pname) {
    case GL_AMBIENT: copy4(l.ambient, v); break;
    case GL_DIFFUSE: copy4(l.diffuse, v); break;
    case GL_SPECULAR: copy4(l.specular, v); break;
    // GL transforms the position by the modelview of this moment and keeps the result in eye
    // space, so later matrix changes do not move the light. With a translation of (0, 0, -5)
    // alone, the position (1, 2, 3, 1) is stored as (1, 2, -2, 1); with w = 0 the translation has
    // no effect.
    case GL_POSITION:
      for (int r = 0; r < 4; r++)
        l.position[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
      break;
    default: break;
    }
  }
  FORWARD(glLightfv, light, pname, v);
}

void glLightf(GLenum light, GLenum pname, GLfloat v) {
  if (light >= GL_LIGHT0 && light < GL_LIGHT0 + 8) {
    CapturedLight &l = tracked().draw.lights[light - GL_LIGHT0];
    // The constant, linear and quadratic names are consecutive values, so the difference gives
    // index 0, 1 or 2.
    if (pname >= GL_CONSTANT_ATTENUATION && pname <= GL_QUADRATIC_ATTENUATION)
      l.attenuation[pname - GL_CONSTANT_ATTENUATION] = v;
    if (pname == GL_SPOT_CUTOFF)
      l.spotCutoff = v;
  }
  FORWARD(glLightf, light, pname, v);
}

void glLightModelfv(GLenum pname, const GLfloat *v) {
  if (pname == GL_LIGHT_MODEL_AMBIENT)
    copy4(tracked().draw.sceneAmbient, v);
  FORWARD(glLightModelfv, pname, v);
}

void glLightModeli(GLenum pname, GLint v) {
  if (pname == GL_LIGHT_MODEL_LOCAL_VIEWER)
    tracked().draw.localViewer = v != 0;
  if (pname == GL_LIGHT_MODEL_COLOR_CONTROL)
    tracked().draw.separateSpecular = v == GL_SEPARATE_SPECULAR_COLOR;
  FORWARD(glLightModeli, pname, v);
}

void glMaterialfv(GLenum face, GLenum pname, const GLfloat *v) {
  // One material is kept and face is not looked at, so the last call counts for both sides.
  CapturedMaterial &m = tracked().draw.material;
  switch (pname) {
  case GL_AMBIENT: copy4(m.ambient, v); break;
  case GL_DIFFUSE: copy4(m.diffuse, v); break;
  case GL_SPECULAR: copy4(m.specular, v); break;
  case GL_EMISSION: copy4(m.emission, v); break;
  case GL_SHININESS: m.shininess = v[0]; break;
  default: break;
  }
  FORWARD(glMaterialfv, face, pname, v);
}

void glMaterialf(GLenum face, GLenum pname, GLfloat v) {
  if (pname == GL_SHININESS)
    tracked().draw.material.shininess = v;
  FORWARD(glMaterialf, face, pname, v);
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  const float c[4] = {r, g, b, a};
  copy4(tracked().currentColor, c);
  FORWARD(glColor4f, r, g, b, a);
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
  float *n = tracked().currentNormal;
  n[0] = x, n[1] = y, n[2] = z;
  FORWARD(glNormal3f, x, y, z);
}

void glMultiTexCoord2f(GLenum unit, GLfloat s, GLfloat t) {
  if (unit == GL_TEXTURE0)
    tracked().currentTexCoord[0] = s, tracked().currentTexCoord[1] = t;
  FORWARD(glMultiTexCoord2f, unit, s, t);
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const void *p) {
  ArrayPointer &a = tracked().vertex;
  // The buffer bound now belongs to the pointer; binding another one later does not change where
  // this array reads. The other pointer calls follow the same rule.
  a.size = size, a.type = type, a.stride = stride, a.pointer = p, a.buffer = tracked().arrayBuffer;
  FORWARD(glVertexPointer, size, type, stride, p);
}

void glNormalPointer(GLenum type, GLsizei stride, const void *p) {
  ArrayPointer &a = tracked().normal;
  // GL's call has no size, since a normal has three components; it is filled in here so that
  // element can work out a packed stride of 12 bytes.
  a.size = 3, a.type = type, a.stride = stride, a.pointer = p, a.buffer = tracked().arrayBuffer;
  FORWARD(glNormalPointer, type, stride, p);
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const void *p) {
  ArrayPointer &a = tracked().color;
  a.size = size, a.type = type, a.stride = stride, a.pointer = p, a.buffer = tracked().arrayBuffer;
  FORWARD(glColorPointer, size, type, stride, p);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void *p) {
  // A pointer given for another unit must not replace the one of unit 0.
  if (tracked().clientUnit == 0) {
    ArrayPointer &a = tracked().texCoord;
    a.size = size, a.type = type, a.stride = stride, a.pointer = p, a.buffer = tracked().arrayBuffer;
  }
  FORWARD(glTexCoordPointer, size, type, stride, p);
}

void glEnableClientState(GLenum array) {
  if (ArrayPointer *a = clientArray(array))
    a->on = true;
  FORWARD(glEnableClientState, array);
}

void glDisableClientState(GLenum array) {
  if (ArrayPointer *a = clientArray(array))
    a->on = false;
  FORWARD(glDisableClientState, array);
}

void glActiveTexture(GLenum unit) {
  // Kept as an index from 0, which the wrappers compare with 0.
  tracked().activeUnit = static_cast<int>(unit - GL_TEXTURE0);
  FORWARD(glActiveTexture, unit);
}

void glClientActiveTexture(GLenum unit) {
  tracked().clientUnit = static_cast<int>(unit - GL_TEXTURE0);
  FORWARD(glClientActiveTexture, unit);
}

void glBindTexture(GLenum target, GLuint name) {
  if (target == GL_TEXTURE_2D && tracked().activeUnit == 0)
    tracked().draw.textureName = name;
  FORWARD(glBindTexture, target, name);
}

void glTexEnvi(GLenum target, GLenum pname, GLint v) {
  // The name's place in texEnvParameter is the slot written; a name that is not in the table is
  // only passed on.
  if (tracked().activeUnit == 0)
    for (int i = 0; i < TEXENV_PARAMETERS; i++)
      if (texEnvParameter[i] == pname)
        tracked().draw.texEnv[i] = v;
  FORWARD(glTexEnvi, target, pname, v);
}

void glTexEnvf(GLenum target, GLenum pname, GLfloat v) {
  // The two scales are kept as floats in fields of their own, apart from the integer values in
  // texEnv.
  if (tracked().activeUnit == 0) {
    if (pname == GL_RGB_SCALE)
      tracked().draw.rgbScale = v;
    if (pname == GL_ALPHA_SCALE)
      tracked().draw.alphaScale = v;
  }
  FORWARD(glTexEnvf, target, pname, v);
}

void glBindBuffer(GLenum target, GLuint buffer) {
  if (target == GL_ARRAY_BUFFER)
    tracked().arrayBuffer = buffer;
  if (target == GL_ELEMENT_ARRAY_BUFFER)
    tracked().elementBuffer = buffer;
  FORWARD(glBindBuffer, target, buffer);
}

void glBufferData(GLenum target, GLsizeiptr size, const void *data, GLenum usage) {
  GLuint bound = target == GL_ARRAY_BUFFER           ? tracked().arrayBuffer
                 : target == GL_ELEMENT_ARRAY_BUFFER ? tracked().elementBuffer
                                                     : 0;
  // The bytes are copied whether or not a capture is running, because a buffer may be filled once,
  // long before the frame that draws from it. address later reads vertices and indices from this
  // copy.
  if (bound && data) {
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    tracked().buffers[bound].assign(bytes, bytes + size);
  }
  FORWARD(glBufferData, target, size, data, usage);
}

// Turns the index list into corners for captureDraw. With an element buffer bound, indices is an
// offset into its copied bytes; with none it is a plain address.
static void captureElements(GLenum mode, GLsizei count, GLenum type, const void *indices) {
  if (tracked().frame && type == GL_UNSIGNED_SHORT) {
    const uint16_t *index = reinterpret_cast<const uint16_t *>(address(tracked().elementBuffer, indices));
    captureDraw(mode, std::vector<int>(index, index + count));
  }
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices) {
  captureElements(mode, count, type, indices);
  FORWARD(glDrawElements, mode, count, type, indices);
}

void glDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                         const void *indices) {
  // start and end are not needed: captureDraw finds the lowest and highest vertex itself.
  captureElements(mode, count, type, indices);
  FORWARD(glDrawRangeElements, mode, start, end, count, type, indices);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  // The corners are written out so that captureDraw can treat this like an indexed draw: first = 4
  // and count = 3 give 4, 5, 6. Checking for a frame first saves building the list when nothing is
  // being captured.
  if (tracked().frame) {
    std::vector<int> corner(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
      corner[static_cast<size_t>(i)] = first + i;
    captureDraw(mode, corner);
  }
  FORWARD(glDrawArrays, mode, first, count);
}

}  // extern "C"
