// Proposals for empty glyphs, reference fonts and the licences they declare.
#include "core/glyphdata/proposals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/model/outline.h"
#include "platform/files.h"
#include "repertoire_fixtures.h"

namespace quillora {
namespace {

using testing::drawn_box;
using testing::font_with;
using testing::layer_of;

namespace fs = std::filesystem;
// These paths belong to the system and may be absent. The tests that need the first font skip
// themselves, and the part that needs the second is passed over.
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kInter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

// Any failure to read gives nullopt, so an unreadable font file leads to a skip in the same way as
// an absent one.
std::optional<Bytes> font_bytes(const fs::path& path) {
  auto r = read_file(path);
  if (!r) return std::nullopt;
  return Bytes(r->begin(), r->end());
}

// A glyph that has a layer and a width but no contours, which is what makes it eligible for a
// proposal without replacing. The 500 is a placeholder that a proposal overrides with its own
// width.
Glyph empty_glyph(std::string name, uint32_t cp) {
  Glyph g = new_glyph(std::move(name), cp);
  g.layers["m01"].width = 500;
  return g;
}

// Checks contour nodes and the layer width only; components and anchors are not looked at.
bool integral(const Layer& layer) {
  for (const Contour& c : layer.contours)
    for (const Node& n : c.nodes)
      if (n.x != std::round(n.x) || n.y != std::round(n.y)) return false;
  return layer.width == std::round(layer.width);
}

TEST(ProposeGlyph, MirrorAndHalfTurnOfTheFontsOwnLetters) {
  // The fractions are deliberate input: they let the checks below tell rounding after the mirror
  // from rounding before it.
  Glyph d = drawn_box("d", 'd', 30.4, 0, 90.2, 700, 560.6);
  d.layers["m01"].anchors = {{"top", 300, 700}};
  Font font = font_with({d, empty_glyph("b", 'b'), drawn_box("u", 'u', 100, 0, 160, 500, 520), empty_glyph("n", 'n')});

  // The null profile leaves out the reference font, so the proposal has to come from the font
  // itself. The final false means that a glyph already drawn is not replaced.
  auto b = propose_glyph(font, "m01", "b", nullptr, {}, false);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->source, (GhostSource{GhostSource::Kind::Mirror, "d", 0}));
  // The width 560.6 is rounded to 561.
  EXPECT_EQ(b->layer.width, 561);
  // The "top" anchor of d is not carried over to the mirrored layer.
  EXPECT_TRUE(b->layer.anchors.empty());
  EXPECT_TRUE(integral(b->layer));
  ASSERT_EQ(b->layer.contours.size(), 1u);
  // Mirrored and reversed: the direction (sign of the area) is kept.
  EXPECT_GT(contour_area(b->layer.contours[0]) * contour_area(layer_of(font, "d").contours[0]), 0);
  // Reversing the nodes puts the first node of d last. Its x is mirrored with the unrounded width:
  // 560.6 − 30.4 = 530.2, which rounds to 530. Mirroring with the rounded 561 would give 530.6 and
  // so 531.
  EXPECT_EQ(b->layer.contours[0].nodes.back().x, std::round(560.6 - 30.4));

  auto n = propose_glyph(font, "m01", "n", nullptr, {}, false);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->source, (GhostSource{GhostSource::Kind::Rotated, "u", 0}));
  // A half turn keeps the direction of the contour, so the node order stays and the first node is
  // still the first of "u". Its x becomes 520 − 100 = 420 and its y becomes 500 − 0 = 500.
  const Node& first = n->layer.contours[0].nodes[0];  // (100, 0) of "u"
  EXPECT_EQ(std::pair(first.x, first.y), std::pair(420.0, 500.0));

  // A drawn glyph gets none unless replacing; "p" has no "q" to come from.
  EXPECT_FALSE(propose_glyph(font, "m01", "d", nullptr, {}, false));
  // Here b already has an outline, and the last argument lets the mirror of d take its place in
  // the proposal.
  Font with_b = font_with({d, drawn_box("b", 'b', 0, 0, 10, 10, 100)});
  auto replaced = propose_glyph(with_b, "m01", "b", nullptr, {}, true);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->source.kind, GhostSource::Kind::Mirror);
  EXPECT_FALSE(propose_glyph(font_with({empty_glyph("p", 'p')}), "m01", "p", nullptr, {}, false));
  // An unknown glyph name and an unknown master both give an empty result instead of an error.
  EXPECT_FALSE(propose_glyph(font, "m01", "missing", nullptr, {}, false));
  EXPECT_FALSE(propose_glyph(font, "m02", "b", nullptr, {}, false));
}

