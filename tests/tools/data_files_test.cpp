// Every generated file through the readers the game uses: our PNG decoder
// (checked against SDL_image), lib3ds, SDL_mixer; the texts in their
// formats; and the generator giving the same bytes twice.
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cmath>
#include <set>

#include "data_set.h"
#include "render/image/png_decode.h"

namespace {

// The size test comes first, since the subtraction would wrap round for a string shorter than the
// tail.
bool endsWith(const std::string &s, const std::string &tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The second run also makes the folders above its own.
TEST(DataSet, TwoRunsGiveTheSameBytes) {
  ASSERT_FALSE(dataDir().empty());
  std::string again = generateInto("a/new/folder/data");
  ASSERT_FALSE(again.empty());
  std::vector<std::string> first = listFiles(dataDir()), second = listFiles(again);
  // Comparing the lists catches a file that only the second run made, which the loop over the
  // first list would miss.
  EXPECT_EQ(first, second);
  for (const std::string &f : first) {
    // Compared inside EXPECT_TRUE, so a failure prints the file's name and not two binary
    // contents.
    EXPECT_TRUE(readFile(dataDir() + "/" + f) == readFile(again + "/" + f)) << f << " differs between runs";
  }
}

TEST(DataSet, HoldsEveryFileTheGameOpens) {
  // A file that exists but is empty fails as well, since the check is on the content.
  std::vector<std::string> needed = {
      "config.ini",   "font.ttf",      "menu.lub",      "menu.txt",       "rules.txt",       "pentals.png",
      "cursor.png",   "decor.3ds",     "dice.3ds",      "background.3ds", "music.mod",       "dice.wav",
      "logo/env.png", "logo/env1.png", "logo/env2.png", "logo/light.png", "logo/thunder.png"};
  for (int v = 1; v <= 6; v++) {
    needed.push_back("int_" + std::to_string(v) + ".png");
    needed.push_back(std::to_string(v) + ".png");
  }
  // Numbers below ten get a leading zero: perso01 to perso09, then perso10.
  for (int i = 1; i <= 10; i++)
    needed.push_back(std::string("perso") + (i < 10 ? "0" : "") + std::to_string(i) + ".png");
  for (const std::string &f : needed) {
    EXPECT_FALSE(readFile(dataDir() + "/" + f).empty()) << f;
  }
  // The rules screen's path with a capital D reaches the same file.
  EXPECT_EQ(readFile(dataDir() + "/../Data/rules.txt"), readFile(dataDir() + "/rules.txt"));
}

TEST(DataSet, ConfigurationHoldsTheDefaults) {
  // Compared byte for byte, so the order of the keys, the bare LF endings and the final newline
  // all count.
  EXPECT_EQ(readFile(dataDir() + "/config.ini"),
            "*SCREEN_X 800\n*SCREEN_Y 600\n*MUSIC 1\n*SOUND 1\n*NBPLAYER 2\n*COEFF 0\n*NBCOLUMN 2\n"
            "*IDCOL1 0\n*IDCOL2 0\n*IDCOL3 0\n*IDCOL4 0\n*IDCOL5 0\n"
            "*CTRL_1 0\n*CTRL_2 1\n*CTRL_3 1\n*CTRL_4 1\n*CTRL_5 1\n*CTRL_6 1\n");
}

// UTF-16LE with a mark, every line ended by CR LF, no lone CR or LF.
void expectUtf16Lines(const std::string &bytes, const std::string &name) {
  // The checks that follow index bytes 0 and 1 and then read in pairs, so a short or odd file must
  // stop here. ASSERT leaves only this helper; the calling test goes on to its next file.
  ASSERT_GE(bytes.size(), 2u) << name;
  ASSERT_EQ(bytes.size() % 2, 0u) << name;
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xff) << name;
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xfe) << name;
  std::u16string u;
  // Joins the low byte first: 0x0d 0x00 becomes 0x000d. The casts to uint8_t matter where char is
  // signed, as a byte of 0x80 or more would otherwise spread its sign over the upper bits.
  for (size_t i = 2; i < bytes.size(); i += 2)
    u.push_back(
        static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  ASSERT_GE(u.size(), 2u);
  EXPECT_EQ(u.substr(u.size() - 2), u"\r\n") << name;
  // Checks both directions, since a CR without its LF and an LF without its CR are separate
  // mistakes.
  for (size_t i = 0; i < u.size(); i++) {
    if (u[i] == u'\r') {
      EXPECT_TRUE(i + 1 < u.size() && u[i + 1] == u'\n') << name << " unit " << i;
    }
    if (u[i] == u'\n') {
      EXPECT_TRUE(i > 0 && u[i - 1] == u'\r') << name << " unit " << i;
    }
  }
}

TEST(DataSet, TextFilesAreUtf16WithCrLf) {
  expectUtf16Lines(readFile(dataDir() + "/menu.txt"), "menu.txt");
  expectUtf16Lines(readFile(dataDir() + "/rules.txt"), "rules.txt");
}

// The colour type byte of a PNG header.
int pngColourType(const std::string &bytes) {
  // Byte 25 follows from the PNG layout: 8 bytes of signature, 8 of chunk length and type, 4 each
  // for width and height, 1 for bit depth. Too short a file gives -1, which is no colour type.
  return bytes.size() > 25 ? static_cast<uint8_t>(bytes[25]) : -1;
}

TEST(DataSet, EveryPictureDecodesAndAgreesWithSdlImage) {
  std::set<int> types;
  int pictures = 0;
  for (const std::string &f : listFiles(dataDir())) {
    if (!endsWith(f, ".png"))
      continue;
    pictures++;
    std::string path = dataDir() + "/" + f;
    types.insert(pngColourType(readFile(path)));
    PngImage image;
    std::string error;
    ASSERT_EQ(loadPng(path.c_str(), &image, PNG_ALPHA_OPAQUE, &error), 0) << error;
    SDL_Surface *s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr) << f << ": " << IMG_GetError();
    EXPECT_EQ(image.width, s->w) << f;
    EXPECT_EQ(image.height, s->h) << f;
    SDL_LockSurface(s);
    // Differences are counted and checked once per picture, so a wrong picture gives one message
    // and not one for each pixel.
    int mismatches = 0;
    // Bounded by both sizes, because the EXPECTs above do not stop the test when the sizes differ.
    for (int y = 0; y < s->h && y < image.height; y++)
      for (int x = 0; x < s->w && x < image.width; x++) {
        // Rows are found through pitch, as SDL may pad them beyond width times bytes per pixel.
        const uint8_t *row = static_cast<const uint8_t *>(s->pixels) + y * s->pitch;
        // Collects the pixel's bytes lowest first, whatever their number. For a palette picture p
        // is the index, and SDL_GetRGBA turns it into a colour.
        uint32_t p = 0;
        for (int b = 0; b < s->format->BytesPerPixel; b++)
          p |= static_cast<uint32_t>(row[x * s->format->BytesPerPixel + b]) << (8 * b);
        uint8_t r, g, b, a;
        SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
        // A grey image has one byte per pixel, the others four. For pictures without alpha SDL
        // reports 255, so our decoder must give 255 too.
        const uint8_t *mine =
            image.grey ? &image.pixels[y * image.width + x] : &image.pixels[(y * image.width + x) * 4];
        bool same =
            image.grey ? mine[0] == r : (mine[0] == r && mine[1] == g && mine[2] == b && mine[3] == a);
        mismatches += same ? 0 : 1;
      }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    // The pixels belong to the caller after loadPng and are released with free.
    free(image.pixels);
    EXPECT_EQ(mismatches, 0) << f;
  }
  EXPECT_GT(pictures, 40);
  // The set must match exactly, so a picture of another colour type, such as 4, fails just as a
  // missing type does.
  EXPECT_EQ(types, (std::set<int>{0, 2, 3, 6})) << "grey, RGB, palette and RGBA pictures are all used";
}

