// The shader-script compiler: turns a script of the shader-description
// language into effect text (vs.1.1 vertex shaders, optional ps.1.4 pixel
// shaders, render states). One compiler object per script; compilers keep
// all their state in the object, so several may run at once.
//
// compile() returns false when a [RENDER_STATE] block is rejected (the text
// is still produced, the block's states are left out) or when the script is
// malformed or beyond a limit of the language (then there is no text). In
// both cases errorText() says what was wrong.
#ifndef QUORVEL_SHADERSCRIPT_SHADER_COMPILER_H
#define QUORVEL_SHADERSCRIPT_SHADER_COMPILER_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "math/vector.h"
#include "shaderscript/render_states.h"
#include "shaderscript/shader_interpreter.h"
#include "shaderscript/shader_limits.h"

// A name met in code and the register that holds it.
struct ShaderVariable {
  int kind = 0;  // 1 constant, 2 temporary or named variable, 3 input, 4 output
  std::string reg;
  std::string name;
  int writtenMask = 0;  // kind 2: the components assigned so far (x 1 .. w 8)
  std::string lostTo;   // the sample call that overwrote its register since
};

struct ShaderMacro {
  std::string name;
  std::string parameters;
  std::string body;  // one statement or value line per line
};

// The code sections a pass may carry, in compilation order; SHADER last.
enum ShaderSection {
  SECTION_INDEX_POSITION,
  SECTION_INDEX_DIFFUSE,
  SECTION_INDEX_SPECULAR,
  SECTION_INDEX_MAPPING0,
  SECTION_INDEX_MAPPING4 = SECTION_INDEX_MAPPING0 + 4,
  SECTION_INDEX_SHADER,
  SECTION_COUNT
};

class ShaderScriptCompiler {
public:
  ShaderScriptCompiler() { reset(); }

  void reset();
  bool compile(const std::string &script, int flags);
  // The product as one text; indentation added by nesting. In the ARB
  // target the program of pass `program`; in the interpreter target an
  // empty program.
  std::string buildOutputText(int program = 0) const;
  // Passes of the chosen technique that were generated.
  int passCount() const { return generatedPasses; }
  // Interpreter target: the program of a pass, or null.
  const ShaderInterpreter *interpreter(int pass) const;
  ShaderInterpreter *interpreter(int pass);
  void release() { reset(); }

  const std::string &errorText() const { return errorMessage; }
  // True when the script could not be compiled at all (no text).
  bool failed() const { return fatal; }
  int target() const { return compileTarget; }
  int selectedTechnique() const { return chosenTechnique; }

  // Symbol tables, open for tests and for the targets that read them.
  int constantRegisterCount() const { return constantRegistersUsed; }
  int findConstant(const std::string &name);       // first register, or -1
  int findPixelConstant(const std::string &name);  // index, or -1
  const std::string *findInputRegister(const std::string &name) const;
  const std::string *findOutputRegister(const std::string &name) const;

private:
  struct PassSections {
    bool present[SECTION_COUNT];
    std::string text[SECTION_COUNT];
  };

  // Errors (shader_compiler.cpp).
  void fail(const std::string &message);
  bool ok() const { return !fatal; }

  // Parsing (compile_driver.cpp).
  void parseScript(const std::string &script);
  void parseTechnique(const std::string &script, size_t &pos);
  void parseVertexFormat(const std::string &script, size_t &pos);
  void parseDefines(const std::string &script, size_t &pos);
  void parseDeclaration(const std::string &keyword, const std::string &text);
  void parseRenderStateSection(const std::string &script, size_t &pos);
  bool readWord(const std::string &script, size_t &pos, std::string &word);
  std::string readCodeSection(const std::string &script, size_t &pos);
  std::string readMacroSection(const std::string &script, size_t &pos);
  // Fails the compile, naming the text, when it is longer than limit.
  bool tooLong(const std::string &text, size_t limit, const char *what);
  void parseMacros(const std::string &text);
  void declareBuiltins();
  void generate();
  int chooseTechnique() const;
  void inheritSections(int technique);
  void generatePass(int technique, int pass);

  // Outputs the vertex code reads back (output_shadows.cpp).
  void shadowOutputsRead(const PassSections &sections);
  void writeShadowedOutputs();
  bool isShadowedOutput(const std::string &name) const;
  void declareShadowsOfMacros(const std::string &text);

  // Components read and written (component_use.cpp).
  ShaderVariable *variableInRegister(const std::string &reg);
  void noteRead(const std::string &source, int positions);
  void noteWrite(const std::string &dest);
  void trackComponents(const std::string &mnemonic, const std::string &operands);

