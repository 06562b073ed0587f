// Writing grids of installed fonts, printed as the program writes them and
// rendered by poppler as a scanner would give them, every cell filled with
// the font's own glyph as a writer would write it, then read back in the
// default brush mode and compared with the glyph that was written: every
// part of the glyph comes back (accents, dots, tails, points), the stroke
// width is the printed one and the glyph stands on its baseline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "core/grid/grid_pdf.h"
#include "core/grid/read_cells.h"
#include "installed_font.h"
#include "core/model/outline.h"
#include "platform/process.h"
#include "core/stroke/path_mask.h"
#include "core/stroke/skeletonize.h"
#include "test_support.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kDejaVuSansLight = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";
const char* const kDejaVuSerifItalic = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf";
const char* const kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

struct WrittenSheet {
  WritingGridSheet sheet;
  GridMarkers markers;
  std::vector<ReadCell> cells;
};

// The glyph a writer writes in a cell: the font's glyph of the character,
// decomposed, in font units.
Path cell_glyph(const Font& font, char32_t ch, double* advance) {
  const auto at = glyph_index_by_unicode(font, std::uint32_t(ch));
  if (!at) return {};
  const Glyph& glyph = *font.glyphs[*at];
  const std::string& key = font.masters[0].id;
  const auto layer = glyph.layers.find(key);
  if (layer == glyph.layers.end()) return {};
  *advance = layer->second.width;
  return decomposed_outline(font, layer->second, key);
}

// Every cell's glyph inked into the rendered page: its baseline on the
// cell's baseline, its em spanning the guides, its advance centred in the
// writing box.
void write_glyphs(GreyScan& page, const Font& font, const WritingGridSheet& sheet, double px_per_mm) {
  const double em = sheet.ascender - sheet.descender;
  for (const GridCell& c : sheet.cells) {
    double advance = 0;
    const Path glyph = cell_glyph(font, c.ch, &advance);
    if (glyph.empty()) continue;
    const double mm_per_unit = (c.bottom - c.top) / em;
    const double origin = (c.ix0 + c.ix1) / 2 - advance * mm_per_unit / 2;
    const long x0 = std::lround(std::ceil(c.ix0 * px_per_mm)), x1 = std::lround(std::floor(c.ix1 * px_per_mm));
    const long y0 = std::lround(std::ceil(c.iy0 * px_per_mm)), y1 = std::lround(std::floor(c.iy1 * px_per_mm));
    std::vector<double> rows;
    for (long y = y0; y < y1; ++y) rows.push_back((c.base - (double(y) + 0.5) / px_per_mm) / mm_per_unit);
    const double left = (double(x0) / px_per_mm - origin) / mm_per_unit;
    const auto mask = rasterise_path_mask(glyph, left, px_per_mm * mm_per_unit, std::size_t(x1 - x0), rows);
    for (long y = y0; y < y1; ++y)
      for (long x = x0; x < x1; ++x)
        if (mask[std::size_t(y - y0) * std::size_t(x1 - x0) + std::size_t(x - x0)])
          page.pixels[std::size_t(y) * page.width + std::size_t(x)] = 20;
  }
}

// The grid of the font printed, rendered at `dpi`, written and read back.
WrittenSheet written_sheet(const Font& font, int dpi) {
  WrittenSheet out;
  out.sheet = writing_grid_sheet(font, font.masters[0].id);
  TempDir dir;
  const fs::path file = dir.path() / "grid.pdf";
  const auto bytes = writing_grid_pdf(out.sheet, "2025-01-31", Lang::Fr);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string stem = (dir.path() / "page").string();
  const auto run = run_process({.program = "pdftoppm",
                                .args = {"-r", std::to_string(dpi), "-gray", "-png", "-singlefile", file.string(), stem},
                                .time_limit = std::chrono::seconds(60)});
  EXPECT_TRUE(run && run->succeeded());
  std::ifstream in(stem + ".png", std::ios::binary);
  const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto page = load_scan_image(png, Lang::Fr);
  EXPECT_TRUE(page.ok()) << page.error();
  if (!page) return out;
  write_glyphs(*page, font, out.sheet, dpi / 25.4);
  auto found = locate_grid_markers(*page, Lang::Fr);
  EXPECT_TRUE(found.ok()) << found.error();
  if (!found) return out;
  out.markers = *found;
  GridReadSettings settings;
  settings.threshold = out.markers.threshold;
  out.cells = read_grid_cells(font, font.masters[0].id, *page, out.markers, out.sheet, settings);
  return out;
}

