#include "scene/model_cache.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "render/scene3ds/model_3ds.h"

namespace {

// The cache is process-wide: models outlive any one scene's use of a path
// until their last user goes. Paths that could not be read are kept so
// that each is reported once; past MODEL_UNREADABLE_MAX of them the record
// starts again empty, so it never grows without bound.
struct ModelCache {
  std::vector<Model *> models;
  std::unordered_set<std::string> unreadable;
  std::string firstUnreadable;  // since the last forget
  std::string firstProblem;     // why it could not be read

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

// The message on stderr, or in *error when the caller takes it.
void reportModel(std::string *error, const char *message) {
  if (error)
    *error = message;
  else
    fprintf(stderr, "%s\n", message);
}

}  // namespace

Model *acquireModel(const char *path, bool *built, std::string *error) {
  if (built)
    *built = false;
  if (error)
    error->clear();
  char message[200];
  if (!path || strlen(path) >= static_cast<size_t>(MODEL_PATH_SIZE)) {
    snprintf(message, sizeof message, "3DS file name \"%.40s...\" is longer than %d characters: not loaded",
             path ? path : "", MODEL_PATH_SIZE - 1);
    reportModel(error, message);
    return nullptr;
  }
  ModelCache &c = cache();
  for (Model *m : c.models)
    if (strcmp(m->path, path) == 0) {
      m->refCount++;
      return m;
    }
  if (c.unreadable.count(path))
    return nullptr;
  Model *model = new Model;
  strcpy(model->path, path);
  std::string problem;
  if (readModel3ds(path, model->geometry, &problem) != Model3dsStatus::OK) {
    snprintf(message, sizeof message, "Can't open 3DS file %s: %s", path, problem.c_str());
    reportModel(error, message);
    if (c.unreadable.size() >= static_cast<size_t>(MODEL_UNREADABLE_MAX))
      c.unreadable.clear();
    c.unreadable.insert(path);
    if (c.firstUnreadable.empty()) {
      c.firstUnreadable = path;
      c.firstProblem = problem;
    }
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

void forgetUnreadableModels() {
  cache().unreadable.clear();
  cache().firstUnreadable.clear();
  cache().firstProblem.clear();
}

const char *firstUnreadableModel() { return cache().firstUnreadable.c_str(); }

const char *firstUnreadableProblem() { return cache().firstProblem.c_str(); }

int unreadableModelCount() { return static_cast<int>(cache().unreadable.size()); }
