// Shader assembly translated into GL's ARB programs: vs.1.1 into
// GL_ARB_vertex_program text, ps.1.4 into GL_ARB_fragment_program text.
//
// Vertex shaders read their constants c0..c95 from the program environment
// (program.env[0..95]) and their inputs vN from generic attribute N. The
// position they write is converted at the end: its clip depth 0..w becomes
// GL's -w..w, and it is moved by program.local[0].xy times w, the half
// pixel that puts pixel centres at whole coordinates (the same move as the
// fixed-function path); then its y is multiplied by program.local[0].z,
// -1 while a texture is the target (drawn upright) and 1 otherwise.
// Pixel shaders read c0..c7 from program.env[0..7] unless def gives them,
// tN from texture coordinate set N, v0 and v1 from the primary and
// secondary colours, sample texture unit N into rN, and end in r0.
#ifndef QUORVEL_RENDER_GFX_GL_ARB_H
#define QUORVEL_RENDER_GFX_GL_ARB_H

#include "render/effect/shader_asm.h"

#include <string>

std::string arbVertexProgram(const ShaderAssembly &shader);
std::string arbFragmentProgram(const ShaderAssembly &shader);

#endif