// A printed glyph and its reading drawn on one frame of font units, the
// reading moved sideways so that the two centres of ink meet (the reader sets
// its own sidebearings); heights are compared as read.
struct Comparison {
  MaskFrame frame;
  std::vector<std::uint8_t> printed, read;
  double unit = 1;  // font units per frame pixel
};

double ink_centre_x(const std::vector<std::uint8_t>& mask, const MaskFrame& f) {
  double sum = 0, n = 0;
  for (std::size_t r = 0; r < f.rows; ++r)
    for (std::size_t k = 0; k < f.columns; ++k)
      if (mask[r * f.columns + k]) sum += double(k), ++n;
  return n > 0 ? sum / n : 0;
}

Comparison compare(const Path& printed, const Layer& read, double upm) {
  Comparison c;
  Path drawn = layer_outline_path(read);
  const auto pb = path_bounds(printed), rb = path_bounds(drawn);
  if (!pb || !rb) return c;
  c.unit = upm / 400;
  const double margin = 0.1 * upm;
  const double x0 = std::min(pb->x_min, rb->x_min) - margin, y0 = std::min(pb->y_min, rb->y_min) - margin;
  const double x1 = std::max(pb->x_max, rb->x_max) + margin, y1 = std::max(pb->y_max, rb->y_max) + margin;
  c.frame = {x0, y0, 1 / c.unit, std::size_t(std::ceil((x1 - x0) / c.unit)), std::size_t(std::ceil((y1 - y0) / c.unit))};
  c.printed = fill_frame(printed, c.frame);
  const auto first = fill_frame(drawn, c.frame);
  const double dx = (ink_centre_x(c.printed, c.frame) - ink_centre_x(first, c.frame)) * c.unit;
  for (PathElement& e : drawn.elements)
    for (Point* p : {&e.p1, &e.p2, &e.p3}) p->x += dx;
  c.read = fill_frame(drawn, c.frame);
  return c;
}

// Distances in frame pixels from every pixel to the nearest pixel where `to`
// holds (a 3–4 chamfer, within 4 % of the exact distance).
std::vector<double> distance_to(const std::vector<std::uint8_t>& mask, const MaskFrame& f, std::uint8_t to) {
  const long w = long(f.columns), h = long(f.rows);
  std::vector<double> d(mask.size(), 1e9);
  for (std::size_t i = 0; i < mask.size(); ++i)
    if (mask[i] == to) d[i] = 0;
  auto relax = [&](long x, long y, long dx, long dy, double cost) {
    const long u = x + dx, v = y + dy;
    if (u < 0 || v < 0 || u >= w || v >= h) return;
    double& here = d[std::size_t(y * w + x)];
    here = std::min(here, d[std::size_t(v * w + u)] + cost);
  };
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x)
      for (auto [dx, dy, cost] : {std::tuple{-1L, 0L, 1.0}, {-1L, -1L, 4 / 3.0}, {0L, -1L, 1.0}, {1L, -1L, 4 / 3.0}})
        relax(x, y, dx, dy, cost);
  for (long y = h; y-- > 0;)
    for (long x = w; x-- > 0;)
      for (auto [dx, dy, cost] : {std::tuple{1L, 0L, 1.0}, {1L, 1L, 4 / 3.0}, {0L, 1L, 1.0}, {-1L, 1L, 4 / 3.0}})
        relax(x, y, dx, dy, cost);
  return d;
}

