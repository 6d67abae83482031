// A CPU evaluation of parsed vs.1.1 and ps.1.4 instructions, straight from
// their definitions, to compare the GL translations against.
#ifndef QUORVEL_TESTS_RENDER_EFFECT_SHADER_CPU_H
#define QUORVEL_TESTS_RENDER_EFFECT_SHADER_CPU_H

#include "render/effect/shader_asm.h"

#include <algorithm>
#include <cmath>
#include <functional>

struct Vec4 {
  float v[4] = {0, 0, 0, 0};
  float &operator[](int i) { return v[i]; }
  float operator[](int i) const { return v[i]; }
};

// Holds the registers of one shader run, all zero to begin with. Fill the inputs, constants and,
// for texld, sample first, then call run() and read the outputs; a pixel shader's colour is left
// in r[0]. Values stay in place between runs, so use a new machine for each vertex or pixel.
struct ShaderMachine {
  Vec4 r[12], in[16], c[96], t[6];
  Vec4 oPos, oD[2], oT[8];
  int a0 = 0;
  // Samples texture unit u at coordinates (s, t).
  std::function<Vec4(int, float, float)> sample;

  // Gives the storage behind a destination or source. Kinds without a Vec4, such as the address
  // register, give null, so step() deals with a0 before it reaches write().
  Vec4 *reg(AsmRegister kind, int index) {
    switch (kind) {
    case ASM_TEMP: return &r[index];
    case ASM_INPUT: return &in[index];
    case ASM_CONST: return &c[index];
    case ASM_TEXTURE: return &t[index];
    case ASM_OUT_POSITION: return &oPos;
    case ASM_OUT_COLOR: return &oD[index];
    case ASM_OUT_TEXTURE: return &oT[index];
    default: return nullptr;
    }
  }

  // Fetches the register, then swizzles, modifies and negates, in that order: the negation applies
  // to the modified value. The offset selects the later rows of a matrix operand.
  Vec4 read(const AsmSource &s, int offset = 0) {
    Vec4 value;
    if (s.reg == ASM_CONST && s.relative) {
      // The index is known only at run time, so it is checked here and reads zeros outside c0 to
      // c95. With a0 = 2, c[a0.x + 11] reads c13.
      int i = a0 + s.index + offset;
      value = (i >= 0 && i < 96) ? c[i] : Vec4();
    } else if (s.reg == ASM_CONST) {
      value = c[s.index + offset];
    } else if (Vec4 *p = reg(s.reg, s.index + offset)) {
      value = *p;
    }
    Vec4 out;
    for (int k = 0; k < 4; k++) {
      float x = value[s.swizzle[k]];
      switch (s.modifier) {
      case ASM_MOD_COMPLEMENT: x = 1 - x; break;
      case ASM_MOD_BIAS: x = x - 0.5f; break;
      case ASM_MOD_BX2: x = 2 * x - 1; break;
      case ASM_MOD_X2: x = 2 * x; break;
      default: break;
      }
      out[k] = s.negate ? -x : x;
    }
    return out;
  }

  // Scales before it saturates, so a result of 0.75 doubled to 1.5 ends as 1. Components outside
  // the mask keep their old value.
  void write(const AsmDest &d, Vec4 value) {
    Vec4 *p = reg(d.reg, d.index);
    for (int k = 0; k < 4; k++) {
      if (!(d.mask & (1 << k)))
        continue;
      float x = value[k];
      // The scale is a power of two with a sign: 1 doubles, -2 divides by 1 << 2 = 4.
      if (d.scale > 0)
        x *= static_cast<float>(1 << d.scale);
      if (d.scale < 0)
        x /= static_cast<float>(1 << -d.scale);
      if (d.saturate)
        x = std::min(1.0f, std::max(0.0f, x));
      (*p)[k] = x;
    }
  }

  static Vec4 all(float x) {
    Vec4 v;
    for (int k = 0; k < 4; k++)
      v[k] = x;
    return v;
  }

  // A co-issued pair runs at once: the second reads the registers as they
  // were before the first wrote.
  void run(const ShaderAssembly &shader) {
    const std::vector<AsmInstruction> &code = shader.code;
    for (size_t i = 0; i < code.size(); i++) {
      if (i + 1 < code.size() && code[i + 1].coissued) {
        // The copy must be taken before the first step. The second instruction runs on the copy,
        // and only the components it writes are carried back, so the first one's results survive
        // in the others.
        ShaderMachine before = *this;
        step(code[i]);
        before.step(code[i + 1]);
        const AsmDest &d = code[i + 1].dest;
        for (int k = 0; k < 4; k++)
          if (d.mask & (1 << k))
            (*reg(d.reg, d.index))[k] = (*before.reg(d.reg, d.index))[k];
        // Skips the second of the pair, which has already run.
        i++;
      } else {
        step(code[i]);
      }
    }
  }

