// Reading a 3DS scene: the file through the bounded read, the chunk check
// and lib3ds, its records made into meshes with their materials and
// textures, lights and cameras.
#include "render/model/scene_model.h"

#include "render/scene3ds/scene_3ds_bytes.h"

#include <cstdio>
#include <cstring>

namespace {

// Unlit meshes take their colour from the vertices: the material's diffuse
// colour for an untextured mesh, white under a texture (which stands for
// the diffuse colour), white without a material. Left at 0 they would all
// draw black.
void vertexColours(SceneModelMesh &mesh) {
  Vector4 c(1, 1, 1, 1);
  if (mesh.texture == -1 && mesh.hasMaterial)
    c.set(mesh.diffuse[0], mesh.diffuse[1], mesh.diffuse[2], 1.0f);
  for (int i = 0; i < mesh.geometry.vertexCount; i++)
    mesh.geometry.vertices[i].colour = c;
}

int refuse(const std::string &name, const std::string &problem) {
  std::fprintf(stderr, "Can't open 3DS file %s: %s\n", name.c_str(),
               problem.empty() ? SCENE_3DS_MISSING_POINT : problem.c_str());
  return 0;
}

}  // namespace

int SceneModel::load(const char *directory, const char *file, const char *textureDirectory, int flags) {
  std::string name = std::string(directory ? directory : "") + (file ? file : "");
  std::string problem;
  Lib3dsFileHolder file3ds(read3dsFile(name.c_str(), &problem));
  Scene3ds scene;
  if (!file3ds || !convertScene3ds(file3ds.get(), flags, &scene))
    return refuse(name, problem);
  path = name;
  take(scene, textureDirectory);
  return 1;
}

int SceneModel::loadBytes(const uint8_t *data, size_t size, const char *name, const char *textureDirectory,
                          int flags) {
  Chunk3dsStatus status;
  Lib3dsFileHolder file3ds(read3dsBytes(data, size, &status));
  Scene3ds scene;
  if (!file3ds)
    return refuse(name ? name : "", size == 0 ? "is empty" : chunk3dsStatusName(status));
  if (!convertScene3ds(file3ds.get(), flags, &scene))
    return refuse(name ? name : "", "");
  path = name ? name : "";
  take(scene, textureDirectory);
  return 1;
}

void SceneModel::take(Scene3ds &scene, const char *textureDirectory) {
  std::memcpy(color, scene.ambient, sizeof color);
  std::string textures = textureDirectory ? textureDirectory : "";
  for (auto &record : scene.meshes) {
    auto mesh = std::make_unique<SceneModelMesh>(renderer, record->name.c_str());
    mesh->geometry = std::move(record->geometry);
    const Scene3dsMaterial &m = record->material;
    if (m.found) {
      // The whole mesh takes the material of its first face.
      mesh->hasMaterial = 1;
      mesh->setTexture(m.textureMap.empty() ? -1 : loadTexture((textures + m.textureMap).c_str()));
      mesh->setTwoSided(m.twoSided ? 1 : 0);
      mesh->setLit(m.selfIllum ? 0 : 1);
      mesh->setAmbient(m.ambient[0], m.ambient[1], m.ambient[2], m.transparency);
      mesh->setDiffuse(m.diffuse[0], m.diffuse[1], m.diffuse[2], m.transparency);
    } else {
      mesh->setLit(0);
      mesh->setTexture(-1);
      mesh->setTwoSided(0);
    }
    vertexColours(*mesh);
    meshes.push_back(std::move(mesh));
  }
  for (auto &light : scene.lights)
    lights.push_back(std::move(light));
  for (auto &camera : scene.cameras)
    cameras.push_back(std::move(camera));
}
