// The slot table of a texture manager and the records' lifetimes.
#include "render/texture/texture_manager.h"

#include "render/core/render_core.h"

#include <algorithm>

namespace {

bool inTable(int slot) { return slot >= 0 && slot < TEXTURE_SLOT_COUNT; }

// What a creation accepts: positive sides for the texture and the source,
// and pixels.
bool creatable(int width, int height, const uint8_t *pixels, int sourceWidth, int sourceHeight) {
  return width > 0 && height > 0 && sourceWidth > 0 && sourceHeight > 0 && pixels;
}

// A slot table with every slot free.
TextureRecord **newSlotTable() { return new TextureRecord *[TEXTURE_SLOT_COUNT](); }

}  // namespace

TextureRecord *TextureManager::get(int slot) {
  if (!slots || !inTable(slot))
    return nullptr;
  return slots[slot];
}

void TextureManager::setNameFilter(const char *filter) {
  hasNameFilter = filter != nullptr;
  nameFilter = filter ? filter : "";
}

TextureRecord *TextureManager::makeRecord(int slot, int width, int height, const uint8_t *pixels,
                                          int sourceWidth, int sourceHeight, int flags) {
  TextureRecord *record = new TextureRecord;
  record->slot = slot;
  record->name = nameFilter;
  record->device = renderer ? renderer->device : nullptr;
  if (renderer && textureOptionOn(renderer, "Texture : 32bits"))
    record->upload32(width, height, pixels, sourceWidth, sourceHeight, flags);
  else
    record->upload16(width, height, pixels, sourceWidth, sourceHeight, flags);
  records.append(record);
  slots[slot] = record;
  return record;
}

int TextureManager::create(int width, int height, const uint8_t *pixels, int sourceWidth, int sourceHeight,
                           int flags) {
  if (!creatable(width, height, pixels, sourceWidth, sourceHeight))
    return -1;
  if (!slots)
    slots = newSlotTable();
  int slot = 0;
  while (slot < TEXTURE_SLOT_COUNT && slots[slot])
    slot++;
  if (slot == TEXTURE_SLOT_COUNT)
    return -1;
  makeRecord(slot, width, height, pixels, sourceWidth, sourceHeight, flags);
  return slot;
}

int TextureManager::replace(int slot, int width, int height, const uint8_t *pixels, int sourceWidth,
                            int sourceHeight, int flags) {
  if (!inTable(slot) || !creatable(width, height, pixels, sourceWidth, sourceHeight))
    return -1;
  if (!slots)
    slots = newSlotTable();
  // The old record is released and dropped from the list here, once, so
  // that freeAll does not release its texture a second time.
  free(slot);
  makeRecord(slot, width, height, pixels, sourceWidth, sourceHeight, flags);
  return slot;
}

// Unlinks a record's node from the list and deletes the record.
void TextureManager::forget(TextureRecord *record) {
  for (IndexedList<TextureRecord *>::Node *n = records.firstNode; n; n = n->next) {
    if (n->value != record)
      continue;
    if (n->prev)
      n->prev->next = n->next;
    else
      records.firstNode = n->next;
    if (n->next)
      n->next->prev = n->prev;
    else
      records.last = n->prev;
    if (records.cursor == n)
      records.cursor = nullptr;
    records.count--;
    records.cachedIndex = -1;
    records.cachedNode = nullptr;
    delete n;
    break;
  }
  record->release();
  delete record;
}

void TextureManager::free(int slot) {
  TextureRecord *record = get(slot);
  if (!record)
    return;
  slots[slot] = nullptr;
  forget(record);
}

void TextureManager::clear() {
  if (!slots)
    return;
  if (!hasNameFilter) {
    freeAll();
    return;
  }
  for (int slot = 0; slot < TEXTURE_SLOT_COUNT; slot++)
    if (slots[slot] && slots[slot]->name == nameFilter)
      free(slot);
}

void TextureManager::freeAll() {
  delete[] slots;
  slots = nullptr;
  for (IndexedList<TextureRecord *>::Node *n = records.firstNode; n; n = n->next) {
    n->value->release();
    delete n->value;
  }
  records.clear();
}

// The device is told once per frame and per texture, with the smallest box
// that holds every rectangle written since the last frame. A record that
// has no texture (no format could be made) only drops its rectangles.
void TextureManager::uploadDirtyRects() {
  if (!slots)
    return;
  for (int slot = 0; slot < TEXTURE_SLOT_COUNT; slot++) {
    TextureRecord *record = slots[slot];
    if (!record || record->dirtyRects.count == 0)
      continue;
    IndexedList<TextureDirtyRect>::Node *n = record->dirtyRects.firstNode;
    GfxRect box;
    box.left = n->value.left;
    box.top = n->value.top;
    box.right = n->value.right;
    box.bottom = n->value.bottom;
    for (n = n->next; n; n = n->next) {
      box.left = std::min(box.left, n->value.left);
      box.top = std::min(box.top, n->value.top);
      box.right = std::max(box.right, n->value.right);
      box.bottom = std::max(box.bottom, n->value.bottom);
    }
    if (record->texture)
      record->texture->addDirtyRect(&box);
    record->dirtyRects.clear();
  }
}
