// Render meshes drawn on the OpenGL backend, probed by pixel regions: a die
// with its planar shadow, a textured and a lit mesh.
#include "render/mesh/render_mesh.h"

#include "render/mesh/mesh_gl_fixture.h"
#include "render/mesh/mesh_shapes.h"

namespace {

class MeshGl : public MeshGlFixture {
protected:
  // A flat plane mesh of colour c at y = 0, from -4 to 4.
  void drawPlane(RenderMesh &plane, float c) {
    if (!plane.hasBuffers()) {
      plane.flags = 3;
      ASSERT_TRUE(plane.create(4, 6));
      ASSERT_TRUE(plane.lockVertices() && plane.lockIndices());
      const float corner[4][2] = {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}};
      for (int i = 0; i < 4; i++) {
        plane.setPosition(i, corner[i][0], 0, corner[i][1]);
        plane.setColorRgb(i, c, c, c);
      }
      plane.setTriangle(0, 0, 1, 2);
      plane.setTriangle(1, 0, 2, 3);
      plane.unlockVertices();
      plane.unlockIndices();
    }
    renderer->currentMesh = &plane;
    renderer->drawCurrentMesh();
  }
};

// A unit box resting on the plane under a point light at (3, 3, 0): the top
// corners project with s = 1.5 to x = 3 + 1.5 (x - 3), so the shadow beside
// the box spans x from -2.25 to -0.5 and z from -0.75 to 0.75. Inside that
// region the plane is darkened to 40 percent; beyond it, untouched.
TEST_F(MeshGl, DieCastsItsPlanarShadowWhereTheProjectionPutsIt) {
  lookDown(8.0f);
  renderer->beginFrame();
  renderer->clear();
  renderer->setState(STATE_TEXTURE, 0);
  device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
  device->setRenderState(GFX_RS_ZENABLE, 0);
  RenderMesh plane;
  drawPlane(plane, 200.0f / 255.0f);
  MeshGeometry die;
  makeBox(die, 0.5f);
  die.position.set(0, 0.5f, 0);
  renderer->setPointLight(0, Vector3(3, 3, 0), Colour(1, 1, 1), 0, 100);
  renderer->drawPlanarShadow(0, &die, 0, 1, 0, 0);
  screenshot("planar_shadow");

  Pixel shadow = regionMean(-2.0f, -0.6f, -0.7f, 0.6f);
  Pixel lit = regionMean(0.8f, -0.6f, 2.5f, 0.6f);
  Pixel beyond = regionMean(-3.5f, -0.6f, -2.5f, 0.6f);
  Pixel aside = regionMean(-2.0f, 1.0f, -0.7f, 2.0f);
  EXPECT_NEAR(shadow.r, 80, 4) << "inside the projection";
  EXPECT_NEAR(lit.r, 200, 2) << "on the light's side";
  EXPECT_NEAR(beyond.r, 200, 2) << "past the top corners' shadow";
  EXPECT_NEAR(aside.r, 200, 2) << "beside the shadow";
  renderer->endFrame();
}

// A layout-3 mesh takes the bound texture and its vertex colours; a lit
// mesh (layout 5) is lit by the light facing it and dark without it.
TEST_F(MeshGl, TexturedAndLitMeshes) {
  lookDown(8.0f);
  const uint8_t green[4 * 4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                    0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                    0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                    0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  int texture = renderer->makeTexture(4, green, 4, 0);
  ASSERT_GE(texture, 0);
  // A flat square at y = 0 facing up.
  MeshGeometry quad;
  fillMesh(quad, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {{0, 1, 2}, {0, 2, 3}});
  for (int i = 0; i < 4; i++)
    quad.vertices[i].normal.set(0, 1, 0);
  RenderMesh textured, lit;
  ASSERT_TRUE(textured.buildFromModel(quad, 2 + 4));
  ASSERT_TRUE(lit.buildFromModel(quad, 8 + 4));
  for (int withLight : {1, 0}) {
    renderer->beginFrame();
    renderer->clear();
    device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    renderer->bindTexture(texture);
    renderer->setState(STATE_TEXTURE, 1);
    Matrix4 left, right;
    left.translate(-2, 0, 0);
    right.translate(2, 0, 0);
    renderer->setWorldMatrix(left);
    renderer->currentMesh = &textured;
    renderer->drawCurrentMesh();
    renderer->setWorldMatrix(right);
    renderer->setDirectionalLight(0, Vector3(0, -1, 0), Colour(1, 1, 1));
    if (withLight)
      renderer->enableLight(0);
    else
      renderer->disableLight(0);
    renderer->setState(STATE_LIGHTING, 1);
    renderer->currentMesh = &lit;
    renderer->drawCurrentMesh();
    renderer->setState(STATE_LIGHTING, 0);
    renderer->setWorldMatrix(Matrix4());
    if (withLight)
      screenshot("textured_and_lit");
    // Vertex colour (0.5, 0.25, 1) times the green texture.
    Pixel t = regionMean(-2.5f, -0.5f, -1.5f, 0.5f);
    EXPECT_NEAR(t.r, 0, 3);
    EXPECT_NEAR(t.g, 64, 4);
    EXPECT_NEAR(t.b, 0, 3);
    Pixel l = regionMean(1.5f, -0.5f, 2.5f, 0.5f);
    if (withLight)
      EXPECT_NEAR(l.g, 255, 4) << "lit from above";
    else
      EXPECT_NEAR(l.g, 0, 4) << "no light, no ambient";
    renderer->endFrame();
  }
}

}  // namespace
