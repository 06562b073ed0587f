#pragma once
// The program's own specimen card of an installed font, printed by the card
// front and rendered at a resolution as a scanner would give it, and the
// scoring of a reading of it against the font that printed it: a glyph is
// right when it came back under its name with the contour count of the
// printed glyph's ink (overlapping contours united), a box within 12 % (and 2.5 scan pixels) of the printed box, at the
// scale the whole card came back at, and its foot where the printed glyph's
// stands against the baseline: within 1 % of the cap height and two scan
// pixels (the threshold rounds each edge of a sign and of its line's feet to
// a pixel; a round or pointed foot of a resampled page can land a pixel
// further). Shared by the card reader's tests
// and the card reading benchmark.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "../support/jpeg_file.h"
#include "../support/rendered_page.h"
#include "card_page.h"
#include "core/binary/loaded_font.h"
#include "core/binary/shaping.h"
#include "core/cardreader/card_reading.h"
#include "core/cardreader/card_text.h"
#include "core/cardreader/report.h"
#include "core/glyphdata/glyph_names.h"
#include "core/poster/png_output.h"
#include "core/scan/mask_topology.h"
#include "core/scan/scan_image.h"
#include "core/specimen/specimen_card.h"
#include "core/specimen/specimen_page.h"
#include "core/unicode/unicode.h"

namespace quillora::testing_pages {

inline const char* kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
// A formal script of capitals only (Debian fonts-lyx).
inline const char* kRsfsScript = "/usr/share/fonts/truetype/lyx/rsfs10.ttf";

struct PrintedCard {
  GreyScan scan;              // the front, black on white
  std::string transcription;  // what the card printer writes beside its PDF
};

// The layout font of the font file at `path`; nothing when it cannot be read.
inline std::optional<LayoutFont> printed_font(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto loaded = load_binary_font(std::move(bytes), Lang::Fr);
  if (!loaded) return std::nullopt;
  return text_layout_ops(std::make_shared<const LoadedFont>(std::move(loaded).value()));
}

inline CardFacts printed_facts(const char* path, const LayoutFont& font) {
  CardFacts facts;
  facts.family = std::filesystem::path(path).stem().string();
  facts.style = "Regular";
  facts.master_id = "m01";
  facts.version = "1.000";
  facts.units_per_em = font.units_per_em();
  facts.features = {"kern", "liga"};
  return facts;
}

// The poster at `dpi`, black on white; nothing when it cannot be drawn.
inline std::optional<GreyScan> printed_scan(const Poster& poster, const LayoutFont& font, double dpi) {
  auto image = render_poster_image(poster, font, dpi, Lang::Fr);
  if (!image) return std::nullopt;
  GreyScan scan;
  scan.width = image->width;
  scan.height = image->height;
  scan.pixels.resize(std::size_t(image->width) * image->height);
  for (std::size_t i = 0; i < scan.pixels.size(); ++i) {
    const std::uint8_t* p = &image->rgba[4 * i];
    const double lum = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2], alpha = p[3] / 255.0;
    scan.pixels[i] = std::uint8_t(std::lround(255 - alpha * (255 - lum)));
  }
  return scan;
}

// The front of the A5 card (A4 with `large`) of the font at `path`, at `dpi`;
// nothing when the font cannot be read.
inline std::optional<PrintedCard> print_card_front(const char* path, double dpi, bool large = false) {
  const auto font = printed_font(path);
  if (!font) return std::nullopt;
  const CardFacts facts = printed_facts(path, *font);
  const auto pages = build_specimen_card(facts, *font, large);
  auto scan = printed_scan(pages[0], *font, dpi);
  if (!scan) return std::nullopt;
  return PrintedCard{std::move(*scan), specimen_card_transcription(facts, *font, large)};
}

// The one-page A4 specimen of the font at `path`, at `dpi`, with the
// transcription the page printer writes beside its PDF.
inline std::optional<PrintedCard> print_specimen_page(const char* path, double dpi) {
  const auto font = printed_font(path);
  if (!font) return std::nullopt;
  const CardFacts facts = printed_facts(path, *font);
  auto scan = printed_scan(build_specimen_page(facts, *font), *font, dpi);
  if (!scan) return std::nullopt;
  return PrintedCard{std::move(*scan), specimen_page_transcription(facts, *font)};
}

