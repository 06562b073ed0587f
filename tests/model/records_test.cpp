/*
 * Checks the values that model records start with, and how copies of them behave. The first tests
 * build fonts, glyphs and plain records and compare their fields with literal values, so a changed
 * default shows up here. The middle ones look at lookups that fall back from a master to the font
 * to a built-in style, and at the order in which maps iterate. The last two take nodes and
 * contours, which hold optional data apart from the main record, and change a copy to prove that
 * the source stays as it was. The tests share no state.
 */
#include <array>
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "core/model/align.h"
#include "core/model/board.h"
#include "core/model/brush.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/location.h"
#include "core/model/outline.h"

using namespace quillora;

TEST(Records, NewFontDefaults) {
  Font font = new_font();
  // Stops the test here if the count is wrong, because the next line takes a reference to element
  // 0.
  ASSERT_EQ(font.masters.size(), 1u);
  const Master& m = font.masters[0];
  EXPECT_EQ(m.id, "m01");
  EXPECT_EQ(m.name, "Regular");
  EXPECT_EQ(m.ascender, 800);
  EXPECT_EQ(m.descender, -200);
  EXPECT_EQ(m.x_height, 500);
  EXPECT_EQ(m.cap_height, 700);
  EXPECT_EQ(m.italic_angle, 0);
  EXPECT_EQ(m.line_gap, 0);
  EXPECT_TRUE(m.location.empty() && m.kerning.empty() && m.guides.empty());
  EXPECT_TRUE(font.axes.empty() && font.glyphs.empty());
  EXPECT_FALSE(font.auto_features);
  EXPECT_EQ(font.format, "quillora/1");
  EXPECT_EQ(font.info.family, "Sans titre");
  EXPECT_EQ(font.info.vendor_id, "NONE");
  EXPECT_EQ(font.info.version_major, 1);
  EXPECT_EQ(font.info.version_minor, 0);
  EXPECT_EQ(font.info.upm, 1000);
  EXPECT_TRUE(font.name_index.empty());
  EXPECT_FALSE(font.cross || font.modules || font.liquid || font.spacing);
}

TEST(Records, NewGlyphDefaults) {
  Glyph a = new_glyph("a");
  EXPECT_TRUE(a.unicodes.empty());
  EXPECT_TRUE(a.layers.empty());
  EXPECT_TRUE(a.export_);
  EXPECT_FALSE(a.mark);
  EXPECT_EQ(a.note, "");
  // The optional second argument becomes the glyph's single code point; without it the list stays
  // empty, as checked above.
  EXPECT_EQ(new_glyph("a", 0x61).unicodes, std::vector<std::uint32_t>{0x61});
}

// The comparison with the identity has a tolerance: an offset of 1e-10 is taken as no transform,
// while 0.001 already counts as one.
TEST(Records, ScanTransformNearIdentityCountsAsAbsent) {
  EXPECT_FALSE(non_identity_xform(Affine{1, 0, 0, 1, 0, 0.0000000001}));
  EXPECT_TRUE(non_identity_xform(Affine{1, 0, 0, 1, 0, 0.001}));
}

// The style is looked up in three steps: the master's own entry, then the font's style, then the
// built-in one. Only the built-in one is scaled, by units per em over 1000.
TEST(Records, LiquidStyleForMaster) {
  Font font = new_font();
  LiquidStyle d = liquid_style_for_master(font, "m01");
  EXPECT_EQ(d, LiquidStyle{});
  EXPECT_EQ(d.mass, 1);
  EXPECT_EQ(d.melt, 40);
  EXPECT_EQ(d.smooth, 0.5);
  EXPECT_EQ(d.step, 6);
  EXPECT_EQ(d.radius, 60);
  EXPECT_EQ(d.pressure_min, 0.2);
  EXPECT_EQ(d.spacing, 0.5);
  // A font of 2000 units per em that stores no matter: the distances double.
  font.info.upm = 2000;
  const LiquidStyle big = liquid_style_for_master(font, "m01");
  // At 2000 units per em the distances go from 40, 6 and 60 to 80, 12 and 120, while the ratios
  // checked on the next line keep their values. The extra parentheses are needed because the
  // preprocessor would split the macro arguments at the commas inside the braces.
  EXPECT_EQ((std::array{big.melt, big.step, big.radius}), (std::array{80.0, 12.0, 120.0}));
  EXPECT_EQ((std::array{big.mass, big.smooth, big.pressure_min, big.spacing}), (std::array{1.0, 0.5, 0.2, 0.5}));
  // The font still has 2000 units per em, so scaling a stored style by mistake would give 20 here
  // instead of 10.
  font.liquid = LiquidStyle{};
  font.liquid->melt = 10;
  EXPECT_EQ(liquid_style_for_master(font, "m01").melt, 10);  // a stored style stays as set
  LiquidStyle own;
  own.melt = 99;
  font.liquid_masters["m01"] = own;
  EXPECT_EQ(liquid_style_for_master(font, "m01").melt, 99);
  // m02 has no entry of its own, so it falls back to the font's style and is untouched by the one
  // set for m01.
  EXPECT_EQ(liquid_style_for_master(font, "m02").melt, 10);
}

