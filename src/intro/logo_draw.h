// Drawing of the logo's additive effects through the renderer: the flare
// disc (a soft glow from a centre colour to nothing at the rim), the star
// field and the lightning bolts.
//
// The star field and the bolts are thousands of small shapes a frame: they
// are written into meshes made once and refilled each frame, so that each
// kind is one draw. Additive blending makes the order of the shapes within
// a draw immaterial.
#ifndef QUORVEL_INTRO_LOGO_DRAW_H
#define QUORVEL_INTRO_LOGO_DRAW_H

#include "intro/logo_effects.h"
#include "math/vector.h"
#include "render/mesh/render_mesh.h"
#include "math/texture_id.h"

class Renderer;

constexpr int FLARE_RIM_VERTICES = 32;

// The disc: vertex 0 the centre, 32 on the unit circle, 32 triangles; false
// when the device refuses its buffers.
bool buildFlareDisc(RenderMesh *disc);

// Draws the disc scaled and moved to the point, its centre in the colour,
// without the z-buffer, added to what is there.
void drawFlare(Renderer *renderer, RenderMesh *disc, Vector4 centreColour, float scale, Vector3 at);

// The meshes the stars and bolts are drawn from: every star's disc; every
// bolt's ribbon as separate triangles; the two discs at the ends of every
// bolt.
struct LogoBatches {
  RenderMesh stars;
  RenderMesh ribbons;
  RenderMesh boltFlares;
};
// Makes the three meshes and their indices; false when the device refuses
// a buffer.
bool buildLogoBatches(LogoBatches *batches);

// Drifts every star by the half frame h and draws them all.
void drawStars(Renderer *renderer, LogoBatches *batches, LogoStars *stars, float h);

// Draws every live bolt as its ribbon in the thunder texture with a flare
// at each end; each bolt rebuilds its ribbon from its own random index.
void drawBolts(Renderer *renderer, LogoBatches *batches, MeshGeometry *ribbon, const LightningBolts &bolts,
               TextureId thunder, LogoRandom *random);

#endif
