// The bump and light-map effects of the group drawing, assembled once from
// shared pieces: B1 (fixed-function vertices, layout 7), B2 (the same with a
// vertex shader that greys the colour near the mesh's lights) and B3
// (layout 9: displacement, horizon maps and the tangent-space eye vector).
//
// Every first pass blends by the `transparent` parameter; a second pass
// draws over the first where its depth is equal and multiplies; the horizon
// passes of B3 darken with alpha. Textures: `lightmap` on coordinate set 0,
// `tex` on set 1, `vectors` (the tangent-space light direction, packed as
// 0.5 + 0.5 v) on set 2; `bump`, `displace` and `horizon` on the light-map
// coordinates.
//
// Without a vertex shader a stage reads the coordinate set its
// TexCoordIndex names. With one, each pass's shader writes to oTn the set
// that stage n reads, so the stages read their own number.
#include "render/mesh/engine_effects.h"

#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- stages

struct BumpStage {
  const char *texture;  // parameter name
  int set;              // coordinate set 0..2 of the mesh
  const char *colorOp, *colorArg2;
  const char *alphaOp, *alphaArg2;
};

bool mipmapped(const std::string &texture) {
  return texture == "lightmap" || texture == "bump" || texture == "displace" || texture == "horizon";
}

std::string stageLines(int n, const BumpStage &s, bool shaderCoordinates, bool pixelShader) {
  std::string i = "[" + std::to_string(n) + "]";
  std::string t = "    Texture" + i + " = <" + s.texture + ">;\n";
  t += "    TexCoordIndex" + i + " = " + std::to_string(shaderCoordinates ? n : s.set) + ";\n";
  t += "    AddressU" + i + " = Wrap;\n    AddressV" + i + " = Wrap;\n";
  t += "    MinFilter" + i + " = Linear;\n    MagFilter" + i + " = Linear;\n";
  t += "    MipFilter" + i + " = " + (mipmapped(s.texture) ? "Linear" : "None") + ";\n";
  if (pixelShader)
    return t;
  t += "    ColorOp" + i + " = " + s.colorOp + ";\n    ColorArg1" + i + " = Texture;\n";
  t += "    ColorArg2" + i + " = " + s.colorArg2 + ";\n";
  t += "    AlphaOp" + i + " = " + s.alphaOp + ";\n    AlphaArg1" + i + " = Texture;\n";
  t += "    AlphaArg2" + i + " = " + s.alphaArg2 + ";\n";
  return t;
}

const BumpStage LIGHTMAP_MODULATE = {"lightmap", 0, "Modulate", "Diffuse", "Modulate", "Diffuse"};
const BumpStage TEX_MODULATE = {"tex", 1, "Modulate", "Current", "Modulate", "Current"};
const BumpStage TEX_MODULATE2X = {"tex", 1, "Modulate2x", "Current", "Modulate", "Current"};
const BumpStage TEX_ALONE = {"tex", 1, "SelectArg1", "Current", "SelectArg1", "Current"};
const BumpStage VECTORS_ALONE = {"vectors", 2, "SelectArg1", "Diffuse", "SelectArg1", "Diffuse"};
const BumpStage BUMP_DOT = {"bump", 0, "DotProduct3", "Current", "SelectArg2", "Current"};
// Sampled by pixel shaders only: the operations are not written.
const BumpStage PS_LIGHTMAP = {"lightmap", 0, "", "", "", ""};
const BumpStage PS_TEX = {"tex", 1, "", "", "", ""};
const BumpStage PS_VECTORS = {"vectors", 2, "", "", "", ""};
const BumpStage PS_BUMP = {"bump", 0, "", "", "", ""};
const BumpStage PS_DISPLACE = {"displace", 0, "", "", "", ""};
const BumpStage PS_HORIZON = {"horizon", 0, "", "", "", ""};

// ---------------------------------------------------------------- pixel shaders

// colour = 2 x lightmap x tex x diffuse x d, alpha = (1 - lightmap alpha) x
// d, with d the dot product of the bump normal (sampled with the light-map
// coordinates) and the light direction of `vectors`.
const char *const PS_BUMP_LIGHT =
    "      ps.1.4\n"
    "      texld r0, t0\n"
    "      texld r1, t1\n"
    "      texld r2, t2\n"
    "      texld r3, t0\n"
    "      dp3 r4, r3_bx2, r2_bx2\n"
    "      mul r5.rgb, r0, r1\n"
    "      mul r5.rgb, r5, v0\n"
    "      mul_x2 r5.rgb, r5, r4\n"
    "      mul r5.a, 1-r0, r4\n"
    "      mov r0, r5\n";

