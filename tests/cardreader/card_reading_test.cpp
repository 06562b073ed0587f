// Whole specimen cards drawn by FreeType, read back with and without their
// text: statuses, kinds, placements, names, cuts, and each glyph's outline
// rasterised back onto the page against the letter FreeType drew.
#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "card_failure_print.h"
#include "cardreader/card_page.h"
#include "core/cardreader/card_reading.h"
#include "core/cardreader/card_text.h"
#include "core/cardreader/report.h"
#include "core/glyphdata/glyph_names.h"
#include "core/scan/deskew.h"
#include "core/scan/ink_segment.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

using namespace testing_pages;

Result<CardReading, CardReadError> read_card(const GreyScan& scan, const std::string& text, const SpecimenProgress& progress = {}) {
  return read_specimen_card(card_png(scan), text, CardMetadata{"Carte", "", "", "", ""}, VecParams{}, progress, Lang::Fr);
}

// The contour flattened to a polygon (cubic and quadratic pieces sampled).
std::vector<Point> flatten(const Contour& c) {
  std::vector<Point> out;
  const std::size_t n = c.nodes.size();
  std::size_t start = 0;
  while (start < n && !is_on_curve(c.nodes[start].kind)) ++start;
  if (start == n) return out;
  Point last{c.nodes[start].x, c.nodes[start].y};
  out.push_back(last);
  std::vector<Point> offs;
  for (std::size_t k = 1; k <= n; ++k) {
    const Node& node = c.nodes[(start + k) % n];
    const Point p{node.x, node.y};
    if (!is_on_curve(node.kind)) {
      offs.push_back(p);
      continue;
    }
    for (int s = 1; s <= 12; ++s) {
      const double t = s / 12.0, u = 1 - t;
      Point q = p;
      if (offs.size() == 2)
        q = {u * u * u * last.x + 3 * u * u * t * offs[0].x + 3 * u * t * t * offs[1].x + t * t * t * p.x,
             u * u * u * last.y + 3 * u * u * t * offs[0].y + 3 * u * t * t * offs[1].y + t * t * t * p.y};
      else if (offs.size() == 1)
        q = {u * u * last.x + 2 * u * t * offs[0].x + t * t * p.x, u * u * last.y + 2 * u * t * offs[0].y + t * t * p.y};
      else if (s < 12)
        continue;
      out.push_back(q);
    }
    offs.clear();
    last = p;
  }
  return out;
}

// Non-zero winding of the polygons at a point.
bool inside(const std::vector<std::vector<Point>>& polys, Point p) {
  int wind = 0;
  for (const auto& poly : polys)
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const Point a = poly[i], b = poly[(i + 1) % poly.size()];
      if ((a.y <= p.y) != (b.y <= p.y)) {
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) wind += b.y > a.y ? 1 : -1;
      }
    }
  return wind != 0;
}

struct CardCheck {
  double named_share = 0;
  double worst_iou = 1;
  double worst_cut = 1;
  std::string worst;
};

