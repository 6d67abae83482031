// The start-up intro drawn by OpenGL at 800 x 600 under an X server, with
// the intro's images written by the data generator and the scripted clock
// of the sequence tests (20 ms a frame), so every frame is the same each
// run. Frames at the start, middle and fade of the logo and of the title
// picture are checked by pixel regions and saved to the build folder's
// screenshots/ (intro_*.png) to be looked at.
#include "intro/logo_draw.h"
#include "intro/logo_intro.h"
#include "intro/logo_tubes.h"
#include "intro/title_picture.h"
#include "render/gfx/gl/gfx_gl_platform.h"
#include "render/image/png_decode.h"
#include "render/core/render_core.h"
#include "render/shots/project_pixel.h"
#include "render/shots/screenshot.h"

#include "gen/images.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const int W = 800, H = 600;
// One step of a 5-bit channel: the game asks for a 16-bit screen, and the
// tiles are 16-bit textures.
const int DEPTH_STEP = 9;

int64_t clockMs = 0;
int64_t scriptedClock() { return clockMs; }
int noEvents(SDL_Event *) { return 0; }

// The intro's images in a scratch folder (<folder>/data/...), written once
// and removed when the program ends.
struct ScratchFolder {
  std::string path;
  ~ScratchFolder() {
    if (path.rfind("/tmp/quorvel_intro_", 0) == 0)
      std::system(("rm -rf " + path).c_str());
  }
} scratch;

const std::string &imageFolder() {
  static const std::string folder = [] {
    char base[] = "/tmp/quorvel_intro_XXXXXX";
    if (!mkdtemp(base))
      return std::string();
    scratch.path = base;
    std::string dir = std::string(base) + "/data";
    if (mkdir(dir.c_str(), 0755) != 0 || mkdir((dir + "/logo").c_str(), 0755) != 0 || !writeImages(dir))
      return std::string();
    return std::string(base);
  }();
  return folder;
}

struct Picture {
  std::vector<uint8_t> rgba;  // top row first

  const uint8_t *at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * W + x) * 4]; }
  float luma(int x, int y) const {
    const uint8_t *p = at(x, y);
    return (p[0] + p[1] + p[2]) / 3.0f;
  }
  // Mean of each channel over a rectangle of pixels.
  void mean(int x0, int y0, int x1, int y1, float out[3]) const {
    double s[3] = {0, 0, 0};
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++, n++)
        for (int k = 0; k < 3; k++)
          s[k] += at(x, y)[k];
    for (int k = 0; k < 3; k++)
      out[k] = static_cast<float>(s[k] / n);
  }
};

class IntroScreens : public ::testing::Test {
protected:
  std::unique_ptr<GfxGlPlatform> platform = gfxCreateGlPlatform(false);
  RenderCore *renderer = nullptr;
  std::string cwd;

  // The renderer as the game sets it up before the intro, working in the
  // folder that holds the intro's images.
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    ASSERT_FALSE(imageFolder().empty()) << "the intro's images were not written";
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    cwd = here;
    renderer = new RenderCore(platform.get());
    renderer->stencilEnabled = 0;
    renderer->setState(STATE_RENDER_TARGETS, 0);
    renderer->setState(STATE_HARDWARE_VP, 0);
    if (renderer->setVideoMode(W, H, 1) == 0) {
      ASSERT_EQ(renderer->setVideoMode(W, H, 2), 1);
    }
    renderer->setupViewportMatrix();
    renderer->focalLength = 768.0f;
    renderer->nearPlane = 0.1f;
    renderer->farPlane = 50.0f;
    ASSERT_EQ(chdir(imageFolder().c_str()), 0);
  }

  void TearDown() override {
    if (!cwd.empty()) {
      EXPECT_EQ(chdir(cwd.c_str()), 0);
    }
    if (renderer) {
      renderer->releaseAll();
      delete renderer;
    }
    platform->closeWindow();
  }

  // The frame just presented. Mesa's software driver keeps the back
  // buffer through the swap (it copies it to the window), so it still
  // holds the frame; reading the window itself gives nothing under Xvfb.
  Picture shown() {
    Picture p;
    p.rgba = readBackBuffer(W, H);
    return p;
  }

  // The intro on this renderer, with the scripted clock at 0 and no
  // events.
  void startScripted(LogoIntro &intro) {
    intro.setRenderer(renderer);
    intro.timer.counter = scriptedClock;
    intro.timer.frequency = 1000;
    intro.pollEvent = noEvents;
    clockMs = 0;
    intro.timer.start();
  }

  void save(const Picture &p, const std::string &name) {
    EXPECT_TRUE(writeScreenshot(buildScreenshotPath(name), p.rgba, W, H)) << name;
  }
};