// The farthest the printed glyph lies from the read ink, in font units,
// measured from the printed ink pulled in by a third of its half stroke
// width, so that the corners of square ends a round brush cannot reach do
// not count: large when a part of the glyph did not come back.
double farthest_missing(const Comparison& c, double stroke) {
  const auto depth = distance_to(c.printed, c.frame, 0);
  const auto to_read = distance_to(c.read, c.frame, 1);
  const double inset = stroke / 6 / c.unit;
  double worst = 0;
  for (std::size_t i = 0; i < depth.size(); ++i)
    if (depth[i] >= inset) worst = std::max(worst, to_read[i]);
  return worst * c.unit;
}

double ink_area(const std::vector<std::uint8_t>& mask) { return double(std::count(mask.begin(), mask.end(), 1)); }

// The stroke width of a mask, in font units: twice its area over its
// outline length.
double stroke_width(const std::vector<std::uint8_t>& mask, const Comparison& c) {
  const long w = long(c.frame.columns), h = long(c.frame.rows);
  double outline = 0;
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      const bool here = mask[std::size_t(y * w + x)];
      if (x + 1 < w && here != bool(mask[std::size_t(y * w + x + 1)])) outline += 1;
      if (y + 1 < h && here != bool(mask[std::size_t((y + 1) * w + x)])) outline += 1;
    }
  // Counted along the rows and columns, an outline is 4/π times its length on average.
  return outline > 0 ? 2 * ink_area(mask) / (outline * M_PI / 4) * c.unit : 0;
}

// The height the reading stands above (positive) or below the printed glyph,
// in font units: the shift that lays it best over the printed ink.
double vertical_offset(const Comparison& c) {
  const long w = long(c.frame.columns), h = long(c.frame.rows);
  const long reach = std::max(2L, h / 8);
  std::vector<double> overlap;
  for (long s = -reach; s <= reach; ++s) {
    double n = 0;
    for (long y = std::max(0L, -s); y < std::min(h, h - s); ++y)
      for (long x = 0; x < w; ++x) n += c.printed[std::size_t(y * w + x)] & c.read[std::size_t((y + s) * w + x)];
    overlap.push_back(n);
  }
  const std::size_t best = std::size_t(std::max_element(overlap.begin(), overlap.end()) - overlap.begin());
  double at = double(best);
  if (best > 0 && best + 1 < overlap.size()) {
    const double a = overlap[best - 1], b = overlap[best], d = overlap[best + 1];
    if (a - 2 * b + d < 0) at += 0.5 * (a - d) / (a - 2 * b + d);
  }
  return (at - double(reach)) * c.unit;
}

struct Face {
  const char* path;
  const char* label;
};

class GridRoundTrip : public testing::TestWithParam<std::tuple<Face, int>> {
 protected:
  static std::map<std::pair<std::string, int>, std::pair<Font, WrittenSheet>>& cache() {
    static std::map<std::pair<std::string, int>, std::pair<Font, WrittenSheet>> sheets;
    return sheets;
  }
  const Font* font = nullptr;
  const WrittenSheet* sheet = nullptr;

