// Runs arbitrary bytes as a menu script on a scene without a renderer,
// under small limits; whatever the script does, it ends, and the scene it
// leaves stays within the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene/headless_scene.h"
#include "scene/menu_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string source(reinterpret_cast<const char *>(data), size);
  // The script may name files to open; keep it off devices that block.
  if (source.find("/dev") != std::string::npos || source.find("/proc") != std::string::npos)
    return 0;
  MenuScriptLimits limits;
  limits.memoryBytes = size_t(8) << 20;
  limits.instructions = 200000;
  limits.nodes = 512;
  limits.animations = 64;
  limits.tracks = 1024;
  limits.keys = 1 << 14;
  limits.bindings = 1024;
  HeadlessScene scene;
  runMenuScriptText(scene, source.data(), source.size(), "fuzz.lub", limits);
  if (scene.nodeList().size() > static_cast<size_t>(limits.nodes) ||
      scene.animationList().size() > static_cast<size_t>(limits.animations) ||
      scene.bindingList().size() > static_cast<size_t>(limits.bindings))
    std::abort();
  scene.processEvents(16.0f);
  scene.dispatchMouseMove(1, 1);
  return 0;
}
