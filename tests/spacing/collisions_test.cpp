#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/features/feature_assembly.h"
#include "core/spacing/collision_fixes.h"
#include "core/spacing/collision_scan.h"

namespace quillora {
namespace {

Contour box(double x0, double y0, double x1, double y1) {
  Contour c;
  c.closed = true;
  c.nodes = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return c;
}

Glyph glyph(const char* name, std::optional<std::uint32_t> code, double width, std::vector<Contour> contours) {
  Glyph g = new_glyph(name, code);
  g.layers["m01"].width = width;
  g.layers["m01"].contours = std::move(contours);
  return g;
}

// "f" reaches 30 units past its advance; "i" keeps 50 units inside its own.
// The others would collide with everything, but never take part.
Font scan_font() {
  Font f;
  f.masters.push_back(Master{});
  f.glyphs = {glyph("f", 'f', 250, {box(0, 0, 280, 700)}), glyph("i", 'i', 150, {box(0, 0, 100, 500)})};
  for (const char* name : {".notdef", "hidden", "acutecomb", "space", "f.short", "f_i"}) {
    const std::optional<std::uint32_t> code = std::string(name) == "acutecomb" ? 0x0301
                                              : std::string(name) == "space"   ? 0x20
                                                                                : std::optional<std::uint32_t>{};
    f.glyphs.push_back(glyph(name, code, 10, {box(-500, 0, 500, 700)}));
  }
  f.glyphs[3].edit().export_ = false;
  f.fixes = {{"f", "l", FixKind::Alternate}, {"f", "i", FixKind::Ligature}};
  reindex_glyphs(f);
  return f;
}

std::vector<std::string> pair_names(const std::vector<Collision>& list) {
  std::vector<std::string> out;
  for (const Collision& c : list) out.push_back(c.first + " " + c.second + " " + std::to_string(int(c.overlap)));
  return out;
}

TEST(CollisionScan, PairsEveryEligibleGlyphWithEveryOther) {
  Font f = scan_font();
  CollisionScan scan = scan_collisions(f, "m01", 0);
  EXPECT_EQ(scan.pairs, 4u);  // f and i, each after itself and the other
  EXPECT_EQ(pair_names(scan.collisions), (std::vector<std::string>{"f f 30", "f i 30"}));
  EXPECT_TRUE(scan.kerned.empty());
  const Collision& fi = scan.collisions[1];
  EXPECT_EQ(fi.overlap_unkerned, 30);
  EXPECT_EQ(fi.zone_bottom, 0);
  EXPECT_EQ(fi.zone_top, 500);  // i ends at 500: the bands above meet no ink of it

  // Kerned apart: overlap −10, still 30 without the kerning.
  ASSERT_TRUE(set_kerning_pair(f, "m01", "f", "i", 40));
  scan = scan_collisions(f, "m01", 0);
  EXPECT_EQ(pair_names(scan.collisions), (std::vector<std::string>{"f f 30"}));
  ASSERT_EQ(scan.kerned.size(), 1u);
  EXPECT_EQ(scan.kerned[0].overlap, -10);
  EXPECT_EQ(scan.kerned[0].overlap_unkerned, 30);
  EXPECT_EQ(scan.kerned[0].kern_value, 40);
  EXPECT_TRUE(std::isinf(scan.kerned[0].zone_bottom));
  EXPECT_EQ(pair_overlap(f, "m01", "f", "i"), -10);
  EXPECT_FALSE(pair_overlap(f, "m01", "f", "nothing"));

  // A negative tolerance also finds inks that come within its distance.
  scan = scan_collisions(f, "m01", -60);
  EXPECT_EQ(pair_names(scan.collisions), (std::vector<std::string>{"f f 30", "f i -10", "i f -50", "i i -50"}));
  EXPECT_TRUE(scan_collisions(Font{}, "m01", 0).collisions.empty());
}

// Glyphs that never stand beside a letter in text are left out like marks:
// format characters (the direction marks), a mark's forms named after it with
// a suffix, and glyphs without a code point that only a mark's substitutions
// reach. A form a letter's substitution reaches is scanned.
TEST(CollisionScan, FormatCharactersAndTheFormsOfMarksAreLeftOut) {
  Font f = scan_font();
  const Contour wide = box(-500, 0, 500, 700);
  const std::pair<const char*, std::optional<std::uint32_t>> added[] = {
      {"uni200E", 0x200E},       {"uni200F", 0x200F},     {"hornmark", 0x031B}, {"hornmark.case", std::nullopt},
      {"brevecomb_acutecomb.case", std::nullopt}, {"uni0361", 0x0361}, {"glyph01361", std::nullopt},
      {"glyph01362", std::nullopt}, {"glyph00200", std::nullopt}};
  for (const auto& [name, code] : added) f.glyphs.push_back(glyph(name, code, 10, {wide}));
  f.features = "lookup marks { sub uni0361 by glyph01361; } marks;\n"
               "feature ccmp { lookup marks; sub glyph01361 by glyph01362; sub f by glyph00200; } ccmp;\n";
  reindex_glyphs(f);
  const CollisionScan scan = scan_collisions(f, "m01", 0);
  EXPECT_EQ(scan.pairs, 9u);  // f, i and glyph00200, each after itself and the others
  for (const Collision& c : scan.collisions)
    for (const std::string& name : {c.first, c.second})
      EXPECT_TRUE(name == "f" || name == "i" || name == "glyph00200") << c.first << " · " << c.second;
}

// Forty overlapping letters kerned through every kind of entry (glyph and
// group on either side, exceptions over groups, a zero exception): each
// pair's value is pair_kerning's, and the list, gathered over several chunks
// and workers, is in sort_collisions' order.
TEST(CollisionScan, KerningOfEveryPairKindAndTheSortedListOverChunks) {
  Font f;
  f.masters.push_back(Master{});
  for (int i = 0; i < 40; ++i) {
    const std::string name = "g" + std::to_string(39 - i);  // names sort apart from glyph order
    f.glyphs.push_back(glyph(name.c_str(), 0x100 + i, 200, {box(0, 0, 200 + (i % 7) * 10, 300 + i * 5)}));
  }
  reindex_glyphs(f);
  for (int i = 0; i < 40; ++i) {
    const std::string& name = f.glyphs[std::size_t(i)]->name;
    if (i % 3) set_kern_group(f, name, kKern1Prefix, "L" + std::to_string(i % 4));
    if (i % 5) set_kern_group(f, name, kKern2Prefix, "R" + std::to_string(i % 3));
  }
  const std::string m = f.masters[0].id;
  set_kerning_pair(f, m, "public.kern1.L1", "public.kern2.R2", -5);
  set_kerning_pair(f, m, "public.kern1.L2", "g3", -7);
  set_kerning_pair(f, m, "g10", "public.kern2.R0", -9);  // g10 is in L1 and g36 in R0: this one wins
  set_kerning_pair(f, m, "public.kern1.L1", "g36", 6);
  set_kerning_pair(f, m, "g10", "g11", 0);
  set_kerning_pair(f, m, "g20", "g21", 12);
  set_kerning_pair(f, m, "public.kern1.L1", "g33", 4);
  for (std::size_t workers : {1, 3}) {
    const CollisionScan scan = scan_collisions(f, m, -1000, *std::make_unique<TaskProgress>(), nullptr, workers);
    ASSERT_EQ(scan.collisions.size(), 1600u);
    const KerningContext context = kerning_context(f, m);
    int kerned = 0;
    for (const Collision& c : scan.collisions) {
      EXPECT_EQ(c.kern_value, pair_kerning(context, c.first, c.second)) << c.first << " " << c.second;
      kerned += c.kern_value != 0;
    }
    EXPECT_GT(kerned, 40);
    std::vector<Collision> sorted = scan.collisions;
    sort_collisions(sorted);
    EXPECT_EQ(scan.collisions, sorted);
  }
}

TEST(CollisionScan, ChunksReportWhileRunningAndACancelKeepsWhatWasFound) {
  Font f;
  f.masters.push_back(Master{});
  for (int i = 0; i < 200; ++i)
    f.glyphs.push_back(glyph(("g" + std::to_string(i)).c_str(), 0x4E00 + i, 100, {box(0, 0, 120, 600)}));
  reindex_glyphs(f);
  const CollisionScan whole = scan_collisions(f, "m01", 0);
  EXPECT_EQ(whole.pairs, 200u * 200u);
  EXPECT_EQ(whole.collisions.size(), 200u * 200u);
  EXPECT_EQ(whole.collisions[0].first, "g0");
  EXPECT_EQ(whole.collisions[1].second, "g1");

  TaskProgress progress;
  std::atomic<int> reports{0};
  const CollisionScan cut = scan_collisions(f, "m01", 0, progress, [&](const ChunkReport& chunk) {
    EXPECT_GT(chunk.pairs, 0u);
    ++reports;
    progress.cancel = true;
  });
  EXPECT_GT(cut.pairs, 0u);
  EXPECT_LT(cut.pairs, whole.pairs);
  EXPECT_EQ(cut.collisions.size(), cut.pairs);
  EXPECT_GE(reports.load(), 1);
}

// Enough collisions that the final list is merged in slices on several
// threads; overlaps that depend on both glyphs and repeat often, so every
// chunk's run holds pieces of every slice and slices meet inside ties
// broken by the names. The chunk reports, gathered, are the whole list.
TEST(CollisionScan, AnyWorkerCountGivesTheListTheReportsMakeUp) {
  Font f;
  f.masters.push_back(Master{});
  for (int i = 0; i < 200; ++i) {
    const std::string name = (i % 2 ? "glyph.alternate.long" : "g") + std::to_string(199 - i);
    f.glyphs.push_back(glyph(name.c_str(), 0x4E00 + i, 100, {box((i % 4) * 3, 0, 100 + (i % 9) * 7, 300 + (i % 5) * 40)}));
  }
  reindex_glyphs(f);
  const CollisionScan single = scan_collisions(f, "m01", -1000, *std::make_unique<TaskProgress>(), nullptr, 1);
  ASSERT_EQ(single.collisions.size(), 200u * 200u);
  std::vector<Collision> sorted = single.collisions;
  sort_collisions(sorted);
  EXPECT_EQ(single.collisions, sorted);
  for (std::size_t workers : {2, 5, 8}) {
    std::mutex lock;
    std::vector<Collision> reported;
    std::size_t reported_pairs = 0;
    TaskProgress progress;
    const CollisionScan scan = scan_collisions(
        f, "m01", -1000, progress,
        [&](const ChunkReport& chunk) {
          const std::lock_guard<std::mutex> hold(lock);
          reported.insert(reported.end(), chunk.collisions.begin(), chunk.collisions.end());
          reported_pairs += chunk.pairs;
        },
        workers);
    EXPECT_EQ(scan.pairs, single.pairs) << workers;
    EXPECT_TRUE(scan.collisions == single.collisions) << workers << " workers";
    sort_collisions(reported);
    EXPECT_TRUE(reported == single.collisions) << workers << " workers: " << reported.size() << " reported";
    EXPECT_EQ(reported_pairs, single.pairs);
  }
}

// More colliding pairs than a list keeps: 600 glyphs reaching past their
// advance by 900 units and more, each overlapping every glyph set after it
// by its own amount. The list keeps the pairs that overlap most, in order,
// whatever the workers, the count says how many there were, and the reports
// carry their share of rows and no more.
TEST(CollisionScan, AScanOfMorePairsThanTheListKeepsListsThoseThatOverlapMost) {
  Font f;
  f.masters.push_back(Master{});
  for (int i = 0; i < 600; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "g%03d", i);
    f.glyphs.push_back(glyph(name, 0x4E00 + i, 100, {box(0, 0, 1000 + i, 100)}));
  }
  reindex_glyphs(f);
  ASSERT_LT(kMostCollisionsKept, 600u * 600u);
  // Whole first glyphs, from g599 down, then the first seconds of the next.
  const std::size_t whole = kMostCollisionsKept / 600, part = kMostCollisionsKept % 600;
  char last_first[8], last_second[8];
  std::snprintf(last_first, sizeof last_first, "g%03zu", 599 - whole);
  std::snprintf(last_second, sizeof last_second, "g%03zu", part - 1);
  for (std::size_t workers : {1, 3}) {
    std::mutex lock;
    std::size_t reported = 0, reported_colliding = 0;
    TaskProgress progress;
    const CollisionScan scan = scan_collisions(
        f, "m01", 0, progress,
        [&](const ChunkReport& chunk) {
          const std::lock_guard<std::mutex> hold(lock);
          reported += chunk.collisions.size() + chunk.kerned.size();
          reported_colliding += chunk.colliding;
        },
        workers);
    EXPECT_EQ(scan.pairs, 600u * 600u);
    EXPECT_EQ(scan.colliding, 600u * 600u) << workers;
    EXPECT_EQ(reported_colliding, 600u * 600u);
    EXPECT_EQ(reported, kMostRowsReported);
    ASSERT_EQ(scan.collisions.size(), kMostCollisionsKept) << workers;
    std::vector<Collision> sorted = scan.collisions;
    sort_collisions(sorted);
    EXPECT_TRUE(sorted == scan.collisions) << workers;
    EXPECT_EQ(scan.collisions.front().first, "g599");
    EXPECT_EQ(scan.collisions.front().second, "g000");
    EXPECT_EQ(scan.collisions.front().overlap, 1499);
    EXPECT_EQ(scan.collisions.back().first, last_first) << workers;
    EXPECT_EQ(scan.collisions.back().second, last_second) << workers;
  }
}

TEST(CollisionScan, ZoneOfTheCollidingBands) {
  Font f;
  f.masters.push_back(Master{});  // x-height 500
  struct Case {
    double bottom, top;
    int zone;
  } cases[] = {{520, 560, 0}, {-20, -5, 2}, {100, 300, 1}, {-10, 600, 3}};
  for (const auto& c : cases) {
    Collision collision;
    collision.zone_bottom = c.bottom;
    collision.zone_top = c.top;
    EXPECT_EQ(collision_zone(f, "m01", collision), c.zone) << c.bottom;
    EXPECT_EQ(collision_zone(f, "m09", collision), 3);
  }
  std::vector<Collision> sorted = {{"b", "a", 5}, {"a", "c", 5}, {"a", "b", 5}, {"z", "z", 9}};
  sort_collisions(sorted);
  EXPECT_EQ(pair_names(sorted), (std::vector<std::string>{"z z 9", "a b 5", "a c 5", "b a 5"}));
}

// f (width 500), i (width 200) and l in m01; in m02 "i" has no layer.
Font fix_font() {
  Font f;
  f.masters.push_back(Master{});
  Master second;
  second.id = "m02";
  f.masters.push_back(second);
  f.glyphs = {glyph("f", 'f', 500, {box(0, 0, 520, 700)}), glyph("i", 'i', 200, {box(0, 0, 100, 500)}),
              glyph("l", 'l', 200, {box(0, 0, 100, 700)})};
  f.glyphs[0].edit().layers["m02"] = f.glyphs[0]->layers.at("m01");
  f.glyphs[2].edit().layers["m02"] = f.glyphs[2]->layers.at("m01");
  reindex_glyphs(f);
  set_kerning_pair(f, "m01", "f", "i", -30);
  return f;
}

std::vector<std::string> glyph_order(const Font& f) {
  std::vector<std::string> out;
  for (const auto& g : f.glyphs) out.push_back(g->name);
  return out;
}

TEST(CollisionFixes, LigatureMadeOfComponentsAfterTheSecondGlyph) {
  Font f = fix_font();
  set_collision_fix(f, "f", "i", FixKind::Ligature);
  EXPECT_EQ(glyph_order(f), (std::vector<std::string>{"f", "i", "f_i", "l"}));
  const Glyph& ligature = *glyph_by_name(f, "f_i");
  ASSERT_TRUE(ligature.layers.count("m01"));
  EXPECT_FALSE(ligature.layers.count("m02"));  // "i" has no layer there
  const Layer& layer = ligature.layers.at("m01");
  EXPECT_EQ(layer.width, 670);
  ASSERT_EQ(layer.components.size(), 2u);
  EXPECT_EQ(layer.components[1].base, "i");
  EXPECT_EQ(layer.components[1].xform.dx, 470);
  ASSERT_EQ(layer.anchors.size(), 1u);
  EXPECT_EQ(layer.anchors[0].name, "caret_1");
  EXPECT_EQ(layer.anchors[0].x, 470);
  EXPECT_TRUE(fix_needs_drawing(f, f.fixes[0]));
  EXPECT_NE(f.features.find(kCollisionsBegin), std::string::npos);

  // The same answer again changes nothing, not even the feature code.
  f.features = "# hand-written";
  set_collision_fix(f, "f", "i", FixKind::Ligature);
  set_collision_fix(f, "f", "l", std::nullopt);
  EXPECT_EQ(f.features, "# hand-written");

  // Ligature → alternate: the untouched ligature goes, one entry stays.
  set_collision_fix(f, "f", "i", FixKind::Alternate);
  EXPECT_EQ(glyph_order(f), (std::vector<std::string>{"f", "f.short", "i", "l"}));
  ASSERT_EQ(f.fixes.size(), 1u);
  EXPECT_EQ(f.fixes[0].kind, FixKind::Alternate);

  // A drawn ligature survives when its answer is taken back.
  Font drawn = fix_font();
  set_collision_fix(drawn, "f", "i", FixKind::Ligature);
  edit_glyph(drawn, *glyph_index(drawn, "f_i")).layers["m01"].contours.push_back(box(0, 0, 10, 10));
  EXPECT_FALSE(fix_needs_drawing(drawn, drawn.fixes[0]));
  set_collision_fix(drawn, "f", "i", std::nullopt);
  EXPECT_TRUE(drawn.fixes.empty());
  EXPECT_TRUE(glyph_by_name(drawn, "f_i"));
}

TEST(CollisionFixes, OneAlternateSharedByThePairsOfItsFirstGlyph) {
  Font f = fix_font();
  set_collision_fix(f, "f", "i", FixKind::Alternate);
  set_collision_fix(f, "f", "l", FixKind::Alternate);
  EXPECT_EQ(glyph_order(f), (std::vector<std::string>{"f", "f.short", "i", "l"}));
  EXPECT_EQ(glyph_by_name(f, "f.short")->layers, glyph_by_name(f, "f")->layers);
  set_collision_fix(f, "f", "i", std::nullopt);
  EXPECT_TRUE(glyph_by_name(f, "f.short"));  // (f, l) still uses it
  // An edited copy stays when its last answer is taken back; an untouched one goes.
  Font edited = f;
  edit_glyph(edited, 1).layers["m02"].width = 480;
  EXPECT_FALSE(fix_needs_drawing(edited, edited.fixes[0]));
  set_collision_fix(edited, "f", "l", std::nullopt);
  EXPECT_TRUE(glyph_by_name(edited, "f.short"));
  set_collision_fix(f, "f", "l", std::nullopt);
  EXPECT_FALSE(glyph_by_name(f, "f.short"));
  // A fix whose glyph was deleted by hand reads as still to draw.
  EXPECT_TRUE(fix_needs_drawing(f, {"f", "l", FixKind::Alternate}));
  EXPECT_TRUE(fix_needs_drawing(f, {"f", "l", FixKind::Ligature}));
  EXPECT_EQ(fix_for_pair({{"a", "b", FixKind::Ligature}, {"a", "b", FixKind::Alternate}}, "a", "b"),
            FixKind::Ligature);
}

}  // namespace
}  // namespace quillora