// The light-map and bump coordinates moved along the tangent-space eye
// vector (t3) by (2 x height - 1) x 0.04, the height being the alpha of
// `displace` at the light-map coordinates; then the light as above from the
// moved samples. Stages: lightmap, tex, vectors, displace, bump.
std::string parallaxLight(bool highlight) {
  std::string s =
      "      ps.1.4\n"
      "      def c0, 0.04, 0.04, 0.0, 0.0\n"
      "      def c1, 0.25, 0.25, 0.25, 0.0\n"
      "      texld r1, t1\n"
      "      texld r2, t2\n"
      "      texld r3, t0\n"
      "      texcrd r5.xyz, t3\n"
      "      texcrd r4.xyz, t0\n"
      "      mul r5.xyz, r5, r3_bx2.a\n"
      "      mad r4.xyz, r5, c0, r4\n"
      "      phase\n"
      "      texld r0, r4\n"
      "      texld r4, r4\n";
  if (!highlight)
    return s +
           "      dp3 r3, r4_bx2, r2_bx2\n"
           "      mul r5.rgb, r0, r1\n"
           "      mul r5.rgb, r5, v0\n"
           "      mul_x2 r5.rgb, r5, r3\n"
           "      mul r5.a, 1-r0, r3\n"
           "      mov r0, r5\n";
  // The highlight: the bump normal towards the eye (t4), to the fourth
  // power, a quarter strong (c1's alpha 0 leaves the alpha as it is). The
  // alpha is co-issued with the colour so the phase keeps to the eight
  // arithmetic instructions of ps.1.4.
  return s +
         "      texcrd r3.xyz, t4\n"
         "      dp3_sat r5, r4_bx2, r3\n"
         "      mul r5, r5, r5\n"
         "      mul r5, r5, r5\n"
         "      dp3 r3, r4_bx2, r2_bx2\n"
         "      mul r2.rgb, r0, r1\n"
         "      +mul r2.a, 1-r0, r3\n"
         "      mul r2.rgb, r2, v0\n"
         "      mul_x2 r2.rgb, r2, r3\n"
         "      mad r0, r5, c1, r2\n";
}

// The horizon pass: the coordinates moved as above, `horizon` sampled
// there and compared channel by channel with the light direction (x, y of
// `vectors`) taken as (-x, -y, x, y); alpha 0.15 x the sum of 1 for each
// channel where the light is not below the horizon, else of (0, 0, 0.08, 0)'s
// component; colour (0, 0, 0.08). Stages: displace, horizon, vectors.
const char *const PS_HORIZON_SHADE =
    "      ps.1.4\n"
    "      def c0, 0.04, 0.04, 0.0, 0.0\n"
    "      def c1, 1.0, 1.0, 1.0, 1.0\n"
    "      def c2, 0.0, 0.0, 0.08, 0.0\n"
    "      def c3, 0.15, 0.15, 0.15, 0.15\n"
    "      def c4, -1.0, 0.0, 1.0, 0.0\n"
    "      def c5, 0.0, -1.0, 0.0, 1.0\n"
    "      texld r0, t0\n"
    "      texld r2, t2\n"
    "      texcrd r3.xyz, t3\n"
    "      texcrd r1.xyz, t0\n"
    "      mul r3.xyz, r3, r0_bx2.a\n"
    "      mad r1.xyz, r3, c0, r1\n"
    "      phase\n"
    "      texld r1, r1\n"
    "      mul r3, r2_bx2.r, c4\n"
    "      mad r3, r2_bx2.g, c5, r3\n"
    "      sub r3, r3, r1\n"
    "      cmp r3, r3, c1, c2\n"
    "      dp4 r3, r3, c3\n"
    "      mov r0.rgb, c2\n"
    "      mov r0.a, r3\n";

// ---------------------------------------------------------------- vertex shaders

