/*
 * Holds a reference to a shared model and draws or picks it. load exchanges the reference and the
 * destructor gives it back. setWorld stores the matrix and colour that setWorldMatrix and render
 * later pass to the renderer, so it has to come before them in a frame.
 */
#include "scene/mesh.h"

#include "render/material.h"
#include "render/renderer.h"
#include "scene/model_cache.h"
#include "scene/pick.h"

Mesh::~Mesh() {
  releaseModel(model);
  model = nullptr;
}

bool Mesh::load(const char *path, std::string *error, bool *built) {
  bool madeNow = false;
  Model *next = acquireModel(path, &madeNow, error);
  releaseModel(model);
  // After a failed load this is null, and the earlier model has already been released.
  model = next;
  // A mesh that gets an already built model keeps the textDepth it had.
  if (model && madeNow)
    textDepth = model->textDepth;
  if (built)
    *built = madeNow;
  return model != nullptr;
}

void Mesh::setWorldMatrix(Renderer &renderer) const { renderer.setWorldMatrix(world); }

void Mesh::render(Renderer *renderer, bool lightsSet) const {
  if (!model || !renderer || model->geometry.vertexCount <= 0)
    return;
  renderer->setState(STATE_CULL, cull ? 5 : 0);
  renderer->setState(STATE_LIGHTING, lit && lightsSet ? 1 : 0);
  if (texture == -1) {
    // Untextured: opaque, and no material is set.
    renderer->setState(STATE_TEXTURE, 0);
  } else {
    renderer->setState(STATE_TEXTURE, 1);
    renderer->setState(STATE_BLEND, 1);
    TextureMaterial *m = renderer->textureMaterial(texture);
    TextureMaterial::setAmbient(m, ambient[0], ambient[1], ambient[2], alpha);
    TextureMaterial::setDiffuse(m, diffuse[0], diffuse[1], diffuse[2], alpha);
    TextureMaterial::setSpecular(m, specular[0], specular[1], specular[2], alpha);
    // The fraction is dropped: 2.9 becomes 2.
    TextureMaterial::setPower(m, static_cast<int>(power));
    renderer->bindTexture(texture);
  }
  if (model->buffers)
    model->buffers->draw(*renderer);
  // The untextured branch does not set blending, so it relies on this reset.
  renderer->setState(STATE_BLEND, 0);
}

bool Mesh::pick(const Matrix4 &worldMatrix, Vector3 p, const CameraBase &camera) const {
  if (!model)
    return false;
  return pickGeometry(model->geometry, worldMatrix, p, camera);
}

void Mesh::setWorld(const Matrix4 &matrix, const float colour[4]) {
  world = matrix;
  for (int i = 0; i < 3; i++)
    diffuse[i] = colour[i];
  alpha = colour[3];
}