#include "core/glyphdata/glyph_names.h"
#include "installed_font.h"
#include "core/unicode/unicode.h"
#include "core/model/outline.h"
#include "core/outline/bezier_boolean.h"
#include "core/outline/combine.h"

namespace quillora {
namespace {

// The ink the two glyphs share when set as the scan sets them.
double shared_ink(const Font& font, const std::string& master, const Collision& c) {
  const Layer& a = glyph_by_name(font, c.first)->layers.at(master);
  Layer b = glyph_by_name(font, c.second)->layers.at(master);
  transform_layer_outline(b, Affine{1, 0, 0, 1, a.width + c.kern_value, 0});
  Layer shared;
  const auto both = boolean_contours(a.contours, b.contours, geom::kBooleanIntersection);
  if (!both) return -1;
  shared.contours = *both;
  return std::fabs(path_area(contours_path(shared), true));
}

TEST(CollisionScan, NotoLatinAgreesWithTheBooleanOfTheOutlines) {
  const auto noto = test::installed_font(test::kNotoSansPath);
  if (!noto) GTEST_SKIP() << "Noto Sans Regular (fonts-noto-core) is not installed";
  const Font font = test::latin_letters(*noto);
  const std::string master = font.masters[0].id;
  TaskProgress one, eight;
  const CollisionScan single = scan_collisions(font, master, -40, one, nullptr, 1);
  const CollisionScan many = scan_collisions(font, master, -40, eight, nullptr, 8);
  EXPECT_EQ(single.pairs, many.pairs);
  EXPECT_EQ(single.collisions, many.collisions);
  EXPECT_EQ(single.kerned, many.kerned);
  std::size_t colliding = 0, apart = 0;
  for (const Collision& c : single.collisions) {
    if (c.overlap >= 2 && colliding < 200) {
      ++colliding;
      EXPECT_GT(shared_ink(font, master, c), 0) << c.first << " " << c.second << " " << c.overlap;
    } else if (c.overlap <= -3 && apart < 200) {
      ++apart;
      const double ink = shared_ink(font, master, c);
      EXPECT_GE(ink, 0) << c.first << " " << c.second;
      EXPECT_LT(ink, 5) << c.first << " " << c.second << " " << c.overlap;
    }
  }
  EXPECT_GT(colliding + apart, 20u);
}

// Whether the glyph is a mark by its code point or its name, or else by the
// compiled font's class.
bool stands_for_a_mark(const Glyph& g) {
  std::optional<uint32_t> cp;
  if (!g.unicodes.empty()) cp = g.unicodes.front();
  else cp = char_of_glyph_name(g.name);
  return cp ? unicode::is_mark(*cp) : g.category == "mark";
}

TEST(CollisionScan, DejaVuMarksAreLeftOut) {
  const auto dejavu = test::installed_font(test::kDejaVuSansPath);
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  ASSERT_TRUE(glyph_by_name(*dejavu, "uni05C1") && glyph_by_name(*dejavu, "uni0488"));
  TaskProgress progress;
  const CollisionScan scan = scan_collisions(*dejavu, dejavu->masters[0].id, 0, progress, nullptr, 3);
  ASSERT_FALSE(scan.collisions.empty());
  size_t marks = 0;
  for (const auto* list : {&scan.collisions, &scan.kerned}) {
    for (const Collision& c : *list) {
      for (const std::string* name : {&c.first, &c.second}) {
        const Glyph* g = glyph_by_name(*dejavu, *name);
        ASSERT_TRUE(g);
        if (stands_for_a_mark(*g)) {
          if (++marks <= 5) ADD_FAILURE() << c.first << " · " << c.second;
        }
      }
    }
  }
  EXPECT_EQ(marks, 0u);
}

}  // namespace
}  // namespace quillora
