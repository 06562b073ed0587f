/*
 * Checks the numbers and names behind the effects without applying one to a glyph. Defaults give
 * the starting values for a kind, and vary_effect_params then drifts them by glyph name: it mixes
 * the name's hash into the seed and keeps the results inside their ranges. The hash and the noise
 * are compared with exact values, because a change there would change the drift of existing glyph
 * names. Lookups by name are checked both ways, and a miss gives an empty result.
 */
#include "core/effects/effect_params.h"

#include <array>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quillora {
namespace {

TEST(EffectKinds, SeventeenNamedKindsFoundInAnyLetterCase) {
  for (std::size_t k = 0; k < kEffectKindCount; ++k) {
    // The cast needs the enumerators to run from 0 without gaps, up to the count.
    const EffectKind kind = EffectKind(k);
    std::string name(effect_kind_name(kind));
    EXPECT_EQ(effect_kind_by_name(name), kind) << name;
    // std::toupper is undefined for negative values other than EOF, which a plain char can hold,
    // hence the cast to unsigned char.
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(effect_kind_by_name(name), kind) << name;
    EXPECT_EQ(effect_defaults(kind).kind, kind);
  }
  EXPECT_EQ(effect_kind_by_name("zIgZaG"), EffectKind::Zigzag);
  EXPECT_FALSE(effect_kind_by_name("Dents"));
  EXPECT_FALSE(effect_kind_by_name(""));
  // Display names are separate from the names looked up above: the kind Rings is shown as Echoes
  // and Zigzag as Teeth.
  EXPECT_EQ(effect_display_name(EffectKind::Rings).fr, "Échos");
  EXPECT_EQ(effect_display_name(EffectKind::Rings).en, "Echoes");
  EXPECT_EQ(effect_display_name(EffectKind::Zigzag).en, "Teeth");
  EXPECT_EQ(effect_display_name(EffectKind::Pixels).fr, "Mosaïque");
  EXPECT_EQ(effect_display_name(EffectKind::Hatch).en, "Cross-hatch");
}

TEST(EffectKinds, DefaultsAndLabels) {
  const EffectParams s = effect_defaults(EffectKind::Stencil);
  EXPECT_EQ(s.p1, 1000);
  EXPECT_EQ(s.p2, 22);
  EXPECT_EQ(s.angle, 90);
  EXPECT_EQ(s.seed, 7u);
  EXPECT_EQ(s.variation, 0);
  // A kind other than Inflate still carries a full set of inflate settings, those of the
  // RubberFlop preset.
  EXPECT_EQ(s.inflate, inflate_preset(InflateModel::RubberFlop));
  const EffectParams h = effect_defaults(EffectKind::Halftone);
  EXPECT_EQ(h.p4, 1.1);

  // Inflate uses none of the general slots; its values live in InflateSettings, which has rows of
  // its own.
  for (const auto& slot : effect_param_labels(EffectKind::Inflate)) EXPECT_FALSE(slot);
  const auto wire = effect_param_labels(EffectKind::Wire);
  // An empty label marks a slot that the kind does not use: Wire has its thickness in the second
  // slot and nothing in the others.
  EXPECT_FALSE(wire[0]);
  ASSERT_TRUE(wire[1]);
  EXPECT_EQ(wire[1]->fr, "Épaisseur");
  EXPECT_EQ(wire[1]->en, "Thickness");
  EXPECT_FALSE(wire[2]);
  EXPECT_FALSE(wire[3]);
  const auto shadow = effect_param_labels(EffectKind::Shadow);
  // Stops the test here if a label is absent, since the lines below dereference both.
  ASSERT_TRUE(shadow[0] && shadow[3]);
  EXPECT_EQ(shadow[0]->en, "Outlined shadow");
  EXPECT_EQ(shadow[3]->fr, "Distance");
}

TEST(EffectKinds, DefaultLengthsFollowTheEm) {
  // The one-argument form must equal a scale of 1, for all kinds.
  for (std::size_t k = 0; k < kEffectKindCount; ++k)
    EXPECT_EQ(effect_defaults(EffectKind(k), 1), effect_defaults(EffectKind(k))) << k;
  // On an em of 2000 units: pitches, thicknesses and distances double within
  // their ranges; fills, ratios, counts and angles stay.
  const struct {
    EffectKind kind;
    std::array<double, 4> slots;  // p1, p2, angle, p4
  } cases[] = {
      {EffectKind::Stripes, {88, 48, 0, 0}},   {EffectKind::Halftone, {60, 56, 0, 1.1}},
      {EffectKind::Stencil, {1000, 44, 90, 0}}, {EffectKind::Extrude, {0, 20, -40, 180}},
      {EffectKind::Shadow, {0, 24, -45, 120}}, {EffectKind::Shards, {0, 24, 0, 7}},
      {EffectKind::Hatch, {72, 24, 45, 90}},   {EffectKind::Pixels, {80, 0, 0, 0.85}},
  };
  for (const auto& c : cases) {
    // For Stencil the thickness goes from 22 to 44, but p1 stays at 1000: doubled it would be
    // 2000, above its upper limit.
    const EffectParams p = effect_defaults(c.kind, 2);
    // The inner parentheses are needed: braces do not stop the macro from splitting its arguments
    // at commas.
    EXPECT_EQ((std::array{p.p1, p.p2, p.angle, p.p4}), c.slots) << effect_kind_name(c.kind);
  }
}

TEST(EffectRandom, RangeAndKnownValues) {
  // FNV-1a of the empty text is the offset basis; of "a" the published value.
  EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ULL);
  for (std::uint64_t i = 0; i < 200; ++i)
    for (std::uint64_t j = 0; j < 5; ++j) {
      // Multiplying by 977 spreads the seeds out, so the range is tried on more than neighbouring
      // small numbers.
      const double r = effect_random(i * 977, i, j);
      EXPECT_GE(r, -1.0);
      EXPECT_LT(r, 1.0);
    }
}

