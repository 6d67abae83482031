// Feeds arbitrary text to the shader-script compiler, for each of its three
// targets: it must never read or write out of bounds, a failure must carry
// a message, a script that compiles must give its product, and an
// interpreter program must run.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shaderscript/shader_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  // The first byte picks the device capabilities and the target.
  int caps = (data[0] & 1 ? CAPS_MULTITEXTURE : 0) | (data[0] & 2 ? CAPS_DOT3 : 0) |
             (data[0] & 4 ? CAPS_SHADERS : 0) | (data[0] & 8 ? COMPILE_DCL : 0);
  const int targets[4] = {COMPILE_EFFECT, COMPILE_ARB, COMPILE_INTERPRETER, COMPILE_EFFECT | COMPILE_ARB};
  int target = targets[(data[0] >> 4) & 3];
  std::string script(reinterpret_cast<const char *>(data) + 1, size - 1);
  ShaderScriptCompiler compiler;
  bool ok = compiler.compile(script, target | caps);
  std::string text = compiler.buildOutputText(0);
  if (ok != compiler.errorText().empty())
    std::abort();
  if (compiler.failed() != text.empty())
    std::abort();
  // Every pass has its program; an interpreter program runs on whatever
  // its registers hold.
  for (int p = 0; p < compiler.passCount(); p++) {
    if (compiler.buildOutputText(p).rfind("!!ARBvp1.0\n", 0) != 0 && target != COMPILE_EFFECT)
      std::abort();
    if (target == COMPILE_INTERPRETER && (!compiler.interpreter(p) || !compiler.interpreter(p)->run()))
      std::abort();
  }
  if (target == COMPILE_INTERPRETER && compiler.failed() && compiler.interpreter(0))
    std::abort();
  return 0;
}
