// Rendering strings into a text atlas, and loading a 3DS scene of about
// 20,000 triangles (read, checked, converted; no textures).
#include "render/model/scene_model.h"
#include "render/model/scene_writer.h"
#include "render/text/text_atlas.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const char *FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Each pass starts with a new atlas, so the time covers opening the font and filling pages from
// nothing, besides the 100 strings. startTtf runs once, ahead of the timed loop.
void BM_Render100StringsIntoAtlas(benchmark::State &state) {
  startTtf();
  std::vector<std::string> texts;
  // The index keeps the strings distinct, and the second number wraps at 400: for i = 11, 11 * 37
  // = 407 gives "Player 11 : 7".
  for (int i = 0; i < 100; i++)
    texts.push_back("Player " + std::to_string(i) + " : " + std::to_string(i * 37 % 400));
  for (auto _ : state) {
    TextAtlas atlas;
    atlas.bind(nullptr);
    if (!atlas.openFont(FONT, 22)) {
      state.SkipWithError("font not found");
      return;
    }
    for (const std::string &t : texts)
      benchmark::DoNotOptimize(atlas.renderUtf8(t.c_str(), -1));
    benchmark::DoNotOptimize(atlas.pages.size());
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Render100StringsIntoAtlas)->Unit(benchmark::kMillisecond);

void BM_Load3dsScene20kTriangles(benchmark::State &state) {
  WrittenScene scene;
  scene.materials.push_back({"Felt", {0, 0.2f, 0}, {0, 0.6f, 0}, 0, false, false, ""});
  scene.meshes.push_back(gridMesh("Table", 100, "Felt"));
  scene.nodes = {"Table"};
  // The folder keeps its closing slash because the two parts are simply joined for writing and
  // removing. The file is written once before the loop, so only loading is timed.
  const std::string dir = "/tmp/", file = "quorvel_bench_20k.3ds";
  if (!writeScene(scene, dir + file)) {
    state.SkipWithError("cannot write the scene");
    return;
  }
  int triangles = 0;
  for (auto _ : state) {
    SceneModel model;
    model.load(dir.c_str(), file.c_str(), "", SCENE_MESHES | SCENE_LIGHTS | SCENE_CAMERAS);
    // Overwritten on every pass, so the counter shows the last load; a model without meshes counts
    // as 0.
    triangles = model.meshCount() ? model.meshAt(0)->geometry.faceCount : 0;
  }
  state.counters["triangles"] = triangles;
  std::remove((dir + file).c_str());
}
BENCHMARK(BM_Load3dsScene20kTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