  void step(const AsmInstruction &in) {
    const std::string &op = in.op;
    if (op == "def") {
      // A def runs like any other instruction and overwrites what the caller put in that constant.
      for (int k = 0; k < 4; k++)
        c[in.dest.index][k] = in.value[k];
      return;
    }
    if (op == "phase")
      return;
    if (in.dest.reg == ASM_ADDRESS) {
      a0 = static_cast<int>(std::floor(read(in.src[0])[3]));
      return;
    }
    // Operands are copied out before anything is written, so an instruction may use its own
    // destination as a source.
    Vec4 a = in.sources > 0 ? read(in.src[0]) : Vec4();
    Vec4 b = in.sources > 1 ? read(in.src[1]) : Vec4();
    Vec4 cc = in.sources > 2 ? read(in.src[2]) : Vec4();
    Vec4 o;
    auto each = [&](const std::function<float(float, float, float)> &f) {
      for (int k = 0; k < 4; k++)
        o[k] = f(a[k], b[k], cc[k]);
    };
    float w = a[3];  // the component scalar instructions read
    if (op == "mov") each([](float x, float, float) { return x; });
    else if (op == "add") each([](float x, float y, float) { return x + y; });
    else if (op == "sub") each([](float x, float y, float) { return x - y; });
    else if (op == "mul") each([](float x, float y, float) { return x * y; });
    else if (op == "mad") each([](float x, float y, float z) { return x * y + z; });
    else if (op == "lrp") each([](float x, float y, float z) { return x * y + (1 - x) * z; });
    else if (op == "min") each([](float x, float y, float) { return std::min(x, y); });
    else if (op == "max") each([](float x, float y, float) { return std::max(x, y); });
    else if (op == "slt") each([](float x, float y, float) { return x < y ? 1.0f : 0.0f; });
    else if (op == "sge") each([](float x, float y, float) { return x >= y ? 1.0f : 0.0f; });
    else if (op == "frc") each([](float x, float, float) { return x - std::floor(x); });
    else if (op == "cmp") each([](float x, float y, float z) { return x >= 0 ? y : z; });
    else if (op == "cnd") each([](float x, float y, float z) { return x > 0.5f ? y : z; });
    else if (op == "dp3") o = all(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    else if (op == "dp4") o = all(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
    else if (op == "rcp") o = all(1.0f / w);
    else if (op == "rsq") o = all(1.0f / std::sqrt(std::fabs(w)));
    else if (op == "exp") o = all(std::exp2(w));
    else if (op == "log") o = all(std::log2(std::fabs(w)));
    else if (op == "expp") {
      // For w = -0.3 this gives 0.5, the fraction 0.7 and about 0.81.
      o[0] = std::exp2(std::floor(w));
      o[1] = w - std::floor(w);
      o[2] = std::exp2(w);
      o[3] = 1;
    } else if (op == "logp") {
      // Splits |w| into exponent and mantissa: 0.3 gives -2 and 0.3 / 0.25 = 1.2. The mantissa
      // lies from 1 up to 2.
      float e = std::floor(std::log2(std::fabs(w)));
      o[0] = e;
      o[1] = std::fabs(w) / std::exp2(e);
      o[2] = std::log2(std::fabs(w));
      o[3] = 1;
    } else if (op == "lit") {
      o[0] = 1;
      o[1] = std::max(a[0], 0.0f);
      // The exponent is held to -128 to 128 before pow, and a base below zero becomes 0, which
      // keeps pow from returning NaN for a fractional power.
      float power = std::min(128.0f, std::max(-128.0f, a[3]));
      o[2] = a[0] > 0 ? std::pow(std::max(a[1], 0.0f), power) : 0.0f;
      o[3] = 1;
    } else if (op == "dst") {
      o[0] = 1;
      o[1] = a[1] * b[1];
      o[2] = a[2];
      o[3] = b[3];
    } else if (op.size() == 4 && op[0] == 'm' && op[2] == 'x') {
      // The digits of the name give the shape: m4x3 has four components to a row and three rows,
      // each a dot product with the next register.
      int width = op[1] - '0', rows = op[3] - '0';
      for (int k = 0; k < rows; k++) {
        Vec4 m = read(in.src[1], k);
        float sum = 0;
        for (int j = 0; j < width; j++)
          sum += a[j] * m[j];
        o[k] = sum;
      }
      AsmDest d = in.dest;
      // Drops components that have no row: three rows give (1 << 3) - 1 = 7, so w is left alone.
      d.mask &= (1 << rows) - 1;
      write(d, o);
      return;
    } else if (op == "texcrd") {
      o = a;
    } else if (op == "texld") {
      // The texture unit comes from the destination's number, not the coordinate's: texld r1, t0
      // samples unit 1. The std::function throws if it was never set.
      o = sample(in.dest.index, a[0], a[1]);
    }
    write(in.dest, o);
  }
};

#endif
