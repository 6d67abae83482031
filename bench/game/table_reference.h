// The dice-table picture drawn by a minimal OpenGL program of the bench's
// own: it reads the data set's 3DS scenes, pictures and font itself, keeps
// every vertex in one buffer object (the array pointers given once), gives
// GL the textures in the game's formats, works out every matrix once (the
// scene is still) and sends per frame only what changes within it: a state
// where the picture needs it changed, a texture or matrix where the next
// draw's differs, each draw with the range of vertices it reads. From the
// game it takes only the numbers of table_scene.h. Beside the game's frame
// it shows what the driver needs for that picture.
#pragma once

#include "reference_models.h"
#include "reference_window.h"
#include "table_scene.h"

#include <GL/gl.h>

#include <string>
#include <vector>

class TableReference {
public:
  // Reads the data under the current folder (./data) and uploads it in a
  // context of its own; problem() says what could not be done.
  explicit TableReference(const TableScene &scene);
  ~TableReference();
  TableReference(const TableReference &) = delete;
  TableReference &operator=(const TableReference &) = delete;

  const std::string &problem() const { return failure; }
  void makeCurrent() const { window.makeCurrent(); }
  void makeGameCurrent() const { window.makeGameCurrent(); }
  // The reference's window over the game's, or away from it: a side is
  // timed while its own window shows.
  void show() const { window.show(); }
  void hide() const { window.hide(); }
  // One frame, presented.
  void drawFrame();
  int depthBits = 0, stencilBits = 0, draws = 0;

private:
  // A run of the shared index buffer drawn with one texture and one
  // model-view matrix, and the range of vertices it reads (the driver then
  // fetches and shades each of them once).
  struct Piece {
    GLuint texture = 0;
    GLsizei first = 0, count = 0;
    GLuint lowest = 0, highest = 0;
    Matrix16 modelview{};
  };
  Piece add(const ReferenceMesh &mesh, GLuint texture, const Matrix16 &world, const Matrix16 &view);
  static Piece placed(Piece p, const Matrix16 &world, const Matrix16 &view);
  GLuint texture(const std::string &path);
  void build();
  void buildShadows(const ReferenceMesh &die);
  void buildHud();
  void upload();
  void setStates();
  void buildMatrices();
  void loadProjection(const Matrix16 &m);
  void draw(const Piece &p);

  const TableScene &scene;
  ReferenceWindow window;
  std::string failure;
  std::vector<ReferenceVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<std::pair<std::string, GLuint>> textures;
  GLuint buffers[2] = {};
  Piece sky[2], table, rim, cursor;
  std::vector<Piece> shadows, dice, pictures, texts;
  float rimAmbient[4] = {}, rimDiffuse[4] = {};
  Matrix16 skyProjection{}, tableProjection{}, hudProjection{}, screenProjection{}, identity{};
  Matrix16 view{}, hudView{};  // as the engine gives them to GL
  // What GL holds of what changes within a frame.
  GLuint boundTexture = 0;
  const Matrix16 *loadedModelview = nullptr;
};
