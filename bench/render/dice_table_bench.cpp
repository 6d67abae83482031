// The dice-table frame at 800 x 600 on the OpenGL backend: a textured
// table, five lit textured dice and two planar shadows per die (one for
// each of two point lights), cleared, drawn and presented. Needs an X
// server (xvfb-run). Reports frames per second and the process CPU time per
// frame (all threads, so a software GL's own threads count too).
#include "math/mesh_geometry.h"
#include "render/gfx/gl/gfx_gl_platform.h"
#include "render/mesh/render_mesh.h"
#include "render/core/render_core.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// A die: a box of half-size 0.5 with a face of its own for each side (24
// corners), so its normals are flat.
void makeDie(MeshGeometry &g) {
  g.allocate(24, 12);
  const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < 6; f++) {
    Vector3 normal(n[f][0], n[f][1], n[f][2]);
    // Shifting the components of an axis normal by one place gives a perpendicular axis, and the
    // cross product gives the third. For normal (1, 0, 0), u is (0, 0, 1) and v is (0, -1, 0), so
    // corner 0 lands at (0.5, 0.5, -0.5).
    Vector3 u(n[f][1], n[f][2], n[f][0]), v = normal.cross(u);
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; k++) {
      MeshVertex &vx = g.vertices[4 * f + k];
      vx.position = (normal + u * corner[k][0] + v * corner[k][1]) * 0.5f;
      vx.normal = normal;
      // Each side takes its own sixth of the texture's width: for f = 2 the first coordinate runs
      // from 1/3 to 1/2, while the second covers the full height.
      vx.uv0.set((corner[k][0] + 1) / 12 + static_cast<float>(f) / 6, (corner[k][1] + 1) / 2);
    }
    for (int t = 0; t < 2; t++) {
      MeshFace &face = g.faces[2 * f + t];
      face.index[0] = 4 * f;
      face.index[1] = 4 * f + 1 + t;
      face.index[2] = 4 * f + 2 + t;
      face.normal = normal;
      for (int k = 0; k < 3; k++)
        face.uv[k] = g.vertices[face.index[k]].uv0;
    }
  }
  g.linkFaceVertices();
}

// The table: a 20 x 20 grid of textured quads on y = 0.
void makeTable(MeshGeometry &g) {
  const int n = 20;
  g.allocate((n + 1) * (n + 1), 2 * n * n);
  for (int z = 0; z <= n; z++)
    for (int x = 0; x <= n; x++) {
      MeshVertex &v = g.vertices[z * (n + 1) + x];
      v.position.set(static_cast<float>(x - n / 2) * 0.6f, 0, static_cast<float>(z - n / 2) * 0.6f);
      v.uv0.set(static_cast<float>(x) / n * 4, static_cast<float>(z) / n * 4);
      v.colour.set(1, 1, 1, 1);
    }
  for (int z = 0; z < n; z++)
    for (int x = 0; x < n; x++) {
      // The cell's corner with the lowest x and z, in rows of n + 1 = 21 vertices. For z = 1, x =
      // 2 it is 23, and the triangles are 23, 44, 24 and 24, 44, 45, stored as faces 44 and 45.
      int a = z * (n + 1) + x;
      int corners[2][3] = {{a, a + n + 1, a + 1}, {a + 1, a + n + 1, a + n + 2}};
      for (int t = 0; t < 2; t++)
        for (int k = 0; k < 3; k++)
          g.faces[2 * (z * n + x) + t].index[k] = corners[t][k];
    }
  g.linkFaceVertices();
}

std::vector<uint8_t> checker(int side, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> p(static_cast<size_t>(side * side * 4));
  for (int i = 0; i < side * side; i++) {
    // Squares of 8 x 8 pixels alternate: at x = 8, y = 0 the sum is 1 and the pixel is dark; at x
    // = 8, y = 8 it is 2 and the pixel keeps its full colour.
    bool dark = ((i % side) / 8 + (i / side) / 8) % 2 != 0;
    p[4 * static_cast<size_t>(i)] = dark ? r / 2 : r;
    p[4 * static_cast<size_t>(i) + 1] = dark ? g / 2 : g;
    p[4 * static_cast<size_t>(i) + 2] = dark ? b / 2 : b;
    p[4 * static_cast<size_t>(i) + 3] = 255;
  }
  return p;
}

