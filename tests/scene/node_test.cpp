#include <gtest/gtest.h>

#include "scene/headless_scene.h"
#include "scene/null_node.h"

TEST(NodeTree, RootAndChild) {
  HeadlessScene scene;
  NullNode *group = new NullNode;
  group->setName("MENU");
  EXPECT_EQ(scene.addNode(group, ""), 1);
}
