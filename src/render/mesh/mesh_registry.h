// The process-wide list of every RenderMesh that has buffers, in
// registration order, so that a device loss and reset can be told to every
// mesh in one call: their effects are told about the loss and the reset,
// and buffers that live in the DEFAULT pool are released before the reset
// and rebuilt from the meshes' main-memory copies after it. Each operation
// acts only on the meshes of the given device.
#ifndef QUORVEL_RENDER_MESH_MESH_REGISTRY_H
#define QUORVEL_RENDER_MESH_MESH_REGISTRY_H

#include "render/core/device_notice.h"

class GfxDevice;
class RenderMesh;

class MeshRegistry {
public:
  // Appends the mesh unless it is listed already.
  static void add(RenderMesh *mesh);
  static void remove(RenderMesh *mesh);
  static bool contains(const RenderMesh *mesh);
  static int count();
  static void removeFirstOfDevice(GfxDevice *device);
  // The device goes: every mesh of it releases its buffers, forgets the
  // device and leaves the list (its owner may still destroy it later).
  static void detachDevice(GfxDevice *device);

  static void deviceLost(GfxDevice *device);
  static void deviceReset(GfxDevice *device);
  static void releaseBuffers(GfxDevice *device);
  static void rebuildBuffers(GfxDevice *device);

  // The registry's listener of the device notice: the meshes of the
  // renderer's device around its resets (buffers only with hardware vertex
  // processing) and at its release.
  static void deviceEvent(RenderCore &core, DeviceEvent event);
};

#endif
