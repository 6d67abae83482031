// Feeds arbitrary text to the shader-script compiler: it must never read or
// write out of bounds, a failure must carry a message, and a script that
// compiles must give effect text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shaderscript/shader_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  // The first byte picks the device capabilities.
  int caps = (data[0] & 1 ? CAPS_MULTITEXTURE : 0) | (data[0] & 2 ? CAPS_DOT3 : 0) |
             (data[0] & 4 ? CAPS_SHADERS : 0) | (data[0] & 8 ? COMPILE_DCL : 0);
  std::string script(reinterpret_cast<const char *>(data) + 1, size - 1);
  ShaderScriptCompiler compiler;
  bool ok = compiler.compile(script, COMPILE_EFFECT | caps);
  std::string text = compiler.buildOutputText(0);
  if (ok != compiler.errorText().empty())
    std::abort();
  if (compiler.failed() != text.empty())
    std::abort();
  return 0;
}
