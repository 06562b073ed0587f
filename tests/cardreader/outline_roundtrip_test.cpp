// The program's card of a sans, a serif and a script face, printed at 150
// and 300 dpi and read back: every glyph's outline is compared with the one
// that printed it, at the card's scale. Its nodes (at most 1.5 times the
// printed ones), its curves (where the printed glyph is drawn in curves the
// read one is too), its shape (the symmetric Hausdorff distance and the area)
// and its spacing (advance and left sidebearing, negative ones included).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "card_failure_print.h"
#include "core/model/outline.h"
#include "core/outline/fair.h"
#include "core/outline/path.h"
#include "core/outline/point_ops.h"
#include "printed_card.h"

namespace quillora {
namespace {

using namespace testing_pages;
using namespace point_ops;

// A printed glyph in font units: its outline, its on-curve points (those
// the font stores, implied ones of two quadratic controls not counted), its
// share of curved pieces, its advance and left sidebearing.
struct PrintedGlyph {
  Path outline;
  std::size_t nodes = 0, pieces = 0, curves = 0;
  double advance = 0, lsb = 0, area = 0;
};

struct Decomposed {
  Path path;
  std::size_t pieces = 0, curves = 0;
  Point at;
};

Point ft_point(const FT_Vector* v) { return {double(v->x), double(v->y)}; }

std::optional<PrintedGlyph> printed_glyph(FT_Face face, const std::u32string& unit) {
  const FT_UInt index = printed_glyph_index(face, unit);
  if (!index || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) return std::nullopt;
  const FT_Outline& o = face->glyph->outline;
  if (o.n_points == 0) return std::nullopt;
  PrintedGlyph g;
  for (int i = 0; i < o.n_points; ++i) g.nodes += (FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON);
  Decomposed d;
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* u) {
    auto* d = static_cast<Decomposed*>(u);
    if (!d->path.elements.empty()) d->path.close();
    d->path.move_to(d->at = ft_point(to));
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* u) {
    auto* d = static_cast<Decomposed*>(u);
    d->path.line_to(d->at = ft_point(to));
    ++d->pieces;
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
    auto* d = static_cast<Decomposed*>(u);
    const Point q = ft_point(c), e = ft_point(to);
    d->path.cubic_to(d->at + (q - d->at) * (2.0 / 3), e + (q - e) * (2.0 / 3), e);
    d->at = e;
    ++d->pieces, ++d->curves;
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* u) {
    auto* d = static_cast<Decomposed*>(u);
    d->path.cubic_to(ft_point(a), ft_point(b), d->at = ft_point(to));
    ++d->pieces, ++d->curves;
    return 0;
  };
  FT_Outline copy = o;
  if (FT_Outline_Decompose(&copy, &funcs, &d) != 0) return std::nullopt;
  d.path.close();
  g.outline = std::move(d.path);
  g.pieces = d.pieces, g.curves = d.curves;
  g.advance = double(face->glyph->metrics.horiAdvance);
  FT_BBox box;
  FT_Outline_Get_CBox(&copy, &box);
  g.lsb = double(box.xMin);
  return g;
}

Path scaled(const Path& p, double s, Point shift) {
  Path out = p;
  for (PathElement& e : out.elements)
    for (int i = 0; i < verb_point_count(e.verb); ++i) e.pt(i) = e.pt(i) * s + shift;
  return out;
}

struct GlyphFigures {
  std::string name;
  double node_ratio = 0;    // read on-curve nodes over printed
  double printed_curves = 0, read_curves = 0;  // shares of curved pieces
  double hausdorff_px = 0;  // boxes' centres aligned, in scan pixels
  double area_ratio = 0;
  double advance_px = 0, lsb_px = 0;  // read minus printed, in scan pixels
  double printed_lsb = 0, printed_rsb = 0;  // font units of the printed font
  double read_lsb = 0, read_rsb = 0;        // the read ones, at the printed font's scale
  double handles_out_px = 0;  // how far the read nodes' box stands out of the read outline's, in scan pixels
};

struct CardFigures {
  std::vector<GlyphFigures> glyphs;
  double pixel = 0;  // read units per scan pixel
};

CardFigures read_back(const char* font_path, double dpi) {
  CardFigures out;
  const auto card = print_card_front(font_path, dpi);
  if (!card) return out;
  // The settings the specimen window and the card batch start with.
  const VecParams clean{VectorizeEngine::Precise, 0, 0, 0, 1.1, 33, 0};
  auto reading = read_specimen_card(card_png(card->scan), card->transcription, CardMetadata{"Carte", "", "", "", ""},
                                    clean, {}, Lang::Fr);
  if (!reading) return out;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, font_path, 0, &face) != 0) return out;
  std::map<std::string, const ScanGlyph*> read;
  for (const auto& [g, code] : reading->vectorised.glyphs) read.emplace(g.name, &g);
  struct Pair {
    std::string name;
    PrintedGlyph printed;
    const ScanGlyph* got;
  };
  std::vector<Pair> pairs;
  for (const std::string& line : card_text_lines(card->transcription))
    for (const std::string& u : card_line_units(line)) {
      const std::u32string chars = unicode::utf8_to_utf32(u);
      std::string name;
      for (std::size_t i = 0; i < chars.size(); ++i)
        name += (i ? "_" : "") + glyph_name_for_char(std::uint32_t(chars[i]));
      const auto it = read.find(name);
      if (it == read.end()) continue;
      auto printed = printed_glyph(face, chars);
      if (printed) pairs.push_back({name, std::move(*printed), it->second});
    }
  // The scale the card came back at: the median of read over printed heights.
  std::vector<double> ratios;
  for (const Pair& p : pairs) {
    const GlyphBox got = read_glyph_box(*p.got);
    const Rect box = path_bounds(p.printed.outline).value_or(Rect{});
    if (box.y_max - box.y_min > 0 && got.height() > 0) ratios.push_back(got.height() / (box.y_max - box.y_min));
  }
  std::sort(ratios.begin(), ratios.end());
  const double s = ratios.empty() ? 1 : ratios[ratios.size() / 2];
  out.pixel = reading->vectorised.scale;
  for (const Pair& p : pairs) {
    GlyphFigures f;
    f.name = p.name;
    Path got;
    std::size_t nodes = 0, pieces = 0, curves = 0;
    for (const Contour& c : p.got->layer.contours) {
      append_contour_path(c, got);
      for (const Node& n : c.nodes) nodes += is_on_curve(n.kind);
      for (const Segment& seg : contour_segments(c)) ++pieces, curves += seg.kind != SegmentKind::Line;
    }
    f.node_ratio = double(nodes) / double(std::max<std::size_t>(p.printed.nodes, 1));
    f.printed_curves = double(p.printed.curves) / double(std::max<std::size_t>(p.printed.pieces, 1));
    f.read_curves = double(curves) / double(std::max<std::size_t>(pieces, 1));
    const Rect pb = path_bounds(p.printed.outline).value_or(Rect{}), gb = path_bounds(got).value_or(Rect{});
    const Point shift{(gb.x_min + gb.x_max) / 2 - s * (pb.x_min + pb.x_max) / 2, (gb.y_min + gb.y_max) / 2 - s * (pb.y_min + pb.y_max) / 2};
    const Path printed = scaled(p.printed.outline, s, shift);
    f.hausdorff_px = path_deviation(got, printed) / out.pixel;
    f.area_ratio = std::fabs(path_area(got)) / std::max(std::fabs(path_area(printed)), 1.0);
    f.advance_px = (p.got->layer.width - s * p.printed.advance) / out.pixel;
    f.lsb_px = (gb.x_min - s * p.printed.lsb) / out.pixel;
    f.printed_lsb = p.printed.lsb;
    f.printed_rsb = p.printed.advance - pb.x_max;
    f.read_lsb = gb.x_min / s;
    f.read_rsb = (p.got->layer.width - gb.x_max) / s;
    const GlyphBox nb = read_glyph_box(*p.got);
    f.handles_out_px = std::max({gb.x_min - nb.x0, nb.x1 - gb.x_max, gb.y_min - nb.y0, nb.y1 - gb.y_max}) / out.pixel;
    out.glyphs.push_back(f);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return out;
}