// Constants: matWorld c0, matViewProj c4, vecLight1..3 c8..c10, vecVar1..3
// c11..c13, (1, 0, 1e-6, 0.975) c14; B3 also Eye c15, (-1, 0, 1, 0) c16,
// (1, -1, 0, 0) c17.
std::string vertexConstants(bool layout9) {
  std::string t =
      "    VertexShaderConstant4[0] = <matWorld>;\n"
      "    VertexShaderConstant4[4] = <matViewProj>;\n"
      "    VertexShaderConstant1[8] = <vecLight1>;\n"
      "    VertexShaderConstant1[9] = <vecLight2>;\n"
      "    VertexShaderConstant1[10] = <vecLight3>;\n"
      "    VertexShaderConstant1[11] = <vecVar1>;\n"
      "    VertexShaderConstant1[12] = <vecVar2>;\n"
      "    VertexShaderConstant1[13] = <vecVar3>;\n"
      "    VertexShaderConstant1[14] = { 1.0f, 0.0f, 0.000001f, 0.975f };\n";
  if (layout9)
    t += "    VertexShaderConstant1[15] = <Eye>;\n"
         "    VertexShaderConstant1[16] = { -1.0f, 0.0f, 1.0f, 0.0f };\n"
         "    VertexShaderConstant1[17] = { 1.0f, -1.0f, 0.0f, 0.0f };\n";
  return t;
}

// Position, colour and three coordinate sets (layout 7); position, normal,
// colour and four sets (layout 9).
const char *const DECL_LAYOUT7 =
    "decl { stream 0; float v0[3]; d3dcolor v5[1]; float v7[2]; float v8[2]; float v9[2]; }";
const char *const DECL_LAYOUT9 =
    "decl { stream 0; float v0[3]; float v3[3]; d3dcolor v5[1]; float v7[2]; float v8[2]; "
    "float v9[2]; float v10[2]; }";

// The grey colour 1 - (vecVar1 / d1 + vecVar2 / d2 + vecVar3 / d3), di the
// distance from the world position to light i (kept above zero), alpha 1.
const char *const VS_GREY =
    "      vs.1.1\n"
    "      m4x4 r0, v0, c0\n"
    "      m4x4 oPos, r0, c4\n"
    "      add r1.xyz, r0, -c8\n"
    "      dp3 r1.w, r1, r1\n"
    "      max r1.w, r1.w, c14.z\n"
    "      rsq r1.w, r1.w\n"
    "      mul r4.x, r1.w, c11.x\n"
    "      add r2.xyz, r0, -c9\n"
    "      dp3 r2.w, r2, r2\n"
    "      max r2.w, r2.w, c14.z\n"
    "      rsq r2.w, r2.w\n"
    "      mad r4.x, r2.w, c12.x, r4.x\n"
    "      add r3.xyz, r0, -c10\n"
    "      dp3 r3.w, r3, r3\n"
    "      max r3.w, r3.w, c14.z\n"
    "      rsq r3.w, r3.w\n"
    "      mad r4.x, r3.w, c13.x, r4.x\n"
    "      add oD0.xyz, c14.x, -r4.x\n"
    "      mov oD0.w, c14.x\n";

// The tangent-space eye vector of layout 9 as oT3: n the world normal,
// t = (0, -1, 0) x n, or (0, 0, -1) x n when n is within 0.025 of the
// vertical, b = n x t, e the unit vector to Eye; oT3 = (e.t u, -(e.b) v,
// -(e.b)) with (u, v) the fourth coordinate set. oT4 is the same basis's
// unit eye vector (e.t, -(e.b), e.n), for the highlight.
const char *const VS_EYE =
    "      m3x3 r5.xyz, v3, c0\n"
    "      dp3 r5.w, r5, r5\n"
    "      rsq r5.w, r5.w\n"
    "      mul r5.xyz, r5, r5.w\n"
    "      max r6.x, r5.y, -r5.y\n"
    "      sge r6.x, r6.x, c14.w\n"
    "      mul r7, r5.zyxw, c16\n"
    "      mul r8, r5.yxzw, c17\n"
    "      add r8, r8, -r7\n"
    "      mad r7, r8, r6.x, r7\n"
    "      mul r8.xyz, r5.yzxw, r7.zxyw\n"
    "      mad r8.xyz, -r5.zxyw, r7.yzxw, r8\n"
    "      add r9.xyz, c15, -r0\n"
    "      dp3 r9.w, r9, r9\n"
    "      rsq r9.w, r9.w\n"
    "      mul r9.xyz, r9, r9.w\n"
    "      dp3 r10.x, r9, r7\n"
    "      dp3 r10.y, r9, r8\n"
    "      mul oT3.x, r10.x, v10.x\n"
    "      mul oT3.y, -r10.y, v10.y\n"
    "      mov oT3.z, -r10.y\n"
    "      dp3 r11.z, r9, r5\n"
    "      mov r11.x, r10.x\n"
    "      mov r11.y, -r10.y\n"
    "      dp3 r11.w, r11, r11\n"
    "      rsq r11.w, r11.w\n"
    "      mul oT4.xyz, r11, r11.w\n";