// For each drawn character of the large lines: whether a sign covering its
// centre carries its name, and (with `iou`) how well that glyph's outline,
// put back on the page through its scan piece's placement, covers FreeType's ink.
CardCheck check_card(const DrawnCard& card, const CardReading& r, bool iou) {
  CardCheck out;
  // FreeType's letter at the ink level the reader found on the page.
  const int level = 255 - int(otsu_threshold(card.page.scan));
  std::size_t total = 0, right = 0;
  for (const DrawnChar& d : card.page.chars) {
    if (d.line < card.first_large_line || d.line >= card.first_large_line + 3) continue;
    ++total;
    const double cx = (d.x0 + d.x1) / 2.0, cy = (d.y0 + d.y1) / 2.0;
    const std::string text = unicode::utf32_to_utf8(std::u32string(1, d.ch));
    for (const SpecimenLine& line : r.reading.lines)
      for (const SignName& n : line.named) {
        const SpecimenSign& s = line.signs[n.sign];
        if (n.text != text || cx < s.x0 || cx > s.x1 || cy < s.y0 || cy > s.y1) continue;
        ++right;
        if (!iou) continue;
        const ScanGlyph* glyph = nullptr;
        for (const auto& g : r.vectorised.glyphs)
          if (g.first.name == n.glyph) glyph = &g.first;
        if (!glyph || !glyph->image) continue;
        // The crop of the scan piece, as the vectoriser cut it.
        const std::uint32_t h = s.y1 - s.y0, m = h / 8 < 5 ? 4 : h / 8;
        const double left = s.x0 >= m ? s.x0 - m : 0, top = s.y0 >= m ? s.y0 - m : 0;
        const ScanImage& im = *glyph->image;
        std::vector<std::vector<Point>> polys;
        for (const Contour& c : glyph->layer.contours) polys.push_back(flatten(c));
        std::size_t both = 0, either = 0;
        for (std::int64_t y = std::int64_t(s.y0) - 3; y < std::int64_t(s.y1) + 3; ++y)
          for (std::int64_t x = std::int64_t(s.x0) - 3; x < std::int64_t(s.x1) + 3; ++x) {
            const Point gp{im.x + (double(x) + 0.5 - left) * im.scale, im.y - (double(y) + 0.5 - top) * im.scale};
            const bool outline = inside(polys, gp);
            const std::int64_t k = x - d.left, row = y - d.top;
            const bool ink = k >= 0 && row >= 0 && k < d.width && row < d.rows &&
                             d.coverage[std::size_t(row) * d.width + std::size_t(k)] >= level;
            both += outline && ink;
            either += outline || ink;
          }
        const double score = either ? double(both) / double(either) : 1.0;
        if (std::getenv("CARD_IOU")) std::fprintf(stderr, "%s %.3f\n", text.c_str(), score);
        if (text == "r" || text == "s") {  // the pair set touching, cut in two
          out.worst_cut = std::min(out.worst_cut, score);
          continue;
        }
        if (score < out.worst_iou) out.worst_iou = score, out.worst = text;
      }
  }
  out.named_share = total ? double(right) / double(total) : 0;
  return out;
}

// The names given to signs that hold a drawn character of another name
// (or none) and that the reading did not mark as to be checked.
std::vector<std::string> wrong_and_unflagged(const DrawnCard& card, const CardReading& r) {
  std::vector<std::string> out;
  for (const SpecimenLine& line : r.reading.lines)
    for (const SignName& n : line.named) {
      const SpecimenSign& s = line.signs[n.sign];
      std::string truth;
      for (const DrawnChar& d : card.page.chars) {
        const double cx = (d.x0 + d.x1) / 2.0, cy = (d.y0 + d.y1) / 2.0;
        if (cx >= s.x0 && cx <= s.x1 && cy >= s.y0 && cy <= s.y1) truth = unicode::utf32_to_utf8(std::u32string(1, d.ch));
      }
      if (truth != n.text && !n.doubtful) out.push_back(n.text + " (" + truth + ")");
    }
  return out;
}

struct CardCase {
  const char* name;
  const char* font;
  bool a4;
  bool rough;  // rotated 0.5°, grey noise and a blur
};

// The case by its name in test listings.
void PrintTo(const CardCase& c, std::ostream* out) { *out << c.name; }

class RenderedCards : public ::testing::TestWithParam<CardCase> {};

