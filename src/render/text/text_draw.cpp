// Drawing atlas entries: one quad per piece (band) of the entry, textured
// from the entry's page, first the shadow and then the text.
#include "render/text/text_atlas.h"

#include <cstddef>

#include "render/core/render_core.h"

namespace {

// The texture coordinate of a page pixel edge. The layer puts pixel
// centres on whole coordinates, where a quad's edges lie, so the edges are
// moved by half a texel: a piece drawn one to one samples each of its
// columns and rows at its centre, and nothing beside them.
float texel(int pixel) { return (static_cast<float>(pixel) + 0.5f) / ATLAS_PAGE_SIZE; }

struct TextVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};
const uint32_t FVF_TEXT = GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;
static_assert(gfxVertexMatches(FVF_TEXT, sizeof(TextVertex), offsetof(TextVertex, color),
                               offsetof(TextVertex, u)),
              "TextVertex is not the vertex of FVF_TEXT");

// The quad of one piece at (x, y) in the current world transform, added to
// a text's triangles: vertices 0 and 1 along the lower edge with the bottom
// of the source, 2 and 3 along the upper edge with its top; triangles
// (0, 1, 3) and (0, 2, 3).
void addQuad3D(std::vector<TextVertex> &out, float x, float y, float z, const AtlasPiece &p, int height,
               uint32_t lowColor, uint32_t highColor) {
  float w = float(p.width), h = float(height);
  float u0 = texel(p.sourceX), u1 = texel(p.sourceX + p.width);
  float vTop = texel(p.sourceY), vBottom = texel(p.sourceY + height);
  TextVertex v[4] = {{x, y, z, lowColor, u0, vBottom},
                     {x + w, y, z, lowColor, u1, vBottom},
                     {x, y + h, z, highColor, u0, vTop},
                     {x + w, y + h, z, highColor, u1, vTop}};
  out.insert(out.end(), {v[0], v[1], v[3], v[0], v[2], v[3]});
}

// A text's quads, shadow first, in one draw: the triangles are blended in
// the order they were added, as separate draws would be.
void drawTriangles(RenderCore *r, const std::vector<TextVertex> &list) {
  if (!r->device || list.empty())
    return;
  r->device->setVertexShader(FVF_TEXT);
  r->device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, static_cast<int>(list.size() / 3), list.data(),
                             sizeof(TextVertex));
}

void centre(const AtlasEntry &e, int boxWidth, int boxHeight, int centreX, int centreY, int *x, int *y) {
  if (centreX)
    *x += (boxWidth - e.width) / 2;
  if (centreY)
    *y += (boxHeight - e.height) / 2;
}

}  // namespace

void TextAtlas::drawText(int id, int x, int y, int boxWidth, int boxHeight, int centreX, int centreY,
                         float alpha, float z) {
  if (!renderer)
    return;
  const AtlasPage *page = nullptr;
  const AtlasEntry *e = findEntry(id, &page);
  if (!e) {
    renderer->setState(STATE_LIGHTING, 1);
    renderer->setState(STATE_BLEND, 0);
    return;
  }
  centre(*e, boxWidth, boxHeight, centreX, centreY, &x, &y);
  coreOf(renderer)->flush2D();
  renderer->setState(STATE_CULL, 0);
  renderer->setState(STATE_TEXTURE, 1);
  renderer->setState(STATE_LIGHTING, 0);
  renderer->setState(STATE_TEXTURE, 6);
  renderer->setState(STATE_BLEND, 1);
  renderer->bindTexture(page->texture);

  float a = alpha * alphaScale;
  std::vector<AtlasPiece> pieces = atlasPieces(*e);
  std::vector<TextVertex> triangles;
  triangles.reserve(pieces.size() * 12);
  if (shadowDx != 0 && shadowDy != 0) {
    uint32_t shadow = packColor(shadowColor[0], shadowColor[1], shadowColor[2], a);
    for (const AtlasPiece &p : pieces)
      addQuad3D(triangles, float(x + shadowDx + p.offset), float(y + shadowDy), z, p, e->height, shadow,
                shadow);
  }
  uint32_t top = packColor(topColor[0], topColor[1], topColor[2], a);
  uint32_t bottom = packColor(bottomColor[0], bottomColor[1], bottomColor[2], a);
  for (const AtlasPiece &p : pieces)
    addQuad3D(triangles, float(x + p.offset), float(y), z, p, e->height, top, bottom);
  drawTriangles(coreOf(renderer), triangles);

  renderer->setState(STATE_LIGHTING, 1);
  renderer->setState(STATE_BLEND, 0);
}

void TextAtlas::blitText(int id, int x, int y, int boxWidth, int boxHeight, int centreX, int centreY) {
  if (!renderer)
    return;
  const AtlasPage *page = nullptr;
  const AtlasEntry *e = findEntry(id, &page);
  if (!e) {
    renderer->setState(STATE_LIGHTING, 1);
    renderer->setState(STATE_BLEND, 0);
    return;
  }
  centre(*e, boxWidth, boxHeight, centreX, centreY, &x, &y);
  renderer->setState(STATE_CULL, 0);
  renderer->setState(STATE_TEXTURE, 1);
  renderer->setState(STATE_ZBUFFER, 0);
  renderer->setState(STATE_LIGHTING, 0);
  renderer->setState(STATE_TEXTURE, 6);
  renderer->bindTexture(page->texture);
  renderer->setState(STATE_BLEND, 1);

  std::vector<AtlasPiece> pieces = atlasPieces(*e);
  auto quad = [&](const AtlasPiece &p, int left, int topY, const float *rgb) {
    renderer->drawQuad2D(
        ScreenRect(float(left + p.offset), float(topY), float(p.width), float(e->height)),
        UvRect(texel(p.sourceX), texel(p.sourceY), texel(p.sourceX + p.width), texel(p.sourceY + e->height)),
        Colour(rgb[0], rgb[1], rgb[2]));
  };
  if (shadowDx != 0 && shadowDy != 0)
    for (const AtlasPiece &p : pieces)
      quad(p, x + shadowDx, y + shadowDy, shadowColor);
  for (const AtlasPiece &p : pieces)
    quad(p, x, y, bottomColor);

  // The quads may wait in the 2D batch: draw them with the states they were
  // queued under.
  coreOf(renderer)->flush2D();
  renderer->setState(STATE_ZBUFFER, 1);
  renderer->setState(STATE_LIGHTING, 1);
  renderer->setState(STATE_BLEND, 0);
}