// The pixel a world point is drawn at with the view and projection the
// last frame was drawn with.
std::pair<float, float> toPixel(GfxDevice *device, Vector3 p) { return projectToPixel(device, p, W, H); }

// Where the logo's tube vertices that face the eye land on the screen.
std::vector<std::pair<int, int>> tubePixels(LogoIntro &intro, GfxDevice *device) {
  Matrix4 world;
  world.rotateEuler(0.0f, intro.animation.angle, 0.0f);
  const Vector3 eye(0.0f, 0.0f, intro.animation.eyeZ);
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < intro.tube->vertexCount; i++) {
    Vector3 p = intro.tube->vertices[i].position * world;
    Vector3 n = intro.tube->vertices[i].position + intro.tube->vertices[i].normal;
    n = n * world - p;
    if (n.dot(eye - p) <= 0.0f)
      continue;
    auto [fx, fy] = toPixel(device, p);
    int x = static_cast<int>(fx), y = static_cast<int>(fy);
    if (x >= 2 && y >= 2 && x < W - 2 && y < H - 2)
      out.emplace_back(x, y);
  }
  return out;
}

// Mean brightness at the tube pixels (3 x 3 around each) and over the
// pixels farther than 24 pixels from every one of them.
void tubeAndBackground(const Picture &p, const std::vector<std::pair<int, int>> &tube, float *onTube,
                       float *background) {
  std::vector<uint8_t> near(static_cast<size_t>(W) * H, 0);
  double sum = 0;
  int n = 0;
  for (auto [x, y] : tube) {
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++, n++)
        sum += p.luma(x + dx, y + dy);
    for (int dy = -24; dy <= 24; dy++)
      for (int dx = -24; dx <= 24; dx++) {
        int xx = x + dx, yy = y + dy;
        if (xx >= 0 && yy >= 0 && xx < W && yy < H)
          near[static_cast<size_t>(yy) * W + xx] = 1;
      }
  }
  *onTube = n ? static_cast<float>(sum / n) : -1.0f;
  double bg = 0;
  int m = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      if (!near[static_cast<size_t>(y) * W + x]) {
        bg += p.luma(x, y);
        m++;
      }
  *background = m ? static_cast<float>(bg / m) : -1.0f;
}