// Classes of the scored glyphs.
enum class CardClass { Lowercase, Ligatures, Capitals, Figures, Signs };
inline constexpr const char* kCardClassNames[] = {"lowercase", "ligatures", "capitals", "figures", "signs"};

struct ClassScore {
  std::size_t total = 0, right = 0, wrong_unflagged = 0;
};

struct CardScore {
  std::map<CardClass, ClassScore> classes;
  std::vector<std::string> wrong;            // names of the wrong glyphs, "!" after those not flagged
  std::vector<std::string> off_baseline;     // names of the glyphs whose foot is off the baseline
  std::size_t total() const {
    std::size_t n = 0;
    for (const auto& [c, s] : classes) n += s.total;
    return n;
  }
  std::size_t right() const {
    std::size_t n = 0;
    for (const auto& [c, s] : classes) n += s.right;
    return n;
  }
  std::size_t wrong_unflagged() const {
    std::size_t n = 0;
    for (const auto& [c, s] : classes) n += s.wrong_unflagged;
    return n;
  }
};

inline CardClass card_class_of(const std::u32string& unit) {
  if (unit.size() > 1) return CardClass::Ligatures;
  const char32_t c = unit[0];
  if ((c >= U'a' && c <= U'z') || c == U'\u00DF') return CardClass::Lowercase;
  if (c >= U'A' && c <= U'Z') return CardClass::Capitals;
  if (c >= U'0' && c <= U'9') return CardClass::Figures;
  return CardClass::Signs;
}

struct GlyphBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::size_t contours = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};

// A glyph's outline rendered at `ppem` pixels an em: the coverage (0 to 255)
// of each pixel, with one pixel of paper all round so that the outside is
// one piece; empty when FreeType cannot render it.
struct PrintedCoverage {
  std::uint32_t w = 0, h = 0;
  std::vector<std::uint8_t> cover;
};

// The outline is moved by (dx, dy) 64ths of a pixel before it is rendered.
inline PrintedCoverage printed_coverage(FT_Face face, FT_UInt index, FT_UInt ppem, FT_Pos dx = 0, FT_Pos dy = 0) {
  if (FT_Set_Pixel_Sizes(face, 0, ppem) != 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) != 0) return {};
  if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && (dx || dy)) FT_Outline_Translate(&face->glyph->outline, dx, dy);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return {};
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  PrintedCoverage c{bitmap.width + 2, bitmap.rows + 2, {}};
  c.cover.assign(std::size_t(c.w) * c.h, 0);
  for (std::uint32_t y = 0; y < bitmap.rows; ++y)
    for (std::uint32_t x = 0; x < bitmap.width; ++x)
      c.cover[std::size_t(y + 1) * c.w + x + 1] = bitmap.buffer[std::ptrdiff_t(y) * bitmap.pitch + x];
  return c;
}

// The contours of the ink where the coverage reaches `level` of 255: its
// pieces (8-connected) and the holes they close (4-connected paper away from
// the border), so that a glyph drawn of overlapping contours (a stem laid
// over a bowl) counts as it prints.
inline std::size_t coverage_contours(const PrintedCoverage& c, int level) {
  if (c.cover.empty()) return 0;
  std::vector<std::uint8_t> ink(c.cover.size());
  for (std::size_t i = 0; i < ink.size(); ++i) ink[i] = c.cover[i] >= level;
  const MaskTopology t = mask_topology(ink, c.w, c.h);
  return t.pieces + t.holes;
}

// The contours of a glyph's ink rendered at `ppem` pixels an em (256 by
// default), ink from half a pixel's coverage. At the size of a scan's em,
// the count is that of the ink on its paper: a loop of a hairline too small
// to stay open there is none.
inline std::size_t printed_ink_contours(FT_Face face, FT_UInt index, FT_UInt ppem = 256) {
  return coverage_contours(printed_coverage(face, index, ppem), 128);
}

