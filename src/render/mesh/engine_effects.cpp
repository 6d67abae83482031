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

}  // namespace

const char *engineEffectText(EngineEffectFamily family, int index) {
  static std::string multi[4];
  static bool built = false;
  if (!built) {
    for (int i = 0; i < 4; i++)
      multi[i] = multiText(MULTI_ROWS[i]);
    built = true;
  }
  if (family == EFFECT_MULTI && index >= 0 && index < 4)
    return multi[index].c_str();
  return "";
}