TEST(ProposeGlyph, ScanFirstThenCompositionOnAnchors) {
  Glyph e = drawn_box("e", 'e', 40, 0, 460, 500, 500);
  e.layers["m01"].anchors = {{"top", 250, 500}, {"bottom", 250, 0}};
  Glyph acute = drawn_box("acutecomb", 0x0301, -40, 550, 40, 700, 0);
  // The underscore marks the attaching side: "_top" on the accent is laid onto "top" on the base
  // letter.
  acute.layers["m01"].anchors = {{"_top", 0, 520}};
  Font font = font_with({e, acute, empty_glyph("eacute", 0x00E9)});

  auto p = propose_glyph(font, "m01", "eacute", nullptr, {}, false);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->source.kind, GhostSource::Kind::Composed);
  // The composition is made of references to e and acutecomb, not copied outlines, with the base
  // first and the accent after it.
  ASSERT_EQ(p->layer.components.size(), 2u);
  EXPECT_EQ(p->layer.components[0].base, "e");
  EXPECT_EQ(p->layer.components[1].base, "acutecomb");
  EXPECT_EQ(p->layer.components[1].xform, translation(250, -20));  // "_top" (0, 520) onto "top" (250, 500)
  // Width and anchors come from the base letter, so the accented letter advances like e and can
  // take a further mark in the same places.
  EXPECT_EQ(p->layer.width, 500);
  EXPECT_EQ(p->layer.anchors, layer_of(font, "e").anchors);

  // Without the accent the composition is skipped (and nothing else applies).
  EXPECT_FALSE(propose_glyph(font_with({e, empty_glyph("eacute", 0x00E9)}), "m01", "eacute", nullptr, {}, false));

  // A scanned glyph of that name comes first.
  font.scans.push_back({"eacute", layer_of(font, "e"), std::nullopt});
  auto scanned = propose_glyph(font, "m01", "eacute", nullptr, {}, false);
  ASSERT_TRUE(scanned);
  EXPECT_EQ(scanned->source.kind, GhostSource::Kind::SpecimenScan);
  // The scanned layer is handed over unchanged, anchors included.
  EXPECT_EQ(scanned->layer, layer_of(font, "e"));
}

TEST(WeightForStem, NearestScaledStemLighterOnTies) {
  // Pairs of weight and stem thickness, lightest first. The order matters, because a tie goes to
  // the earlier entry.
  const std::vector<std::pair<float, double>> stems = {{100, 40}, {400, 80}, {700, 120}};
  EXPECT_EQ(weight_for_stem(stems, 100, 1), 400);  // 20 against 20: the earlier wins
  // The distances are 75, 35 and 5, so the last entry wins.
  EXPECT_EQ(weight_for_stem(stems, 115, 1), 700);
  // The scale applies to the stems and not to the wanted value: 20, 40 and 60 against 100 makes
  // 700 the nearest. Halving the 100 instead would pick 400.
  EXPECT_EQ(weight_for_stem(stems, 100, 0.5), 700);
  // With no stems to compare, the regular weight 400 is the fallback. With a single stem that
  // weight is returned however far off it is.
  EXPECT_EQ(weight_for_stem({}, 100, 1), 400);
  EXPECT_EQ(weight_for_stem({{300, 10}}, 100, 1), 300);
}

TEST(ReferenceFont, ProfilesOfStaticAndVariableFonts) {
  auto dejavu = font_bytes(kDejaVu);
  if (!dejavu) GTEST_SKIP() << kDejaVu << " is not installed";
  auto p = measure_reference_font(*dejavu);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->family, "DejaVu Sans");
  // A static font has one weight, so there is one stem to measure.
  ASSERT_EQ(p->stems.size(), 1u);
  EXPECT_EQ(p->stems[0].first, 400);
  // A range instead of an exact value, in the units of the font itself and not scaled to a master.
  EXPECT_GT(p->stems[0].second, 150);
  EXPECT_LT(p->stems[0].second, 220);
  EXPECT_GT(p->x_height, 1000);  // units per em 2048
  EXPECT_GT(p->cap_height, p->x_height);
  // Four bytes are enough for the TrueType version tag but not for the tables, so measuring has to
  // fail cleanly with nullopt.
  EXPECT_EQ(measure_reference_font(Bytes{0, 1, 0, 0}), std::nullopt);

  if (auto inter = font_bytes(kInter)) {
    auto v = measure_reference_font(*inter);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->stems.size(), 9u);
    for (size_t i = 1; i < v->stems.size(); ++i) {
      // Strictly rising weights are what weight_for_stem relies on to prefer the lighter one on a
      // tie.
      EXPECT_GT(v->stems[i].first, v->stems[i - 1].first);
      EXPECT_GT(v->stems[i].second, v->stems[i - 1].second);  // heavier weights, thicker stems
    }
  }
}