// The contours a glyph's ink may show on a scan at `ppem` pixels an em: as
// many as it has with ink anywhere from a quarter to three quarters of a
// pixel's coverage, and wherever the glyph falls on the scanner's grid (a
// quarter of a pixel apart across and down), for the scanner's blur and
// phase and the reader's threshold decide the strokes that come closer than
// a pixel (a sliver of paper between two of them, a loop that nearly closes,
// a pocket of a pixel where a hairline crosses a stem).
struct PaperContours {
  std::size_t least = 0, most = 0;
};

inline PaperContours paper_contours(FT_Face face, FT_UInt index, FT_UInt ppem) {
  PaperContours c{std::numeric_limits<std::size_t>::max(), 0};
  for (FT_Pos dx = 0; dx < 64; dx += 16)
    for (FT_Pos dy = 0; dy < 64; dy += 16) {
      const PrintedCoverage coverage = printed_coverage(face, index, ppem, dx, dy);
      for (int level : {64, 96, 128, 160, 192}) {
        const std::size_t n = coverage_contours(coverage, level);
        c.least = std::min(c.least, n), c.most = std::max(c.most, n);
      }
    }
  return c;
}

// The glyph that printed a unit: the character's, or for several letters
// the presentation form's; 0 for none.
inline FT_UInt printed_glyph_index(FT_Face face, const std::u32string& unit) {
  char32_t c = unit.size() == 1 ? unit[0] : 0;
  if (unit == U"ff") c = 0xFB00;
  else if (unit == U"fi") c = 0xFB01;
  else if (unit == U"fl") c = 0xFB02;
  else if (unit == U"ffi") c = 0xFB03;
  else if (unit == U"ffl") c = 0xFB04;
  return c ? FT_Get_Char_Index(face, c) : 0;
}

// The printed glyph of a unit, in font units, through FreeType.
inline std::optional<GlyphBox> printed_glyph_box(FT_Face face, const std::u32string& unit) {
  const FT_UInt index = printed_glyph_index(face, unit);
  if (!index || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) return std::nullopt;
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  return GlyphBox{double(box.xMin), double(box.yMin), double(box.xMax), double(box.yMax),
                  printed_ink_contours(face, index)};
}

inline GlyphBox read_glyph_box(const ScanGlyph& g) {
  GlyphBox b{1e300, 1e300, -1e300, -1e300, g.layer.contours.size()};
  for (const Contour& c : g.layer.contours)
    for (const Node& n : c.nodes) b.x0 = std::min(b.x0, n.x), b.x1 = std::max(b.x1, n.x), b.y0 = std::min(b.y0, n.y),
                                  b.y1 = std::max(b.y1, n.y);
  if (g.layer.contours.empty()) b = {};
  return b;
}

