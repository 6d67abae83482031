/*
 * Stores the group's world matrix, which composeWorld applies to its children.
 */
#include "scene/null_node.h"

void NullNode::updateTransform() { composeWorld(world); }