TEST(EffectRandom, ValueNoiseIsSmoothAndPeriodic) {
  // Steps of 0.125 are exact in binary, so x and x + 4 have the same fraction and the two values
  // can be compared closely. The start below zero covers wrapping of negative positions.
  for (double x = -9.75; x < 9; x += 0.125) {
    EXPECT_DOUBLE_EQ(effect_value_noise(3, 1, x, 4), effect_value_noise(3, 1, x + 4, 4)) << x;
    // The sign of the period has no effect.
    EXPECT_DOUBLE_EQ(effect_value_noise(3, 1, x, -4), effect_value_noise(3, 1, x, 4)) << x;
  }
  // At a lattice point the noise is the lattice value.
  EXPECT_DOUBLE_EQ(effect_value_noise(5, 2, 3.0, 0), effect_random(5, 2, 3));
  // With a period of 4, -1 wraps to 3. The plain remainder in C++ would stay at -1 and pick
  // another lattice value.
  EXPECT_DOUBLE_EQ(effect_value_noise(5, 2, -1.0, 4), effect_random(5, 2, 3));
  // Not a number and huge values do not crash and stay in range.
  for (double x : {std::nan(""), 1e300, -1e300}) {
    const double v = effect_value_noise(1, 1, x, 7);
    // A NaN position may give NaN back; the range is required of results that are numbers.
    if (!std::isnan(v)) {
      EXPECT_GE(v, -1.0);
      EXPECT_LE(v, 1.0);
    }
  }
}

