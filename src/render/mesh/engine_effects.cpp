// The built-in effect texts, assembled once from their shared pieces: the
// stage set-ups of the two-texture effects, the environment-mapping and
// shadow-volume shaders.
#include "render/mesh/engine_effects.h"

#include <string>

namespace {

// Wrap addressing and linear filtering on a stage, as every E and M text
// sets them.
std::string samplerLines(int stage) {
  std::string s = std::to_string(stage);
  return "    AddressU[" + s + "] = Wrap;\n    AddressV[" + s + "] = Wrap;\n    MinFilter[" + s +
         "] = Linear;\n    MagFilter[" + s + "] = Linear;\n";
}

std::string stageLines(int stage, const char *colorOp, const char *alphaOp, const char *arg2) {
  std::string s = std::to_string(stage);
  return "    ColorOp[" + s + "] = " + colorOp + ";\n    ColorArg1[" + s + "] = Texture;\n" +
         "    ColorArg2[" + s + "] = " + arg2 + ";\n    AlphaOp[" + s + "] = " + alphaOp +
         ";\n    AlphaArg1[" + s + "] = Texture;\n    AlphaArg2[" + s + "] = " + arg2 + ";\n";
}

struct MultiRow {
  const char *op0, *alpha0, *op1, *alpha1;  // technique T0
  const char *passOp;                       // T1 pass P0
  const char *src, *dest;                   // T1 pass P1 blending
};

const MultiRow MULTI_ROWS[4] = {
    {"Modulate", "Modulate", "Modulate", "Modulate", "Modulate", "DestColor", "Zero"},
    {"Modulate", "Modulate", "AddSigned", "AddSigned", "Modulate", "One", "One"},
    {"Add", "Add", "Modulate", "Modulate", "Modulate", "DestColor", "Zero"},
    {"Add", "Add", "Add", "Modulate", "Add", "One", "One"},
};

std::string multiText(const MultiRow &row) {
  std::string t = "TEXTURE tex1;\nTEXTURE tex2;\nDWORD coord0;\nDWORD coord1;\n\n";
  t += "TECHNIQUE T0\n{\n  PASS P0\n  {\n";
  t += "    Texture[0] = <tex1>;\n    Texture[1] = <tex2>;\n";
  t += "    TexCoordIndex[0] = <coord0>;\n    TexCoordIndex[1] = <coord1>;\n";
  t += samplerLines(0) + samplerLines(1);
  t += stageLines(0, row.op0, row.alpha0, "Diffuse");
  t += stageLines(1, row.op1, row.alpha1, "Current");
  t += "  }\n}\n\nTECHNIQUE T1\n{\n  PASS P0\n  {\n";
  t += "    Texture[0] = <tex1>;\n    TexCoordIndex[0] = <coord0>;\n" + samplerLines(0);
  t += stageLines(0, row.passOp, row.passOp, "Diffuse");
  t += "    ColorOp[1] = Disable;\n    AlphaOp[1] = Disable;\n  }\n";
  t += "  PASS P1\n  {\n    Texture[0] = <tex2>;\n    TexCoordIndex[0] = <coord1>;\n";
  t += samplerLines(0);
  t += "    ColorOp[0] = SelectArg1;\n    ColorArg1[0] = Texture;\n";
  t += "    AlphaOp[0] = SelectArg1;\n    AlphaArg1[0] = Texture;\n";
  t += "    ColorOp[1] = Disable;\n    AlphaOp[1] = Disable;\n";
  t += std::string("    AlphaBlendEnable = True;\n    SrcBlend = ") + row.src +
       ";\n    DestBlend = " + row.dest + ";\n  }\n}\n";
  return t;
}

// ---------------------------------------------------------------- environment mapping

// Vertex input of the lit layout: position v0, normal v3, uv0 v7.
const char *const LIT_DECL = "decl { stream 0; float v0[3]; float v3[3]; float v7[2]; }";

const char *const ENV_CONSTANTS =
    "    VertexShaderConstant4[0] = <matWorld>;\n"
    "    VertexShaderConstant4[4] = <matViewProj>;\n"
    "    VertexShaderConstant4[8] = <matLight>;\n"
    "    VertexShaderConstant1[12] = { 0.1f, 0.0f, 0.0f, 0.0f };\n"
    "    VertexShaderConstant1[13] = { 0.5f, 0.75f, 0.0f, 0.5f };\n"
    "    VertexShaderConstant1[14] = { 1.0f, 1.0f, 1.0f, 1.0f };\n"
    "    VertexShaderConstant1[15] = <vecLight>;\n"
    "    VertexShaderConstant1[16] = <posCamera>;\n";

// With a vertex shader a stage reads the coordinates of its own number
// (oTn for stage n): each pass's shader puts the environment coordinates on
// the set of texEnvMap's stage and the mesh's own on the other of 0 and 1,
// and TexCoordIndex names the stage's own set.
struct EnvOutputs {
  std::string env, mesh;  // "oT0" or "oT1"
};

EnvOutputs envOutputs(int envSet) {
  return {"oT" + std::to_string(envSet), "oT" + std::to_string(1 - envSet)};
}

// E1: the environment coordinates are 0.5 - 0.5 x the negated world normal
// turned by matLight; the colour is the light's dot product with the
// negated normal.
std::string env1Shader(const EnvOutputs &o) {
  return "      vs.1.1\n"
         "      m4x4 r0, v0, c0\n"
         "      m3x3 r1.xyz, v3, c0\n"
         "      m4x4 oPos, r0, c4\n"
         "      mov r2, -r1\n"
         "      m3x3 r3.xyz, r2, c8\n"
         "      mad " +
         o.env +
         ".xy, r3.xy, -c13.x, c13.x\n"
         "      dp3 oD0, r2, c15\n"
         "      mov " +
         o.mesh + ".xy, v7\n";
}

// E2: the reflection of the eye ray, turned by matLight, clamped to -1..1,
// as 0.5 + 0.5 x its negation; the colour is the sum of the two lights'
// terms, each at least the ambient colour, at most 1.
std::string env2Shader(const EnvOutputs &o) {
  return "      vs.1.1\n"
         "      m4x4 r0, v0, c0\n"
         "      m3x3 r1.xyz, v3, c0\n"
         "      m4x4 oPos, r0, c4\n"
         "      add r2.xyz, r0, -c16\n"
         "      dp3 r2.w, r2, r2\n"
         "      rsq r2.w, r2.w\n"
         "      mul r2.xyz, r2, r2.w\n"
         "      add r3.xyz, r1, r1\n"
         "      add r3.xyz, r2, -r3\n"
         "      dp3 r3.w, r3, r3\n"
         "      rsq r3.w, r3.w\n"
         "      mul r3.xyz, r3, r3.w\n"
         "      mov r4, -r3\n"
         "      m3x3 r5.xyz, r4, c8\n"
         "      min r5.xy, r5, c17.y\n"
         "      max r5.xy, r5, c17.z\n"
         "      mad " +
         o.env +
         ".xy, r5.xy, c13.x, c13.x\n"
         "      mov r6, -r1\n"
         "      dp3 r7.x, r6, c15\n"
         "      dp3 r7.y, r6, c18\n"
         "      max r8, r7.x, c19\n"
         "      max r9, r7.y, c19\n"
         "      add r8, r8, r9\n"
         "      min oD0, r8, c14\n"
         "      mov " +
         o.mesh + ".xy, v7\n";
}

std::string vertexShaderLines(const std::string &code) {
  return std::string("    VertexShader =\n      ") + LIT_DECL + "\n      asm\n      {\n" + code +
         "      };\n";
}

std::string envText(bool second) {
  std::string t =
      "TEXTURE texMap;\nTEXTURE texEnvMap;\nMATRIX matWorld;\nMATRIX matViewProj;\n"
      "MATRIX matLight;\nVECTOR vecLight;\nVECTOR posCamera;\n";
  std::string constants = ENV_CONSTANTS;
  if (second) {
    t += "VECTOR vecLight2;\nVECTOR ambient;\n";
    constants +=
        "    VertexShaderConstant1[17] = { 48.1f, 1.0f, -1.0f, 0.0f };\n"
        "    VertexShaderConstant1[18] = <vecLight2>;\n"
        "    VertexShaderConstant1[19] = <ambient>;\n";
  }
  // The shader of a pass with texEnvMap on stage envStage.
  auto shader = [&](int envStage) {
    EnvOutputs o = envOutputs(envStage);
    return vertexShaderLines(second ? env2Shader(o) : env1Shader(o));
  };
  const char *envMap = "texEnvMap", *map = "texMap";
  // The texture on each stage; it reads the coordinate set of its stage.
  auto texture = [&](int stage, const char *name) {
    std::string n = std::to_string(stage);
    return "    Texture[" + n + "] = <" + name + ">;\n    TexCoordIndex[" + n + "] = " + n + ";\n" +
           samplerLines(stage);
  };
  t += "\nTECHNIQUE T0\n{\n  PASS P" + std::string(second ? "0" : "00") + "\n  {\n";
  if (second) {
    t += constants + shader(1) + texture(0, map) + texture(1, envMap);
    t += stageLines(0, "Modulate", "Modulate", "Diffuse") + stageLines(1, "Add", "Add", "Current");
  } else {
    t += constants + shader(0) + texture(0, envMap) + texture(1, map);
    t += stageLines(0, "Modulate", "Modulate", "Diffuse") + stageLines(1, "Add", "SelectArg2", "Current");
    t += "    AlphaOp[0] = SelectArg2;\n    AlphaArg2[0] = Diffuse;\n";
  }
  t += "  }\n}\n\nTECHNIQUE T1\n{\n";
  // Both passes draw on stage 0 alone: texMap first in E2, texEnvMap in E1.
  const char *first = second ? "P0" : "P10", *then = second ? "P1" : "P11";
  t += "  PASS " + std::string(first) + "\n  {\n" + constants;
  if (second) {
    t += shader(1) + texture(0, map) + stageLines(0, "SelectArg1", "SelectArg1", "Diffuse");
    t += "    AlphaBlendEnable = False;\n";
  } else {
    t += shader(0) + texture(0, envMap) + stageLines(0, "Modulate", "Modulate", "Diffuse");
  }
  t += "    ColorOp[1] = Disable;\n    AlphaOp[1] = Disable;\n  }\n";
  t += "  PASS " + std::string(then) + "\n  {\n" + constants;
  if (second)
    t += shader(0) + texture(0, envMap) + stageLines(0, "Modulate", "Modulate", "Diffuse");
  else
    t += shader(1) + texture(0, map) + stageLines(0, "SelectArg1", "SelectArg1", "Diffuse");
  t += "    ColorOp[1] = Disable;\n    AlphaOp[1] = Disable;\n";
  t += "    AlphaBlendEnable = True;\n    SrcBlend = One;\n    DestBlend = One;\n  }\n}\n";
  return t;
}

// ---------------------------------------------------------------- shadow volumes

struct VolumeRow {
  bool depthFail;
  bool linked;  // draws the linked mesh: the factor does not read u
  bool twoStreams;
  bool zNear;  // the move stops at ZNear
  const char *cull[2];
  const char *stencil[2];
  int zFunc;  // 0: ZFunc Less on both passes, 1: on P1 only, 2: not set, 3: ZEnable True
};

const VolumeRow VOLUME_ROWS[10] = {
    {false, false, false, true, {"Cw", "Ccw"}, {"Decr", "Incr"}, 0},
    {false, true, false, true, {"Ccw", "Cw"}, {"Decr", "Incr"}, 0},
    {false, false, false, false, {"Cw", "Ccw"}, {"Decr", "Incr"}, 1},
    {false, true, false, false, {"Ccw", "Cw"}, {"Decr", "Incr"}, 2},
    {false, false, true, true, {"Cw", "Ccw"}, {"Decr", "Incr"}, 0},
    {false, true, true, true, {"Ccw", "Cw"}, {"Decr", "Incr"}, 0},
    {true, false, false, false, {"Ccw", "Cw"}, {"Incr", "Decr"}, 3},
    {true, true, false, false, {"Cw", "Ccw"}, {"Incr", "Decr"}, 3},
    {true, false, true, false, {"Ccw", "Cw"}, {"Incr", "Decr"}, 3},
    {true, true, true, false, {"Cw", "Ccw"}, {"Incr", "Decr"}, 3},
};

// Constants: matWorld c0, matViewProj c4, matView c8, Light c12, Len c13,
// ZNear c14, Interpolant c15, (0, 1, 0.5, 1e-6) c16.
std::string volumeShader(const VolumeRow &row) {
  std::string s = "      vs.1.1\n";
  if (row.twoStreams) {
    // Position and normal blended towards stream 1 by the interpolant.
    s += "      add r10.xyz, v1, -v0\n      mad r10.xyz, r10, c15, v0\n      mov r10.w, c16.y\n";
    s += "      add r11.xyz, v4, -v3\n      mad r11.xyz, r11, c15, v3\n";
    s += "      m4x4 r0, r10, c0\n      m3x3 r1.xyz, r11, c0\n";
  } else {
    s += "      m4x4 r0, v0, c0\n      m3x3 r1.xyz, v3, c0\n";
  }
  s += "      add r2.xyz, r0, -c12\n      dp3 r2.w, r2, r2\n      rsq r2.w, r2.w\n"
       "      mul r2.xyz, r2, r2.w\n      dp3 r3.x, r2, r1\n";
  s += row.depthFail ? "      slt r3.x, r3.x, c16.x\n" : "      sge r3.x, r3.x, c16.x\n";
  if (!row.linked)
    s += "      mul r3.x, r3.x, v7.x\n";
  s += "      mul r4.xyz, r2, c13\n      mul r4.xyz, r4, r3.x\n";
  if (row.zNear) {
    // With z0 and z1 the view depths before and after the move: a move that
    // would end before ZNear is shortened by (z0 - ZNear) / (z0 - z1); a
    // vertex already before ZNear stays.
    s += "      m4x4 r5, r0, c8\n      add r6.xyz, r0, r4\n      mov r6.w, c16.y\n"
         "      m4x4 r7, r6, c8\n      sub r8.x, r5.z, c14.x\n      sub r8.y, r5.z, r7.z\n"
         "      max r8.y, r8.y, c16.w\n      rcp r8.z, r8.y\n      mul r8.z, r8.x, r8.z\n"
         "      slt r8.w, r7.z, c14.x\n      sub r9.x, r8.z, c16.y\n"
         "      mad r9.x, r8.w, r9.x, c16.y\n      sge r9.y, r5.z, c14.x\n"
         "      mul r9.x, r9.x, r9.y\n      mad r6.xyz, r4, r9.x, r0\n";
  } else {
    s += "      add r6.xyz, r0, r4\n      mov r6.w, c16.y\n";
  }
  s += "      m4x4 oPos, r6, c4\n";
  return s;
}

std::string volumeText(const VolumeRow &row) {
  std::string t = "MATRIX matWorld;\nMATRIX matViewProj;\nVECTOR Light;\nVECTOR Len;\n";
  if (!row.depthFail)
    t += "MATRIX matView;\n";
  if (row.zNear || (row.twoStreams && !row.depthFail))
    t += "VECTOR ZNear;\n";
  if (row.twoStreams || row.zNear)
    t += "VECTOR Interpolant;\n";
  std::string decl = row.twoStreams ? "decl { stream 0; float v0[3]; float v3[3]; float v7[2]; stream 1; "
                                      "float v1[3]; float v4[3]; float v8[2]; }"
                                    : LIT_DECL;
  std::string constants =
      "    VertexShaderConstant4[0] = <matWorld>;\n"
      "    VertexShaderConstant4[4] = <matViewProj>;\n"
      "    VertexShaderConstant1[12] = <Light>;\n"
      "    VertexShaderConstant1[13] = <Len>;\n"
      "    VertexShaderConstant1[16] = { 0.0f, 1.0f, 0.5f, 0.000001f };\n";
  if (!row.depthFail)
    constants += "    VertexShaderConstant4[8] = <matView>;\n";
  if (row.zNear)
    constants += "    VertexShaderConstant1[14] = <ZNear>;\n";
  if (row.twoStreams)
    constants += "    VertexShaderConstant1[15] = <Interpolant>;\n";
  std::string shader =
      "    VertexShader =\n      " + decl + "\n      asm\n      {\n" + volumeShader(row) + "      };\n";
  t += "\nTECHNIQUE " + std::string(row.twoStreams && !row.depthFail && !row.linked ? "T1" : "T0") + "\n{\n";
  for (int p = 0; p < 2; p++) {
    t += "  PASS P" + std::to_string(p) + "\n  {\n" + constants + shader;
    t += "    ColorOp[0] = Disable;\n    AlphaOp[0] = Disable;\n";
    t += "    AlphaBlendEnable = True;\n    SrcBlend = Zero;\n    DestBlend = One;\n";
    t += "    ZWriteEnable = False;\n    ShadeMode = Flat;\n    StencilEnable = True;\n";
    t += "    StencilFunc = Always;\n    StencilFail = Keep;\n    StencilRef = 1;\n";
    t += "    StencilMask = 0xffffffff;\n    StencilWriteMask = 0xffffffff;\n";
    t += std::string("    CullMode = ") + row.cull[p] + ";\n";
    if (row.depthFail)
      t += std::string("    StencilZFail = ") + row.stencil[p] + ";\n    StencilPass = Keep;\n";
    else
      t += std::string("    StencilPass = ") + row.stencil[p] + ";\n    StencilZFail = Keep;\n";
    if (row.zFunc == 0 || (row.zFunc == 1 && p == 1))
      t += "    ZFunc = Less;\n";
    if (row.zFunc == 3)
      t += "    ZEnable = True;\n";
    t += "  }\n";
  }
  return t + "}\n";
}

}  // namespace

const char *engineEffectText(EngineEffectFamily family, int index) {
  static std::string multi[4], env[2], volume[10];
  static bool built = false;
  if (!built) {
    for (int i = 0; i < 4; i++)
      multi[i] = multiText(MULTI_ROWS[i]);
    env[0] = envText(false);
    env[1] = envText(true);
    for (int i = 0; i < 10; i++)
      volume[i] = volumeText(VOLUME_ROWS[i]);
    built = true;
  }
  if (family == EFFECT_MULTI && index >= 0 && index < 4)
    return multi[index].c_str();
  if (family == EFFECT_ENV && index >= 0 && index < 2)
    return env[index].c_str();
  if (family == EFFECT_SHADOW && index >= 0 && index < 10)
    return volume[index].c_str();
  if (family == EFFECT_BUMP)
    return bumpEffectText(index);
  return "";
}
