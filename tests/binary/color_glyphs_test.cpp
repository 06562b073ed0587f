// Colour glyphs and palettes in the font model: splitting a glyph into layer
// glyphs, rearranging layers and palette entries, the text form of colours.
#include <gtest/gtest.h>

#include "core/model/color.h"
#include "core/model/glyph_set.h"

using namespace quillora;

namespace {

constexpr Rgba kRed = {255, 0, 0, 255};

// The nodes run (x, 0), (x + size, 0), (x + size, size), (x, size); `closed` supplies the last
// edge, so the first node is not repeated. A different position and size for each square lets a
// test tell which contour went where.
Contour square(double x, double size) {
  Contour c;
  c.closed = true;
  for (auto [dx, dy] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}})
    c.nodes.push_back({x + dx, dy, NodeKind::Line});
  return c;
}

// A font of two masters and a glyph "A" of three contours and a component in
// each, plus "B" for the component and layers to name.
Font two_master_font() {
  // One push is followed by ids at indexes 0 and 1, so new_font has to bring a first master of its
  // own.
  Font font = new_font();
  font.masters.push_back(Master{});
  font.masters[0].id = "m01";
  font.masters[1].id = "m02";
  Glyph a = new_glyph("A", 'A');
  for (const char* id : {"m01", "m02"}) {
    Layer& l = a.layers[id];
    l.width = 600;
    // Contour indexes 0, 1 and 2 have sizes 10, 20 and 30, so the selection {1} is recognised by
    // square(100, 20).
    l.contours = {square(0, 10), square(100, 20), square(200, 30)};
    l.components = {new_component_at("B", 5, 5)};
    l.anchors = {{"top", 300, 700}};
  }
  // A goes in before B because the tests address them by index, 0 for A and 1 for B.
  insert_glyph(font, std::move(a));
  insert_glyph(font, new_glyph("B", 'B'));
  return font;
}

// The name must be in the font, as the lookup result is dereferenced directly.
const Glyph& glyph(const Font& font, std::string_view name) { return *glyph_by_name(font, name); }

}  // namespace

TEST(ColorText, ParseAndFormat) {
  struct Case {
    const char* text;
    std::optional<Rgba> expect;
  };
  // Outer spaces and repeated leading hashes are dropped, and the hash is optional. Three digits
  // are doubled (F gives FF, 255), six imply alpha 255, and eight carry their own alpha (80 is
  // 128). Other lengths, non-hex digits and a space after the hash give no colour.
  for (const Case& c : {Case{" #FFF ", Rgba{255, 255, 255, 255}}, Case{"##00ff0080", Rgba{0, 255, 0, 128}},
                        Case{"0a0b0c", Rgba{10, 11, 12, 255}}, Case{"#4ADE80", Rgba{0x4A, 0xDE, 0x80, 255}},
                        Case{"12345", std::nullopt}, Case{"#", std::nullopt}, Case{"#ggg", std::nullopt},
                        Case{"# fff", std::nullopt}, Case{"", std::nullopt}}) {
    EXPECT_EQ(parse_hex_color(c.text), c.expect) << c.text;
  }
  EXPECT_EQ(format_hex_color({10, 11, 12, 255}), "#0a0b0c");
  // Alpha is written out only when it is not 255, so full transparency keeps its two digits.
  EXPECT_EQ(format_hex_color({10, 11, 12, 0}), "#0a0b0c00");
  EXPECT_EQ(format_hex_color(kDefaultPaletteColor), "#4ade80");
}

