// Frame time of a menu drawn by OpenGL at 800 x 600 (run under an X
// server; llvmpipe on the test machines): a shown menu of a panel and six
// textured buttons with texts under a camera and two lights, beside a
// thousand hidden widgets of the other menus, as the game's scene holds
// them. Without a display the benchmark reports an error and skips.
#include <benchmark/benchmark.h>

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "render/gfx/gl/gfx_gl_platform.h"
#include "render/core/render_core.h"
#include "scene/menu_scene.h"
#include "scene/menu_script.h"

namespace {

// A plate of 2w x 2h in the file's front (x-z) plane.
bool writePlate(const std::string &path, float w, float h) {
  // The plate is built in memory and then saved. Once inserted, the mesh and the node belong to
  // the file, so lib3ds_file_free releases them too, whether or not the save worked.
  Lib3dsFile *file = lib3ds_file_new();
  Lib3dsMesh *mesh = lib3ds_mesh_new("PLATE");
  lib3ds_mesh_new_point_list(mesh, 4);
  lib3ds_mesh_new_texel_list(mesh, 4);
  // Corner signs, scaled by w and h below. With w = 150 and h = 25, corner 0 lies at (-150, 0,
  // -25) with texel (0, 0) and corner 2 at (150, 0, 25) with texel (1, 1).
  const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; i++) {
    mesh->pointL[i].pos[0] = xy[i][0] * w;
    mesh->pointL[i].pos[1] = 0.0f;
    mesh->pointL[i].pos[2] = xy[i][1] * h;
    mesh->texelL[i][0] = xy[i][0] > 0 ? 1.0f : 0.0f;
    mesh->texelL[i][1] = xy[i][1] > 0 ? 1.0f : 0.0f;
  }
  lib3ds_mesh_new_face_list(mesh, 2);
  // Both triangles share the diagonal from corner 0 to corner 2 and turn the same way, so the
  // whole plate faces one side.
  const unsigned short idx[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int f = 0; f < 2; f++)
    for (int k = 0; k < 3; k++)
      mesh->faceL[f].points[k] = idx[f][k];
  lib3ds_file_insert_mesh(file, mesh);
  // An object node finds its mesh by name, so the name below must equal the one given to
  // lib3ds_mesh_new.
  Lib3dsNode *node = lib3ds_node_new_object();
  strcpy(node->name, "PLATE");
  node->parent_id = LIB3DS_NO_PARENT;
  lib3ds_file_insert_node(file, node);
  bool ok = lib3ds_file_save(file, path.c_str()) != 0;
  lib3ds_file_free(file);
  return ok;
}

std::string menuScript(const std::string &plate, const std::string &panel) {
  std::string data = std::string(QUORVEL_SOURCE_DIR) + "/tests/scene/data/";
  std::string s =
      "createCamera('CAMERA', 10, 3000, 0, 60) setPosition(0, 0, 700) "
      "createLight('SUN', 0, 0, 5000) setPosition(0, 300, 600) "
      "createLight('FILL', 0, 0, 5000) setPosition(-300, 0, 400) setColor(0.4, 0.4, 0.5, 1) "
      "loadFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 22, 1,1,1, 1,1,0.6, 0,0,0, "
      "2, 2, 1, 'ITALIC') ";
  // Only MENU_0 stays shown; the others hide themselves through an EVENT_BEGIN action. That makes
  // 6 + 11 * 80 = 886 buttons, of which 6 are meant to be seen.
  for (int m = 0; m < 12; m++) {
    std::string menu = "MENU_" + std::to_string(m);
    s += "createNull('" + menu + "') ";
    if (m > 0)
      s += "catchEvent('EVENT_BEGIN') loadAction('ACTION_INVISIBLE', '" + menu + "') ";
    // The panel sits at z = -40 and the buttons at z = 20, with the camera at z = 700, so the
    // panel lies behind the buttons.
    s += "createGraphic('PANEL_" + std::to_string(m) + "') setFather('" + menu + "') loadMesh('" + panel +
         "') setTexture('" + data + "blue.png') setPosition(0, 0, -40) ";
    int buttons = m == 0 ? 6 : 80;
    for (int b = 0; b < buttons; b++) {
      std::string name = "BUT_" + std::to_string(m) + "_" + std::to_string(b);
      // The heights repeat every six buttons: b = 0 is at y = 200, b = 5 at -150, and b = 6 at 200
      // again. The 80 buttons of a hidden menu therefore lie over one another.
      s += "createButton('" + name + "') setFather('" + menu + "') loadMesh('" + plate + "') setTexture('" +
           data + "white.png', 'ID_BUTTON_NORMAL') setTexture('" + data +
           "green.png', 'ID_BUTTON_OVER') setPosition(0, " + std::to_string(200 - (b % 6) * 70) + ", 20) ";
    }
  }
  return s;
}

void BM_MainMenuFrame(benchmark::State &state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  // The process id in the name keeps two runs at the same time from sharing, and later deleting,
  // one folder.
  std::string dir = "/tmp/quorvel_menu_bench_" + std::to_string(getpid());
  std::string mkdir = "mkdir -p " + dir;
  if (system(mkdir.c_str()) != 0 || !writePlate(dir + "/plate.3ds", 150, 25) ||
      !writePlate(dir + "/panel.3ds", 250, 280)) {
    state.SkipWithError("cannot write the models");
    return;
  }
  // The renderer holds a plain pointer to the platform, so the platform has to outlive it; the end
  // of the function takes them down in that order.
  std::unique_ptr<GfxGlPlatform> platform = gfxCreateGlPlatform(false);
  RenderCore *renderer = new RenderCore(platform.get());
  if (renderer->setVideoMode(800, 600, 2) != 1) {
    state.SkipWithError("no video mode");
    delete renderer;
    return;
  }
  renderer->setupViewportMatrix();
  {
    // The inner block ends the scene's life while the renderer it is bound to still exists.
    MenuScene scene;
    scene.bindRenderer(renderer);
    std::string script = menuScript(dir + "/plate.3ds", dir + "/panel.3ds");
    runMenuScriptText(scene, script.data(), script.size(), "bench.lub");
    // The name prefix keeps the text to the buttons and leaves the PANEL_ nodes without one.
    for (const auto &n : scene.nodeList())
      if (n->kind == KIND_WIDGET && strncmp(n->name, "BUT_", 4) == 0)
        writeNodeText(scene, n.get(), u"Button text");
    // Two steps of zero length run before the timing starts, so what they do on first use stays
    // out of the frame figure.
    scene.processEvents(0.0f);
    scene.processEvents(0.0f);
    for (auto _ : state) {
      renderer->beginFrame();
      renderer->clear();
      // The step is a fixed 16 however long the frame really took, so the scene's clock depends on
      // the number of frames and not on the machine's speed.
      scene.processEvents(16.0f);
      scene.render();
      renderer->endFrame();
      renderer->present();
    }
    state.counters["nodes"] = static_cast<double>(scene.nodeList().size());
    scene.clear();
  }
  renderer->releaseAll();
  delete renderer;
  platform->closeWindow();
  std::string rm = "rm -rf " + dir;
  (void)system(rm.c_str());
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
