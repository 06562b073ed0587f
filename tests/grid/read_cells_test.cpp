#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "grid/grid_fixtures.h"
#include "core/grid/read_cells.h"
#include "core/grid/write_cells.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"

namespace quillora {
namespace {

using grid_test::draw_sheet;
using grid_test::SheetPicture;

// Ink in sheet millimetres: a bar in cell 0 (A), a ring in cell 30 (e), a
// 0.2 mm dot in cell 50 (y), a 1.2 mm square in cell 60 (8).
bool written(const WritingGridSheet& s, double x, double y) {
  auto in_cell = [&](size_t i, double dx0, double dy0, double dx1, double dy1) {
    const GridCell& c = s.cells[i];
    return x >= c.ix0 + dx0 && x < c.ix0 + dx1 && y >= c.iy0 + dy0 && y < c.iy0 + dy1;
  };
  if (in_cell(0, 6, 2, 7.2, 10)) return true;
  const GridCell& e = s.cells[30];
  const double d = std::hypot(x - (e.ix0 + 8), y - (e.iy0 + 7));
  if (d >= 2.5 && d < 3.7) return true;
  if (in_cell(50, 8, 5, 8.2, 5.2)) return true;
  if (in_cell(60, 8, 5, 9.2, 6.2)) return true;
  return false;
}

struct ReadSheet {
  WritingGridSheet sheet;
  GreyScan image;
  GridMarkers markers;
};

ReadSheet filled_sheet(const Font& font, unsigned turns) {
  ReadSheet r;
  r.sheet = writing_grid_sheet(font, font.masters[0].id);
  SheetPicture p;
  p.quarter_turns = turns;
  p.px_per_mm = 6;
  p.specks = 4000;
  p.skew = turns ? 0.04 : 0;  // the turned photograph is also taken at a slant
  const WritingGridSheet& s = r.sheet;
  p.ink = [&s](double x, double y) { return written(s, x, y); };
  r.image = draw_sheet(s, p);
  auto found = locate_grid_markers(r.image, Lang::Fr);
  EXPECT_TRUE(found.ok()) << found.error();
  if (found) r.markers = *found;
  return r;
}

std::vector<size_t> indices(const std::vector<ReadCell>& cells) {
  std::vector<size_t> v;
  for (const ReadCell& c : cells) v.push_back(c.index);
  return v;
}

// A sheet written with a thin pen (0.3 mm): its hyphen (0.6 mm²) and its
// period (0.16 mm²) hold less than the 1 mm² of a written cell, but they are
// marks of the sheet's stroke width and are read; a speck is not.
TEST(GridRead, ThinMarksCountAgainstTheSheetsStrokeWidth) {
  Font font;
  ReadSheet r;
  r.sheet = writing_grid_sheet(font, font.masters[0].id);
  const WritingGridSheet& s = r.sheet;
  SheetPicture p;
  p.px_per_mm = 10;
  p.specks = 4000;
  p.ink = [&s](double x, double y) {
    auto in_cell = [&](size_t i, double dx0, double dy0, double dx1, double dy1) {
      const GridCell& c = s.cells[i];
      return x >= c.ix0 + dx0 && x < c.ix0 + dx1 && y >= c.iy0 + dy0 && y < c.iy0 + dy1;
    };
    return in_cell(0, 6, 2, 6.3, 10) || in_cell(10, 6, 3, 6.3, 9) || in_cell(20, 6, 4, 6.3, 9) ||
           in_cell(40, 7, 6, 9, 6.3) || in_cell(45, 8, 9, 8.4, 9.4);
  };
  r.image = draw_sheet(s, p);
  auto found = locate_grid_markers(r.image, Lang::Fr);
  ASSERT_TRUE(found.ok()) << found.error();
  r.markers = *found;
  GridReadSettings settings;
  settings.threshold = r.markers.threshold;
  EXPECT_EQ(indices(read_grid_cells(font, "m01", r.image, r.markers, r.sheet, settings)),
            (std::vector<size_t>{0, 10, 20, 40, 45}));
  // With fewer than three cells to measure the pen by, the set least holds.
  p.ink = [&s](double x, double y) {
    const GridCell& c = s.cells[40];
    return x >= c.ix0 + 7 && x < c.ix0 + 9 && y >= c.iy0 + 6 && y < c.iy0 + 6.3;
  };
  r.image = draw_sheet(s, p);
  EXPECT_TRUE(read_grid_cells(font, "m01", r.image, r.markers, r.sheet, settings).empty());
}

TEST(GridRead, ExactlyTheWrittenCellsInBothModes) {
  Font font;
  for (unsigned turns : {0u, 2u}) {
    SCOPED_TRACE(turns);
    const ReadSheet r = filled_sheet(font, turns);
    GridReadSettings settings;
    settings.threshold = r.markers.threshold;
    const std::vector<ReadCell> strokes = read_grid_cells(font, "m01", r.image, r.markers, r.sheet, settings);
    EXPECT_EQ(indices(strokes), (std::vector<size_t>{0, 30, 60}));
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[0].name, "A");
    EXPECT_EQ(strokes[1].ch, U'e');
    EXPECT_EQ(strokes[2].name, "eight");
    for (const ReadCell& c : strokes) {
      ASSERT_TRUE(c.layer.ink.has_value()) << c.index;
      EXPECT_EQ(c.layer.ink->name, "Scan");
      EXPECT_GE(c.layer.ink->max, c.layer.ink->min + 2);
      ASSERT_FALSE(c.layer.contours.empty());
      for (const Contour& k : c.layer.contours) EXPECT_FALSE(k.closed);
      ASSERT_TRUE(c.image.has_value());
      EXPECT_GT(c.ink, 0);
      EXPECT_EQ(c.layer.width, std::round(c.layer.width));
    }
    // The bar is 8 mm tall and 1.2 mm wide, so its centre line runs about
    // 6.8 mm; an em spans the guides (10.87 mm): about 626 units.
    double lo = 1e9, hi = -1e9;
    for (const Contour& k : strokes[0].layer.contours)
      for (const Node& n : k.nodes) lo = std::min(lo, n.y), hi = std::max(hi, n.y);
    EXPECT_NEAR(hi - lo, 6.8 * 1000 / 10.8667, 50);

    settings.skeletons = false;
    const std::vector<ReadCell> outlines = read_grid_cells(font, "m01", r.image, r.markers, r.sheet, settings);
    EXPECT_EQ(indices(outlines), (std::vector<size_t>{0, 30, 60}));
    for (const ReadCell& c : outlines) {
      EXPECT_FALSE(c.layer.ink.has_value());
      ASSERT_FALSE(c.layer.contours.empty());
      for (const Contour& k : c.layer.contours) EXPECT_TRUE(k.closed);
    }
    // The ring is an outer contour and a hole.
    EXPECT_EQ(outlines[1].layer.contours.size(), 2u);
  }
}

// A sheet written with a 0.8 mm felt pen, scanned at 300 dpi: stems, and dots
// as wide as the pen or a little wider. The dots of i ! ä, the period and the
// colon come back drawn, each mark of the cell a piece of the glyph as tall as
// its ink, on a sheet of a 1000-unit face as on one of a 2048-unit face: the
// sheet's units per em never decide whether a dot is kept.
TEST(GridRead, EveryDotIsKeptWhateverTheUnitsPerEm) {
  struct Written {
    char32_t ch;
    std::size_t pieces;
  };
  const Written cases[] = {{U'i', 2}, {U'!', 2}, {U'ä', 3}, {U'.', 1}, {U':', 2}};
  const double pen = 0.8;
  for (double upm : {1000.0, 2048.0}) {
    SCOPED_TRACE(upm);
    Font font;
    font.info.upm = upm;
    for (auto& m : font.masters) {
      const double k = upm / 1000;
      m.ascender *= k, m.descender *= k, m.x_height *= k, m.cap_height *= k;
    }
    ReadSheet r;
    r.sheet = writing_grid_sheet(font, font.masters[0].id);
    const WritingGridSheet& s = r.sheet;
    auto cell_of = [&](char32_t ch) -> const GridCell& {
      for (const GridCell& c : s.cells)
        if (c.ch == ch) return c;
      return s.cells.front();
    };
    // Ink in sheet millimetres, and the height of each cell's ink.
    auto ink = [&](char32_t ch, double x, double y) {
      const GridCell& c = cell_of(ch);
      const double mid = (c.ix0 + c.ix1) / 2, d = 1.1 * pen;
      auto dot = [&](double cx, double cy) { return std::hypot(x - cx, y - cy) < d / 2; };
      auto stem = [&](double top, double bottom) { return std::abs(x - mid) < pen / 2 && y > top && y < c.base - bottom; };
      switch (ch) {
        case U'i': return stem(c.xline, 0) || dot(mid, c.xline - 1.5);
        case U'!': return stem(c.top + 1, 2.2) || dot(mid, c.base - d / 2);
        case U'ä': return stem(c.xline, 0) || dot(mid - 1.5, c.xline - 1.5) || dot(mid + 1.5, c.xline - 1.5);
        case U'.': return dot(mid, c.base - d / 2);
        default: return dot(mid, c.base - d / 2) || dot(mid, c.xline + d / 2);
      }
    };
    SheetPicture p;
    p.px_per_mm = 300 / 25.4;
    p.specks = 4000;
    p.ink = [&](double x, double y) {
      for (const Written& w : cases) {
        const GridCell& c = cell_of(w.ch);
        if (x >= c.ix0 && x < c.ix1 && y >= c.iy0 && y < c.iy1) return ink(w.ch, x, y);
      }
      return false;
    };
    r.image = draw_sheet(s, p);
    auto found = locate_grid_markers(r.image, Lang::Fr);
    ASSERT_TRUE(found.ok()) << found.error();
    GridReadSettings settings;
    settings.threshold = found->threshold;
    const std::vector<ReadCell> cells = read_grid_cells(font, "m01", r.image, *found, s, settings);
    ASSERT_EQ(cells.size(), std::size(cases));
    const double units_per_mm = (s.ascender - s.descender) / (s.cells[0].bottom - s.cells[0].top);
    for (const Written& w : cases) {
      const auto c = std::find_if(cells.begin(), cells.end(), [&](const ReadCell& k) { return k.ch == w.ch; });
      ASSERT_NE(c, cells.end());
      SCOPED_TRACE(c->name);
      EXPECT_EQ(c->dropped_marks, 0u);
      const Path drawn = layer_outline_path(c->layer);
      std::size_t pieces = 0;
      for (const PathElement& e : drawn.elements) pieces += e.verb == PathVerb::Move;
      EXPECT_EQ(pieces, w.pieces);
      double top = 1e9, bottom = -1e9;
      const GridCell& g = cell_of(w.ch);
      for (double y = g.iy0; y < g.iy1; y += 0.01)
        for (double x = g.ix0; x < g.ix1; x += 0.05)
          if (ink(w.ch, x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
      const auto box = path_bounds(drawn);
      ASSERT_TRUE(box);
      EXPECT_NEAR(box->y_max - box->y_min, (bottom - top) * units_per_mm, 0.15 * (bottom - top) * units_per_mm);
    }
  }
}

TEST(GridRead, BlankSheetAndResolutionClamp) {
  Font font;
  const WritingGridSheet sheet = writing_grid_sheet(font, "m01");
  const GreyScan blank = draw_sheet(sheet, SheetPicture{});
  const auto markers = locate_grid_markers(blank, Lang::Fr);
  ASSERT_TRUE(markers.ok()) << markers.error();
  EXPECT_TRUE(read_grid_cells(font, "m01", blank, *markers, sheet, {}).empty());
  GridMarkers m;
  for (auto [given, used] : {std::pair{2.0, 4.0}, {30.0, 12.0}, {7.5, 7.5}, {NAN, 4.0}}) {
    m.px_per_mm = given;
    EXPECT_EQ(grid_read_resolution(m), used) << given;
  }
}

TEST(GridRead, TraceLinePerWrittenCell) {
  Font font;
  const ReadSheet r = filled_sheet(font, 0);
  GridReadSettings settings;
  settings.threshold = r.markers.threshold;
  settings.skeletons = false;
  setenv("SKEL_TRACE", "1", 1);
  testing::internal::CaptureStderr();
  const auto cells = read_grid_cells(font, "m01", r.image, r.markers, r.sheet, settings);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("SKEL_TRACE");
  EXPECT_NE(err.find("case 0 A : 1 tache(s), boîte "), std::string::npos) << err;
  EXPECT_NE(err.find("case 30 e : 1 tache(s)"), std::string::npos) << err;
  EXPECT_NE(err.find(", 0 trait(s) : \n"), std::string::npos) << err;
  EXPECT_EQ(err.find("case 50"), std::string::npos) << err;
}

ReadCell drawn_cell(const char* name, char32_t ch, double width) {
  ReadCell c;
  c.name = name;
  c.ch = ch;
  c.layer.width = width;
  Contour k;
  k.closed = true;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}}) {
    Node n;
    n.x = x;
    n.y = y;
    k.nodes.push_back(n);
  }
  c.layer.contours.push_back(k);
  ScanImage picture;
  picture.png = {1, 2, 3};
  c.image = picture;
  return c;
}

