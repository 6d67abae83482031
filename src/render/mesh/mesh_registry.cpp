// The registry list: one node per mesh, kept where the meshes are made and
// destroyed, so nothing else needs to hold meshes for the reset.
#include "render/mesh/mesh_registry.h"

#include "math/indexed_list.h"
#include "render/core/render_core.h"
#include "render/mesh/render_mesh.h"

namespace {

// The one list of the process; empty at start-up.
IndexedList<RenderMesh *> &registry() {
  static IndexedList<RenderMesh *> list;
  return list;
}

IndexedList<RenderMesh *>::Node *nodeOf(const RenderMesh *mesh) {
  for (auto *n = registry().firstNode; n; n = n->next)
    if (n->value == mesh)
      return n;
  return nullptr;
}

// An own effect that the mesh owns is the registry's to tell.
bool ownsLiveEffect(const RenderMesh *m) {
  return (m->flags & MESH_HAS_EFFECT) && m->effectNotOwned == 0 && m->effect;
}

}  // namespace

void MeshRegistry::add(RenderMesh *mesh) {
  if (mesh && !nodeOf(mesh))
    registry().append(mesh);
}

void MeshRegistry::remove(RenderMesh *mesh) {
  if (auto *n = nodeOf(mesh))
    registry().unlink(n);
}

bool MeshRegistry::contains(const RenderMesh *mesh) { return nodeOf(mesh) != nullptr; }

int MeshRegistry::count() { return registry().count; }

void MeshRegistry::removeFirstOfDevice(GfxDevice *device) {
  for (auto *n = registry().firstNode; n; n = n->next)
    if (n->value->device == device) {
      registry().unlink(n);
      return;
    }
}

void MeshRegistry::detachDevice(GfxDevice *device) {
  auto *n = registry().firstNode;
  while (n) {
    auto *next = n->next;
    RenderMesh *m = n->value;
    if (m->device == device) {
      m->releaseHandedTextures();
      if (m->effect && m->effectNotOwned == 0)
        m->effect->release();
      m->effect = nullptr;
      m->flags &= ~MESH_HAS_EFFECT;
      m->releaseBuffers();
      m->device = nullptr;
      registry().unlink(n);
    }
    n = next;
  }
}

void MeshRegistry::deviceLost(GfxDevice *device) {
  for (auto *n = registry().firstNode; n; n = n->next)
    if (n->value->device == device && ownsLiveEffect(n->value))
      n->value->effect->onLostDevice();
}

void MeshRegistry::deviceReset(GfxDevice *device) {
  for (auto *n = registry().firstNode; n; n = n->next) {
    RenderMesh *m = n->value;
    if (m->device != device || !ownsLiveEffect(m))
      continue;
    m->effect->onResetDevice();
    GfxTechniqueDesc technique;
    if (m->effect->findNextValidTechnique(nullptr, &technique) == GFX_OK) {
      m->effect->setTechnique(technique.name.c_str());
      m->techniqueName = technique.name;
    }
  }
}

// Only DEFAULT-pool buffers are lost; MANAGED ones (and meshes without
// main-memory copies to refill them from) are kept as they are.
void MeshRegistry::releaseBuffers(GfxDevice *device) {
  for (auto *n = registry().firstNode; n; n = n->next)
    if (n->value->device == device && n->value->defaultPool)
      n->value->releaseBuffers();
}

void MeshRegistry::rebuildBuffers(GfxDevice *device) {
  for (auto *n = registry().firstNode; n; n = n->next)
    if (n->value->device == device && n->value->defaultPool)
      n->value->rebuildBuffers();
}

void MeshRegistry::deviceEvent(RenderCore &core, DeviceEvent event) {
  switch (event) {
  case DEVICE_LOST:
    deviceLost(core.device);
    if (hardwareVertexProcessing)
      releaseBuffers(core.device);
    break;
  case DEVICE_RESTORED:
    if (hardwareVertexProcessing)
      rebuildBuffers(core.device);
    deviceReset(core.device);
    break;
  // Every mesh still listed lets go of this device's buffers now; its
  // owner may destroy it later without reaching a released device.
  case DEVICE_RELEASING: detachDevice(core.device); break;
  default: break;
  }
}
