// The material colours attached to a texture, used when meshes are drawn
// with it. The setters take the material by pointer and ignore a null one,
// so callers can pass what Renderer::textureMaterial returned unchecked.
#ifndef QUORVEL_RENDER_MATERIAL_H
#define QUORVEL_RENDER_MATERIAL_H

struct TextureMaterial {
  float ambient[4] = {1, 1, 1, 1};
  float diffuse[4] = {1, 1, 1, 1};
  float specular[4] = {1, 1, 1, 1};
  int power = 20;

  static void setAmbient(TextureMaterial *m, float r, float g, float b, float a);
  static void setDiffuse(TextureMaterial *m, float r, float g, float b, float a);
  static void setSpecular(TextureMaterial *m, float r, float g, float b, float a);
  static void setPower(TextureMaterial *m, int power);
};

#endif
