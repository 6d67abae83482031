// Loading 3DS scenes written with lib3ds: what lands in the model (counts,
// node order, axes, colours, textures), what a damaged or odd file gives,
// and the chunk check in front of lib3ds.
#include "file/file_limits.h"
#include "render/scene3ds/scene_3ds_bytes.h"
#include "render/model/scene_model.h"
#include "render/model/scene_writer.h"
#include "render/gfx/recording_fixture.h"
#include "render/image/hostile_pictures.h"
#include "render/image/png_libpng.h"
#include "heap_peak.h"
#include "render/shots/screenshot.h"
#include "render/texture/texture_manager.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace {

std::string tempPath(const std::string &name) { return ::testing::TempDir() + name; }

// The two-mesh scene of these tests: a textured table (lit, one-sided) and
// an untextured self-illuminated die (two-sided), a lamp and a camera. The
// file's mesh list holds the table first; lib3ds keeps the node list in
// name order, which puts the die first.
WrittenScene twoMeshScene(const std::string &textureFile) {
  WrittenScene s;
  s.ambient = {0.1f, 0.2f, 0.3f};
  s.materials.push_back({"Wood", {0.2f, 0.1f, 0.05f}, {0.8f, 0.6f, 0.4f}, 0.25f, false, false, textureFile});
  s.materials.push_back({"Ivory", {0.3f, 0.3f, 0.3f}, {0.9f, 0.9f, 0.85f}, 0.0f, true, true, ""});
  WrittenMesh die;
  die.name = "Die";
  die.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  die.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
  die.faceMaterials.assign(4, "Ivory");
  WrittenMesh table;
  table.name = "Table";
  table.points = {{1, 2, 3}, {4, 2, 3}, {4, 5, 3}};
  table.texels = {{0.25f, 0.75f}, {1, 0.75f}, {1, 0}};
  table.faces = {{0, 1, 2}};
  table.faceMaterials = {"Wood"};
  s.meshes = {table, die};
  s.lights.push_back({"Lamp", {0, 0, 10}, {1.0f, 0.9f, 0.8f}});
  s.cameras.push_back({"Cam", {0, -10, 5}, {0, 0, 0}, 3.0f, 50.0f});
  s.nodes = {"Table", "Lamp", "Die", "Cam"};
  return s;
}

// A 4 x 2 opaque image with a different colour in every pixel.
std::vector<uint8_t> texturePixels() {
  std::vector<uint8_t> p;
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 4; x++)
      p.insert(p.end(), {uint8_t(60 * x), uint8_t(200 - 90 * y), uint8_t(30 + 40 * x + 20 * y), 255});
  return p;
}

