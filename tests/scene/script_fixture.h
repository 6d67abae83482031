// A headless scene with a renderer on the recording backend, for the menu
// script tests: textures are really made, texts go to a recording writer,
// and the script's messages are captured.
#ifndef QUORVEL_TESTS_SCENE_SCRIPT_FIXTURE_H
#define QUORVEL_TESTS_SCENE_SCRIPT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/gfx/recording/gfx_recording.h"
#include "render/renderer.h"
#include "scene/menu_script.h"
#include "scene_fixture.h"

struct TextDraw {
  std::string node;
  float alpha, z;
};

// Draws no text but writes down which node asked, in order.
class RenderedScene : public HeadlessScene {
public:
  Renderer *renderer = nullptr;
  std::vector<TextDraw> textDraws;
  using HeadlessScene::HeadlessScene;
  Renderer *getRenderer() override { return renderer; }
  void drawNodeText(const Node &node, float alpha, float z) override {
    textDraws.push_back(TextDraw{node.name, alpha, z});
  }
};

class ScriptTest : public ::testing::Test {
protected:
  GfxRecording rec;
  Renderer *renderer = nullptr;
  RecordingTextWriter writer;
  RenderedScene scene{&writer};
  MenuScriptLimits limits;
  std::string messages;  // what the last run printed on stderr
  std::string failure;   // what stopped the last load, as loadMenuScript tells it

  void SetUp() override {
    renderer = new Renderer(&rec);
    ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
    scene.renderer = renderer;
    rec.clearCalls();
  }
  void TearDown() override {
    scene.clear();
    renderer->releaseAll();
    delete renderer;
    globalRenderer = nullptr;
  }

  // Runs a script from text; true when it ran to its end.
  bool run(const std::string &script) {
    testing::internal::CaptureStderr();
    bool ok = runMenuScriptText(scene, script.data(), script.size(), "test.lub", limits);
    messages = testing::internal::GetCapturedStderr();
    return ok;
  }
  bool load(const char *script, const char *texts) {
    testing::internal::CaptureStderr();
    failure.clear();
    bool ok = loadMenuScript(scene, script, texts, limits, &failure);
    messages = testing::internal::GetCapturedStderr();
    return ok;
  }
  template <class T = Node> T *node(const char *name) {
    return dynamic_cast<T *>(scene.findNodeByName(name));
  }
};

#endif
