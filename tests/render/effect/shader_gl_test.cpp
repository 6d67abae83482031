// The vs.1.1 and ps.1.4 translations run on Mesa against a CPU evaluation
// of the same instructions on random inputs: each input is drawn as one
// point on its own pixel, and the colour read back is the shader's output.
#include "render/effect/shader_asm.h"

#include "support/shader_eval.h"
#include "render/mesh/mesh_gl_fixture.h"

#include <cstring>
#include <random>

namespace {

// One shader body with the constants it needs. The code has no version line because the tests put
// it in front, and the vertex test adds a position mov as well.
struct ShaderCase {
  const char *what;
  const char *code;
  // Constants c[first .. first + n) as (x, y, z, w) rows.
  std::vector<std::vector<float>> constants;
  // Rows go to consecutive registers from here on, so the numbers in the code must match: with
  // first = 10, the fourth row is c13.
  int first;
};

class ShaderGl : public MeshGlFixture {
protected:
  // A fixed seed makes a failure repeatable. GoogleTest builds a new fixture for each test, so the
  // sequence restarts and one test's draws do not shift another's.
  std::mt19937 random{12345};
  uint32_t bits() { return static_cast<uint32_t>(random()); }
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }

  // Compiles a shader and reports a refusal with its source. EXPECT does not stop the test and the
  // result may then be null, so callers assert on it. The caller releases what it gets.
  GfxShader *make(bool pixel, const std::string &code, const std::vector<GfxShaderInput> &in) {
    GfxShader *s = nullptr;
    EXPECT_EQ(device->createShader(pixel, code.c_str(), in.data(), static_cast<int>(in.size()), &s), GFX_OK)
        << code;
    return s;
  }

  // Converts a colour as an 8-bit target does: clamped first, then rounded to the nearest step, so
  // 0.5 becomes 128 and 1.7 becomes 255.
  static int byte(float x) {
    x = std::min(1.0f, std::max(0.0f, x));
    return static_cast<int>(x * 255.0f + 0.5f);
  }

  // How far the read pixel is from the CPU colour, in 8-bit steps.
  static int distance(Pixel p, const Vec4 &want, int *alpha = nullptr) {
    (void)alpha;
    // The result is the largest difference over red, green and blue. A case has to bring what it
    // wants checked into those three, as the yzwx swizzle does with a w result.
    int d = std::abs(p.r - byte(want[0]));
    d = std::max(d, std::abs(p.g - byte(want[1])));
    return std::max(d, std::abs(p.b - byte(want[2])));
  }
};

// The layout is what the declared inputs describe: offsets 0, 12 and 24 in a vertex of 32 bytes.
// Moving a field means changing those offsets too.
struct ShaderVertex {
  float x, y, z;     // v0
  float nx, ny, nz;  // v3
  float u, v;        // v7
};

