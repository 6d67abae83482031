// The scripts that the three targets of the compiler must compute alike:
// every operator, built-in, swizzle, mask, macro and if/else, and the
// vertex code of the two logo scripts. An output component a script does
// not write keeps its start value. Each script reads the inputs
// iPos, iNorm, iTexture0 and iTexture1 and the parameters M, a, b and
// arr[3], and writes its results to oTexture0 .. oTexture3; oPos is
// iTexture2 (plus z = 0.5), so that a drawing test can put each vertex on
// a pixel of its own.
#ifndef QUORVEL_TESTS_SHADERSCRIPT_EQUIVALENCE_CASES_H
#define QUORVEL_TESTS_SHADERSCRIPT_EQUIVALENCE_CASES_H

#include <array>
#include <random>
#include <string>
#include <vector>

#include "logo_scripts.h"
#include "math/matrix4.h"

struct EquivalenceCase {
  const char *name;
  std::string script;
  // Parameters the script declares: MATRIX names, VECTOR names, and
  // VECTOR arrays as name and element count.
  std::vector<std::string> matrices, vectors;
  std::vector<std::pair<std::string, int>> vectorArrays;
  int outputMask[4];  // components of oTexture0 .. 3 that the script writes
  float lo, hi;       // range of the random inputs and parameter values
  // The interpreter computes sin, cos, tan, atan, asin and acos with the C
  // library, the text targets with short series: the largest difference
  // allowed, times max(1, |value|) unless it is absolute.
  float tolerance;
  bool absolute = false;
};

inline const char *EQUIVALENCE_FORMAT = "[VERTEXFORMAT]\nXYZ NORMAL TEX0 TEX1 TEX2\n";
inline const char *PLACEMENT = "[DEFINES]\nCONST place=0,0,0.5,0;\n";

inline std::string equivalenceScript(const std::string &code, const std::string &macros = "") {
  return std::string(EQUIVALENCE_FORMAT) + PLACEMENT +
         "MATRIX M;\nVECTOR a;\nVECTOR b;\nVECTOR arr[3];\nCONST k=0.25,-0.5,2,3;\n" +
         (macros.empty() ? "" : "[MACROS]\n" + macros) +
         "[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos=iTexture2+place;\n" + "[MAPPING0]\n" + code + "\n[END]\n";
}

// A logo script whose outputs oPos and oDiffuse are written to oTexture1
// and oTexture2 instead, its vertex format that of the table, and oPos
// placing the vertex.
inline std::string logoProbe(std::string script) {
  auto replaceAll = [&](const std::string &from, const std::string &to) {
    for (size_t at = script.find(from); at != std::string::npos; at = script.find(from, at + to.size()))
      script.replace(at, from.size(), to);
  };
  replaceAll("oPos", "oTexture1");
  replaceAll("oDiffuse", "oTexture2");
  replaceAll("XYZ NORMAL TEX0\n", "XYZ NORMAL TEX0 TEX1 TEX2\n");
  replaceAll("[MAPPING0]", "[MAPPING4]\noPos=iTexture2+place;\n[MAPPING0]");
  return script + PLACEMENT;
}

