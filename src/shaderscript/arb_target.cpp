// The ARB vertex-program target: the PARAM lines of the constants, each
// pass's attributes, outputs and temporaries, the instruction lines in the
// ARB grammar (one or four selector letters, a scalar letter where the
// instruction reads one component), and the program of one pass.
#include <string>
#include <vector>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"
#include "shaderscript/shader_names.h"

using namespace shader_lexer;
namespace L = shader_limits;

namespace {

// A vertex attribute the code can read by name. Two names may share an index: iWeights and iPos2
// are both attribute 1, iDiffuse and iNorm2 both 3.
struct ArbInput {
  const char *name;
  int attribute;
  int formatBit;  // the vertex-format bit that declares it, 0: only when read
};

// In declaration order without MORPH.
const ArbInput INPUTS[] = {
    {"iPos", 0, FORMAT_XYZ},
    {"iWeights", 1, FORMAT_BLEND},
    {"iWIndices", 6, FORMAT_BLEND},
    {"iNorm", 2, FORMAT_NORMAL},
    {"iDiffuse", 3, FORMAT_DIFFUSE},
    {"iSpecular", 4, FORMAT_SPECULAR},
    {"iTexture0", 8, FORMAT_TEX0},
    {"iTexture1", 9, FORMAT_TEX1},
    {"iTexture2", 10, FORMAT_TEX2},
    {"iPos2", 1, 0},
    {"iNorm2", 3, 0},
};
// With FORMAT_MORPH this whole list is declared without a look at formatBit, hence the zeros. The
// indices must agree with those in INPUTS, where names read by the code are looked up.
const ArbInput MORPH_INPUTS[] = {
    {"iPos", 0, 0}, {"iPos2", 1, 0}, {"iNorm", 2, 0}, {"iNorm2", 3, 0}, {"iTexture0", 8, 0},
};

struct ArbOutput {
  const char *name;
  int sectionBit;
  const char *binding;
};

// generateArbPass indexes this table by section number, so the rows must stay in the order of
// SECTION_INDEX_POSITION to SECTION_INDEX_MAPPING4.
const ArbOutput OUTPUTS[] = {
    {"oPos", SECTION_POSITION, "result.position"},
    {"oDiffuse", SECTION_DIFFUSE, "result.color"},
    {"oSpecular", SECTION_SPECULAR, "result.color.secondary"},
    {"oTexture0", SECTION_MAPPING0, "result.texcoord[0]"},
    {"oTexture1", SECTION_MAPPING1, "result.texcoord[1]"},
    {"oTexture2", SECTION_MAPPING2, "result.texcoord[2]"},
    {"oTexture3", SECTION_MAPPING3, "result.texcoord[3]"},
    {"oTexture4", SECTION_MAPPING4, "result.texcoord[4]"},
};

// The similar names cross over: exp becomes EX2, while expp becomes EXP. m4x4 and m3x3 have no row
// because emitArb expands them before it searches here.
const char *const MNEMONICS[][2] = {
    {"mul", "MUL"}, {"dp3", "DP3"},  {"dp4", "DP4"}, {"rsq", "RSQ"}, {"rcp", "RCP"}, {"add", "ADD"},
    {"sub", "SUB"}, {"max", "MAX"},  {"min", "MIN"}, {"mov", "MOV"}, {"sge", "SGE"}, {"exp", "EX2"},
    {"log", "LG2"}, {"expp", "EXP"}, {"mad", "MAD"}, {"slt", "SLT"}, {"lit", "LIT"},
};

// Words of the ARB grammar that a declared name must not take.
const char *const RESERVED[] = {
    "ABS", "ADD", "ADDRESS", "ALIAS",  "ARL",    "ATTRIB",  "DP3",    "DP4",   "DPH",    "DST",
    "END", "EX2", "EXP",     "FLR",    "FRC",    "LG2",     "LIT",    "LOG",   "MAD",    "MAX",
    "MIN", "MOV", "MUL",     "OPTION", "OUTPUT", "PARAM",   "POW",    "RCP",   "RSQ",    "SGE",
    "SLT", "SUB", "SWZ",     "TEMP",   "XPD",    "program", "result", "state", "vertex", "A0",
};

char xyzwOf(char c) {
  switch (c) {
  case 'r': return 'x';
  case 'g': return 'y';
  case 'b': return 'z';
  case 'a': return 'w';
  default: return c;
  }
}

// INPUTS also holds the names of MORPH_INPUTS, so one search covers both lists.
bool isInputName(const std::string &name) {
  for (const ArbInput &in : INPUTS)
    if (name == in.name)
      return true;
  return false;
}

}  // namespace

