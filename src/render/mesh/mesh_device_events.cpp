// The built-in effects' and the built-in meshes' part of the device
// notice.
#include "render/mesh/mesh_device_events.h"

#include "render/core/render_core.h"
#include "render/mesh/render_mesh.h"

// Passes device events on to RenderCore for the built-in effects and meshes. Creation is handled
// only for the meshes, because the effects are made lazily by the draw code when a slot is empty.
void engineEffectsDeviceEvent(RenderCore &core, DeviceEvent event) {
  switch (event) {
  case DEVICE_LOST: core.engineEffectsLost(); break;
  case DEVICE_RESET: core.engineEffectsReset(); break;
  case DEVICE_RELEASING: core.releaseEngineEffects(); break;
  case BUMP_OPTIONS_CHANGED: core.chooseBumpTechnique(); break;
  default: break;
  }
}

void builtinMeshesDeviceEvent(RenderCore &core, DeviceEvent event) {
  if (event == DEVICE_CREATED) {
    for (int i = 0; i < BUILTIN_MESH_COUNT; i++) {
      RenderMesh *mesh = core.builtinMeshes[i];
      mesh->device = core.device;
      mesh->renderer = &core;
      mesh->flags = BUILTIN_MESH_FLAGS[i];
      mesh->create(BUILTIN_MESH_SIZE, BUILTIN_MESH_SIZE);
    }
    core.defaultMesh = core.builtinMeshes[BUILTIN_DEFAULT_MESH];
  } else if (event == DEVICE_RELEASING) {
    // The pointers in the array stay in place here, so the next DEVICE_CREATED sets up the objects
    // they point to again.
    for (RenderMesh *mesh : core.builtinMeshes)
      mesh->destroy();
  }
}
