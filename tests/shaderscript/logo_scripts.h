// The two shader scripts of the start-up logo, character for character:
// the environment-mapped tube material and the two-pass light shafts.
#ifndef QUORVEL_TESTS_SHADERSCRIPT_LOGO_SCRIPTS_H
#define QUORVEL_TESTS_SHADERSCRIPT_LOGO_SCRIPTS_H

#include <string>

// Two functions build complete shader scripts as strings for the tests to compile. The tube script
// is one literal with a single pass. The light-shaft script joins a header of declarations to two
// passes, both made by one helper that takes the cull mode as its argument. Nothing is stored
// between calls, so a test may alter the string it gets.
inline std::string tubeScript() {
  // The order of the declarations sets the registers that the expected code names: WORLD takes c0
  // to c3, VIEWPROJ c4 to c7, then zero c8, one c9, half c10, alpha c11 and color c12. Moving a
  // line here changes that code. half gives a single number, so only its x is 0.5, and the mapping
  // code reads half.x.
  return "[VERTEXFORMAT]\n"
         "\tXYZ NORMAL TEX0\n"
         "[DEFINES]\n"
         "\tMATRIX WORLD;\n"
         "\tMATRIX VIEWPROJ;\n"
         "\tCONST zero;\n"
         "\tCONST one=1.0,1.0,1.0,1.0;\n"
         "\tCONST half=0.5;\n"
         "\tVECTOR alpha;\n"
         "\tVECTOR color;\n"
         "\tTEXTURE tex;\n"
         "\t\n"
         "[TECHNIQUE]\tAll cards\n"
         "[PASS0]\n"
         "\t[POSITION]\n"
         "\t\ttPos=iPos*4WORLD;\n"
         "\t\ttNorm=iNorm*3WORLD;\n"
         "\t\toPos=tPos*4VIEWPROJ;\n"
         "\t[DIFFUSE]\n"
         "\t\tc=color;\n"
         "\t\toDiffuse=alpha*c;\n"
         "\t\toDiffuse.w=one.x;\n"
         "\t[MAPPING0]\n"
         "\t\toTexture0.x=half.x+half.x*tNorm.x;\n"
         "\t\toTexture0.y=half.x+half.x*tNorm.y;\n"
         "\t[RENDER_STATE]\n"
         "\t\tShadeMode\t\t\t\tSmooth\n"
         "\t\tTexture[0]\t\t\t\ttex\n"
         "\t\tColorOp[0]\t\t\t\tModulate\n"
         "\t\tColorArg1[0]\t\t\tTexture \n"
         "\t\tColorArg2[0]\t\t\tDiffuse\n"
         "\t\tAlphaOp[0]\t\t\t\tSelectArg2\n"
         "\t\tAlphaArg2[0]\t\t\tDiffuse\n"
         "\t\tColorOp[1]\t\t\t\tDisable\n"
         "\t\tAlphaOp[1]\t\t\t\tDisable\n"
         "\t\tCull\t\t\t\t\tCcw\n"
         "\t\tZBuffer\t\t\t\t\tTrue\n"
         "\t\tZBufferWrite\t\t\tTrue\n"
         "\t\tTextureCoordinate[0]\tTexCoo0\n"
         "[END]\n\n";
}

namespace logo_detail {
// Lines 16 to 43 of the light-shaft script, with the culling of the pass.
inline std::string lightShaftPass(const char *cull) {
  // The std::string is needed because two character pointers cannot be joined with +. In the
  // position code s is 1 where u|tNorm is zero or more and 0 elsewhere, so one factor switches the
  // push along u on or off, and half-s reuses it for the shade.
  return std::string(
             "\t[POSITION]\n"
             "\t\ttPos=iPos*4WORLD;\n"
             "\t\ttNorm=iNorm*3WORLD;\n"
             "\t\tu=tPos-Light;\n"
             "\t\ts=sge((u|tNorm),zero);\n"
             "\t\tu1=tPos+longueur*s*u*rsq(u|u);\n"
             "\t\toPos=u1*4VIEWPROJ;\n"
             "\t[DIFFUSE]\n"
             "\t\toDiffuse=half-s;\n"
             "\t[MAPPING0]\n"
             "\t\toTexture0=iTexture0;\n"
             "\t[RENDER_STATE]\n"
             "\t\tShadeMode\t\t\tSmooth\n"
             "\t\tBlend\t\t\t\tTrue\n"
             "\t\tSrcBlend\t\t\tSrcAlpha\n"
             "\t\tDstBlend\t\t\tOne\n"
             "\t\tTexture[0]\t\t\ttex\n"
             "\t\tColorOp[0]\t\t\tModulate\n"
             "\t\tColorArg1[0]\t\t\tTexture \n"
             "\t\tColorArg2[0]\t\t\tDiffuse\n"
             "\t\tAlphaOp[0]\t\t\tSelectArg2\n"
             "\t\tAlphaArg2[0]\t\t\tDiffuse\n"
             "\t\tColorOp[1]\t\t\tDisable\n"
             "\t\tAlphaOp[1]\t\t\tDisable\n"
             "\t\tCull\t\t\t\t") +
         cull +
         "\n"
         "\t\tZBuffer\t\t\t\tFalse\n"
         "\t\tZBufferWrite\t\t\tFalse\n"
         "\t\tTextureCoordinate[0]\t\tTexCoo0\n";
}
}  // namespace logo_detail

// The passes differ only in culling, Ccw and then Cw. Here half fills all four components, because
// half-s is written to the whole of oDiffuse.
inline std::string lightShaftScript() {
  return std::string(
             "[VERTEXFORMAT]\n"
             "\tXYZ NORMAL TEX0\n"
             "[DEFINES]\n"
             "\tMATRIX WORLD;\n"
             "\tMATRIX VIEWPROJ;\n"
             "\tVECTOR longueur;\n"
             "\tVECTOR Light;\n"
             "\tVECTOR Decal;\n"
             "\tCONST zero=;\n"
             "\tCONST one=1.0,1.0,1.0,1.0;\n"
             "\tCONST half=0.5,0.5,0.5,0.5;\n"
             "\tTEXTURE tex;\n"
             "\t\n"
             "[TECHNIQUE]\tAll cards\n"
             "[PASS0]\n") +
         logo_detail::lightShaftPass("Ccw") + "[PASS1]\n" + logo_detail::lightShaftPass("Cw") + "[END]\n\n";
}

#endif