// The vertex shader of a pass whose stage n reads coordinate set sets[n].
std::string vertexShader(bool layout9, const std::vector<int> &sets) {
  std::string code = VS_GREY;
  for (size_t n = 0; n < sets.size(); n++)
    code += "      mov oT" + std::to_string(n) + ".xy, v" + std::to_string(7 + sets[n]) + "\n";
  if (layout9)
    code += VS_EYE;
  return vertexConstants(layout9) + "    VertexShader =\n      " + (layout9 ? DECL_LAYOUT9 : DECL_LAYOUT7) +
         "\n      asm\n      {\n" + code + "      };\n";
}

// ---------------------------------------------------------------- passes

enum PassBlend {
  BLEND_FIRST,    // by `transparent`
  BLEND_SECOND,   // ZFunc Equal, DestColor / SrcColor
  BLEND_HORIZON,  // always on, SrcAlpha / InvSrcAlpha
};

struct BumpPass {
  std::vector<BumpStage> stages;
  std::string pixelShader;  // empty: fixed function
  PassBlend blend;
};

// Which vertex shader, if any, an effect's passes get.
enum VertexKind { VERTEX_NONE, VERTEX_LAYOUT7, VERTEX_LAYOUT9 };

std::string passText(const std::string &name, const BumpPass &p, VertexKind vertex) {
  bool shaded = !p.pixelShader.empty();
  std::string t = "  PASS " + name + "\n  {\n";
  if (vertex != VERTEX_NONE) {
    std::vector<int> sets;
    for (const BumpStage &s : p.stages)
      sets.push_back(s.set);
    // The pixel shaders read t0..t2 as the sets 0..2 (and t3, t4 as the eye
    // vectors), whatever their stages hold.
    if (shaded)
      sets = {0, 1, 2};
    t += vertexShader(vertex == VERTEX_LAYOUT9, sets);
  }
  for (size_t n = 0; n < p.stages.size(); n++)
    t += stageLines(static_cast<int>(n), p.stages[n], vertex != VERTEX_NONE && !shaded, shaded);
  if (!shaded) {
    std::string next = "[" + std::to_string(p.stages.size()) + "]";
    t += "    ColorOp" + next + " = Disable;\n    AlphaOp" + next + " = Disable;\n";
  } else {
    t += "    PixelShader =\n      asm\n      {\n" + p.pixelShader + "      };\n";
  }
  switch (p.blend) {
  case BLEND_FIRST:
    t += "    AlphaBlendEnable = <transparent>;\n";
    t += shaded ? "    SrcBlend = InvSrcAlpha;\n    DestBlend = SrcAlpha;\n"
                : "    SrcBlend = SrcAlpha;\n    DestBlend = InvSrcAlpha;\n";
    break;
  case BLEND_SECOND:
    t += "    ZFunc = Equal;\n    AlphaBlendEnable = True;\n"
         "    SrcBlend = DestColor;\n    DestBlend = SrcColor;\n";
    break;
  case BLEND_HORIZON:
    t += "    AlphaBlendEnable = True;\n    SrcBlend = SrcAlpha;\n    DestBlend = InvSrcAlpha;\n";
    break;
  }
  return t + "  }\n";
}

std::string techniqueText(const std::string &name, const std::vector<BumpPass> &passes, VertexKind vertex) {
  std::string t = "TECHNIQUE " + name + "\n{\n";
  for (size_t i = 0; i < passes.size(); i++)
    t += passText("P" + std::to_string(i), passes[i], vertex);
  return t + "}\n\n";
}