TEST(DataSet, PicturesHaveTheSizesTheirReadersNeed) {
  // Returns the bytes per pixel, or -1 with w and h left unchanged when the picture does not load.
  auto size = [](const std::string &f, int &w, int &h) {
    SDL_Surface *s = IMG_Load((dataDir() + "/" + f).c_str());
    if (!s)
      return -1;
    w = s->w;
    h = s->h;
    int bytes = s->format->BytesPerPixel;
    SDL_FreeSurface(s);
    return bytes;
  };
  // The zeros make the size checks fail if pentals.png does not load.
  int w = 0, h = 0;
  size("pentals.png", w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  // Intro textures and the textures of the 3DS scenes are read through
  // SDL_image as square 24- or 32-bit pictures.
  for (const char *f : {"logo/env.png", "logo/env1.png", "logo/env2.png", "logo/light.png",
                        "logo/thunder.png", "felt.png", "wood.png", "dice.png", "sky.png"}) {
    int bytes = size(f, w, h);
    // Also catches a failed load: w and h would then still hold the previous picture's square size
    // and pass the next check.
    EXPECT_TRUE(bytes == 3 || bytes == 4) << f;
    EXPECT_EQ(w, h) << f;
  }
  // Ten different portraits.
  std::set<std::string> portraits;
  // Equal files fall together in the set, so a repeated portrait brings the count below ten.
  for (int i = 1; i <= 10; i++)
    portraits.insert(readFile(dataDir() + "/perso" + (i < 10 ? "0" : "") + std::to_string(i) + ".png"));
  EXPECT_EQ(portraits.size(), 10u);
}

// The cursor is drawn blended from a texture with alpha, which the game
// makes only from an RGBA picture: around the arrow it is transparent (and
// black, so a black key gives the same picture), the arrow itself opaque.
TEST(DataSet, TheCursorIsTransparentAroundItsArrow) {
  PngImage image;
  std::string error;
  ASSERT_EQ(loadPng((dataDir() + "/cursor.png").c_str(), &image, PNG_ALPHA_BLACK_KEY, &error), 0) << error;
  EXPECT_EQ(image.hasAlpha, 1);
  // The loop steps four bytes per pixel, which would run past the end of a grey image.
  ASSERT_EQ(image.grey, 0);
  int clear = 0, opaque = 0;
  for (int i = 0; i < image.width * image.height; i++) {
    const uint8_t *p = &image.pixels[i * 4];
    // Near-black counts as the key, not just pure black: the sum of the three channels must be
    // below 10.
    if (p[0] + p[1] + p[2] < 10) {
      EXPECT_EQ(p[3], 0) << "black key pixel " << i % image.width << "," << i / image.width;
    }
    // Pixels with partial alpha fall in neither count.
    clear += p[3] == 0 ? 1 : 0;
    opaque += p[3] == 255 ? 1 : 0;
  }
  // Corners outside the arrow, the arrow's head just inside its tip.
  const int w = image.width, h = image.height;
  // These are the top right, bottom left and bottom right pixels. The top left is left out because
  // the arrow's tip lies there.
  for (int corner : {w - 1, (h - 1) * w, h * w - 1})
    EXPECT_EQ(image.pixels[corner * 4 + 3], 0) << corner;
  // Column 5 of row 14, and byte 3 of the pixel is its alpha.
  EXPECT_EQ(image.pixels[(14 * w + 5) * 4 + 3], 255);
  EXPECT_GT(clear, w * h / 3);
  EXPECT_GT(opaque, w * h / 8);
  free(image.pixels);
}

// Game coordinates of a file point: the loaders read (x, y, z) as (x, z, -y).
void gamePoint(const float *p, float out[3]) {
  // (1, 2, 3) becomes (1, 3, -2), so the file's z is the game's height. This is a rotation without
  // mirroring, so the winding of faces is kept.
  out[0] = p[0];
  out[1] = p[2];
  out[2] = -p[1];
}

// Follows the next links only, so it lists top-level object nodes in file order and does not go
// down into children.
std::vector<std::string> nodeNames(Lib3dsFile *f) {
  std::vector<std::string> names;
  for (Lib3dsNode *n = f->nodes; n; n = n->next)
    if (n->type == LIB3DS_OBJECT_NODE)
      names.push_back(n->name);
  return names;
}

TEST(DataSet, EveryModelLoadsWithItsMeshesInOrder) {
  int models = 0;
  for (const std::string &f : listFiles(dataDir())) {
    if (!endsWith(f, ".3ds"))
      continue;
    models++;
    Lib3dsFile *file = lib3ds_file_load((dataDir() + "/" + f).c_str());
    ASSERT_NE(file, nullptr) << f;
    std::vector<std::string> names = nodeNames(file);
    ASSERT_FALSE(names.empty()) << f;
    for (const std::string &n : names) {
      Lib3dsMesh *mesh = lib3ds_file_mesh_by_name(file, n.c_str());
      // Nodes and meshes are tied by name alone, so a node without a mesh of the same name would
      // find nothing to draw.
      ASSERT_NE(mesh, nullptr) << f << ": " << n;
      EXPECT_EQ(mesh->texels, mesh->points) << f << ": one texture coordinate per point";
      for (Lib3dsDword i = 0; i < mesh->faces; i++)
        for (int k = 0; k < 3; k++) {
          // Every corner index must lie inside the point list, since it is used to index the
          // points directly.
          EXPECT_LT(mesh->faceL[i].points[k], mesh->points);
        }
      // Looks at the material of the first face only. A mesh without faces or without a material
      // name passes, and a named texture must be a non-empty file in the data folder.
      if (mesh->faces > 0 && mesh->faceL[0].material[0]) {
        Lib3dsMaterial *m = lib3ds_file_material_by_name(file, mesh->faceL[0].material);
        ASSERT_NE(m, nullptr) << f;
        if (m->texture1_map.name[0]) {
          EXPECT_FALSE(readFile(dataDir() + "/" + m->texture1_map.name).empty()) << m->texture1_map.name;
        }
      }
    }
    if (f == "decor.3ds") {
      // The vector comparison fixes the order too: surround comes before tabletop.
      EXPECT_EQ(names, (std::vector<std::string>{"surround", "tabletop"}));
    }
    lib3ds_file_free(file);
  }
  EXPECT_GT(models, 20);
}

TEST(DataSet, TheFeltLiesUnderTheDiceAndTheSkyInsideTheFarPlane) {
  Lib3dsFile *decor = lib3ds_file_load((dataDir() + "/decor.3ds").c_str());
  ASSERT_NE(decor, nullptr);
  Lib3dsMesh *felt = lib3ds_file_mesh_by_name(decor, "tabletop");
  ASSERT_NE(felt, nullptr);
  float reach = 0;
  for (Lib3dsDword i = 0; i < felt->points; i++) {
    float p[3];
    gamePoint(felt->pointL[i].pos, p);
    // Height is component 1 after the conversion, so this asks for a flat table at height zero.
    EXPECT_NEAR(p[1], 0.0f, 0.002f);
    // Keeps the largest horizontal distance from the centre; height is left out.
    reach = std::max(reach, std::sqrt(p[0] * p[0] + p[2] * p[2]));
  }
  // The dice are kept within sqrt(0.009) of the centre.
  EXPECT_GT(reach, std::sqrt(0.009f) + 0.005f);
  lib3ds_file_free(decor);

  Lib3dsFile *sky = lib3ds_file_load((dataDir() + "/background.3ds").c_str());
  ASSERT_NE(sky, nullptr);
  // Checks the first mesh of the file, point by point, so neither a near nor a far corner can slip
  // through.
  for (Lib3dsDword i = 0; i < sky->meshes->points; i++) {
    float p[3];
    gamePoint(sky->meshes->pointL[i].pos, p);
    float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    EXPECT_GT(r, 2.0f);
    EXPECT_LT(r, 900.0f);
  }
  lib3ds_file_free(sky);
}

// Which face a die shows on each side, read from the model: the texture
// cell under each face (cells of the 3 x 3 dice picture hold 1..6 in
// reading order) against the face's outward direction.
TEST(DataSet, TheDieShowsTheGamesFacesAndIsWoundForCulling) {
  Lib3dsFile *file = lib3ds_file_load((dataDir() + "/dice.3ds").c_str());
  ASSERT_NE(file, nullptr);
  Lib3dsMesh *die = lib3ds_file_mesh_by_name(file, nodeNames(file).at(0).c_str());
  ASSERT_NE(die, nullptr);
  // Two triangles for each of the six sides.
  ASSERT_EQ(die->faces, 12u);
  std::map<std::string, int> shown;
  for (Lib3dsDword f = 0; f < die->faces; f++) {
    float p[3][3], centre[3] = {0, 0, 0}, u = 0, t = 0;
    for (int k = 0; k < 3; k++) {
      int i = die->faceL[f].points[k];
      gamePoint(die->pointL[i].pos, p[k]);
      for (int a = 0; a < 3; a++) {
        // Every corner lies at plus or minus 0.005 on all three axes, which makes the die a cube
        // of edge 0.01 around the origin.
        EXPECT_NEAR(std::fabs(p[k][a]), 0.005f, 1e-6f);
        centre[a] += p[k][a] / 3;
      }
      // Averaging the three corners gives a point inside the triangle, away from the cell borders
      // on which the corners themselves may lie.
      u += die->texelL[i][0] / 3;
      t += -die->texelL[i][1] / 3;  // the loader reads v as -v
    }
    // The centre of a triangle on a cube's side is farthest out along that side's axis: 0.005
    // there, and about 0.0017 on the other two.
    int axis = 0;
    for (int a = 1; a < 3; a++)
      if (std::fabs(centre[a]) > std::fabs(centre[axis]))
        axis = a;
    std::string side = std::string(centre[axis] > 0 ? "+" : "-") + "XYZ"[axis];
    // For u = 0.78 and t = 0.44 the column is 2 and the row 1, so the value is 1 + 2 + 3 = 6.
    int value = 1 + static_cast<int>(u * 3) + 3 * static_cast<int>(t * 3);
    // Each side is met twice, once per triangle, and both must show the same cell.
    if (shown.count(side)) {
      EXPECT_EQ(shown[side], value) << side;
    }
    shown[side] = value;
    // Right-hand normal of the stored order points outwards.
    float e1[3], e2[3];
    for (int a = 0; a < 3; a++) {
      e1[a] = p[1][a] - p[0][a];
      e2[a] = p[2][a] - p[0][a];
    }
    // The cross product of the two edges. Its sign along the side's axis must match that of the
    // centre; swapping two corners of a face would turn it inwards.
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                  e1[0] * e2[1] - e1[1] * e2[0]};
    EXPECT_GT(n[axis] * centre[axis], 0) << side;
  }
  // Opposite sides add up to seven. The exact comparison also fails if a side is missing.
  EXPECT_EQ(shown,
            (std::map<std::string, int>{{"+Y", 1}, {"-Y", 6}, {"+X", 3}, {"-X", 4}, {"+Z", 5}, {"-Z", 2}}));
  lib3ds_file_free(file);
}

