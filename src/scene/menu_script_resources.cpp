// Script functions that load files: a widget's model (loadMesh), its state
// textures (setTexture) and the scene's fonts (loadFont). File names are
// bounded; a name too long for its buffer is refused, since a cut name
// would name another file.
#include <cstdlib>
#include <cstring>
#include <string>

#include "render/image/png_decode.h"
#include "render/renderer.h"
#include "render/texture/texture_manager.h"
#include "scene/menu_script_run.h"
#include "scene/menu_words.h"
#include "scene/model_cache.h"
#include "scene/script_args.h"
#include "scene/widgets.h"

static bool pathFits(MenuScriptRun &run, const char *what, const char *path, int max) {
  if (strlen(path) <= static_cast<size_t>(max))
    return true;
  run.report(ScriptMessage::FILE_NAME, "%s file name \"%.40s...\" is longer than %d characters: refused",
             what, path, max);
  return false;
}

void scriptLoadMesh(MenuScriptRun &run, ScriptArgs &args) {
  const char *file = args.text();
  Mesh *mesh = run.currentMesh();
  if (!mesh || !pathFits(run, "model", file, MENU_MODEL_PATH_MAX))
    return;
  // The cache is searched model by model.
  run.chargeSearch(static_cast<size_t>(cachedModelCount()));
  std::string error;
  bool built = false;
  mesh->load(file, &error, &built);
  if (!error.empty()) {
    run.charge(MENU_SCRIPT_FILE_COST);
    run.report(ScriptMessage::MODEL_FILE, "%s", error.c_str());
  } else if (built) {
    const MeshGeometry &geometry = mesh->model->geometry;
    run.charge(MENU_SCRIPT_FILE_COST + geometry.vertexCount + geometry.faceCount);
  }
}

// The texture made from file during this run, made on first use: -1 when
// the file could not be read or there is no renderer to make it on.
static int textureFor(MenuScriptRun &run, const char *file) {
  auto known = run.textures.find(file);
  if (known != run.textures.end())
    return known->second;
  if (static_cast<int>(run.textures.size()) >= run.limits.textures) {
    run.report(ScriptMessage::TEXTURE_LIMIT, "more than %d texture files, \"%s\" not made",
               run.limits.textures, file);
    return -1;
  }
  int id = -1;
  if (run.renderer) {
    run.charge(MENU_SCRIPT_FILE_COST);
    PngImage image;
    std::string error;
    if (loadPng(file, &image, PNG_ALPHA_BLACK_KEY, &error) == 0) {
      run.charge(static_cast<long long>(image.width) * image.height);
      id = makePngTexture(run.renderer, image);
      free(image.pixels);
    } else {
      run.report(ScriptMessage::TEXTURE_FILE, "%s", error.c_str());
    }
  }
  run.textures.emplace(file, id);
  return id;
}

// The state slot that a state word names for the current widget, or -1
// for a word of another class.
static int stateSlotFor(const MenuScriptRun &run, const char *word) {
  if (run.button)
    return stateTextureWord(TEXTURES_BUTTON, word);
  if (run.switchNode)
    return stateTextureWord(TEXTURES_SWITCH, word);
  if (run.option)
    return stateTextureWord(TEXTURES_OPTION, word);
  if (run.text)
    return stateTextureWord(TEXTURES_TEXT, word);
  return -1;
}

void scriptSetTexture(MenuScriptRun &run, ScriptArgs &args) {
  const char *file = args.text();
  const char *word = run.graphic ? "" : args.text();
  // "Texture : clamp" on (8) when the argument is 1, else off (9); it is
  // switched before the texture is made and stays so.
  int clamp = 9;
  if (args.more())
    clamp = args.number() == 1.0 ? 8 : 9;
  if (!pathFits(run, "texture", file, MENU_TEXTURE_PATH_MAX))
    return;
  if (run.renderer)
    run.renderer->setState(STATE_TEXTURE_OPTIONS, clamp);
  int id = textureFor(run, file);
  if (run.graphic) {
    run.graphic->setStateTexture(id);
    return;
  }
  int slot = stateSlotFor(run, word);
  if (slot < 0)
    return;
  if (run.button)
    run.button->setStateTexture(id, slot);
  else if (run.switchNode)
    run.switchNode->setStateTexture(id, slot);
  else if (run.option)
    run.option->setStateTexture(id, slot);
  else if (run.text)
    run.text->setStateTexture(id, slot);
}

void scriptLoadFont(MenuScriptRun &run, ScriptArgs &args) {
  FontRequest font;
  font.file = args.text();
  font.size = args.integer();
  for (float *colour : {font.bottom, font.top, font.shadow})
    for (int i = 0; i < 3; i++)
      colour[i] = args.real();
  font.shadowDx = args.integer();
  font.shadowDy = args.integer();
  font.alpha = args.real();
  // A style word outside the four gives the plain style.
  int style = fontStyleWord(args.text());
  font.style = style < 0 ? FONT_NORMAL : style;
  // A refused file name or size still adds a font, one that opens nothing,
  // so that the fonts after it keep their indices.
  if (!pathFits(run, "font", font.file.c_str(), MENU_FONT_PATH_MAX))
    font.file.clear();
  if (font.size < 1 || font.size > run.limits.fontSizeMax) {
    run.report(ScriptMessage::FONT_SIZE, "font \"%s\" size %d is outside 1..%d: the font opens nothing",
               font.file.c_str(), font.size, run.limits.fontSizeMax);
    font.size = 0;
  }
  if (run.fontsAdded >= run.limits.fonts) {
    run.report(ScriptMessage::FONT_LIMIT, "more than %d fonts, \"%s\" not loaded", run.limits.fonts,
               font.file.c_str());
    return;
  }
  run.scene->addFont(font);
  run.fontsAdded++;
}
