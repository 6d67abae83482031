// The effect-text parser: a word reader that counts lines, and one function
// per construct (declaration, technique, pass, assignment, shader). Every
// error names its line and the word that was wrong.
#include "render/effect/effect_states.h"
#include "render/effect/effect_text.h"

#include "render/gfx/gfx_layer.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

// Parses effect text in one forward pass into an EffectDescription. parseEffectText empties the
// description and runs a Parser, whose next() keeps one current token that the function for each
// construct examines before it reads on. The first failure is recorded by fail(), and the ok()
// checks then end the loops. Names are resolved at once to indices by findParam, which compares
// case exactly and gives -1 for an unknown name, so a parameter must be declared before an
// assignment uses it.
int EffectDescription::findParam(const std::string &name) const {
  for (size_t i = 0; i < params.size(); i++)
    if (params[i].name == name)
      return static_cast<int>(i);
  return -1;
}

namespace {

// A sign is one single character. A number token is only a rough run of characters, which number()
// accepts or refuses later.
enum TokenKind { TOKEN_END, TOKEN_WORD, TOKEN_NUMBER, TOKEN_SIGN };

// A fresh token is an end token, which lets next() return it unchanged when the text runs out.
struct Token {
  TokenKind kind = TOKEN_END;
  std::string text;
  int line = 1;
};

// Keywords match in either case, so technique and TECHNIQUE are the same word.
bool same(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

class Parser {
public:
  // A length of zero or less makes an empty range, which parses without error into an empty
  // description.
  Parser(const char *text, int length, EffectDescription *out)
      : p(text), end(text + (length > 0 ? length : 0)), d(out) {}

  EffectParseResult run() {
    while (ok() && next().kind != TOKEN_END) {
      // The keyword is tested first because declaration() refuses any word that is not a parameter
      // type.
      if (token.kind == TOKEN_WORD && same(token.text, "TECHNIQUE"))
        technique();
      else if (token.kind == TOKEN_WORD)
        declaration();
      else
        fail(EFFECT_PARSE_UNEXPECTED, "unexpected '" + token.text + "'");
    }
    return result;
  }

private:
  // p is the next unread character and end lies one past the last. Every read is checked against
  // end, so the text needs no closing zero.
  const char *p, *end;
  EffectDescription *d;
  // Follows p through the text, while token.line keeps the line on which the current token began.
  int line = 1;
  Token token;
  EffectParseResult result;
  size_t assignments = 0;  // in every pass so far

  bool ok() const { return result.status == EFFECT_PARSE_OK; }

  void fail(EffectParseStatus status, const std::string &what) {
    // Only the first error is kept; later ones are often its consequences and would hide the
    // cause.
    if (!ok())
      return;
    result.status = status;
    result.line = token.line;
    result.message = "line " + std::to_string(token.line) + ": " + what;
  }

  // False, with the refusal, when a list already holds its limit.
  bool roomFor(size_t count, int limit, const std::string &what) {
    // Called before an element is added: with a limit of 4, a count of 3 still lets the fourth in
    // and a count of 4 refuses the fifth.
    if (count < static_cast<size_t>(limit))
      return true;
    fail(EFFECT_PARSE_TOO_MANY, "more than " + std::to_string(limit) + " " + what);
    return false;
  }

  void skipBlanksAndComments() {
    while (p < end) {
      if (*p == '\n') {
        line++;
        p++;
      } else if (std::isspace(static_cast<unsigned char>(*p))) {
        p++;
      } else if (*p == '/' && p + 1 < end && p[1] == '/') {
        // The newline is left unread so that the next round of the loop counts it.
        while (p < end && *p != '\n')
          p++;
      } else if (*p == '/' && p + 1 < end && p[1] == '*') {
        p += 2;
        while (p < end && !(*p == '*' && p + 1 < end && p[1] == '/')) {
          line += *p == '\n';
          p++;
        }
        // An unclosed comment swallows the rest of the text, and the parser then meets an end
        // token.
        p = p < end ? p + 2 : end;
      } else {
        return;
      }
    }
  }

  const Token &next() {
    skipBlanksAndComments();
    token = Token();
    // Taken after the blanks, so an error points at the word itself and not at the line where the
    // gap before it began.
    token.line = line;
    if (p >= end)
      return token;
    unsigned char c = static_cast<unsigned char>(*p);
    const char *start = p;
    // Dots belong to a word once it has begun, so a.b is one name.
    if (std::isalpha(c) || c == '_') {
      while (p < end && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '.'))
        p++;
      token.kind = TOKEN_WORD;
    } else if (std::isdigit(c) || ((c == '-' || c == '.') && p + 1 < end &&
                                   (std::isdigit(static_cast<unsigned char>(p[1])) || p[1] == '.'))) {
      p++;
      // Letters are taken along to keep 0x1F and 1.5f in one token; something like 12abc also
      // comes out as one and is refused by number().
      while (p < end && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '.'))
        p++;
      token.kind = TOKEN_NUMBER;
    } else {
      p++;
      token.kind = TOKEN_SIGN;
    }
    token.text.assign(start, static_cast<size_t>(p - start));
    return token;
  }

