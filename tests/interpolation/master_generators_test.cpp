/*
 * Checks the functions that add a master to a font by copying, narrowing, slanting or reweighting
 * an existing one, down to the coordinates, kerning, locations and axes they leave behind. A
 * generator is given the id of its source master; its result is then read from f.masters.back()
 * and from the glyph layers filed under the new master's id. Hand-made fonts keep the expected
 * numbers easy to work out, while the last test chains three generators on the MutatorSans sources
 * and asks that the glyphs stay compatible. Failures come back as values whose text depends on the
 * language passed in, so the French and English wording is checked too.
 */
#include "core/interpolation/master_generators.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/common/text.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/interpolation/compatibility.h"
#include "core/interpolation/master_creation.h"
#include "interpolation_fixtures.h"
#include "core/outline/embolden.h"
#include "core/project/project_file.h"

namespace quillora {
namespace {

using test::square_layer;

// The three glyphs cover the cases a generator has to tell apart: an outline that also has an
// intermediate layer, a composite scaled by 2 and offset by (100, 50), and a glyph with no layers.
// The expected numbers in the tests below derive from these values, so changing one here changes
// them there.
Font one_master_font() {
  Font f;
  f.masters[0].x_height = 500;
  Glyph a = new_glyph("a", 'a');
  a.layers["m01"] = square_layer(100, 600);
  a.layers["{wght=600}"] = square_layer(120, 600);
  Glyph comp = new_glyph("aa");
  comp.layers["m01"].width = 1200;
  comp.layers["m01"].components = {{.base = "a", .xform = {2, 0, 0, 1, 100, 50}}};
  Glyph undrawn = new_glyph("b");  // no layer at all
  f.glyphs = {a, comp, undrawn};
  f.masters[0].kerning["a"]["aa"] = -50;
  reindex_glyphs(f);
  return f;
}

// With m01 and m03 taken, the new id is m04: numbering goes on after the highest id and does not
// fill the gap at m02. Location and kerning land on the new master, while drawings are copied
// glyph by glyph; a glyph without a source layer gains none.
TEST(MasterCreation, FreshIdentifierAndLayerCopies) {
  Font f = one_master_font();
  Master third = f.masters[0];
  third.id = "m03";
  f.masters.push_back(third);
  auto id = create_master_from(f, "m01", "Copy", {{"wght", 700}}, Lang::Fr);
  ASSERT_TRUE(id) << id.error();
  EXPECT_EQ(*id, "m04");
  EXPECT_EQ(f.masters.back().location, (Location{{"wght", 700}}));
  EXPECT_EQ(f.masters.back().kerning, f.masters[0].kerning);
  EXPECT_EQ(f.glyphs[0]->layers.at("m04"), f.glyphs[0]->layers.at("m01"));
  EXPECT_EQ(f.glyphs[0]->layers.size(), 3u);  // m01, m04 and the intermediate layer, not copied
  EXPECT_TRUE(f.glyphs[2]->layers.empty());
  auto missing = create_master_from(f, "zz", "X", {}, Lang::Fr);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "master introuvable");
}

TEST(MasterCreation, LocationCheckAxesAndSourceProposal) {
  Font f = one_master_font();
  f.masters[0].name = "Condensed";
  f.masters[0].location["wdth"] = 80.3;
  // The match is approximate: 80.3 counts as occupied when 80 is asked for, 0.3 apart, whereas
  // 79.4 is 0.9 away and free.
  EXPECT_EQ(check_location_free(f, {{"wdth", 80}}, "wdth", 100, Lang::Fr), "un master existe déjà à wdth 80 : « Condensed »");
  EXPECT_EQ(check_location_free(f, {{"wdth", 80}}, "wdth", 100, Lang::En), "a master already exists at wdth 80: \"Condensed\"");
  EXPECT_FALSE(check_location_free(f, {{"wdth", 79.4}}, "wdth", 100, Lang::Fr));
  // Without a wdth axis, 100 % lands on the source itself, counted at the pending default.
  Font plain = one_master_font();
  EXPECT_EQ(check_location_free(plain, {{"wdth", 100}}, "wdth", 100, Lang::Fr), "un master existe déjà à wdth 100 : « Regular »");

  plain.masters.push_back(plain.masters[0]);
  plain.masters[1].id = "m02";
  // Creating the axis also writes its default, 0, into the existing masters, so that they keep an
  // explicit place on it.
  ensure_axis(plain, "ital", "Italic", 0, 1);
  ASSERT_EQ(plain.axes.size(), 1u);
  EXPECT_EQ(plain.axes[0], new_axis("ital", "Italic", 0, 0, 1));
  EXPECT_EQ(plain.masters[1].location, (Location{{"ital", 0}}));
  // On an axis that already exists, the name and default passed in are ignored; only the range
  // grows to take in the last argument, here from 0..1 to -2..1.
  ensure_axis(plain, "ital", "Other", 5, -2);
  EXPECT_EQ(plain.axes[0], new_axis("ital", "Italic", -2, 0, 1));

  Font weights = test::regular_bold();
  EXPECT_EQ(default_master_id(weights), "m01");
  // With Regular moved to 500 and Bold at 700, no master sits at the default 400. The choice then
  // falls back to the name, compared without regard to case or surrounding spaces.
  weights.masters[0].location["wght"] = 500;
  weights.masters[0].name = "Light";
  weights.masters[1].name = " REGULAR ";
  EXPECT_EQ(default_master_id(weights), "m02");
}

// A factor of 0.8 gives location 80 on a wdth axis created with default 100, and scales horizontal
// measures: width 600 to 480, node x 100 to 80, kerning -50 to -40.
TEST(MasterGenerators, WidthMasterScalesDrawingsWidthsAndKerning) {
  Font f = one_master_font();
  auto made = make_width_master(f, "m01", "Condensed", 0.8, false, Lang::Fr);
  ASSERT_TRUE(made) << made.error();
  EXPECT_FALSE(made->cancelled);
  const Master& m = f.masters.back();
  EXPECT_EQ(m.id, made->id);
  EXPECT_EQ(m.location, (Location{{"wdth", 80}}));
  EXPECT_EQ(f.axes[0], new_axis("wdth", "Width", 80, 100, 100));
  EXPECT_EQ(m.kerning.at("a").at("aa"), -40);
  const Layer& a = f.glyphs[0]->layers.at(m.id);
  EXPECT_EQ(a.width, 480);
  EXPECT_EQ(a.contours[0].nodes[1].x, 80);
  const Component& c = f.glyphs[1]->layers.at(m.id).components[0];
  // Only the x offset shrinks, 100 to 80. The scale of 2 stays, because the base glyph is itself
  // narrowed and scaling here as well would apply the factor twice.
  EXPECT_EQ(c.xform, (Affine{2, 0, 0, 1, 80, 50}));
}

// The slant pivots at half the x-height, y = 250 here, so drawings lean without drifting sideways
// as a whole. Points at 250 keep their x; those on the baseline move by -250 × tan 10°, about -44
// after rounding.
TEST(MasterGenerators, ItalicMasterSlantsAboutHalfTheXHeight) {
  Font f = one_master_font();
  Layer& a = edit_glyph(f, 0).layers["m01"];
  a.contours[0].nodes = {{0, 0}, {100, 0}, {100, 250}, {0, 250}};
  auto made = make_italic_master(f, "m01", "Italic", 10, Lang::Fr);
  ASSERT_TRUE(made) << made.error();
  const Master& m = f.masters.back();
  EXPECT_EQ(m.italic_angle, 10);
  EXPECT_EQ(m.location, (Location{{"ital", 1}}));
  const Layer& slanted = f.glyphs[0]->layers.at(m.id);
  EXPECT_EQ(slanted.contours[0].nodes[2].x, 100);  // at half the x-height
  EXPECT_EQ(slanted.contours[0].nodes[0].x, std::round(-250 * std::tan(10 * 3.14159265358979323846 / 180)));
  // The component offset gains only its own rise times the slope, 50 × tan 10° or about 8.8, and
  // is not rounded; the shift for the pivot is already in the base glyph.
  EXPECT_EQ(f.glyphs[1]->layers.at(m.id).components[0].xform, (Affine{2, 0, 0, 1, 100 + 50 * std::tan(10 * 3.14159265358979323846 / 180), 50}));
}

TEST(MasterGenerators, WeightChangesOfOutlinesAndBrushes) {
  Layer outline = square_layer(300, 400);
  Layer expected = outline;
  embolden_layer(expected, -30, -20);
  // dy is given as a positive amount and takes the sign of dx: thinning by -30 with dy 20 equals
  // emboldening by (-30, -20).
  EXPECT_TRUE(change_layer_weight(outline, {.dx = -30, .dy = 20, .keep_height = false, .keep_structure = true}));
  EXPECT_EQ(outline, expected);

  Layer components_only;
  components_only.components = {{.base = "a"}};
  const Layer before = components_only;
  EXPECT_FALSE(change_layer_weight(components_only, {}));
  EXPECT_EQ(components_only, before);

  struct BrushCase {
    Nib nib;
    double dx, dy, min, max, edge;
  };
  // An offset acts on both sides of the stroke, so min and max change by twice dx: 10 + 60 = 70.
  // In the second case 10 - 40 and 40 - 40 are both raised to the floor of 1. The edge follows dy
  // for the broad nib only, 5 + 40 = 45.
  for (const BrushCase& c : {BrushCase{Nib::Round, 30, 20, 70, 100, 5}, BrushCase{Nib::Round, -20, 20, 1, 1, 5},
                             BrushCase{Nib::Broad, 30, 20, 70, 100, 45}}) {
    Brush b;
    b.nib = c.nib;
    b.min = 10;
    b.max = 40;
    b.edge = 5;
    widen_brush_by_offset(c.dx, c.dy)(b);
    EXPECT_EQ(b.min, c.min);
    EXPECT_EQ(b.max, c.max);
    EXPECT_EQ(b.edge, c.edge);
  }
}

TEST(MasterGenerators, StrokeEndsFollowTheWidthUnlessTooClose) {
  Layer stroke;
  stroke.ink = Brush{};
  stroke.ink->min = 10;
  stroke.ink->max = 10;
  Contour c;
  c.nodes = {{0, 0, NodeKind::Move}, {100, 0, NodeKind::Line}, {101.5, 0, NodeKind::Line}};
  stroke.contours = {c};
  // Widening by 4 moves each end by 2 towards its neighbour, unless the
  // neighbour is no more than 3 away.
  EXPECT_TRUE(adjust_layer_brush(stroke, widen_brush_by_offset(2, 0), true));
  EXPECT_EQ(stroke.ink->min, 14);
  EXPECT_EQ(stroke.contours[0].nodes[0].x, 2);
  EXPECT_EQ(stroke.contours[0].nodes[2].x, 101.5);
  Layer plain = square_layer(10, 10);
  // A layer without ink has no brush to adjust, which is reported as false.
  EXPECT_FALSE(adjust_layer_brush(plain, widen_brush_by_offset(2, 0), true));
}

// Cancelling is not an error: the call succeeds with cancelled set. Comparing the whole project as
// JSON shows that no axis, layer or master stays behind, and the same holds after a refusal for an
// unknown source.
TEST(MasterGenerators, CancelLeavesTheFontAsItWas) {
  Font f = one_master_font();
  const auto before = project_to_json(f);
  ASSERT_TRUE(before);
  TaskProgress progress;
  progress.cancel = true;
  auto made = make_weight_master(f, "m01", "Bold", 700, {}, progress, Lang::Fr);
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->cancelled);
  EXPECT_EQ(project_to_json(f).value(), *before);
  auto refused = make_width_master(f, "nope", "X", 0.8, true, Lang::Fr);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "master introuvable");
  EXPECT_EQ(project_to_json(f).value(), *before);
}