// The constants keep the colours mostly inside 0 to 1, since clamping would hide a difference.
// Adding 1 before rcp, rsq and log moves the input to 1 to 2, where log2 gives 0 to 1. For values
// below zero, log2 of 0.25 to 1 gives -2 to 0, and the factor -0.5 brings that to 1 to 0. In the
// relative case c10.x is 2, so c[a0.x + 11] is c13, the fourth row; the matrix at c20 begins with
// the eleventh.
const ShaderCase VERTEX_CASES[] = {
    {"m4x4 and mad",
     "m4x4 r0, v3, c10\nmad oD0, r0, c14, c15",
     {{0.1f, 0.2f, 0.05f, 0.2f},
      {0.2f, 0.1f, 0.2f, 0.1f},
      {0.15f, 0.05f, 0.1f, 0.2f},
      {0.1f, 0.2f, 0.2f, 0.1f},
      {0.5f, 0.6f, 0.7f, 1},
      {0.2f, 0.1f, 0.05f, 0}},
     10},
    {"dot products and arithmetic",
     "dp3 r0.x, v3, c10\ndp4 r0.y, v3, c11\nmul r0.z, v3.x, v3.y\nsub r0.w, c12.x, v3.z\n"
     "add r1, r0, c13\nmov oD0.xyz, r1.yzwx",
     {{0.3f, 0.2f, 0.1f, 0}, {0.2f, 0.2f, 0.2f, 0.1f}, {1, 0, 0, 0}, {0, 0.05f, 0, 0}},
     10},
    {"reciprocals, exponent and logarithm",
     "add r1, v3, c10\nrcp r0.x, r1.x\nrsq r0.y, r1.y\nlog r0.z, r1.z\nmov r4, -v3\n"
     "exp r2.w, r4.x\nmov r0.w, r2.w\nmov oD0, r0.xyzw",
     {{1, 1, 1, 1}},
     10},
    {"logarithm of values below zero",  // r1 in (-1, -0.25]
     "mad r1, v3, c10.x, c10.y\nlog r0.x, -r1.x\nlog r0.y, r1.y\nlog r0.z, r1\nmul oD0.xyz, r0, c10.z",
     {{-0.75f, -0.25f, -0.5f, 0}},
     10},
    {"comparisons, minimum, maximum, fraction",
     "min r0.x, v3.x, v3.y\nmax r0.y, v3.x, v3.y\nslt r0.z, v3.x, v3.y\n"
     "mad r1, v3, c11.x, c11.y\nadd r1, r1, c11.z\nfrc r2, r1\nmov oD0.xyz, r0\n"
     "sge r3.x, v3.z, c10.x\nmul oD0.w, r3.x, r2.x",
     {{0.5f, 0, 0, 0}, {0.8f, 0.1f, 2, 0}},
     10},
    {"lit and dst",
     "add r1.x, v3.x, c10.x\nmov r1.y, v3.y\nmov r1.w, c10.y\nlit r2, r1\n"
     "dst r3, v3, v3\nadd r4, r2.yzxw, r3.xyyy\nmul oD0, r4, c10.z",
     {{-0.5f, 2, 0.5f, 0}},
     10},
    {"partial exponent and logarithm",
     "mov r1, -v3\nexpp r2, r1.x\nadd r3, v3, c10\nlogp r4, r3.y\n"
     "mov r5.x, r2.y\nmul r5.y, r4.y, c10.z\nmul r5.z, r2.z, c10.w\nmov oD0, r5",
     {{1, 1, 0.5f, 1}},
     10},
    {"relative constants and m3x3",
     "mov a0.x, c10.x\nmov r0, c[a0.x + 11]\nm3x3 r1.xyz, v3, c20\nadd r1.xyz, r1, r0\n"
     "mov oD0.xyz, r1",
     {{2, 0, 0, 0},
      {0, 0, 0, 0},
      {0, 0, 0, 0},
      {0.1f, 0.2f, 0.3f, 0},
      {0, 0, 0, 0},
      {0, 0, 0, 0},
      {0, 0, 0, 0},
      {0, 0, 0, 0},
      {0, 0, 0, 0},
      {0, 0, 0, 0},
      {0.2f, 0.1f, 0.3f, 0},
      {0.3f, 0.2f, 0.1f, 0},
      {0.1f, 0.3f, 0.2f, 0}},
     10},
};

