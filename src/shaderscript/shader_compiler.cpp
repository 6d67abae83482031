#include "shaderscript/shader_compiler.h"

void ShaderScriptCompiler::reset() {
  target_ = TARGET_EFFECT;
  flags_ = 0;
  namedVariableCount_ = nextTemporary_ = macroTemporaryBase_ = maxTemporaries_ = 0;
  inMacro_ = inPixelShader_ = phaseEmitted_ = false;
  macroDepth_ = expressionDepth_ = 0;
  variables_.clear();
  macroBindings_.clear();
  outputLines_.clear();
  generatedPasses_ = 0;
  shadowedOutputs_.clear();
  arbParameters_.clear();
  for (int p = 0; p < shader_limits::MAX_PASSES; p++) {
    arbVertexCode_[p].clear();
    arbTemporaries_[p].clear();
  }
  arbInputsUsed_.clear();
  arbOutputsUsed_.clear();
  arbPassCount_ = 0;
  interpreters_.clear();
  currentInterpreter_ = nullptr;
  for (int i = 0; i < shader_limits::MAX_CONSTANT_REGISTERS; i++) {
    constantNames_[i].clear();
    constantKinds_[i] = 0;
    constantHasValue_[i] = false;
    constantValueTexts_[i].clear();
    constantValues_[i] = Vector4();
  }
  constantRegisterCount_ = 0;
  for (int i = 0; i < shader_limits::MAX_PIXEL_CONSTANTS; i++) {
    pixelConstantNames_[i].clear();
    pixelConstantValueTexts_[i].clear();
    pixelConstantValues_[i] = Vector4();
  }
  pixelConstantCount_ = 0;
  for (std::string &t : textureNames_)
    t.clear();
  textureCount_ = 0;
  inputMap_.clear();
  outputMap_.clear();
  for (int t = 0; t < shader_limits::MAX_TECHNIQUES; t++) {
    for (int p = 0; p < shader_limits::MAX_PASSES; p++) {
      resetStateBlock(stateBlocks_[t][p]);
      for (int s = 0; s < SECTION_COUNT; s++) {
        sections_[t][p].present[s] = false;
        sections_[t][p].text[s].clear();
      }
    }
    passCount_[t] = 0;
    requirements_[t] = 0;
  }
  techniqueCount_ = 0;
  currentPass_ = 0;
  vertexFormat_ = 0;
  statesAccepted_ = true;
  macros_.clear();
  selectedTechnique_ = -1;
  errorText_.clear();
  fatal_ = false;
}

// The first fatal error wins; it replaces a render-state message, since the
// script has no text at all now.
void ShaderScriptCompiler::fail(const std::string &message) {
  if (fatal_)
    return;
  fatal_ = true;
  errorText_ = "shader script: " + message;
}