template <class Bytes> bool writeFileBytes(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// The same pixels as an RGB PNG (three bytes a pixel in the file).
bool writeRgbPng(const std::string &path, const std::vector<uint8_t> &rgba, int w, int h) {
  PngLayout layout;
  layout.width = w;
  layout.height = h;
  for (size_t i = 0; i < rgba.size(); i += 4)
    layout.samples.insert(layout.samples.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  return writeFileBytes(path, writePngWithLibpng(layout));
}

std::vector<uint32_t> texels(GfxTexture *t) {
  GfxLockedRect rect;
  std::vector<uint32_t> out;
  if (!t || t->lockRect(0, &rect) != GFX_OK)
    return out;
  for (int y = 0; y < t->height(); y++)
    for (int x = 0; x < t->width(); x++)
      out.push_back(
          reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(rect.bits) + y * rect.pitch)[x]);
  t->unlockRect(0);
  return out;
}

class SceneModelTest : public RecordingFixture {
protected:
  SceneModel model;
  void SetUp() override {
    open();
    renderer->setOption("Texture : 32bits", 1);
    model.renderer = renderer;
  }
  void TearDown() override {
    model.clear();
    RecordingFixture::TearDown();
  }
  void expectNear3(const float *got, float x, float y, float z, const char *what) {
    EXPECT_NEAR(got[0], x, 1e-6) << what;
    EXPECT_NEAR(got[1], y, 1e-6) << what;
    EXPECT_NEAR(got[2], z, 1e-6) << what;
  }
};

TEST_F(SceneModelTest, TwoMeshSceneLoadsInNodeOrderWithItsAxesColoursAndTextures) {
  ASSERT_TRUE(writeRgbPng(tempPath("wood.png"), texturePixels(), 4, 2));
  ASSERT_TRUE(writeScene(twoMeshScene("wood.png"), tempPath("scene.3ds")));
  ASSERT_EQ(model.load(::testing::TempDir().c_str(), "scene.3ds", ::testing::TempDir().c_str(), 7), 1);
  EXPECT_EQ(model.path, tempPath("scene.3ds"));

  ASSERT_EQ(model.meshCount(), 2);
  ASSERT_EQ(model.lights.size(), 1u);
  ASSERT_EQ(model.cameras.size(), 1u);
  EXPECT_EQ(model.meshAt(0)->name, "Die");
  EXPECT_EQ(model.meshAt(1)->name, "Table");
  EXPECT_EQ(model.meshAt(-1), nullptr);
  EXPECT_EQ(model.meshAt(2), nullptr);
  expectNear3(model.color, 0.1f, 0.2f, 0.3f, "ambient");

  // Axes: (1, 2, 3) is (1, 3, -2); texture v is negated.
  SceneModelMesh &table = *model.meshAt(1);
  ASSERT_EQ(table.geometry.vertexCount, 3);
  ASSERT_EQ(table.geometry.faceCount, 1);
  const MeshVertex &v0 = table.geometry.vertices[0];
  expectNear3(&v0.position.x, 1, 3, -2, "point");
  EXPECT_FLOAT_EQ(v0.uv0.u, 0.25f);
  EXPECT_FLOAT_EQ(v0.uv0.v, -0.75f);
  // The face lies in the file's z = 3 plane, now y = 3: its vertex normals
  // are the face normal negated, along y.
  EXPECT_NEAR(std::fabs(v0.normal.y), 1.0f, 1e-5);
  EXPECT_NEAR(v0.normal.y, -table.geometry.faces[0].normal.y, 1e-5);
  expectNear3(model.lights[0]->position, 0, 10, 0, "light");
  expectNear3(model.lights[0]->color, 1.0f, 0.9f, 0.8f, "light colour");
  expectNear3(model.cameras[0]->position, 0, 5, 10, "camera");
  expectNear3(model.cameras[0]->target, 0, 0, 0, "target");
  EXPECT_FLOAT_EQ(model.cameras[0]->roll, 3.0f);
  EXPECT_FLOAT_EQ(model.cameras[0]->fov, 50.0f);

  // Materials: colours with the transparency as alpha, the switches, the
  // render-mesh flags, and the texture's material.
  EXPECT_EQ(table.lit, 1);
  EXPECT_EQ(table.twoSided, 0);
  EXPECT_FLOAT_EQ(table.diffuse[0], 0.8f);
  EXPECT_FLOAT_EQ(table.ambient[3], 0.25f);
  ASSERT_NE(table.texture, -1);
  EXPECT_EQ(table.buildFlags(), 143);
  TextureMaterial *m = renderer->textureMaterial(table.texture);
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->diffuse[1], 0.6f);
  EXPECT_FLOAT_EQ(m->ambient[3], 0.25f);
  SceneModelMesh &die = *model.meshAt(0);
  EXPECT_EQ(die.lit, 0);
  EXPECT_EQ(die.twoSided, 1);
  EXPECT_EQ(die.texture, -1);
  EXPECT_EQ(die.buildFlags(), 3);
  EXPECT_FLOAT_EQ(die.geometry.vertices[3].uv0.u, 0.0f) << "no texture coordinates: (0, 0)";

  // The texture holds the image's pixels, as the same pixels made directly.
  std::vector<uint8_t> px = texturePixels();
  int reference = renderer->makeTexture(4, px.data(), 4, 2, 0);
  TextureRecord *loaded = renderer->textureManager->get(table.texture);
  TextureRecord *direct = renderer->textureManager->get(reference);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(loaded->formatResult, direct->formatResult);
  EXPECT_EQ(texels(loaded->texture), texels(direct->texture));
  renderer->freeTexture(reference);

  // clear frees the meshes and their textures.
  int textured = table.texture;
  model.clear();
  EXPECT_EQ(model.meshCount(), 0);
  EXPECT_EQ(renderer->textureManager->get(textured), nullptr);
}