// Opens the mixer anew for each test and closes it afterwards, since SDL_mixer needs an open
// device to load sounds and music.
class Audio : public ::testing::Test {
protected:
  void SetUp() override {
    // Must come before SDL_Init, which picks the driver; the dummy one lets the tests run on a
    // machine without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024), 0) << Mix_GetError();
  }
  void TearDown() override {
    // The mixer is closed before SDL itself, the reverse of the opening order.
    Mix_CloseAudio();
    SDL_Quit();
  }
};

TEST_F(Audio, TheDiceSoundIsAShort16BitClick) {
  std::string wav = readFile(dataDir() + "/dice.wav");
  // A plain WAV header takes 44 bytes; the offsets below (24 for the rate, 34 for the bits, 40 for
  // the data size) hold for that layout.
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(static_cast<uint8_t>(wav[34]), 16) << "bits per sample";
  uint32_t rate = 0, data = 0;
  for (int i = 0; i < 4; i++) {
    rate |= static_cast<uint32_t>(static_cast<uint8_t>(wav[24 + i])) << (8 * i);
    data |= static_cast<uint32_t>(static_cast<uint8_t>(wav[40 + i])) << (8 * i);
  }
  // Counts two bytes per sample and one channel: 4410 bytes at 22050 Hz would last 0.1 s.
  double seconds = data / 2.0 / rate;
  EXPECT_GT(seconds, 0.05);
  EXPECT_LT(seconds, 0.5);
  Mix_Chunk *chunk = Mix_LoadWAV((dataDir() + "/dice.wav").c_str());
  ASSERT_NE(chunk, nullptr) << Mix_GetError();
  Mix_FreeChunk(chunk);
}