inline CardScore score_card_reading(const CardReading& reading, const char* font_path, const std::string& text) {
  CardScore score;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, font_path, 0, &face) != 0) {
    if (lib) FT_Done_FreeType(lib);
    return score;
  }
  std::map<std::string, const ScanGlyph*> read;
  for (const auto& [g, code] : reading.vectorised.glyphs) read.emplace(g.name, &g);
  // What the reader lists to check, as its report tells it.
  const std::vector<std::string> to_check = judge_specimen_reading(reading.reading, &reading.vectorised).to_check;
  const std::set<std::string> flagged(to_check.begin(), to_check.end());
  struct Unit {
    std::string name, text;
    CardClass cls;
    std::optional<GlyphBox> printed, got;
  };
  std::vector<Unit> units;
  std::set<std::string> seen;
  for (const std::string& line : card_text_lines(text))
    for (const std::string& u : card_line_units(line)) {
      const std::u32string chars = unicode::utf8_to_utf32(u);
      if (chars.empty()) continue;
      std::string name;
      for (std::size_t i = 0; i < chars.size(); ++i)
        name += (i ? "_" : "") + glyph_name_for_char(std::uint32_t(chars[i]));
      if (!seen.insert(name).second) continue;
      Unit unit{name, u, card_class_of(chars), printed_glyph_box(face, chars), std::nullopt};
      if (auto it = read.find(name); it != read.end()) unit.got = read_glyph_box(*it->second);
      units.push_back(std::move(unit));
    }
  // The scale the card came back at: the median of read over printed heights.
  std::vector<double> ratios;
  for (const Unit& u : units)
    if (u.printed && u.got && u.printed->height() > 0 && u.got->height() > 0)
      ratios.push_back(u.got->height() / u.printed->height());
  std::sort(ratios.begin(), ratios.end());
  const double scale = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  const double pixel = reading.vectorised.scale;  // read units per scan pixel
  // The contours each glyph may show on the scanned paper, at the scan's
  // pixels an em (of the card's main size): a glyph has the right contours
  // with those of its outline or with as many as its ink may show there.
  // Worked out only for a glyph whose count differs from its outline's.
  const double em_px = pixel > 0 ? double(face->units_per_EM) * scale / pixel : 0;
  auto contours_as_printed = [&](const Unit& u) {
    if (u.got->contours == u.printed->contours) return true;
    if (em_px < 8) return false;
    const PaperContours paper =
        paper_contours(face, printed_glyph_index(face, unicode::utf8_to_utf32(u.text)), FT_UInt(std::lround(em_px)));
    return u.got->contours >= paper.least && u.got->contours <= paper.most;
  };
  const auto cap = printed_glyph_box(face, U"H");
  const double cap_height = cap ? cap->height() * scale : 0;
  for (const Unit& u : units) {
    if (!u.printed) continue;
    ClassScore& cls = score.classes[u.cls];
    ++cls.total;
    bool right = u.got && contours_as_printed(u);
    if (right) {
      const auto near = [&](double got, double printed) {
        return std::fabs(got - printed * scale) <= 0.12 * printed * scale + 2.5 * pixel;
      };
      right = near(u.got->width(), u.printed->width()) && near(u.got->height(), u.printed->height());
      if (right && std::fabs(u.got->y0 - u.printed->y0 * scale) > 0.01 * cap_height + 2 * pixel) {
        right = false;
        score.off_baseline.push_back(u.name + (flagged.count(u.name) ? "" : "!"));
      }
    }
    if (right) {
      ++cls.right;
      continue;
    }
    const bool is_flagged = flagged.count(u.name) > 0;
    cls.wrong_unflagged += !is_flagged;
    score.wrong.push_back(u.name + (is_flagged ? "" : "!"));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return score;
}

// A font file opened by FreeType for as long as it lives; false when it
// could not be read.
struct OpenedFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit OpenedFace(const char* path) {
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path, 0, &face) != 0) face = nullptr;
  }
  ~OpenedFace() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  OpenedFace(const OpenedFace&) = delete;
  OpenedFace& operator=(const OpenedFace&) = delete;
  explicit operator bool() const { return face != nullptr; }
};

// How far the read glyphs' feet stand off the printed ones along each line
// of the reading: the median of (read bottom − printed bottom at the card's
// scale) over the glyphs of the line's first third and over those of its
// last third, in units of the cap height (a wrong glyph, which the verdict
// lists, moves no median). A line's baseline set flat, or at a slope of too
// few feet, carries the signs at one end off their feet.
struct LineDrift {
  std::size_t glyphs = 0;
  double start = 0, end = 0;
};

