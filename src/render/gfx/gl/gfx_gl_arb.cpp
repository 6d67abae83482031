// The translation, one instruction at a time: register names, swizzles and
// masks carried over, the matrix instructions expanded into dot products,
// the pixel modifiers spelled out with temporaries.
#include "render/gfx/gl/gfx_gl_arb.h"

#include <cstdio>

namespace {

const char XYZW[] = "xyzw";

// Enough digits to give the float back, small values included.
std::string floatText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

std::string maskText(int mask) {
  if (mask == 0xf)
    return "";
  std::string s = ".";
  for (int k = 0; k < 4; k++)
    if (mask & (1 << k))
      s += XYZW[k];
  return s;
}

std::string swizzleText(const AsmSource &s) {
  if (s.swizzle[0] == 0 && s.swizzle[1] == 1 && s.swizzle[2] == 2 && s.swizzle[3] == 3)
    return "";
  std::string t = ".";
  for (int k = 0; k < 4; k++)
    t += XYZW[s.swizzle[k]];
  return t;
}

std::string regName(AsmRegister reg, int index) {
  switch (reg) {
  case ASM_TEMP: return "r" + std::to_string(index);
  case ASM_INPUT: return "v" + std::to_string(index);
  case ASM_CONST: return "c[" + std::to_string(index) + "]";
  case ASM_ADDRESS: return "a0";
  case ASM_TEXTURE: return "t" + std::to_string(index);
  case ASM_OUT_POSITION: return "oPos";
  case ASM_OUT_COLOR: return "oD" + std::to_string(index);
  case ASM_OUT_TEXTURE: return "oT" + std::to_string(index);
  case ASM_OUT_FOG: return "oFog";
  case ASM_OUT_POINTSIZE: return "oPts";
  }
  return "?";
}

// ---------------------------------------------------------------- vertex

// The register of a source, signed; offset steps through a matrix.
std::string vsName(const AsmSource &s, int offset = 0) {
  std::string name;
  if (s.reg == ASM_CONST && s.relative)
    name = "c[a0.x+" + std::to_string(s.index + offset) + "]";
  else if (s.reg == ASM_CONST)
    name = "c[" + std::to_string(s.index + offset) + "]";
  else
    name = regName(s.reg, s.index + offset);
  return (s.negate ? "-" : "") + name;
}

std::string vsSource(const AsmSource &s, int offset = 0) { return vsName(s, offset) + swizzleText(s); }

// The one component a scalar instruction reads: the last of the swizzle
// (w when none is given, the replicated one otherwise).
std::string vsScalar(const AsmSource &s) { return vsName(s) + "." + XYZW[s.swizzle[3]]; }

std::string vsDest(const AsmDest &d) { return regName(d.reg, d.index) + maskText(d.mask); }

const char *vsOpcode(const std::string &op) {
  struct Pair {
    const char *from, *to;
  };
  static const Pair pairs[] = {
      {"mov", "MOV"}, {"add", "ADD"},  {"sub", "SUB"}, {"mul", "MUL"}, {"mad", "MAD"},
      {"dp3", "DP3"}, {"dp4", "DP4"},  {"rcp", "RCP"}, {"rsq", "RSQ"}, {"min", "MIN"},
      {"max", "MAX"}, {"slt", "SLT"},  {"sge", "SGE"}, {"exp", "EX2"}, {"expp", "EXP"},
      {"log", "LG2"}, {"logp", "LOG"}, {"lit", "LIT"}, {"dst", "DST"}, {"frc", "FRC"},
  };
  for (const Pair &p : pairs)
    if (op == p.from)
      return p.to;
  return nullptr;
}

bool scalarOp(const std::string &op) {
  return op == "rcp" || op == "rsq" || op == "exp" || op == "log" || op == "expp" || op == "logp";
}

// vs.1.1's log takes the logarithm of |src|; LG2 of a value below zero is
// undefined, so the magnitude goes through mt first.
std::string vsLog(const AsmInstruction &in) {
  AsmSource s = in.src[0];
  s.negate = false;
  return "MAX mt.w, " + vsScalar(s) + ", -" + vsScalar(s) + ";\nLG2 " + vsDest(in.dest) + ", mt.w;\n";
}

std::string vsInstruction(const AsmInstruction &in) {
  const std::string &op = in.op;
  if (op == "log")
    return vsLog(in);
  if (op.size() == 4 && op[0] == 'm' && op[2] == 'x') {
    // mAxB: B dot products of A components with consecutive registers,
    // through a temporary so the source may be the destination.
    int width = op[1] - '0', rows = op[3] - '0';
    std::string s;
    for (int k = 0; k < rows; k++)
      s += std::string(width == 4 ? "DP4" : "DP3") + " mt." + XYZW[k] + ", " + vsSource(in.src[0]) + ", " +
           vsSource(in.src[1], k) + ";\n";
    AsmDest d = in.dest;
    d.mask &= (1 << rows) - 1;
    return s + "MOV " + vsDest(d) + ", mt;\n";
  }
  // mov a0.x moves the component its source puts in x, as every mov does.
  if (in.dest.reg == ASM_ADDRESS)
    return "ARL a0.x, " + vsName(in.src[0]) + "." + XYZW[in.src[0].swizzle[0]] + ";\n";
  std::string s = std::string(vsOpcode(op)) + " " + vsDest(in.dest);
  for (int i = 0; i < in.sources; i++)
    s += ", " + (scalarOp(op) ? vsScalar(in.src[i]) : vsSource(in.src[i]));
  return s + ";\n";
}

// ---------------------------------------------------------------- pixel

std::string psRegister(const AsmSource &s) {
  if (s.reg == ASM_CONST)
    return "c" + std::to_string(s.index);
  return regName(s.reg, s.index);
}

// A source with its modifier worked out into the temporary sN when it has
// one; the negation and swizzle stay on the operand.
std::string psSource(const AsmSource &s, int n, std::string *pre) {
  std::string base = psRegister(s) + swizzleText(s);
  std::string tmp = "s" + std::to_string(n);
  switch (s.modifier) {
  case ASM_MOD_COMPLEMENT: *pre += "SUB " + tmp + ", k.y, " + base + ";\n"; break;
  case ASM_MOD_BIAS: *pre += "SUB " + tmp + ", " + base + ", k.x;\n"; break;
  case ASM_MOD_BX2: *pre += "MAD " + tmp + ", " + base + ", k.z, -k.y;\n"; break;
  case ASM_MOD_X2: *pre += "ADD " + tmp + ", " + base + ", " + base + ";\n"; break;
  case ASM_MOD_NONE: return (s.negate ? "-" : "") + base;
  }
  return (s.negate ? "-" : "") + tmp;
}

// The instruction with its result written to the register named dest.
std::string psInstruction(const AsmInstruction &in, const std::string &dest) {
  const std::string &op = in.op;
  if (op == "phase")
    return "";
  std::string pre, src[3];
  for (int i = 0; i < in.sources; i++)
    src[i] = psSource(in.src[i], i, &pre);
  std::string body;
  if (op == "texld")
    body = "TEX dt, " + src[0] + ", texture[" + std::to_string(in.dest.index) + "], 2D;\n";
  else if (op == "texcrd")
    body = "MOV dt, " + src[0] + ";\n";
  else if (op == "cnd")
    body = "SUB dt, k.x, " + src[0] + ";\nCMP dt, dt, " + src[1] + ", " + src[2] + ";\n";
  else if (op == "cmp")
    body = "CMP dt, " + src[0] + ", " + src[2] + ", " + src[1] + ";\n";
  else {
    static const char *const names[][2] = {{"mov", "MOV"}, {"add", "ADD"}, {"sub", "SUB"}, {"mul", "MUL"},
                                           {"mad", "MAD"}, {"lrp", "LRP"}, {"dp3", "DP3"}, {"dp4", "DP4"}};
    for (const auto &n : names)
      if (op == n[0]) {
        body = std::string(n[1]) + " dt";
        for (int i = 0; i < in.sources; i++)
          body += ", " + src[i];
        body += ";\n";
      }
  }
  // The result: scaled, saturated, written through the mask.
  std::string masked = dest + maskText(in.dest.mask);
  std::string sat = in.dest.saturate ? "_SAT" : "";
  if (in.dest.scale == 0)
    return pre + body + "MOV" + sat + " " + masked + ", dt;\n";
  float factor = in.dest.scale > 0 ? static_cast<float>(1 << in.dest.scale)
                                   : 1.0f / static_cast<float>(1 << -in.dest.scale);
  return pre + body + "MUL" + sat + " " + masked + ", dt, " + std::to_string(factor) + ";\n";
}

}  // namespace

