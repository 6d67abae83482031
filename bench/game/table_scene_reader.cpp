// The numbers of the dice-table frame (table_scene_reader.h), taken where
// the game keeps them; the constants are those the game draws its table
// with (game/play/dice_table_draw.cpp, game_runtime.cpp).
#include "table_scene_reader.h"

#include "game/rules/dice_view.h"
#include "scene/camera_light.h"
#include "scene/model_cache.h"
#include "scene/widgets.h"

#include <algorithm>
#include <cstdio>

namespace {

const float TABLE_LIGHT_X = 300.0f, TABLE_LIGHT_Y = 1000.0f;

// Row r, column c goes to element r * 4 + c, so a matrix's translation, held in row 3, ends up in
// elements 12 to 14.
Matrix16 numbers(const Matrix4 &m) {
  Matrix16 out;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      out[static_cast<size_t>(r * 4 + c)] = m.m[r][c];
  return out;
}

// The sky turns about the vertical, the second pass slower and smaller.
Matrix16 skyPass(float angle, float scale) {
  Matrix4 m;
  m.setIdentity();
  m.rotateAxis(Vector3(1, 0, 0), -90.0f);
  m.rotateAxis(Vector3(0, 1, 0), angle);
  if (scale != 1.0f)
    m.scale(scale, scale, scale);
  return numbers(m);
}

void readCameras(GameApp &g, int width, TableScene *s) {
  // The division is done in integers and drops its remainder before the cast: 1024 pixels give
  // 128, and 1366 give 170, not 170.75.
  s->sky = {static_cast<float>(width * 100 / 800), 0.01f, 1000.0f};
  s->table = {orbitFocalLength(width), 0.01f, 100.0f};
  Vector3 direction = g.cameraTarget - g.cameraEye;
  direction.normalize();
  Matrix4 view;
  view.setIdentity();
  view.lookAt(g.cameraEye, direction, 0);
  s->view = numbers(view);
  // The passes turn at a half and a quarter of the background's angle: at 90 they stand at 45 and
  // 22.5.
  s->skyWorld[0] = skyPass(g.backgroundAngle * 0.5f, 1.0f);
  s->skyWorld[1] = skyPass(g.backgroundAngle * 0.25f, 0.9f);
  for (int i = 0; i < 2; i++) {
    s->tableLights[i][0] = i == 0 ? TABLE_LIGHT_X : -TABLE_LIGHT_X;
    s->tableLights[i][1] = TABLE_LIGHT_Y;
    s->tableLights[i][2] = 0.0f;
  }
}

void readDice(GameApp &g, const DiceThrow &dice, TableScene *s) {
  for (int d = 0; d < DICE_COUNT; ++d) {
    // A die off the table leaves no gap, so an index into s->dice is not a die's number and the
    // list may be shorter than DICE_COUNT.
    if (!dieOnTable(d, g.kept, g.toThrow, g.fiveDiceMode))
      continue;
    Matrix4 pose;
    dice.dice[d].body.worldMatrix(pose);
    s->dice.push_back(numbers(pose));
  }
}

// Unsigned wrap-around covers the odd cases: with no slash, npos + 1 is 0 and the name starts at
// the front; with no dot after the slash the length wraps to a huge count and substr stops at the
// end.
std::string baseName(const std::string &path) {
  size_t slash = path.rfind('/'), dot = path.rfind('.');
  return path.substr(slash + 1, dot - slash - 1);
}

// The picture the menu script gave a widget: a graphic shows the picture
// named after its model, the player's photo the player's portrait, a
// button its plate's picture of its state, the throw button's hit area the
// clear picture.
std::string pictureOf(GameApp &g, const Node &node, const Mesh &mesh) {
  std::string model = baseName(mesh.model->path);
  // Portraits are recognised by texture, before any rule on names, and their files count from 1:
  // portrait 0 is perso01.png.
  for (int p = 0; p < g.portraitCount; p++)
    if (g.portraits && g.portraits[p] == mesh.texture) {
      char name[32];
      std::snprintf(name, sizeof name, "./data/perso%02d.png", p + 1);
      return name;
    }
  // Tested ahead of the button rule, which would otherwise give this node a plate's picture if it
  // is a Button.
  if (std::string(node.name) == "BUT_NXTSHOOT")
    return "./data/menu/clear.png";
  if (dynamic_cast<const Button *>(&node)) {
    const char *state[] = {"_n", "_o", "_p"};
    // States 0, 1 and 2 pick _n, _o and _p; a state of 3 or more falls back to _n.
    return "./data/menu/" + model + state[node.state < 3 ? node.state : 0] + ".png";
  }
  return "./data/menu/" + model + ".png";
}

// The widgets are drawn far to near from the camera, the texts after them.
void readHud(GameApp &g, MenuScene &scene, float aspect, TableScene *s, std::string *problem) {
  const auto &nodes = scene.nodeList();
  // The cast gives null for any other kind of node, so the one test below covers both an empty
  // scene and a wrong first node.
  const CameraBase *camera = nodes.empty() ? nullptr : dynamic_cast<const CameraBase *>(nodes[0].get());
  if (!camera) {
    *problem = "the menu scene has no camera first";
    return;
  }
  Vector3 direction;
  s->hudProjection = numbers(cameraProjection(*camera, aspect));
  // Also fills direction, which the depth of each widget is measured along below.
  s->hudView = numbers(cameraView(*camera, &direction));
  Vector3 eye(camera->position[0], camera->position[1], camera->position[2]);
  int light = 0;
  std::vector<std::pair<float, const Node *>> drawn;
  for (const auto &n : nodes) {
    // Comes before the light test, so a hidden light does not use up one of the two slots.
    if (!isWidgetShown(n.get()))
      continue;
    if (const LightBase *l = dynamic_cast<const LightBase *>(n.get())) {
      // Lights past the second are counted but not copied; a slot with no light keeps the zeros of
      // a fresh TableScene.
      if (light < 2) {
        std::copy(l->position, l->position + 3, s->hudLights[light]);
        std::copy(l->colour, l->colour + 3, s->hudLightColour[light]);
      }
      light++;
      continue;
    }
    const Matrix4 *world = n->getWorldMatrix();
    if (!world || (n->kind != KIND_WIDGET && n->kind != KIND_TEXT))
      continue;
    Vector3 at(world->m[3][0], world->m[3][1], world->m[3][2]);
    // Depth is the distance along the view direction, not the straight distance: from an eye at z
    // = -5 looking along +z, a widget at z = 2 has depth 7 wherever it is in x and y.
    drawn.push_back({(at - eye).dot(direction), n.get()});
  }
  // Kind is compared first, so depth only orders nodes of the same kind. The sort is stable: nodes
  // of equal depth stay in scene order, which decides which one covers the other.
  std::stable_sort(drawn.begin(), drawn.end(), [](const auto &a, const auto &b) {
    if (a.second->kind != b.second->kind)
      return a.second->kind < b.second->kind;
    return a.first > b.first;
  });
  for (const auto &d : drawn) {
    const Node &node = *d.second;
    const Mesh *mesh = dynamic_cast<const Mesh *>(&node);
    // There is no continue after the picture is stored: a node with both a texture and a string
    // gives a picture and a text.
    if (mesh && mesh->model && mesh->texture >= 0) {
      HudPicture p;
      p.model = mesh->model->path;
      p.picture = pictureOf(g, node, *mesh);
      p.world = numbers(mesh->world);
      std::copy(node.worldColour, node.worldColour + 4, p.colour);
      s->pictures.push_back(p);
    }
    TextAtlas *font = scene.getFont(node.fontIndex);
    const AtlasEntry *entry = font && node.value != -1 ? font->findEntry(node.value) : nullptr;
    if (!entry || node.text[0] == 0)
      continue;
    HudText t;
    t.width = entry->width, t.height = entry->height;
    // Each UTF-16 unit becomes one byte, so 0x00E9 is stored as the single byte 0xE9 and not as a
    // UTF-8 pair.
    for (const char16_t *c = node.text; *c; c++)
      t.text += static_cast<char>(*c);
    t.points = font->size;
    t.style = font->style;
    std::copy(font->bottomColor, font->bottomColor + 3, t.foot);
    std::copy(font->topColor, font->topColor + 3, t.top);
    std::copy(font->shadowColor, font->shadowColor + 3, t.shadow);
    t.shadowDx = font->shadowDx, t.shadowDy = font->shadowDy;
    t.alpha = (mesh ? mesh->alpha : 1.0f) * font->alphaScale;
    t.world = numbers(mesh ? mesh->world : *node.getWorldMatrix());
    // Only meshes that are not buttons carry a text depth of their own; button captions and plain
    // text nodes lie at 0.
    t.z = mesh && !dynamic_cast<const Button *>(&node) ? mesh->textDepth : 0.0f;
    s->texts.push_back(t);
  }
}

}  // namespace

bool readTableScene(GameApp &game, GameRuntime &runtime, TableScene *scene, std::string *problem) {
  int width = 0, height = 0;
  if (!runtime.screenSize(width, height) || game.appState != GAME ||
      !usesOrbitCamera(game.turnPhase, game.currentPlayerIsHuman())) {
    *problem = "the game is not on its table under the orbiting camera";
    // Returns before *scene is reset, so the caller's old scene is still intact here.
    return false;
  }
  *scene = TableScene();
  scene->width = width, scene->height = height;
  readCameras(game, width, scene);
  readDice(game, runtime.diceThrow(), scene);
  readHud(game, runtime.menuScene(), static_cast<float>(width) / static_cast<float>(height), scene, problem);
  scene->cursorX = game.mouseX, scene->cursorY = game.mouseY;
  // readHud reports failure only through *problem, and nothing here clears it, so the caller must
  // pass it in empty.
  return problem->empty();
}
