// The parts of the graphics layer that every backend shares: reference
// counting, format and vertex-layout tables, the matrix helpers and names.
#include "render/gfx/gfx_layer.h"

#include <cmath>

// Holds the device-independent helpers: lifetime counting, lookups by enum value and matrix
// arithmetic. release() keeps the new count in a local because the object may be gone when it
// returns; after a result of 0 the caller must not use the pointer again. The lookups answer
// unknown values with 0 or "?" instead of failing, and the matrix functions build their result
// apart from *out, so input and output may be the same matrix.
int GfxObject::release() {
  int left = --references;
  if (left <= 0)
    delete this;
  return left;
}

int gfxFormatBytes(GfxFormat format) {
  switch (format) {
  case GFX_FMT_R5G6B5:
  case GFX_FMT_X1R5G5B5:
  case GFX_FMT_A4R4G4B4:
  case GFX_FMT_D15S1:
  case GFX_FMT_D16:
  case GFX_FMT_INDEX16: return 2;
  case GFX_FMT_R8G8B8: return 3;
  case GFX_FMT_X8R8G8B8:
  case GFX_FMT_A8R8G8B8:
  case GFX_FMT_D24X8:
  case GFX_FMT_D24S8:
  case GFX_FMT_D32: return 4;
  // Formats without a known size give 0, and GfxLevelMemory then makes levels with no bytes.
  default: return 0;
  }
}

int gfxFormatDepthBits(GfxFormat format) {
  switch (format) {
  case GFX_FMT_D15S1: return 15;
  case GFX_FMT_D16: return 16;
  case GFX_FMT_D24X8:
  case GFX_FMT_D24S8: return 24;
  case GFX_FMT_D32: return 32;
  default: return 0;
  }
}

int gfxFormatStencilBits(GfxFormat format) {
  switch (format) {
  case GFX_FMT_D15S1: return 1;
  case GFX_FMT_D24S8: return 8;
  default: return 0;
  }
}

const char *gfxFormatName(GfxFormat format) {
  // Indexed directly by the enum value, so the order must follow GfxFormat; a new format needs its
  // name at the same place.
  static const char *const names[GFX_FMT_COUNT] = {"UNKNOWN",  "R5G6B5",   "X1R5G5B5", "A4R4G4B4", "R8G8B8",
                                                   "X8R8G8B8", "A8R8G8B8", "D15S1",    "D16",      "D24X8",
                                                   "D24S8",    "D32",      "INDEX16"};
  if (format < 0 || format >= GFX_FMT_COUNT)
    return "?";
  return names[format];
}

// Lists need their full set of vertices for each primitive, while strips and fans share them: 4
// triangles take 12 vertices as a list but 6 as a strip or fan.
int gfxPrimitiveVertexCount(GfxPrimitiveType type, int primitiveCount) {
  if (primitiveCount <= 0)
    return 0;
  switch (type) {
  case GFX_PT_POINTLIST: return primitiveCount;
  case GFX_PT_LINELIST: return primitiveCount * 2;
  case GFX_PT_LINESTRIP: return primitiveCount + 1;
  case GFX_PT_TRIANGLELIST: return primitiveCount * 3;
  case GFX_PT_TRIANGLESTRIP:
  case GFX_PT_TRIANGLEFAN: return primitiveCount + 2;
  }
  return 0;
}

void gfxMatrixMultiply(GfxMatrix *out, const GfxMatrix &a, const GfxMatrix &b) {
  // Summing into a local keeps a and b intact until the end, so a call such as
  // gfxMatrixMultiply(&a, a, b) works.
  GfxMatrix r;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      float s = 0.0f;
      for (int k = 0; k < 4; k++)
        s += a.m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  *out = r;
}