std::string arbVertexProgram(const ShaderAssembly &shader) {
  std::string s = "!!ARBvp1.0\n";
  s += "PARAM c[96] = { program.env[0..95] };\n";
  s += "PARAM fix = program.local[0];\n";
  s += "ADDRESS a0;\nTEMP mt, oPos;\n";
  for (int i = 0; i < VS_TEMPS; i++)
    s += "TEMP r" + std::to_string(i) + ";\n";
  for (int i = 0; i < VS_INPUTS; i++)
    s += "ATTRIB v" + std::to_string(i) + " = vertex.attrib[" + std::to_string(i) + "];\n";
  s += "OUTPUT oD0 = result.color.primary;\nOUTPUT oD1 = result.color.secondary;\n";
  for (int i = 0; i < VS_TEXTURE_OUTPUTS; i++)
    s += "OUTPUT oT" + std::to_string(i) + " = result.texcoord[" + std::to_string(i) + "];\n";
  s += "OUTPUT oFog = result.fogcoord;\nOUTPUT oPts = result.pointsize;\n";
  // Registers start at zero, as the shaders' device had them.
  for (int i = 0; i < VS_TEMPS; i++)
    s += "MOV r" + std::to_string(i) + ", 0;\n";
  s += "MOV oPos, 0;\nMOV oD0, 1;\n";
  // Coordinates start at (0, 0, 0, 1). GL leaves the components a shader
  // does not write undefined, and its fixed texture stages divide by the
  // fourth: a shader that writes only .xy (as the logo's tube material
  // does) would otherwise sample the texture at s / 0.
  for (int i = 0; i < VS_TEXTURE_OUTPUTS; i++)
    s += "MOV oT" + std::to_string(i) + ", {0, 0, 0, 1};\n";
  for (const AsmInstruction &in : shader.code)
    s += vsInstruction(in);
  s += "MAD mt.xy, oPos.w, fix, oPos;\n";
  s += "MOV result.position.x, mt.x;\n";
  s += "MUL result.position.y, mt.y, fix.z;\n";
  s += "MAD result.position.z, oPos.z, 2, -oPos.w;\n";
  s += "MOV result.position.w, oPos.w;\nEND\n";
  return s;
}