  // ARB target (arb_target.cpp).
  void writeArbParameters();
  void generateArbPass(int technique, int pass);
  void emitArb(const std::string &mnemonic, const std::string &operands);
  void appendArbLine(const std::string &line);
  std::string arbSource(const std::string &text, bool scalar);
  std::string arbDestination(const std::string &text);
  static void noteArbName(const std::string &name, std::vector<std::string> &used);
  std::vector<std::string> buildArbProgram(int pass) const;

  // Interpreter target (interpreter_target.cpp).
  void generateInterpreterPass(int technique, int pass);
  void emitStep(const std::string &mnemonic, const std::string &operands);
  void step(int op, const std::string &dest, const std::string &a, const std::string &b = std::string());

  // Render states (render_state_parser.cpp).
  bool parseRenderStates(const std::string &script, size_t &pos, RenderStateBlock &block,
                         std::string &message);
  void writePassStates(int technique, int pass);

  // Symbol tables (symbols.cpp).
  void declareConstant(const std::string &name, int kind);
  void declareConstantArray(const std::string &name, int kind, int count);
  void setConstantValue(int reg, const Vector4 &value);
  void declarePixelConstant(const std::string &name, const Vector4 &value);
  void registerNameMaps();
  std::string valueText(const Vector4 &v, bool withSuffix) const;

  // Effect text (effect_writer.cpp).
  void appendInstruction(const std::string &line);
  void appendLine(const std::string &line);
  void emit(const char *mnemonic, const std::string &operands);
  void emitVertexInstruction(const std::string &mnemonic, const std::string &operands);
  void openPass(int pass);
  void writeVertexShader(int format, int sectionMask);
  void closeVertexShader();
  void writePixelShader();
  void closePixelShader();
  void closePass();

  // Operands (operands.cpp).
  std::string resolveOperand(const std::string &operand, bool isRead);
  std::string withModifier(const std::string &reg, int modifier, const std::string &operand);
  std::string arbElement(const std::string &base, int n, const std::string &swizzle,
                         const std::string &operand);
  std::string lookupName(const std::string &name, bool relative, const std::string &swizzle, bool isRead);
  std::string fromVariable(const ShaderVariable &v, bool relative, const std::string &swizzle, bool isRead);
  std::string newVariable(const std::string &name, bool isRead);
  std::string zeroRegister();
  std::string builtinConstant(const char *name);
  std::string bareRegister(const std::string &reg);
  bool isMatrixRegister(const std::string &reg) const;

  // Expressions (expressions.cpp, builtins.cpp).
  std::string compileExpression(const std::string &expr, const std::string &dest);
  std::string compileAdditive(const std::string &w, size_t at, const std::string &dest);
  bool compileMultiplicative(const std::string &w, const std::string &dest, std::string &result);
  std::string compileOperand(const std::string &operand);
  bool compileBuiltin(const std::string &w, const std::string &dest, std::string &result);
  // The built-in table (builtins.cpp): a row per built-in, each with the
  // handler that compiles a call of it.
  struct BuiltinRow;
  struct BuiltinCall {
    const BuiltinRow &row;
    const std::string &text;  // the whole call
    const std::vector<std::string> &args;
    const std::string &dest;
  };
  static const BuiltinRow *findBuiltin(const std::string &called);
  std::string builtinSample(const BuiltinCall &call);
  std::string builtinProduct(const BuiltinCall &call);
  std::string builtinBiasedDot(const BuiltinCall &call);
  std::string builtinLerp(const BuiltinCall &call);
  std::string builtinCoord(const BuiltinCall &call);
  std::string builtinRsq(const BuiltinCall &call);
  std::string builtinLength(const BuiltinCall &call);
  std::string builtinUnary(const BuiltinCall &call);
  std::string builtinLog2(const BuiltinCall &call);
  std::string pairArguments(const BuiltinCall &call, std::string &a, std::string &b);
  std::string builtinMinMax(const BuiltinCall &call);
  std::string builtinTgt(const BuiltinCall &call);
  std::string builtinSge(const BuiltinCall &call);
  std::string builtinFloorCall(const BuiltinCall &call);
  std::string builtinSine(const BuiltinCall &call);
  std::string builtinCosine(const BuiltinCall &call);
  std::string builtinTrigCall(const BuiltinCall &call);
  std::string builtinInterpolation(const BuiltinCall &call);
  // True when the code text calls the built-in of that name.
  static bool callsBuiltin(const std::string &text, const std::string &name);
  std::string compileArgumentInto(const std::string &arg, const std::string &dest);
  std::string compileArgumentOwn(const std::string &arg);
  std::string plainArgument(const std::string &fn, const std::string &arg);
  std::string builtinTrig(const std::string &fn, const std::string &a, const std::string &dest);
  std::string builtinTan(const std::string &x, const std::string &dest);
  std::string builtinAtan(const std::string &x, const std::string &dest);
  void withSignOf(const std::string &x, const std::string &m, const std::string &u, const std::string &dest);
  std::string builtinSinCos(bool cosine, const std::string &a, const std::string &dest);
  std::string builtinFloor(const std::string &a, const std::string &dest);
  std::string temporary(const std::string &dest = std::string());