void ShaderScriptCompiler::noteArbName(const std::string &name, std::vector<std::string> &used) {
  for (const std::string &u : used)
    if (u == name)
      return;
  used.push_back(name);
}

// A source in the ARB grammar: rgba letters as xyzw, a selector of two or
// three letters repeated to four from its last, and for an instruction
// that reads one component that one letter (w when none is given).
std::string ShaderScriptCompiler::arbSource(const std::string &text, bool scalar) {
  std::string t = text;
  std::string sign;
  // The sign comes off first, or "-iPos" would match no input or constant name; the return puts it
  // back.
  if (!t.empty() && t[0] == '-') {
    sign = "-";
    t.erase(0, 1);
  }
  size_t dot = selectorStart(t);
  std::string base = t.substr(0, dot), letters = dot == std::string::npos ? "" : t.substr(dot + 1);
  for (char &c : letters)
    c = xyzwOf(c);
  std::string name = base.substr(0, base.find('['));
  if (name == "A0") {
    fail("Address cannot be read: it only indexes constants");
    return text;
  }
  if (isInputName(name))
    noteArbName(name, arbInputsUsed);
  // A MATRIX or an array is read one row at a time.
  if (base.find('[') == std::string::npos) {
    // The low 16 bits of a kind hold the type, 1 for a MATRIX, and the bits above them the array
    // count, 0 for a single constant.
    int k = findConstant(name);
    if (k >= 0 && ((constantKinds[k] & 0xffff) == 1 || (constantKinds[k] >> 16) > 0)) {
      fail(quoted(name) + " is a MATRIX or an array: a program reads one of its rows, name[n]");
      return text;
    }
  }
  // For example, -r0.rg becomes -r0.xyyy, or -r0.y for a scalar instruction. One letter or four
  // pass through unchanged when the instruction is not scalar.
  if (scalar)
    letters = letters.empty() ? "w" : letters.substr(letters.size() - 1);
  else if (letters.size() == 2 || letters.size() == 3)
    letters.append(4 - letters.size(), letters.back());
  return sign + base + (letters.empty() ? "" : "." + letters);
}

std::string ShaderScriptCompiler::arbDestination(const std::string &text) {
  size_t dot = selectorStart(text);
  std::string base = text.substr(0, dot), letters = dot == std::string::npos ? "" : text.substr(dot + 1);
  for (char &c : letters)
    c = xyzwOf(c);
  for (const ArbOutput &o : OUTPUTS)
    if (base == o.name)
      noteArbName(base, arbOutputsUsed);
  return base + (letters.empty() ? "" : "." + letters);
}

// One effect-form instruction written as ARB lines: the transforms become
// dot products with the rows of the matrix, a load of a0.x becomes ARL.
void ShaderScriptCompiler::emitArb(const std::string &mnemonic, const std::string &operands) {
  if (!ok())
    return;
  std::vector<std::string> ops = splitTopLevel(operands, ',');
  if (mnemonic == "m4x4" || mnemonic == "m3x3") {
    if (ops.size() != 3)
      return fail("internal: " + mnemonic + " " + operands);
    int rows = mnemonic == "m4x4" ? 4 : 3;
    // The matrix operand bypasses arbSource, which would refuse a MATRIX named without a row; the
    // rows are spelled out below instead.
    std::string dest = arbDestination(ops[0]), left = arbSource(ops[1], false), m = ops[2];
    std::string base = dest.substr(0, dest.find('.'));
    std::string mask = dest.find('.') == std::string::npos ? "xyzw" : dest.substr(dest.find('.') + 1);
    // WORLD gives rows WORLD[0] .., bones[8] rows bones[8] .., and
    // bones[A0.x] rows bones[A0.x+0] ...
    std::string rowBase = m + "[";
    int first = 0;
    size_t open = m.find('[');
    if (open != std::string::npos) {
      // The length leaves out both brackets and relies on m ending in "]": in bones[8], open is 5
      // and the size 8, so one character is taken.
      std::string index = m.substr(open + 1, m.size() - open - 2);
      rowBase = m.substr(0, open + 1);
      // std::stoi throws on an empty string, so an empty index must not reach it.
      if (isAllDigits(index) && !index.empty())
        first = std::stoi(index);
      else
        rowBase += index + "+";
    }
    static const char LETTERS[] = "xyzw";
    // Rows whose letter is not in the mask are skipped. m4x4 oPos,iPos,WORLD gives DP4
    // oPos.x,iPos,WORLD[0] to DP4 oPos.w,iPos,WORLD[3]; m3x3 stops after z and leaves w unwritten.
    for (int k = 0; k < rows; k++)
      if (mask.find(LETTERS[k]) != std::string::npos)
        appendArbLine(std::string(rows == 4 ? "DP4 " : "DP3 ") + base + "." + LETTERS[k] + "," + left + "," +
                      rowBase + std::to_string(first + k) + "]");
    return;
  }
  const char *arb = nullptr;
  for (const auto &row : MNEMONICS)
    if (mnemonic == row[0])
      arb = row[1];
  if (!arb || ops.size() < 2)
    return fail("internal: no ARB form of '" + mnemonic + " " + operands + "'");
  // ARL takes a single component, so the source is written as a scalar: a move from r0 loads r0.w,
  // one from r0.x loads r0.x.
  if (ops[0] == "A0.x") {
    if (mnemonic != "mov" || ops.size() != 2)
      return fail("Address is loaded only by a move");
    return appendArbLine("ARL A0.x," + arbSource(ops[1], true));
  }
  std::string m = arb;
  // These instructions read one component of their source. LIT is not among them, as it uses
  // several components of its operand.
  bool scalar = m == "RSQ" || m == "RCP" || m == "EX2" || m == "LG2" || m == "EXP";
  std::string line = m + " " + arbDestination(ops[0]);
  for (size_t i = 1; i < ops.size(); i++)
    line += "," + arbSource(ops[i], scalar);
  appendArbLine(line);
}

