// The first stage of the segmentation against scipy: the boxes of the
// 8-connected ink components of a noisy rendered page equal those of
// ndimage.label with a 3 × 3 structure and find_objects.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "python_oracle.h"
#include "core/scan/ink_segment.h"
#include "support/rendered_page.h"
#include "test_support.h"

namespace quillora {
namespace {

using namespace testing_pages;

// Pixels at or below the threshold are ink. The array is indexed row first, so each slice pair
// holds y before x and is printed swapped, as left, top, right, bottom with exclusive ends.
constexpr const char* kLabelBoxes = R"(
import sys
import numpy as np
from scipy import ndimage
path, w, h, t = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
grey = np.fromfile(path, dtype=np.uint8).reshape(h, w)
labels, n = ndimage.label(grey <= t, structure=np.ones((3, 3), dtype=int))
for s in ndimage.find_objects(labels):
    print(s[1].start, s[0].start, s[1].stop, s[0].stop)
)";

TEST(ComponentsOracle, BoxesEqualScipysOnANoisyPage) {
  const auto python = python_with("numpy, scipy.ndimage");
  if (!python) GTEST_SKIP() << "python3 with scipy (python3-scipy) is not installed";
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  PageDrawer drawer(kDejaVuSans, 11, 300);
  RenderedPage page = blank_page(1200, 400);
  drawer.draw(page, {"Une page de texte, bruitée", "à la manière d'une photo : ijklm 0123"}, 40, 40);
  // Tilt, grain, specks and blur break the page into many irregular pieces, a harder case than
  // clean type.
  rotate_page(page, 0.7);
  add_grey_noise(page.scan, 20, 3);
  add_specks(page.scan, 300, 5);
  blur_page(page.scan);
  // Both sides get this same threshold, so a difference can only come from the labelling.
  const std::uint8_t threshold = otsu_threshold(page.scan);

  TempDir dir;
  const auto raw = dir.path() / "page.raw";
  // The file is bare pixels without a header, hence the width and height among the arguments. The
  // temporary stream closes at the end of the statement, so the bytes are written out before
  // Python starts.
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(page.scan.pixels.data()), std::streamsize(page.scan.pixels.size()));
  auto run = run_process({.program = *python,
                          .args = {"-c", kLabelBoxes, raw.string(), std::to_string(page.scan.width),
                                   std::to_string(page.scan.height), std::to_string(threshold)},
                          .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(run && run->succeeded()) << (run ? run->err : "scipy did not run");
  std::vector<std::array<std::uint32_t, 4>> theirs;
  std::istringstream lines(run->out);
  for (std::array<std::uint32_t, 4> b{}; lines >> b[0] >> b[1] >> b[2] >> b[3];) theirs.push_back(b);
  const auto ours = ink_component_boxes(page.scan, threshold);
  // Keeps two empty lists from passing as agreement.
  EXPECT_GT(ours.size(), 100u);
  // Compares the order too: our boxes must come in the order of scipy's labels.
  EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace quillora