// Gauss-Jordan elimination with partial pivoting, in double precision so
// that view matrices with large translations invert cleanly.
bool gfxMatrixInverse(GfxMatrix *out, const GfxMatrix &m) {
  // The left half starts as m and the right half as the identity. The row steps that turn the left
  // half into the identity turn the right half into the inverse.
  double a[4][8];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      a[i][j] = m.m[i * 4 + j];
      a[i][j + 4] = (i == j) ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; col++) {
    int pivot = col;
    // Taking the largest entry at or below the diagonal avoids dividing by a zero or tiny one, so
    // a zero on the diagonal alone does not make the inversion fail.
    for (int r = col + 1; r < 4; r++)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
        pivot = r;
    // No usable pivot is left, so the matrix counts as singular. *out has not been written yet and
    // keeps its old value.
    if (std::fabs(a[pivot][col]) < 1e-30)
      return false;
    if (pivot != col)
      for (int j = 0; j < 8; j++) {
        double t = a[col][j];
        a[col][j] = a[pivot][j];
        a[pivot][j] = t;
      }
    // Taken before the loop, which overwrites a[col][col] with 1 on its way along the row.
    double inv = 1.0 / a[col][col];
    for (int j = 0; j < 8; j++)
      a[col][j] *= inv;
    for (int r = 0; r < 4; r++) {
      if (r == col || a[r][col] == 0.0)
        continue;
      // Saved first, because the loop sets a[r][col] to 0 while the later columns still need the
      // factor.
      double f = a[r][col];
      for (int j = 0; j < 8; j++)
        a[r][j] -= f * a[col][j];
    }
  }
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      out->m[i * 4 + j] = static_cast<float>(a[i][j + 4]);
  return true;
}

// Uses the row-vector layout, with translation in the last row. The angle is in radians; aspect
// must not be 0, and zNear and zFar must differ, since both lead to divisions.
void gfxMatrixPerspectiveFovLH(GfxMatrix *out, float fovy, float aspect, float zNear, float zFar) {
  float yScale = 1.0f / std::tan(fovy * 0.5f);
  float xScale = yScale / aspect;
  float q = zFar / (zFar - zNear);
  GfxMatrix r;
  for (float &v : r.m)
    v = 0.0f;
  r.m[0] = xScale;
  r.m[5] = yScale;
  r.m[10] = q;
  // Copies the view depth z into w, so the later division by w makes distant things smaller.
  r.m[11] = 1.0f;
  // Depth comes out as q * (z - zNear) / z. With zNear 1 and zFar 101, q is 1.01: z = 1 gives 0
  // and z = 101 gives 1.01 * 100 / 101 = 1.
  r.m[14] = -q * zNear;
  *out = r;
}

const char *gfxRenderStateName(GfxRenderState state) {
  // The position of each name is its state's value, so the order must follow GfxRenderState. Place
  // 0 is no state, and the test below refuses it too.
  static const char *const names[GFX_RS_COUNT] = {"?",
                                                  "ZENABLE",
                                                  "ZWRITEENABLE",
                                                  "ZFUNC",
                                                  "ZBIAS",
                                                  "CULLMODE",
                                                  "SHADEMODE",
                                                  "ALPHABLENDENABLE",
                                                  "SRCBLEND",
                                                  "DESTBLEND",
                                                  "ALPHATESTENABLE",
                                                  "ALPHAREF",
                                                  "ALPHAFUNC",
                                                  "DITHERENABLE",
                                                  "LIGHTING",
                                                  "SPECULARENABLE",
                                                  "AMBIENT",
                                                  "STENCILENABLE",
                                                  "STENCILFUNC",
                                                  "STENCILREF",
                                                  "STENCILMASK",
                                                  "STENCILWRITEMASK",
                                                  "STENCILFAIL",
                                                  "STENCILZFAIL",
                                                  "STENCILPASS",
                                                  "WRAP0",
                                                  "WRAP1",
                                                  "VERTEXBLEND",
                                                  "TWEENFACTOR",
                                                  "FOGENABLE",
                                                  "NORMALIZENORMALS",
                                                  "COLORWRITEENABLE"};
  if (state <= 0 || state >= GFX_RS_COUNT)
    return "?";
  return names[state];
}

const char *gfxTextureStageStateName(GfxTextureStageState state) {
  static const char *const names[GFX_TSS_COUNT] = {
      "?",        "COLOROP",  "COLORARG1", "COLORARG2", "ALPHAOP",  "ALPHAARG1", "ALPHAARG2", "TEXCOORDINDEX",
      "ADDRESSU", "ADDRESSV", "MAGFILTER", "MINFILTER", "MIPFILTER"};
  // Zero and anything outside the table is caught before indexing, so a bad value from a caller
  // still yields printable text.
  if (state <= 0 || state >= GFX_TSS_COUNT)
    return "?";
  return names[state];
}