// The textured, lit table is drawn in its material as the file gives it:
// its own ambient and diffuse colours (the file's differ), the
// transparency as their alpha.
TEST_F(SceneModelTest, ATexturedMaterialIsDrawnInTheFilesColours) {
  ASSERT_TRUE(writeRgbPng(tempPath("wood.png"), texturePixels(), 4, 2));
  ASSERT_TRUE(writeScene(twoMeshScene("wood.png"), tempPath("scene.3ds")));
  ASSERT_EQ(model.load(::testing::TempDir().c_str(), "scene.3ds", ::testing::TempDir().c_str(), 7), 1);
  model.bindMeshes();
  SceneModelMesh &table = *model.meshAt(1);
  ASSERT_NE(table.texture, -1);
  rec.clearCalls();
  table.draw();
  // The material the draw is made in: the last one set before it.
  const int draw = rec.findCall("DrawIndexedPrimitive(");
  ASSERT_GE(draw, 0) << joinCalls(rec.calls);
  std::string material;
  for (int k = 0; k < draw; k++)
    if (rec.calls[size_t(k)].rfind("SetMaterial(", 0) == 0)
      material = rec.calls[size_t(k)];
  float d[4], a[4];
  ASSERT_EQ(std::sscanf(material.c_str(), "SetMaterial(diffuse %f %f %f %f, ambient %f %f %f %f", &d[0], &d[1],
                        &d[2], &d[3], &a[0], &a[1], &a[2], &a[3]),
            8)
      << joinCalls(rec.calls);
  // (The file holds the ambient colour in bytes.)
  const float diffuse[4] = {0.8f, 0.6f, 0.4f, 0.25f}, ambient[4] = {0.2f, 0.1f, 0.05f, 0.25f};
  for (int c = 0; c < 4; c++) {
    EXPECT_NEAR(d[c], diffuse[c], 0.003f) << "diffuse channel " << c << ": " << material;
    EXPECT_NEAR(a[c], ambient[c], 0.003f) << "ambient channel " << c << ": " << material;
  }
}

TEST_F(SceneModelTest, ImagesOfEveryLayoutBecomeTheSameRgbaTexture) {
  // A 3 x 5 image with alpha: taller than wide, four bytes per pixel.
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 15; i++)
    rgba.insert(rgba.end(), {uint8_t(17 * i), uint8_t(255 - 9 * i), uint8_t(i * i), uint8_t(20 + 15 * i)});
  ASSERT_TRUE(writeScreenshot(tempPath("tall.png"), rgba, 3, 5));
  TextureId id = model.loadTexture(tempPath("tall.png").c_str());
  ASSERT_NE(id, -1);
  int reference = renderer->makeTexture(3, rgba.data(), 3, 5, TEXTURE_ALPHA);
  TextureRecord *loaded = renderer->textureManager->get(id);
  TextureRecord *direct = renderer->textureManager->get(reference);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->width, 3);
  EXPECT_EQ(loaded->formatResult, TEXTURE_FORMAT_A8R8G8B8);
  EXPECT_EQ(texels(loaded->texture), texels(direct->texture));
  renderer->freeTexture(id);
  renderer->freeTexture(reference);

  // Scene textures repeat even after something switched clamping on for
  // later textures (as the text atlas does); the switch stays as it was.
  renderer->setState(STATE_TEXTURE_OPTIONS, 8);
  TextureId repeated = model.loadTexture(tempPath("tall.png").c_str());
  ASSERT_NE(repeated, -1);
  EXPECT_EQ(renderer->textureManager->get(repeated)->clamp, 0);
  EXPECT_EQ(renderer->getOption("Texture : clamp"), 1);
  renderer->freeTexture(repeated);
}