TEST(ColorGlyphs, MakeColorGlyphSplitsEveryMaster) {
  Font font = two_master_font();
  insert_glyph(font, new_glyph("A.base"));  // taken: the base layer becomes A.base2
  // Contour 1 of glyph 0 is the selection that becomes the accent; `false` keeps the outlines of
  // A. The returned pair names the base first, then the accent.
  auto names = make_color_glyph(font, 0, {1}, false, Lang::Fr);
  ASSERT_TRUE(names) << names.error();
  EXPECT_EQ(*names, (std::pair<std::string, std::string>{"A.base2", "A.accent"}));
  EXPECT_EQ(glyph(font, "A").color_layers,
            (std::vector<ColorLayer>{{"A.base2", kTextColorEntry}, {"A.accent", 0}}));
  // The font had no colour, so one is added for the accent's entry 0 to refer to.
  EXPECT_EQ(font.palettes, (std::vector<Palette>{{kDefaultPaletteColor}}));
  for (const char* id : {"m01", "m02"}) {
    const Layer& base = glyph(font, "A.base2").layers.at(id);
    // The base takes the contours left unselected, 0 and 2, together with the component and the
    // width, but not the anchors.
    EXPECT_EQ(base.contours, (std::vector<Contour>{square(0, 10), square(200, 30)}));
    EXPECT_EQ(base.components.size(), 1u);
    EXPECT_EQ(base.width, 600);
    EXPECT_TRUE(base.anchors.empty());
    const Layer& accent = glyph(font, "A.accent").layers.at(id);
    EXPECT_EQ(accent.contours, (std::vector<Contour>{square(100, 20)}));
    EXPECT_TRUE(accent.components.empty());
    // The colour glyph keeps its own outlines.
    EXPECT_EQ(glyph(font, "A").layers.at(id).contours.size(), 3u);
  }
  EXPECT_TRUE(has_color_glyphs(font));
  // Names come sorted, not in layer order, and the older A.base is absent because no colour layer
  // refers to it.
  EXPECT_EQ(layer_glyph_names(font), (std::vector<std::string>{"A.accent", "A.base2"}));

  // A colour glyph cannot be split again, and nothing is added.
  const size_t count = font.glyphs.size();
  EXPECT_EQ(make_color_glyph(font, 0, {0}, false, Lang::Fr).error(), "A est déjà en couleur");
  EXPECT_EQ(make_color_glyph(font, 0, {0}, false, Lang::En).error(), "A is already a colour glyph");
  EXPECT_EQ(make_color_glyph(font, 99, {0}, false, Lang::Fr).error(), "glyphe absent");
  EXPECT_EQ(make_color_glyph(font, 99, {0}, false, Lang::En).error(), "no such glyph");
  // Refused calls must fail before they insert a layer glyph, otherwise the count would have
  // grown.
  EXPECT_EQ(font.glyphs.size(), count);
}

TEST(ColorGlyphs, ReplacingOutlinesGivesComponentsOfTheLayers) {
  Font font = two_master_font();
  // With `true`, the contours and the B component of A give way to one component per colour layer,
  // in layer order. Width and anchors stay.
  ASSERT_TRUE(make_color_glyph(font, 0, {0, 2}, true, Lang::En));
  for (const char* id : {"m01", "m02"}) {
    const Layer& l = glyph(font, "A").layers.at(id);
    EXPECT_TRUE(l.contours.empty());
    ASSERT_EQ(l.components.size(), 2u);
    EXPECT_EQ(l.components[0], new_component("A.base", Affine{}));
    EXPECT_EQ(l.components[1], new_component("A.accent", Affine{}));
    EXPECT_EQ(l.width, 600);
    EXPECT_EQ(l.anchors.size(), 1u);
  }
  // A layer naming the glyph itself gives no component.
  edit_glyph(font, 0).color_layers.push_back({"A", 3});
  // The list now has three layers, one of them A itself, which would make the glyph contain
  // itself. Two components remain, which also shows that the old ones are replaced: appending
  // would give four.
  components_from_color_layers(font, 0);
  EXPECT_EQ(glyph(font, "A").layers.at("m01").components.size(), 2u);
}

