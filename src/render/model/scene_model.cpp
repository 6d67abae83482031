// The scene's lifetime: clearing, the mesh lookup, the scene matrix, and
// the mesh records' colours.
#include "render/model/scene_model.h"

#include "render/mesh/render_mesh.h"
#include "render/core/render_core.h"

#include <cstring>

// Mesh colours are stored here and passed on to the texture's material, and clearing gives
// textures back to the renderer; a texture id of -1 skips both.
SceneModelMesh::SceneModelMesh(Renderer *r, const char *meshName) : renderer(r), name(meshName) {}
// Defined here because the header only forward-declares RenderMesh, which unique_ptr needs
// complete to delete.
SceneModelMesh::~SceneModelMesh() = default;

void SceneModelMesh::setAmbient(float r, float g, float b, float a) {
  ambient[0] = r, ambient[1] = g, ambient[2] = b, ambient[3] = a;
  // A colour set before setTexture stays in the record alone, as setTexture passes nothing on.
  if (texture != -1 && renderer)
    TextureMaterial::setAmbient(renderer->textureMaterial(texture), r, g, b, a);
}

void SceneModelMesh::setDiffuse(float r, float g, float b, float a) {
  diffuse[0] = r, diffuse[1] = g, diffuse[2] = b, diffuse[3] = a;
  if (texture != -1 && renderer)
    TextureMaterial::setDiffuse(renderer->textureMaterial(texture), r, g, b, a);
}

int SceneModelMesh::buildFlags() const {
  int flags = texture == -1 ? 3 : 135;
  // Lit turns 3 into 11 and 135 into 143.
  return lit ? flags | 8 : flags;
}

void SceneModel::setMatrix(const float m[16]) { std::memcpy(matrix.data(), m, 16 * sizeof(float)); }

SceneModelMesh *SceneModel::meshAt(int n) {
  if (n < 0 || n >= meshCount())
    return nullptr;
  return meshes[size_t(n)].get();
}

// The destructor runs this too, so the renderer must outlive a model still holding textures.
void SceneModel::clear() {
  for (auto &mesh : meshes) {
    if (mesh->texture != -1 && renderer)
      renderer->freeTexture(mesh->texture);
    mesh->texture = -1;
    mesh->geometry.release();
    mesh->renderMesh.reset();
  }
  meshes.clear();
  lights.clear();
  cameras.clear();
}
