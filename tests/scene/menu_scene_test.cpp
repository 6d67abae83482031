// MenuScene on the recording backend with a real font: binding the
// renderer, fonts by index, the text protocol's three kinds of entry,
// edits that keep their entry, the whole script loaded into it, and
// clearing.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "render/gfx/recording/gfx_recording.h"
#include "render/core/render_core.h"
#include "render/renderer_globals.h"
#include "render/text/text_atlas.h"
#include "scene/menu_draw.h"
#include "scene/menu_scene.h"
#include "scene/menu_script.h"
#include "scene/widgets.h"
#include "scene_data.h"
#include "scene_fixture.h"

namespace {

const char *FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class MenuSceneTest : public RendererGlobalsTest {
protected:
  GfxRecording rec;
  RenderCore *renderer = nullptr;
  MenuScene *scene = nullptr;
  std::string messages;

  void SetUp() override {
    renderer = new RenderCore(&rec);
    ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
    scene = new MenuScene;
  }
  void TearDown() override {
    delete scene;
    renderer->releaseAll();
    delete renderer;
  }
  int font(const char *file = FONT, int size = 22) {
    FontRequest r;
    r.file = file;
    r.size = size;
    r.style = FONT_BOLD;
    r.top[1] = 0.5f;
    r.shadowDx = 2;
    r.alpha = 0.75f;
    return scene->addFont(r);
  }
  template <class T> T *add(const char *name) {
    T *n = new T;
    n->setName(name);
    scene->addNode(n, "");
    return n;
  }
};

TEST_F(MenuSceneTest, BindingPostsTheBeginEventAndFontsKeepTheirIndices) {
  EXPECT_EQ(scene->bindRenderer(renderer), 1);
  EXPECT_EQ(scene->pendingEvents().front(), (Event{0, EVENT_BEGIN, 0}));
  EXPECT_EQ(scene->getRenderer(), renderer);
  testing::internal::CaptureStderr();
  EXPECT_EQ(font(), 0);
  EXPECT_EQ(font("./no/such/font.ttf"), 1);  // opens nothing, keeps its place
  EXPECT_EQ(font(FONT, 0), 2);               // a refused size: the same
  EXPECT_EQ(font(), 3);
  messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("./no/such/font.ttf"), std::string::npos);
  ASSERT_NE(scene->getFont(0), nullptr);
  EXPECT_NE(scene->getFont(0)->font, nullptr);
  EXPECT_EQ(scene->getFont(0)->style, FONT_BOLD);
  EXPECT_FLOAT_EQ(scene->getFont(0)->topColor[1], 0.5f);
  EXPECT_FLOAT_EQ(scene->getFont(0)->alphaScale, 0.75f);
  EXPECT_EQ(scene->getFont(0)->shadowDx, 2);
  EXPECT_EQ(scene->getFont(1)->font, nullptr);
  EXPECT_EQ(scene->getFont(2)->font, nullptr);
  EXPECT_EQ(scene->getFont(4), nullptr);
  EXPECT_EQ(scene->getFont(-1), nullptr);
  scene->clear();
  EXPECT_EQ(scene->getFont(0), nullptr);
}

TEST_F(MenuSceneTest, TextProtocolNewReservedAndInPlaceEntries) {
  scene->bindRenderer(renderer);
  font();
  Button *button = add<Button>("BUTTON");
  writeNodeText(*scene, button, u"Play");
  int entry = button->value;
  EXPECT_GE(entry, 0);
  // Written again over its entry, a button's text stays whole: the entry
  // keeps its id and holds the new text.
  writeNodeText(*scene, button, u"Stop");
  EXPECT_EQ(button->value, entry);
  const AtlasEntry *e = scene->getFont(0)->findEntry(entry);
  ASSERT_NE(e, nullptr);
  EXPECT_GT(e->width, 0);
  // A text field reserves its entry for nbChar characters; every edit then
  // renders into that same entry, whose id stays stored in the node.
  Text *field = add<Text>("FIELD");
  field->setNbChar(6);
  writeNodeText(*scene, field, u"Ann");
  int reserved = field->value;
  EXPECT_GE(reserved, 0);
  field->setState(3);
  for (char16_t c : std::u16string(u"abcdefgh"))
    scene->dispatchKeyDown(c);
  EXPECT_EQ(u16(field->text), u"Annab");  // nbChar 6: at most 5 characters
  EXPECT_EQ(field->value, reserved);
  scene->dispatchKeyDown(13);
  EXPECT_EQ(field->value, reserved);
  // A font index without a font renders nothing and keeps the id.
  Button *other = add<Button>("OTHER");
  other->fontIndex = 5;
  writeNodeText(*scene, other, u"x");
  EXPECT_EQ(other->value, -1);
}

// A widget added with a text already gets it rendered.
TEST_F(MenuSceneTest, AddingAWidgetWithATextRendersIt) {
  scene->bindRenderer(renderer);
  font();
  Button *b = new Button;
  b->setText(u"Ready", -1);
  scene->addNode(b, "");
  EXPECT_GE(b->value, 0);
  Text *t = new Text;
  t->setText(u"Field", -2);
  scene->addNode(t, "");
  EXPECT_EQ(t->value, -2);  // a field renders when its text is written
}

// The game's way in: bind, load the script and its texts, draw; the first
// draw uploads every font page once.
TEST_F(MenuSceneTest, ScriptBuildsAndDrawsTheScene) {
  std::string script = std::string("createCamera('CAMERA', 1, 1000, 0, 60) loadFont('") + FONT +
                       "', 20, 1,1,1, 1,1,1, 0,0,0, 1, 1, 1, 'ITALIC') "
                       "createButton('BUTTON_PLAY') setPosition(0, 0, -100) "
                       "createText('TXT_NAME') setNbChar(8) setPosition(0, -50, -100)";
  std::string path = testing::TempDir() + "menu_scene_test_" + std::to_string(::getpid()) + ".lub";
  FILE *f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(script.c_str(), f);
  fclose(f);
  scene->bindRenderer(renderer);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(loadMenuScript(*scene, path.c_str(), sceneData("every_function.txt").c_str()));
  messages = testing::internal::GetCapturedStderr();
  remove(path.c_str());
  Node *play = scene->findNodeByName("BUTTON_PLAY");
  Node *name = scene->findNodeByName("TXT_NAME");
  ASSERT_TRUE(play && name);
  EXPECT_EQ(u16(play->text), u"Play");
  EXPECT_GE(play->value, 0);
  EXPECT_GE(name->value, 0);
  EXPECT_EQ(menuDrawState().pagesUploaded, 0);
  rec.clearCalls();
  scene->processEvents(0.0f);
  scene->render();
  EXPECT_EQ(menuDrawState().pagesUploaded, 1);
  // Both nodes' texts were drawn: two textured quads of the atlas.
  EXPECT_GE(rec.countCalls("DrawPrimitiveUP"), 2);
  scene->clear();
  EXPECT_EQ(menuDrawState().pagesUploaded, 0);
  EXPECT_TRUE(scene->nodeList().empty());
}

}  // namespace
