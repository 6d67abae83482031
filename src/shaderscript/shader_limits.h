// Flags, targets and the limits of the shader-description language, in one
// place. A script beyond a limit fails to compile with a message.
#ifndef QUORVEL_SHADERSCRIPT_SHADER_LIMITS_H
#define QUORVEL_SHADERSCRIPT_SHADER_LIMITS_H

#include <cstddef>

// Argument of ShaderScriptCompiler::compile: target bits and device caps.
enum ShaderCompileFlags {
  COMPILE_ARB = 0x1,
  COMPILE_EFFECT = 0x2,
  CAPS_MULTITEXTURE = 0x800,
  CAPS_DOT3 = 0x1000,
  CAPS_SHADERS = 0x2000,
  COMPILE_INTERPRETER = 0x4000,
  COMPILE_DCL = 0x10000,
};

enum ShaderTarget { TARGET_EFFECT = 0, TARGET_ARB = 1, TARGET_INTERPRETER = 2 };

// Bits a [TECHNIQUE] may require of the device.
enum TechniqueRequirement { REQUIRE_DOT3 = 1, REQUIRE_MULTITEXTURE = 2, REQUIRE_SHADERS = 4 };

// Bits of [VERTEXFORMAT].
enum ScriptVertexFormat {
  FORMAT_XYZ = 0x4,
  FORMAT_NORMAL = 0x8,
  FORMAT_DIFFUSE = 0x10,
  FORMAT_SPECULAR = 0x20,
  FORMAT_TEX0 = 0x40,
  FORMAT_TEX1 = 0x80,
  FORMAT_TEX2 = 0x100,
  FORMAT_BLEND = 0x8000,
  FORMAT_MORPH = 0x20000,
};

// The vertex code sections present in a pass.
enum ShaderSectionMask {
  SECTION_POSITION = 0x4,
  SECTION_DIFFUSE = 0x10,
  SECTION_SPECULAR = 0x20,
  SECTION_MAPPING0 = 0x40,
  SECTION_MAPPING1 = 0x80,
  SECTION_MAPPING2 = 0x100,
  SECTION_MAPPING3 = 0x200,
  SECTION_MAPPING4 = 0x400,
};

namespace shader_limits {
constexpr int MAX_TECHNIQUES = 4;
constexpr int MAX_PASSES = 4;
constexpr int MAX_CONSTANT_REGISTERS = 96;  // the built-ins included
constexpr int MAX_PIXEL_CONSTANTS = 8;
constexpr int MAX_SCRIPT_TEXTURES = 16;
constexpr int VERTEX_TEMPORARIES = 12;  // vs.1.1: r0 .. r11
constexpr int PIXEL_TEMPORARIES = 6;    // ps.1.4: r0 .. r5
constexpr size_t MAX_WORD = 1023;       // a word, a declaration, a raw statement
constexpr size_t MAX_STATEMENT = 511;   // a statement after blank removal
constexpr size_t MAX_SECTION = 65535;   // one code or macro section
constexpr size_t MAX_MACRO_NAME = 1023;
constexpr size_t MAX_MACRO_PARAMETERS = 1023;
constexpr size_t MAX_MACRO_BODY = 2159;
constexpr size_t MAX_LINE = 511;  // one line of the effect text
constexpr size_t MAX_REGISTER_TEXT = 63;
constexpr int MAX_RENDER_STATES = 256;     // keyword and value pairs of one [RENDER_STATE] section
constexpr size_t MAX_MACROS = 64;          // definitions in all [MACROS] sections
constexpr int MAX_MACRO_DEPTH = 8;         // nested macro expansions
constexpr int MAX_EXPRESSION_DEPTH = 256;  // nested expression compilations
constexpr int ARB_PROGRAM_MATRICES = 8;    // state.matrix.program[0 .. 7]
}  // namespace shader_limits

#endif