TEST(ReferenceFont, ProposalIsScaledClosedAndWholeNumbered) {
  auto dejavu = font_bytes(kDejaVu);
  if (!dejavu) GTEST_SKIP() << kDejaVu << " is not installed";
  auto profile = measure_reference_font(*dejavu);
  ASSERT_TRUE(profile);
  // The drawn l is there to be measured: its bar is 80 wide and gives the master a stem. The space
  // has a code point but nothing to draw.
  Font font = font_with({empty_glyph("o", 'o'), empty_glyph("H", 'H'), empty_glyph("space", ' '),
                         drawn_box("l", 'l', 0, 0, 80, 700, 200)});
  auto o = propose_glyph(font, "m01", "o", &*profile, StemArgument::measure(), false);
  ASSERT_TRUE(o);
  // The static profile offers 400 only, so that weight is chosen whatever stem was measured. The
  // name stays blank because no glyph of this font was the source.
  EXPECT_EQ(o->source, (GhostSource{GhostSource::Kind::Reference, {}, 400}));
  // Two contours: the outside of the o and its counter.
  ASSERT_EQ(o->layer.contours.size(), 2u);
  for (const Contour& c : o->layer.contours) EXPECT_TRUE(c.closed);
  EXPECT_TRUE(integral(o->layer));
  // Lower case takes the master's x-height (500): the o overshoots it a little.
  auto box = path_bounds(contours_path(o->layer));
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->y_max, 500, 15);
  EXPECT_NEAR(box->y_min, 0, 15);
  // A capital takes the cap height (700).
  auto h = propose_glyph(font, "m01", "H", &*profile, {}, false);
  ASSERT_TRUE(h);
  // H is flat at the top, so it meets the cap height exactly and needs no tolerance for overshoot.
  EXPECT_EQ(path_bounds(contours_path(h->layer))->y_max, 700);
  // A character without an outline in the reference gives no proposal, even though the profile is
  // valid.
  EXPECT_FALSE(propose_glyph(font, "m01", "space", &*profile, {}, false));

  // A reference x-height of 480 for the master's 500 scales lower case by 500/480.
  ReferenceProfile small = *profile;
  small.x_height = 480;
  auto scaled = propose_glyph(font, "m01", "o", &small, {}, false);
  ASSERT_TRUE(scaled);
  // The second member of the result is the advance in the units of the reference font, before
  // scaling.
  const double advance = reference_glyph_outline(profile->font, U'o', 400)->second;
  // Rounding comes last, after the multiplication; rounding the advance or the factor first could
  // shift the width by a unit.
  EXPECT_EQ(scaled->layer.width, std::round(advance * 500 / 480));
}

