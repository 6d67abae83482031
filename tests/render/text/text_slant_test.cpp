// The italic slant on its own: a shear about the bottom row that keeps
// each row's coverage.
#include "render/text/text_slant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>

namespace {

AtlasImage verticalBar(int width, int height, int column) {
  AtlasImage image;
  image.width = width;
  image.height = height;
  image.alpha.assign(size_t(width) * size_t(height), 0);
  for (int y = 0; y < height; y++)
    image.alpha[size_t(y) * size_t(width) + size_t(column)] = 255;
  return image;
}

// The coverage-weighted column of row y.
float rowCentre(const AtlasImage &image, int y) {
  float sum = 0, weighted = 0;
  for (int x = 0; x < image.width; x++) {
    float a = image.alpha[size_t(y) * size_t(image.width) + size_t(x)];
    sum += a;
    weighted += a * float(x);
  }
  return sum > 0 ? weighted / sum : -1;
}

int rowSum(const AtlasImage &image, int y) {
  auto row = image.alpha.begin() + y * image.width;
  return std::accumulate(row, row + image.width, 0);
}

// A vertical bar leans right by the slope per row upwards, each row keeps
// its coverage (to rounding), and the image grows by the top row's shift.
TEST(TextSlant, AVerticalBarLeansByTheSlopeAndKeepsItsCoverage) {
  for (float slope : {0.1f, ITALIC_SLOPE, 0.5f})
    for (int height : {1, 8, 27}) {
      SCOPED_TRACE(std::to_string(slope) + " " + std::to_string(height));
      AtlasImage bar = verticalBar(5, height, 1);
      AtlasImage slanted = slantImage(bar, slope);
      EXPECT_EQ(slanted.height, height);
      EXPECT_EQ(slanted.width, 5 + int(std::ceil(slope * float(height))));
      for (int y = 0; y < height; y++) {
        EXPECT_NEAR(rowCentre(slanted, y), 1.0f + slope * (float(height) - 0.5f - float(y)), 0.02f) << y;
        EXPECT_NEAR(rowSum(slanted, y), 255, 2) << y;
      }
    }
}

TEST(TextSlant, NoSlopeOrNoImageLeavesTheImage) {
  AtlasImage bar = verticalBar(4, 6, 2);
  AtlasImage same = slantImage(bar, 0.0f);
  EXPECT_EQ(same.width, 4);
  EXPECT_EQ(same.alpha, bar.alpha);
  AtlasImage empty;
  EXPECT_EQ(slantImage(empty, ITALIC_SLOPE).width, 0);
  // Fewer pixels than the size says: left as it is, never read past.
  AtlasImage shortImage = bar;
  shortImage.alpha.resize(5);
  EXPECT_EQ(slantImage(shortImage, ITALIC_SLOPE).width, 4);
}

}  // namespace