// The five techniques shared by B1 and B2 (and B3's T3 to T7).
std::vector<BumpPass> lightTechnique() {
  return {{{PS_LIGHTMAP, PS_TEX, PS_VECTORS, PS_BUMP}, PS_BUMP_LIGHT, BLEND_FIRST}};
}
std::vector<BumpPass> dotTechnique() {
  return {{{LIGHTMAP_MODULATE, TEX_MODULATE}, "", BLEND_FIRST},
          {{VECTORS_ALONE, BUMP_DOT}, "", BLEND_SECOND}};
}
std::vector<BumpPass> brightTechnique() { return {{{LIGHTMAP_MODULATE, TEX_MODULATE2X}, "", BLEND_FIRST}}; }
std::vector<BumpPass> plainTechnique() { return {{{LIGHTMAP_MODULATE, TEX_MODULATE}, "", BLEND_FIRST}}; }
std::vector<BumpPass> twoPassTechnique() {
  return {{{LIGHTMAP_MODULATE}, "", BLEND_FIRST}, {{TEX_ALONE}, "", BLEND_SECOND}};
}
std::vector<BumpPass> lightmapTechnique() { return {{{LIGHTMAP_MODULATE}, "", BLEND_FIRST}}; }

const char *const B1_PARAMETERS =
    "TEXTURE tex;\nTEXTURE lightmap;\nTEXTURE vectors;\nTEXTURE bump;\nDWORD transparent;\n"
    "MATRIX matWorld;\nMATRIX matViewProj;\n";
const char *const B2_PARAMETERS =
    "VECTOR vecLight1;\nVECTOR vecLight2;\nVECTOR vecLight3;\n"
    "VECTOR vecVar1;\nVECTOR vecVar2;\nVECTOR vecVar3;\n";

std::string lightMapText(VertexKind vertex) {
  std::string t = std::string(vertex == VERTEX_NONE ? "" : B2_PARAMETERS) + B1_PARAMETERS + "\n";
  t += techniqueText("T0", lightTechnique(), vertex);
  t += techniqueText("T1", dotTechnique(), vertex);
  t += techniqueText("T2", brightTechnique(), vertex);
  t += techniqueText("T3", twoPassTechnique(), vertex);
  t += techniqueText("T4", lightmapTechnique(), vertex);
  return t;
}

// B3's four pieces: the head (parameters and T0), T1, T2, T3 to T7.
std::vector<std::string> b3Pieces() {
  const std::vector<BumpStage> parallaxStages = {PS_LIGHTMAP, PS_TEX, PS_VECTORS, PS_DISPLACE, PS_BUMP};
  const BumpPass horizon = {{PS_DISPLACE, PS_HORIZON, PS_VECTORS}, PS_HORIZON_SHADE, BLEND_HORIZON};
  std::string head =
      std::string(B2_PARAMETERS) + B1_PARAMETERS + "TEXTURE displace;\nTEXTURE horizon;\nVECTOR Eye;\n\n";
  head += techniqueText("T0", {{parallaxStages, parallaxLight(true), BLEND_FIRST}, horizon}, VERTEX_LAYOUT9);
  std::string t1 =
      techniqueText("T1", {{parallaxStages, parallaxLight(false), BLEND_FIRST}, horizon}, VERTEX_LAYOUT9);
  std::string t2 = techniqueText("T2", {{parallaxStages, parallaxLight(false), BLEND_FIRST}}, VERTEX_LAYOUT9);
  std::string rest = techniqueText("T3", lightTechnique(), VERTEX_LAYOUT9) +
                     techniqueText("T4", dotTechnique(), VERTEX_LAYOUT9) +
                     techniqueText("T5", plainTechnique(), VERTEX_NONE) +
                     techniqueText("T6", twoPassTechnique(), VERTEX_NONE) +
                     techniqueText("T7", lightmapTechnique(), VERTEX_NONE);
  return {head, t1, t2, rest};
}

struct BumpTexts {
  std::string b1, b2, b3;
  std::vector<std::string> b3Pieces;
};

const BumpTexts &bumpTexts() {
  static const BumpTexts texts = [] {
    BumpTexts t;
    t.b1 = lightMapText(VERTEX_NONE);
    t.b2 = lightMapText(VERTEX_LAYOUT7);
    t.b3Pieces = b3Pieces();
    for (const std::string &piece : t.b3Pieces)
      t.b3 += piece;
    return t;
  }();
  return texts;
}

}  // namespace

const char *bumpEffectText(int index) {
  const BumpTexts &t = bumpTexts();
  switch (index) {
  case 0: return t.b1.c_str();
  case 1: return t.b2.c_str();
  case 2: return t.b3.c_str();
  default: return "";
  }
}

const char *bumpB3Piece(int piece) {
  const BumpTexts &t = bumpTexts();
  return piece >= 0 && piece < BUMP_B3_PIECES ? t.b3Pieces[static_cast<size_t>(piece)].c_str() : "";
}
