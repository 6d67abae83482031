// The drawable part of the five widget classes: a reference to a shared
// model, the material and texture it is drawn with, and the node's world
// matrix. The model cache, loading, drawing and picking come with the
// drawing code; here the part holds what they read.
#ifndef QUORVEL_SCENE_MESH_H
#define QUORVEL_SCENE_MESH_H

#include "math/matrix4.h"

struct Model;

class Mesh {
public:
  Model *model = nullptr;  // shared model, null until loaded
  int cull = 1;            // non-zero: cull counter-clockwise faces
  int lit = 1;             // non-zero: lighting on while drawing
  int texture = -1;        // TextureId drawn, chosen per state by the widget
  float specular[3] = {1.0f, 1.0f, 1.0f};
  float diffuse[3] = {0.8f, 0.8f, 0.8f};  // the node's world colour
  float ambient[3] = {0.4f, 0.4f, 0.4f};
  float power = 0.0f;
  float alpha = 1.0f;      // the node's world alpha
  float textDepth = 0.0f;  // model-space z of the widget's text
  Matrix4 world;

  Mesh() = default;
  Mesh(const Mesh &) = delete;
  Mesh &operator=(const Mesh &) = delete;
  virtual ~Mesh();

  // Holds the shared model of the 3DS file at path, loading it on its
  // first use. False (and no model held) when the file cannot be read.
  bool load(const char *path);

  // Copies a world matrix and colour into the part.
  void setWorld(const Matrix4 &matrix, const float colour[4]);
};

#endif