// Lines go to the list of currentPass, which generateArbPass sets before it compiles a section.
// The length is measured without the semicolon that buildArbProgram adds.
void ShaderScriptCompiler::appendArbLine(const std::string &line) {
  if (!ok())
    return;
  if (line.size() > L::MAX_LINE)
    return fail("program line longer than " + std::to_string(L::MAX_LINE) + " characters: " + quoted(line));
  arbVertexCode[currentPass].push_back(line);
}

// The PARAM lines, in register order: single matrices bind program
// matrices, arrays, vectors and DWORDs program environment rows; values
// are written as ARB constants.
void ShaderScriptCompiler::writeArbParameters() {
  // Environment rows and program matrices are numbered separately. A single constant with a value
  // is written into the program text and takes a number from neither, so it leaves no gap.
  int env = 0, matrix = 0;
  for (int i = 0; i < constantRegistersUsed && ok(); i++) {
    if (constantKinds[i] == 0)
      continue;
    const std::string &name = constantNames[i];
    for (const char *r : RESERVED)
      if (name == r)
        return fail("'" + name + "' is a word of the ARB program grammar; give the constant another name");
    bool outputName = false;
    for (const ArbOutput &o : OUTPUTS)
      outputName = outputName || name == o.name;
    // Names such as r0 or r12 would clash with the TEMP lines. The size test lets a constant
    // called plain "r" through.
    if (isInputName(name) || outputName || (name.size() > 1 && name[0] == 'r' && isAllDigits(name.substr(1))))
      return fail("'" + name + "' is a register name of the ARB program; give the constant another name");
    // A program declares each name once.
    for (int j = 0; j < i; j++)
      if (constantKinds[j] != 0 && constantNames[j] == name)
        return fail("'" + name + "' is declared twice; an ARB program names each parameter once");
    int kind = constantKinds[i] & 0xffff, count = constantKinds[i] >> 16;
    std::string line;
    if (kind == 1 && count == 0) {
      if (matrix >= L::ARB_PROGRAM_MATRICES)
        return fail("MATRIX '" + name + "': the ARB target binds at most " +
                    std::to_string(L::ARB_PROGRAM_MATRICES) + " single matrices");
      line = "PARAM " + name + "[4] = { state.matrix.program[" + std::to_string(matrix++) + "] };";
    } else if (count > 0) {
      // With env at 2, an array of three one-register elements binds program.env[2..4] and moves
      // env on to 5. Arrays are tested before values, so an array takes environment rows even if a
      // value is set.
      int rows = count * registerCountOfKind(kind);
      line = "PARAM " + name + "[" + std::to_string(rows) + "] = { program.env[" + std::to_string(env) +
             ".." + std::to_string(env + rows - 1) + "] };";
      env += rows;
    } else if (constantHasValue[i]) {
      const Vector4 &v = constantValues[i];
      line = "PARAM " + name + " = { " + floatText(v.x) + "," + floatText(v.y) + "," + floatText(v.z) + "," +
             floatText(v.w) + " };";
    } else {
      line = "PARAM " + name + " = program.env[" + std::to_string(env++) + "];";
    }
    arbParameters.push_back(line);
  }
  arbParameters.push_back("");
}

