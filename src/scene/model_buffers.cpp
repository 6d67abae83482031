// A model's device copy is a render mesh built from its geometry with
// per-vertex coordinates and normals (flags 141), drawn as the renderer's
// current mesh.
#include <memory>

#include "render/mesh/render_mesh.h"
#include "render/renderer.h"
#include "scene/model_cache.h"

namespace {

const int MODEL_MESH_FLAGS = 141;

class RenderMeshBuffers : public ModelBuffers {
public:
  RenderMesh mesh;
  void draw(Renderer &renderer) override {
    renderer.currentMesh = &mesh;
    renderer.drawCurrentMesh();
  }
};

}  // namespace

std::unique_ptr<ModelBuffers> buildModelBuffers(MeshGeometry &geometry) {
  // Without a device (a scene built headless) the model is placed and
  // picked but has nothing to draw.
  if (!renderDeviceReady())
    return nullptr;
  std::unique_ptr<RenderMeshBuffers> buffers(new RenderMeshBuffers);
  if (!buffers->mesh.buildFromModel(geometry, MODEL_MESH_FLAGS))
    return nullptr;
  return buffers;
}
