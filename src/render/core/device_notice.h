// The device notice: how the core tells the layers above it (meshes,
// effects, textures) what happens to its device, without knowing them by
// name. Each layer adds one listener when the renderer is made; every
// event reaches the listeners in the order they were added.
#ifndef QUORVEL_RENDER_CORE_DEVICE_NOTICE_H
#define QUORVEL_RENDER_CORE_DEVICE_NOTICE_H

class RenderCore;

enum DeviceEvent {
  // Before the first creation: records made so far hold no device object.
  DEVICE_CREATING,
  // The device exists: what the engine always keeps on it is made.
  DEVICE_CREATED,
  // A reset comes: what lives in the DEFAULT pool or depends on the device's
  // state is released or told.
  DEVICE_LOST,
  // Right after the reset, before the core sets its own states again.
  DEVICE_RESET,
  // After the core's states: what was released before the reset is made
  // again.
  DEVICE_RESTORED,
  // releaseAll: every device object goes before the device does.
  DEVICE_RELEASING,
  // endFrame, before the scene ends: pending texture changes are uploaded.
  FRAME_ENDING,
  // The "Bump : ..." options changed: the bump techniques are chosen again.
  BUMP_OPTIONS_CHANGED,
};

typedef void (*DeviceListener)(RenderCore &core, DeviceEvent event);

const int DEVICE_LISTENER_LIMIT = 8;

class DeviceNotice {
public:
  // Appends the listener unless it is listed already; false when the list
  // is full.
  bool add(DeviceListener listener) {
    for (int i = 0; i < count; i++)
      if (listeners[i] == listener)
        return true;
    if (count == DEVICE_LISTENER_LIMIT)
      return false;
    listeners[count++] = listener;
    return true;
  }
  void tell(RenderCore &core, DeviceEvent event) const {
    for (int i = 0; i < count; i++)
      listeners[i](core, event);
  }

private:
  DeviceListener listeners[DEVICE_LISTENER_LIMIT] = {};
  int count = 0;
};

#endif
