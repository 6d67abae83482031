// The logo's built-in shader scripts are the texts the compiler's own tests
// check, and they compile to effect text.
#include <gtest/gtest.h>

#include "intro/logo_scripts.h"
#include "shaderscript/logo_scripts.h"
#include "shaderscript/shader_compiler.h"

TEST(LogoScripts, BuiltInScriptsCompile) {
  EXPECT_EQ(kLogoTubeScript, tubeScript());
  EXPECT_EQ(kLogoShaftScript, lightShaftScript());
  for (const char *script : {kLogoTubeScript, kLogoShaftScript}) {
    ShaderScriptCompiler compiler;
    EXPECT_TRUE(compiler.compile(script, COMPILE_EFFECT)) << compiler.errorText();
    EXPECT_NE(compiler.buildOutputText().find("TECHNIQUE T0"), std::string::npos);
  }
}
