// Building the scene's render meshes and drawing them.
#include "render/model/scene_model.h"

#include "render/core/render_core.h"
#include "render/mesh/render_mesh.h"

void SceneModelMesh::bind() {
  // Made on the first bind and kept, so binding again rebuilds into the same RenderMesh.
  if (!renderMesh)
    renderMesh = std::make_unique<RenderMesh>();
  if (renderer) {
    renderMesh->renderer = coreOf(renderer);
    renderMesh->device = coreOf(renderer)->device;
  }
  renderMesh->buildFromModel(geometry, buildFlags());
}

void SceneModelMesh::draw() {
  if (!renderer || !renderMesh)
    return;
  // Each mesh sets its own texture, cull and lighting states, since those of the mesh before it
  // would otherwise carry over.
  if (texture == -1) {
    renderer->setState(STATE_TEXTURE, 0);
  } else {
    renderer->setState(STATE_TEXTURE, 1);
    renderer->bindTexture(texture);
  }
  renderer->setState(STATE_CULL, twoSided ? 0 : 4);
  renderer->setState(STATE_LIGHTING, lit ? 1 : 0);
  // A borrowed pointer: this mesh still owns the RenderMesh.
  renderer->currentMesh = renderMesh.get();
  renderer->drawCurrentMesh();
}

void SceneModel::bindMeshes() {
  for (auto &mesh : meshes)
    mesh->bind();
}

void SceneModel::draw() {
  if (!renderer)
    return;
  // The meshes share this matrix; one not yet bound draws nothing.
  renderer->setWorldMatrix(matrix);
  for (auto &mesh : meshes)
    mesh->draw();
}
