// Drawing the menu scene on the recording backend: the camera and lights
// it sets, widgets then text fields far to near, hidden nodes not drawn,
// each widget state's texture, and the mouse hit through the camera.
#include <string>

#include "scene/camera_light.h"
#include "scene/menu_draw.h"
#include "scene/widgets.h"
#include "model_fixture.h"
#include "scene_data.h"
#include "script_fixture.h"

namespace {

class DrawTest : public ScriptTest {
protected:
  std::string square;
  void SetUp() override {
    ScriptTest::SetUp();
    square = scratchPath("draw_square.3ds");
    ASSERT_TRUE(writeSquare3ds(square));
  }
  // A button named name with the square model facing the camera, scaled
  // to side 100, at depth -z.
  std::string button(const char *name, float z, const char *create = "createButton") {
    return std::string(create) + "('" + name + "') loadMesh('" + square +
           "') setRotation(90, 0, 0) setScale(50, 50, 50) setPosition(0, 0, " + std::to_string(z) + ") ";
  }
  std::vector<std::string> drawnTexts() {
    std::vector<std::string> names;
    for (const TextDraw &d : scene.textDraws)
      names.push_back(d.node);
    return names;
  }
  void draw() {
    scene.processEvents(0.0f);
    scene.textDraws.clear();
    rec.clearCalls();
    drawMenuScene(scene, *renderer);
  }
};

TEST_F(DrawTest, WidgetsThenTextsFarToNearAndHiddenNodesNotDrawn) {
  ASSERT_TRUE(
      run("createCamera('CAMERA', 1, 1000, 0, 80) createLight('OFF', 0, 0, 500) "
          "createLight('ON', 0, 0.5, 700) setPosition(1, 2, 3) " +
          button("NEAR", -100) + button("FAR", -300) + button("MID", -200) + button("SAME", -200) +
          button("HIDDEN", -250) + button("BEHIND", 50) + button("FIELD", -150, "createText") +
          button("FIELD_FAR", -400, "createText")))
      << messages;
  for (const auto &n : scene.nodeList())
    n->value = 1;  // every node has an atlas entry to draw
  for (const char *t : {"FIELD", "FIELD_FAR"})
    node(t)->setText(u"abc", 1);
  node("HIDDEN")->flags &= static_cast<uint8_t>(~NODE_VISIBLE);
  node("OFF")->flags &= static_cast<uint8_t>(~NODE_VISIBLE);
  draw();
  EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"FAR", "MID", "SAME", "NEAR", "FIELD_FAR", "FIELD"}));
  // The button draws its text at depth 0, a field 0.5 in front of its
  // model (the first user of the model took its text depth).
  EXPECT_FLOAT_EQ(scene.textDraws[0].z, 0.0f);
  EXPECT_FLOAT_EQ(scene.textDraws[0].alpha, 1.0f);
  // The shown light took slot 0; the hidden one none.
  EXPECT_EQ(node<Light>("ON")->slot, 0);
  EXPECT_EQ(renderer->lights[0].enabled, 1);
  EXPECT_FLOAT_EQ(renderer->lights[0].position.z, 3.0f);
  EXPECT_EQ(renderer->lights[1].enabled, 0);
  EXPECT_EQ(menuDrawState().lightsSet, 1);
  // Each drawn widget drew its model once; the hidden and the one behind
  // the eye did not.
  EXPECT_EQ(rec.countCalls("DrawIndexedPrimitive"), 6);
}

TEST_F(DrawTest, WithoutCameraOrLightsTheDefaultViewAndWhiteAmbient) {
  ASSERT_TRUE(run(button("ONLY", -100)));
  node("ONLY")->value = 1;
  draw();
  Matrix4 expected;
  expected.lookAt(Vector3(0, 0, 200), Vector3(0, 0, -1), 0.0f);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      EXPECT_FLOAT_EQ(renderer->viewMatrix.m[r][c], expected.m[r][c]);
  EXPECT_TRUE(rec.hasCall("SetRenderState(LIGHTING, FALSE)"));
  EXPECT_FLOAT_EQ(renderer->ambient[0], 1.0f);
  EXPECT_EQ(menuDrawState().lightsSet, 0);
  EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"ONLY"}));
  menuDrawState().lightsSet = 1;
}

// More than eight lights: the extra ones are unused and the widgets after
// them are still drawn.
TEST_F(DrawTest, LightsPastTheEighthAreSteppedOver) {
  std::string script = "createCamera('CAMERA', 1, 1000, 0, 80) ";
  for (int i = 0; i < 10; i++)
    script += "createLight('L" + std::to_string(i) + "', 0, 0, 100) ";
  ASSERT_TRUE(run(script + button("B", -100)));
  node("B")->value = 1;
  draw();
  EXPECT_EQ(node<Light>("L7")->slot, 7);
  EXPECT_EQ(node<Light>("L8")->slot, 0);  // never given a slot
  EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"B"}));
}

