// compile(): reads the script's sections, then writes the product of the
// chosen target.
#include <cmath>
#include <string>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"
#include "shaderscript/shader_names.h"

using namespace shader_lexer;
namespace L = shader_limits;

namespace {

// The position of each header is its section index: codeSectionIndex returns it, and it subscripts
// present[], text[] and SECTION_BITS. Reordering or inserting a header means changing the
// SECTION_INDEX_ values and SECTION_BITS with it.
const char *const CODE_HEADERS[SECTION_COUNT] = {
    "[POSITION]", "[DIFFUSE]",  "[SPECULAR]", "[MAPPING0]", "[MAPPING1]",
    "[MAPPING2]", "[MAPPING3]", "[MAPPING4]", "[SHADER]",
};

int codeSectionIndex(const std::string &header) {
  for (int i = 0; i < SECTION_COUNT; i++)
    if (header == CODE_HEADERS[i])
      return i;
  return -1;
}

// Looks at the first character alone, so an unknown header such as [FOO] also ends the section
// before it. parseScript then matches it to nothing and skips its words until a header it knows.
bool isHeader(const std::string &word) { return !word.empty() && word[0] == '['; }

bool finite(const Vector4 &v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

}  // namespace

// The steps depend on each other: parsing fills the sections, macros and constants, the built-ins
// take the registers after the script's own, and generation needs both. Each step runs only while
// nothing has failed.
bool ShaderScriptCompiler::compile(const std::string &script, int flags) {
  reset();
  compileFlags = flags;
  // The script is a C text: it ends at its first NUL.
  const std::string text = script.substr(0, script.find('\0'));

  // The tests run in rising priority and a later match overwrites an earlier one: flags with both
  // COMPILE_EFFECT and COMPILE_ARB give ARB, and COMPILE_INTERPRETER wins over both.
  int target = -1;
  if (flags & COMPILE_EFFECT)
    target = TARGET_EFFECT;
  if (flags & COMPILE_ARB)
    target = TARGET_ARB;
  if (flags & COMPILE_INTERPRETER)
    target = TARGET_INTERPRETER;
  if (target < 0) {
    fail("the compile flags name no target");
    return false;
  }
  // Must be set before parsing, because parseDeclaration treats arrays differently for the ARB
  // target.
  compileTarget = target;

  parseScript(text);
  if (ok())
    declareBuiltins();
  if (ok())
    registerNameMaps();
  if (ok())
    generate();
  if (!ok()) {
    // A failed compilation leaves no product: no text, no program to run.
    outputLines.clear();
    arbParameters.clear();
    arbPassCount = 0;
    interpreters.clear();
    generatedPasses = 0;
    return false;
  }
  // A rejected render state section that did not stop the compile gives false here, yet the
  // generated product is kept, unlike after a failure above.
  return statesAccepted;
}

// False means either the end of the script or a word over the limit. Callers' loops stop on both,
// and ok() tells them apart.
bool ShaderScriptCompiler::readWord(const std::string &script, size_t &pos, std::string &word) {
  if (!nextWord(script, pos, word))
    return false;
  if (word.size() > L::MAX_WORD) {
    fail("word longer than " + std::to_string(L::MAX_WORD) + " characters: " + quoted(word));
    return false;
  }
  return true;
}

void ShaderScriptCompiler::parseScript(const std::string &script) {
  size_t pos = 0;
  std::string word;
  while (ok() && readWord(script, pos, word)) {
    // Sections ahead of the first [TECHNIQUE] go to slot 0, the same slot that the first
    // [TECHNIQUE] then takes.
    int technique = techniqueCount > 0 ? techniqueCount - 1 : 0;
    // Runs for each word before the word is acted on, so a pass counts once something follows its
    // [PASSn] header. Pass numbers may skip: [PASS0] then [PASS2] gives 3 passes, with pass 1 left
    // to inherit its vertex code.
    if (techniquePasses[technique] < currentPass + 1)
      techniquePasses[technique] = currentPass + 1;
    std::string header = cleanWord(word);
    if (!isHeader(header))
      continue;
    int code = codeSectionIndex(header);
    if (header == "[TECHNIQUE]") {
      parseTechnique(script, pos);
    } else if (header.size() == 7 && startsWith(header, "[PASS") && header[5] >= '0' && header[5] <= '3' &&
               header[6] == ']') {
      // The test above admits the digits 0 to 3, so currentPass stays within 0..3 when it
      // subscripts the per-pass arrays.
      currentPass = header[5] - '0';
    } else if (header == "[VERTEXFORMAT]") {
      parseVertexFormat(script, pos);
    } else if (header == "[DEFINES]") {
      parseDefines(script, pos);
    } else if (code >= 0) {
      std::string section = readCodeSection(script, pos);
      // A section repeated within the same pass replaces the earlier text; the two are not joined.
      passSections[technique][currentPass].present[code] = true;
      passSections[technique][currentPass].text[code] = section;
    } else if (header == "[MACROS]") {
      parseMacros(readMacroSection(script, pos));
    } else if (header == "[RENDER_STATE]") {
      parseRenderStateSection(script, pos);
    }
  }
}

void ShaderScriptCompiler::parseTechnique(const std::string &script, size_t &pos) {
  if (techniqueCount >= L::MAX_TECHNIQUES) {
    fail("more than " + std::to_string(L::MAX_TECHNIQUES) + " [TECHNIQUE] sections");
    return;
  }
  // From here techniqueCount - 1 names this technique, which is how parseScript and
  // parseRenderStateSection find where to store. The pass returns to 0 because pass numbers start
  // afresh in each technique.
  int t = techniqueCount++;
  requirements[t] = 0;
  currentPass = 0;
  std::string word;
  // start keeps the position ahead of the word just read. On a header pos goes back to it, so that
  // parseScript reads the header again and dispatches it; without this the next section would be
  // lost. The other section readers do the same.
  for (size_t start = pos; ok() && readWord(script, pos, word); start = pos) {
    std::string w = cleanWord(word);
    if (isHeader(w)) {
      pos = start;
      break;
    }
    if (w == "DOT3")
      requirements[t] |= REQUIRE_DOT3;
    else if (w == "MULTITEXTURE")
      requirements[t] |= REQUIRE_MULTITEXTURE;
    else if (w == "SHADERS")
      requirements[t] |= REQUIRE_SHADERS;
  }
}

void ShaderScriptCompiler::parseVertexFormat(const std::string &script, size_t &pos) {
  static const struct {
    const char *word;
    int bit;
  } FORMAT_WORDS[] = {{"XYZ", FORMAT_XYZ},           {"NORMAL", FORMAT_NORMAL}, {"DIFFUSE", FORMAT_DIFFUSE},
                      {"SPECULAR", FORMAT_SPECULAR}, {"TEX0", FORMAT_TEX0},     {"TEX1", FORMAT_TEX1},
                      {"TEX2", FORMAT_TEX2},         {"BLEND", FORMAT_BLEND},   {"MORPH", FORMAT_MORPH}};
  // A later [VERTEXFORMAT] replaces the earlier one. There is one format for the whole script,
  // shared by its techniques and passes.
  vertexFormat = 0;
  std::string word;
  for (size_t start = pos; ok() && readWord(script, pos, word); start = pos) {
    std::string w = cleanWord(word);
    if (isHeader(w)) {
      pos = start;
      break;
    }
    for (const auto &f : FORMAT_WORDS)
      if (w == f.word)
        vertexFormat |= f.bit;
  }
}

void ShaderScriptCompiler::parseDefines(const std::string &script, size_t &pos) {
  static const char *const KEYWORDS[] = {"MATRIX", "VECTOR", "DWORD", "CONST", "PSCONST", "TEXTURE"};
  std::string word;
  for (size_t start = pos; ok() && readWord(script, pos, word); start = pos) {
    if (isHeader(cleanWord(word))) {
      pos = start;
      break;
    }
    // Upper-cased but not cleaned: "MATRIX" followed by a carriage return
    // is no keyword.
    std::string keyword = word;
    toUpperInPlace(keyword);
    bool known = false;
    for (const char *k : KEYWORDS)
      known = known || keyword == k;
    // A word that is no keyword is skipped by itself, not up to its semicolon, so reading resumes
    // at the very next word.
    if (!known)
      continue;
    std::string declaration;
    // Without a closing semicolon the declaration counts as empty and still goes to
    // parseDeclaration, which checks the name.
    if (!readToSemicolon(script, pos, declaration))
      declaration.clear();
    // The length is checked twice: the raw text against MAX_WORD before blanks are stripped, then
    // the stripped text against the MAX_STATEMENT limit.
    if (declaration.size() > L::MAX_WORD) {
      fail(keyword + " declaration longer than " + std::to_string(L::MAX_WORD) + " characters");
      return;
    }
    std::string cleaned = stripBlanks(declaration);
    if (cleaned.size() > L::MAX_STATEMENT) {
      fail(keyword + " declaration longer than " + std::to_string(L::MAX_STATEMENT) + " characters");
      return;
    }
    parseDeclaration(keyword, cleaned);
  }
}

// Expects an upper-case keyword and text already stripped of blanks. The kinds passed on are 1 for
// MATRIX, 2 for VECTOR and CONST, and 3 for DWORD; generate() uses the same numbers to pick the
// parameter word.
void ShaderScriptCompiler::parseDeclaration(const std::string &keyword, const std::string &text) {
  if (keyword == "MATRIX" || keyword == "VECTOR") {
    int kind = keyword == "MATRIX" ? 1 : 2;
    size_t open = text.find('[');
    if (open == std::string::npos) {
      if (!isValidName(text))
        return fail(keyword + " " + quoted(text) + " is not a valid name");
      return declareConstant(text, kind);
    }
    std::string name = text.substr(0, open), count;
    size_t close = text.find(']', open);
    // The bracket must end the text: in BONES[16] the ] is at 8 and the size is 9. At most three
    // digits are accepted, which keeps the count within 999 and std::stoi from throwing.
    if (!bracketContent(text, count) || close + 1 != text.size() || count.empty() || count.size() > 3 ||
        !isAllDigits(count))
      return fail(keyword + " " + quoted(text) + ": the array size is not a number in []");
    if (!isValidName(name))
      return fail(keyword + " " + quoted(text) + " is not a valid name");
    int n = std::stoi(count);
    if (compileTarget == TARGET_ARB)
      return declareConstantArray(name, kind, n);
    // Targets other than ARB get one constant per element, named by appending the index: BONES[16]
    // becomes BONES0 to BONES15. A size of 0 declares nothing here.
    for (int i = 0; i < n && ok(); i++)
      declareConstant(name + std::to_string(i), kind);
    return;
  }
  size_t eq = text.find('=');
  // With no = sign, eq is npos and substr takes the whole text as the name.
  std::string name = text.substr(0, eq);
  if (!isValidName(name))
    return fail(keyword + " " + quoted(name) + " is not a valid name");
  if (keyword == "DWORD") {
    if (eq != std::string::npos)
      return fail("DWORD " + quoted(text) + " is not a valid name");
    return declareConstant(name, 3);
  }
  if (keyword == "TEXTURE") {
    if (textureCount >= L::MAX_SCRIPT_TEXTURES)
      return fail("TEXTURE " + quoted(name) + ": more than " + std::to_string(L::MAX_SCRIPT_TEXTURES) +
                  " textures");
    textureNames[textureCount++] = name;
    return;
  }
  Vector4 value;
  if (eq != std::string::npos)
    value = parseVector4(text.substr(eq + 1));
  // Infinities and NaNs are refused here, before the value can reach a constant of either kind.
  if (!finite(value))
    return fail(keyword + " " + quoted(text) + ": the value is not a finite number");
  if (keyword == "CONST") {
    declareConstant(name, 2);
    if (ok())
      setConstantValue(findConstant(name), value);
  } else {
    declarePixelConstant(name, value);
  }
}

// Returns true after it has recorded the failure, so the caller has only to leave its loop.
bool ShaderScriptCompiler::tooLong(const std::string &text, size_t limit, const char *what) {
  if (text.size() <= limit)
    return false;
  fail(std::string(what) + " longer than " + std::to_string(limit) + " characters: " + quoted(text));
  return true;
}

std::string ShaderScriptCompiler::readCodeSection(const std::string &script, size_t &pos) {
  std::string joined, piece;
  for (size_t start = pos; ok() && readToSemicolon(script, pos, piece); start = pos) {
    if (tooLong(piece, L::MAX_WORD, "statement"))
      break;
    std::string statement = stripBlanks(piece);
    if (tooLong(statement, L::MAX_STATEMENT, "statement"))
      break;
    // A header is recognised at the start of a statement, that is, right after a semicolon and any
    // blanks. The piece also holds the code up to the next semicolon, so pos goes back to its
    // start.
    if (isHeader(statement)) {
      pos = start;
      break;
    }
    joined += statement;
    joined += ';';
    if (joined.size() > L::MAX_SECTION) {
      fail("code section longer than " + std::to_string(L::MAX_SECTION) + " characters");
      break;
    }
  }
  // The rewrite takes the whole joined section, since an if and its else can span several
  // statements.
  return ok() ? rewriteIfElse(joined) : std::string();
}

std::string ShaderScriptCompiler::readMacroSection(const std::string &script, size_t &pos) {
  std::string joined, line;
  for (size_t start = pos; ok() && readToChar(script, pos, '\n', line); start = pos) {
    if (tooLong(line, L::MAX_WORD, "macro line"))
      break;
    std::string cleaned = stripBlanks(line);
    if (tooLong(cleaned, L::MAX_STATEMENT, "macro line"))
      break;
    if (isHeader(cleaned)) {
      pos = start;
      break;
    }
    if (cleaned.empty())
      continue;
    // Here the semicolon stands between lines, not after each one: the lines a and b give "a;b".
    // parseMacros turns the semicolons inside a body back into line breaks.
    if (!joined.empty())
      joined += ';';
    joined += cleaned;
    if (joined.size() > L::MAX_SECTION) {
      fail("macro section longer than " + std::to_string(L::MAX_SECTION) + " characters");
      break;
    }
  }
  return ok() ? rewriteIfElse(joined) : std::string();
}

// Each definition is name(p1,p2,...){body}; a later head starts after the
// previous definition's "}".
void ShaderScriptCompiler::parseMacros(const std::string &text) {
  size_t headStart = 0;
  for (size_t i = 0; ok() && i < text.size(); i++) {
    if (text[i] != '{')
      continue;
    std::string head = stripBlanks(text.substr(headStart, i - headStart));
    int depth = 0;
    size_t close = std::string::npos;
    for (size_t j = i; j < text.size(); j++) {
      // Nested braces are counted, so a body may hold its own blocks. In A(x){b{c}d} the depth
      // runs 1, 2, 1, 0 and the match is at 10, which gives the body b{c}d.
      depth += (text[j] == '{') - (text[j] == '}');
      if (depth == 0) {
        close = j;
        break;
      }
    }
    if (close == std::string::npos)
      return fail("macro " + quoted(head) + " has no closing }");
    ShaderMacro macro;
    size_t open = head.find('(');
    macro.name = head.substr(0, open);
    if (open != std::string::npos) {
      size_t end = head.find(')', open);
      // If the closing parenthesis is absent, the rest of the head is taken as the parameter list.
      macro.parameters = head.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
    }
    macro.body = text.substr(i + 1, close - i - 1);
    for (char &c : macro.body)
      if (c == ';')
        c = '\n';
    if (!isValidName(macro.name))
      return fail("macro " + quoted(head) + ": " + quoted(macro.name) + " is not a valid name");
    if (macro.name.size() > L::MAX_MACRO_NAME || macro.parameters.size() > L::MAX_MACRO_PARAMETERS)
      return fail("macro " + quoted(macro.name) + ": name or parameter list too long");
    if (macro.body.size() > L::MAX_MACRO_BODY)
      return fail("macro " + quoted(macro.name) + ": body longer than " + std::to_string(L::MAX_MACRO_BODY) +
                  " characters");
    if (macros.size() >= L::MAX_MACROS)
      return fail("macro " + quoted(macro.name) + ": more than " + std::to_string(L::MAX_MACROS) + " macros");
    macros.push_back(macro);
    // Resuming at the closing brace keeps braces inside the body from being taken for new
    // definitions.
    i = close;
    headStart = close + 1;
  }
}

void ShaderScriptCompiler::parseRenderStateSection(const std::string &script, size_t &pos) {
  int technique = techniqueCount > 0 ? techniqueCount - 1 : 0;
  // The states are parsed into a fresh block, so a second section for the same pass replaces the
  // first as a whole, and a rejected one leaves the stored block untouched.
  RenderStateBlock work;
  resetStateBlock(work);
  std::string message;
  bool accepted = parseRenderStates(script, pos, work, message);
  // One rejection holds for the rest of the script: later sections are still parsed, to move pos
  // past them, but their blocks are no longer stored.
  statesAccepted = statesAccepted && accepted;
  if (statesAccepted)
    stateBlocks[technique][currentPass] = work;
  else if (!accepted && !fatal)
    errorMessage = message;
}

// The seven built-in constants follow the script's own. The asin and acos
// series and tan need one more each, declared only for scripts that call
// them.
void ShaderScriptCompiler::declareBuiltins() {
  const float pi = 3.14159265358979f;
  struct Builtin {
    const char *name;
    Vector4 value;
  };
  // trigo_cst2 holds 1/3!, 1/5! and 1/7!, the sine series factors without their signs; trigo_cst3
  // holds the tangent series after its first term, and trigo_cst4 the arctangent series with its
  // signs.
  const Builtin builtins[] = {
      {"trigo_mod", Vector4(pi, 1.0f / (2.0f * pi), 2.0f * pi, 1.5f * pi)},
      {"trigo_cst", Vector4(0.0f, pi / 2.0f, 1.0f, pi)},
      {"trigo_cst2", Vector4(1.0f / 6.0f, 1.0f / 120.0f, 1.0f / 5040.0f, 0.0f)},
      {"trigo_cst3", Vector4(1.0f / 3.0f, 2.0f / 15.0f, 17.0f / 315.0f, 0.0f)},
      {"trigo_cst4", Vector4(-1.0f / 3.0f, 1.0f / 5.0f, -1.0f / 7.0f, 0.0f)},
      {"multipliers1", Vector4(2, 3, 4, 5)},
      {"multipliers2", Vector4(6, 7, 8, 9)},
  };
  for (const Builtin &b : builtins) {
    declareConstant(b.name, 2);
    if (!ok())
      return;
    // Relies on declareConstant giving the new vector the last register in use, so nothing may be
    // declared between the two calls.
    setConstantValue(constantRegistersUsed - 1, b.value);
  }
  // Searches the sections of all techniques, since the technique is chosen later in generate(),
  // and the macro bodies too, since a call may appear only there.
  auto anyCodeCalls = [&](const char *name) {
    bool found = false;
    for (auto &technique : passSections)
      for (auto &pass : technique)
        for (const std::string &t : pass.text)
          found = found || callsBuiltin(t, name);
    for (const ShaderMacro &m : macros)
      found = found || callsBuiltin(m.body, name);
    return found;
  };
  if (anyCodeCalls("asin") || anyCodeCalls("acos")) {
    declareConstant("trigo_cst5", 2);
    if (ok())
      setConstantValue(constantRegistersUsed - 1, Vector4(1.0f / 6.0f, 3.0f / 40.0f, 5.0f / 112.0f, 0.0f));
  }
  // tan's rational form: z (1 - z^2/9 + z^4/945) / (1 - 4z^2/9 + z^4/63).
  if (ok() && anyCodeCalls("tan")) {
    declareConstant("trigo_cst6", 2);
    if (ok())
      setConstantValue(constantRegistersUsed - 1,
                       Vector4(-1.0f / 9.0f, 1.0f / 945.0f, -4.0f / 9.0f, 1.0f / 63.0f));
  }
}

// Script order is the preference: the first technique whose needs the capability flags meet is
// taken, so one without requirements hides those after it. Returns -1 if none fits or the script
// has none.
int ShaderScriptCompiler::chooseTechnique() const {
  for (int t = 0; t < techniqueCount; t++) {
    int r = requirements[t];
    if ((r & REQUIRE_SHADERS) && !(compileFlags & CAPS_SHADERS))
      continue;
    if ((r & REQUIRE_MULTITEXTURE) && !(compileFlags & CAPS_MULTITEXTURE))
      continue;
    if ((r & REQUIRE_DOT3) && !(compileFlags & CAPS_DOT3))
      continue;
    return t;
  }
  return -1;
}

// A pass without a vertex section runs that of the pass before it; pixel
// code and render states are never inherited.
void ShaderScriptCompiler::inheritSections(int technique) {
  // Passes go in rising order so that inheritance chains: if only pass 0 has [POSITION], pass 1
  // copies it and pass 2 copies it from pass 1. Each section is inherited separately, so a pass
  // with its own [POSITION] can still take [DIFFUSE] from the one before.
  for (int p = 1; p < techniquePasses[technique]; p++) {
    PassSections &pass = passSections[technique][p];
    const PassSections &before = passSections[technique][p - 1];
    for (int s = SECTION_INDEX_POSITION; s <= SECTION_INDEX_MAPPING4; s++) {
      if (!pass.present[s] && before.present[s]) {
        pass.present[s] = true;
        pass.text[s] = before.text[s];
      }
    }
  }
}

void ShaderScriptCompiler::generate() {
  if (compileTarget != TARGET_EFFECT) {
    // ARB and interpreter: the vertex code of each pass; pixel code has no
    // place in either product.
    if (compileTarget == TARGET_ARB)
      writeArbParameters();
    chosenTechnique = chooseTechnique();
    // Finding no technique is not a failure by itself: the compile goes on with no passes
    // generated.
    if (chosenTechnique < 0 || !ok())
      return;
    inheritSections(chosenTechnique);
    for (int p = 0; p < techniquePasses[chosenTechnique] && ok(); p++) {
      if (compileTarget == TARGET_ARB)
        generateArbPass(chosenTechnique, p);
      else
        generateInterpreterPass(chosenTechnique, p);
      generatedPasses = p + 1;
    }
    arbPassCount = compileTarget == TARGET_ARB ? generatedPasses : 0;
    return;
  }
  for (int i = 0; i < textureCount; i++)
    appendLine("TEXTURE " + textureNames[i] + ";");
  static const char *const PARAMETER_WORDS[4] = {"", "MATRIX", "VECTOR", "DWORD"};
  for (int i = 0; i < constantRegistersUsed; i++) {
    int kind = constantKinds[i] & 0xffff;
    // Constants that already have a value, such as CONST entries and the built-ins, are left out;
    // what remains is declared as a parameter of the effect. The kind is in the low 16 bits.
    if (kind >= 1 && kind <= 3 && !constantHasValue[i])
      appendLine(std::string(PARAMETER_WORDS[kind]) + " " + constantNames[i] + ";");
  }
  chosenTechnique = chooseTechnique();
  if (chosenTechnique >= 0) {
    appendLine("");
    appendLine("TECHNIQUE T0");
    appendLine("{");
    inheritSections(chosenTechnique);
    for (int p = 0; p < techniquePasses[chosenTechnique] && ok(); p++) {
      generatePass(chosenTechnique, p);
      generatedPasses = p + 1;
    }
    appendLine("}");
  }
  appendLine("");
}

void ShaderScriptCompiler::generatePass(int technique, int pass) {
  static const int SECTION_BITS[] = {SECTION_POSITION, SECTION_DIFFUSE,  SECTION_SPECULAR, SECTION_MAPPING0,
                                     SECTION_MAPPING1, SECTION_MAPPING2, SECTION_MAPPING3, SECTION_MAPPING4};
  const PassSections &sections = passSections[technique][pass];
  // Cleared once for all vertex sections, so a variable set in [POSITION] is still known in
  // [MAPPING0]. Sections compile in index order, whatever their order in the script.
  clearVariables();
  int mask = 0;
  for (int s = SECTION_INDEX_POSITION; s <= SECTION_INDEX_MAPPING4; s++)
    if (sections.present[s])
      mask |= SECTION_BITS[s];
  appendLine("");
  openPass(pass);
  writePassStates(technique, pass);
  writeVertexShader(vertexFormat | COMPILE_EFFECT | (compileFlags & COMPILE_DCL), mask);
  inPixelShader = false;
  // Has to come before any section is compiled, as it looks at all of them for outputs that are
  // read back; writeShadowedOutputs follows the last section, when their values are final.
  shadowOutputsRead(sections);
  for (int s = SECTION_INDEX_POSITION; s <= SECTION_INDEX_MAPPING4 && ok(); s++)
    if (sections.present[s])
      compileSection(sections.text[s]);
  writeShadowedOutputs();
  closeVertexShader();
  if (sections.present[SECTION_INDEX_SHADER] && ok()) {
    inPixelShader = true;
    // Pixel code starts with no variables of the vertex code, which belong to another shader.
    clearVariables();
    writePixelShader();
    compileSection(sections.text[SECTION_INDEX_SHADER]);
    if (ok() && !isWritten("Out"))
      fail("pixel code never assigns Out");
    closePixelShader();
    inPixelShader = false;
  }
  closePass();
}