inline std::vector<LineDrift> baseline_drift(const CardReading& reading, const char* font_path) {
  const OpenedFace opened(font_path);
  if (!opened) return {};
  // Each glyph's bottom as printed and as read, in font units.
  std::map<std::string, std::pair<double, double>> feet;
  std::vector<double> ratios;
  for (const auto& [g, code] : reading.vectorised.glyphs) {
    if (!code || g.layer.contours.empty()) continue;
    const auto printed = printed_glyph_box(opened.face, std::u32string(1, *code));
    if (!printed || printed->height() <= 0) continue;
    const GlyphBox read = read_glyph_box(g);
    ratios.push_back(read.height() / printed->height());
    feet.emplace(g.name, std::pair{printed->y0, read.y0});
  }
  const auto cap = printed_glyph_box(opened.face, U"H");
  if (ratios.empty() || !cap) return {};
  std::sort(ratios.begin(), ratios.end());
  const double scale = ratios[ratios.size() / 2], cap_height = cap->height() * scale;
  std::vector<LineDrift> out;
  for (const SpecimenLine& line : reading.reading.lines) {
    if (line.signs.empty()) continue;
    double x0 = line.signs[0].x0, x1 = line.signs[0].x1;
    for (const SpecimenSign& s : line.signs) x0 = std::min(x0, double(s.x0)), x1 = std::max(x1, double(s.x1));
    LineDrift d;
    std::vector<double> first, last;
    for (const SignName& n : line.named) {
      const auto it = feet.find(n.glyph);
      if (it == feet.end() || n.sign >= line.signs.size() || x1 <= x0) continue;
      const double along = ((line.signs[n.sign].x0 + line.signs[n.sign].x1) / 2.0 - x0) / (x1 - x0);
      const double off = (it->second.second - it->second.first * scale) / cap_height;
      ++d.glyphs;
      if (along < 1.0 / 3) first.push_back(off);
      if (along > 2.0 / 3) last.push_back(off);
    }
    d.start = upper_median(first);
    d.end = upper_median(last);
    out.push_back(d);
  }
  return out;
}

// A letter's side as read against the side the font that printed it has, in
// the printing font's units (the read outlines brought back by the median
// ratio of the letters' heights).
struct ReadSide {
  std::string name;  // the glyph's name, then " L" or " R"
  double read = 0, printed = 0;
  double error() const { return std::fabs(read - printed); }
};

// The left and right sides of every letter a–z and A–Z read from the card.
inline std::vector<ReadSide> read_letter_sides(const CardReading& reading, const char* font_path) {
  std::vector<ReadSide> out;
  const OpenedFace opened(font_path);
  if (!opened) return out;
  FT_Face face = opened.face;
  struct Sides {
    double left, right, height;
  };
  std::map<std::string, std::pair<Sides, Sides>> both;  // read, printed
  for (const auto& [g, code] : reading.vectorised.glyphs) {
    if (!code || g.layer.contours.empty()) continue;
    const char32_t c = *code;
    if (!((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))) continue;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
    if (!index || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) continue;
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const GlyphBox read = read_glyph_box(g);
    both[g.name] = {Sides{read.x0, g.layer.width - read.x1, read.height()},
                    Sides{double(box.xMin), double(face->glyph->advance.x) - double(box.xMax), double(box.yMax - box.yMin)}};
  }
  std::vector<double> ratios;
  for (const auto& [name, s] : both)
    if (s.second.height > 0) ratios.push_back(s.first.height / s.second.height);
  if (ratios.empty()) return out;
  std::sort(ratios.begin(), ratios.end());
  const double scale = ratios[ratios.size() / 2];
  for (const auto& [name, s] : both) {
    out.push_back({name + " L", s.first.left / scale, s.second.left});
    out.push_back({name + " R", s.first.right / scale, s.second.right});
  }
  return out;
}

// How a scanner hands a printed card back: clean, with grey noise and
// specks, or softened by a blur, noise and JPEG at quality 75.
enum class Finish { Clean, Noisy, Soft };

// The printed card turned by `angle` degrees and finished so, as a file.
inline std::vector<std::uint8_t> scanned_card(const GreyScan& printed, double angle, Finish finish) {
  RenderedPage page{printed, {}};
  if (angle != 0) rotate_page(page, angle);
  if (finish == Finish::Soft) blur_page(page.scan);
  if (finish != Finish::Clean) add_grey_noise(page.scan, finish == Finish::Soft ? 4 : 6, 3);
  if (finish == Finish::Noisy) add_specks(page.scan, 200, 5);
  return finish == Finish::Soft ? jpeg_of(GreyImage{page.scan.width, page.scan.height, page.scan.pixels}, false, 75)
                                : card_png(page.scan);
}

}  // namespace quillora::testing_pages
