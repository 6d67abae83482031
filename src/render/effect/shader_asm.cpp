// The assembly parser: one instruction a line, comments after ";" or "//",
// the version line first. Registers are checked against the version's
// register files.
#include "render/effect/shader_asm.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns shader text into checked instructions. parseShaderAssembly() cuts the text into lines,
// strips comments, takes the version word and hands each instruction to a fresh AsmLine, which
// fills one AsmInstruction from the operation and its operands. ProgramLimits then checks that
// instruction against the one kept before it and against running counts, and only after that is it
// appended. The first failure writes a message with its line number to the caller's error string
// and ends the parse. Component letters match in lower case only, so mask() and source() are given
// lowered text.
int asmComponent(char c) {
  switch (c) {
  case 'x':
  case 'r': return 0;
  case 'y':
  case 'g': return 1;
  case 'z':
  case 'b': return 2;
  case 'w':
  case 'a': return 3;
  default: return -1;
  }
}

namespace {

struct OpInfo {
  const char *name;
  int sources;
  bool vertex, pixel;
};

// The source count leaves out the destination, so mad stands with 3 although it takes four
// operands. def is absent because its operands are numbers and instruction() handles it before the
// lookup.
const OpInfo OPS[] = {
    {"mov", 1, true, true},   {"add", 2, true, true},   {"sub", 2, true, true},    {"mul", 2, true, true},
    {"mad", 3, true, true},   {"dp3", 2, true, true},   {"dp4", 2, true, true},    {"rcp", 1, true, false},
    {"rsq", 1, true, false},  {"min", 2, true, false},  {"max", 2, true, false},   {"slt", 2, true, false},
    {"sge", 2, true, false},  {"exp", 1, true, false},  {"expp", 1, true, false},  {"log", 1, true, false},
    {"logp", 1, true, false}, {"lit", 1, true, false},  {"dst", 2, true, false},   {"frc", 1, true, false},
    {"m4x4", 2, true, false}, {"m4x3", 2, true, false}, {"m3x4", 2, true, false},  {"m3x3", 2, true, false},
    {"m3x2", 2, true, false}, {"nop", 0, true, true},   {"texld", 1, false, true}, {"texcrd", 1, false, true},
    {"lrp", 3, false, true},  {"cnd", 3, false, true},  {"cmp", 3, false, true},   {"phase", 0, false, true},
};

// Carriage returns count as space, so text with \r\n line ends parses alike. The cast matters
// because std::isspace is undefined for negative values, which a plain char can hold. Blank input
// gives an empty string.
std::string trim(const std::string &s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
    a++;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
    b--;
  return s.substr(a, b - a);
}

std::string lower(std::string s) {
  for (char &c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Parses the one instruction of a line. The methods fill the caller's structures in place and
// return false once a message is set; the error pointer is borrowed and must not be null, since
// fail() writes through it.
class AsmLine {
public:
  AsmLine(bool pixel, int line, std::string *error) : pixel(pixel), line(line), error(error) {}

  // The constant false result lets callers write "return fail(...)" or "condition || fail(...)"
  // and pass the failure up unchanged.
  bool fail(const std::string &what) {
    *error = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  // A register name and number: the letters, then the digits.
  bool registerOf(const std::string &text, AsmRegister *reg, int *index, bool dest) {
    std::string t = lower(text);
    size_t digits = 0;
    // The name ends at the first digit: "oT3" gives "ot" and "3", while "oPos" gives "opos" and an
    // empty number.
    while (digits < t.size() && !std::isdigit(static_cast<unsigned char>(t[digits])))
      digits++;
    std::string name = t.substr(0, digits);
    std::string number = t.substr(digits);
    for (char c : number)
      if (!std::isdigit(static_cast<unsigned char>(c)))
        return fail("bad register '" + text + "'");
    // Four digits at most keep std::atoi far from overflow; the true bound of the register file is
    // tested below.
    if (number.size() > 4)
      return fail("register '" + text + "' lies outside its register file");
    *index = number.empty() ? 0 : std::atoi(number.c_str());
    struct Kind {
      const char *name;
      AsmRegister reg;
      int vsLimit, psLimit;  // registers of each version, 0: none
      bool destOk, sourceOk;
    };
    // The limits are counts, so the highest valid index is one less: r11 is the last temporary of
    // a vertex shader, r5 that of a pixel shader. Constants are destinations in pixel shaders
    // only, which lets definition() read its c# through dest().
    const Kind kinds[] = {
        {"r", ASM_TEMP, VS_TEMPS, PS_TEMPS, true, true},
        {"v", ASM_INPUT, VS_INPUTS, 2, false, true},
        {"c", ASM_CONST, VS_CONSTANTS, PS_CONSTANTS, pixel, true},
        {"a", ASM_ADDRESS, 1, 0, true, false},
        {"t", ASM_TEXTURE, 0, PS_TEXTURES, false, true},
        {"opos", ASM_OUT_POSITION, 1, 0, true, false},
        {"od", ASM_OUT_COLOR, 2, 0, true, false},
        {"ot", ASM_OUT_TEXTURE, VS_TEXTURE_OUTPUTS, 0, true, false},
        {"ofog", ASM_OUT_FOG, 1, 0, true, false},
        {"opts", ASM_OUT_POINTSIZE, 1, 0, true, false},
    };
    for (const Kind &k : kinds) {
      if (name != k.name)
        continue;
      int limit = pixel ? k.psLimit : k.vsLimit;
      if (limit == 0 || (dest ? !k.destOk : !k.sourceOk))
        return fail("register '" + text + "' cannot be used there");
      if (*index < 0 || *index >= limit)
        return fail("register '" + text + "' lies outside its register file");
      // Position, fog and point size are single registers and must come without a number; the
      // other kinds must have one. So "oPos0" and a bare "r" both fail here, although each passed
      // the range test with index 0.
      if ((number.empty()) !=
          (k.reg == ASM_OUT_POSITION || k.reg == ASM_OUT_FOG || k.reg == ASM_OUT_POINTSIZE))
        return fail("bad register '" + text + "'");
      *reg = k.reg;
      return true;
    }
    return fail("bad register '" + text + "'");
  }

  // Letters must come in rising order without repeats: ".xw" gives 1 | 8 = 9, ".yx" and ".xx"
  // fail.
  bool mask(const std::string &text, int *out) {
    *out = 0;
    int last = -1;
    for (char c : text) {
      int k = asmComponent(c);
      // An unknown letter gives -1, which is never above last, so this one test also keeps a
      // negative count out of the shift below.
      if (k <= last)
        return fail("bad write mask '." + text + "'");
      *out |= 1 << k;
      last = k;
    }
    return *out != 0 || fail("empty write mask");
  }

  bool dest(const std::string &text, AsmDest *d) {
    std::string t = trim(text);
    size_t dot = t.find('.');
    if (!registerOf(t.substr(0, dot), &d->reg, &d->index, true))
      return false;
    // Without a dot the mask keeps its default of 0xf, so all four components are written.
    if (dot != std::string::npos && !mask(lower(t.substr(dot + 1)), &d->mask))
      return false;
    return true;
  }

  // Inside c[ ]: a0.x, a0.x + n, n + a0.x or n (at most four digits).
  static bool constantIndex(const std::string &inside, AsmSource *s) {
    std::string rest;
    for (char c : inside)
      if (!std::isspace(static_cast<unsigned char>(c)))
        rest += c;
    size_t plus = rest.find('+');
    // Without a plus sign the second part is empty and the loop skips it. With one, both sides
    // must hold text, so "a0.x+" is refused instead of being read as a0.x alone.
    std::string parts[2] = {rest.substr(0, plus), plus == std::string::npos ? "" : rest.substr(plus + 1)};
    if (plus != std::string::npos && (parts[0].empty() || parts[1].empty()))
      return false;
    s->reg = ASM_CONST;
    s->relative = false;
    s->index = 0;
    bool number = false;
    for (const std::string &part : parts) {
      if (part.empty())
        continue;
      // The address register may appear once, on either side of the sum. A second "a0.x" falls
      // through to the digit test and fails there.
      if (part == "a0.x" && !s->relative) {
        s->relative = true;
        continue;
      }
      // A second number is refused, so "1+2" fails; "a0.x+1+2" fails too, because its second part
      // "1+2" is not all digits.
      if (number || part.size() > 4 || part.find_first_not_of("0123456789") != std::string::npos)
        return false;
      number = true;
      s->index = std::atoi(part.c_str());
    }
    // c[n] names a register of its own; a sum needs the address register.
    return s->relative || (number && plus == std::string::npos);
  }

  // Peels the operand from the outside in: minus sign, "1-", swizzle, modifier suffix, then the
  // register itself. It sets negate, modifier and swizzle but does not reset them, so *s must
  // arrive with its defaults.
  bool source(const std::string &text, AsmSource *s) {
    std::string t = trim(text);
    if (t.rfind("-", 0) == 0) {
      s->negate = true;
      t = trim(t.substr(1));
    }
    if (t.rfind("1-", 0) == 0) {
      if (!pixel)
        return fail("1- is a pixel-shader modifier");
      s->modifier = ASM_MOD_COMPLEMENT;
      t = trim(t.substr(2));
    }
    std::string swizzle;
    size_t close = t.find(']');
    // The search starts at the closing bracket so that the dot inside c[a0.x + 3].xyz is not taken
    // for the start of the swizzle.
    size_t dot = t.find('.', close == std::string::npos ? 0 : close);
    if (dot != std::string::npos) {
      swizzle = lower(t.substr(dot + 1));
      t = t.substr(0, dot);
    }
    const char *mods[] = {"_bias", "_bx2", "_x2"};
    const AsmSourceModifier modCodes[] = {ASM_MOD_BIAS, ASM_MOD_BX2, ASM_MOD_X2};
    for (int i = 0; i < 3; i++) {
      size_t at = lower(t).find(mods[i]);
      // The suffix must end the register name, which has already lost its swizzle: "r0_bx2.rgb" is
      // accepted.
      if (at != std::string::npos && at + std::strlen(mods[i]) == t.size()) {
        // One modifier at most is stored, so a suffix after "1-" fails, as in "1-r0_x2".
        if (!pixel || s->modifier != ASM_MOD_NONE)
          return fail("bad source modifier in '" + text + "'");
        s->modifier = modCodes[i];
        t = t.substr(0, at);
      }
    }
    if (t.find('[') != std::string::npos) {
      size_t open = t.find('[');
      // Requiring a final ']' before the next call also keeps the length t.size() - open - 2 from
      // wrapping below zero; "c[]" gives length 0 and constantIndex() refuses it.
      if (lower(t.substr(0, open)) != "c" || t.back() != ']' || pixel)
        return fail("bad relative register '" + text + "'");
      if (!constantIndex(lower(t.substr(open + 1, t.size() - open - 2)), s))
        return fail("bad relative register '" + text + "'");
      // constantIndex() lets four digits through, so the bound is applied here. With a0.x the same
      // bound holds for the offset alone, as the address is not known while parsing.
      if (s->index >= VS_CONSTANTS)
        return fail("register '" + text + "' lies outside its register file");
    } else if (!registerOf(t, &s->reg, &s->index, false)) {
      return false;
    }
    if (!swizzle.empty()) {
      if (swizzle.size() > 4)
        return fail("bad swizzle '." + swizzle + "'");
      for (size_t i = 0; i < 4; i++) {
        // A short swizzle repeats its last letter: ".x" becomes x x x x and ".xy" becomes x y y y.
        int k = asmComponent(swizzle[i < swizzle.size() ? i : swizzle.size() - 1]);
        if (k < 0)
          return fail("bad swizzle '." + swizzle + "'");
        s->swizzle[i] = k;
      }
    }
    return true;
  }

  // Fills *in from one trimmed line. It expects a default-constructed instruction, since flags,
  // scale and the full write mask are changed only where the text names them.
  bool instruction(const std::string &text, AsmInstruction *in) {
    std::string t = trim(text);
    if (!t.empty() && t[0] == '+') {
      if (!pixel)
        return fail("'" + text + "': co-issue belongs to pixel shaders");
      in->coissued = true;
      t = trim(t.substr(1));
    }
    size_t space = 0;
    while (space < t.size() && !std::isspace(static_cast<unsigned char>(t[space])))
      space++;
    std::string op = lower(t.substr(0, space));
    std::string rest = trim(t.substr(space));
    // Kept with the instruction because the later checks of pairs and limits report through it.
    in->line = line;
    // Result modifiers of pixel instructions: mul_x2, add_sat, ...
    size_t underscore = op.find('_');
    if (underscore != std::string::npos) {
      std::string mods = op.substr(underscore);
      op = op.substr(0, underscore);
      if (!pixel)
        return fail("'" + text + "': result modifiers belong to pixel shaders");
      // Modifiers can be chained, as in mul_x2_sat, which sets scale 1 and saturate. Each match is
      // cut from the front until nothing is left.
      while (!mods.empty()) {
        const char *names[] = {"_sat", "_x2", "_x4", "_x8", "_d2", "_d4", "_d8"};
        // The scales are powers of two: _x8 stores 3 and _d4 stores -2. The 0 only fills the place
        // of _sat, which sets its own flag.
        const int scales[] = {0, 1, 2, 3, -1, -2, -3};
        bool found = false;
        for (int i = 0; i < 7; i++)
          if (mods.rfind(names[i], 0) == 0) {
            if (i == 0)
              in->dest.saturate = true;
            else
              in->dest.scale = scales[i];
            mods = mods.substr(std::strlen(names[i]));
            found = true;
          }
        if (!found)
          return fail("unknown result modifier in '" + text + "'");
      }
    }
    in->op = op;
    if (op == "def")
      return definition(rest, in);
    const OpInfo *info = nullptr;
    // An operation of the other version counts as unknown, so rcp in a pixel shader ends in the
    // same message as a misspelt name.
    for (const OpInfo &o : OPS)
      if (op == o.name && (pixel ? o.pixel : o.vertex))
        info = &o;
    if (!info)
      return fail("unknown instruction '" + op + "'");
    std::vector<std::string> operands;
    size_t start = 0;
    int depth = 0;
    // The index runs one past the end so that the last operand is closed without a comma after it.
    // Commas inside brackets do not split.
    for (size_t i = 0; i <= rest.size(); i++) {
      if (i < rest.size() && rest[i] == '[')
        depth++;
      if (i < rest.size() && rest[i] == ']')
        depth--;
      if (i == rest.size() || (rest[i] == ',' && depth == 0)) {
        std::string piece = trim(rest.substr(start, i - start));
        // An empty piece at the very end is dropped, which gives nop and phase zero operands. One
        // before a comma is kept, so "mov , r1" fails in dest() and does not shift its operands.
        if (!piece.empty() || i < rest.size())
          operands.push_back(piece);
        start = i + 1;
      }
    }
    // One more than the sources for the destination; operations without sources have no
    // destination either.
    int wanted = info->sources == 0 ? 0 : info->sources + 1;
    if (static_cast<int>(operands.size()) != wanted)
      return fail("'" + op + "' takes " + std::to_string(wanted) + " operands");
    if (wanted == 0)
      return true;
    if (!dest(operands[0], &in->dest))
      return false;
    // The mask must be written out as .x: a bare a0 keeps the default 0xf and is refused.
    if (in->dest.reg == ASM_ADDRESS && (op != "mov" || in->dest.mask != 1))
      return fail("a0 is written only by mov a0.x");
    in->sources = info->sources;
    for (int i = 0; i < info->sources; i++)
      if (!source(operands[static_cast<size_t>(i + 1)], &in->src[i]))
        return false;
    // The pattern m?x? picks out the matrix operations, whose second source names only the first
    // of several rows; matrix() checks the rest.
    if (op.size() == 4 && op[0] == 'm' && op[2] == 'x' && !matrix(*in, operands[2]))
      return false;
    // t registers are read only by texld and texcrd, which read t (or, for
    // a dependent read, r) registers.
    bool textureOp = op == "texld" || op == "texcrd";
    for (int i = 0; i < in->sources; i++)
      if (pixel && !textureOp && in->src[i].reg == ASM_TEXTURE)
        return fail("texture coordinates are read by texld and texcrd only");
    // Colours v and constants c are refused here, as neither is a texture coordinate or a
    // temporary.
    if (textureOp && in->src[0].reg != ASM_TEXTURE && in->src[0].reg != ASM_TEMP)
      return fail("'" + op + "' reads texture coordinates t or a register r");
    return true;
  }

  // mAxB writes components x .. the Bth of its mask, from B consecutive
  // registers, all inside their register file.
  bool matrix(const AsmInstruction &in, const std::string &rows) {
    int count = in.op[3] - '0';
    // m3x2 has count 2 and so component bits 3; a mask of .z is 4, and 4 & 3 = 0 leaves nothing to
    // write.
    if ((in.dest.mask & ((1 << count) - 1)) == 0)
      return fail("'" + in.op + "' writes none of the components its write mask names");
    const AsmSource &m = in.src[1];
    int size = m.reg == ASM_TEMP ? VS_TEMPS : m.reg == ASM_INPUT ? VS_INPUTS : VS_CONSTANTS;
    // m4x4 from c92 ends at 92 + 4 = 96 and fits, from c93 it does not. With a0.x the rows are
    // known only at run time, so the test is left out.
    if (!m.relative && m.index + count > size)
      return fail("the " + std::to_string(count) + " rows from '" + trim(rows) +
                  "' lie outside their register file");
    return true;
  }

  // def c#, four numbers.
  bool definition(const std::string &rest, AsmInstruction *in) {
    if (!pixel)
      return fail("def belongs to pixel shaders here");
    size_t comma = rest.find(',');
    // When dest() fails it has already set its own message, so only a missing comma needs one
    // here.
    if (comma == std::string::npos || !dest(rest.substr(0, comma), &in->dest))
      return comma == std::string::npos ? fail("def needs a register and four numbers") : false;
    std::string numbers = rest.substr(comma + 1);
    int n = 0;
    const char *p = numbers.c_str();
    while (std::isspace(static_cast<unsigned char>(*p)))
      p++;
    while (*p) {
      char *stop = nullptr;
      float v = std::strtof(p, &stop);
      // stop == p means that no number could be read; n >= 4 catches a fifth value before it would
      // be stored past the array.
      if (stop == p || n >= 4)
        return fail("def needs four numbers");
      // A value past the float range (or inf, nan) has no finite register.
      if (!std::isfinite(v))
        return fail("def value '" + std::string(p, static_cast<size_t>(stop - p)) + "' is no finite number");
      in->value[n++] = v;
      p = stop;
      // Skips separators and the f suffix, so "1.0f, 0.5f" reads as two values.
      while (*p == ',' || *p == 'f' || std::isspace(static_cast<unsigned char>(*p)))
        p++;
    }
    return n == 4 || fail("def needs four numbers");
  }

private:
  bool pixel;
  int line;
  std::string *error;
};

bool failAt(int line, const std::string &what, std::string *error) {
  *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

bool textureInstruction(const std::string &op) { return op == "texld" || op == "texcrd"; }

// A co-issued pair: two arithmetic instructions, one writing alpha alone,
// the other colour components only.
bool checkPair(const AsmInstruction &first, const AsmInstruction &second, std::string *error) {
  auto arithmetic = [](const AsmInstruction &in) {
    return !textureInstruction(in.op) && in.op != "def" && in.op != "phase";
  };
  // A first instruction that is itself co-issued is refused, which holds a group to two: a third
  // line with "+" fails.
  if (!arithmetic(first) || !arithmetic(second) || first.coissued)
    return failAt(second.line, "'+" + second.op + "' pairs with no arithmetic instruction", error);
  const int alpha = 8;
  // Masks .rgb (7) and .a (8) pair in either order. A destination without a mask writes 15, which
  // includes alpha, so it cannot stand beside an alpha write.
  bool split = (first.dest.mask == alpha && !(second.dest.mask & alpha)) ||
               (second.dest.mask == alpha && !(first.dest.mask & alpha));
  if (!split)
    return failAt(second.line, "a co-issued pair writes alpha alone in one instruction, colour in the other",
                  error);
  return true;
}

// The last digit of a matrix operation is its row count, so m3x4 costs 4. The short forms expp and
// logp are not in the test for ten and cost one.
int vertexSlots(const std::string &op) {
  if (op.size() == 4 && op[0] == 'm' && op[2] == 'x')
    return op[3] - '0';
  if (op == "exp" || op == "log")
    return 10;
  return op == "frc" ? 3 : 1;
}

// The pairs and the limits of the version, counted as the device counts
// them, one instruction at a time: the parse stops where a limit is passed.
struct ProgramLimits {
  bool pixel = false;
  int slots = 0;                    // vs.1.1
  int texture = 0, arithmetic = 0;  // ps.1.4, in this phase
  bool phase = false;

  // The next instruction, after previous (null for the first).
  bool add(const AsmInstruction &in, const AsmInstruction *previous, std::string *error) {
    if (!pixel) {
      slots += vertexSlots(in.op);
      // The count may reach the limit but not pass it: at 126 slots an m4x4 gives 130 and fails,
      // an m3x2 gives 128 and passes.
      if (slots > VS_INSTRUCTION_SLOTS)
        return failAt(in.line,
                      "the shader passes the " + std::to_string(VS_INSTRUCTION_SLOTS) +
                          " instruction slots of vs.1.1 (slot " + std::to_string(slots) + ")",
                      error);
      return true;
    }
    if (in.coissued && !previous)
      return failAt(in.line, "'+" + in.op + "' pairs with nothing", error);
    if (in.coissued && !checkPair(*previous, in, error))
      return false;
    if (in.op == "phase") {
      // Only one phase marker is allowed, so a shader has at most two phases, each with its own
      // counts. Without the marker the whole shader counts as one.
      if (phase)
        return failAt(in.line, "a second phase", error);
      phase = true;
      texture = arithmetic = 0;
    } else if (textureInstruction(in.op)) {
      if (++texture > PS_TEXTURE_INSTRUCTIONS)
        return failAt(in.line,
                      "more than " + std::to_string(PS_TEXTURE_INSTRUCTIONS) +
                          " texture instructions in a phase of ps.1.4",
                      error);
    } else if (in.op != "def" && !in.coissued) {
      if (++arithmetic > PS_ARITHMETIC_INSTRUCTIONS)
        return failAt(in.line,
                      "more than " + std::to_string(PS_ARITHMETIC_INSTRUCTIONS) +
                          " arithmetic instructions in a phase of ps.1.4",
                      error);
    }
    return true;
  }
};

}  // namespace

bool parseShaderAssembly(const std::string &text, int firstLine, ShaderAssembly *out, std::string *error) {
  *out = ShaderAssembly();
  int line = firstLine;
  bool versionSeen = false;
  ProgramLimits limits;
  size_t start = 0;
  // With <= the empty piece after a final newline is visited too. The loop ends because the last
  // piece sets end to text.size(), which moves start one past it.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string piece = text.substr(start, end - start);
    size_t comment = piece.find(';');
    size_t slashes = piece.find("//");
    // A marker that is not found gives npos, the largest size_t, so the smaller value is the first
    // comment start, or the whole line if there is none.
    piece = piece.substr(0, comment < slashes ? comment : slashes);
    piece = trim(piece);
    if (!piece.empty()) {
      if (!versionSeen) {
        // The version is the first word; an instruction may follow it.
        size_t space = 0;
        while (space < piece.size() && !std::isspace(static_cast<unsigned char>(piece[space])))
          space++;
        std::string v = lower(piece.substr(0, space));
        std::string rest = trim(piece.substr(space));
        if (v != "vs.1.1" && v != "ps.1.4") {
          *error = "line " + std::to_string(line) + ": vs.1.1 or ps.1.4 expected, not '" + piece + "'";
          return false;
        }
        out->pixel = limits.pixel = v == "ps.1.4";
        versionSeen = true;
        piece = rest;
      }
      if (!piece.empty()) {
        AsmInstruction in;
        // A failure leaves in *out the instructions accepted so far, so callers must go by the
        // return value.
        if (!AsmLine(out->pixel, line, error).instruction(piece, &in))
          return false;
        // A nop is checked for syntax and then dropped: it uses no slot, and a following "+" pairs
        // with the last instruction kept.
        if (in.op != "nop") {
          // The pointer to the previous instruction is used only during this call; the push_back
          // below may move the vector's storage.
          if (!limits.add(in, out->code.empty() ? nullptr : &out->code.back(), error))
            return false;
          out->code.push_back(in);
        }
      }
    }
    line++;
    start = end + 1;
  }
  if (!versionSeen) {
    *error = "line " + std::to_string(firstLine) + ": the shader has no version line";
    return false;
  }
  return true;
}
