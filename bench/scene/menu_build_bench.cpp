// Time to run a menu script and build its scene: a script shaped like the
// game's menus (a camera, lights, menus of widgets with textures and
// bindings, one animation per menu), then its texts; and adding many nodes
// to a scene, which must stay linear.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "scene/headless_scene.h"
#include "scene/menu_script.h"
#include "scene/menu_texts.h"
#include "scene/null_node.h"

namespace {

// menus x widgets buttons with their textures, bindings and animation.
std::string menuScript(int menus, int widgets) {
  std::string s = "createCamera('CAMERA', 1, 5000, 0, 60)\n";
  for (int l = 0; l < 4; l++)
    s += "createLight('LIGHT" + std::to_string(l) + "', 0, 0, 10000) setPosition(0, 100, -300)\n";
  s += "loadFont('./data/font.ttf', 22, 1,1,1, 1,1,1, 0,0,0, 2, 2, 1, 'ITALIC')\n";
  for (int m = 0; m < menus; m++) {
    std::string menu = "MENU_" + std::to_string(m);
    s += "createNull('" + menu + "')\n";
    for (int w = 0; w < widgets; w++) {
      std::string name = "BUT_" + std::to_string(m) + "_" + std::to_string(w);
      s += "createButton('" + name + "') setFather('" + menu + "') setPosition(" + std::to_string(w * 40) +
           ", 0, 0)\n";
      s += "setTexture('./data/button.png', 'ID_BUTTON_NORMAL') setTexture('./data/over.png', "
           "'ID_BUTTON_OVER')\n";
      s += "catchEvent('EVENT_STATE_PRESS', '" + name + "') loadAction('ACTION_STORE', '" + name + "')\n";
      s += "catchEvent('EVENT_STATE_OVER', '" + name + "') loadAction('ACTION_CHGSTATE', '" + name +
           "', 'OVER')\n";
    }
    s += "setAnimation('SHOW_" + menu + "', 1, 500, 0) animate('" + menu + "') setCurve('COLOR_A', 2)\n";
    s += "addKeyFrame(0, 'COLOR_A', 0, 'LINEAR') addKeyFrame(500, 'COLOR_A', 1, 'LINEAR') endAnim()\n";
    s += "catchEvent('EVENT_BEGIN') loadAction('ACTION_ANIM', 'SHOW_" + menu + "', " + std::to_string(m + 1) +
         ")\n";
  }
  return s;
}

std::vector<uint8_t> menuTexts(int menus, int widgets) {
  std::u16string t = u"\uFEFF";
  for (int m = 0; m < menus; m++)
    for (int w = 0; w < widgets; w++) {
      std::string line = "BUT_" + std::to_string(m) + "_" + std::to_string(w) + "=\"Button text\"\r\n";
      t += std::u16string(line.begin(), line.end());
    }
  std::vector<uint8_t> bytes;
  for (char16_t u : t) {
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  return bytes;
}

// The game's menus hold about a thousand widgets: 12 menus of 80.
void BM_RunMenuScriptAndTexts(benchmark::State &state) {
  int menus = 12, widgets = static_cast<int>(state.range(0));
  std::string script = menuScript(menus, widgets);
  std::vector<uint8_t> texts = menuTexts(menus, widgets);
  for (auto _ : state) {
    HeadlessScene scene;
    runMenuScriptText(scene, script.data(), script.size(), "bench.lub");
    applyMenuTexts(scene, texts.data(), texts.size(), "bench.txt");
    scene.sortNodes();
    benchmark::DoNotOptimize(scene.nodeList().size());
  }
  state.counters["nodes"] = menus * (widgets + 1) + 5;
}
BENCHMARK(BM_RunMenuScriptAndTexts)->Arg(10)->Arg(80)->Arg(400)->Unit(benchmark::kMillisecond);

// Adding n nodes of mixed kinds: linear, not a sort per add.
void BM_AddNodes(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    HeadlessScene scene;
    for (int i = 0; i < n; i++)
      scene.addNode(new NullNode, "");
    benchmark::DoNotOptimize(scene.nodeList().size());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_AddNodes)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
