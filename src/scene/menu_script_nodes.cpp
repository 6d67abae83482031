// Script functions that create nodes and set their transform, colour,
// father, font and field length.
#include "scene/camera_light.h"
#include "scene/menu_script_run.h"
#include "scene/menu_words.h"
#include "scene/null_node.h"
#include "scene/script_args.h"
#include "scene/text16.h"
#include "scene/widgets.h"

// The class pointers were all set from one node by becomeCurrent, so this only converts the one
// that is set to its Mesh base. A camera, a light, a null node or no current node gives null, and
// scriptLoadMesh then does nothing.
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

// A dynamic_cast of null gives null, so passing nullptr clears every pointer here. All of them are
// assigned on each call, so none still points to the node made before. A new node class needs its
// line here as well as its pointer in the run.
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
  size_t count = run.scene->nodeList().size();
  // The test comes before the allocation, so a refused node leaves nothing to free. With a limit
  // of 100, a count of 99 still makes the hundredth node and a count of 100 refuses the next.
  if (count >= static_cast<size_t>(run.limits.nodes)) {
    run.report(ScriptMessage::NODE_LIMIT, "more than %d nodes, \"%s\" not created", run.limits.nodes, name);
    // Without this the setters after a refused create would change the node made before it.
    run.becomeCurrent(nullptr);
    return nullptr;
  }
  // Adding moves the node array along.
  run.charge(static_cast<long long>(count / 8));
  char stored[NODE_NAME_SIZE];
  bool cut = false;
  // The scene gets the copy in stored, so a script that later looks up a cut name has to use the
  // cut form.
  copyName(stored, NODE_NAME_SIZE, name, &cut);
  if (cut)
    run.report(ScriptMessage::NAME_CUT, "node name \"%s...\" is longer than %d characters: cut", stored,
               NODE_NAME_SIZE - 1);
  T *node = new T;
  node->setName(stored);
  run.scene->addNode(node, "");
  run.becomeCurrent(node);
  return node;
}

// The returned pointer is not needed here: later script calls reach the node through the run's
// current pointers.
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
  // These are read in the order of the script's arguments after the name.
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
  // This value decides what the rest of the argument list means: after a non-zero value come width
  // and height as integers, after 0 comes one real, the fov. For example, 1, 640, 480 sets a size
  // and 0, 0.8 sets fov to 0.8.
  camera->ortho = args.integer();
  if (camera->ortho != 0) {
    camera->width = args.integer();
    camera->height = args.integer();
  } else {
    camera->fov = args.real();
  }
  // Picking and drawing use the node of id 1 as the camera.
  if (camera->id != 1)
    run.report(ScriptMessage::CAMERA_ID, "camera \"%s\" has id %d; only the node of id 1 is used",
               camera->name, camera->id);
}

void scriptSetFather(MenuScriptRun &run, ScriptArgs &args) {
  const char *fatherName = args.text();
  if (!run.currentNode)
    return;
  // The name search and the ancestor walk each pass at most every node.
  run.chargeSearch(2 * run.scene->nodeList().size());
  // An unknown father name leaves the node as it was, without a message.
  Node *father = run.scene->findNodeByName(fatherName);
  if (!father)
    return;
  Node *child = run.currentNode;
  // canAdopt only says no; the reason in the message is worked out from child->father afterwards,
  // so it must be kept in step with the tests canAdopt makes.
  if (!father->canAdopt(child)) {
    run.report(ScriptMessage::FATHER, "\"%s\" cannot take \"%s\" as a child: %s", father->name, child->name,
               child->father ? "it already has a father" : "it would become its own ancestor");
    return;
  }
  run.scene->setFatherById(child->id, father->id);
}

void scriptSetTransformation(MenuScriptRun &run, ScriptArgs &args) {
  // Both arguments are read before either is judged. A word outside the channel table gives -1 and
  // the call is ignored without a message.
  int channel = channelWord(args.text());
  float value = args.real();
  if (!run.currentNode || channel < 0)
    return;
  *run.currentNode->channel(channel) = value;
}

static void setThree(MenuScriptRun &run, ScriptArgs &args, int firstChannel) {
  // A braced list is evaluated from left to right, so the three reals are read in script order. As
  // arguments of one function call they could be read in another order.
  float v[3] = {args.real(), args.real(), args.real()};
  if (!run.currentNode)
    return;
  // This relies on the X, Y and Z channels of a group having consecutive numbers.
  for (int i = 0; i < 3; i++)
    *run.currentNode->channel(firstChannel + i) = v[i];
}

void scriptSetPosition(MenuScriptRun &run, ScriptArgs &args) { setThree(run, args, TRANSLATION_X); }
void scriptSetRotation(MenuScriptRun &run, ScriptArgs &args) { setThree(run, args, ROTATION_X); }
void scriptSetScale(MenuScriptRun &run, ScriptArgs &args) { setThree(run, args, SCALE_X); }

void scriptSetColor(MenuScriptRun &run, ScriptArgs &args) {
  // The braces keep the four reads in script order, as in setThree.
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
  // The index is tested against the font limit and not against the fonts added so far, so a script
  // may name a font that it loads later. With a limit of 8, 0 to 7 are accepted.
  if (index < 0 || index >= run.limits.fonts) {
    run.report(ScriptMessage::FONT_INDEX, "font index %d of \"%s\" is outside 0..%d: refused", index,
               run.currentNode->name, run.limits.fonts - 1);
    return;
  }
  run.currentNode->fontIndex = index;
}

void scriptSetNbChar(MenuScriptRun &run, ScriptArgs &args) {
  int n = args.integer();
  // Only a text node has this setting; for another current node the call does nothing. A refused
  // count leaves the earlier one in place.
  if (!run.text)
    return;
  if (n < 1 || n > TEXT_MAX_NB_CHAR) {
    run.report(ScriptMessage::CHAR_COUNT, "character count %d of \"%s\" is outside 1..%d: refused", n,
               run.text->name, TEXT_MAX_NB_CHAR);
    return;
  }
  run.text->setNbChar(n);
}