// Each random input goes to its own pixel of row r: the position input is
// that pixel's centre in clip space.
TEST_F(ShaderGl, VertexShadersAgreeWithTheCpu) {
  // Points per case, one to a pixel column, so the target must be at least this wide.
  const int N = 100;
  std::vector<GfxShaderInput> inputs(3);
  inputs[0].reg = 0, inputs[0].components = 3, inputs[0].offset = 0;
  inputs[1].reg = 3, inputs[1].components = 3, inputs[1].offset = 12;
  inputs[2].reg = 7, inputs[2].components = 2, inputs[2].offset = 24;
  renderer->beginFrame();
  renderer->clear();
  renderer->setState(STATE_TEXTURE, 0);
  device->setRenderState(GFX_RS_ZENABLE, 0);
  device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_TEX1);
  // Keeps the random vertices of each case, because the CPU pass comes after all the drawing and
  // must work on the same values.
  std::vector<std::vector<ShaderVertex>> drawn;
  int row = 0;
  for (const ShaderCase &c : VERTEX_CASES) {
    // The position mov is only for drawing. The CPU pass below parses the body without it, as it
    // compares nothing but the colour.
    std::string code = std::string("vs.1.1\nmov oPos, v0\n") + c.code;
    GfxShader *shader = make(false, code, inputs);
    ASSERT_NE(shader, nullptr) << c.what;
    for (size_t i = 0; i < c.constants.size(); i++)
      device->setShaderConstants(false, c.first + static_cast<int>(i), c.constants[i].data(), 1);
    std::vector<ShaderVertex> v(N);
    for (int i = 0; i < N; i++) {
      // Point i lies at 2i / W - 1, so the first is at -1 and each next one is a pixel, 2 / W, to
      // the right. Cases are two pixel rows apart, which leaves an empty row between them; the
      // read-back must use the same row * 2.
      v[static_cast<size_t>(i)] = {2.0f * static_cast<float>(i) / W - 1.0f,
                                   1.0f - 2.0f * static_cast<float>(row * 2) / H,
                                   0.5f,
                                   uniform(0, 1),
                                   uniform(0, 1),
                                   uniform(0, 1),
                                   uniform(0, 1),
                                   uniform(0, 1)};
    }
    device->setShader(false, shader);
    ASSERT_EQ(device->drawPrimitiveUP(GFX_PT_POINTLIST, N, v.data(), sizeof(ShaderVertex)), GFX_OK);
    // Unbinds before the release, so that the next case does not start with this shader still set.
    device->setShader(false, nullptr);
    shader->release();
    drawn.push_back(v);
    row++;
  }
  screenshot("vertex_shaders");
  // Rows are counted again from 0 in the same order, which pairs each case with its vertices and
  // its pixels.
  row = 0;
  for (const ShaderCase &c : VERTEX_CASES) {
    ShaderAssembly parsed;
    std::string error;
    ASSERT_TRUE(parseShaderAssembly(std::string("vs.1.1\n") + c.code, 1, &parsed, &error));
    int worst = 0;
    for (int i = 0; i < N; i++) {
      const ShaderVertex &in = drawn[static_cast<size_t>(row)][static_cast<size_t>(i)];
      // A new machine for each point, so temporaries and a0 left by one point cannot reach the
      // next.
      ShaderMachine m;
      for (size_t k = 0; k < c.constants.size(); k++)
        for (int j = 0; j < 4; j++)
          m.c[static_cast<size_t>(c.first) + k][j] = c.constants[k][static_cast<size_t>(j)];
      m.v[0] = ShaderMachine::all(0);
      m.v[3][0] = in.nx, m.v[3][1] = in.ny, m.v[3][2] = in.nz, m.v[3][3] = 1;
      m.v[7][0] = in.u, m.v[7][1] = in.v, m.v[7][3] = 1;
      // Several cases write only oD0.xyz; the w they leave alone stays at 1.
      m.oD[0] = ShaderMachine::all(1);
      m.run(parsed);
      worst = std::max(worst, distance(pixel(i, row * 2), m.oD[0]));
    }
    // Allows three 8-bit steps, about 0.012, for rounding to the target and for the lower
    // precision GL may use in functions such as log and exp.
    EXPECT_LE(worst, 3) << c.what;
    row++;
  }
  renderer->endFrame();
}

// Follows the order the vertex format fixes: transformed position with rhw, diffuse colour, then
// two coordinate pairs. The position is in pixels, not clip space.
struct PixelVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u0, v0, u1, v1;
};

const ShaderCase PIXEL_CASES[] = {
    {"texcrd and mad_d2", "texcrd r1.rgb, t0\nmad_d2 r0, r1, v0, c1", {{0.25f, 0.5f, 0.75f, 1}}, 1},
    {"texld and mul_x2", "texld r0, t0\nmul_x2 r0, r0, c2", {{0.5f, 0.3f, 0.4f, 1}}, 2},
    {"lrp of two coordinate sets", "texcrd r1.rgb, t0\ntexcrd r2.rgb, t1\nlrp r0, v0, r1, r2", {}, 0},
    {"cmp with bias and complement", "texcrd r1.rgb, t0\ncmp r0, r1_bias, v0, 1-v0", {}, 0},
    {"cnd and a defined constant", "def c3, 0.9, 0.1, 0.6, 1\ntexcrd r1.rgb, t0\ncnd r0, r1, c3, v0", {}, 0},
    {"dp3 of bx2 sources, saturated",
     "texcrd r1.rgb, t0\ndp3_sat r0, r1_bx2, v0_bx2\nmul r0.rgb, r0, c4\n+mov r0.a, v0.a",
     {{0.5f, 0.7f, 0.9f, 1}},
     4},
    {"sub of a negated source, quartered", "texcrd r1.rgb, t1\nsub_d4 r0, v0, -r1", {}, 0},
    // The second of the pair reads the alpha as it was before the first
    // wrote it: v0's (1), not c5's.
    {"co-issued pair reading what the first writes",
     "texcrd r1.rgb, t0\nmov r0, v0\nmov r0.a, c5\n+mul r0.rgb, r1, r0.a",
     {{0, 0, 0, 0.2f}},
     5},
};