TEST(MasterGenerators, MastersMadeFromMutatorSansStayCompatible) {
  auto source = read_ufo_or_designspace(std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" /
                                        "MutatorSans.designspace", Lang::Fr);
  ASSERT_TRUE(source) << source.error();
  Font f = *source;
  // Held as a copy, since each generator appends to f.masters and may move its elements.
  const std::string from = f.masters.front().id;
  ASSERT_TRUE(make_weight_master(f, from, "Heavy", 300, {.dx = 20, .dy = 10, .keep_structure = true}, Lang::Fr));
  // Narrowed from the wide light master: wdth 1000 → 800.
  const auto wide = std::find_if(f.masters.begin(), f.masters.end(), [](const Master& m) {
    return m.location.at("wdth") == 1000 && m.location.at("wght") == 0;
  });
  ASSERT_NE(wide, f.masters.end());
  ASSERT_TRUE(make_width_master(f, wide->id, "Narrow", 0.8, true, Lang::Fr));
  EXPECT_EQ(f.masters.back().location.at("wdth"), 800);
  ASSERT_TRUE(make_italic_master(f, from, "Slanted", 10, Lang::Fr));
  EXPECT_EQ(f.masters.size(), source->masters.size() + 3);
  for (const GlyphHandle& g : f.glyphs) {
    const auto problem = check_compatibility(f, *g, Lang::En);
    EXPECT_FALSE(problem) << g->name << ": " << *problem;
  }
}

}  // namespace
}  // namespace quillora
