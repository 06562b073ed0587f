/*
 * Draws complete records from one seeded generator. Small makers for numbers, text, lists and
 * optional values are combined into nodes, layers and glyphs, and at the top into whole fonts.
 * They all share the generator's state, so the same seed with the same sequence of calls repeats
 * the same records, while adding or moving one draw changes those after it. A second piece of
 * state, set while a glyph is being made, limits the coordinates of the nodes inside it.
 */
#pragma once
// Seeded random fonts and glyphs in which every optional field of every
// record occurs, holding only values that the writer keeps: finite numbers,
// board canvases that are either empty or hold a contour, no identity
// transforms where the writer drops them.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "core/model/font.h"

namespace quillora::test_records {

class RandomRecords {
 public:
  explicit RandomRecords(uint64_t seed) : rng_(seed) {}

  bool coin() { return (rng_() & 1) != 0; }
  // Gives 0 to n − 1; n = 0 is answered with 0, since a remainder by zero is undefined.
  uint64_t below(uint64_t n) { return n == 0 ? 0 : rng_() % n; }
  template <class T>
  T some() {
    // For integer types the conversion keeps the low bits, so even the extreme values of a narrow
    // type can occur.
    return T(rng_());
  }
  // Short decimals most of the time, any finite bit pattern otherwise.
  double number() {
    // One draw in four takes 64 random bits as a double and repeats until they are neither
    // infinite nor NaN. This brings in very large and very small values that need all their digits
    // to be read back exactly.
    if (below(4) == 0) {
      double v;
      do {
        uint64_t bits = rng_();
        std::memcpy(&v, &bits, sizeof v);
      } while (!std::isfinite(v));
      return v;
    }
    // A whole number from −100000 to 100000 is divided by 1, 10, 100 or 1000: a draw of 112345
    // with exponent 2 gives 12345 / 100 = 123.45.
    return double(int64_t(below(200001)) - 100000) / std::pow(10.0, double(below(4)));
  }
  float number32() {
    // Most doubles of random bits are outside the range of a float and may turn infinite when
    // narrowed; 0.5 then stands in, to keep the value finite.
    float v = float(number());
    return std::isfinite(v) ? v : 0.5f;
  }
  std::string text() {
    // The pieces include characters that JSON must escape and multi-byte UTF-8 characters. Each
    // piece is complete in itself, so any joining of them is still valid UTF-8.
    static const char* pieces[] = {"a", "Z", "0", " ", "\t", "\"", "\\", "/", "\x01", "\x7F", "\xC3\xA9",
                                   "\xE2\x80\x99", "\xF0\x9F\x98\x80", "m0", "{wght=400}", "public.kern1."};
    std::string s;
    // The count is drawn once, from 0 to 5, so empty text occurs as well.
    for (uint64_t n = below(6); n > 0; --n) s += pieces[below(std::size(pieces))];
    return s;
  }
  template <class F>
  auto list(uint64_t max, F make) {
    // The element type follows from what make returns. The length runs from 0 to max inclusive,
    // hence the max + 1 below.
    std::vector<decltype(make())> v;
    for (uint64_t n = below(max + 1); n > 0; --n) v.push_back(make());
    return v;
  }
  template <class F>
  auto maybe(F make) {
    // make runs only when the value is present, so an absent value uses up just the one draw of
    // the coin.
    return coin() ? std::optional(make()) : std::nullopt;
  }