TEST_F(SceneModelTest, AMissingTextureIsReportedOnceAndTheMeshesDrawUntextured) {
  WrittenScene s = twoMeshScene("nowhere.png");
  WrittenMesh second = s.meshes[1];
  second.name = "Table2";
  s.meshes.push_back(second);
  s.nodes.push_back("Table2");
  ASSERT_TRUE(writeScene(s, tempPath("missing.3ds")));
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(model.load(::testing::TempDir().c_str(), "missing.3ds", "./textures/", 7), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Texture not found : ./textures/nowhere.png\n");
  ASSERT_EQ(model.meshCount(), 3);
  EXPECT_EQ(model.meshAt(0)->texture, -1);
  EXPECT_EQ(model.meshAt(2)->texture, -1);
  EXPECT_EQ(model.meshAt(1)->name, "Table");
  EXPECT_EQ(model.meshAt(1)->buildFlags(), 11) << "lit, untextured";
}

TEST_F(SceneModelTest, FlagsSelectWhatIsReadAndLoadingAgainAppends) {
  ASSERT_TRUE(writeScene(twoMeshScene(""), tempPath("plain.3ds")));
  std::string d = ::testing::TempDir();
  ASSERT_EQ(model.load(d.c_str(), "plain.3ds", "", SCENE_LIGHTS), 1);
  EXPECT_EQ(model.meshCount(), 0);
  EXPECT_EQ(model.lights.size(), 1u);
  EXPECT_EQ(model.cameras.size(), 0u);
  ASSERT_EQ(model.load(d.c_str(), "plain.3ds", "", SCENE_MESHES | SCENE_CAMERAS), 1);
  EXPECT_EQ(model.meshCount(), 2);
  EXPECT_EQ(model.lights.size(), 1u);
  EXPECT_EQ(model.cameras.size(), 1u);
}

// Objects read only as far as their data goes: texture coordinates for
// only some points, no faces at all. A face naming a point that does not
// exist makes the whole file unreadable (lib3ds itself would read past its
// point list).
TEST_F(SceneModelTest, OddObjectsAreReadAsFarAsTheirDataGoes) {
  WrittenScene s;
  WrittenMesh partial;
  partial.name = "Partial";
  partial.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  partial.texels = {{0.5f, 0.5f}};
  partial.faces = {{0, 1, 2}};
  WrittenMesh empty;
  empty.name = "Empty";
  empty.points = {{0, 0, 0}};
  s.meshes = {partial, empty};
  ASSERT_TRUE(writeScene(s, tempPath("odd.3ds")));
  ASSERT_EQ(model.load(::testing::TempDir().c_str(), "odd.3ds", "", 7), 1);
  ASSERT_EQ(model.meshCount(), 1) << "meshes without a drawable face are skipped";
  SceneModelMesh &m = *model.meshAt(0);
  EXPECT_EQ(m.name, "Partial");
  EXPECT_EQ(m.geometry.faceCount, 1);
  EXPECT_FLOAT_EQ(m.geometry.vertices[0].uv0.v, -0.5f);
  EXPECT_FLOAT_EQ(m.geometry.vertices[2].uv0.u, 0.0f);
  EXPECT_FLOAT_EQ(m.geometry.vertices[2].uv0.v, 0.0f);
  EXPECT_EQ(m.lit, 0) << "no material: unlit";

  WrittenMesh broken;
  broken.name = "Broken";
  broken.points = {{0, 0, 0}};
  broken.faces = {{0, 3, 4}};
  s.meshes.push_back(broken);
  ASSERT_TRUE(writeScene(s, tempPath("broken.3ds")));
  SceneModel refused;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(refused.load(::testing::TempDir().c_str(), "broken.3ds", "", 7), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Can't open 3DS file"), std::string::npos);
  EXPECT_EQ(refused.meshCount(), 0);
}

TEST_F(SceneModelTest, AFileThatCannotBeReadLeavesTheModelEmpty) {
  ASSERT_TRUE(writeScene(twoMeshScene(""), tempPath("good.3ds")));
  std::vector<uint8_t> good = readFileBytes(tempPath("good.3ds"));
  ASSERT_GT(good.size(), 100u);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(model.load("./no/such/", "scene.3ds", "", 7), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Can't open 3DS file ./no/such/scene.3ds: cannot be opened: No such file or directory\n");
  EXPECT_EQ(model.meshCount(), 0);

  // Every truncation and a few corruptions: loaded or refused with the
  // message, never more than the whole file holds.
  int refused = 0;
  for (size_t n = 0; n < good.size(); n += 1 + n / 16) {
    SceneModel partial;
    ::testing::internal::CaptureStderr();
    int ok = partial.loadBytes(good.data(), n, "cut.3ds", "", 7);
    std::string err = ::testing::internal::GetCapturedStderr();
    if (!ok) {
      refused++;
      // Named with what is wrong with the bytes, on one line.
      EXPECT_EQ(err.rfind("Can't open 3DS file cut.3ds: ", 0), 0u) << err;
      EXPECT_GT(err.size(), std::string("Can't open 3DS file cut.3ds: \n").size()) << err;
      EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
      EXPECT_EQ(partial.meshCount(), 0);
    }
    EXPECT_LE(partial.meshCount(), 2);
  }
  EXPECT_GT(refused, 0);
  std::mt19937 rng(5);
  for (int round = 0; round < 200; round++) {
    std::vector<uint8_t> bad = good;
    for (int k = 0; k < 4; k++) {
      size_t at = rng() % bad.size();
      bad[at] = uint8_t(rng());
    }
    SceneModel corrupt;
    ::testing::internal::CaptureStderr();
    corrupt.loadBytes(bad.data(), bad.size(), "bad.3ds", "", 7);
    ::testing::internal::GetCapturedStderr();
    EXPECT_LE(corrupt.meshCount(), 2);
  }
}

// The colour of the surface's last pixel.
std::vector<int> lastPixel(SDL_Surface *s) {
  SDL_LockSurface(s);
  const uint8_t *p = static_cast<const uint8_t *>(s->pixels) + size_t(s->h - 1) * s->pitch +
                     size_t(s->w - 1) * s->format->BytesPerPixel;
  uint32_t v = 0;
  std::memcpy(&v, p, s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  uint8_t r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return {r, g, b};
}

// A picture of every other kind SDL_image reads, each a whole picture of
// its kind, under a .png name: refused by its signature with one line
// naming it, before any decoder takes memory for its gigabyte of pixels.
TEST_F(SceneModelTest, APictureOfAnotherKindUnderAPngNameIsRefusedByItsSignature) {
  int n = 0;
  for (const HostilePicture &k : HOSTILE_PICTURES) {
    SCOPED_TRACE(std::string(k.kind) + " of " + std::to_string(k.side));
    // Smaller, its kind's decoder reads it to the last pixel (TGA, which
    // has no signature, only when told the type); the GIF's codes start
    // afresh once on the way.
    const std::string small = k.write(2900, 2600);
    const bool tga = k.write == tgaRlePicture;
    SDL_Surface *read =
        IMG_LoadTyped_RW(SDL_RWFromConstMem(small.data(), int(small.size())), 1, const_cast<char *>(tga ? "TGA" : ""));
    ASSERT_NE(read, nullptr) << IMG_GetError();
    EXPECT_EQ(read->w, 2900);
    EXPECT_EQ(read->h, 2600);
    EXPECT_EQ(lastPixel(read), (std::vector<int>{k.colour[0], k.colour[1], k.colour[2]}));
    SDL_FreeSurface(read);

    const std::string path = tempPath("huge" + std::to_string(n++) + ".png");
    const std::string huge = k.write(k.side, k.side);
    ASSERT_TRUE(writeFileBytes(path, huge));
    HeapPeak peak;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(model.loadTexture(path.c_str()), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Texture " + path + " is " + k.kind + ": only PNG pictures are read\n");
    // The file's bytes, and nothing the size of its pixels.
    EXPECT_LT(peak.bytes(), huge.size() + (size_t(4) << 20));
  }
}

// The PNG kinds SDL_image decodes for the engine's reader (16 bits a
// sample, grey with alpha, interlaced) are held to the budget from their
// header as the others are: the same line, and no pixel memory.
TEST_F(SceneModelTest, APngPastTheBudgetIsRefusedFromItsHeaderWhicheverDecoderWouldTakeIt) {
  struct Case {
    const char *what;
    uint32_t width, height;
    int colourType, bitDepth;
    bool interlaced;
  } cases[] = {
      {"8-bit RGBA", 2049, 2048, 6, 8, false},   {"16-bit RGB", 2048, 2049, 2, 16, false},
      {"interlaced RGB", 4096, 1025, 2, 8, true}, {"16-bit interlaced RGBA", 2049, 2049, 6, 16, true},
      {"a strip past the side", 16385, 16, 2, 8, false},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = tempPath("past" + std::to_string(n++) + ".png");
    const std::string png = pngPicture(c.width, c.height, c.colourType, c.bitDepth, c.interlaced);
    ASSERT_TRUE(writeFileBytes(path, png));
    HeapPeak peak;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(model.loadTexture(path.c_str()), -1);
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::string why = c.width > 16384 ? " exceeds 16384 pixels a side"
                                            : " has more than the 4194304 pixels (2048 x 2048) a picture may have";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "PNG file " + path + ": image size " + size + why + "\n");
    EXPECT_LT(peak.bytes(), png.size() + (size_t(4) << 20));
  }
}

// Those PNG kinds within the budget are read, to the pixels a texture made
// from the same RGBA gets.
TEST_F(SceneModelTest, PngKindsTheEngineReaderDoesNotTakeAreDecodedBySdlImage) {
  struct Case {
    const char *what;
    int colourType, bitDepth, interlace;
    bool alpha;
  } cases[] = {
      {"16-bit RGB", 2, 16, 0, false},
      {"grey with alpha", 4, 8, 0, true},
      {"interlaced RGBA", 6, 8, 1, true},
  };
  const int w = 5, h = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PngLayout layout;
    layout.width = w, layout.height = h;
    layout.colourType = c.colourType, layout.bitDepth = c.bitDepth, layout.interlace = c.interlace;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; i++) {
      const uint8_t r = uint8_t(13 * i), g = uint8_t(250 - 7 * i), b = uint8_t(i * i), a = uint8_t(30 + 11 * i);
      if (c.colourType == 4) {
        layout.samples.insert(layout.samples.end(), {r, a});
        rgba.insert(rgba.end(), {r, r, r, a});
      } else {
        for (uint8_t v : {r, g, b})
          layout.samples.insert(layout.samples.end(), c.bitDepth == 16 ? 2 : 1, v);
        if (c.colourType == 6)
          layout.samples.push_back(a);
        rgba.insert(rgba.end(), {r, g, b, c.alpha ? a : uint8_t(255)});
      }
    }
    ASSERT_TRUE(writeFileBytes(tempPath("kind.png"), writePngWithLibpng(layout)));
    TextureId id = model.loadTexture(tempPath("kind.png").c_str());
    ASSERT_NE(id, -1);
    int reference = renderer->makeTexture(w, rgba.data(), w, h, c.alpha ? TEXTURE_ALPHA : 0);
    TextureRecord *loaded = renderer->textureManager->get(id);
    TextureRecord *direct = renderer->textureManager->get(reference);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width, w);
    EXPECT_EQ(loaded->formatResult, direct->formatResult);
    EXPECT_EQ(texels(loaded->texture), texels(direct->texture));
    renderer->freeTexture(id);
    renderer->freeTexture(reference);
  }
}

// Hand-made chunk trees: the walk names what is wrong with each.
TEST(Scene3dsChunks, TheWalkNamesEachFault) {
  auto chunk = [](uint16_t id, std::vector<uint8_t> body) {
    std::vector<uint8_t> c = {uint8_t(id), uint8_t(id >> 8)};
    uint32_t size = uint32_t(body.size() + 6);
    for (int i = 0; i < 4; i++)
      c.push_back(uint8_t(size >> (8 * i)));
    c.insert(c.end(), body.begin(), body.end());
    return c;
  };
  auto cat = [](std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  auto object = [&](std::vector<uint8_t> mesh) {
    return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, cat({'B', 0}, chunk(0x4100, mesh)))));
  };
  std::vector<uint8_t> points = chunk(0x4110, cat({1, 0}, std::vector<uint8_t>(12, 0)));
  std::vector<uint8_t> oneFace = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
    Chunk3dsStatus status;
  } cases[] = {
      {"a sound object",
       object(cat(points, chunk(0x4120, cat(oneFace, chunk(0x4130, {'M', 0, 1, 0, 0, 0}))))), CHUNKS_OK},
      {"no scene chunk", chunk(0x1234, {}), CHUNKS_NOT_3DS},
      {"nothing", {}, CHUNKS_SHORT_HEADER},
      {"size past the end", {0x4D, 0x4D, 50, 0, 0, 0, 1, 2}, CHUNKS_BAD_SIZE},
      {"child past its parent", chunk(0x4D4D, {0x3D, 0x3D, 40, 0, 0, 0}), CHUNKS_BAD_SIZE},
      {"size below a header", chunk(0x4D4D, {0x3D, 0x3D, 2, 0, 0, 0}), CHUNKS_BAD_SIZE},
      {"a header cut short", chunk(0x4D4D, {0x3D, 0x3D, 2}), CHUNKS_SHORT_HEADER},
      {"more points than bytes", object(chunk(0x4110, {5, 0, 1, 2, 3})), CHUNKS_BAD_COUNT},
      {"more faces than bytes", object(chunk(0x4120, {3, 0, 0, 0})), CHUNKS_BAD_COUNT},
      {"a group face past the list",
       object(cat(points, chunk(0x4120, cat(oneFace, chunk(0x4130, {'M', 0, 1, 0, 1, 0}))))),
       CHUNKS_BAD_FACE},
      {"faces without points", object(chunk(0x4120, oneFace)), CHUNKS_BAD_POINT},
      {"a face past the points", object(cat(points, chunk(0x4120, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0}))),
       CHUNKS_BAD_POINT},
      {"an unterminated name", chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::vector<uint8_t>(70, 'x')))),
       CHUNKS_BAD_NAME},
  };
  // Keyframer nodes: an id and a header naming the parent.
  auto node = [&](int id, int parent) {
    std::vector<uint8_t> hdr = {'N', 0, 0, 0, 0, 0, uint8_t(parent), uint8_t(parent >> 8)};
    return chunk(0xB002, cat(chunk(0xB030, {uint8_t(id), uint8_t(id >> 8)}), chunk(0xB010, hdr)));
  };
  auto keyframes = [&](std::vector<uint8_t> nodes) { return chunk(0x4D4D, chunk(0xB000, nodes)); };
  struct Case more[] = {
      {"a parent read first", keyframes(cat(node(1, 0xFFFF), node(2, 1))), CHUNKS_OK},
      {"its own parent", keyframes(node(3, 3)), CHUNKS_BAD_NODE},
      {"a parent read later", keyframes(cat(node(2, 1), node(1, 0xFFFF))), CHUNKS_BAD_NODE},
      {"two nodes of one id", keyframes(cat(node(1, 0xFFFF), node(1, 0xFFFF))), CHUNKS_BAD_NODE},
      {"no id", keyframes(chunk(0xB002, {})), CHUNKS_BAD_NODE},
      {"no header", keyframes(chunk(0xB002, chunk(0xB030, {4, 0}))), CHUNKS_BAD_NODE},
  };
  // Animation tracks in a node: a header with the key count, then each key
  // (frame, flags, a number per spline setting flagged, the value).
  auto tracked = [&](uint16_t track, std::vector<uint8_t> keys) {
    std::vector<uint8_t> hdr = {'N', 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return keyframes(chunk(0xB002, cat(cat(chunk(0xB030, {1, 0}), chunk(0xB010, hdr)), chunk(track, keys))));
  };
  auto header = [&](int keys) {
    std::vector<uint8_t> h(10, 0);
    for (int i = 0; i < 4; i++)
      h.push_back(uint8_t(uint32_t(keys) >> (8 * i)));
    return h;
  };
  std::vector<uint8_t> positionKey = cat({5, 0, 0, 0, 0x11, 0}, std::vector<uint8_t>(8 + 12, 0));
  std::vector<uint8_t> morphKey = {0, 0, 0, 0, 0, 0, 'O', 'B', 'J', 0};
  auto name = [&](uint16_t id, size_t before, size_t length) {
    std::vector<uint8_t> n(before, 0);
    n.insert(n.end(), length, 'x');
    n.push_back(0);
    return chunk(0x4D4D, chunk(0x3D3D, chunk(0xAFFF, chunk(id, n))));
  };
  auto materials = [&](int n) {
    std::vector<uint8_t> all;
    for (int i = 0; i < n; i++)
      all = cat(all, chunk(0xAFFF, chunk(0xA000, {'M', 0})));
    return chunk(0x4D4D, chunk(0x3D3D, all));
  };
  struct Case tracks[] = {
      {"a key as its flags say", tracked(0xB020, cat(header(1), positionKey)), CHUNKS_OK},
      {"keys past the track", tracked(0xB020, cat(header(2), positionKey)), CHUNKS_BAD_COUNT},
      {"a negative key count", tracked(0xB020, header(-1)), CHUNKS_BAD_COUNT},
      {"more keys than a track may have",
       tracked(0xB029, cat(header(2049), std::vector<uint8_t>(6 * 2049, 0))), CHUNKS_TOO_MANY},
      {"a morph key naming an object", tracked(0xB026, cat(header(1), morphKey)), CHUNKS_OK},
      {"a morph name too long for lib3ds",
       tracked(0xB026, cat(header(1), cat({0, 0, 0, 0, 0, 0}, std::vector<uint8_t>(11, 'x')))),
       CHUNKS_BAD_NAME},
      {"a material name of 63 letters", name(0xA000, 0, 63), CHUNKS_OK},
      {"a material name of 64 letters", name(0xA000, 0, 64), CHUNKS_BAD_NAME},
      {"a keyframer scene name of 13 letters",
       chunk(0x4D4D,
             chunk(0xB000, chunk(0xB00A, cat({5, 0}, cat(std::vector<uint8_t>(13, 'k'), {0, 0, 0, 0, 0}))))),
       CHUNKS_BAD_NAME},
      {"as many materials as a scene may have", materials(1024), CHUNKS_OK},
      {"one material more", materials(1025), CHUNKS_TOO_MANY},
      {"a spotlight shorter than its fixed part",
       chunk(0x4D4D,
             chunk(0x3D3D,
                   chunk(0x4000,
                         cat({'L', 0}, chunk(0x4600, cat(std::vector<uint8_t>(12, 0),
                                                         chunk(0x4610, std::vector<uint8_t>(19, 0)))))))),
       CHUNKS_BAD_COUNT},
      {"a project file's scene inside a scene", chunk(0x3D3D, {}), CHUNKS_NOT_3DS},
  };
  for (const Case &c : more)
    EXPECT_EQ(check3dsChunks(c.bytes.data(), c.bytes.size()), c.status) << c.what;
  for (const Case &c : cases)
    EXPECT_EQ(check3dsChunks(c.bytes.data(), c.bytes.size()), c.status) << c.what;
  for (const Case &c : tracks)
    EXPECT_EQ(check3dsChunks(c.bytes.data(), c.bytes.size()), c.status) << c.what;
  std::vector<uint8_t> deep = chunk(0x3D3D, {});
  for (int i = 0; i < 40; i++)
    deep = chunk(0x3D3D, deep);
  deep = chunk(0x4D4D, deep);
  EXPECT_EQ(check3dsChunks(deep.data(), deep.size()), CHUNKS_TOO_DEEP);
  std::vector<uint8_t> huge(SCENE_3DS_MAX_BYTES + 1, 0);
  EXPECT_EQ(check3dsChunks(huge.data(), huge.size()), CHUNKS_TOO_LARGE);

  // Sound chunks lib3ds still reads past the end of the file (a version
  // number without its bytes, last): refused after lib3ds read it.
  std::vector<uint8_t> shortVersion = chunk(0x4D4D, cat(chunk(0x3D3D, {}), chunk(0x0002, {})));
  ASSERT_EQ(check3dsChunks(shortVersion.data(), shortVersion.size()), CHUNKS_OK);
  Chunk3dsStatus status;
  EXPECT_EQ(read3dsBytes(shortVersion.data(), shortVersion.size(), &status), nullptr);
  EXPECT_EQ(status, CHUNKS_READ_PAST_END);
}

// With QUORVEL_CORPUS_DIR set, writes the fuzz seeds there.
TEST(Scene3dsCorpus, WritesTheSeedsWhenAsked) {
  const char *dir = std::getenv("QUORVEL_CORPUS_DIR");
  if (!dir)
    GTEST_SKIP() << "QUORVEL_CORPUS_DIR not set";
  std::string d = std::string(dir) + "/";
  EXPECT_TRUE(writeScene(twoMeshScene("wood.png"), d + "two_meshes.3ds"));
  WrittenScene noNodes = twoMeshScene("");
  noNodes.nodes.clear();
  EXPECT_TRUE(writeScene(noNodes, d + "no_nodes.3ds"));
  WrittenScene grid;
  grid.materials.push_back({"Felt", {0, 0.2f, 0}, {0, 0.6f, 0}, 0, false, false, ""});
  grid.meshes.push_back(gridMesh("Felt", 3, "Felt"));
  grid.nodes = {"Felt"};
  EXPECT_TRUE(writeScene(grid, d + "grid.3ds"));
  WrittenScene every = twoMeshScene("wood.png");
  every.everyKindOfChunk = true;
  EXPECT_TRUE(writeScene(every, d + "every_chunk.3ds"));
}

}  // namespace