std::string arbFragmentProgram(const ShaderAssembly &shader) {
  std::string s = "!!ARBfp1.0\n";
  bool defined[PS_CONSTANTS] = {};
  for (const AsmInstruction &in : shader.code)
    if (in.op == "def" && in.dest.index >= 0 && in.dest.index < PS_CONSTANTS && !defined[in.dest.index]) {
      defined[in.dest.index] = true;
      s += "PARAM c" + std::to_string(in.dest.index) + " = {" + floatText(in.value[0]) + ", " +
           floatText(in.value[1]) + ", " + floatText(in.value[2]) + ", " + floatText(in.value[3]) + "};\n";
    }
  for (int i = 0; i < PS_CONSTANTS; i++)
    if (!defined[i])
      s += "PARAM c" + std::to_string(i) + " = program.env[" + std::to_string(i) + "];\n";
  s += "PARAM k = {0.5, 1, 2, 0};\n";
  s += "TEMP dt, s0, s1, s2, pt;\n";
  for (int i = 0; i < PS_TEMPS; i++)
    s += "TEMP r" + std::to_string(i) + ";\n";
  for (int i = 0; i < PS_TEXTURES; i++)
    s += "ATTRIB t" + std::to_string(i) + " = fragment.texcoord[" + std::to_string(i) + "];\n";
  s += "ATTRIB v0 = fragment.color.primary;\nATTRIB v1 = fragment.color.secondary;\n";
  for (int i = 0; i < PS_TEMPS; i++)
    s += "MOV r" + std::to_string(i) + ", 0;\n";
  // The first of a co-issued pair keeps its result in pt until the second
  // has read its sources.
  const std::vector<AsmInstruction> &code = shader.code;
  for (size_t i = 0; i < code.size(); i++) {
    const AsmInstruction &in = code[i];
    std::string dest = "r" + std::to_string(in.dest.index);
    if (in.op == "def")
      continue;
    bool first = i + 1 < code.size() && code[i + 1].coissued;
    s += psInstruction(in, first ? "pt" : dest);
    if (in.coissued && i > 0) {
      const AsmDest &held = code[i - 1].dest;
      s += "MOV r" + std::to_string(held.index) + maskText(held.mask) + ", pt;\n";
    }
  }
  s += "MOV result.color, r0;\nEND\n";
  return s;
}
