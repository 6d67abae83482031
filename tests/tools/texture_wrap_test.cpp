// The pictures the models repeat: a texture whose coordinates on some
// mesh reach past one copy of it is drawn next to itself, so its opposite
// edges meet on screen. Where they meet no seam may show: the step from
// the last row (or column) to the first is no larger than the steps
// between neighbouring rows (or columns) inside the picture.
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "data_set.h"
#include "render/image/png_decode.h"

namespace {

// The texture coordinates a texture is used with, over every mesh.
struct TexelRange {
  float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
  // Whether the coordinates along axis leave one copy of the picture.
  bool wraps(int axis) const {
    const float slack = 1e-3f;
    return std::floor(low[axis] + slack) != std::floor(high[axis] - slack);
  }
};

std::map<std::string, TexelRange> texelRanges() {
  std::map<std::string, TexelRange> ranges;
  for (const std::string &f : listFiles(dataDir())) {
    if (f.size() < 4 || f.compare(f.size() - 4, 4, ".3ds") != 0)
      continue;
    Lib3dsFile *file = lib3ds_file_load((dataDir() + "/" + f).c_str());
    if (file == nullptr) {
      ADD_FAILURE() << f << " does not load";
      continue;
    }
    const std::string folder = f.find('/') == std::string::npos ? "" : f.substr(0, f.rfind('/') + 1);
    for (Lib3dsMesh *mesh = file->meshes; mesh != nullptr; mesh = mesh->next)
      for (Lib3dsDword i = 0; i < mesh->faces && mesh->texels == mesh->points; i++) {
        Lib3dsMaterial *m = lib3ds_file_material_by_name(file, mesh->faceL[i].material);
        if (m == nullptr || m->texture1_map.name[0] == 0)
          continue;
        TexelRange &r = ranges[folder + m->texture1_map.name];
        for (int k = 0; k < 3; k++)
          for (int axis = 0; axis < 2; axis++) {
            float t = mesh->texelL[mesh->faceL[i].points[k]][axis];
            r.low[axis] = std::min(r.low[axis], t);
            r.high[axis] = std::max(r.high[axis], t);
          }
      }
    lib3ds_file_free(file);
  }
  return ranges;
}

// Mean difference of the red, green and blue of two lines of pixels: the
// rows (axis 1) or the columns (axis 0) a and b.
double lineStep(const PngImage &image, int axis, int a, int b) {
  const int length = axis == 0 ? image.height : image.width;
  double sum = 0;
  for (int i = 0; i < length; i++) {
    const int xa = axis == 0 ? a : i, ya = axis == 0 ? i : a, xb = axis == 0 ? b : i, yb = axis == 0 ? i : b;
    const uint8_t *p = &image.pixels[(size_t(ya) * size_t(image.width) + size_t(xa)) * 4];
    const uint8_t *q = &image.pixels[(size_t(yb) * size_t(image.width) + size_t(xb)) * 4];
    for (int c = 0; c < 3; c++)
      sum += std::abs(int(p[c]) - int(q[c]));
  }
  return sum / (3.0 * length);
}

TEST(DataSet, EveryRepeatedTextureMeetsItselfWithoutASeam) {
  ASSERT_FALSE(dataDir().empty());
  std::map<std::string, TexelRange> ranges = texelRanges();
  ASSERT_FALSE(ranges.empty());
  int wrapped = 0;
  bool woodSeen = false;
  for (const auto &[name, range] : ranges) {
    if (!range.wraps(0) && !range.wraps(1))
      continue;
    woodSeen = woodSeen || name == "wood.png";
    PngImage image;
    std::string error;
    ASSERT_EQ(loadPng((dataDir() + "/" + name).c_str(), &image, PNG_ALPHA_OPAQUE, &error), 0) << error;
    ASSERT_FALSE(image.grey) << name;
    for (int axis = 0; axis < 2; axis++) {
      if (!range.wraps(axis))
        continue;
      ++wrapped;
      const int lines = axis == 0 ? image.width : image.height;
      std::vector<double> inner;
      for (int l = 0; l + 1 < lines; l++)
        inner.push_back(lineStep(image, axis, l, l + 1));
      std::sort(inner.begin(), inner.end());
      const double typical = inner[inner.size() / 2], large = inner[inner.size() * 9 / 10];
      const double across = lineStep(image, axis, lines - 1, 0);
      std::printf("%s %s: across the edge %.2f, inside median %.2f, 90th percentile %.2f\n", name.c_str(),
                  axis == 0 ? "left-right" : "top-bottom", across, typical, large);
      EXPECT_LE(across, std::max(large, 2.0 * typical) + 1.0)
          << name << (axis == 0 ? ": the left and right edges" : ": the top and bottom edges")
          << " differ by " << across << " where neighbouring lines inside differ by " << typical;
    }
    std::free(image.pixels);
  }
  EXPECT_TRUE(woodSeen) << "the table's wood is repeated over its rim and top";
  EXPECT_GT(wrapped, 0);
}

}  // namespace