TEST_P(RenderedCards, ReadWithAndWithoutText) {
  const CardCase& c = GetParam();
  if (!font_present(c.font)) GTEST_SKIP() << c.font << " is not installed";
  DrawnCard card = draw_card({.font = c.font, .a4 = c.a4});
  if (c.rough) {
    rotate_page(card.page, 0.5);
    add_grey_noise(card.page.scan, 8, 7);
    blur_page(card.page.scan);
  }
  auto with_text = read_card(card.page.scan, card.text);
  ASSERT_TRUE(with_text.ok()) << with_text.error();
  const JsonValue report = specimen_report_json(with_text->reading, with_text->vectorised);
  const auto& top = std::get<JsonValue::Object>(report.data);
  // Every card sets "rs" touching (and blurred, the serifs of Noto Serif's
  // capitals touch too): the pair is cut, each half named on its own ink
  // whether or not its width vouches for it, and the card is "complet"
  // only when nothing at all is listed.
  const bool serifs_touch = c.rough && c.font == kNotoSerif;
  std::set<std::string> to_check;
  for (const JsonValue& v : std::get<JsonValue::Array>(top.at("a_verifier").data))
    to_check.insert(std::get<std::string>(v.data));
  EXPECT_EQ(std::get<std::string>(top.at("statut").data) == "complet", to_check.empty()) << to_check.size();
  EXPECT_EQ(wrong_and_unflagged(card, *with_text), std::vector<std::string>{});
  ASSERT_EQ(with_text->reading.lines.size(), 3u);
  for (std::size_t l = 0; l < 3; ++l) {
    const SpecimenLine& line = with_text->reading.lines[l];
    ASSERT_TRUE(line.alignment) << l;
    EXPECT_EQ(line.alignment->text_line, l);
    EXPECT_EQ(line.kind, SpecimenLineKind::Transcribed);
  }
  EXPECT_GE(with_text->reading.coupes, 1u);
  EXPECT_TRUE(with_text->reading.lignes_du_texte_non_placees.empty());
  const CardCheck check = check_card(card, *with_text, !c.rough);
  if (std::getenv("CARD_DUMP")) {
    std::fprintf(stderr, "%s", specimen_report_text(report).c_str());
    for (const auto& l : with_text->reading.lines) {
      std::fprintf(stderr, "%zu:", l.signs.size());
      for (const auto& n : l.named) std::fprintf(stderr, " %s@%u-%u", n.text.c_str(), l.signs[n.sign].x0, l.signs[n.sign].x1);
      std::fprintf(stderr, "\n");
    }
  }
  EXPECT_GE(check.named_share, serifs_touch ? 0.75 : 0.98);
  if (!c.rough) {
    // Letters of 16 pt on A5 are about 50 pixels high: their thin strokes
    // lose a little more to the fit than the 22 pt letters of A4. The fit
    // keeps within half a pixel of the traced edge with the fewest nodes,
    // and its straight pieces lie on the pixel edges they follow (a stem
    // laid halfway across the step where its serif's bracket leaves it
    // cost a thin j or ö a few hundredths of its overlap).
    EXPECT_GE(check.worst_iou, c.a4 ? 0.90 : 0.85) << "worst: " << check.worst;
    // The cut follows the thinnest crossing, not FreeType's own boundary.
    EXPECT_GE(check.worst_cut, 0.75);
  }

  auto without = read_card(card.page.scan, "");
  ASSERT_TRUE(without.ok()) << without.error();
  std::vector<SpecimenLineKind> kinds;
  for (const SpecimenLine& line : without->reading.lines) kinds.push_back(line.kind);
  EXPECT_EQ(kinds, (std::vector<SpecimenLineKind>{SpecimenLineKind::Capitals, SpecimenLineKind::Lowercase,
                                                  SpecimenLineKind::FiguresAndSigns}));
  EXPECT_GE(without->reading.coupes, 1u);
  // The touching r and s were cut and both named.
  std::string lower;
  for (const SignName& n : without->reading.lines[1].named) lower += n.text;
  EXPECT_EQ(lower, "abcdefghijklmnopqrstuvwxyz\u00E4\u00F6\u00FC");
}

