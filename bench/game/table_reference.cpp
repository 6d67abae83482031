// The reference frame (table_reference.h).
#define GL_GLEXT_PROTOTYPES 1
#include "table_reference.h"

#include <GL/glext.h>

#include <cstddef>
#include <cstring>

using namespace gl_frame_capture;

namespace {

void enable(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

bool same(const float *a, const float *b, int n) {
  return std::memcmp(a, b, static_cast<size_t>(n) * sizeof(float)) == 0;
}

bool sameLight(const CapturedLight &a, const CapturedLight &b) {
  return a.on == b.on && same(a.ambient, b.ambient, 4) && same(a.diffuse, b.diffuse, 4) &&
         same(a.specular, b.specular, 4) && same(a.position, b.position, 4) &&
         same(a.attenuation, b.attenuation, 3) && a.spotCutoff == b.spotCutoff;
}

bool sameMaterial(const CapturedMaterial &a, const CapturedMaterial &b) {
  return same(a.ambient, b.ambient, 4) && same(a.diffuse, b.diffuse, 4) && same(a.specular, b.specular, 4) &&
         same(a.emission, b.emission, 4) && a.shininess == b.shininess;
}

}  // namespace

TableReference::TableReference(const CapturedFrame &f, int width, int height) : frame(f) {
  display = glXGetCurrentDisplay();
  gameDrawable = glXGetCurrentDrawable();
  gameContext = glXGetCurrentContext();
  if (!display || !gameContext)
    return;
  // The game's window's buffers, asked for exactly (a destination alpha
  // would change what blending reads).
  GLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  const int wanted[] = {GLX_RED_SIZE,
                        red,
                        GLX_GREEN_SIZE,
                        green,
                        GLX_BLUE_SIZE,
                        blue,
                        GLX_ALPHA_SIZE,
                        alpha,
                        GLX_DEPTH_SIZE,
                        depth,
                        GLX_STENCIL_SIZE,
                        stencil,
                        GLX_DOUBLEBUFFER,
                        True,
                        GLX_DRAWABLE_TYPE,
                        GLX_WINDOW_BIT,
                        GLX_RENDER_TYPE,
                        GLX_RGBA_BIT,
                        None};
  int count = 0;
  GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
  GLXFBConfig config = nullptr;
  for (int i = 0; i < count && !config; i++) {
    int r = 0, a = 0, d = 0, st = 0;
    glXGetFBConfigAttrib(display, configs[i], GLX_RED_SIZE, &r);
    glXGetFBConfigAttrib(display, configs[i], GLX_ALPHA_SIZE, &a);
    glXGetFBConfigAttrib(display, configs[i], GLX_DEPTH_SIZE, &d);
    glXGetFBConfigAttrib(display, configs[i], GLX_STENCIL_SIZE, &st);
    if (r == red && a == alpha && d == depth && st == stencil)
      config = configs[i];
  }
  if (configs)
    XFree(configs);
  if (!config)
    return;
  XVisualInfo *visual = glXGetVisualFromFBConfig(display, config);
  if (!visual)
    return;
  // A window of its own: two contexts drawing on one window make the
  // driver fetch the window's pixels back from the server every frame.
  Window root = RootWindow(display, visual->screen);
  XSetWindowAttributes attributes{};
  attributes.colormap = colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                         visual->depth, InputOutput, visual->visual, CWColormap | CWBorderPixel, &attributes);
  XFree(visual);
  XMapWindow(display, window);
  XSync(display, False);
  surface = glXCreateWindow(display, config, window, nullptr);
  context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
  if (!context)
    return;
  makeCurrent();
  glViewport(0, 0, width, height);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  upload();
  makeGameCurrent();
}

TableReference::~TableReference() {
  if (!context)
    return;
  makeCurrent();
  glDeleteBuffers(2, buffers);
  for (const auto &t : textures)
    glDeleteTextures(1, &t.second);
  makeGameCurrent();
  glXDestroyContext(display, context);
  glXDestroyWindow(display, surface);
  XDestroyWindow(display, window);
  XFreeColormap(display, colormap);
}

void TableReference::makeCurrent() const {
  follow(false);
  glXMakeContextCurrent(display, surface, surface, context);
}

void TableReference::makeGameCurrent() const {
  glXMakeCurrent(display, gameDrawable, gameContext);
  follow(true);
}

// Everything that stays for the whole frame is set here, once.
void TableReference::upload() {
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.vertices.size() * sizeof(Vertex)),
               frame.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.indices.size() * sizeof(uint32_t)),
               frame.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(Vertex);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(4, GL_FLOAT, stride, reinterpret_cast<const void *>(offsetof(Vertex, position)));
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void *>(offsetof(Vertex, normal)));
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void *>(offsetof(Vertex, color)));
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void *>(offsetof(Vertex, texCoord)));

  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const CapturedTexture &t : frame.textures) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.wrapT);
    glTexImage2D(GL_TEXTURE_2D, 0, t.internalFormat, t.width, t.height, 0, t.format, t.type, t.pixels.data());
    textures[t.name] = name;
  }
  glEnable(GL_TEXTURE_2D);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glDisable(GL_DITHER);
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glClearColor(frame.clearColor[0], frame.clearColor[1], frame.clearColor[2], frame.clearColor[3]);
  glClearDepth(1.0);
  glClearStencil(0);
}