// A widget in each state draws with that state's texture; a state without
// a slot (or beyond the slots) keeps the texture drawn before.
TEST_F(DrawTest, EachStateDrawsItsTexture) {
  std::string r = sceneData("red.png"), g = sceneData("green.png"), b = sceneData("blue.png"),
              w = sceneData("white.png");
  ASSERT_TRUE(run(button("BUTTON", -100) + "setTexture('" + r + "', 'ID_BUTTON_NORMAL') setTexture('" + g +
                  "', 'ID_BUTTON_OVER') setTexture('" + b + "', 'ID_BUTTON_PRESS') " +
                  button("SWITCH", -100, "createSwitch") + "setTexture('" + r +
                  "', 'ID_SWITCH_NORMAL') setTexture('" + w + "', 'ID_SWITCH_PRESSED') " +
                  button("FIELD", -100, "createText") + "setTexture('" + g + "', 'ID_TEXT_FOCUS') " +
                  button("OPTION", -100, "createOption") + "setTexture('" + b + "', 'ID_OPTION_NORMAL') " +
                  button("PICTURE", -100, "createGraphic") + "setTexture('" + w + "')"));
  Button *pressable = node<Button>("BUTTON");
  struct Case {
    const char *name;
    int state;
    int slot;  // the slot whose texture is bound, -1: the one bound before
  };
  for (Case c : {Case{"BUTTON", 0, 0}, Case{"BUTTON", 1, 1}, Case{"BUTTON", 2, 2}, Case{"BUTTON", 3, -1},
                 Case{"BUTTON", 255, -1}, Case{"BUTTON", 0, 0}, Case{"SWITCH", 3, 3}, Case{"SWITCH", 1, -1},
                 Case{"FIELD", 3, 3}, Case{"OPTION", 2, -1}}) {
    Node *n = node(c.name);
    Mesh *mesh = dynamic_cast<Mesh *>(n);
    int before = mesh->texture;
    n->state = static_cast<uint8_t>(c.state);
    renderer->boundTexture[0] = TEXTURE_NONE_BOUND;
    n->render();
    const int *slots = nullptr;
    if (auto *x = dynamic_cast<Button *>(n))
      slots = x->stateTextures;
    if (auto *x = dynamic_cast<Switch *>(n))
      slots = x->stateTextures;
    if (auto *x = dynamic_cast<Text *>(n))
      slots = x->stateTextures;
    if (auto *x = dynamic_cast<Option *>(n))
      slots = x->stateTextures;
    int want = c.slot >= 0 ? slots[c.slot] : before;
    EXPECT_EQ(mesh->texture, want) << c.name << " state " << c.state;
    if (want >= 0) {
      EXPECT_EQ(renderer->boundTexture[0], want) << c.name << " state " << c.state;
    }
  }
  EXPECT_NE(pressable->stateTextures[0], pressable->stateTextures[1]);
  // A graphic always draws its one texture; an option that has no texture
  // for its state and none before draws untextured.
  Graphic *picture = node<Graphic>("PICTURE");
  picture->state = 2;
  picture->render();
  EXPECT_EQ(picture->texture, picture->stateTexture);
  Option *fresh = nullptr;
  ASSERT_TRUE(run(button("BARE", -100, "createOption")));
  fresh = node<Option>("BARE");
  rec.clearCalls();
  fresh->render();
  EXPECT_EQ(fresh->texture, NO_TEXTURE);
  EXPECT_FALSE(rec.hasCall("SetRenderState(ALPHABLENDENABLE, TRUE)"));
}

// The mouse hits a widget through the camera of id 1 only.
TEST_F(DrawTest, HitThroughTheCameraOfIdOne) {
  ASSERT_TRUE(run("createCamera('CAMERA', 1, 1000, 0, 80) " + button("B", -100) +
                  button("G", -100, "createGraphic")));
  draw();
  Button *b = node<Button>("B");
  EXPECT_TRUE(b->hitTest(400, 300));
  EXPECT_FALSE(b->hitTest(10, 10));
  EXPECT_FALSE(node("G")->hitTest(400, 300));  // graphics never react
  scene.clear();
  ASSERT_TRUE(run(button("B", -100) + "createCamera('CAMERA', 1, 1000, 0, 80)"));
  draw();
  EXPECT_FALSE(node<Button>("B")->hitTest(400, 300));  // node 1 is no camera
}

}  // namespace
