// A 3DS scene loaded with lib3ds: its objects as meshes with their material
// colours and textures, its lights and its cameras. The file's z-up axes
// become the engine's y-up ones by a quarter turn about x: a point
// (x, y, z) of the file is (x, z, -y) here.
#ifndef QUORVEL_RENDER_MODEL_SCENE_MODEL_H
#define QUORVEL_RENDER_MODEL_SCENE_MODEL_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "math/matrix4.h"
#include "math/mesh_geometry.h"
#include "render/scene3ds/scene_3ds_convert.h"
#include "math/texture_id.h"

class Renderer;
class RenderMesh;

class SceneModelMesh {
public:
  SceneModelMesh(Renderer *renderer, const char *name);
  ~SceneModelMesh();
  SceneModelMesh(const SceneModelMesh &) = delete;
  SceneModelMesh &operator=(const SceneModelMesh &) = delete;

  void setLit(int flag) { lit = flag; }
  void setTwoSided(int flag) { twoSided = flag; }
  void setTexture(TextureId id) { texture = id; }
  // The colour, and with a texture also that texture's material, which the
  // lit drawing uses.
  void setAmbient(float r, float g, float b, float a);
  void setDiffuse(float r, float g, float b, float a);
  // The render-mesh flags of the mesh: coloured with one texture set from
  // the vertices when textured, normals when lit.
  int buildFlags() const;
  // Builds the render mesh from the geometry (again, when called again).
  void bind();
  // Texture, culling and lighting of the mesh, then its render mesh in the
  // current world transform.
  void draw();

  Renderer *renderer;
  std::string name;
  MeshGeometry geometry;
  std::unique_ptr<RenderMesh> renderMesh;
  int lit = 0;
  int twoSided = 0;
  int hasMaterial = 0;  // the file named a material that exists
  float ambient[4] = {0, 0, 0, 0};
  float diffuse[4] = {0, 0, 0, 0};
  TextureId texture = -1;
};

class SceneModel {
public:
  SceneModel() = default;
  ~SceneModel() { clear(); }
  SceneModel(const SceneModel &) = delete;
  SceneModel &operator=(const SceneModel &) = delete;

  // Reads directory + file (SceneLoadFlags say what); textures are looked
  // for in textureDirectory. 1 on success; 0 with "Can't open 3DS file %s:
  // <reason>\n" when the file cannot be opened (the system's reason), is no
  // regular file, is larger than SCENE_3DS_MAX_BYTES or is not a sound 3DS
  // file, the model unchanged.
  // Loading again without clear appends.
  int load(const char *directory, const char *file, const char *textureDirectory, int flags);
  // The same from bytes in memory; name is the file named in the message.
  int loadBytes(const uint8_t *data, size_t size, const char *name, const char *textureDirectory, int flags);

  // The image file as a texture of the renderer, or -1 (then
  // "Texture not found : %s\n", once per file). Only a regular file of at
  // most IMAGE_FILE_MAX_BYTES is read.
  TextureId loadTexture(const char *path);

  // Builds every mesh's render mesh.
  void bindMeshes();
  // The scene matrix as the world transform, then every mesh in order.
  void draw();
  void setMatrix(const float m[16]);
  // The mesh at n, or null outside 0 .. meshCount() - 1.
  SceneModelMesh *meshAt(int n);
  int meshCount() const { return int(meshes.size()); }
  // Frees every mesh with its texture, every light and camera.
  void clear();

  Renderer *renderer = nullptr;  // set by the owner before loading
  std::string path;
  std::vector<std::unique_ptr<SceneModelMesh>> meshes;
  std::vector<std::unique_ptr<SceneModelLight>> lights;
  std::vector<std::unique_ptr<SceneModelCamera>> cameras;
  float color[3] = {0, 0, 0};  // the file's ambient colour
  Matrix4 matrix;

private:
  std::set<std::string> missingTextures;  // already reported

  // Appends the records' meshes (with their textures), lights and cameras.
  void take(Scene3ds &scene, const char *textureDirectory);
};

#endif