  bool expectSign(const char *sign) {
    if (!ok())
      return false;
    // Reads the next token, which replaces the current one. A text that ends here is reported as
    // unclosed, anything else as unexpected.
    if (next().kind != TOKEN_SIGN || token.text != sign) {
      if (token.kind == TOKEN_END)
        fail(EFFECT_PARSE_UNCLOSED, std::string("the text ends where '") + sign + "' belongs");
      else
        fail(EFFECT_PARSE_UNEXPECTED, std::string("'") + sign + "' expected, not '" + token.text + "'");
      return false;
    }
    return true;
  }

  bool expectName(std::string *out) {
    if (!ok())
      return false;
    // Keywords are not reserved, so a parameter or pass may be called by one. On failure *out is
    // left alone.
    if (next().kind != TOKEN_WORD) {
      fail(token.kind == TOKEN_END ? EFFECT_PARSE_UNCLOSED : EFFECT_PARSE_UNEXPECTED,
           "a name expected, not '" + token.text + "'");
      return false;
    }
    *out = token.text;
    return true;
  }

  // A number: hexadecimal 0x..., or decimal with an optional fraction and f.
  bool number(const std::string &text, double *out) {
    std::string t = text;
    // One closing f is dropped, as in 1.5f, but not from a hexadecimal number, where it is a
    // digit: 0x1F stays whole and gives 31.
    if (t.size() > 1 && (t.back() == 'f' || t.back() == 'F') &&
        !(t.size() > 2 && (t[1] == 'x' || t[1] == 'X')))
      t.pop_back();
    char *stop = nullptr;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
      *out = static_cast<double>(std::strtoul(t.c_str() + 2, &stop, 16));
    else
      *out = std::strtod(t.c_str(), &stop);
    // The conversion must have used the whole text, otherwise trailing characters would pass
    // unnoticed.
    return stop && *stop == '\0' && t.size() > 0;
  }

  // Entered with the type word as the current token.
  void declaration() {
    EffectParam param;
    if (same(token.text, "TEXTURE"))
      param.type = EFFECT_PARAM_TEXTURE;
    else if (same(token.text, "MATRIX"))
      param.type = EFFECT_PARAM_MATRIX;
    else if (same(token.text, "VECTOR"))
      param.type = EFFECT_PARAM_VECTOR;
    else if (same(token.text, "DWORD"))
      param.type = EFFECT_PARAM_DWORD;
    else
      return fail(EFFECT_PARSE_UNEXPECTED, "unknown declaration '" + token.text + "'");
    if (!expectName(&param.name))
      return;
    if (d->findParam(param.name) >= 0)
      return fail(EFFECT_PARSE_DUPLICATE, "parameter '" + param.name + "' declared twice");
    if (!roomFor(d->params.size(), EFFECT_MAX_PARAMS, "parameters"))
      return;
    // Assignments store the position in this list, so entries must not be moved or removed
    // afterwards.
    d->params.push_back(param);
    expectSign(";");
  }

