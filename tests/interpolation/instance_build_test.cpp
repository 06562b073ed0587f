/*
 * Compiles MutatorSans instances to binary fonts and reads the results back to check them. The
 * first test takes a point half-way between two masters, where each plain glyph's advance must be
 * the rounded mean of its two master widths, and also looks for the CFF table in the OpenType
 * build. The second moves the masters off the default location and expects variable and instance
 * builds to fail with the same message.
 */
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/formats/import/import_binary_font.h"
#include "core/binary/sfnt.h"
#include "core/fontbuild/font_build.h"
#include "core/fontbuild/otf_build.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/interpolation/variation_model.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"

namespace quillora {
namespace {

const std::filesystem::path kMutator = std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans";

// Finds the master by name, then the glyph's layer by that master's id. An unknown name is
// recorded with ADD_FAILURE because the ASSERT macros cannot be used in a function that returns a
// value.
double width_in(const Font& font, const Glyph& glyph, std::string_view master_name) {
  for (const Master& m : font.masters)
    if (m.name == master_name) return glyph.layers.at(m.id).width;
  ADD_FAILURE() << "no master " << master_name;
  return 0;
}

TEST(InstanceBuild, MutatorSansInstanceBetweenTwoMastersHasInterpolatedAdvances) {
  auto font = read_ufo_or_designspace(kMutator / "MutatorSans.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  // Half-way between LightCondensed (weight 0) and BoldCondensed (weight 1000).
  const Location location = {{"wdth", 0}, {"wght", 500}};
  auto built = compile_instance_ttf(*font, location, "Medium");
  ASSERT_TRUE(built) << built.error().message;
  ASSERT_TRUE(read_sfnt_tables(built->bytes, Lang::Fr));
  auto compiled = import_binary_font(built->bytes, Lang::Fr);
  ASSERT_TRUE(compiled) << compiled.error();
  const std::string compiled_master = compiled->masters.front().id;

  // The rules at the location swap I and S for their alternates first.
  Font swapped = *font;
  // Applied to a copy, so that the expected widths come from the swapped drawings while the
  // original still offers I.narrow for comparison.
  apply_rules_at_location(swapped, location);
  ASSERT_EQ(glyph_by_name(swapped, "I")->layers, glyph_by_name(*font, "I.narrow")->layers);
  int checked = 0;
  for (const GlyphHandle& g : swapped.glyphs) {
    // A layer whose key starts with a brace adds a drawing between the masters, so the plain mean
    // of the two widths need not hold for that glyph.
    const bool has_intermediate = std::any_of(g->layers.begin(), g->layers.end(),
                                              [](const auto& entry) { return entry.first.front() == '{'; });
    const Glyph* out = glyph_by_name(*compiled, g->name);
    if (has_intermediate || !out || !g->export_) continue;
    const double light = width_in(*font, *g, "LightCondensed");
    const double bold = width_in(*font, *g, "BoldCondensed");
    // std::round takes halves away from zero: widths of 400 and 501 would give 450.5 and so 451.
    EXPECT_EQ(out->layers.at(compiled_master).width, std::round((light + bold) / 2)) << g->name;
    // Counts just the glyphs whose width changes, so the final check cannot be met by advances
    // that are equal in both masters.
    if (light != bold) ++checked;
  }
  EXPECT_GT(checked, 5);

  auto otf = compile_instance_otf(*font, location, "Medium");
  ASSERT_TRUE(otf) << otf.error().message;
  // Table tags are four bytes long, hence the trailing space.
  EXPECT_TRUE(find_sfnt_table(otf->bytes, make_tag("CFF ")).has_value());
}

TEST(InstanceBuild, FontWithoutDefaultMasterIsRefusedBeforeCompiling) {
  auto font = read_ufo_or_designspace(kMutator / "MutatorSans.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  // Shifting every master by one leaves none at the default location; a master without a weight
  // entry starts from 0 and gets 1.
  for (Master& m : font->masters) m.location["wght"] = m.location["wght"] + 1;
  const auto expected = default_master_problem(*font, Lang::Fr);
  ASSERT_TRUE(expected);
  auto variable = compile_ttf(*font);
  ASSERT_FALSE(variable);
  EXPECT_EQ(variable.error().message, *expected);
  auto instance = compile_instance_ttf(*font, {{"wght", 500}}, "Medium");
  ASSERT_FALSE(instance);
  EXPECT_EQ(instance.error().message, *expected);
}

}  // namespace
}  // namespace quillora
