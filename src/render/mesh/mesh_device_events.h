// What the mesh layer does at the events of the renderer's device notice
// besides the registry's part: the built-in effects and the built-in
// meshes.
#ifndef QUORVEL_RENDER_MESH_MESH_DEVICE_EVENTS_H
#define QUORVEL_RENDER_MESH_MESH_DEVICE_EVENTS_H

#include "render/core/device_notice.h"

// The built-in effects are told about the loss and the reset, released
// with the device, and their bump techniques chosen again when the bump
// options change.
void engineEffectsDeviceEvent(RenderCore &core, DeviceEvent event);

// The built-in meshes are created with the device and destroyed before it.
void builtinMeshesDeviceEvent(RenderCore &core, DeviceEvent event);

#endif