TEST(GridWrite, DirectPlacement) {
  Font font;
  Glyph a = new_glyph("A", 'A');
  Layer base;
  base.width = 600;
  base.components.push_back(new_component_at("B", 0, 0));
  base.anchors.push_back({});
  a.layers.emplace("m01", base);
  insert_glyph(font, a);
  Glyph b = new_glyph("B", 'B');
  b.layers.clear();
  b.layers.emplace("other", Layer{});
  font.glyphs.push_back(b);
  reindex_glyphs(font);

  for (int round = 0; round < 2; ++round) {
    std::vector<ReadCell> cells = {drawn_cell("A", 'A', 420), drawn_cell("B", 'B', 380), drawn_cell("eacute", U'é', 500)};
    EXPECT_EQ(write_grid_glyphs(font, std::move(cells), "m01", true).written, 3u);
  }
  const Layer& la = glyph_by_name(font, "A")->layers.at("m01");
  EXPECT_TRUE(la.components.empty());
  EXPECT_EQ(la.anchors.size(), 1u);
  EXPECT_EQ(la.width, 420);
  EXPECT_EQ(la.contours.size(), 1u);
  const Glyph* gb = glyph_by_name(font, "B");
  ASSERT_TRUE(gb->layers.count("m01"));
  EXPECT_EQ(gb->layers.at("m01").width, 380);
  EXPECT_TRUE(gb->layers.count("other"));
  const Glyph* ge = glyph_by_name(font, "eacute");
  ASSERT_NE(ge, nullptr);
  EXPECT_EQ(ge->unicodes, (std::vector<std::uint32_t>{U'é'}));
  // Two writes leave one scan entry a glyph, with the cell's width and picture.
  EXPECT_EQ(font.scans.size(), 3u);
  for (const ScanGlyph& s : font.scans) {
    EXPECT_TRUE(s.layer.contours.empty());
    EXPECT_TRUE(s.image.has_value());
  }
}

