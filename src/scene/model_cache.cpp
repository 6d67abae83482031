#include "scene/model_cache.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/scene3ds/model_3ds.h"

namespace {

// The cache is process-wide: models outlive any one scene's use of a path
// until their last user goes. Paths that could not be read are kept so
// that each is reported once.
struct ModelCache {
  std::vector<Model *> models;
  std::vector<std::string> unreadable;

  ~ModelCache() {
    for (Model *m : models)
      delete m;
  }
};

ModelCache &cache() {
  static ModelCache instance;
  return instance;
}

float greatestZ(const MeshGeometry &geometry) {
  float z = -1e9f;
  for (int i = 0; i < geometry.vertexCount; i++)
    if (geometry.vertices[i].position.z > z)
      z = geometry.vertices[i].position.z;
  return z;
}

}  // namespace

Model *acquireModel(const char *path, bool *built) {
  if (built)
    *built = false;
  if (!path || strlen(path) >= static_cast<size_t>(MODEL_PATH_SIZE)) {
    fprintf(stderr, "3DS file name \"%.40s...\" is longer than %d characters: not loaded\n",
            path ? path : "", MODEL_PATH_SIZE - 1);
    return nullptr;
  }
  ModelCache &c = cache();
  for (Model *m : c.models)
    if (strcmp(m->path, path) == 0) {
      m->refCount++;
      return m;
    }
  for (const std::string &bad : c.unreadable)
    if (bad == path)
      return nullptr;
  Model *model = new Model;
  strcpy(model->path, path);
  if (readModel3ds(path, model->geometry) != Model3dsStatus::OK) {
    fprintf(stderr, "Can't open 3DS file %s \n", path);
    c.unreadable.push_back(path);
    delete model;
    return nullptr;
  }
  if (model->geometry.vertexCount > 0) {
    model->textDepth = greatestZ(model->geometry) + 0.5f;
    model->buffers = buildModelBuffers(model->geometry);
  }
  model->refCount = 1;
  c.models.push_back(model);
  if (built)
    *built = true;
  return model;
}

void releaseModel(Model *model) {
  if (!model || --model->refCount > 0)
    return;
  ModelCache &c = cache();
  for (size_t i = 0; i < c.models.size(); i++)
    if (c.models[i] == model) {
      c.models.erase(c.models.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  delete model;
}

int cachedModelCount() { return static_cast<int>(cache().models.size()); }

const Model *findCachedModel(const char *path) {
  for (const Model *m : cache().models)
    if (path && strcmp(m->path, path) == 0)
      return m;
  return nullptr;
}

void forgetUnreadableModels() { cache().unreadable.clear(); }