  Affine affine() {
    Affine t{number(), number(), number(), number(), number(), number()};
    // An identity transform would be dropped by the writer and come back as absent, breaking the
    // comparison; a shift of 1 is well above the tolerance.
    if (is_identity(t)) t.dx = 1;
    return t;
  }
  Brush brush() {
    Brush b{text(), coin() ? Nib::Round : Nib::Broad, number(), number(), number(), number(), number(), number(),
            number(), number(), coin()};
    return b;
  }
  // Inside a glyph, node coordinates stay within the glyph coordinate limit.
  double coordinate() {
    // fmod keeps the sign and leaves a magnitude below 32767: 100000 becomes 100000 − 3 × 32767 =
    // 1699.
    const double v = number();
    return in_glyph_ ? std::fmod(v, 32767.0) : v;
  }
  Node node() {
    // The bound 4 must match the number of node kinds: Move, Line, Curve and Off. The same holds
    // for the other enum casts in this class.
    Node n{coordinate(), coordinate(), NodeKind(below(4)), coin(), coin()};
    // The four stroke values are drawn independently, so nodes with none, some and all of them
    // occur.
    n.set_w(maybe([&] { return number(); }));
    n.set_cap(maybe([&] { return number(); }));
    n.set_seam(maybe([&] { return some<uint32_t>(); }));
    n.set_a(maybe([&] { return number(); }));
    return n;
  }
  Contour contour() { return {list(5, [&] { return node(); }), coin(), maybe([&] { return brush(); })}; }
  ScanImage image() {
    ScanImage i{some<uint32_t>(), some<uint32_t>(), list(9, [&] { return some<uint8_t>(); }), number(), number(),
                number()};
    i.xform = maybe([&] { return affine(); });
    return i;
  }
  Seam seam() {
    Seam s{some<uint32_t>(), SeamKind(below(3)), {Continuity(below(3)), number(), number(), coin()}};
    s.target = maybe([&] { return some<uint64_t>(); });
    s.parts = some<uint8_t>();
    return s;
  }
  Guide guide() { return {number(), number(), number(), coin()}; }
  Layer layer() {
    Layer l;
    l.width = number();
    l.contours = list(3, [&] { return contour(); });
    l.components = list(2, [&] { return Component{text(), affine(), coin()}; });
    l.anchors = list(2, [&] { return Anchor{text(), number(), number()}; });
    l.guides = list(2, [&] { return guide(); });
    l.ink = maybe([&] { return brush(); });
    l.background = list(2, [&] { return contour(); });
    l.lsb_key = maybe([&] { return text(); });
    l.rsb_key = maybe([&] { return text(); });
    l.width_key = maybe([&] { return text(); });
    l.notes = list(2, [&] { return Note{number(), number(), text()}; });
    l.image = maybe([&] { return image(); });
    l.scan_xform = maybe([&] { return affine(); });
    l.seams = list(2, [&] { return seam(); });
    return l;
  }
  Glyph glyph() {
    // Stays on until the glyph is finished, so it covers the contours of the layers, their
    // backgrounds and the liquid bases alike.
    in_glyph_ = true;
    Glyph g;
    g.name = text();
    g.unicodes = list(3, [&] { return some<uint32_t>(); });
    // Random names can repeat, and a later layer then replaces the earlier one, so the map may
    // hold fewer entries than the count drawn.
    for (uint64_t n = below(3); n > 0; --n) g.layers[text()] = layer();
    g.export_ = coin();
    g.mark = maybe([&] { return some<uint8_t>(); });
    g.note = text();
    g.modules = list(3, [&] { return ModuleCell{some<uint8_t>(), some<uint8_t>()}; });
    g.liquid = list(2, [&] {
      return LiquidStroke{list(3, [&] { return LiquidNode{number(), number(), number()}; })};
    });
    for (uint64_t n = below(3); n > 0; --n) g.liquid_base[text()] = list(2, [&] { return contour(); });
    g.color_layers = list(2, [&] { return ColorLayer{text(), some<uint16_t>()}; });
    g.built_without_advance = coin();
    // Must be reset before returning; otherwise contours made later for boards and posters would
    // be limited too.
    in_glyph_ = false;
    return g;
  }
  Location location() {
    Location l;
    for (uint64_t n = below(3); n > 0; --n) l[text()] = number();
    return l;
  }
  Master master() {
    Master m{text(), text(), location(), number(), number(), number(), number(), number(), number()};
    for (uint64_t n = below(3); n > 0; --n) {
      // The entry is created even when no pair follows, so first glyphs with an empty map are part
      // of the test.
      auto& seconds = m.kerning[text()];
      for (uint64_t k = below(3); k > 0; --k) seconds[text()] = number();
    }
    m.guides = list(2, [&] { return guide(); });
    return m;
  }
  ModuleStyle module_style() {
    return {{number(), number(), number(), number()}, {number(), number(), number(), number()}};
  }
  LiquidStyle liquid_style() {
    return {number(), number(), number(), number(), number(), coin(), number(), number(), number(), number(), number()};
  }
  Rgb rgb() { return {some<uint8_t>(), some<uint8_t>(), some<uint8_t>()}; }
  BoardItem board_item() {
    switch (below(6)) {
      case 0: return Drawing{text(), layer(), coin()};
      case 1: return TextLine{text(), text(), number(), number(), number(), coin()};
      case 2: return Picture{image(), number(), coin()};
      case 3: return Staff{number(), number(), number(), text(), number(), number(), number(), number(), coin()};
      case 4: return guide();
      // The last kind is the default case, so each path returns; a new kind of item needs its own
      // case and a larger bound in the switch.
      default: return GlyphCopy{text(), text(), number(), number(), number(), coin()};
    }
  }
  Board board() {
    Board b{text(), list(3, [&] { return board_item(); })};
    if (coin()) {
      b.canvas = layer();
      // layer() may come without contours, and a canvas without one is not kept by the writer, so
      // one is added here.
      b.canvas.contours.push_back(contour());
    }
    return b;
  }
  PosterItem poster_item() {
    if (coin()) {
      TextFrame f{number(), number(), number(), number(), text(), text(),
                  list(2, [&] { return FrameVar{text(), number32()}; }), number(), number(), number(),
                  Align(below(5)), list(2, [&] { return text(); }), rgb(), Face(below(3))};
      return f;
    }
    ShapeItem s{ShapeKind(below(4)), number(), number(), number(), number(), maybe([&] { return rgb(); }),
                maybe([&] { return rgb(); }), number(), list(2, [&] { return contour(); })};
    return s;
  }
  Poster poster() {
    Poster p{text(), number(), number(), {number(), number(), number(), number()},
             PageGrid{some<uint64_t>(), number(), some<uint64_t>(), number(), number(), coin()},
             rgb(), list(3, [&] { return poster_item(); }),
             list(2, [&] { return ImageItem{number(), number(), number(), number(),
                                            list(6, [&] { return some<uint8_t>(); }), number()}; })};
    return p;
  }
  // A font with every key of the font object in use; `depth` 0 adds a crossing.
  Font font(int depth = 0) {
    Font f;
    f.format = text();
    // The + 1 makes the largest units-per-em value reachable as well. The last field, the
    // embedding bits, is set in each font made here.
    f.info = {text(), text(), text(), text(), text(), text(), text(), text(), text(), text(),
              some<uint16_t>(), some<uint16_t>(), uint16_t(kMinUnitsPerEm + below(kMaxUnitsPerEm - kMinUnitsPerEm + 1)),
              text(), some<uint16_t>()};
    f.axes = list(2, [&] {
      return Axis{text(), text(), number(), number(), number(), list(2, [&] { return AxisMapPair{number(), number()}; })};
    });
    f.masters = list(3, [&] { return master(); });
    f.instances = list(2, [&] { return Instance{text(), location()}; });
    f.glyphs.clear();
    for (uint64_t n = below(4); n > 0; --n) f.glyphs.emplace_back(glyph());
    for (uint64_t n = below(3); n > 0; --n) f.groups[text()] = list(3, [&] { return text(); });
    f.features = text();
    f.rules = list(2, [&] {
      auto condition = [&] { return RuleCondition{text(), number(), number()}; };
      return Rule{text(), text(), number(), number(), list(2, [&] { return GlyphSub{text(), text()}; }),
                  list(2, condition), list(2, [&] { return list(2, condition); })};
    });
    f.fixes = list(2, [&] { return Fix{text(), text(), coin() ? FixKind::Ligature : FixKind::Alternate}; });
    // By now glyph() has switched its limit off, so layers of scans have unrestricted coordinates.
    f.scans = list(2, [&] { return ScanGlyph{text(), layer(), maybe([&] { return image(); })}; });
    f.auto_features = coin();
    // The inner fonts are made with depth 1, which skips this line and ends the recursion after
    // one level.
    if (depth == 0 && coin()) f.cross = make_cross_source(font(1), font(1));
    f.modules = maybe([&] {
      ModuleGrid g{some<uint64_t>(), some<uint64_t>(), some<uint64_t>(), number(), number(), coin(), number(),
                   module_style()};
      for (uint64_t n = below(3); n > 0; --n) g.per_master[text()] = module_style();
      return g;
    });
    f.liquid = maybe([&] { return liquid_style(); });
    f.spacing = maybe([&] { return SpacingParams{number(), number()}; });
    for (uint64_t n = below(3); n > 0; --n) f.liquid_masters[text()] = liquid_style();
    f.posters = list(2, [&] { return poster(); });
    if (coin()) {
      f.boards = list(2, [&] { return board(); });
      // The list drawn above can be empty; the board put in front ensures at least one, with a
      // single guide and no canvas.
      f.boards.edit().insert(f.boards.begin(), Board{"Planche 9", {guide()}});
    }
    f.palettes = list(2, [&] {
      return list(3, [&] { return Rgba{some<uint8_t>(), some<uint8_t>(), some<uint8_t>(), some<uint8_t>()}; });
    });
    return f;
  }

 private:
  // The standard fixes this engine's output for a given seed, and no library distribution is used,
  // as their results may differ between standard libraries.
  std::mt19937_64 rng_;
  bool in_glyph_ = false;
};

}  // namespace quillora::test_records