// Pixel shaders on single pre-transformed points, their colours and
// coordinates random, with a point-sampled 4 x 4 texture on unit 0.
TEST_F(ShaderGl, PixelShadersAgreeWithTheCpu) {
  const int N = 100;
  // Sixteen texels in rows of four, with alpha forced to full. The CPU sampler below reads this
  // same array.
  uint32_t texels[16];
  for (uint32_t &t : texels)
    t = 0xff000000u | (bits() & 0xffffffu);
  GfxTexture *texture = nullptr;
  ASSERT_EQ(device->createTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
  GfxLockedRect lr;
  ASSERT_EQ(texture->lockRect(0, &lr), GFX_OK);
  // Copies all rows in one block, which relies on the locked rows being 16 bytes apart.
  std::memcpy(lr.bits, texels, sizeof texels);
  texture->unlockRect(0);
  renderer->beginFrame();
  renderer->clear();
  device->setTexture(0, texture);
  // The CPU sampler returns a single texel, so GL must not blend neighbours.
  device->setTextureStageState(0, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
  device->setTextureStageState(0, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
  device->setRenderState(GFX_RS_ZENABLE, 0);
  device->setVertexShader(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX2);
  std::vector<std::vector<PixelVertex>> drawn;
  int row = 0;
  for (const ShaderCase &c : PIXEL_CASES) {
    // A pixel shader declares no vertex inputs, hence the empty list.
    GfxShader *shader = make(true, std::string("ps.1.4\n") + c.code, {});
    ASSERT_NE(shader, nullptr) << c.what;
    for (size_t i = 0; i < c.constants.size(); i++)
      device->setShaderConstants(true, c.first + static_cast<int>(i), c.constants[i].data(), 1);
    std::vector<PixelVertex> v(N);
    for (int i = 0; i < N; i++) {
      // Texel centres, a little off, so point sampling is unambiguous.
      float u = (static_cast<float>(bits() % 4) + 0.5f + uniform(-0.3f, 0.3f)) / 4.0f;
      // Picks a texel from 0 to 3 and stays within 0.3 of its centre: texel 2 gives 0.55 to 0.7,
      // and times 4 that still floors to 2.
      float w = (static_cast<float>(bits() % 4) + 0.5f + uniform(-0.3f, 0.3f)) / 4.0f;
      // The position is given in pixels, so column i and row * 2 go in directly and match the
      // read-back.
      v[static_cast<size_t>(i)] = {static_cast<float>(i),
                                   static_cast<float>(row * 2),
                                   0.5f,
                                   1,
                                   0xff000000u | (bits() & 0xffffffu),
                                   u,
                                   w,
                                   uniform(0, 1),
                                   uniform(0, 1)};
    }
    device->setShader(true, shader);
    ASSERT_EQ(device->drawPrimitiveUP(GFX_PT_POINTLIST, N, v.data(), sizeof(PixelVertex)), GFX_OK);
    device->setShader(true, nullptr);
    shader->release();
    drawn.push_back(v);
    row++;
  }
  screenshot("pixel_shaders");
  // Alpha is the top byte and blue the lowest: 0xff804020 becomes about (0.50, 0.25, 0.13, 1).
  auto unpack = [](uint32_t argb) {
    Vec4 c;
    c[0] = static_cast<float>((argb >> 16) & 0xff) / 255.0f;
    c[1] = static_cast<float>((argb >> 8) & 0xff) / 255.0f;
    c[2] = static_cast<float>(argb & 0xff) / 255.0f;
    c[3] = static_cast<float>(argb >> 24) / 255.0f;
    return c;
  };
  row = 0;
  for (const ShaderCase &c : PIXEL_CASES) {
    ShaderAssembly parsed;
    std::string error;
    ASSERT_TRUE(parseShaderAssembly(std::string("ps.1.4\n") + c.code, 1, &parsed, &error)) << error;
    int worst = 0;
    for (int i = 0; i < N; i++) {
      const PixelVertex &in = drawn[static_cast<size_t>(row)][static_cast<size_t>(i)];
      ShaderMachine m;
      for (size_t k = 0; k < c.constants.size(); k++)
        for (int j = 0; j < 4; j++)
          m.c[static_cast<size_t>(c.first) + k][j] = c.constants[k][static_cast<size_t>(j)];
      m.v[0] = unpack(in.colour);
      // Only two coordinates are supplied; the third stays 0 and the fourth is 1.
      m.t[0][0] = in.u0, m.t[0][1] = in.v0, m.t[0][3] = 1;
      m.t[1][0] = in.u1, m.t[1][1] = in.v1, m.t[1][3] = 1;
      // The unit is ignored because only unit 0 has a texture. Masking with 3 wraps the coordinate
      // as a repeating texture does: 1.1 gives column 4, which becomes 0. Rows are four texels
      // long, as in the upload.
      m.sample = [&](int, float s, float t) {
        int x = static_cast<int>(std::floor(s * 4)) & 3, y = static_cast<int>(std::floor(t * 4)) & 3;
        return unpack(texels[y * 4 + x]);
      };
      m.run(parsed);
      // ps.1.4 has no output register of its own; what r0 holds at the end is the colour.
      worst = std::max(worst, distance(pixel(i, row * 2), m.r[0]));
    }
    EXPECT_LE(worst, 3) << c.what;
    row++;
  }
  // The device is made to let go of the texture before the test gives up its own reference.
  device->setTexture(0, nullptr);
  texture->release();
  renderer->endFrame();
}

}  // namespace

namespace {

// mov a0.x takes the x its source swizzle gives, as any mov: with
// c10 = (1, 2, 0, 3), a whole r0 picks c[1 + 11], r0.w c[3 + 11] and
// r0.yzwx c[2 + 11]. Each source colours one point, on Mesa and on the CPU.
TEST_F(ShaderGl, AddressRegisterTakesTheXOfItsSource) {
  // The row is the number of the constant register expected to colour the point, counted from c0,
  // so 10 is taken off to index the table.
  struct Case {
    const char *source;
    int row;
  };
  const Case cases[] = {{"r0", 12}, {"r0.w", 14}, {"r0.yzwx", 13}, {"c10", 12}};
  // Loaded into c10 to c14. The first row holds the indices, and the other four are distinct
  // colours, so a wrong index shows up as a wrong colour.
  const float rows[5][4] = {
      {1, 2, 0, 3}, {0, 0, 0, 1}, {0.8f, 0.2f, 0.1f, 1}, {0.1f, 0.7f, 0.3f, 1}, {0.2f, 0.3f, 0.9f, 1}};
  std::vector<GfxShaderInput> inputs(1);
  inputs[0].reg = 0, inputs[0].components = 3;
  renderer->beginFrame();
  renderer->clear();
  renderer->setState(STATE_TEXTURE, 0);
  device->setRenderState(GFX_RS_ZENABLE, 0);
  device->setVertexShader(GFX_FVF_XYZ);
  int n = 0;
  for (const Case &c : cases) {
    const std::string code =
        std::string("vs.1.1\nmov oPos, v0\nmov r0, c10\nmov a0.x, ") + c.source + "\nmov oD0, c[a0.x + 11]\n";
    GfxShader *shader = make(false, code, inputs);
    ASSERT_NE(shader, nullptr) << code;
    for (int i = 0; i < 5; i++)
      device->setShaderConstants(false, 10 + i, rows[i], 1);
    // Points stand four pixels apart on the top row: the second is at 8 / W - 1, which is read
    // back as pixel (4, 0).
    const float point[3] = {2.0f * 4.0f * static_cast<float>(n) / W - 1.0f, 1.0f, 0.5f};
    device->setShader(false, shader);
    ASSERT_EQ(device->drawPrimitiveUP(GFX_PT_POINTLIST, 1, point, sizeof point), GFX_OK);
    device->setShader(false, nullptr);
    shader->release();

    ShaderAssembly parsed;
    std::string error;
    ASSERT_TRUE(parseShaderAssembly(code, 1, &parsed, &error)) << error;
    ShaderMachine m;
    for (int i = 0; i < 5; i++)
      for (int k = 0; k < 4; k++)
        m.c[10 + i][k] = rows[i][k];
    m.run(parsed);
    Vec4 want;
    for (int k = 0; k < 4; k++)
      want[k] = rows[c.row - 10][k];
    for (int k = 0; k < 4; k++)
      EXPECT_EQ(m.oD[0][k], want[k]) << c.source << " on the CPU, component " << k;
    // The drawn colour has been rounded to 8 bits, so it gets a small tolerance.
    EXPECT_LE(distance(pixel(4 * n, 0), want), 2) << c.source << " drawn";
    n++;
  }
  renderer->endFrame();
}

// A vertex shader reading two streams: the quad of stream 0 on the left,
// that of stream 1 on the right, blended half-way by the shader, lands in
// the middle.
TEST_F(ShaderGl, TwoStreamsFeedTheirDeclaredInputs) {
  std::vector<GfxShaderInput> inputs(2);
  inputs[0].reg = 0, inputs[0].components = 3;
  inputs[1].stream = 1, inputs[1].reg = 1, inputs[1].components = 3;
  // Computes v0 + (v1 - v0) * c15, the midpoint when c15 is 0.5. Left edges at -1 and 0.5 meet at
  // -0.25, right edges at -0.5 and 1 at 0.25. The green constant also serves as position w, since
  // its y is 1.
  GfxShader *shader = make(false,
                           "vs.1.1\nadd r0.xyz, v1, -v0\nmad r0.xyz, r0, c15, v0\n"
                           "mov r0.w, c16.y\nmov oPos, r0\nmov oD0, c16\n",
                           inputs);
  ASSERT_NE(shader, nullptr);
  const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f}, colour[4] = {0, 1, 0, 1};
  device->setShaderConstants(false, 15, half, 1);
  device->setShaderConstants(false, 16, colour, 1);
  // Makes a buffer with one quad between two x positions. ASSERT_EQ returns from the function it
  // stands in, so the lambda has to return void.
  auto quad = [&](float x0, float x1, GfxVertexBuffer **out) {
    const float v[4][3] = {{x0, -0.25f, 0.5f}, {x1, -0.25f, 0.5f}, {x1, 0.25f, 0.5f}, {x0, 0.25f, 0.5f}};
    ASSERT_EQ(device->createVertexBuffer(sizeof v, 0, GFX_FVF_XYZ, GFX_POOL_MANAGED, out), GFX_OK);
    void *p = nullptr;
    (*out)->lock(0, 0, &p);
    std::memcpy(p, v, sizeof v);
    (*out)->unlock();
  };
  GfxVertexBuffer *left = nullptr, *right = nullptr;
  quad(-1.0f, -0.5f, &left);
  quad(0.5f, 1.0f, &right);
  GfxIndexBuffer *ib = nullptr;
  ASSERT_EQ(device->createIndexBuffer(12, 0, GFX_FMT_INDEX16, GFX_POOL_MANAGED, &ib), GFX_OK);
  void *p = nullptr;
  ib->lock(0, 0, &p);
  // Two triangles sharing the diagonal from corner 0 to corner 2; six 16-bit indices fill the 12
  // bytes.
  const uint16_t tri[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(p, tri, sizeof tri);
  ib->unlock();
  renderer->beginFrame();
  renderer->clear();
  renderer->setState(STATE_TEXTURE, 0);
  device->setRenderState(GFX_RS_ZENABLE, 0);
  // With culling off, the winding of the quads does not matter.
  device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
  device->setVertexShader(GFX_FVF_XYZ);
  // Each stream holds bare positions, three floats or 12 bytes a vertex, and the one index list
  // addresses both.
  device->setStreamSource(0, left, 12);
  device->setStreamSource(1, right, 12);
  device->setIndices(ib, 0);
  device->setShader(false, shader);
  ASSERT_EQ(device->drawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 4, 0, 2), GFX_OK);
  device->setShader(false, nullptr);
  device->setStreamSource(1, nullptr, 0);
  // The blend covers x from -0.25 to 0.25, around the middle of the target. W / 8 and 7W / 8 are x
  // = -0.75 and 0.75, the centres of the two source quads, and would turn green if the shader saw
  // only one stream.
  EXPECT_GT(pixel(W / 2, H / 2).g, 200) << "the blend of both quads";
  EXPECT_LT(pixel(W / 8, H / 2).g, 50) << "where stream 0 alone would be";
  EXPECT_LT(pixel(7 * W / 8, H / 2).g, 50) << "where stream 1 alone would be";
  renderer->endFrame();
  // Bindings are cleared before the buffers are released below.
  device->setStreamSource(0, nullptr, 0);
  device->setIndices(nullptr, 0);
  shader->release();
  left->release();
  right->release();
  ib->release();
}

}  // namespace