// The logo: the near glow over everything at the start; half-way the
// tubes bright with light shafts streaming from them; at the end of the
// turn the tubes alone on black but for the stars; the fade darkens the
// tube pixels by fade / 256; the last frame is black.
TEST_F(IntroScreens, LogoStartMiddleAndFade) {
  LogoIntro intro;
  startScripted(intro);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(intro.init());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every image and script loads";
  for (int t = 0; t < LOGO_TEXTURE_COUNT; t++)
    EXPECT_NE(intro.textures[t], -1) << LOGO_TEXTURE_PATHS[t];

  // Frames of 200 ms (the longest the clock gives) and 20 ms, so that
  // each picture is taken at an exact point of the sequence: the turn of
  // 720 degrees takes 5760 ms (one degree per 8 ms), the fade of 256
  // takes 2560 ms.
  int64_t elapsed = 0;
  bool finished = false;
  auto playUntil = [&](int64_t until) {
    while (elapsed < until && !finished) {
      int64_t step = until - elapsed >= 200 ? 200 : 20;
      clockMs += step;
      elapsed += step;
      finished = intro.frame() != 0;
    }
  };

  // The near glow fills the screen: a disc of radius 5 x intensity at
  // z = 0.5, its colour and alpha falling linearly from (I, I / 2) at its
  // centre to 0 at its rim, added as colour x alpha.
  playUntil(20);
  {
    Picture p = shown();
    save(p, "intro_logo_start");
    const float I = intro.animation.intensity, distance = 0.5f - intro.animation.eyeZ;
    struct Spot {
      int x, y;
    };
    for (Spot s : {Spot{400, 300}, Spot{20, 20}, Spot{780, 580}, Spot{600, 100}, Spot{400, 560}}) {
      float r = std::hypot(s.x - 400.0f, s.y - 300.0f) / intro.renderer->focalLength * distance;
      float f = 1.0f - r / (5.0f * I);
      float rgb[3];
      p.mean(s.x - 12, s.y - 12, s.x + 12, s.y + 12, rgb);
      for (int k = 0; k < 3; k++)
        EXPECT_NEAR(rgb[k], 255.0f * I * f * (I / 2) * f, 8.0f) << "glow at " << s.x << "," << s.y;
    }
  }

  float tubeAtTurnEnd = 0;
  for (int64_t at : {2880, 5760}) {
    playUntil(at);
    const bool middle = at == 2880;
    EXPECT_EQ(intro.animation.angle, middle ? 360.0f : 0.0f);
    Picture p = shown();
    save(p, middle ? "intro_logo_middle" : "intro_logo_turned");
    float onTube, background;
    tubeAndBackground(p, tubePixels(intro, renderer->device), &onTube, &background);
    EXPECT_GT(onTube, 60.0f) << "at " << at << " ms the tubes are bright";
    if (middle) {
      EXPECT_GT(background, 40.0f) << "light shafts stream out from the logo";
    } else {
      EXPECT_GT(onTube, 3.0f * background) << "the tubes alone on a dark ground";
      EXPECT_LT(background, 12.0f) << "nothing but stars around the logo";
      tubeAtTurnEnd = onTube;
      // Unturned, the logo is seen as its table of points draws it: x to
      // the right and y downwards (the pentagon's apex, at y = -0.645,
      // points up). Its tube pixels being bright, the picture follows.
      EXPECT_GT(toPixel(renderer->device, Vector3(1, 0, 0)).first,
                toPixel(renderer->device, Vector3(-1, 0, 0)).first);
      EXPECT_GT(toPixel(renderer->device, Vector3(0, 1, 0)).second,
                toPixel(renderer->device, Vector3(0, -1, 0)).second);
      EXPECT_LT(toPixel(renderer->device, Vector3(0, -0.645258f, 0)).second, H / 2.0f);
    }
  }

  playUntil(5760 + 1280);
  {
    EXPECT_EQ(intro.animation.fade, 128.0f);
    Picture p = shown();
    save(p, "intro_logo_fade");
    float onTube, background;
    tubeAndBackground(p, tubePixels(intro, renderer->device), &onTube, &background);
    EXPECT_NEAR(onTube / tubeAtTurnEnd, 0.5f, 0.08f) << "half-way through the fade";
  }

  // The frame that finds the fade at 0 reports the end.
  playUntil(5760 + 2560);
  EXPECT_FALSE(finished);
  EXPECT_EQ(intro.animation.fade, 0.0f);
  playUntil(5760 + 2580);
  EXPECT_TRUE(finished);
  Picture last = shown();
  save(last, "intro_logo_end");
  int brightest = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      brightest = std::max(brightest, static_cast<int>(last.luma(x, y)));
  EXPECT_LE(brightest, 2) << "the last frame is black";
  intro.cleanup();
}

// What drawing gives on black with the view of the logo's frame.
template <typename Draw> Picture onBlack(RenderCore *renderer, LogoIntro &intro, Draw draw) {
  renderer->beginFrame();
  renderer->setState(STATE_ZBUFFER, 1);
  renderer->clear();
  Matrix4 view;
  const Vector3 eye(0.0f, 0.0f, intro.animation.eyeZ);
  view.lookAt(eye, Vector3(0.0f, 0.0f, 0.0f) - eye, 0.0f);
  renderer->setPerspective();
  renderer->setViewMatrix(view);
  draw();
  renderer->endFrame();
  renderer->present();
  Picture p;
  p.rgba = readBackBuffer(W, H);
  return p;
}

// The bolts of a frame drawn as the logo draws them, alone on black, with
// the view of the logo's frame.
Picture boltsAlone(RenderCore *renderer, LogoIntro &intro, const LightningBolts &bolts) {
  LogoRandom random = intro.random;
  return onBlack(renderer, intro, [&] {
    drawBolts(renderer, &intro.batches, &intro.ribbon, bolts, intro.textures[LOGO_THUNDER], &random);
  });
}

