// The logo's built-in shader scripts are the texts the compiler's own tests
// check, and they compile to effect text.
#include <gtest/gtest.h>

#include "intro/logo_scripts.h"
#include "shaderscript/logo_scripts.h"
#include "shaderscript/shader_compiler.h"

TEST(LogoScripts, BuiltInScriptsCompile) {
  EXPECT_EQ(LOGO_TUBE_SCRIPT, tubeScript());
  EXPECT_EQ(LOGO_SHAFT_SCRIPT, lightShaftScript());
  for (const char *script : {LOGO_TUBE_SCRIPT, LOGO_SHAFT_SCRIPT}) {
    ShaderScriptCompiler compiler;
    EXPECT_TRUE(compiler.compile(script, COMPILE_EFFECT)) << compiler.errorText();
    EXPECT_NE(compiler.buildOutputText().find("TECHNIQUE T0"), std::string::npos);
  }
}