TEST(Records, OrderedMapsIterateInByteOrder) {
  Glyph g = new_glyph("a");
  // Indexing alone inserts an empty layer. The keys go in against their sorted order, so insertion
  // order can't pass the check.
  g.layers["{wght=700}"];
  g.layers["m02"];
  g.layers["m01"];
  std::vector<std::string> keys;
  for (auto& [k, v] : g.layers) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"m01", "m02", "{wght=700}"}));
  // Bytes must compare as unsigned: A is 0x41, a is 0x61 and the accented letter starts with 0xC3.
  // With signed bytes 0xC3 would be negative and sort first.
  OrderedMap<int> groups{{"public.kern1.a", 1}, {"public.kern1.A", 2}, {"public.kern1.\xC3\xA9", 3}};
  EXPECT_EQ(groups.begin()->first, "public.kern1.A");
  EXPECT_EQ(groups.rbegin()->first, "public.kern1.\xC3\xA9");  // UTF-8 bytes above ASCII
}

TEST(Records, BrushPresets) {
  auto presets = brush_presets();
  ASSERT_EQ(presets.size(), 6u);
  const char* names[] = {"Feutre", "Crayon", "Pinceau", "Pointe souple", "Plume biseautée",
                         "Marqueur plat"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(presets[i].name, names[i]);
  EXPECT_EQ(default_brush(), Brush{});
  // The default brush is the preset at index 2, so reordering the presets or editing that one must
  // keep it equal to a default-constructed Brush.
  EXPECT_EQ(default_brush(), presets[2]);
  EXPECT_EQ(presets[4].nib, Nib::Broad);
  EXPECT_EQ(presets[4].angle, 30);
  EXPECT_EQ(presets[4].edge, 14);
  EXPECT_EQ(presets[5].max, 150);
}

TEST(Records, StoredRecordDefaults) {
  // The defaults that absent keys read as.
  Board board;
  EXPECT_EQ(board.name, "Planche");
  Poster poster;
  EXPECT_EQ(poster.name, "Affiche");
  EXPECT_EQ(poster.width, 210);
  EXPECT_EQ(poster.margins[3], 15);
  EXPECT_EQ(poster.grid.columns, 6u);
  EXPECT_EQ(poster.grid.baseline, 14);
  EXPECT_TRUE(poster.grid.show);
  EXPECT_EQ(poster.background, (Rgb{255, 255, 255}));
  Picture picture;
  EXPECT_TRUE(picture.locked);
  EXPECT_EQ(picture.image.w, 1u);
  EXPECT_EQ(picture.image.scale, 1);
  Staff staff;
  EXPECT_EQ(staff.width, 1000);
  EXPECT_EQ(staff.cap_height, 700);
  EXPECT_EQ(staff.descender, -200);
  EXPECT_EQ(TextLine{}.size, 1000);
  TextFrame frame;
  EXPECT_EQ(frame.w, 80);
  EXPECT_EQ(frame.size, 12);
  EXPECT_EQ(frame.color, (Rgb{17, 17, 17}));
  ShapeItem shape;
  EXPECT_EQ(shape.fill, (Rgb{17, 17, 17}));
  EXPECT_FALSE(shape.stroke);
  EXPECT_EQ(shape.stroke_width, 0.3);
  EXPECT_EQ(ImageItem{}.w, 10);
  ModuleGrid grid;
  EXPECT_EQ(grid.cols, 5u);
  EXPECT_EQ(grid.rows, 8u);
  EXPECT_EQ(grid.below, 2u);
  EXPECT_TRUE(grid.diagonals);
  EXPECT_EQ(grid.style.shape[0], 2);
  EXPECT_EQ(SpacingParams{}.space, 60);
  EXPECT_EQ(SpacingParams{}.depth, 15);
  EXPECT_EQ(Seam{}.parts, 1);
  EXPECT_EQ(BoardItem{}.index(), 0u);
}

// A node keeps its stroke values in a record of its own, made only while one
// of them is set: a copy gets its own record, equality compares the values,
// and a value set to 0 differs from none.
TEST(NodeStroke, ARecordOnlyWhileAValueIsSetCopiedAndComparedByValue) {
  // The shared starting point for the cases below: no stroke value is set, so copying it must not
  // create a record either.
  const Node plain{10, 20, NodeKind::Curve, true};
  EXPECT_FALSE(plain.has_stroke_record());
  EXPECT_FALSE(plain.w() || plain.cap() || plain.seam() || plain.a());
  EXPECT_FALSE(Node(plain).has_stroke_record());

  // One row per stroke value, so that the same steps run on all four. Setters take an int, with
  // negative meaning clear, and getters return a double, which lets the integer seam be compared
  // like the rest.
  struct Value {
    const char* name;
    void (*set)(Node&, int);  // -1 clears
    std::optional<double> (*get)(const Node&);
  };
  const Value values[] = {
      {"w", [](Node& n, int v) { n.set_w(v < 0 ? std::nullopt : std::optional<double>(v)); },
       [](const Node& n) { return n.w(); }},
      {"cap", [](Node& n, int v) { n.set_cap(v < 0 ? std::nullopt : std::optional<double>(v)); },
       [](const Node& n) { return n.cap(); }},
      {"seam", [](Node& n, int v) { n.set_seam(v < 0 ? std::nullopt : std::optional<std::uint32_t>(v)); },
       [](const Node& n) { return n.seam() ? std::optional<double>(*n.seam()) : std::nullopt; }},
      {"a", [](Node& n, int v) { n.set_a(v < 0 ? std::nullopt : std::optional<double>(v)); },
       [](const Node& n) { return n.a(); }},
  };
  for (const Value& value : values) {
    SCOPED_TRACE(value.name);
    // Each round starts from a fresh copy, so a value set in an earlier round can't keep the
    // record alive.
    Node n = plain;
    value.set(n, 0);
    EXPECT_TRUE(n.has_stroke_record());
    EXPECT_EQ(value.get(n), 0.0);
    EXPECT_NE(n, plain) << "a value of 0 differs from none";
    for (const Value& other : values)
      if (&other != &value) EXPECT_FALSE(other.get(n));

    Node copy = n;
    EXPECT_EQ(copy, n);
    // Writing 1 to the copy must leave the 0 in the source; a shared record would change both.
    value.set(copy, 1);
    EXPECT_NE(copy, n);
    EXPECT_EQ(value.get(n), 0.0) << "the copy has a record of its own";
    Node assigned;
    assigned = copy;
    EXPECT_EQ(assigned, copy);
    // Assigning from a node without a record has to drop the one the target already holds.
    assigned = plain;
    EXPECT_FALSE(assigned.has_stroke_record());

    value.set(n, -1);
    EXPECT_FALSE(n.has_stroke_record()) << "the record goes with its last value";
    EXPECT_EQ(n, plain);
  }

  // Two values: clearing one keeps the other.
  Node both = plain;
  both.set_w(2);
  both.set_seam(7);
  // The record still holds seam 7 after the width is cleared, so it may not be released yet.
  both.set_w(std::nullopt);
  EXPECT_TRUE(both.has_stroke_record());
  EXPECT_EQ(both.seam(), 7u);
  EXPECT_NE(both, plain);
}

// A contour's own brush is held apart: copies get their own, comparisons
// compare brushes, and it reads and writes as an optional does.
TEST(ContourInk, CopiedAndComparedByValue) {
  Contour plain;
  plain.nodes = {Node{0, 0, NodeKind::Move}, Node{10, 0}};
  EXPECT_FALSE(plain.ink);
  Contour inked = plain;
  inked.ink = default_brush();
  EXPECT_NE(inked, plain);
  Contour copy = inked;
  EXPECT_EQ(copy, inked);
  // Writes through the arrow operator, which would reach the source contour too if the brush were
  // shared.
  copy.ink->min = 1;
  EXPECT_EQ(inked.ink->min, default_brush().min) << "the copy has a brush of its own";
  EXPECT_NE(copy, inked);
  const std::optional<Brush> taken = inked.ink;
  EXPECT_EQ(taken, default_brush());
  // Assigning an empty optional removes the brush, and the contour equals the plain one again.
  copy.ink = std::optional<Brush>();
  EXPECT_EQ(copy, plain);
  EXPECT_EQ(inked.ink.value_or(Brush{}).name, default_brush().name);
}