// The lit pixels of a picture of bolts, leaving out the flares at their
// ends (discs of 0.1 around each end), which light pixels whatever the
// bolt's own picture is.
std::vector<std::pair<int, int>> boltPixels(const Picture &p, GfxDevice *device,
                                            const LightningBolts &bolts) {
  struct Disc {
    float x, y, r;
  };
  std::vector<Disc> flares;
  for (int i = 0; i < bolts.count; i++)
    for (Vector3 end : {bolts.bolts[i].end, bolts.bolts[i].start}) {
      auto [x, y] = toPixel(device, end);
      auto [rx, ry] = toPixel(device, end + Vector3(0.1f, 0.0f, 0.0f));
      flares.push_back({x, y, std::hypot(rx - x, ry - y) + 2.0f});
    }
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const uint8_t *c = p.at(x, y);
      if (std::max(c[0], std::max(c[1], c[2])) <= 24)
        continue;
      bool inFlare = false;
      for (const Disc &d : flares)
        inFlare = inFlare || std::hypot(x - d.x, y - d.y) < d.r;
      if (!inFlare)
        lit.emplace_back(x, y);
    }
  return lit;
}

// The lightning shows: half-way through the turn the live bolts light
// thousands of pixels besides their end flares, and one bolt drawn by
// itself is a line from end to end that zigzags well away from the
// straight one, as lightning does.
TEST_F(IntroScreens, BoltsAreJaggedLinesOfLight) {
  LogoIntro intro;
  startScripted(intro);
  ASSERT_TRUE(intro.init());
  ASSERT_NE(intro.textures[LOGO_THUNDER], -1);
  for (int64_t elapsed = 0; elapsed < 2880; elapsed += 20) {
    clockMs += 20;
    ASSERT_EQ(intro.frame(), 0);
  }
  ASSERT_GE(intro.bolts.count, 5);
  Picture all = boltsAlone(renderer, intro, intro.bolts);
  save(all, "intro_bolts");
  EXPECT_GT(boltPixels(all, renderer->device, intro.bolts).size(), 1000u) << intro.bolts.count << " bolts";

  LightningBolts one;
  const Vector3 start(-0.45f, -0.25f, 0.2f), end(0.45f, 0.2f, 0.2f);
  intro.random.seek(100);
  ASSERT_TRUE(one.add(end, start, intro.random));
  Picture single = boltsAlone(renderer, intro, one);
  save(single, "intro_bolt_single");
  std::vector<std::pair<int, int>> lit = boltPixels(single, renderer->device, one);
  auto [x0, y0] = toPixel(renderer->device, start);
  auto [x1, y1] = toPixel(renderer->device, end);
  const float length = std::hypot(x1 - x0, y1 - y0), ux = (x1 - x0) / length, uy = (y1 - y0) / length;
  // The ribbon is a ninetieth of the bolt's length wide on either side,
  // its bright core a pixel or two.
  const float halfWidth = length / 90.0f;
  ASSERT_GT(length, 300.0f);
  EXPECT_GT(lit.size(), size_t(length)) << "a line of light, not a few specks";
  bool reached[10] = {};
  float farthest = 0.0f;
  for (auto [x, y] : lit) {
    float along = (x - x0) * ux + (y - y0) * uy, across = std::fabs(-(x - x0) * uy + (y - y0) * ux);
    int tenth = static_cast<int>(along / length * 10.0f);
    if (tenth >= 0 && tenth < 10)
      reached[tenth] = true;
    farthest = std::max(farthest, across);
  }
  // The flares at the ends hide the first and last tenth.
  for (int t = 1; t < 9; t++)
    EXPECT_TRUE(reached[t]) << "nothing lit in tenth " << t << " of the way";
  EXPECT_GT(farthest, 4.0f * halfWidth) << "the bolt keeps to the straight line";
  EXPECT_LT(farthest, length / 3.0f) << "light far from the bolt";
  intro.cleanup();
}

// The logo's effects drawn one shape to a draw, as they were drawn before
// they were gathered into a few meshes: the reference picture.
void starsOneByOne(Renderer *renderer, RenderMesh *disc, LogoStars *stars, float h) {
  for (Vector3 &star : stars->positions) {
    float b = driftStar(&star, h);
    Vector4 colour;
    colour.set(0.8f * b, 0.9f * b, b, b);
    drawFlare(renderer, disc, colour, 0.01f, star);
  }
}

