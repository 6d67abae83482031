// The script's group node: draws nothing and takes no input of its own; it
// fathers a menu's widgets so that one flag or one animation acts on them
// all.
#ifndef QUORVEL_SCENE_NULL_NODE_H
#define QUORVEL_SCENE_NULL_NODE_H

#include "scene/node.h"

class NullNode : public Node {
public:
  Matrix4 world;  // identity at creation

  NullNode() { kind = KIND_WIDGET; }
  void updateTransform() override;
  const Matrix4 *getWorldMatrix() const override { return &world; }
};

#endif
