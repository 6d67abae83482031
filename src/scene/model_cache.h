// The process-wide cache of widget models: one Model per 3DS file path,
// shared by reference count, because menus repeat the same button and
// field models many times. A model is freed when its last user lets it
// go. A file that cannot be read is reported once ("Can't open 3DS file
// %s: <reason>\n") and remembered, so later uses neither read it again nor repeat
// the message; at most MODEL_UNREADABLE_MAX paths are remembered at once.
#ifndef QUORVEL_SCENE_MODEL_CACHE_H
#define QUORVEL_SCENE_MODEL_CACHE_H

#include <memory>
#include <string>

#include "math/mesh_geometry.h"

class Renderer;

const int MODEL_PATH_SIZE = 128;  // bytes, terminator included
const int MODEL_UNREADABLE_MAX = 4096;

// What a model needs on the device to be drawn: the buffers the renderer
// builds from its geometry. Models without them draw nothing.
class ModelBuffers {
public:
  virtual ~ModelBuffers() = default;
  // Draws the model with the renderer's current states and transforms.
  virtual void draw(Renderer &renderer) = 0;
};

struct Model {
  char path[MODEL_PATH_SIZE] = "";
  int refCount = 0;
  MeshGeometry geometry;  // the CPU mesh: vertices in model space, faces
  std::unique_ptr<ModelBuffers> buffers;
  // The greatest vertex z plus 0.5: where the first user draws its text.
  float textDepth = 0.0f;
};

// The model of the file at path, its reference count raised by one;
// loaded when no one holds it yet. *built is set to whether this call
// built it (only the builder takes the text depth). Null for a path that
// is too long or a file that cannot be read; the message then goes to
// *error (without its line end) when error is given, else to stderr, and
// *error stays empty when no message was due.
Model *acquireModel(const char *path, bool *built = nullptr, std::string *error = nullptr);
// Lowers the count; at 0 the model is freed and leaves the cache.
void releaseModel(Model *model);
// Models held now and paths remembered as unreadable (for the tests).
int cachedModelCount();
const Model *findCachedModel(const char *path);
// Forgets the unreadable paths, so that they are tried and reported again.
void forgetUnreadableModels();
int unreadableModelCount();
// The first path found unreadable since the last forget, or "".
const char *firstUnreadableModel();
// Why it could not be read ("cannot be opened: Too many open files"), or "".
const char *firstUnreadableProblem();

// The device buffers of a model's geometry, or null while there is no way
// to build them.
std::unique_ptr<ModelBuffers> buildModelBuffers(MeshGeometry &geometry);

#endif