void boltsOneByOne(Renderer *renderer, RenderMesh *disc, MeshGeometry *ribbon, const LightningBolts &bolts,
                   TextureId thunder, LogoRandom *random) {
  renderer->setState(STATE_ZBUFFER, 0);
  for (int i = 0; i < bolts.count; i++) {
    const LightningBolt &bolt = bolts.bolts[i];
    renderer->bindTexture(thunder);
    renderer->setState(STATE_BLEND, 18);
    renderer->setWorldMatrix(Matrix4());
    setLookAtReference(0.0f, 0.0f, -1.0f);
    random->seek(bolt.randomIndex);
    buildBoltRibbon(ribbon, bolt.end, bolt.start, bolt.life, random);
    setLookAtReference(0.0f, -1.0f, 0.0f);
    for (int f = 0; f < LOGO_RIBBON_FACES && f < ribbon->faceCount; f++)
      renderer->drawTriangle(ribbon->faces[f]);
    Vector4 colour;
    colour.set(1.0f, 1.0f, 1.0f, bolt.life);
    drawFlare(renderer, disc, colour, 0.1f, bolt.end);
    drawFlare(renderer, disc, colour, 0.1f, bolt.start);
  }
  renderer->setState(STATE_ZBUFFER, 1);
}

// Two pictures agree over a rectangle: each channel's mean within half a
// level, and at most one pixel in a thousand off by more than a 5-bit step.
void expectSameRegion(const Picture &got, const Picture &want, int x0, int y0, int x1, int y1,
                      const char *region) {
  float g[3], w[3];
  got.mean(x0, y0, x1, y1, g);
  want.mean(x0, y0, x1, y1, w);
  for (int k = 0; k < 3; k++)
    EXPECT_NEAR(g[k], w[k], 0.5f) << region << " channel " << k;
  int off = 0, n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++, n++)
      for (int k = 0; k < 3; k++)
        if (std::abs(got.at(x, y)[k] - want.at(x, y)[k]) > DEPTH_STEP) {
          off++;
          break;
        }
  EXPECT_LE(off, n / 1000) << region << ": pixels that differ";
}

int litPixels(const Picture &p) {
  int n = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      n += p.luma(x, y) > 8.0f ? 1 : 0;
  return n;
}