// Lights are given in eye space, under an identity model-view; the draw's
// own model-view is loaded again afterwards.
void TableReference::applyLights(const DrawState &s) {
  glLoadIdentity();
  if (!known || !same(sent.sceneAmbient, s.sceneAmbient, 4))
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, s.sceneAmbient);
  for (int i = 0; i < 8; i++) {
    const CapturedLight &l = s.lights[i];
    if (known && sameLight(sent.lights[i], l))
      continue;
    GLenum gl = GL_LIGHT0 + static_cast<GLenum>(i);
    enable(gl, l.on);
    glLightfv(gl, GL_AMBIENT, l.ambient);
    glLightfv(gl, GL_DIFFUSE, l.diffuse);
    glLightfv(gl, GL_SPECULAR, l.specular);
    glLightfv(gl, GL_POSITION, l.position);
    glLightf(gl, GL_CONSTANT_ATTENUATION, l.attenuation[0]);
    glLightf(gl, GL_LINEAR_ATTENUATION, l.attenuation[1]);
    glLightf(gl, GL_QUADRATIC_ATTENUATION, l.attenuation[2]);
    glLightf(gl, GL_SPOT_CUTOFF, l.spotCutoff);
    sent.lights[i] = l;
  }
  std::memcpy(sent.sceneAmbient, s.sceneAmbient, sizeof sent.sceneAmbient);
  glLoadMatrixf(s.modelview);
  std::memcpy(sent.modelview, s.modelview, sizeof sent.modelview);
}

void TableReference::applyTexEnv(const DrawState &s) {
  for (int i = 0; i < TEXENV_PARAMETERS; i++)
    if (s.texEnv[i] != 0 && (!known || sent.texEnv[i] != s.texEnv[i]))
      glTexEnvi(GL_TEXTURE_ENV, texEnvParameter[i], s.texEnv[i]);
  if (!known || sent.rgbScale != s.rgbScale)
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, s.rgbScale);
  if (!known || sent.alphaScale != s.alphaScale)
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, s.alphaScale);
  std::memcpy(sent.texEnv, s.texEnv, sizeof sent.texEnv);
  sent.rgbScale = s.rgbScale, sent.alphaScale = s.alphaScale;
}

// What the draw needs that differs from what was set last.
void TableReference::apply(const DrawState &s) {
  if (!known || sent.blend != s.blend)
    enable(GL_BLEND, sent.blend = s.blend);
  if (s.blend && (!known || sent.blendSrc != s.blendSrc || sent.blendDst != s.blendDst))
    glBlendFunc(sent.blendSrc = s.blendSrc, sent.blendDst = s.blendDst);
  if (!known || sent.depthTest != s.depthTest)
    enable(GL_DEPTH_TEST, sent.depthTest = s.depthTest);
  if (!known || sent.depthWrite != s.depthWrite)
    glDepthMask((sent.depthWrite = s.depthWrite) ? GL_TRUE : GL_FALSE);
  if (!known || sent.cull != s.cull)
    enable(GL_CULL_FACE, sent.cull = s.cull);
  if (s.cull && (!known || sent.frontFace != s.frontFace))
    glFrontFace(sent.frontFace = s.frontFace);
  if (!known || sent.shadeModel != s.shadeModel)
    glShadeModel(sent.shadeModel = s.shadeModel);
  if (!known || sent.lighting != s.lighting)
    enable(GL_LIGHTING, sent.lighting = s.lighting);
  if (!known || sent.localViewer != s.localViewer || sent.separateSpecular != s.separateSpecular) {
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, (sent.localViewer = s.localViewer) ? GL_TRUE : GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, (sent.separateSpecular = s.separateSpecular)
                                                    ? GL_SEPARATE_SPECULAR_COLOR
                                                    : GL_SINGLE_COLOR);
  }
  if (!known || !same(sent.projection, s.projection, 16)) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(s.projection);
    glMatrixMode(GL_MODELVIEW);
    std::memcpy(sent.projection, s.projection, sizeof sent.projection);
  }
  bool lightsDiffer = false;
  for (int i = 0; i < 8 && !lightsDiffer; i++)
    lightsDiffer = !sameLight(sent.lights[i], s.lights[i]);
  if (s.lighting && (!known || lightsDiffer || !same(sent.sceneAmbient, s.sceneAmbient, 4)))
    applyLights(s);
  if (!known || !same(sent.modelview, s.modelview, 16)) {
    glLoadMatrixf(s.modelview);
    std::memcpy(sent.modelview, s.modelview, sizeof sent.modelview);
  }
  if (s.lighting && (!known || !sameMaterial(sent.material, s.material))) {
    const CapturedMaterial &m = s.material;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, m.emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
    sent.material = m;
  }
  if (!known || sent.texture != s.texture)
    enable(GL_TEXTURE_2D, sent.texture = s.texture);
  if (!known || sent.textureName != s.textureName)
    glBindTexture(GL_TEXTURE_2D, textures[sent.textureName = s.textureName]);
  applyTexEnv(s);
  known = true;
}

void TableReference::drawFrame() {
  // A clear writes only where the depth mask lets it.
  if (known && !sent.depthWrite)
    glDepthMask(sent.depthWrite = GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  for (const CapturedDraw &d : frame.draws) {
    apply(d.state);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void *>(static_cast<size_t>(d.firstIndex) * sizeof(uint32_t)));
  }
  glXSwapBuffers(display, surface);
}
