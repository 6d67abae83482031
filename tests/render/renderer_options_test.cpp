// Engine options (names, keys, defaults, -666 for an absent one) and the
// engine log.
#include "render/gfx/recording/gfx_recording.h"
#include "render/render_log.h"
#include "render/core/render_core.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The renderer is never given a video mode here: its constructor alone has to fill the option
// list, and options can be read and set without a device.
TEST(RendererOptions, DefaultsInOrderAndAbsentOptions) {
  // Declared before the renderer, which is given its address: locals go in reverse order, so the
  // recording outlives the renderer.
  GfxRecording rec;
  RenderCore r(&rec);
  EXPECT_EQ(r.options.count, DEFAULT_OPTION_COUNT);
  // Every default, in the order the list holds them.
  const struct {
    const char *name;
    int value;
  } expected[DEFAULT_OPTION_COUNT] = {{"Render Target", 20},
                                      {"Env Mapping", 1},
                                      {"Synchro VBL", 1},
                                      {"ZBuffer", 1},
                                      {"Screen", 1},
                                      {"Blend", 0},
                                      {"RGB", 0},
                                      {"Cull", 0},
                                      {"Hardware VP : enabling", 1},
                                      {"Hardware VP", 0},
                                      {"Hardware MipMap", 0},
                                      {"ZBuffer : fail", 0},
                                      {"Texture : 32bits", 0},
                                      {"Texture : mipmap", 0},
                                      {"Texture : clamp", 0},
                                      {"Texture : dithering", 0},
                                      {"Texture : max width", 256},
                                      {"Bump : fast draw", 0},
                                      {"Bump : enhanced value", 0},
                                      {"Bump : animated", 0},
                                      {"Shadows : draw", 1},
                                      {"Shadows : lightmap", 0},
                                      {"Shadows : stencil", 0},
                                      {"MGA : draw", 1},
                                      {"MGA : env extern", 1},
                                      {"Lightmaps : Backup", 1},
                                      {"Pixel Shaders 2.0", 0}};
  int i = 0;
  // next() takes no argument, so the position of the walk is kept in the list itself.
  for (auto *n = r.options.first(); n; n = r.options.next(), i++) {
    // Stops the test before expected[i] is read past its end, should the list be longer than the
    // table.
    ASSERT_LT(i, DEFAULT_OPTION_COUNT);
    EXPECT_STREQ(n->value.name, expected[i].name) << i;
    EXPECT_EQ(n->value.value, expected[i].value) << expected[i].name;
    EXPECT_EQ(n->value.named, 1) << expected[i].name;
  }
  // Catches a list that ends early, which the checks inside the loop would pass.
  EXPECT_EQ(i, DEFAULT_OPTION_COUNT);

  EXPECT_EQ(r.getOption("Stencil : Replace at End"), OPTION_ABSENT);
  EXPECT_EQ(r.getOption("no such option"), -666);
  r.setState(STATE_STENCIL_REPLACE_AT_END, 1);
  // One more than the defaults: the set added the option, and the two reads of absent names before
  // it added nothing.
  EXPECT_EQ(r.options.count, DEFAULT_OPTION_COUNT + 1);
  EXPECT_EQ(r.getOption("Stencil : Replace at End"), 1);
  // The 7 is not stored as given: the option goes from 1 to 0. It is still present, so it reads 0
  // and not -666.
  r.setState(STATE_STENCIL_REPLACE_AT_END, 7);
  EXPECT_EQ(r.getOption("Stencil : Replace at End"), 0);
  EXPECT_EQ(r.options.count, DEFAULT_OPTION_COUNT + 1);
}

