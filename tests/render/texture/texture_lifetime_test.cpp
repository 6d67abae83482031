// The renderer's two texture managers over its life: made with it, emptied
// at the first device creation and by releaseAll, deleted with it, kept
// through mode changes and device resets; and the dirty rectangles that
// endFrame hands to the device.
#include "render/gfx/recording_fixture.h"
#include "render/texture/texture_manager.h"

#include <string>
#include <vector>

namespace {

const uint8_t PIXEL[4] = {200, 100, 50, 255};

// The name the recording backend gave the texture made last.
std::string lastTextureName(const GfxRecording &rec) {
  for (auto it = rec.calls.rbegin(); it != rec.calls.rend(); ++it)
    if (it->rfind("CreateTexture(", 0) == 0)
      return it->substr(it->rfind("-> ") + 3);
  return "";
}

std::vector<std::string> callsStartingWith(const GfxRecording &rec, const std::string &prefix) {
  std::vector<std::string> out;
  for (const std::string &c : rec.calls)
    if (c.rfind(prefix, 0) == 0)
      out.push_back(c);
  return out;
}

void addDirty(TextureRecord *record, int left, int top, int right, int bottom) {
  TextureDirtyRect r;
  r.left = left, r.top = top, r.right = right, r.bottom = bottom;
  record->dirtyRects.append(r);
}

class TextureLifetime : public RecordingFixture {};

TEST_F(TextureLifetime, BothManagersComeAndGoWithTheRenderer) {
  renderer = new RenderCore(&rec);
  ASSERT_NE(renderer->textureManager, nullptr);
  ASSERT_NE(renderer->secondTextureManager, nullptr);
  EXPECT_NE(renderer->textureManager, renderer->secondTextureManager);
  for (TextureManager *m : {renderer->textureManager, renderer->secondTextureManager}) {
    EXPECT_EQ(m->renderer, renderer);
    EXPECT_FALSE(m->hasNameFilter);
    EXPECT_EQ(m->slots, nullptr);
  }
  // Without a device: records with no texture, a frame end with nothing to
  // upload; the destructor frees the records (the leak checker watches).
  EXPECT_EQ(renderer->makeTexture(1, PIXEL, 1, 0), 0);
  EXPECT_EQ(renderer->secondTextureManager->create(1, 1, PIXEL, 1, 1, 0), 0);
  EXPECT_EQ(renderer->textureManager->get(0)->texture, nullptr);
  addDirty(renderer->textureManager->get(0), 0, 0, 1, 1);
  renderer->endFrame();
  EXPECT_EQ(renderer->textureManager->get(0)->dirtyRects.count, 0);
  delete renderer;
  renderer = nullptr;
  EXPECT_EQ(rec.liveObjects, 0);
}

TEST_F(TextureLifetime, FirstDeviceCreationFreesTheMainRecords) {
  renderer = new RenderCore(&rec);
  ASSERT_EQ(renderer->makeTexture(1, PIXEL, 1, 0), 0);
  ASSERT_EQ(renderer->makeTexture(1, PIXEL, 1, 0), 1);
  renderer->textureMaterial(1);
  ASSERT_EQ(renderer->secondTextureManager->create(1, 1, PIXEL, 1, 1, 0), 0);
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  EXPECT_EQ(renderer->textureManager->records.count, 0);
  EXPECT_EQ(renderer->textureManager->get(0), nullptr);
  EXPECT_EQ(renderer->textureMaterial(1), nullptr);
  // Only the main manager is emptied.
  EXPECT_NE(renderer->secondTextureManager->get(0), nullptr);
  // Slots start again from 0, now with device textures.
  EXPECT_EQ(renderer->makeTexture(1, PIXEL, 1, 0), 0);
  EXPECT_NE(renderer->textureManager->get(0)->texture, nullptr);

  // After releaseAll the next mode set is a first creation again.
  renderer->releaseAll();
  EXPECT_EQ(renderer->makeTexture(1, PIXEL, 1, 0), 0);
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  EXPECT_EQ(renderer->textureManager->get(0), nullptr);
}

// Managed textures need no work when the device is reset: neither a mode
// change nor a lost device touches a record or its texture.
TEST_F(TextureLifetime, ModeChangesAndDeviceResetsKeepEveryTexture) {
  open();
  int id = renderer->makeTexture(4, std::vector<uint8_t>(64, 7).data(), 4, TEXTURE_MIPMAP);
  std::string name = lastTextureName(rec);
  int second = renderer->secondTextureManager->create(2, 2, std::vector<uint8_t>(16, 9).data(), 2, 2, 0);
  TextureRecord *record = renderer->textureManager->get(id);
  TextureRecord *secondRecord = renderer->secondTextureManager->get(second);
  GfxTexture *texture = record->texture, *secondTexture = secondRecord->texture;
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(secondTexture, nullptr);
  int live = rec.liveObjects;

  ASSERT_EQ(renderer->setVideoMode(1024, 768, 2), 1);
  rec.config.cooperativeLevel = GFX_DEVICE_NOT_RESET;
  EXPECT_FALSE(renderer->beginFrame());
  EXPECT_TRUE(renderer->beginFrame());
  renderer->endFrame();

  EXPECT_EQ(rec.liveObjects, live);
  EXPECT_EQ(renderer->textureManager->get(id), record);
  EXPECT_EQ(record->texture, texture);
  EXPECT_EQ(renderer->secondTextureManager->get(second), secondRecord);
  EXPECT_EQ(secondRecord->texture, secondTexture);
  rec.clearCalls();
  renderer->bindTexture(id);
  EXPECT_TRUE(rec.hasCall("SetTexture(0, " + name + ")")) << joinCalls(rec.calls);
}

TEST_F(TextureLifetime, ReleaseAllFreesTheTexturesOfBothManagers) {
  open();
  renderer->makeTexture(4, std::vector<uint8_t>(64, 1).data(), 4, 0);
  renderer->textureMaterial(0);
  // A name filter makes clearTextures keep the records of other names; the
  // device goes all the same, so releaseAll frees them too.
  renderer->textureManager->setNameFilter("menu");
  renderer->makeTexture(2, std::vector<uint8_t>(16, 2).data(), 2, 0);
  renderer->secondTextureManager->create(2, 2, std::vector<uint8_t>(16, 3).data(), 2, 2, 0);
  renderer->releaseAll();
  EXPECT_EQ(rec.liveObjects, 0) << "device objects outlive releaseAll";
  for (TextureManager *m : {renderer->textureManager, renderer->secondTextureManager}) {
    EXPECT_EQ(m->records.count, 0);
    EXPECT_EQ(m->get(0), nullptr);
  }
  // A second release finds nothing more.
  renderer->releaseAll();
  EXPECT_EQ(rec.liveObjects, 0);
}

TEST_F(TextureLifetime, EndFrameUploadsEachTexturesBoundingBoxOnceInSlotOrder) {
  open();
  renderer->setOption("Texture : max width", 256);
  TextureManager *main = renderer->textureManager, *second = renderer->secondTextureManager;
  std::vector<uint8_t> px(16 * 16 * 4, 5);
  ASSERT_EQ(renderer->makeTexture(16, px.data(), 16, 0), 0);
  ASSERT_EQ(renderer->makeTexture(16, px.data(), 16, 0), 1);
  std::string texB = lastTextureName(rec);
  // Slot 0 is made again after slot 1: the walk follows slots, not the
  // order in which records were made.
  renderer->freeTexture(0);
  ASSERT_EQ(renderer->makeTexture(16, px.data(), 16, 0), 0);
  std::string texA = lastTextureName(rec);
  ASSERT_EQ(renderer->makeTexture(16, px.data(), 16, 0), 2);  // stays clean
  // No texture could be made for this one: its rectangles are only dropped.
  rec.config.refusedFormats = {GFX_FMT_A4R4G4B4};
  ASSERT_EQ(renderer->makeTexture(16, px.data(), 16, TEXTURE_ALPHA), 3);
  ASSERT_EQ(main->get(3)->texture, nullptr);
  ASSERT_EQ(second->create(8, 8, px.data(), 16, 16, 0), 0);
  std::string texD = lastTextureName(rec);

  addDirty(main->get(0), 4, 8, 10, 12);
  addDirty(main->get(0), 0, 10, 6, 20);
  addDirty(main->get(0), 2, 9, 3, 11);
  addDirty(main->get(1), 1, 2, 3, 4);
  addDirty(main->get(3), 0, 0, 16, 16);
  addDirty(second->get(0), 5, 5, 6, 7);

  ASSERT_TRUE(renderer->beginFrame());
  rec.clearCalls();
  renderer->endFrame();
  EXPECT_EQ(callsStartingWith(rec, "AddDirtyRect"),
            (std::vector<std::string>{"AddDirtyRect(" + texA + ", 0, 8, 10, 20)",
                                      "AddDirtyRect(" + texB + ", 1, 2, 3, 4)",
                                      "AddDirtyRect(" + texD + ", 5, 5, 6, 7)"}))
      << joinCalls(rec.calls);
  EXPECT_EQ(rec.calls.back(), "EndScene()");
  for (int id = 0; id < 4; id++)
    EXPECT_EQ(main->get(id)->dirtyRects.count, 0) << id;
  EXPECT_EQ(second->get(0)->dirtyRects.count, 0);

  // Uploaded once: the next frame has nothing to tell the device.
  ASSERT_TRUE(renderer->beginFrame());
  rec.clearCalls();
  renderer->endFrame();
  EXPECT_EQ(rec.countCalls("AddDirtyRect"), 0);
}

}  // namespace
