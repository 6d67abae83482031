// Feeds arbitrary bytes to the menu text reader over a scene with a button,
// an option and a text field; whatever it reads, node texts stay within
// their buffers and an option within its choice limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "scene/headless_scene.h"
#include "scene/menu_limits.h"
#include "scene/menu_texts.h"
#include "scene/text16.h"
#include "scene/widgets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HeadlessScene scene;
  const char *names[] = {"BUTTON", "OPT", "TXT"};
  Node *nodes[] = {new Button, new Option, new Text};
  for (int i = 0; i < 3; i++) {
    nodes[i]->setName(names[i]);
    scene.addNode(nodes[i], "");
  }
  int applied = applyMenuTexts(scene, data, size, "fuzz.txt");
  if (applied < 0 || static_cast<size_t>(applied) > size / 8 + 1)
    std::abort();
  for (Node *n : nodes)
    if (text16Length(n->text, NODE_TEXT_SIZE) > NODE_TEXT_SIZE - 1)
      std::abort();
  if (static_cast<Option *>(nodes[1])->choiceCount() > MENU_OPTION_MAX_CHOICES)
    std::abort();
  return 0;
}