// Half-way through the turn the star field and the bolts, each drawn in a
// few draws, give the picture they give drawn one star and one triangle at
// a time: over the whole frame, the middle where the stars crowd, and the
// box around the bolts.
TEST_F(IntroScreens, StarsAndBoltsInFewDrawsLookAsOneByOne) {
  LogoIntro intro;
  startScripted(intro);
  ASSERT_TRUE(intro.init());
  for (int64_t elapsed = 0; elapsed < 2880; elapsed += 20) {
    clockMs += 20;
    ASSERT_EQ(intro.frame(), 0);
  }
  ASSERT_GE(intro.bolts.count, 5);
  const float h = 10.0f;

  LogoStars batchedStars = intro.stars, referenceStars = intro.stars;
  Picture stars = onBlack(renderer, intro, [&] { drawStars(renderer, &intro.batches, &batchedStars, h); });
  Picture starsReference =
      onBlack(renderer, intro, [&] { starsOneByOne(renderer, &intro.flareDisc, &referenceStars, h); });
  save(stars, "intro_stars_batched");
  EXPECT_GT(litPixels(starsReference), 500) << "the reference shows the stars";
  expectSameRegion(stars, starsReference, 0, 0, W, H, "stars, whole frame");
  expectSameRegion(stars, starsReference, W / 4, H / 4, 3 * W / 4, 3 * H / 4, "stars, middle");

  LogoRandom batchedRandom = intro.random, referenceRandom = intro.random;
  Picture bolts = onBlack(renderer, intro, [&] {
    drawBolts(renderer, &intro.batches, &intro.ribbon, intro.bolts, intro.textures[LOGO_THUNDER],
              &batchedRandom);
  });
  Picture boltsReference = onBlack(renderer, intro, [&] {
    boltsOneByOne(renderer, &intro.flareDisc, &intro.ribbon, intro.bolts, intro.textures[LOGO_THUNDER],
                  &referenceRandom);
  });
  save(bolts, "intro_bolts_batched");
  save(boltsReference, "intro_bolts_reference");
  EXPECT_GT(litPixels(boltsReference), 1000) << "the reference shows the bolts";
  expectSameRegion(bolts, boltsReference, 0, 0, W, H, "bolts, whole frame");
  float x0 = W, y0 = H, x1 = 0, y1 = 0;
  for (int i = 0; i < intro.bolts.count; i++)
    for (Vector3 end : {intro.bolts.bolts[i].end, intro.bolts.bolts[i].start}) {
      auto [x, y] = toPixel(renderer->device, end);
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  auto clampX = [](float x) { return std::clamp(static_cast<int>(x), 0, W); };
  auto clampY = [](float y) { return std::clamp(static_cast<int>(y), 0, H); };
  expectSameRegion(bolts, boltsReference, clampX(x0), clampY(y0), clampX(x1 + 1), clampY(y1 + 1),
                   "bolts' box");
  intro.cleanup();
}

// The title picture as the game plays it (clear, frame, present): black at
// the first frame, the picture itself at full opacity, and at alpha a on
// the way in and out the picture drawn with colour a and blended by a, a
// x a of it on black; black again at the end.
TEST_F(IntroScreens, TitlePictureFadesFromBlackAndBack) {
  PngImage source;
  ASSERT_EQ(loadPng("data/pentals.png", &source, 0), 0);
  ASSERT_EQ(source.width, 800);
  ASSERT_EQ(source.height, 600);
  TitlePicture picture;
  TitlePictureState state;
  picture.setRenderer(renderer);
  picture.setTextureBase(900);
  // A display of 60 frames a second: the clock moves 1/60 s a frame.
  picture.timer.counter = scriptedClock;
  picture.timer.frequency = 60;
  clockMs = 0;
  picture.start(&state, 0, 0.01f, "data/pentals.png", 0);
  // Regions of the picture (tile corners included: tiles 256 wide).
  struct Region {
    int x0, y0, x1, y1;
  };
  const Region regions[] = {{0, 0, 800, 600},     {100, 100, 200, 180}, {240, 240, 272, 272},
                            {500, 300, 700, 420}, {740, 500, 800, 600}, {360, 20, 440, 120}};
  auto sourceMean = [&](const Region &r, float out[3]) {
    double s[3] = {0, 0, 0};
    for (int y = r.y0; y < r.y1; y++)
      for (int x = r.x0; x < r.x1; x++)
        for (int k = 0; k < 3; k++)
          s[k] += source.pixels[(static_cast<size_t>(y) * 800 + x) * 4 + k];
    for (int k = 0; k < 3; k++)
      out[k] = static_cast<float>(s[k] / ((r.x1 - r.x0) * (r.y1 - r.y0)));
  };
  int done = 0, frame = 0;
  while (!done && frame < 1000) {
    const float t = state.t;
    renderer->clear();
    clockMs += 1;
    done = picture.frame(&state);
    if (done)
      picture.freePixels(&state);
    renderer->present();
    frame++;
    const char *name = frame == 1     ? "intro_title_start"
                       : frame == 51  ? "intro_title_fade_in"
                       : frame == 151 ? "intro_title_full"
                       : frame == 251 ? "intro_title_fade_out"
                       : frame == 301 ? "intro_title_end"
                                      : nullptr;
    if (!name)
      continue;
    Picture p = shown();
    save(p, name);
    const float alpha = t <= 1 ? t : t <= 2 ? 1 : 3 - t;
    if (frame == 151) {
      // At the picture's own size the resampling is the identity: every
      // pixel is the file's, up to the colour depth, and none is flipped.
      int worst = 0;
      for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
          for (int k = 0; k < 3; k++) {
            // Pixel centres at whole coordinates sample the tile half a
            // texel up and left: each pixel lies within its 2 x 2
            // neighbourhood of the file, widened by the colour depth.
            int lo = 255, hi = 0;
            for (int dy = -1; dy <= 0; dy++)
              for (int dx = -1; dx <= 0; dx++) {
                int sx = std::max(0, x + dx), sy = std::max(0, y + dy);
                int v = source.pixels[(static_cast<size_t>(sy) * 800 + sx) * 4 + k];
                lo = std::min(lo, v), hi = std::max(hi, v);
              }
            int v = p.at(x, y)[k];
            worst = std::max(worst, std::max(lo - v, v - hi));
          }
      EXPECT_LE(worst, DEPTH_STEP) << "the full picture is the file, unmoved and unflipped";
    }
    for (const Region &r : regions) {
      float want[3], got[3];
      sourceMean(r, want);
      p.mean(r.x0, r.y0, r.x1, r.y1, got);
      for (int k = 0; k < 3; k++)
        EXPECT_NEAR(got[k], want[k] * alpha * alpha, DEPTH_STEP)
            << name << " (alpha " << alpha << ") region " << r.x0 << "," << r.y0 << " channel " << k;
    }
  }
  EXPECT_EQ(frame, 301);
  std::free(source.pixels);
}

}  // namespace