TEST(FontLicence, ClassifiesAndLabelsInBothLanguages) {
  struct Case {
    const char* description;
    const char* url;
    const char* copyright;
    FontLicence expected;
  };
  const std::vector<Case> cases = {
      {"This Font Software is licensed under the SIL OPEN FONT LICENSE, Version 1.1.", "", "", FreeLicence{"OFL"}},
      {"", "https://openfontlicense.org", "", FreeLicence{"OFL"}},
      {"", "http://scripts.sil.org/OFL", "", FreeLicence{"OFL"}},
      {"Licensed under the Apache License, Version 2.0", "", "", FreeLicence{"Apache"}},
      {"", "http://www.apache.org/licenses/LICENSE-2.0", "", FreeLicence{"Apache"}},
      {"Dedicated to the Public Domain", "", "", FreeLicence{"domaine public"}},
      {"", "https://creativecommons.org/publicdomain/zero/1.0/", "", FreeLicence{"CC0"}},
      {"Licensed to Example Corp. for internal use", "", "", CommercialLicence{}},
      {"", "", "Copyright 2001 Somebody. All Rights Reserved.", CommercialLicence{}},
      {"", "", "© 2020 Someone", CommercialLicence{}},
      {"Use it kindly.", "", "", LicenceNotRecognised{}},
      {"", "https://example.org/terms", "", LicenceNotRecognised{}},
      {" ", "\t", "", LicenceNotStated{}},
      {"", "", "", LicenceNotStated{}},
      // Read as a whole: DejaVu's licence names the public domain for its
      // changes only, beside fonts whose rights are reserved under a licence
      // it does not name.
      {"Fonts are (c) Bitstream (see below). DejaVu changes are in public domain. Glyphs imported from Arev fonts "
       "are (c) Tavmjung Bah (see below)\n\nBitstream Vera Fonts Copyright\n\nCopyright (c) 2003 by Bitstream, "
       "Inc. All Rights Reserved. Bitstream Vera is\na trademark of Bitstream, Inc.\n\nPermission is hereby granted, "
       "free of charge, to any person obtaining a copy\nof the fonts accompanying this license",
       "http://dejavu.sourceforge.net/wiki/index.php/License",
       "Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved.\nDejaVu changes are in public domain\n",
       LicenceUnclear{}},
      // A free licence beside a copyright notice that reserves its rights: the
      // notice is the copyright the licence grants from.
      {"This Font Software is licensed under the SIL Open Font License, Version 1.1. This license is available with "
       "a FAQ at: https://openfontlicense.org",
       "https://openfontlicense.org", "Copyright 2010 The Example Project Authors. All rights reserved.",
       FreeLicence{"OFL"}},
      {"Licensed under the Apache License, Version 2.0 (the \"License\"); you may not use this font except in "
       "compliance with the License.",
       "http://www.apache.org/licenses/LICENSE-2.0", "Copyright 2011 Google Inc. All Rights Reserved.",
       FreeLicence{"Apache"}},
      {"This font is dedicated to the public domain. To the extent possible under law, the author has waived all "
       "copyright and related or neighboring rights to it.",
       "", "", FreeLicence{"domaine public"}},
      {"This font software is the property of Example Type. All rights reserved. Use of this font is subject to the "
       "End User License Agreement.",
       "https://example.com/eula", "Copyright 2019 Example Type.", CommercialLicence{}},
  };
  for (const Case& c : cases) {
    // The three inputs are streamed after the check because the rows have no name to identify a
    // failing one.
    EXPECT_EQ(classify_font_licence(c.description, c.url, c.copyright), c.expected) << c.description << c.url << c.copyright;
  }
  EXPECT_EQ(font_licence_text(FreeLicence{"domaine public"}, Lang::Fr), "domaine public (libre)");
  // The licence name is stored in French and translated when the label is made. Names such as OFL
  // read the same in both languages.
  EXPECT_EQ(font_licence_text(FreeLicence{"domaine public"}, Lang::En), "public domain (free)");
  EXPECT_EQ(font_licence_text(FreeLicence{"OFL"}, Lang::En), "OFL (free)");
  EXPECT_EQ(font_licence_text(CommercialLicence{}, Lang::Fr), "licence commerciale ou propriétaire");
  EXPECT_EQ(font_licence_text(CommercialLicence{}, Lang::En), "commercial or proprietary licence");
  EXPECT_EQ(font_licence_text(LicenceNotRecognised{}, Lang::Fr), "licence non reconnue");
  EXPECT_EQ(font_licence_text(LicenceNotRecognised{}, Lang::En), "licence not recognised");
  EXPECT_EQ(font_licence_text(LicenceNotStated{}, Lang::Fr), "licence non renseignée");
  EXPECT_EQ(font_licence_text(LicenceNotStated{}, Lang::En), "licence not stated");
  EXPECT_EQ(font_licence_text(LicenceUnclear{}, Lang::Fr), "licence inconnue");
  EXPECT_EQ(font_licence_text(LicenceUnclear{}, Lang::En), "unknown licence");

  // A condition instead of a skip, since the checks above need no installed font and have already
  // run.
  if (auto dejavu = font_bytes(kDejaVu)) {
    auto profile = measure_reference_font(*dejavu);
    ASSERT_TRUE(profile);
    // The kind is worked out from the three strings kept in the profile, so it must agree with
    // classifying them directly.
    EXPECT_EQ(reference_licence_kind(*profile),
              classify_font_licence(profile->licence, profile->licence_url, profile->copyright));
    EXPECT_EQ(font_licence_label(*profile, Lang::En), font_licence_text(reference_licence_kind(*profile), Lang::En));
  }
}

}  // namespace
}  // namespace quillora