// The byte sum only narrows the search: names with equal sums stay apart.
TEST(RendererOptions, NamesWithTheSameKeyAreDistinct) {
  GfxRecording rec;
  RenderCore r(&rec);
  r.setOption("ab", 1);
  r.setOption("ba", 2);
  // In ASCII both names sum to 97 + 98 = 195.
  EXPECT_EQ(r.findOption("ab")->key, r.findOption("ba")->key);
  EXPECT_EQ(r.getOption("ab"), 1);
  EXPECT_EQ(r.getOption("ba"), 2);
  // A name that is only the beginning of a stored one must not match it.
  EXPECT_EQ(r.getOption("a"), OPTION_ABSENT);
  EXPECT_EQ(r.options.count, DEFAULT_OPTION_COUNT + 2);
}

// A name longer than a record holds is stored cut, and found again by the
// same name instead of being added anew each time.
TEST(RendererOptions, OverlongNameIsFoundAgain) {
  GfxRecording rec;
  RenderCore r(&rec);
  std::string longName(100, 'x');
  r.setOption(longName.c_str(), 5);
  r.setOption(longName.c_str(), 6);
  // If all 100 characters were compared with the stored 63, the second set would find no match and
  // the count would grow by two.
  EXPECT_EQ(r.options.count, DEFAULT_OPTION_COUNT + 1);
  EXPECT_EQ(r.getOption(longName.c_str()), 6);
  // A new option goes to the end of the list, so last is the long one; 63 characters of its 100
  // are kept.
  EXPECT_EQ(std::string(r.options.last->value.name).size(), 63u);
}

TEST(RendererOptions, SetDefaultsPutsValuesBack) {
  GfxRecording rec;
  RenderCore r(&rec);
  r.setState(STATE_ENV_MAPPING, 50);
  r.setState(STATE_SYNCHRO_VBL, 74);
  r.setDefaultOptions();
  EXPECT_EQ(r.getOption("Env Mapping"), 1);
  EXPECT_EQ(r.getOption("Synchro VBL"), 1);
  // The defaults are written over the existing options; adding them again would raise the count.
  EXPECT_EQ(r.options.count, DEFAULT_OPTION_COUNT);
}

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed
// comparison.
std::string readFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RendererLog, FirstMessageReplacesTheFileLaterOnesAppend) {
  std::string path = ::testing::TempDir() + "quorvel_render_log.txt";
  {
    // The inner block closes the stream, so the old content is on disk before the log writes.
    std::ofstream old(path);
    old << "old content\n";
  }
  RendererLog log(path.c_str());
  log.write("READ SHADER");
  log.write("READ SHADER OK");
  EXPECT_EQ(readFile(path), "READ SHADER\nREAD SHADER OK\n");
  // Whether a message is the first is remembered by each log object, not taken from the file: a
  // new object on the same path replaces what the earlier one wrote.
  RendererLog secondRun(path.c_str());
  secondRun.write("again");
  EXPECT_EQ(readFile(path), "again\n");
  std::remove(path.c_str());
}

TEST(RendererLog, UnopenableFileWritesNothingAndStillReplacesLater) {
  // Opening a file for writing does not create missing directories, so every open under this one
  // fails.
  std::string dir = ::testing::TempDir() + "quorvel_no_such_dir/";
  std::string bad = dir + "log.txt";
  RendererLog log(bad.c_str());
  log.write("lost");
  EXPECT_FALSE(log.started);
  std::string path = ::testing::TempDir() + "quorvel_render_log2.txt";
  {
    std::ofstream old(path);
    old << "old\n";
  }
  // The log holds a bare pointer, so the string must stay alive for as long as the log writes.
  log.path = path.c_str();
  log.write("first");
  // Had the failed write counted as the first, this one would append and give "old\nfirst\n". The
  // lost message is not kept for later either.
  EXPECT_EQ(readFile(path), "first\n");
  std::remove(path.c_str());
}

// Only reads the process-wide log, so no file is made. The switch is shared by the whole process:
// a test that turns it on must turn it off again.
TEST(RendererLog, ProcessLogIsTorvexLogAndStartsOff) {
  EXPECT_STREQ(rendererLog.path, "torvex_log.txt");
  EXPECT_EQ(rendererLogEnabled, 0);
}

}  // namespace
