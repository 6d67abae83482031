// Compile time of the two logo scripts for each target: from script text
// to effect text (as a render mesh pays it when it loads one), to the ARB
// program of every pass, and to the interpreter programs; and the run of
// the tube's interpreter program, per vertex.
#include <benchmark/benchmark.h>

#include "logo_scripts.h"
#include "shaderscript/shader_compiler.h"

static void compileFor(benchmark::State &state, const std::string &script, int target) {
  for (auto _ : state) {
    ShaderScriptCompiler compiler;
    bool ok = compiler.compile(script, target | CAPS_MULTITEXTURE | CAPS_DOT3);
    std::string text;
    for (int p = 0; p < (target == COMPILE_EFFECT ? 1 : compiler.passCount()); p++)
      text = compiler.buildOutputText(p);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(text.data());
  }
}

static void BM_CompileTubeScript(benchmark::State &state) { compileFor(state, tubeScript(), COMPILE_EFFECT); }
BENCHMARK(BM_CompileTubeScript);

static void BM_CompileLightShaftScript(benchmark::State &state) {
  compileFor(state, lightShaftScript(), COMPILE_EFFECT);
}
BENCHMARK(BM_CompileLightShaftScript);

static void BM_CompileTubeScriptArb(benchmark::State &state) { compileFor(state, tubeScript(), COMPILE_ARB); }
BENCHMARK(BM_CompileTubeScriptArb);

static void BM_CompileLightShaftScriptArb(benchmark::State &state) {
  compileFor(state, lightShaftScript(), COMPILE_ARB);
}
BENCHMARK(BM_CompileLightShaftScriptArb);

static void BM_CompileTubeScriptInterpreter(benchmark::State &state) {
  compileFor(state, tubeScript(), COMPILE_INTERPRETER);
}
BENCHMARK(BM_CompileTubeScriptInterpreter);

static void BM_CompileLightShaftScriptInterpreter(benchmark::State &state) {
  compileFor(state, lightShaftScript(), COMPILE_INTERPRETER);
}
BENCHMARK(BM_CompileLightShaftScriptInterpreter);

static void BM_RunTubeInterpreterPerVertex(benchmark::State &state) {
  ShaderScriptCompiler compiler;
  compiler.compile(tubeScript(), COMPILE_INTERPRETER);
  ShaderInterpreter &in = *compiler.interpreter(0);
  float x = 0;
  for (auto _ : state) {
    in.setInput(0, Vector4(x, 1, 2, 1));
    in.setInput(3, Vector4(0, 1, 0, 1));
    in.run();
    x += 0.001f;
    benchmark::DoNotOptimize(in.output(OUT_POSITION));
  }
}
BENCHMARK(BM_RunTubeInterpreterPerVertex);