inline std::vector<EquivalenceCase> equivalenceCases() {
  const std::vector<std::string> m = {"M"}, v = {"a", "b"};
  const std::vector<std::pair<std::string, int>> arr = {{"arr", 3}};
  auto row = [&](const char *name, const std::string &code, float lo, float hi, float tolerance = 1e-4f,
                 const std::string &macros = "") {
    return EquivalenceCase{name,     equivalenceScript(code, macros), m, v, arr, {15, 15, 15, 15}, lo, hi,
                           tolerance};
  };
  // Within an absolute tolerance, and only the components written.
  auto exact = [&](const char *name, const std::string &code, float lo, float hi, float tolerance,
                   std::array<int, 4> written) {
    EquivalenceCase c = row(name, code, lo, hi, tolerance);
    for (int o = 0; o < 4; o++)
      c.outputMask[o] = written[size_t(o)];
    c.absolute = true;
    return c;
  };
  return {
      row("add, sub, mul, mov", "oTexture0=iPos+a;oTexture1=iNorm-b;oTexture2=a*iTexture0;oTexture3=iPos;",
          -2, 2),
      row("chains and the two operator levels",
          "oTexture0=a-b+iPos;oTexture1=a+b*iNorm;oTexture2=a*b-iPos;oTexture3=(a+b)*(iPos-iNorm)+k;", -2, 2),
      row("division and negation", "oTexture0=iPos/a;oTexture1=-a;oTexture2=iPos+-b;oTexture3=a/(b+iNorm);",
          0.5f, 2),
      row("dot and cross products",
          "oTexture0=iPos|iNorm;oTexture1=iPos^iNorm;oTexture2=a*b|iNorm;oTexture3=(a^b)^iPos;", -2, 2),
      row("transforms",
          "t=iPos*4M;oTexture0=t;oTexture1=iNorm*3M;t=t*4M;oTexture2=t;"
          "oTexture3.xy=iPos*4M;oTexture3.zw=a;",
          -1, 1),
      row("swizzles",
          "oTexture0=iPos.yzxw;oTexture1=a.x*iNorm;oTexture2=a.xy+b.zyx;oTexture3=iNorm.bgra-a.w;", -2, 2),
      row("write masks",
          "oTexture0.x=a.y;oTexture0.yz=iPos.zx;oTexture0.w=b.x;oTexture1=iNorm;oTexture1.xw=a*b;"
          "t=a;t.y=iPos.x;oTexture2=t;oTexture3.zw=iTexture0.yx;oTexture3.xy=iTexture1;",
          -2, 2),
      row("reciprocal square roots and lengths",
          "oTexture0=rsq(a);oTexture1=normalise(iPos);oTexture2=norme(iNorm);oTexture3=inv(a+b);", 0.5f, 2),
      row("max, min, sge",
          "oTexture0=max(iPos,a);oTexture1=min(iNorm,b);oTexture2=sge(iPos,iNorm);"
          "oTexture3=max(a+b,iPos);",
          -2, 2),
      row("exp2, log2, lit, mul, dot",
          "oTexture0=exp2(a);oTexture1=log2(iPos)+mul(a,b);oTexture2=lit(b);"
          "oTexture3=exp2(iPos.x)+dot(a,iNorm);",
          0.5f, 2),
      row("tgt and floor",
          "oTexture0=tgt(iPos,normalise(iNorm));oTexture1=floor(a);oTexture2=floor(iPos-iNorm);"
          "oTexture3=floor(b.x);",
          -3, 3),
      row("sin and cos", "oTexture0=sin(a);oTexture1=cos(iPos);oTexture2=sin(iNorm.y);oTexture3=cos(a+b);",
          -6, 6, 5e-3f),
      row("tan, atan, asin, acos",
          "oTexture0=tan(a);oTexture1=atan(iPos);oTexture2=asin(iNorm.z);"
          "oTexture3=acos(b);",
          -0.5f, 0.5f, 1e-3f),
      // Each tan is some 25 slots: two rows keep every pass within vs.1.1's 128.
      exact("tan over (-1.5, 1.5)", "oTexture0=tan(a);oTexture1=tan(iPos);", -1.5f, 1.5f, 1e-3f,
            {15, 15, 0, 0}),
      exact("tan of inputs and constants",
            "oTexture2=tan(-iNorm.y);oTexture3.x=tan(k.x);oTexture3.y=tangent(iTexture0.y);", -1.5f, 1.5f,
            1e-3f, {0, 0, 15, 3}),
      exact("atan near 0 and 1",
            "oTexture0=atan(a);oTexture1=atan(iPos);oTexture2=atan(-iNorm.z);"
            "oTexture3=atan(k.y);",
            -3, 3, 1e-3f, {15, 15, 15, 15}),
      exact("atan of large and small values",
            "oTexture0=atan(a);oTexture1=atan(iPos*iNorm);oTexture2=atan(k/a);"
            "oTexture3=atangent(-iTexture0.x);",
            -1e4f, 1e4f, 1e-3f, {15, 15, 15, 15}),
      row("log2 of values of either sign",
          "oTexture0=log2(a);oTexture1=log2(-iPos);oTexture2=log2(iNorm.y);"
          "oTexture3=log2(k.y)+log2(b*iNorm);",
          -4, 4),
      exact("outputs written in part",
            "oTexture0.x=a.x;oTexture0.y=oTexture0.x*b.x;oTexture1.w=iPos.x;"
            "oTexture2=oTexture1.w*a;oTexture3.yz=iNorm;"
            "oTexture3.x=oTexture3.y+oTexture3.z;oTexture0;",
            -2, 2, 1e-4f, {3, 8, 15, 7}),
      row("interpolations",
          "oTexture0=interpolation(iPos,iNorm,a,b,M);"
          "oTexture1=normal_interpolation(iPos,iNorm,a,b,M);oTexture2=a;oTexture3=b;",
          -1, 1),
      row("constant and relative indexes",
          "oTexture0=arr[1];oTexture1=arr[a.x];oTexture2=arr[a.x+b.x]*iPos;oTexture3=arr[2]-arr[0];", 0.1f,
          0.9f),
      row("macros", "oTexture0=sq(iPos);oTexture1=sq(a+b);oTexture2=mix(iNorm,a);oTexture3=sq(mix(a,b));", -2,
          2, 1e-4f, "sq(v){\nw=v*v;\nw\n}\n[MACROS]\nmix(p,q){\ns=p*k+q;\ns\n}\n"),
      row("macros writing outputs read back",
          "t=f(a);u=oTexture0;oTexture1=t+u;oTexture2=iPos*b+f(iNorm);oTexture3=g(b)-oTexture0;", -2, 2,
          1e-4f, "f(p){\noTexture0=p*p;\np\n}\ng(q){\nh=f(q)+q;\nh\n}\n"),
      row("if and else",
          "t=a;if(iPos.x>b.x){t=iNorm;}else{t=b;}oTexture0=t;u=iPos;if(a.y<iNorm.y){u=a;}"
          "oTexture1=u;if(a>b){x=a;y=k;}else{x=b;y=iPos;}oTexture2=x;oTexture3=y;",
          -2, 2),
      row("outputs read back",
          "oTexture0=a;if(iPos.x>b.x){oTexture0=iNorm;}oTexture1=iPos;"
          "oTexture1.w=oTexture1.x*a.y;oTexture2=b;oTexture3=oTexture2+oTexture0;",
          -2, 2),
      row("complement and literal digits",
          "oTexture0=max(1-a,iPos);oTexture1=a*(2);oTexture2=3;"
          "oTexture3=(9)*iPos-(5)*a;",
          -2, 2),
      EquivalenceCase{"logo tube",
                      logoProbe(tubeScript()),
                      {"WORLD", "VIEWPROJ"},
                      {"alpha", "color"},
                      {},
                      {3, 15, 15, 0},
                      -1,
                      1,
                      1e-4f},
      EquivalenceCase{"logo light shafts",
                      logoProbe(lightShaftScript()),
                      {"WORLD", "VIEWPROJ"},
                      {"longueur", "Light", "Decal"},
                      {},
                      {15, 15, 15, 0},
                      -1,
                      1,
                      1e-4f},
  };
}