  void technique() {
    EffectTechnique t;
    // Room is checked before the name is read, so a full list is reported at the keyword itself.
    if (!roomFor(d->techniques.size(), EFFECT_MAX_TECHNIQUES, "techniques"))
      return;
    if (!expectName(&t.name) || !expectSign("{"))
      return;
    while (ok()) {
      next();
      if (token.kind == TOKEN_SIGN && token.text == "}")
        break;
      if (token.kind == TOKEN_END)
        return fail(EFFECT_PARSE_UNCLOSED, "technique '" + t.name + "' is not closed");
      if (token.kind != TOKEN_WORD || !same(token.text, "PASS"))
        return fail(EFFECT_PARSE_UNEXPECTED, "PASS expected, not '" + token.text + "'");
      if (!roomFor(t.passes.size(), EFFECT_MAX_PASSES, "passes in technique '" + t.name + "'"))
        return;
      EffectPass pass;
      if (!expectName(&pass.name) || !expectSign("{"))
        return;
      passBody(&pass);
      // A pass whose body failed may be added here half filled, but only to the local technique,
      // which is dropped below unless everything succeeded.
      t.passes.push_back(pass);
    }
    if (ok())
      d->techniques.push_back(t);
  }

  void passBody(EffectPass *pass) {
    while (ok()) {
      next();
      if (token.kind == TOKEN_SIGN && token.text == "}")
        return;
      if (token.kind == TOKEN_END)
        return fail(EFFECT_PARSE_UNCLOSED, "pass '" + pass->name + "' is not closed");
      if (token.kind != TOKEN_WORD)
        return fail(EFFECT_PARSE_UNEXPECTED, "a state name expected, not '" + token.text + "'");
      // Two limits apply: one on this pass, and one on the running total over all passes of the
      // text.
      if (!roomFor(pass->assignments.size(), EFFECT_MAX_ASSIGNMENTS,
                   "assignments in pass '" + pass->name + "'") ||
          !roomFor(assignments, EFFECT_MAX_TEXT_ASSIGNMENTS, "assignments in the text"))
        return;
      assignments++;
      assignment(pass);
    }
  }

  // Name, or Name[index]: the index is read into *index (-1 when absent).
  bool stateIndex(int *index) {
    *index = -1;
    // One token of look-ahead: if no bracket follows the name, the reader goes back here.
    const char *save = p;
    int saveLine = line;
    Token name = token;
    next();
    if (token.kind == TOKEN_SIGN && token.text == "[") {
      double n = 0;
      // The bound only keeps the conversion to int in range. Callers make the narrower check
      // against stages or registers. A fraction is cut off, so 2.7 means 2.
      if (next().kind != TOKEN_NUMBER || !number(token.text, &n) || n < 0 || n > 1000) {
        fail(EFFECT_PARSE_BAD_INDEX, "bad index '" + token.text + "' of " + name.text);
        return false;
      }
      *index = static_cast<int>(n);
      if (!expectSign("]"))
        return false;
    } else {
      p = save;
      // The line goes back together with the position, or newlines before the equals sign would be
      // counted twice.
      line = saveLine;
    }
    token = name;
    return expectSign("=");
  }

