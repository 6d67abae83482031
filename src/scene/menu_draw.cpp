#include "scene/menu_draw.h"

#include <cmath>
#include <vector>

#include "render/renderer.h"
#include "scene/camera_light.h"
#include "scene/scene.h"

MenuDrawState &menuDrawState() {
  static MenuDrawState state;
  return state;
}

namespace {

struct View {
  Vector3 eye;
  Vector3 direction;
};

// The camera when the first node is a shown camera (scan then starts
// after it); otherwise a default view from (0, 0, 200) along -z, the
// projection left as it was.
View setCamera(Scene &scene, Renderer &renderer, size_t &scan) {
  const auto &nodes = scene.nodeList();
  if (!nodes.empty() && nodes[0]->kind == KIND_CAMERA && isWidgetShown(nodes[0].get())) {
    if (CameraBase *camera = dynamic_cast<CameraBase *>(nodes[0].get())) {
      camera->render();
      scan = 1;
      Vector3 d(camera->viewDirection[0], camera->viewDirection[1], camera->viewDirection[2]);
      d.normalize();
      return View{Vector3(camera->position[0], camera->position[1], camera->position[2]), d};
    }
  }
  View view{Vector3(0, 0, 200), Vector3(0, 0, -1)};
  Matrix4 m;
  m.lookAt(view.eye, view.direction, 0.0f);
  renderer.setViewMatrix(m);
  scan = 0;
  return view;
}

// Shown lights from scan on take the slots 0 .. 7 in order. Lights past
// the eighth are stepped over unused, so that the widgets after them are
// still drawn.
void setLights(Scene &scene, Renderer &renderer, size_t &scan) {
  const auto &nodes = scene.nodeList();
  int set = 0;
  for (; scan < nodes.size() && nodes[scan]->kind == KIND_LIGHT; scan++) {
    LightBase *light = dynamic_cast<LightBase *>(nodes[scan].get());
    if (!light || set >= MENU_MAX_LIGHTS || !isWidgetShown(light))
      continue;
    light->slot = set++;
    light->render();
  }
  if (set == 0) {
    renderer.setState(STATE_LIGHTING, 0);
    renderer.setAmbient(1, 1, 1);
  }
  menuDrawState().lightsSet = set > 0 ? 1 : 0;
}

float depthOf(const Node &node, const View &view) {
  const Matrix4 *world = node.getWorldMatrix();
  Vector3 at = world ? Vector3(world->m[3][0], world->m[3][1], world->m[3][2])
                     : Vector3(node.position[0], node.position[1], node.position[2]);
  return (at - view.eye).dot(view.direction);
}

// Draws the contiguous run of nodes of kind from scan on, far to near by
// repeated selection: next the first later node at the depth drawn last,
// else the first node of the greatest depth below it. Nodes one unit or
// more behind the eye are never chosen; hidden ones are chosen but not
// drawn.
void drawRun(Scene &scene, size_t begin, int kind, const View &view) {
  const auto &nodes = scene.nodeList();
  size_t end = begin;
  while (end < nodes.size() && nodes[end]->kind == kind)
    end++;
  std::vector<float> depth;
  for (size_t i = begin; i < end; i++)
    depth.push_back(depthOf(*nodes[i], view));
  bool first = true;
  float lastDepth = 0.0f;
  size_t lastIndex = 0;
  for (;;) {
    size_t chosen = end;
    if (!first)
      for (size_t i = lastIndex + 1; i < end && chosen == end; i++)
        if (depth[i - begin] == lastDepth)
          chosen = i;
    if (chosen == end) {
      float best = 0.0f;
      for (size_t i = begin; i < end; i++) {
        float d = depth[i - begin];
        if (!(d > -1.0f) || (!first && !(d < lastDepth)))
          continue;
        if (chosen == end || d > best) {
          chosen = i;
          best = d;
        }
      }
    }
    if (chosen == end)
      return;
    Node *node = nodes[chosen].get();
    if (isWidgetShown(node))
      node->render();
    first = false;
    lastDepth = depth[chosen - begin];
    lastIndex = chosen;
  }
}

}  // namespace

void drawMenuScene(Scene &scene, Renderer &renderer) {
  size_t scan = 0;
  View view = setCamera(scene, renderer, scan);
  setLights(scene, renderer, scan);
  drawRun(scene, scan, KIND_WIDGET, view);
  const auto &nodes = scene.nodeList();
  size_t texts = scan;
  while (texts < nodes.size() && nodes[texts]->kind != KIND_TEXT)
    texts++;
  drawRun(scene, texts, KIND_TEXT, view);
}
