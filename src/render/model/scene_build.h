// The model's meshes, lights and cameras from a file lib3ds has read.
#ifndef QUORVEL_RENDER_MODEL_SCENE_BUILD_H
#define QUORVEL_RENDER_MODEL_SCENE_BUILD_H

#include "render/model/scene_model.h"

#include <lib3ds/file.h>

// Appends what the flags select, in node order (or in the file's own lists
// when it has no nodes); textures come from textureDirectory.
void buildScene(SceneModel &model, Lib3dsFile *file, const char *textureDirectory, int flags);

#endif