  void assignment(EffectPass *pass) {
    std::string name = token.text;
    // Saved now because reading the index and the value moves the token on, perhaps to a later
    // line.
    int at = token.line;
    int index = -1;
    if (!stateIndex(&index))
      return;
    EffectAssignment a;
    a.line = at;
    std::string lower = name;
    for (char &c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Shaders, constants and textures have their own syntax and are taken out before the name is
    // looked up among the states.
    if (lower == "vertexshader" || lower == "pixelshader")
      return shaderAssignment(pass, a, lower == "pixelshader");
    // The prefix is 20 characters long, so what is left is the register count: "4" for
    // VertexShaderConstant4, empty for the plain name.
    if (lower.rfind("vertexshaderconstant", 0) == 0)
      return constantAssignment(pass, a, lower.substr(20), index);
    if (lower == "texture") {
      if (index < 0 || index >= EFFECT_MAX_STAGES)
        return fail(EFFECT_PARSE_BAD_INDEX, "Texture needs a stage 0 to 7");
      a.kind = EFFECT_SET_TEXTURE;
      a.stage = index;
      if (!paramReference(&a, EFFECT_PARAM_TEXTURE))
        return;
      pass->assignments.push_back(a);
      expectSign(";");
      return;
    }
    EffectStateInfo info;
    if (!findEffectState(name, &info))
      return fail(EFFECT_PARSE_UNKNOWN_STATE, "unknown state '" + name + "'");
    // A stage state must have an index and a render state must not, so a render state written with
    // [0] is refused too.
    if (info.stage != (index >= 0) || index >= EFFECT_MAX_STAGES)
      return fail(EFFECT_PARSE_BAD_INDEX,
                  info.stage ? name + " needs a stage 0 to 7" : name + " takes no index");
    a.kind = info.stage ? EFFECT_SET_STAGE_STATE : EFFECT_SET_RENDER_STATE;
    a.state = info.state;
    a.stage = index < 0 ? 0 : index;
    next();
    if (token.kind == TOKEN_SIGN && token.text == "<") {
      // The opening bracket has been read already, so paramName() is called directly and not
      // through paramReference().
      if (!paramName(&a, EFFECT_PARAM_DWORD))
        return;
    } else if (token.kind == TOKEN_NUMBER) {
      double n = 0;
      // The range spans signed and unsigned 32-bit numbers.
      if (!number(token.text, &n) || !(n > -2147483648.0 && n < 4294967296.0))
        return fail(EFFECT_PARSE_UNKNOWN_VALUE, "bad number '" + token.text + "' for " + name);
      // The step through a 64-bit integer lets a negative number wrap as intended: -1 becomes
      // 0xffffffff, whereas a direct conversion from double would be undefined.
      a.value = static_cast<uint32_t>(static_cast<int64_t>(n));
    } else if (token.kind == TOKEN_WORD) {
      uint32_t v = 0;
      bool isBool = effectValueWord(VALUE_BOOL, token.text, &v);
      // Boolean words are accepted for every state, but the state's own words are looked up last,
      // so their meaning wins where a word is in both lists.
      if (!effectValueWord(info.kind, token.text, &v) && !isBool)
        return fail(EFFECT_PARSE_UNKNOWN_VALUE, "'" + token.text + "' is no value of " + name);
      a.value = v;
    } else {
      return fail(token.kind == TOKEN_END ? EFFECT_PARSE_UNCLOSED : EFFECT_PARSE_UNEXPECTED,
                  "a value of " + name + " expected, not '" + token.text + "'");
    }
    // Added before the semicolon is checked. If that check fails, the enclosing technique is not
    // kept, so the entry is not used.
    pass->assignments.push_back(a);
    expectSign(";");
  }

  // After '<': name '>' of a declared parameter of the type.
  bool paramName(EffectAssignment *a, EffectParamType type) {
    std::string name;
    if (!expectName(&name))
      return false;
    int i = d->findParam(name);
    // The type must be exactly the one asked for; a texture cannot stand in for a dword or the
    // reverse.
    if (i < 0 || d->params[static_cast<size_t>(i)].type != type) {
      fail(EFFECT_PARSE_UNKNOWN_PARAM, "'" + name + "' is no parameter of that type");
      return false;
    }
    a->param = i;
    return expectSign(">");
  }

  bool paramReference(EffectAssignment *a, EffectParamType type) {
    return expectSign("<") && paramName(a, type);
  }

  // VertexShaderConstantN[i] = <param> or { numbers }.
  void constantAssignment(EffectPass *pass, EffectAssignment a, const std::string &countText, int index) {
    // No digit means one register. More than one character gives 0, which the next check refuses,
    // as it does a letter.
    int count = countText.empty() ? 1 : countText.size() > 1 ? 0 : std::atoi(countText.c_str());
    // The whole span must fit: four registers from 92 end at c95 and pass, from 93 they do not. A
    // missing index arrives as -1 and is refused here.
    if (count < 1 || count > 4 || index < 0 || index + count > EFFECT_MAX_VS_CONSTANTS)
      return fail(EFFECT_PARSE_BAD_INDEX, "vertex-shader constant registers " + std::to_string(index) +
                                              " to " + std::to_string(index + count - 1) +
                                              " lie outside c0 to c95");
    a.kind = EFFECT_SET_VS_CONSTANT;
    a.stage = index;
    a.count = count;
    next();
    if (token.kind == TOKEN_SIGN && token.text == "<") {
      std::string name;
      if (!expectName(&name))
        return;
      int i = d->findParam(name);
      // Anything but a texture may fill registers, so paramName() with its single type does not
      // serve here.
      if (i < 0 || d->params[static_cast<size_t>(i)].type == EFFECT_PARAM_TEXTURE)
        return fail(EFFECT_PARSE_UNKNOWN_PARAM, "'" + name + "' is no matrix, vector or dword");
      a.param = i;
      if (!expectSign(">"))
        return;
    } else if (token.kind == TOKEN_SIGN && token.text == "{") {
      int n = 0;
      while (ok()) {
        next();
        if (token.kind == TOKEN_SIGN && token.text == "}")
          break;
        // Commas are merely skipped, so numbers separated by blanks alone are accepted as well.
        if (token.kind == TOKEN_SIGN && token.text == ",")
          continue;
        double v = 0;
        if (token.kind != TOKEN_NUMBER || !number(token.text, &v))
          return fail(token.kind == TOKEN_END ? EFFECT_PARSE_UNCLOSED : EFFECT_PARSE_UNEXPECTED,
                      "a number expected, not '" + token.text + "'");
        // Each register holds four numbers, so two registers take at most eight. Fewer are
        // allowed, and the rest keep their starting values.
        if (n >= 4 * count)
          return fail(EFFECT_PARSE_BAD_INDEX, "more numbers than the registers hold");
        a.constants[n++] = static_cast<float>(v);
      }
    } else {
      return fail(EFFECT_PARSE_UNEXPECTED, "a parameter or numbers expected, not '" + token.text + "'");
    }
    pass->assignments.push_back(a);
    expectSign(";");
  }

  // The raw text of an asm { } block, the opening brace read already.
  bool rawBlock(std::string *out) {
    const char *start = p;
    // Nothing inside is interpreted, so a closing brace in an assembly comment would also end the
    // block.
    while (p < end && *p != '}') {
      // Newlines are counted here because next() does not see this text; later errors would
      // otherwise name too low a line.
      line += *p == '\n';
      p++;
    }
    if (p >= end) {
      fail(EFFECT_PARSE_UNCLOSED, "asm block is not closed");
      return false;
    }
    out->assign(start, static_cast<size_t>(p - start));
    p++;
    return true;
  }

  bool declaration(EffectShader *s) {
    int stream = 0;
    // Next free byte in each of the 16 streams. Inputs are packed in the order written, and
    // returning to an earlier stream continues where it stopped.
    int offset[16] = {};
    while (ok()) {
      next();
      if (token.kind == TOKEN_SIGN && token.text == "}")
        return true;
      // fail() returns nothing, so the comma supplies the false that the caller tests.
      if (token.kind == TOKEN_END)
        return fail(EFFECT_PARSE_UNCLOSED, "decl block is not closed"), false;
      if (token.kind == TOKEN_WORD && same(token.text, "stream")) {
        double n = 0;
        // The upper bound protects the offset array, which stream indexes below.
        if (next().kind != TOKEN_NUMBER || !number(token.text, &n) || n < 0 || n > 15)
          return fail(EFFECT_PARSE_BAD_DECLARATION, "bad stream '" + token.text + "'"), false;
        stream = static_cast<int>(n);
        if (!expectSign(";"))
          return false;
        continue;
      }
      GfxShaderInput in;
      in.stream = stream;
      int size = 0;
      if (token.kind == TOKEN_WORD && same(token.text, "float")) {
        in.type = GFX_INPUT_FLOAT;
        size = 4;
      } else if (token.kind == TOKEN_WORD && same(token.text, "d3dcolor")) {
        in.type = GFX_INPUT_COLOR;
        size = 4;
      } else if (token.kind == TOKEN_WORD && same(token.text, "ubyte")) {
        in.type = GFX_INPUT_UBYTE;
        size = 1;
      } else {
        return fail(EFFECT_PARSE_BAD_DECLARATION, "unknown input type '" + token.text + "'"), false;
      }
      std::string reg;
      if (!expectName(&reg) || reg.size() < 2 || (reg[0] != 'v' && reg[0] != 'V'))
        return fail(EFFECT_PARSE_BAD_DECLARATION, "an input register v0 to v15 expected"), false;
      // Two digits are the most a register can have; a longer name becomes -1 and is refused.
      int r = reg.size() > 3 ? -1 : std::atoi(reg.c_str() + 1);
      double n = 0;
      if (r < 0 || r > 15 || !expectSign("[") || next().kind != TOKEN_NUMBER || !number(token.text, &n) ||
          n < 1 || n > 4)
        return fail(EFFECT_PARSE_BAD_DECLARATION, "bad input '" + reg + "'"), false;
      in.reg = r;
      in.components = static_cast<int>(n);
      // A colour is one 32-bit word holding four channels.
      int bytes = in.type == GFX_INPUT_COLOR ? 4 * in.components : size * in.components;
      // Set after the byte count, which needs the number as written: d3dcolor v1[1] takes 4 bytes
      // but delivers four components.
      if (in.type == GFX_INPUT_COLOR)
        in.components = 4;
      // In one stream, float v0[3], d3dcolor v1[1] and float v2[2] get the offsets 0, 12 and 16.
      in.offset = offset[stream];
      offset[stream] += bytes;
      s->inputs.push_back(in);
      if (!expectSign("]") || !expectSign(";"))
        return false;
    }
    return false;
  }

  void shaderAssignment(EffectPass *pass, EffectAssignment a, bool pixel) {
    EffectShader s;
    s.pixel = pixel;
    next();
    // Only a vertex shader may open with an input declaration; before a pixel shader the word
    // fails the asm test below.
    if (!pixel && token.kind == TOKEN_WORD && same(token.text, "decl")) {
      if (!expectSign("{") || !declaration(&s))
        return;
      next();
    }
    if (token.kind != TOKEN_WORD || !same(token.text, "asm"))
      return fail(token.kind == TOKEN_END ? EFFECT_PARSE_UNCLOSED : EFFECT_PARSE_UNEXPECTED,
                  "asm expected, not '" + token.text + "'");
    if (!expectSign("{"))
      return;
    // The line of the opening brace is handed to the assembly parser, so that it can count in
    // lines of the whole text.
    s.line = line;
    if (!rawBlock(&s.assembly))
      return;
    // The assembly's own message already names its line.
    std::string error;
    if (!parseShaderAssembly(s.assembly, s.line, &s.parsed, &error)) {
      fail(EFFECT_PARSE_BAD_SHADER, error);
      // fail() has used the line of the current token, so line and message are replaced by the
      // assembly's own. The 5 skips "line " to reach the number, so that parser's messages must
      // begin in this form.
      result.line = std::atoi(error.c_str() + 5);
      result.message = error;
      return;
    }
    // The version inside the assembly must agree with the name on the left of the assignment.
    if (s.parsed.pixel != pixel)
      return fail(EFFECT_PARSE_BAD_SHADER, pixel ? "PixelShader needs ps.1.4" : "VertexShader needs vs.1.1");
    a.kind = pixel ? EFFECT_SET_PIXEL_SHADER : EFFECT_SET_VERTEX_SHADER;
    // Taken before the shader is added, so the first one gets index 0.
    a.shader = static_cast<int>(d->shaders.size());
    d->shaders.push_back(s);
    pass->assignments.push_back(a);
    expectSign(";");
  }
};

}  // namespace

// The description is emptied even for a null text and is then filled while parsing, so after a
// failure it can hold the parts read before the error. Callers must go by the returned status. out
// itself must not be null.
EffectParseResult parseEffectText(const char *text, int length, EffectDescription *out) {
  *out = EffectDescription();
  if (!text) {
    EffectParseResult r;
    r.status = EFFECT_PARSE_UNEXPECTED;
    r.message = "line 0: no text";
    return r;
  }
  return Parser(text, length, out).run();
}
