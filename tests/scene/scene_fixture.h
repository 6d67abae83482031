// Shared helpers of the scene tests: widgets whose hit test the test sets,
// a text writer that records what the scene asked of the fonts, and a
// scene fixture that reads and clears the event queue.
#ifndef QUORVEL_TESTS_SCENE_FIXTURE_H
#define QUORVEL_TESTS_SCENE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/headless_scene.h"
#include "scene/text16.h"
#include "scene/widget_base.h"

// A behaviour class with a hit test answered by the test.
template <class Base> class Hittable : public Base {
public:
  bool hit = false;
  bool hitTest(int, int) override { return hit; }
};

using TestButton = Hittable<ButtonBase>;
using TestSwitch = Hittable<SwitchBase>;
using TestOption = Hittable<OptionBase>;
using TestText = Hittable<TextBase>;

inline std::u16string u16(const char16_t *text) { return std::u16string(text); }

struct TextWrite {
  std::u16string text;
  int idIn;
  int fontIndex;
  int nbChar;
};

// Records every request and hands out entries 100, 101 ... for new ones.
class RecordingTextWriter : public TextEntryWriter {
public:
  std::vector<TextWrite> writes;
  int nextEntry = 100;

  void writeText(const char16_t *text, int &id, int fontIndex, int nbChar) override {
    writes.push_back(TextWrite{std::u16string(text), id, fontIndex, nbChar});
    if (id < 0)
      id = nextEntry++;
  }
};

inline bool operator==(const Event &a, const Event &b) {
  return a.objectId == b.objectId && a.code == b.code && a.param == b.param;
}

inline std::ostream &operator<<(std::ostream &out, const Event &e) {
  return out << "{" << e.objectId << ", " << e.code << ", " << e.param << "}";
}

class SceneTest : public ::testing::Test {
protected:
  RecordingTextWriter writer;
  HeadlessScene scene{&writer};

  // Adds a node of class T named name under father ("" for a root).
  template <class T> T *add(const char *name, const char *father = "") {
    T *node = new T;
    node->setName(name);
    scene.addNode(node, father);
    return node;
  }

  // The queued events, oldest first; the queue is emptied by handling it
  // with no bindings' side effects the test cares about.
  std::vector<Event> takeEvents() {
    std::vector<Event> taken(scene.pendingEvents().begin(), scene.pendingEvents().end());
    scene.processEvents(0.0f);
    return taken;
  }
};

#endif