  void SetUp() override {
    if (!find_program("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const auto& [face, dpi] = GetParam();
    auto& sheets = cache();
    const auto key = std::pair{std::string(face.path), dpi};
    if (!sheets.count(key)) {
      auto loaded = test::installed_font(face.path);
      if (!loaded) GTEST_SKIP() << face.path << " is not installed";
      WrittenSheet read = written_sheet(*loaded, dpi);
      sheets.emplace(key, std::pair{std::move(*loaded), std::move(read)});
    }
    font = &sheets.at(key).first;
    sheet = &sheets.at(key).second;
  }

  const ReadCell* cell(char32_t ch) const {
    for (const ReadCell& c : sheet->cells)
      if (c.ch == ch) return &c;
    return nullptr;
  }
  // The printed stroke width of the face, measured on its I and l.
  double face_stroke() const {
    double sum = 0;
    for (char32_t ch : {U'I', U'l'}) {
      const Comparison k = compare(printed(ch), cell(ch)->layer, font->info.upm);
      sum += stroke_width(k.printed, k) / 2;
    }
    return sum;
  }
  Path printed(char32_t ch) const {
    double advance = 0;
    return cell_glyph(*font, ch, &advance);
  }
};

TEST_P(GridRoundTrip, EveryWrittenCellIsReadInBrushMode) {
  EXPECT_EQ(sheet->cells.size(), kGridCellCount);
  for (const ReadCell& c : sheet->cells) {
    EXPECT_TRUE(c.layer.ink.has_value()) << c.name;
    EXPECT_FALSE(c.layer.contours.empty()) << c.name;
  }
}

// The parts a reader loses first: small separate marks, thin hairlines and
// short branches that leave a stroke.
struct KeptPart {
  char32_t ch;
  const char* part;
};
const KeptPart kKeptParts[] = {
    {U'É', "acute"},         {U'À', "grave"},       {U'Â', "circumflex"}, {U'ä', "diaeresis, foot of the stem"},
    {U'ÿ', "diaeresis"},     {U'i', "dot"},         {U'j', "dot, tail"},  {U'J', "tail"},
    {U'}', "middle point"},  {U'{', "middle point"}, {U';', "dot, comma"}, {U'!', "dot"},
    {U'?', "dot"},           {U'ç', "cedilla"},     {U'K', "leg"},        {U'%', "rings"},
    {U'4', "foot"},          {U'p', "foot"},        {U'a', "foot"},       {U'w', "middle apex"},
};

// Every printed part comes back: no printed ink lies farther than 6 % of the
// cap height from the read ink for the cells of the table (a lost accent,
// dot, tail or point lies farther), nor farther than 9 % in any cell.
TEST_P(GridRoundTrip, SmallAndThinPartsStayWithTheirGlyph) {
  const double cap = font->masters[0].cap_height;
  const double stroke = face_stroke();
  for (const KeptPart& kept : kKeptParts) {
    const ReadCell* c = cell(kept.ch);
    ASSERT_NE(c, nullptr);
    const double far = farthest_missing(compare(printed(kept.ch), c->layer, font->info.upm), stroke);
    EXPECT_LT(far, 0.06 * cap) << c->name << ": " << kept.part;
  }
  for (const ReadCell& c : sheet->cells)
    EXPECT_LT(farthest_missing(compare(printed(c.ch), c.layer, font->info.upm), stroke), 0.09 * cap) << c.name;
}

// Letters of straight and round strokes: their read strokes are as wide as
// the printed ones (within 10 %, a thin face included) and they stand on
// the baseline the sheet prints (within 1 % of the cap height for the
// middle of them, 2 % for each).
TEST_P(GridRoundTrip, StrokeWidthAndBaselineAsPrinted) {
  const double cap = font->masters[0].cap_height;
  double printed_width = 0, read_width = 0;
  std::vector<double> offsets;
  for (char32_t ch : std::u32string_view(U"HEILTnxzklimhuvwoO")) {
    const ReadCell* c = cell(ch);
    ASSERT_NE(c, nullptr);
    const Comparison k = compare(printed(ch), c->layer, font->info.upm);
    printed_width += stroke_width(k.printed, k);
    read_width += stroke_width(k.read, k);
    offsets.push_back(vertical_offset(k) / cap);
    EXPECT_LT(std::abs(offsets.back()), 0.02) << c->name;
  }
  EXPECT_NEAR(read_width / printed_width, 1, 0.1);
  std::nth_element(offsets.begin(), offsets.begin() + std::ptrdiff_t(offsets.size() / 2), offsets.end());
  EXPECT_LT(std::abs(offsets[offsets.size() / 2]), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Faces, GridRoundTrip,
                         testing::Combine(testing::Values(Face{test::kDejaVuSansPath, "Sans"},
                                                          Face{kDejaVuSansBold, "SansBold"},
                                                          Face{kDejaVuSansLight, "SansLight"},
                                                          Face{kDejaVuSerifItalic, "SerifItalic"}),
                                          testing::Values(150, 300)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "dpi";
                         });
// A face of 1000 units per em, beside DejaVu's 2048, as a scanner gives a
// sheet at 300 dpi.
INSTANTIATE_TEST_SUITE_P(Units1000, GridRoundTrip, testing::Combine(testing::Values(Face{kNotoSans, "NotoSans"}), testing::Values(300)),
                         [](const auto& info) { return std::string(std::get<0>(info.param).label) + "_300dpi"; });

}  // namespace
}  // namespace quillora