TEST(ColorGlyphs, AddingLayers) {
  Font font = two_master_font();
  font.palettes = {{}, {kRed}};
  auto accent = add_color_layer_from_selection(font, 0, {2}, Lang::Fr);
  ASSERT_TRUE(accent) << accent.error();
  EXPECT_EQ(*accent, "A.accent");
  EXPECT_EQ(glyph(font, "A.accent").layers.at("m02").contours, (std::vector<Contour>{square(200, 30)}));
  // The empty first palette triggers the addition, yet the default colour is appended to both
  // palettes. Entry 0 therefore means the default colour in the first and red in the second.
  EXPECT_EQ(font.palettes, (std::vector<Palette>{{kDefaultPaletteColor}, {kRed, kDefaultPaletteColor}}));
  // A.accent is taken by now, so the second accent gets a number instead of overwriting it.
  EXPECT_EQ(*add_color_layer_from_selection(font, 0, {0}, Lang::En), "A.accent2");

  EXPECT_TRUE(add_color_layer(font, 0, "B", Lang::Fr));
  EXPECT_EQ(glyph(font, "A").color_layers,
            (std::vector<ColorLayer>{{"A.accent", 0}, {"A.accent2", 0}, {"B", 0}}));
  // The refusals, in both languages.
  struct Refusal {
    std::string layer;
    std::size_t glyph;
    const char* fr;
    const char* en;
  };
  // In the last case B exists, so the glyph index 42 alone causes the refusal.
  for (const Refusal& r : {Refusal{"Z", 0, "le glyphe Z n'existe pas", "glyph Z does not exist"},
                           Refusal{"A", 0, "un glyphe ne peut pas être son propre calque", "a glyph cannot be its own layer"},
                           Refusal{"B", 42, "glyphe absent", "no such glyph"}}) {
    EXPECT_EQ(add_color_layer(font, r.glyph, r.layer, Lang::Fr).error(), r.fr);
    EXPECT_EQ(add_color_layer(font, r.glyph, r.layer, Lang::En).error(), r.en);
  }
  // A bad glyph index is reported even when the selection is empty.
  EXPECT_EQ(add_color_layer_from_selection(font, 42, {}, Lang::En).error(), "no such glyph");

  // A first palette that is not empty stays as it is.
  Font other = two_master_font();
  other.palettes = {{kRed}, {}};
  // Only the first palette decides: it holds red, so the empty second one gets nothing.
  ensure_palette_color(other);
  EXPECT_EQ(other.palettes, (std::vector<Palette>{{kRed}, {}}));
}

TEST(ColorGlyphs, MovingLayersAndRemovingEntries) {
  Font font = two_master_font();
  // All four layers name B, so their palette entries alone show where each one ends up after a
  // move.
  edit_glyph(font, 0).color_layers = {{"B", 0}, {"B", 1}, {"B", 2}, {"B", kTextColorEntry}};
  edit_glyph(font, 1).color_layers = {{"A", 2}, {"A", 2}};
  font.palettes = {{kRed, {0, 255, 0, 255}, {0, 0, 255, 255}}, {kRed}};

  // Usage counts glyphs, not layers: entry 2 appears once in A and twice in B, which gives 2 and
  // not 3. The text colour is counted like an entry.
  EXPECT_EQ(palette_entry_usage(font),
            (std::map<std::uint16_t, std::size_t>{{0, 1}, {1, 1}, {2, 2}, {kTextColorEntry, 1}}));
  // Each layer glyph maps to the index of the glyph using it and the entry of its first use: B
  // appears with four entries, and the first, 0, is kept.
  EXPECT_EQ(layer_glyph_colors(font).at("B"), std::make_pair(size_t{0}, std::uint16_t{0}));
  EXPECT_EQ(layer_glyph_colors(font).at("A"), std::make_pair(size_t{1}, std::uint16_t{2}));

  const auto before = glyph(font, "A").color_layers;
  // Four layers make 0 to 3 the valid positions. Moving a layer onto itself, from 4 or to 4
  // changes nothing.
  for (auto [from, to] : {std::pair<size_t, size_t>{1, 1}, {4, 0}, {0, 4}}) {
    move_color_layer(font, 0, from, to);
    EXPECT_EQ(glyph(font, "A").color_layers, before);
  }
  // The last layer goes to the front and the other three shift back by one, keeping their order.
  move_color_layer(font, 0, 3, 0);
  EXPECT_EQ(glyph(font, "A").color_layers,
            (std::vector<ColorLayer>{{"B", kTextColorEntry}, {"B", 0}, {"B", 1}, {"B", 2}}));

  // Layers on the removed entry 1 fall back to the text colour, and higher entries drop by one so
  // that they keep their colour: 2 becomes 1. The text colour entry is a marker, not a position,
  // so it must not be decremented.
  remove_palette_entry(font, 1);
  EXPECT_EQ(glyph(font, "A").color_layers,
            (std::vector<ColorLayer>{{"B", kTextColorEntry}, {"B", 0}, {"B", kTextColorEntry}, {"B", 1}}));
  EXPECT_EQ(glyph(font, "B").color_layers, (std::vector<ColorLayer>{{"A", 1}, {"A", 1}}));
  // Only palettes long enough lose the entry.
  EXPECT_EQ(font.palettes, (std::vector<Palette>{{kRed, {0, 0, 255, 255}}, {kRed}}));
}
