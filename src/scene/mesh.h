// The drawable part of the five widget classes: a reference to a shared
// model (model_cache.h), the material and texture it is drawn with, and
// the node's world matrix. It loads its model by path, draws it, and
// picks it with the mouse ray.
#ifndef QUORVEL_SCENE_MESH_H
#define QUORVEL_SCENE_MESH_H

#include <string>

#include "math/matrix4.h"
#include "math/vector.h"

struct Model;
class CameraBase;
class Renderer;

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
  // Lets the model go (freed with its last user).
  virtual ~Mesh();

  // Holds the shared model of the 3DS file at path, loading it on its
  // first use; the mesh that builds the model takes its text depth. False
  // (and no model held) when the file cannot be read. A model held before
  // is let go after the new one is held, so loading the model it holds
  // again reads no file. *error and *built as for acquireModel.
  bool load(const char *path, std::string *error = nullptr, bool *built = nullptr);
  // Renderer::setWorldMatrix(world).
  void setWorldMatrix(Renderer &renderer) const;
  // Draws the model with this mesh's states, material and texture; nothing
  // without a model, a renderer or vertices. lightsSet says whether the
  // scene enabled a light this frame.
  void render(Renderer *renderer, bool lightsSet) const;
  // Whether the mouse ray through world point p, seen from camera, hits
  // the model placed by worldMatrix.
  bool pick(const Matrix4 &worldMatrix, Vector3 p, const CameraBase &camera) const;

  // Copies a world matrix and colour into the part.
  void setWorld(const Matrix4 &matrix, const float colour[4]);
};

#endif
