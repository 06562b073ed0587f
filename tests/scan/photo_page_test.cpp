// Photographed pages made to read like scans: the page's corners found on the
// table it lies on, the page unwarped onto an upright rectangle, the light
// evened over the paper; and scans, already flat and evenly lit, left as they
// are.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/photographed_page.h"
#include "../support/rendered_page.h"
#include "core/scan/deskew.h"
#include "core/scan/ink_segment.h"
#include "core/scan/photo_page.h"

namespace quillora {
namespace {

using namespace testing_pages;

// A page of 1400 × 1000 pixels with five lines of text across it.
RenderedPage text_page() {
  RenderedPage page = blank_page(1400, 1000);
  PageDrawer drawer(kDejaVuSans, 18, 200);
  drawer.draw(page,
              {"Portez ce vieux whisky au juge blond", "qui fume sur son ile interieure,", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
               "abcdefghijklmnopqrstuvwxyz 0123456789", "Voix ambigue d'un coeur qui au zephyr"},
              80, 100, 2.2);
  return page;
}

// The page with a frame ruled 3 pixels wide, 30 pixels inside its edges.
RenderedPage framed_page() {
  RenderedPage page = text_page();
  GreyScan& s = page.scan;
  for (std::uint32_t y = 30; y < s.height - 30; ++y)
    for (std::uint32_t x = 30; x < s.width - 30; ++x)
      if (x < 33 || y < 33 || x >= s.width - 33 || y >= s.height - 33) s.pixels[std::size_t(y) * s.width + x] = 0;
  return page;
}

GreyScan decoded(const Photo& photo) {
  auto scan = load_scan_image(photo.file, Lang::Fr);
  EXPECT_TRUE(scan) << scan.error();
  return scan ? std::move(*scan) : GreyScan{};
}

TEST(PhotoPage, FindsThePageOnItsTableAndUnwarpsIt) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  const RenderedPage page = text_page();
  struct Case {
    const char* what;
    double keystone, lean, turn;
    int quality;
  };
  const Case cases[] = {{"2 % and a 0.7° turn, JPEG 60", 0.02, 0.0, 0.7, 60},
                        {"4 % both ways, turned back, JPEG 60", 0.04, 0.04, -0.7, 60},
                        {"3 %, turned 3°, PNG", 0.03, 0.02, 3.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhotoSettings settings;
    settings.keystone = c.keystone, settings.lean = c.lean, settings.turn_degrees = c.turn;
    settings.jpeg_quality = c.quality;
    const Photo photo = photograph_page(page.scan, settings);
    const GreyScan scan = decoded(photo);
    const auto outline = find_page_outline(scan);
    ASSERT_TRUE(outline);
    EXPECT_FALSE(outline->printed_frame);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(outline->corners[k][0], photo.corners[k][0], 1.0) << k;
      EXPECT_NEAR(outline->corners[k][1], photo.corners[k][1], 1.0) << k;
    }
    // Upright: the lines of text run straight along the rows, and the page
    // comes back as wide and tall as its edges are long in the photo on the
    // mean, less the seam of a few pixels along them.
    const GreyScan flat = unwarp_page(scan, *outline);
    const auto side = [&](int a, int b) {
      return std::hypot(photo.corners[a][0] - photo.corners[b][0], photo.corners[a][1] - photo.corners[b][1]);
    };
    const double seam_x = (side(0, 1) + side(2, 3)) / 2 - flat.width;
    const double seam_y = (side(0, 2) + side(1, 3)) / 2 - flat.height;
    EXPECT_TRUE(seam_x >= 2 && seam_x <= 12) << seam_x;
    EXPECT_TRUE(seam_y >= 2 && seam_y <= 12) << seam_y;
    EXPECT_NEAR(estimate_skew_degrees(even_paper_light(flat)), 0.0, 0.1);
    EXPECT_FALSE(flat.light_ink);
  }
}

// A close-up of a framed page, its edges out of the picture, and the same
// page on its table: the frame's corners are found where the photo put them,
// before the page's edges. Scanned straight, the framed page is left as it is.
TEST(PhotoPage, FindsThePrintedFrameFirst) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  const RenderedPage page = framed_page();
  const double right = page.scan.width - 1.0, bottom = page.scan.height - 1.0;
  for (double margin : {-0.015, 0.06}) {
    SCOPED_TRACE(margin);
    PhotoSettings settings;
    settings.margin = margin;
    const Photo photo = photograph_page(page.scan, settings);
    const auto to_photo = solve_homography({{{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}}, photo.corners);
    ASSERT_TRUE(to_photo);
    const GreyScan scan = decoded(photo);
    const auto outline = find_page_outline(scan);
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->printed_frame);
    // The middle of the rule, 31 pixels in from each edge of the page.
    const std::array<std::array<double, 2>, 4> frame = {{{31, 31}, {right - 31, 31}, {31, bottom - 31}, {right - 31, bottom - 31}}};
    for (int k = 0; k < 4; ++k) {
      const auto want = map_projective(*to_photo, frame[k][0], frame[k][1]);
      EXPECT_NEAR(outline->corners[k][0], want[0], 1.0) << k;
      EXPECT_NEAR(outline->corners[k][1], want[1], 1.0) << k;
    }
    EXPECT_NEAR(estimate_skew_degrees(even_paper_light(unwarp_page(scan, *outline))), 0.0, 0.1);
  }
  const GreyScan scan = grey_scan_from_pixels(page.scan.pixels, page.scan.width, page.scan.height);
  const auto outline = find_page_outline(scan);
  ASSERT_TRUE(outline);
  EXPECT_TRUE(outline->printed_frame);
  EXPECT_EQ(straighten_page(scan).pixels, deskew_scan(scan).pixels);
}

