/*
 * Finds the sheet by shrinking the picture, taking the largest squarish dark region in each
 * quarter of it and measuring that region's centre again at full size. The four centres are then
 * tried in each of the four ways the sheet can be turned. Every try solves a mapping from sheet
 * millimetres to pixels and reads the code strip through it, so a strip that passes its check
 * settles the turn; otherwise the proportions decide. A step that fails ends the search with a
 * message in the caller's language.
 */
#include "core/grid/locate.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/scan/ink_segment.h"

namespace quillora {
namespace {

// The distances between the centres of the corner squares, not the sides of the paper: 196.5 -
// 13.5 and 283.5 - 13.5.
constexpr double kSheetAspect = 183.0 / 270.0;
// The score is the logarithm of how far the proportions are off, so 0.35 allows a factor of about
// 1.42 either way.
constexpr double kMaxShapeScore = 0.35;
constexpr std::uint32_t kReducedSide = 1400;
constexpr TextPair kGridImageTooSmall{"image trop petite", "image too small"};

struct Region {
  // x1 and y1 lie one past the last pixel, so x1 - x0 is the width.
  std::uint32_t x0, y0, x1, y1;
  std::uint64_t count = 0;
  bool border = false;
};

// The 4-connected regions of pixels at or below the threshold, in the
// raster order of their first pixel.
std::vector<Region> dark_regions(const std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t h,
                                 std::uint8_t threshold) {
  std::vector<std::uint8_t> seen(px.size(), 0);
  std::vector<Region> regions;
  std::vector<std::uint32_t> stack;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const size_t start = size_t(y) * w + x;
      if (seen[start] || px[start] > threshold) continue;
      Region r{x, y, x + 1, y + 1};
      seen[start] = 1;
      stack.assign(1, std::uint32_t(start));
      while (!stack.empty()) {
        const std::uint32_t i = stack.back();
        stack.pop_back();
        const std::uint32_t cx = i % w, cy = i / w;
        ++r.count;
        r.x0 = std::min(r.x0, cx);
        r.y0 = std::min(r.y0, cy);
        r.x1 = std::max(r.x1, cx + 1);
        r.y1 = std::max(r.y1, cy + 1);
        if (cx == 0 || cy == 0 || cx + 1 == w || cy + 1 == h) r.border = true;
        auto visit = [&](std::uint32_t j) {
          if (!seen[j] && px[j] <= threshold) {
            // Marked when pushed, not when popped, so that no pixel enters the stack twice.
            seen[j] = 1;
            stack.push_back(j);
          }
        };
        if (cx > 0) visit(i - 1);
        if (cx + 1 < w) visit(i + 1);
        if (cy > 0) visit(i - w);
        if (cy + 1 < h) visit(i + w);
      }
      regions.push_back(r);
    }
  return regions;
}

double dist(const std::array<double, 2>& a, const std::array<double, 2>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// The code of the strip when it reads with its check; none otherwise.
std::optional<std::uint16_t> read_code_strip(const GreyScan& image, const std::array<double, 9>& h) {
  const double dark = sheet_mean_grey(image, h, {12, 12, 15, 15}, 5);
  const double light = sheet_mean_grey(image, h, {93, 17, 117, 19}, 7);
  // Written as a negation so that a mean that is not a number, from a mapping that fails there, is
  // refused too.
  if (!(light - dark >= 40)) return std::nullopt;
  const double middle = (dark + light) / 2;
  bool black[kStripPositions];
  for (unsigned p = 0; p < kStripPositions; ++p) {
    // Leaves 0.6 mm out on either side, so that a slight misfit does not sample the neighbouring
    // bar.
    const double mean = sheet_mean_grey(
        image, h, {kStripLeft + kStripPitch * p + 0.6, 12.3, kStripLeft + kStripPitch * (p + 1) - 0.6, 14.7}, 5);
    black[p] = middle > mean;
  }
  // Both end positions have to be black, whatever the code.
  if (!black[0] || !black[kStripPositions - 1]) return std::nullopt;
  std::uint16_t code = 0, check = 0;
  // The highest bit comes first: with only positions 10 and 12 black among these, the code is 5.
  for (unsigned p = 1; p <= 12; ++p) code = std::uint16_t((code << 1) | (black[p] ? 1 : 0));
  for (unsigned p = 13; p <= 16; ++p) check = std::uint16_t((check << 1) | (black[p] ? 1 : 0));
  if (check != grid_code_check(code)) return std::nullopt;
  return code;
}

}  // namespace

std::array<double, 2> map_sheet_point(const std::array<double, 9>& h, double x, double y) {
  const double d = h[6] * x + h[7] * y + h[8];
  return {(h[0] * x + h[1] * y + h[2]) / d, (h[3] * x + h[4] * y + h[5]) / d};
}

double sheet_mean_grey(const GreyScan& image, const std::array<double, 9>& h, const SheetBox& box, unsigned n) {
  if (n == 0) return 255;
  double sum = 0;
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      // Samples sit in the middle of equal parts: five across 12 to 15 mm fall at 12.3, 12.9,
      // 13.5, 14.1 and 14.7.
      const double X = box.x0 + (j + 0.5) * (box.x1 - box.x0) / n;
      const double Y = box.y0 + (i + 0.5) * (box.y1 - box.y0) / n;
      const auto p = map_sheet_point(h, X, Y);
      sum += sample_grey_centred(image, p[0], p[1]);
    }
  return sum / (double(n) * n);
}

