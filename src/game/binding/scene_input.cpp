/*
 * Hands keyboard and mouse events on to the scene unchanged, and lets the game set a node's state
 * or ask whether a widget is shown by giving its name. A name the scene does not hold changes
 * nothing and counts as not shown.
 */
#include "game/binding/scene_input.h"

#include "scene/scene.h"

void SceneInputBinding::dispatchKeyDown(int unicode) { scene.dispatchKeyDown(unicode); }
void SceneInputBinding::dispatchKeyUp(int unicode) { scene.dispatchKeyUp(unicode); }
void SceneInputBinding::dispatchMouseMove(int x, int y) { scene.dispatchMouseMove(x, y); }

void SceneInputBinding::dispatchMouseDown(int x, int y, int button) { scene.dispatchMouseDown(x, y, button); }

void SceneInputBinding::dispatchMouseUp(int x, int y, int button) { scene.dispatchMouseUp(x, y, button); }

void SceneInputBinding::setNodeState(const char *name, int state) {
  if (Node *node = scene.findNodeByName(name))
    node->setState(state);
}

bool SceneInputBinding::isWidgetShown(const char *name) {
  const Node *node = scene.findNodeByName(name);
  // The leading :: picks the free function that takes a node; without it the name would find this
  // member, which takes a string.
  return node != nullptr && ::isWidgetShown(node);
}