// Light falling off by 35 % across the page: once evened, one threshold
// gives the ink the page was drawn with, and paper comes out white all over.
TEST(PhotoPage, EvensTheLightOverThePaper) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  const RenderedPage page = text_page();
  GreyScan lit = page.scan;
  const double diagonal = std::hypot(1400.0, 1000.0);
  for (std::uint32_t y = 0; y < lit.height; ++y)
    for (std::uint32_t x = 0; x < lit.width; ++x) {
      std::uint8_t& p = lit.pixels[std::size_t(y) * lit.width + x];
      p = std::uint8_t(std::lround((30 + p * 210.0 / 255) * (1 - 0.35 * std::hypot(x, y) / diagonal)));
    }
  add_grey_noise(lit, 4, 5);
  const GreyScan even = even_paper_light(lit);
  ASSERT_EQ(even.width, lit.width);
  const std::uint8_t t = otsu_threshold(even);
  std::size_t differ = 0, ink = 0, dim_paper = 0;
  for (std::size_t i = 0; i < even.pixels.size(); ++i) {
    const bool drawn = page.scan.pixels[i] < 128;
    ink += drawn;
    differ += drawn != (even.pixels[i] <= t);
    // Paper away from the letters (no ink within the 3 × 3 square).
    if (page.scan.pixels[i] == 255 && even.pixels[i] < 225) ++dim_paper;
  }
  EXPECT_LT(differ, ink / 50);
  EXPECT_LT(dim_paper, even.pixels.size() / 1000);
}

// Scans fill the picture with paper, evenly lit: nothing of the photo's
// correction touches them, and a straightened scan is exactly the deskewed one.
TEST(PhotoPage, LeavesScansAsTheyAre) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  struct Case {
    const char* what;
    double turn;
    double noise;
    std::uint8_t paper;
  };
  const Case cases[] = {{"clean", 0, 0, 255}, {"noisy, specked", 0, 6, 255}, {"turned 2.5°", 2.5, 6, 255},
                        {"grey paper", 0, 3, 228}, {"turned 0.5°", 0.5, 3, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderedPage page = text_page();
    for (std::uint8_t& p : page.scan.pixels) p = std::uint8_t(p * c.paper / 255);
    if (c.turn != 0) rotate_page(page, c.turn);
    if (c.noise > 0) add_grey_noise(page.scan, c.noise, 3), add_specks(page.scan, 200, 5);
    const GreyScan scan = grey_scan_from_pixels(page.scan.pixels, page.scan.width, page.scan.height);
    EXPECT_FALSE(find_page_outline(scan));
    EXPECT_EQ(even_paper_light(scan).pixels, scan.pixels);
    double straight_skew = 0, deskew_skew = 0;
    EXPECT_EQ(straighten_page(scan, &straight_skew).pixels, deskew_scan(scan, &deskew_skew).pixels);
    EXPECT_EQ(straight_skew, deskew_skew);
  }
}

