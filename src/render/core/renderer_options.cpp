// The named engine options: a list of (name, value) records searched by the
// byte sum of the name first, then by the name itself.
#include "render/core/render_core.h"

#include <cstring>

namespace {

// Option names keep at most 63 bytes; lookups cut longer names the same way
// so that a long name finds the record it made.
size_t optionNameLength(const char *name) {
  size_t n = std::strlen(name);
  return n > 63 ? 63 : n;
}

int optionKey(const char *name, size_t length) {
  int key = 0;
  for (size_t i = 0; i < length; i++)
    key += static_cast<unsigned char>(name[i]);
  return key;
}

struct OptionDefault {
  const char *name;
  int value;
};

const OptionDefault optionDefaults[DEFAULT_OPTION_COUNT] = {
    {"Render Target", 20},
    {"Env Mapping", 1},
    {"Synchro VBL", 1},
    {"ZBuffer", 1},
    {"Screen", 1},
    {"Blend", 0},
    {"RGB", 0},
    {"Cull", 0},
    {"Hardware VP : enabling", 1},
    {"Hardware VP", 0},
    {"Hardware MipMap", 0},
    {"ZBuffer : fail", 0},
    {"Texture : 32bits", 0},
    {"Texture : mipmap", 0},
    {"Texture : clamp", 0},
    {"Texture : dithering", 0},
    {"Texture : max width", 256},
    {"Bump : fast draw", 0},
    {"Bump : enhanced value", 0},
    {"Bump : animated", 0},
    {"Shadows : draw", 1},
    {"Shadows : lightmap", 0},
    {"Shadows : stencil", 0},
    {"MGA : draw", 1},
    {"MGA : env extern", 1},
    {"Lightmaps : Backup", 1},
    {"Pixel Shaders 2.0", 0},
};

}  // namespace

RendererOption *RenderCore::findOption(const char *name) {
  size_t length = optionNameLength(name);
  int key = optionKey(name, length);
  for (IndexedList<RendererOption>::Node *n = options.first(); n; n = options.next()) {
    RendererOption &o = n->value;
    if (o.key == key && std::strlen(o.name) == length && std::memcmp(o.name, name, length) == 0)
      return &o;
  }
  return nullptr;
}

void RenderCore::addOption(const char *name) {
  if (findOption(name))
    return;
  size_t length = optionNameLength(name);
  RendererOption &o = options.appendNew()->value;
  std::memcpy(o.name, name, length);
  o.name[length] = '\0';
  o.key = optionKey(name, length);
  o.value = 0;
  o.named = 1;
}

int RenderCore::getOption(const char *name) {
  RendererOption *o = findOption(name);
  return o ? o->value : OPTION_ABSENT;
}

int &RenderCore::optionRef(const char *name) {
  addOption(name);
  return findOption(name)->value;
}

void RenderCore::setDefaultOptions() {
  for (const OptionDefault &d : optionDefaults)
    setOption(d.name, d.value);
}