INSTANTIATE_TEST_SUITE_P(Cards, RenderedCards,
                         ::testing::Values(CardCase{"DejaVuA5", kDejaVuSans, false, false},
                                           CardCase{"DejaVuA4", kDejaVuSans, true, false},
                                           CardCase{"NotoSerifA5", kNotoSerif, false, false},
                                           CardCase{"NotoSerifA4", kNotoSerif, true, false},
                                           CardCase{"DejaVuA5Rough", kDejaVuSans, false, true},
                                           CardCase{"DejaVuA4Rough", kDejaVuSans, true, true},
                                           CardCase{"NotoSerifA5Rough", kNotoSerif, false, true},
                                           CardCase{"NotoSerifA4Rough", kNotoSerif, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pages at 150 and 300 dpi, straight and turned by up to 4°: the reader finds
// the lines (the 16 pt lines at 150 dpi only at half scale) and, the page
// turned straight, names the drawn characters where they were drawn; what it
// names wrong it marks to be checked.
TEST(CardReading, ReadsLowResolutionAndSkewedPages) {
  struct Case {
    const char* font;
    double dpi, degrees, share;
  };
  // Noto Serif's serifs nearly touch at 150 dpi: a turned page joins a few
  // pairs and shifts their names.
  const Case cases[] = {{kDejaVuSans, 150, 0, 1.0},   {kDejaVuSans, 150, 1.5, 1.0}, {kDejaVuSans, 150, -4, 1.0},
                        {kDejaVuSans, 300, 1.5, 1.0}, {kDejaVuSans, 300, 4, 1.0},   {kNotoSerif, 150, 0, 1.0},
                        {kNotoSerif, 150, 1.5, 0.85}, {kNotoSerif, 300, -1.5, 1.0}, {kNotoSerif, 300, 4, 1.0}};
  for (const Case& c : cases) {
    if (!font_present(c.font)) continue;
    SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.dpi) + " dpi " + std::to_string(c.degrees) + "°");
    const DrawnCard straight = draw_card({.font = c.font, .dpi = c.dpi});
    DrawnCard card = straight;
    if (c.degrees != 0) rotate_page(card.page, c.degrees);
    EXPECT_NEAR(estimate_skew_degrees(card.page.scan), c.degrees, 0.1);
    auto r = read_card(card.page.scan, card.text);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->reading.lines.size(), 3u);
    EXPECT_GE(check_card(straight, *r, false).named_share, c.share);
    // Every name given wrong is marked to be checked, and then the card is not "complet".
    EXPECT_EQ(wrong_and_unflagged(straight, *r), std::vector<std::string>{});
    if (c.share < 1.0) { EXPECT_NE(judge_specimen_reading(r->reading, &r->vectorised).status, "complet"); }
  }
}

TEST(CardReading, TracesTheTextMatchingWithoutChangingTheReading) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const DrawnCard card = draw_card({});
  auto quiet = read_card(card.page.scan, card.text);
  ASSERT_TRUE(quiet.ok());
  ::setenv("FICHE_DEBUG", "1", 1);
  ::testing::internal::CaptureStderr();
  auto traced = read_card(card.page.scan, card.text);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ::unsetenv("FICHE_DEBUG");
  ASSERT_TRUE(traced.ok());
  EXPECT_NE(err.find("appariement texte 0 : 0("), std::string::npos) << err;
  EXPECT_NE(err.find("appariement texte 2 :"), std::string::npos);
  EXPECT_NE(err.find("  pas [One, "), std::string::npos);
  EXPECT_NE(err.find("ligne 0 : 26 signes, 26 nomm\u00E9s, grands "), std::string::npos);
  EXPECT_EQ(specimen_report_text(specimen_report_json(quiet->reading, quiet->vectorised)),
            specimen_report_text(specimen_report_json(traced->reading, traced->vectorised)));
}

TEST(CardReading, Errors) {
  const GreyScan narrow{std::vector<std::uint8_t>(7 * 200, 255), 7, 200, false};
  auto r = read_card(narrow, "");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, CardFailure::Image);
  EXPECT_EQ(r.error().detail, "image trop petite");
  const GreyScan blank{std::vector<std::uint8_t>(300 * 300, 255), 300, 300, false};
  r = read_card(blank, "ABC");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, CardFailure::NoCharacterLine);
  EXPECT_EQ(card_failure_text(r.error(), Lang::En), "no line of characters found");
  const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  auto j = read_specimen_card(junk, "", {}, {}, {}, Lang::Fr);
  EXPECT_FALSE(j.ok());
  if (!font_present(kDejaVuSans)) return;
  const DrawnCard card = draw_card({});
  std::uint64_t calls = 0;
  r = read_card(card.page.scan, card.text, [&](std::uint64_t done, std::uint64_t) {
    ++calls;
    return done < 1;
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, CardFailure::Interrupted);
  EXPECT_EQ(calls, 1u);
}

}  // namespace
}  // namespace quillora