// The rows [y0, y1) of a scan.
GreyScan rows_of(const GreyScan& scan, std::uint32_t y0, std::uint32_t y1) {
  return grey_scan_from_pixels({scan.pixels.begin() + std::ptrdiff_t(y0) * scan.width,
                                scan.pixels.begin() + std::ptrdiff_t(y1) * scan.width},
                               scan.width, y1 - y0);
}

// The first column with ink in it, at Otsu's threshold of the whole scan.
std::uint32_t first_ink_column(const GreyScan& part, std::uint8_t threshold) {
  for (std::uint32_t x = 0; x < part.width; ++x)
    for (std::uint32_t y = 0; y < part.height; ++y)
      if (part.pixels[std::size_t(y) * part.width + x] <= threshold) return x;
  return part.width;
}

// Photos of the text page on a table as light as the paper, no edge to go
// by: when five lines fill the page, they take out the perspective, so that
// the lines of the upper and of the lower half lie level alike and start on
// one vertical. Three lines, or a sheet curled so that its lines bow, tell
// too little: the photo keeps its perspective and says so.
TEST(PhotoPage, StraightensAPhotoWithoutEdgesByItsLines) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  RenderedPage three = blank_page(1400, 1000);
  PageDrawer(kDejaVuSans, 18, 200)
      .draw(three, {"Portez ce vieux whisky au juge blond", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
            80, 100, 2.2);
  struct Case {
    const char* what;
    bool five_lines;
    double keystone, lean, turn, curl;
    bool straightened;
  };
  const Case cases[] = {{"3 % and 2 %, turned 0.7°", true, 0.03, 0.02, 0.7, 0, true},
                        {"6 % and 4 %, turned back", true, 0.06, 0.04, -0.7, 0, true},
                        {"three lines", false, 0.03, 0.02, 0.7, 0, false},
                        {"curled by 0.6 %", true, 0.03, 0.02, 0.7, 0.006, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhotoSettings settings;
    settings.table = settings.paper;
    settings.keystone = c.keystone, settings.lean = c.lean, settings.turn_degrees = c.turn, settings.curl = c.curl;
    const GreyScan scan = decoded(photograph_page(c.five_lines ? text_page().scan : three.scan, settings));
    PageStraightening done;
    const GreyScan flat = straighten_page(scan, nullptr, &done);
    EXPECT_TRUE(done.light_evened);
    EXPECT_FALSE(done.outline_found);
    EXPECT_EQ(done.lines_straightened, c.straightened);
    EXPECT_EQ(done.perspective_left(), !c.straightened);
    if (!c.straightened) continue;
    const GreyScan upper = rows_of(flat, 0, flat.height / 2), lower = rows_of(flat, flat.height / 2, flat.height);
    EXPECT_NEAR(estimate_skew_degrees(upper), 0.0, 0.1);
    EXPECT_NEAR(estimate_skew_degrees(lower), 0.0, 0.1);
    const std::uint8_t t = otsu_threshold(flat);
    EXPECT_NEAR(double(first_ink_column(upper, t)), double(first_ink_column(lower, t)), 4.0);
    // The page keeps its scale: about the photo's size.
    EXPECT_NEAR(double(flat.width), double(scan.width), 0.05 * scan.width);
  }
}

// A page that is not all in the picture, or whose table is as light as the
// paper, gives no corners: the photo is read as it is.
TEST(PhotoPage, FindsNoCornersWithoutFourEdges) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  const RenderedPage page = text_page();
  PhotoSettings cut;
  cut.margin = -0.02;  // the page overruns the picture on every side
  EXPECT_FALSE(find_page_outline(decoded(photograph_page(page.scan, cut))));
  PhotoSettings light_table;
  light_table.table = 215;
  EXPECT_FALSE(find_page_outline(decoded(photograph_page(page.scan, light_table))));
}

}  // namespace
}  // namespace quillora
