/*
 * Returns a compiler object to its starting state and records the error that ends a compilation.
 * The constructor and release() both go through the same reset, and the fatal flag set on failure
 * is what ok() and failed() report.
 */
#include "shaderscript/shader_compiler.h"

// Arrays such as constantKinds and techniquePasses have no initialiser in the class and get their
// first values here, so a new member of that kind must be added.
void ShaderScriptCompiler::reset() {
  compileTarget = TARGET_EFFECT;
  compileFlags = 0;
  namedVariableCount = nextTemporary = macroTemporaryBase = maxTemporaries = 0;
  inMacro = inPixelShader = phaseEmitted = false;
  macroDepth = expressionDepth = 0;
  variables.clear();
  macroBindings.clear();
  outputLines.clear();
  generatedPasses = 0;
  shadowedOutputs.clear();
  arbParameters.clear();
  for (int p = 0; p < shader_limits::MAX_PASSES; p++) {
    arbVertexCode[p].clear();
    arbTemporaries[p].clear();
  }
  arbInputsUsed.clear();
  arbOutputsUsed.clear();
  arbPassCount = 0;
  interpreters.clear();
  // A bare pointer, cleared along with the programs that interpreters owned and has just
  // destroyed.
  currentInterpreter = nullptr;
  for (int i = 0; i < shader_limits::MAX_CONSTANT_REGISTERS; i++) {
    constantNames[i].clear();
    constantKinds[i] = 0;
    constantHasValue[i] = false;
    constantValueTexts[i].clear();
    constantValues[i] = Vector4();
  }
  constantRegistersUsed = 0;
  for (int i = 0; i < shader_limits::MAX_PIXEL_CONSTANTS; i++) {
    pixelConstantNames[i].clear();
    pixelConstantValueTexts[i].clear();
    pixelConstantValues[i] = Vector4();
  }
  pixelConstantCount = 0;
  for (std::string &t : textureNames)
    t.clear();
  textureCount = 0;
  inputMap.clear();
  outputMap.clear();
  for (int t = 0; t < shader_limits::MAX_TECHNIQUES; t++) {
    for (int p = 0; p < shader_limits::MAX_PASSES; p++) {
      resetStateBlock(stateBlocks[t][p]);
      for (int s = 0; s < SECTION_COUNT; s++) {
        passSections[t][p].present[s] = false;
        passSections[t][p].text[s].clear();
      }
    }
    techniquePasses[t] = 0;
    requirements[t] = 0;
  }
  techniqueCount = 0;
  currentPass = 0;
  vertexFormat = 0;
  statesAccepted = true;
  macros.clear();
  // -1 because 0 is a valid technique index.
  chosenTechnique = -1;
  errorMessage.clear();
  fatal = false;
}

// The first fatal error wins; it replaces a render-state message, since the
// script has no text at all now.
void ShaderScriptCompiler::fail(const std::string &message) {
  if (fatal)
    return;
  // Nothing is thrown: callers have to return or test ok() themselves to stop work.
  fatal = true;
  errorMessage = "shader script: " + message;
}