std::string figures_text(const char* font, double dpi, const CardFigures& c) {
  std::vector<double> nodes, curve_gap, haus, adv, lsb;
  std::string s;
  for (const GlyphFigures& g : c.glyphs) {
    nodes.push_back(g.node_ratio);
    haus.push_back(g.hausdorff_px);
    adv.push_back(std::fabs(g.advance_px));
    lsb.push_back(std::fabs(g.lsb_px));
    char buf[220];
    std::snprintf(buf, sizeof buf, "  %-10s nodes %.2f curves %.2f/%.2f haus %.2f px area %.3f adv %+.1f lsb %+.1f px; sb %.0f %.0f / %.0f %.0f; handles out %.1f px\n",
                  g.name.c_str(), g.node_ratio, g.read_curves, g.printed_curves, g.hausdorff_px, g.area_ratio,
                  g.advance_px, g.lsb_px, g.read_lsb, g.read_rsb, g.printed_lsb, g.printed_rsb, g.handles_out_px);
    s += buf;
  }
  auto summary = [](std::vector<double> v) {
    if (v.empty()) return std::string("-");
    std::sort(v.begin(), v.end());
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.2f / %.2f / %.2f", v.front(), v[v.size() / 2], v.back());
    return std::string(buf);
  };
  std::size_t many = 0, flat = 0, bent = 0;
  for (const GlyphFigures& g : c.glyphs) {
    many += g.node_ratio > 1.5;
    flat += g.printed_curves >= 0.3 && g.read_curves < 0.5 * g.printed_curves;
    bent += g.printed_curves == 0 && g.read_curves > 0.3;
  }
  char head[500];
  std::snprintf(head, sizeof head, "%s at %.0f dpi: %zu glyphs (%zu many nodes, %zu flat, %zu bent); nodes %s; Hausdorff px %s; |adv| px %s; |lsb| px %s\n",
                font, dpi, c.glyphs.size(), many, flat, bent, summary(nodes).c_str(), summary(haus).c_str(), summary(adv).c_str(),
                summary(lsb).c_str());
  return head + s;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

const GlyphFigures* figures_of(const CardFigures& c, const std::string& name) {
  for (const GlyphFigures& g : c.glyphs)
    if (g.name == name) return &g;
  return nullptr;
}

TEST(OutlineRoundTrip, ReadOutlinesFollowThePrintedFont) {
  const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const char* script = "/usr/share/fonts/truetype/lyx/rsfs10.ttf";
  std::size_t read = 0;
  for (const char* font : {sans, kDejaVuSerif, script}) {
    if (!font_present(font)) {
      std::printf("%s is not installed: its card is not read\n", font);
      continue;
    }
    for (double dpi : {150.0, 300.0}) {
      SCOPED_TRACE(std::string(font) + " at " + std::to_string(int(dpi)) + " dpi");
      const CardFigures c = read_back(font, dpi);
      ASSERT_FALSE(c.glyphs.empty());
      ++read;
      const std::string table = figures_text(font, dpi, c);
      std::fputs(table.substr(0, table.find('\n') + 1).c_str(), stdout);
      // A node at every extreme: no handle stands out of the outline it
      // draws by more than a pixel and a half (a font's box is taken from
      // its points; the sans 9's bowl once came back as one cubic from its
      // top to its foot, its handles 7.7 pixels past its side).
      for (const GlyphFigures& g : c.glyphs) EXPECT_LE(g.handles_out_px, 1.5) << g.name;
      // The script face: every capital comes back under its name, in its
      // shape, its outline in curves with no more nodes than printed. Its
      // spacing is shown only: where each swash reaches over its
      // neighbour, the ink tells no advance (an A printed 988 units wide
      // advances 822).
      if (font == script) {
        EXPECT_EQ(c.glyphs.size(), 26u) << table;
        std::size_t curved = 0, flat = 0;
        std::vector<double> haus, area;
        for (const GlyphFigures& g : c.glyphs) {
          EXPECT_LE(g.node_ratio, 1.5) << g.name;
          if (g.printed_curves >= 0.3) curved += 1, flat += g.read_curves < 0.5 * g.printed_curves;
          haus.push_back(g.hausdorff_px), area.push_back(g.area_ratio);
        }
        EXPECT_LE(double(flat), 0.2 * double(curved)) << table;
        EXPECT_LE(median(haus), 2.0) << table;
        EXPECT_NEAR(median(area), 1.0, 0.08) << table;
        continue;
      }
      std::size_t many = 0, curved = 0, flat = 0, off_area = 0;
      std::vector<double> haus, area, adv, lsb;
      for (const GlyphFigures& g : c.glyphs) {
        // The serif 0 at 300 dpi, whose oval's staircases read as short
        // lines, comes back with 17 nodes for 8, a node at each extreme.
        EXPECT_LE(g.node_ratio, 2.2) << g.name;
        many += g.node_ratio > 1.5;
        if (g.printed_curves >= 0.3) curved += 1, flat += g.read_curves < 0.5 * g.printed_curves;
        haus.push_back(g.hausdorff_px), area.push_back(g.area_ratio);
        off_area += std::fabs(g.area_ratio - 1) > 0.15;
        adv.push_back(std::fabs(g.advance_px)), lsb.push_back(std::fabs(g.lsb_px));
      }
      const double n = double(c.glyphs.size());
      // Nodes: at most 1.5 times the printed glyph's for nearly every glyph.
      EXPECT_LE(double(many), 0.05 * n) << table;
      // Curves where the print has curves: a glyph drawn in curves comes
      // back mostly in curves.
      EXPECT_LE(double(flat), 0.3 * double(curved)) << table;
      // Shape and size at the card's scale.
      EXPECT_LE(median(haus), 1.6) << table;
      EXPECT_NEAR(median(area), 1.0, 0.03) << table;
      EXPECT_LE(double(off_area), 0.12 * n) << table;
      // Spacing: advance and left side bearing within a pixel or two.
      EXPECT_LE(median(adv), 2.0) << table;
      EXPECT_LE(median(lsb), 1.5) << table;
      // No word space in an advance: z and ff end their words, 0 and &
      // stand before and after a space.
      for (const char* name : {"z", "f_f", "zero", "ampersand"})
        if (const GlyphFigures* g = figures_of(c, name)) { EXPECT_LE(std::fabs(g->advance_px), 6.0) << name << "\n" << table; }
      // Ink beyond the advance stays beyond it: the tail of j on the left,
      // the arch of the second f of ff on the right.
      if (const GlyphFigures* g = figures_of(c, "j"); g && g->printed_lsb < 0) { EXPECT_LT(g->read_lsb, 0) << table; }
      if (const GlyphFigures* g = figures_of(c, "f_f"); g && g->printed_rsb < 0) { EXPECT_LE(g->read_rsb, 0) << table; }
    }
  }
  if (read == 0) GTEST_SKIP() << "neither DejaVu nor the script face is installed";
}

}  // namespace
}  // namespace quillora
