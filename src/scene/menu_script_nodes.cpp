// Script functions that create nodes and set their transform, colour,
// father, font and field length.
#include <cstdio>

#include "scene/camera_light.h"
#include "scene/menu_script_run.h"
#include "scene/menu_words.h"
#include "scene/null_node.h"
#include "scene/script_args.h"
#include "scene/widgets.h"

Mesh *MenuScriptRun::currentMesh() const {
  if (button)
    return button;
  if (switchNode)
    return switchNode;
  if (option)
    return option;
  if (text)
    return text;
  if (graphic)
    return graphic;
  return nullptr;
}

void MenuScriptRun::becomeCurrent(Node *node) {
  currentNode = node;
  camera = dynamic_cast<Camera *>(node);
  light = dynamic_cast<Light *>(node);
  null = dynamic_cast<NullNode *>(node);
  button = dynamic_cast<Button *>(node);
  switchNode = dynamic_cast<Switch *>(node);
  option = dynamic_cast<Option *>(node);
  text = dynamic_cast<Text *>(node);
  graphic = dynamic_cast<Graphic *>(node);
}

// Names the node, adds it to the scene as a root and makes it current.
// Past the node limit nothing is made and no node is current, so the
// calls that would have set it up do nothing.
template <class T> static T *create(MenuScriptRun &run, ScriptArgs &args) {
  const char *name = args.text();
  if (run.scene->nodeList().size() >= static_cast<size_t>(run.limits.nodes)) {
    fprintf(stderr, "Menu script \"%s\": more than %d nodes, \"%s\" not created\n", run.scriptPath,
            run.limits.nodes, name);
    run.becomeCurrent(nullptr);
    return nullptr;
  }
  T *node = new T;
  node->setName(name);
  run.scene->addNode(node, "");
  run.becomeCurrent(node);
  return node;
}

void scriptCreateButton(MenuScriptRun &run, ScriptArgs &args) { create<Button>(run, args); }
void scriptCreateSwitch(MenuScriptRun &run, ScriptArgs &args) { create<Switch>(run, args); }
void scriptCreateText(MenuScriptRun &run, ScriptArgs &args) { create<Text>(run, args); }
void scriptCreateNull(MenuScriptRun &run, ScriptArgs &args) { create<NullNode>(run, args); }
void scriptCreateOption(MenuScriptRun &run, ScriptArgs &args) { create<Option>(run, args); }
void scriptCreateGraphic(MenuScriptRun &run, ScriptArgs &args) { create<Graphic>(run, args); }

void scriptCreateLight(MenuScriptRun &run, ScriptArgs &args) {
  Light *light = create<Light>(run, args);
  if (!light)
    return;
  light->slot = args.integer();
  light->attenuation = args.real();
  light->range = args.real();
}

void scriptCreateCamera(MenuScriptRun &run, ScriptArgs &args) {
  Camera *camera = create<Camera>(run, args);
  if (!camera)
    return;
  camera->nearPlane = args.real();
  camera->farPlane = args.real();
  camera->ortho = args.integer();
  if (camera->ortho != 0) {
    camera->width = args.integer();
    camera->height = args.integer();
  } else {
    camera->fov = args.real();
  }
  // Picking and drawing use the node of id 1 as the camera.
  if (camera->id != 1)
    fprintf(stderr, "Menu script \"%s\": camera \"%s\" has id %d; only the node of id 1 is used\n",
            run.scriptPath, camera->name, camera->id);
}

void scriptSetFather(MenuScriptRun &run, ScriptArgs &args) {
  const char *fatherName = args.text();
  if (!run.currentNode)
    return;
  if (Node *father = run.scene->findNodeByName(fatherName))
    run.scene->setFatherById(run.currentNode->id, father->id);
}

void scriptSetTransformation(MenuScriptRun &run, ScriptArgs &args) {
  int channel = channelWord(args.text());
  float value = args.real();
  if (!run.currentNode || channel < 0)
    return;
  *run.currentNode->channel(channel) = value;
}

static void setThree(MenuScriptRun &run, ScriptArgs &args, int firstChannel) {
  float v[3] = {args.real(), args.real(), args.real()};
  if (!run.currentNode)
    return;
  for (int i = 0; i < 3; i++)
    *run.currentNode->channel(firstChannel + i) = v[i];
}

void scriptSetPosition(MenuScriptRun &run, ScriptArgs &args) { setThree(run, args, TRANSLATION_X); }
void scriptSetRotation(MenuScriptRun &run, ScriptArgs &args) { setThree(run, args, ROTATION_X); }
void scriptSetScale(MenuScriptRun &run, ScriptArgs &args) { setThree(run, args, SCALE_X); }

void scriptSetColor(MenuScriptRun &run, ScriptArgs &args) {
  float c[4] = {args.real(), args.real(), args.real(), args.real()};
  if (!run.currentNode)
    return;
  for (int i = 0; i < 4; i++)
    run.currentNode->colour[i] = c[i];
}

void scriptSetFont(MenuScriptRun &run, ScriptArgs &args) {
  int index = args.integer();
  if (!run.currentNode)
    return;
  if (index < 0 || index >= run.limits.fonts) {
    fprintf(stderr, "Menu script \"%s\": font index %d of \"%s\" is outside 0..%d: refused\n",
            run.scriptPath, index, run.currentNode->name, run.limits.fonts - 1);
    return;
  }
  run.currentNode->fontIndex = index;
}

void scriptSetNbChar(MenuScriptRun &run, ScriptArgs &args) {
  int n = args.integer();
  if (!run.text)
    return;
  if (n < 1 || n > TEXT_MAX_NB_CHAR) {
    fprintf(stderr, "Menu script \"%s\": character count %d of \"%s\" is outside 1..%d: refused\n",
            run.scriptPath, n, run.text->name, TEXT_MAX_NB_CHAR);
    return;
  }
  run.text->setNbChar(n);
}
