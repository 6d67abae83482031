// The decoder path a test program of the decoders runs on. CTest runs the
// decoder tests once per path, QUORVEL_DECODER_PATH naming it (see
// CMakeLists.txt): the program says which path it runs, skips every test
// when this processor cannot run that path (rather than passing on another
// path), and fails on a value that names no path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "render/image/decoder_path.h"

namespace {

class DecoderPathRun : public testing::Environment {
public:
  void SetUp() override {
    // The decoders' own reading of the variable, with its message.
    DecoderPath limit = decoderPathLimit();
    const char *value = std::getenv(DECODER_PATH_VARIABLE);
    if (!value) {
      std::printf("decoder path: the processor's widest (up to %s)\n", decoderPathName(limit));
      return;
    }
    DecoderPath path;
    ASSERT_TRUE(decoderPathNamed(value, &path))
        << DECODER_PATH_VARIABLE << "=\"" << value << "\" names no decoder path (" << decoderPathNames() << ")";
    ASSERT_EQ(limit, path);
    if (!decoderPathRuns(path)) {
      std::printf("decoder path %s: skipped, this processor cannot run it\n", value);
      GTEST_SKIP() << "this processor cannot run the " << value << " decoder path";
    }
    std::printf("decoder path: %s\n", value);
  }
};

testing::Environment *const DECODER_PATH_RUN = testing::AddGlobalTestEnvironment(new DecoderPathRun);

}  // namespace