// One vertex of the table's format: iPos, iNorm, iTexture0, iTexture1 and
// the placement iTexture2.
struct EquivalenceVertex {
  float pos[3], norm[3], tex0[2], tex1[2], place[2];
};

// The values of a script's parameters.
struct EquivalenceParameters {
  std::vector<std::pair<std::string, Matrix4>> matrices;
  std::vector<std::pair<std::string, Vector4>> vectors;  // array elements as name0, name1, ...
};

inline EquivalenceParameters randomParameters(const EquivalenceCase &c, std::mt19937 &random) {
  std::uniform_real_distribution<float> in(c.lo, c.hi), unit(-1, 1);
  EquivalenceParameters p;
  for (const std::string &name : c.matrices) {
    Matrix4 m;
    for (auto &row : m.m)
      for (float &f : row)
        f = unit(random);
    p.matrices.emplace_back(name, m);
  }
  auto vector = [&] { return Vector4(in(random), in(random), in(random), in(random)); };
  for (const std::string &name : c.vectors)
    p.vectors.emplace_back(name, vector());
  for (const auto &a : c.vectorArrays)
    for (int i = 0; i < a.second; i++)
      p.vectors.emplace_back(a.first + std::to_string(i), vector());
  return p;
}

inline std::vector<EquivalenceVertex> randomVertices(const EquivalenceCase &c, int count,
                                                     std::mt19937 &random) {
  std::uniform_real_distribution<float> in(c.lo, c.hi);
  std::vector<EquivalenceVertex> out(static_cast<size_t>(count));
  for (EquivalenceVertex &v : out) {
    for (float &f : v.pos)
      f = in(random);
    for (float &f : v.norm)
      f = in(random);
    for (float &f : v.tex0)
      f = in(random);
    for (float &f : v.tex1)
      f = in(random);
    v.place[0] = v.place[1] = 0;
  }
  return out;
}

// Inputs as the draws give them: three components with w = 1, two with
// z = 0 and w = 1.
inline Vector4 input3(const float *f) { return Vector4(f[0], f[1], f[2], 1); }
inline Vector4 input2(const float *f) { return Vector4(f[0], f[1], 0, 1); }

inline float component(const Vector4 &v, int k) { return k == 0 ? v.x : k == 1 ? v.y : k == 2 ? v.z : v.w; }

#endif
