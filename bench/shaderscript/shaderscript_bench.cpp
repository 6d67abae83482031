// Compile time of the two logo scripts, from script text to effect text,
// as a render mesh pays it when it loads one.
#include <benchmark/benchmark.h>

#include "logo_scripts.h"
#include "shaderscript/shader_compiler.h"

static void compileToText(benchmark::State &state, const std::string &script) {
  for (auto _ : state) {
    ShaderScriptCompiler compiler;
    bool ok = compiler.compile(script, COMPILE_EFFECT | CAPS_MULTITEXTURE | CAPS_DOT3);
    std::string text = compiler.buildOutputText(0);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(text.data());
  }
}

static void BM_CompileTubeScript(benchmark::State &state) { compileToText(state, tubeScript()); }
BENCHMARK(BM_CompileTubeScript);

static void BM_CompileLightShaftScript(benchmark::State &state) { compileToText(state, lightShaftScript()); }
BENCHMARK(BM_CompileLightShaftScript);
