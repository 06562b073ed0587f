// The inflating effect's distance field against scipy's exact Euclidean
// distance transform on the ink masks of DejaVu Sans letters on their grids.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "dejavu_glyphs.h"
#include "core/inflate/inflate.h"
#include "python_oracle.h"

namespace quillora {
namespace {

// Each mask as "w h" and its bytes; scipy measures the distance of non-zero
// pixels to the nearest zero, so it gets the complement of our set pixels;
// it answers with the distances as little-endian doubles, row by row.
constexpr const char* kInflateScript = R"PY(
import sys, numpy as np
from scipy import ndimage
data = sys.stdin.buffer.read()
at = 0
while at < len(data):
    nl = data.index(b'\n', at)
    w, h = map(int, data[at:nl].split())
    m = np.frombuffer(data, np.uint8, w * h, nl + 1).reshape(h, w)
    at = nl + 1 + w * h
    d = ndimage.distance_transform_edt(m == 0)
    sys.stdout.buffer.write(d.astype('<f8').tobytes())
)PY";

TEST(InflateOracle, DistanceFieldEqualsScipyOnGlyphMasks) {
  const auto python = python_with("scipy.ndimage");
  if (!python) GTEST_SKIP() << "scipy is not installed (python3-scipy)";
  geom::testing_outlines::FreeTypeLibrary lib;
  std::vector<InkRaster> masks;
  for (char32_t c : {U'a', U'g', U'O', U'&'}) {
    const auto g = testing::dejavu_letter(lib, c);
    if (!g) GTEST_SKIP() << "DejaVu Sans is not installed";
    InflateSettings small;  // a narrow margin keeps the masks small
    small.amount = 10;
    masks.push_back(ink_raster(*g, small));
    ASSERT_EQ(masks.back().outcome, InflateOutcome::Applied);
  }
  std::string input;
  for (const InkRaster& m : masks) {
    input += std::to_string(m.grid.width) + " " + std::to_string(m.grid.height) + "\n";
    input.append(m.mask.begin(), m.mask.end());
  }
  static_assert(std::endian::native == std::endian::little);
  auto r = run_process({.program = *python, .args = {"-c", kInflateScript}, .stdin_data = input,
                        .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "did not run");
  std::size_t at = 0;
  for (const InkRaster& m : masks) {
    const DistanceField f = distance_field(m.grid.width, m.grid.height, m.mask);
    ASSERT_LE(at + f.dist.size() * sizeof(double), r->out.size());
    std::size_t differ = 0;
    for (std::size_t p = 0; p < f.dist.size(); ++p, at += sizeof(double)) {
      double want = 0;
      std::memcpy(&want, r->out.data() + at, sizeof want);
      if (f.dist[p] != want) ++differ;
    }
    EXPECT_EQ(differ, 0u) << m.grid.width << " × " << m.grid.height;
  }
}

}  // namespace
}  // namespace quillora