// Playing time of a module that keeps speed 6 and tempo 125: 0.12 s a row.
TEST_F(Audio, TheMusicIsAFourChannelModuleOfOverAMinuteThatPlays) {
  std::string mod = readFile(dataDir() + "/music.mod");
  // The header's parts add up to 1084: a 20-byte title, 31 samples of 30 bytes (up to 950), the
  // order count and one more byte, 128 orders (up to 1080) and the four-letter tag.
  ASSERT_GT(mod.size(), 1084u);
  EXPECT_EQ(mod.substr(1080, 4), "M.K.");
  int orders = static_cast<uint8_t>(mod[950]);
  // A pattern of 64 rows lasts 64 * 0.12 = 7.68 s, so at least 8 orders are needed (61.44 s).
  EXPECT_GE(orders * 64 * 0.12, 60.0);
  Mix_Music *music = Mix_LoadMUS((dataDir() + "/music.mod").c_str());
  ASSERT_NE(music, nullptr) << Mix_GetError();
  EXPECT_EQ(Mix_PlayMusic(music, -1), 0) << Mix_GetError();
  // A buffer of 1024 frames at 22050 Hz lasts about 46 ms, so the wait is a little longer than one
  // buffer before the music is asked whether it still plays.
  SDL_Delay(50);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  Mix_HaltMusic();
  Mix_FreeMusic(music);
}

}  // namespace
