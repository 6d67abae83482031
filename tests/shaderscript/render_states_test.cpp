// [RENDER_STATE] blocks: lines in slot order, the composite groups, texture
// bindings, and rejected values.
#include <gtest/gtest.h>

#include "shader_test_util.h"

namespace {

std::string withStates(const std::string &states, const std::string &later = "") {
  return "[VERTEXFORMAT]\nXYZ\n[DEFINES]\nTEXTURE tex;\nTEXTURE other;\n[TECHNIQUE]\n[PASS0]\n"
         "[POSITION]\noPos=iPos;\n[RENDER_STATE]\n" +
         states + "\n" + later + "[END]\n";
}

struct StateCase {
  const char *states;
  const char *lines;
};

const StateCase STATES[] = {
    {"", ""},
    // Slot order, whatever the order in the script; case is free.
    {"Cull Ccw\nshademode smooth\nCOLOROP[1] disable\nTexture[1] other",
     "Texture[1] = <other>;\nColorOp[1] = Disable;\nShadeMode = Gouraud;\nCullMode = Ccw;\n"},
    {"ZFunc LEqual ZBias Offset_3 AlphaTest True AlphaFunc Greater Dither False",
     "Zbias = 3;\nZFunc = LessEqual;\nAlphaTestEnable = True;\nAlphaFunc = Greater;\nDitherEnable = "
     "False;\n"},
    {"ALPHAREF 0X80", "AlphaRef = 0x80;\n"},
    {"ALPHAREF 0X1", "AlphaRef = 0x10;\n"},
    {"ALPHAREF 0x123", "AlphaRef = 0x12;\n"},
    {"ALPHAREF 0XFF ALPHAREF 0X0A", "AlphaRef = 0x0A;\n"},
    {"TextureCoordinate[2] TexCoo2 ColorArg1[3] InvDstColor",
     "ColorArg1[3] = invDestColor;\nTexCoordIndex[2] = 2;\n"},
    // A composite value in an ordinary slot has no text of its own.
    {"ZFUNC STENCIL", "ZFunc = ;\n"},
    {"STENCIL INCREMENT RENDERTARGET STENCIL",
     "StencilRef = 0x1;\nStencilMask = 0xffffffff;\nStencilWriteMask = 0xffffffff;\nStencilPass = Incr;\n"
     "AlphaBlendEnable = True;\nSrcBlend = Zero;\nDestBlend = One;\nStencilFunc = Always;\n"
     "StencilZFail = Keep;\nStencilFail = Keep;\nZWriteEnable = False;\nStencilEnable = True;\n"
     "ShadeMode = Flat;\n"},
    {"STENCIL NOT_ZERO", "StencilRef = 0x0;\nStencilFunc = NotEqual;\nStencilPass = Replace;\n"},
    {"STENCIL GEQUAL_ONE", "StencilRef = 0x1;\nStencilFunc = GreaterEqual;\nStencilPass = Replace;\n"},
    {"ShadeMode Flat RenderTarget Render",
     "ShadeMode = Flat;\nZWriteEnable = True;\nStencilEnable = False;\nShadeMode = Gouraud;\n"},
    {"RENDERTARGET ZBUFFER",
     "AlphaBlendEnable = True;\nSrcBlend = Zero;\nDestBlend = One;\nZWriteEnable = True;\n"},
    // Unknown keywords are skipped, and so is the word after them.
    {"Fog On Cull Cw", "CullMode = Cw;\n"},
};

TEST(ShaderRenderStates, BlocksWriteTheirLines) {
  for (const StateCase &k : STATES) {
    Compiled c = compileScript(withStates(k.states));
    EXPECT_TRUE(c.result) << k.states << ": " << c.error;
    EXPECT_EQ(joinLines(passStates(c.text, 0)), k.lines) << k.states;
  }
}

TEST(ShaderRenderStates, RejectedBlocksNameTheWordAndDropLaterBlocks) {
  struct Case {
    const char *states;
    const char *message;
  } cases[] = {
      {"Cull Sideways", "Error: RS:'SIDEWAYS'"},
      {"Texture[0] missing", "Error: RS:'missing'"},
      {"Texture[16] tex", "Error: RS:'TEXTURE[16]'"},
      {"ALPHAREF 0X", "Error: RS:'0X'"},
      // A keyword without its value: at the end of the text, or before a
      // header, which is then still read.
      {"Cull", "Error: RS:'CULL'"},
  };
  for (const Case &k : cases) {
    std::string later = "[PASS1]\n[RENDER_STATE]\nCull Cw\n";
    Compiled c = compileScript(withStates(k.states, later));
    EXPECT_FALSE(c.result) << k.states;
    EXPECT_FALSE(c.failed) << k.states;
    EXPECT_EQ(c.error, k.message) << k.states;
    EXPECT_TRUE(passStates(c.text, 1).empty()) << k.states;
    EXPECT_NE(c.text.find("PASS P1"), std::string::npos) << k.states;
  }
  // The last word of the script.
  Compiled last = compileScript("[TECHNIQUE]\n[PASS0]\n[RENDER_STATE]\nZBuffer");
  EXPECT_FALSE(last.result);
  EXPECT_EQ(last.error, "Error: RS:'ZBUFFER'");
  Compiled binding = compileScript("[DEFINES]\nTEXTURE t;\n[TECHNIQUE]\n[RENDER_STATE]\nTexture[0]");
  EXPECT_FALSE(binding.result);
  EXPECT_EQ(binding.error, "Error: RS:'TEXTURE[0]'");
}

// Earlier passes keep their states when a later block is rejected.
TEST(ShaderRenderStates, EarlierBlocksStay) {
  Compiled c = compileScript(withStates("Cull Cw", "[PASS1]\n[RENDER_STATE]\nCull Nowhere\n"));
  EXPECT_FALSE(c.result);
  EXPECT_EQ(joinLines(passStates(c.text, 0)), "CullMode = Cw;\n");
  EXPECT_TRUE(passStates(c.text, 1).empty());
}

}  // namespace