void BM_DiceTableFrame800x600(benchmark::State &state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  std::unique_ptr<GfxGlPlatform> platform = gfxCreateGlPlatform(false);
  // The renderer is given a bare pointer, so platform is declared first and, as locals are
  // destroyed in reverse order, outlives it.
  RenderCore renderer(platform.get());
  renderer.setState(STATE_SYNCHRO_VBL, 69);  // no vertical sync: measure the drawing
  if (!renderer.setVideoMode(800, 600, 2)) {
    state.SkipWithError("no 800 x 600 window");
    return;
  }
  renderer.setupViewportMatrix();
  renderer.focalLength = 600;
  std::vector<uint8_t> felt = checker(128, 40, 140, 60), dots = checker(64, 240, 240, 230);
  int tableTexture = renderer.makeTexture(128, felt.data(), 128, 0);
  int dieTexture = renderer.makeTexture(64, dots.data(), 64, 0);
  MeshGeometry tableGeometry, dice[5];
  makeTable(tableGeometry);
  RenderMesh table, dieMesh;
  table.buildFromModel(tableGeometry, 2 + 4 + 128);
  for (MeshGeometry &d : dice)
    makeDie(d);
  // One mesh serves all five dice, which have the same shape. The five geometries differ in
  // position and rotation, and the shadows are drawn from them.
  dieMesh.buildFromModel(dice[0], 8 + 4);
  renderer.setPointLight(0, Vector3(-3, 8, -2), Colour(1, 1, 1), 0, 100);
  renderer.setPointLight(1, Vector3(4, 7, 3), Colour(0.6f, 0.6f, 0.6f), 0, 100);
  renderer.enableLight(0);
  renderer.enableLight(1);
  renderer.setAmbient(0.3f, 0.3f, 0.3f);

  Matrix4 view;
  view.lookAt(Vector3(0, 9, -9), Vector3(0, -1, 1), 0);
  double cpuStart = processCpuSeconds();
  int frame = 0;
  auto drawFrame = [&](int frame) {
    renderer.beginFrame();
    renderer.clear();
    renderer.setPerspective();
    renderer.setViewMatrix(view);
    renderer.setState(STATE_LIGHTING, 0);
    renderer.device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    renderer.bindTexture(tableTexture);
    renderer.setState(STATE_TEXTURE, 1);
    renderer.setWorldMatrix(Matrix4());
    renderer.currentMesh = &table;
    renderer.drawCurrentMesh();
    // The game's order: the shadows over the table without the depth test,
    // then the dice.
    for (int i = 0; i < 5; i++) {
      MeshGeometry &d = dice[i];
      // Place and angles depend only on i and frame, so every run draws the same sequence: die 2
      // in frame 10 is turned by 44, 62, 20. They are set before the shadows, which use the same
      // geometry as the world matrices below.
      d.position.set(static_cast<float>(i - 2) * 1.6f, 0.5f, static_cast<float>(i % 2));
      d.rotation.set(static_cast<float>(frame + 17 * i), static_cast<float>(31 * i),
                     static_cast<float>(2 * frame));
    }
    renderer.device->setRenderState(GFX_RS_ZENABLE, 0);
    for (MeshGeometry &d : dice)
      for (int light = 0; light < 2; light++)
        renderer.drawPlanarShadow(light, &d, 0, 1, 0, 0);
    // Must be back on for the dice to hide one another, and for the next frame, as drawFrame does
    // not set it at its start.
    renderer.device->setRenderState(GFX_RS_ZENABLE, 1);
    for (MeshGeometry &d : dice) {
      Matrix4 world;
      world.rotateEuler(d.rotation.x, d.rotation.y, d.rotation.z);
      world.translate(d.position.x, d.position.y, d.position.z);
      renderer.setWorldMatrix(world);
      renderer.bindTexture(dieTexture);
      renderer.setState(STATE_TEXTURE, 1);
      renderer.setState(STATE_LIGHTING, 1);
      renderer.currentMesh = &dieMesh;
      renderer.drawCurrentMesh();
      renderer.setState(STATE_LIGHTING, 0);
    }
    renderer.endFrame();
  };
  for (auto _ : state) {
    drawFrame(frame);
    renderer.present();
    frame++;
  }
  // Read before the picture is drawn, so that extra frame stays out of the figure.
  double cpu = processCpuSeconds() - cpuStart;
  // QUORVEL_BENCH_PICTURE=file.ppm keeps the last frame to look at.
  if (const char *path = std::getenv("QUORVEL_BENCH_PICTURE")) {
    // A frame is drawn again because the back buffer's contents are undefined after a swap. This
    // one is not presented, so glReadPixels finds it there.
    drawFrame(frame);
    // A row is 2400 bytes, a multiple of OpenGL's default pack alignment of 4, so the rows are
    // read without padding.
    std::vector<unsigned char> rgb(800 * 600 * 3);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    if (FILE *f = std::fopen(path, "wb")) {
      std::fprintf(f, "P6 800 600 255\n");
      // OpenGL hands the rows over from the bottom up, while a PPM file starts at the top.
      for (int y = 599; y >= 0; y--)
        std::fwrite(&rgb[static_cast<size_t>(y) * 800 * 3], 1, 800 * 3, f);
      std::fclose(f);
    }
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
  state.counters["cpu_ms_per_frame"] =
      state.iterations() ? 1000.0 * cpu / static_cast<double>(state.iterations()) : 0.0;
  renderer.releaseAll();
  platform->closeWindow();
}
// Real time decides how long to run and gives the frame rate, since waiting for the display or
// other threads would not show in the main thread's CPU time.
BENCHMARK(BM_DiceTableFrame800x600)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