Result<GridMarkers> locate_grid_markers(const GreyScan& image, Lang lang) {
  // The loops below index the pixels directly and rely on this size.
  if (image.pixels.size() < size_t(image.width) * image.height) return fail(std::string(kGridImageTooSmall.in(lang)));
  const std::uint32_t longest = std::max(image.width, image.height);
  // Rounded up, so the longer side ends at 1400 or less: 4000 pixels give a step of 3 and a side
  // of 1333. The floor of 1 avoids dividing by zero on an empty picture.
  const std::uint32_t step = std::max<std::uint32_t>(1, (longest + kReducedSide - 1) / kReducedSide);
  const std::uint32_t rw = image.width / step, rh = image.height / step;
  if (rw < 50 || rh < 50) return fail(std::string(kGridImageTooSmall.in(lang)));

  std::vector<std::uint8_t> reduced(size_t(rw) * rh);
  const std::uint64_t block = std::uint64_t(step) * step;
  for (std::uint32_t y = 0; y < rh; ++y)
    for (std::uint32_t x = 0; x < rw; ++x) {
      std::uint64_t sum = 0;
      for (std::uint32_t dy = 0; dy < step; ++dy) {
        const std::uint8_t* row = image.pixels.data() + size_t(y * step + dy) * image.width + size_t(x) * step;
        for (std::uint32_t dx = 0; dx < step; ++dx) sum += row[dx];
      }
      reduced[size_t(y) * rw + x] = std::uint8_t(sum / block);
    }
  GreyScan small;
  small.width = rw;
  small.height = rh;
  small.pixels = reduced;
  const std::uint8_t o = std::min<std::uint8_t>(otsu_threshold(small), 165);

  const double m = std::max(rw, rh);
  std::array<std::optional<Region>, 4> best;
  for (const Region& r : dark_regions(reduced, rw, rh, o)) {
    // A region touching the picture's edge may be cut off or belong to the surroundings, so its
    // shape says nothing.
    if (r.border) continue;
    const double bw = r.x1 - r.x0, bh = r.y1 - r.y0, s = std::max(bw, bh);
    // For scale, a 7 mm square on a page 297 mm high that fills the picture measures about 0.024
    // of the longer side.
    if (s < 0.006 * m || s > 0.09 * m) continue;
    const double ratio = bw / bh;
    if (!(ratio > 0.7 && ratio < 1.4)) continue;
    // A solid square fills less of its upright box as it tilts: at 10 degrees about 0.745, which
    // is already refused.
    if (double(r.count) < 0.75 * bw * bh) continue;
    const double cx = (r.x0 + r.x1) / 2.0, cy = (r.y0 + r.y1) / 2.0;
    // Bit 0 means right and bit 1 bottom, the order that kMissingMarker and kAssign also use.
    const unsigned quarter = (cx >= rw / 2.0 ? 1u : 0u) + (cy >= rh / 2.0 ? 2u : 0u);
    if (!best[quarter] || r.count > best[quarter]->count) best[quarter] = r;
  }

  static constexpr TextPair kMissingMarker[] = {
      {"repère manquant dans le coin haut gauche", "marker missing in the top-left corner"},
      {"repère manquant dans le coin haut droit", "marker missing in the top-right corner"},
      {"repère manquant dans le coin bas gauche", "marker missing in the bottom-left corner"},
      {"repère manquant dans le coin bas droit", "marker missing in the bottom-right corner"}};
  std::array<std::array<double, 2>, 4> centres{};
  for (unsigned q = 0; q < 4; ++q) {
    if (!best[q]) return fail(std::string(kMissingMarker[q].in(lang)));
    const Region& r = *best[q];
    // Widened by one reduced pixel on each side, to take in edge pixels that averaging had
    // lightened past the threshold.
    const std::uint64_t x0 = std::uint64_t(r.x0 > 0 ? r.x0 - 1 : 0) * step;
    const std::uint64_t y0 = std::uint64_t(r.y0 > 0 ? r.y0 - 1 : 0) * step;
    const std::uint64_t x1 = std::min<std::uint64_t>(std::uint64_t(r.x1 + 1) * step, image.width);
    const std::uint64_t y1 = std::min<std::uint64_t>(std::uint64_t(r.y1 + 1) * step, image.height);
    double sx = 0, sy = 0;
    std::uint64_t n = 0;
    for (std::uint64_t y = y0; y < y1; ++y)
      for (std::uint64_t x = x0; x < x1; ++x)
        if (image.pixels[y * image.width + x] <= o) {
          // Pixel centres lie at half units, so the centre of a square falls between pixels where
          // it should.
          sx += double(x) + 0.5;
          sy += double(y) + 0.5;
          ++n;
        }
    if (n < 4) return fail(std::string(tr(lang, "repère illisible", "marker can't be read")));
    centres[q] = {sx / double(n), sy / double(n)};
  }

  // Row rot gives, for each sheet corner in order, the picture corner it lies in. In row 1 the
  // sheet's top left is at the picture's top right: a quarter turn clockwise.
  static constexpr unsigned kAssign[4][4] = {{0, 1, 2, 3}, {1, 3, 0, 2}, {3, 2, 1, 0}, {2, 0, 3, 1}};
  std::optional<GridMarkers> chosen;
  double chosen_score = 0;
  for (unsigned rot = 0; rot < 4; ++rot) {
    std::array<std::array<double, 2>, 4> assigned{};
    for (unsigned k = 0; k < 4; ++k) assigned[k] = centres[kAssign[rot][k]];
    const auto h = solve_homography(kGridSquareCentres, assigned);
    if (!h) continue;
    const auto &tl = assigned[0], &tr = assigned[1], &bl = assigned[2], &br = assigned[3];
    const double width = (dist(bl, br) + dist(tl, tr)) / 2, height = (dist(tr, br) + dist(tl, bl)) / 2;
    // The logarithm weighs too wide and too narrow alike. An upright sheet taken as lying on its
    // side scores about 0.78, over the limit.
    double score = std::abs(std::log((width / height) / kSheetAspect));
    // A shape that cannot be scored is no sheet.
    if (!std::isfinite(score)) continue;
    const std::optional<std::uint16_t> code = read_code_strip(image, *h);
    // Outweighs differences of shape, so a turn whose strip reads wins, and it also passes the
    // shape limit below.
    if (code) score -= 10;
    // On a tie the earlier turn stays. Turns 0 and 2 compare the same sides, as do 1 and 3, so
    // only the code tells them apart.
    if (!chosen || score < chosen_score) {
      GridMarkers g;
      g.h = *h;
      g.corners = assigned;
      g.rotation = rot;
      g.code = code;
      // Averages the scale of the top side and the left side: 1098 and 1620 pixels both give 6 per
      // millimetre.
      g.px_per_mm = (dist(tl, tr) / 183 + dist(tl, bl) / 270) / 2;
      chosen = g;
      chosen_score = score;
    }
  }
  if (!chosen || !std::isfinite(chosen->px_per_mm)) return fail(std::string(tr(lang, "repères alignés : pas de calage possible",
                                                    "markers in a line: the sheet can't be placed")));
  if (chosen_score > kMaxShapeScore) return fail(std::string(tr(lang, "les quatre carrés trouvés ne forment pas une feuille A4",
                                                     "the four squares found don't make an A4 sheet")));
  // Taken anew from the full picture for reading the cells, with a lower cap than the 165 used to
  // find the squares.
  chosen->threshold = std::min<std::uint8_t>(otsu_threshold(image), 150);
  return *chosen;
}

}  // namespace quillora