  // Statements (statements.cpp, if_else.cpp).
  int allocateTemporary();
  void clearVariables();
  void compileSection(const std::string &text);
  void declareDestination(const std::string &statement);
  void compileStatement(const std::string &statement);
  std::string callMacro(const ShaderMacro &macro, const std::string &arguments);
  std::string rewriteIfElse(const std::string &text);
  void checkDestination(const std::string &name, const std::string &reg);
  void markWritten(const std::string &name);
  bool isWritten(const std::string &name) const;
  int registerLimit() const;

  // Chosen target and flags of the running compilation.
  int compileTarget = TARGET_EFFECT;
  int compileFlags = 0;

  // Temporaries and variables of the current code.
  int namedVariableCount = 0;
  int nextTemporary = 0;
  int macroTemporaryBase = 0;
  int maxTemporaries = 0;
  bool inMacro = false;
  bool inPixelShader = false;
  bool phaseEmitted = false;
  int macroDepth = 0;
  int expressionDepth = 0;
  std::vector<ShaderVariable> variables;
  std::vector<ShaderVariable> macroBindings;

  std::vector<std::string> outputLines;
  // Vertex outputs of the pass being compiled that its code reads: each
  // lives in a variable of its name, moved to the output at the end.
  std::vector<std::string> shadowedOutputs;
  int generatedPasses = 0;

  // ARB target: the PARAM lines, and per pass the code (attribute and
  // output declarations first) and the TEMP lines.
  std::vector<std::string> arbParameters;
  std::vector<std::string> arbVertexCode[shader_limits::MAX_PASSES];
  std::vector<std::string> arbTemporaries[shader_limits::MAX_PASSES];
  std::vector<std::string> arbInputsUsed, arbOutputsUsed;
  int arbPassCount = 0;

  // Interpreter target: one program per pass.
  std::vector<std::unique_ptr<ShaderInterpreter>> interpreters;
  ShaderInterpreter *currentInterpreter = nullptr;

  // Constant registers, indexed by the register where a symbol starts.
  std::string constantNames[shader_limits::MAX_CONSTANT_REGISTERS];
  int constantKinds[shader_limits::MAX_CONSTANT_REGISTERS];
  bool constantHasValue[shader_limits::MAX_CONSTANT_REGISTERS];
  std::string constantValueTexts[shader_limits::MAX_CONSTANT_REGISTERS];
  Vector4 constantValues[shader_limits::MAX_CONSTANT_REGISTERS];
  int constantRegistersUsed = 0;

  std::string pixelConstantNames[shader_limits::MAX_PIXEL_CONSTANTS];
  std::string pixelConstantValueTexts[shader_limits::MAX_PIXEL_CONSTANTS];
  Vector4 pixelConstantValues[shader_limits::MAX_PIXEL_CONSTANTS];
  int pixelConstantCount = 0;

  std::string textureNames[shader_limits::MAX_SCRIPT_TEXTURES];
  int textureCount = 0;

  std::vector<std::pair<std::string, std::string>> inputMap;
  std::vector<std::pair<std::string, std::string>> outputMap;

  // Parsed script.
  RenderStateBlock stateBlocks[shader_limits::MAX_TECHNIQUES][shader_limits::MAX_PASSES];
  PassSections passSections[shader_limits::MAX_TECHNIQUES][shader_limits::MAX_PASSES];
  int techniqueCount = 0;
  int currentPass = 0;
  int techniquePasses[shader_limits::MAX_TECHNIQUES];
  int requirements[shader_limits::MAX_TECHNIQUES];
  int vertexFormat = 0;
  bool statesAccepted = true;
  std::vector<ShaderMacro> macros;

  int chosenTechnique = -1;
  std::string errorMessage;
  bool fatal = false;
};

#endif