TEST(EffectDrift, Cases) {
  // No drift: an identical copy, seed included.
  for (double v : {0.0, -1.0}) {
    // A negative variation counts as none, just like 0.
    EffectParams p = effect_defaults(EffectKind::Slices);
    p.variation = v;
    EXPECT_EQ(vary_effect_params(p, "a"), p);
  }
  // Variation 2 acts as 1.
  {
    EffectParams one = effect_defaults(EffectKind::Hatch), two = one;
    one.variation = 1;
    two.variation = 2;
    EffectParams a = vary_effect_params(one, "g"), b = vary_effect_params(two, "g");
    // The copies may differ in the variation they carry, so it is made equal first and the
    // comparison is left to the drifted values.
    b.variation = 1;
    EXPECT_EQ(a, b);
  }
  // An empty name hashes to the offset basis and is still drifted.
  {
    EffectParams p = effect_defaults(EffectKind::Stripes);
    p.variation = 1;
    const EffectParams d = vary_effect_params(p, "");
    // The drifted seed is the default seed 7 combined by exclusive or with the name's hash.
    EXPECT_EQ(d.seed, 7u ^ 0xcbf29ce484222325ULL);
    EXPECT_NE(d.p1, p.p1);
  }
  // Ranges hold for every glyph name.
  for (int g = 0; g < 300; ++g) {
    const std::string name = "g" + std::to_string(g);
    EffectParams st = effect_defaults(EffectKind::Stencil);
    st.variation = 1;
    // Only 10 below the limit of 160, so that an upward drift runs into it.
    st.p2 = 150;
    const EffectParams ds = vary_effect_params(st, name);
    EXPECT_GE(ds.p1, 60);
    EXPECT_LE(ds.p1, 1000);
    EXPECT_LE(ds.p2, 160);
    EffectParams sh = effect_defaults(EffectKind::Shadow);
    sh.variation = 1;
    // Close to the upper limit of 60, for the same reason.
    sh.p1 = 50;
    const EffectParams dh = vary_effect_params(sh, name);
    EXPECT_GE(dh.p1, 0);
    EXPECT_LE(dh.p1, 60);
    EXPECT_GE(dh.p4, 5);
    EXPECT_LE(dh.p4, 300);
    // An angle of 170 never wraps.
    EffectParams an = effect_defaults(EffectKind::Stripes);
    an.variation = 1;
    an.angle = 170;
    const EffectParams da = vary_effect_params(an, name);
    EXPECT_LE(da.angle, 180);
    // The drift is at most 45 degrees either way: 170 - 45 is 125, while 170 + 45 would be 215 and
    // is held at 180.
    EXPECT_GE(da.angle, 125);
    // Slots a kind does not read are clamped too.
    const EffectParams di = vary_effect_params(EffectParams{.variation = 1}, name);
    EXPECT_GE(di.p1, 8);
    // The inflate settings do not drift; they come back as they went in.
    EXPECT_EQ(di.inflate, InflateSettings{});
  }
  // Some name pushes 170 to exactly 180.
  bool stopped = false;
  for (int g = 0; g < 300 && !stopped; ++g) {
    EffectParams an = effect_defaults(EffectKind::Stripes);
    an.variation = 1;
    an.angle = 170;
    // Exact equality works because the value is set to the limit itself when it is held there. The
    // loop ends at the first name that gets so far.
    stopped = vary_effect_params(an, "g" + std::to_string(g)).angle == 180;
  }
  EXPECT_TRUE(stopped);
}

TEST(InflateModels, PresetsCurrentModelAndNames) {
  // Default settings are the RubberFlop preset, so they are recognised as that model.
  EXPECT_EQ(current_inflate_model(InflateSettings{}), InflateModel::RubberFlop);
  InflateSettings s = inflate_preset(InflateModel::Flop);
  EXPECT_EQ(current_inflate_model(s), InflateModel::Flop);
  // One field away from a preset is enough for the settings to match no model.
  s.tension += 0.5;
  EXPECT_FALSE(current_inflate_model(s));
  EXPECT_EQ(inflate_model_by_name("rubberflop"), InflateModel::RubberFlop);
  EXPECT_EQ(inflate_model_by_name("RUBBERFLOP"), InflateModel::RubberFlop);
  EXPECT_EQ(inflate_model_by_name("inktrap"), InflateModel::InkTrap);
  EXPECT_FALSE(inflate_model_by_name("Caoutchouc"));
  for (std::size_t m = 0; m < kInflateModelCount; ++m) {
    const InflateSettings p = inflate_preset(InflateModel(m));
    EXPECT_EQ(p.fusion + p.round_ends + p.entry + p.calm, 0);
  }
  EXPECT_EQ(inflate_model_label(InflateModel::Net).en, "Clean");
}

TEST(InflateModels, SettingRowsNameEveryFieldOnce) {
  InflateSettings s;
  for (const InflateSettingInfo& row : inflate_setting_rows()) {
    // Compares addresses: the lookup must return the entry of the table itself and not a copy, so
    // the rows have to live in storage that outlasts the call.
    EXPECT_EQ(inflate_setting_by_key(row.key), &row);
    // Reads the field's default through the row's member pointer, so it has to come before the
    // write of -1 below.
    EXPECT_LE(s.*row.field, row.hi) << row.key;
    s.*row.field = -1;  // each field is reached by exactly one row
  }
  // A second pass over the rows, once all the writes are done, reads the fields back.
  const auto rows = inflate_setting_rows();
  for (const InflateSettingInfo& row : rows) EXPECT_EQ(s.*row.field, -1) << row.key;
  EXPECT_EQ(rows[3].key, "flare");  // the Lab lists Flare before Fusion
  EXPECT_EQ(inflate_setting_by_key("round_ends")->label.fr, "Bouts ronds");
  EXPECT_FALSE(inflate_setting_by_key("Amount"));
}

}  // namespace
}  // namespace quillora