// The sections are compiled first, because that is what reveals the inputs, outputs and
// temporaries to declare; the declarations then go in front of the code. The per-pass records are
// reset here, but arbVertexCode[pass] and arbTemporaries[pass] are added to as they stand, so both
// must be empty on entry.
void ShaderScriptCompiler::generateArbPass(int technique, int pass) {
  const PassSections &sections = passSections[technique][pass];
  clearVariables();
  maxTemporaries = 0;
  arbInputsUsed.clear();
  arbOutputsUsed.clear();
  currentPass = pass;
  inPixelShader = false;
  int mask = 0;
  shadowOutputsRead(sections);
  for (int s = SECTION_INDEX_POSITION; s <= SECTION_INDEX_MAPPING4 && ok(); s++)
    if (sections.present[s]) {
      mask |= OUTPUTS[s].sectionBit;
      compileSection(sections.text[s]);
    }
  writeShadowedOutputs();
  if (!ok())
    return;

  // Attributes of the vertex format, and any other input the code reads.
  std::vector<std::string> head;
  std::vector<std::string> declared;
  // Declares an input once, though it may come both from the vertex format and from the names the
  // code reads.
  auto attribute = [&](const ArbInput &in) {
    for (const std::string &d : declared)
      if (d == in.name)
        return;
    declared.push_back(in.name);
    head.push_back(std::string("ATTRIB ") + in.name + " = vertex.attrib[" + std::to_string(in.attribute) +
                   "]");
  };
  if (vertexFormat & FORMAT_MORPH) {
    for (const ArbInput &in : MORPH_INPUTS)
      attribute(in);
  } else {
    for (const ArbInput &in : INPUTS)
      if (in.formatBit & vertexFormat)
        attribute(in);
  }
  for (const std::string &used : arbInputsUsed)
    for (const ArbInput &in : INPUTS)
      if (used == in.name)
        attribute(in);
  head.push_back("");
  // Outputs of the sections present, and any other the code writes.
  bool specular = (mask & SECTION_SPECULAR) != 0;
  // This must be settled before the loop: the oDiffuse row comes before oSpecular, and its binding
  // is spelled result.color.primary when the secondary colour is bound too.
  for (const std::string &u : arbOutputsUsed)
    specular = specular || u == "oSpecular";
  for (const ArbOutput &o : OUTPUTS) {
    bool used = (mask & o.sectionBit) != 0;
    for (const std::string &u : arbOutputsUsed)
      used = used || u == o.name;
    if (!used)
      continue;
    std::string binding = o.binding;
    if (binding == "result.color" && specular)
      binding = "result.color.primary";
    head.push_back(std::string("OUTPUT ") + o.name + " = " + binding);
  }
  head.push_back("");
  head.push_back("ADDRESS A0");
  head.push_back("");
  std::vector<std::string> &code = arbVertexCode[pass];
  code.insert(code.begin(), head.begin(), head.end());

  // Named variables and temporaries share the r registers, so the larger count covers both: 3 and
  // 5 declare r0 to r4.
  int t = maxTemporaries > namedVariableCount ? maxTemporaries : namedVariableCount;
  for (int i = 0; i < t; i++)
    arbTemporaries[pass].push_back("TEMP r" + std::to_string(i) + ";");
  arbTemporaries[pass].push_back("");
}

// Joins the stored pieces so that names are declared before use: PARAM lines, TEMP lines, then the
// pass's declarations and code. For a target other than ARB the result is just the header and END;
// a pass out of range adds the parameters but no code.
std::vector<std::string> ShaderScriptCompiler::buildArbProgram(int pass) const {
  std::vector<std::string> lines;
  lines.push_back("!!ARBvp1.0");
  if (compileTarget == TARGET_ARB) {
    lines.insert(lines.end(), arbParameters.begin(), arbParameters.end());
    if (pass >= 0 && pass < arbPassCount) {
      lines.insert(lines.end(), arbTemporaries[pass].begin(), arbTemporaries[pass].end());
      // Lines of arbVertexCode are stored without a semicolon and get it here, while PARAM and
      // TEMP lines already carry theirs. Blank separator lines stay blank.
      for (const std::string &l : arbVertexCode[pass])
        lines.push_back(l.empty() ? l : l + ";");
    }
  }
  lines.push_back("END");
  return lines;
}