// A cell whose ink traced to no outline (a hairline at a low resolution)
// leaves its glyph as drawn and is named, where the others are written.
TEST(GridWrite, AnUntracedCellKeepsItsGlyph) {
  Font font;
  for (auto [name, ch] : {std::pair{"I", U'I'}, {"l", U'l'}}) {
    Glyph g = new_glyph(name, std::uint32_t(ch));
    Layer drawn = drawn_cell(name, ch, 250).layer;
    g.layers.emplace("m01", drawn);
    insert_glyph(font, g);
  }
  reindex_glyphs(font);
  ReadCell untraced = drawn_cell("I", 'I', 90);
  untraced.layer.contours.clear();
  const GridWrite w = write_grid_glyphs(font, {untraced, drawn_cell("l", 'l', 300)}, "m01", true);
  EXPECT_EQ(w.written, 1u);
  EXPECT_EQ(w.untraced, std::vector<std::string>{"I"});
  const Layer& i = glyph_by_name(font, "I")->layers.at("m01");
  EXPECT_EQ(i.contours.size(), 1u);
  EXPECT_EQ(i.width, 250);
  EXPECT_EQ(glyph_by_name(font, "l")->layers.at("m01").width, 300);
  EXPECT_EQ(font.scans.size(), 1u);
}

TEST(GridWrite, GhostPlacementKeepsOutlines) {
  Font font;
  Glyph a = new_glyph("A", 'A');
  Layer base;
  base.width = 600;
  a.layers.emplace("m01", base);
  insert_glyph(font, a);
  reindex_glyphs(font);
  EXPECT_EQ(write_grid_glyphs(font, {drawn_cell("A", 'A', 420)}, "m01", false).written, 1u);
  const Layer& la = glyph_by_name(font, "A")->layers.at("m01");
  EXPECT_EQ(la.width, 600);
  EXPECT_TRUE(la.contours.empty());
  ASSERT_EQ(font.scans.size(), 1u);
  EXPECT_EQ(font.scans[0].layer.contours.size(), 1u);
}

}  // namespace
}  // namespace quillora
