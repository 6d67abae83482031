#include "scene/menu_scene.h"

#include <SDL/SDL_ttf.h>

#include "render/renderer.h"
#include "render/text/text_atlas.h"
#include "scene/menu_draw.h"
#include "scene/text16.h"

MenuScene::MenuScene() = default;

MenuScene::~MenuScene() { MenuScene::clear(); }

int MenuScene::bindRenderer(Renderer *newRenderer) {
  renderer = newRenderer;
  return postEvent(0, EVENT_BEGIN, 0);
}

void MenuScene::clear() {
  bool hadFonts = !fonts.empty();
  fonts.clear();
  menuDrawState().pagesUploaded = 0;
  if (hadFonts)
    stopTtf();
  Scene::clear();
}

void MenuScene::render() {
  if (!renderer)
    return;
  MenuDrawState &state = menuDrawState();
  if (!state.pagesUploaded) {
    for (const std::unique_ptr<TextAtlas> &font : fonts)
      font->uploadPages(-1);
    state.pagesUploaded = 1;
  }
  drawMenuScene(*this, *renderer);
}

int MenuScene::addNode(Node *node, const char *fatherName) {
  int result = Scene::addNode(node, fatherName);
  if (result >= 0 && node->text[0] != 0 && node->kind == KIND_WIDGET) {
    char16_t text[NODE_TEXT_SIZE];
    copyText16(text, NODE_TEXT_SIZE, node->text);
    writeNodeText(*this, node, text);
  }
  return result;
}

TextAtlas *MenuScene::getFont(int index) {
  if (index < 0 || static_cast<size_t>(index) >= fonts.size())
    return nullptr;
  return fonts[static_cast<size_t>(index)].get();
}

int MenuScene::addFont(const FontRequest &request) {
  std::unique_ptr<TextAtlas> atlas(new TextAtlas);
  atlas->bind(renderer);  // starts the font library when needed
  if (!request.file.empty() && request.size > 0 && atlas->openFont(request.file.c_str(), request.size)) {
    TTF_SetFontStyle(atlas->font, request.style);
    atlas->style = request.style;
  }
  for (int i = 0; i < 3; i++) {
    atlas->bottomColor[i] = request.bottom[i];
    atlas->topColor[i] = request.top[i];
    atlas->shadowColor[i] = request.shadow[i];
  }
  atlas->shadowDx = request.shadowDx;
  atlas->shadowDy = request.shadowDy;
  atlas->alphaScale = request.alpha;
  fonts.push_back(std::move(atlas));
  return static_cast<int>(fonts.size()) - 1;
}

void MenuScene::setNodeText(const char16_t *text, int &id, int fontIndex, int nbChar) {
  TextAtlas *font = getFont(fontIndex);
  if (!font)
    return;
  if (id == -1 || id < -2) {
    id = font->renderUtf16(text, -1);
    return;
  }
  // A text field's text is cut to its length. Other nodes (nbChar 0) keep
  // their whole text: cutting it to 0 characters would blank every text
  // written over an existing entry.
  char16_t copy[NODE_TEXT_SIZE];
  copyText16(copy, nbChar > 0 && nbChar < NODE_TEXT_SIZE ? nbChar + 1 : NODE_TEXT_SIZE, text);
  // Until the first frame uploads every page, a page's texture would only
  // be made again before anything draws it: the upload waits for that.
  const bool upload = menuDrawState().pagesUploaded != 0;
  if (id == -2) {
    id = font->reserve(nbChar);
    id = font->renderUtf16(copy, id);
    // Uploading -1 would mean every page: only a real entry's page.
    if (id >= 0 && upload)
      font->uploadPages(id);
    return;
  }
  if (upload)
    font->releasePages(id);
  font->renderUtf16(copy, id);
  if (upload)
    font->uploadPages(id);
}

void MenuScene::drawNodeText(const Node &node, float alpha, float z) {
  TextAtlas *font = getFont(node.fontIndex);
  if (!font || node.value == -1)
    return;
  // A box of 4000 x 4000 centred on the node's origin centres the text on
  // it in the model's plane.
  font->drawText(node.value, -2000, -2000, 4000, 4000, 1, 1, alpha, z);
}
