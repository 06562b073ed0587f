// Bytes of the layout tables: coverage and class formats, each lookup type,
// language systems, GDEF, extension lookups and overflow, and the features
// made from kerning and anchors.
#include <gtest/gtest.h>

#include <set>

#include "base/lang_text.h"
#include "compiler/fea/parser.h"
#include "compiler/fea/printer.h"
#include "compiler/layout/layout_build.h"
#include "compiler/layout/otl_tables.h"
#include "compiler/variable/layout_values.h"
#include "split_cases.h"

using namespace quillora;
using namespace quillora::compiler;
using namespace quillora::compiler::layout;

namespace {

using B = std::vector<uint8_t>;

uint16_t u16(const B& b, std::size_t at) { return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1)); }
uint32_t u32(const B& b, std::size_t at) { return static_cast<uint32_t>(u16(b, at)) << 16 | u16(b, at + 2); }

// 40 glyphs: .notdef, A-Z (1-26), then marks and ligatures.
fea::GlyphMap glyph_order() {
  std::vector<std::string> names{".notdef"};
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(1, c));
  for (const char* n : {"f_i", "f_f_i", "acute", "grave", "dotbelow", "A.alt", "B.alt", "C.alt", "f", "i", "l",
                        "T_h", "space"})
    names.push_back(n);
  return *fea::make_glyph_map(names);
}

// The messages of the tests that read them are the English ones.
LayoutOptions in_english() {
  LayoutOptions options;
  options.lang = quillora::Lang::En;
  return options;
}

Result<LayoutTables> build(const std::string& text, const fea::GlyphMap& order = glyph_order()) {
  fea::ParseOptions options;
  options.glyph_map = &order;
  options.lang = quillora::Lang::En;
  auto parsed = fea::parse_feature_text(text, "test.fea", options);
  EXPECT_TRUE(parsed.document);
  EXPECT_FALSE(first_error(parsed.diagnostics) != nullptr) << first_error(parsed.diagnostics)->message;
  return build_layout_tables(*parsed.document, order, in_english());
}

struct Lookup {
  uint16_t type = 0, flag = 0;
  std::vector<std::size_t> subtables;  // offsets into the table
};

Lookup lookup(const B& t, std::size_t index) {
  std::size_t list = u16(t, 8);
  std::size_t at = list + u16(t, list + 2 + 2 * index);
  Lookup l{u16(t, at), u16(t, at + 2), {}};
  for (std::size_t i = 0; i < u16(t, at + 4); ++i) l.subtables.push_back(at + u16(t, at + 6 + 2 * i));
  return l;
}
std::size_t lookup_count(const B& t) { return u16(t, u16(t, 8)); }

// The glyphs of the coverage table at `at`.
std::vector<uint16_t> coverage(const B& t, std::size_t at) {
  std::vector<uint16_t> out;
  if (u16(t, at) == 1) {
    for (std::size_t i = 0; i < u16(t, at + 2); ++i) out.push_back(u16(t, at + 4 + 2 * i));
  } else {
    for (std::size_t i = 0; i < u16(t, at + 2); ++i)
      for (uint32_t g = u16(t, at + 4 + 6 * i); g <= u16(t, at + 6 + 6 * i); ++g) out.push_back(static_cast<uint16_t>(g));
  }
  return out;
}

B packed(const TablePtr& t) { return *pack(*t); }

// GDEF's glyph classes by glyph id (class 0 left out).
std::map<uint16_t, uint16_t> gdef_glyph_classes(const B& d) {
  std::map<uint16_t, uint16_t> classes;
  std::size_t cd = u16(d, 4);
  if (cd == 0) return classes;
  if (u16(d, cd) == 1) {
    for (std::size_t i = 0; i < u16(d, cd + 4); ++i)
      if (uint16_t c = u16(d, cd + 6 + 2 * i)) classes[static_cast<uint16_t>(u16(d, cd + 2) + i)] = c;
  } else {
    for (std::size_t i = 0; i < u16(d, cd + 2); ++i)
      for (uint32_t x = u16(d, cd + 4 + 6 * i); x <= u16(d, cd + 6 + 6 * i); ++x)
        classes[static_cast<uint16_t>(x)] = u16(d, cd + 8 + 6 * i);
  }
  return classes;
}

}  // namespace

TEST(LayoutCoverage, FormatFollowsTheSmallerSize) {
  struct Case {
    std::vector<GlyphId> glyphs;
    B bytes;
  } cases[] = {
      {{5, 3, 4}, {0, 1, 0, 3, 0, 3, 0, 4, 0, 5}},            // one run of three: a list is as small
      {{1, 2, 3, 4}, {0, 2, 0, 1, 0, 1, 0, 4, 0, 0}},         // one run of four: a range
      {{1, 2, 3, 4, 9}, {0, 1, 0, 5, 0, 1, 0, 2, 0, 3, 0, 4, 0, 9}},
      {{}, {0, 1, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(packed(coverage_table(c.glyphs)), c.bytes);
  // Range start indices count the glyphs of the runs before.
  B two_runs = packed(coverage_table({1, 2, 3, 4, 10, 11, 12, 13}));
  EXPECT_EQ(two_runs, (B{0, 2, 0, 2, 0, 1, 0, 4, 0, 0, 0, 10, 0, 13, 0, 4}));
}

TEST(LayoutClassDef, FormatFollowsTheSmallerSize) {
  // Dense classes: an array; long runs of one class: ranges; class 0 never written.
  EXPECT_EQ(packed(class_def_table({{3, 1}, {4, 2}, {5, 1}})), (B{0, 1, 0, 3, 0, 3, 0, 1, 0, 2, 0, 1}));
  EXPECT_EQ(packed(class_def_table({{3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 0}})), (B{0, 2, 0, 1, 0, 3, 0, 6, 0, 1}));
  EXPECT_EQ(packed(class_def_table({})), (B{0, 2, 0, 0}));
}

TEST(LayoutDevice, DeltasPackedInTheirSmallestWidth) {
  auto deltas = [](DeviceDeltas d) { return OtDevice{std::move(d), std::nullopt}; };
  EXPECT_EQ(packed(device_table(deltas({{11, -1}, {12, 1}}))), (B{0, 11, 0, 12, 0, 1, 0xD0, 0}));
  EXPECT_EQ(packed(device_table(deltas({{10, 7}, {12, -8}}))), (B{0, 10, 0, 12, 0, 2, 0x70, 0x80}));
  EXPECT_EQ(packed(device_table(deltas({{9, 100}}))), (B{0, 9, 0, 9, 0, 3, 100, 0}));
  // A variation index: outer, inner, format 0x8000.
  EXPECT_EQ(packed(device_table(OtDevice{{}, 0x00020005})), (B{0, 2, 0, 5, 0x80, 0}));
}

TEST(LayoutPack, SharedChildrenWrittenOnceAndOverflowDetected) {
  auto child = std::make_shared<OtTable>();
  child->u16(7);
  OtTable parent;
  parent.offset(child);
  parent.offset(child);
  EXPECT_EQ(*pack(parent), (B{0, 4, 0, 4, 0, 7}));
  auto big = std::make_shared<OtTable>();
  big->data.resize(70000);
  OtTable far;
  far.offset(big);
  far.offset(child);  // lies beyond 64 KiB
  EXPECT_FALSE(pack(far));
  OtTable wide;
  wide.offset(big, true);
  wide.offset(child, true);
  EXPECT_EQ(u32(*pack(wide), 4), 8u + 70000u);
}

TEST(LayoutPack, EqualSiblingsMergedAndPackedOnceTablesKeepTheirBytes) {
  auto leaf = [](uint32_t v) {
    auto t = std::make_shared<OtTable>();
    t->u16(v);
    return t;
  };
  // Two children of equal bytes are written once; a third differs.
  OtTable parent;
  parent.offset(leaf(7));
  parent.offset(leaf(7));
  parent.offset(leaf(8));
  EXPECT_EQ(*pack(parent), (B{0, 6, 0, 6, 0, 8, 0, 7, 0, 8}));

  // Children that hold a 32-bit offset are not merged, even when equal: the
  // offset is still to be written, from each of them to the one child.
  auto far = leaf(9);
  auto holder = [&] {
    auto t = std::make_shared<OtTable>();
    t->u16(1);
    t->offset(far, true);
    return t;
  };
  OtTable two;
  two.offset(holder());
  two.offset(holder());
  const B bytes = *pack(two);
  ASSERT_EQ(bytes.size(), 18u);
  EXPECT_EQ(u16(bytes, 0), 4);
  EXPECT_EQ(u16(bytes, 2), 10);
  EXPECT_EQ(u32(bytes, 6), 12u);  // from 4 to the child at 16
  EXPECT_EQ(u32(bytes, 12), 6u);  // from 10
  EXPECT_EQ(u16(bytes, 16), 9);

  // Packed once, a table becomes its bytes and packs the same inside another;
  // one with a 32-bit offset stays as it is, as its child goes to the very end.
  auto sub = std::make_shared<OtTable>();
  sub->u16(3);
  sub->offset(leaf(5));
  sub->offset(leaf(5));
  auto once = pack_once(sub);
  ASSERT_TRUE(once);
  EXPECT_TRUE(once->table->links.empty());
  EXPECT_EQ(once->table->data, *pack(*sub));
  EXPECT_EQ(once->size, 8u);  // three words and one child, written once
  OtTable a, b;
  a.offset(sub);
  b.offset(once->table);
  EXPECT_EQ(*pack(a), *pack(b));
  auto kept = pack_once(holder());
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->table->links.empty());
  EXPECT_EQ(kept->size, 8u);

  auto big = std::make_shared<OtTable>();
  big->data.resize(70000);
  auto over = std::make_shared<OtTable>();
  over->offset(big);
  over->offset(leaf(1));
  EXPECT_FALSE(pack_once(over));
}

TEST(LayoutGsub, SingleSubstitutionFormats) {
  auto t = build("feature test { sub A by B; sub C by D; } test;\nfeature tst2 { sub A by C; sub B by Z; } tst2;");
  ASSERT_TRUE(t) << t.error();
  const B& g = *t->gsub;
  auto same_delta = lookup(g, 0);
  EXPECT_EQ(same_delta.type, 1);
  EXPECT_EQ(u16(g, same_delta.subtables[0]), 1);
  EXPECT_EQ(u16(g, same_delta.subtables[0] + 4), 1);  // delta
  auto mixed = lookup(g, 1);
  std::size_t st = mixed.subtables[0];
  EXPECT_EQ(u16(g, st), 2);
  EXPECT_EQ(u16(g, st + 4), 2);
  EXPECT_EQ(u16(g, st + 6), 3);   // A → C
  EXPECT_EQ(u16(g, st + 8), 26);  // B → Z
  EXPECT_FALSE(t->gpos);
  EXPECT_FALSE(t->gdef);
}

TEST(LayoutGsub, MultipleAlternateLigatureAndReverse) {
  auto t = build(
      "feature test {\n"
      "  sub f_i by f i; sub A by NULL;\n"
      "} test;\n"
      "feature salt { sub A from [A.alt B C]; } salt;\n"
      "feature liga { sub f i by f_i; sub f f i by f_f_i; sub [T] H by T_h; } liga;\n"
      "feature rtst { rsub A [B C]' D by [B.alt C.alt]; } rtst;\n");
  ASSERT_TRUE(t) << t.error();
  const B& g = *t->gsub;
  ASSERT_EQ(lookup_count(g), 4u);
  // Multiple: coverage A, f_i; A's sequence is empty.
  auto m = lookup(g, 0);
  EXPECT_EQ(m.type, 2);
  std::size_t st = m.subtables[0];
  EXPECT_EQ(coverage(g, st + u16(g, st + 2)), (std::vector<uint16_t>{1, 27}));
  EXPECT_EQ(u16(g, st + u16(g, st + 6)), 0);
  std::size_t fi = st + u16(g, st + 8);
  EXPECT_EQ(u16(g, fi), 2);
  EXPECT_EQ(u16(g, fi + 2), 35);
  EXPECT_EQ(u16(g, fi + 4), 36);
  // Alternates keep the order written.
  auto a = lookup(g, 1);
  st = a.subtables[0];
  std::size_t set = st + u16(g, st + 6);
  EXPECT_EQ(u16(g, set), 3);
  EXPECT_EQ(u16(g, set + 2), 32);
  EXPECT_EQ(u16(g, set + 4), 2);
  // Ligatures: the longest sequence first in the set of f.
  auto l = lookup(g, 2);
  st = l.subtables[0];
  EXPECT_EQ(coverage(g, st + u16(g, st + 2)), (std::vector<uint16_t>{20, 35}));
  std::size_t fset = st + u16(g, st + 8);  // second glyph in coverage: f
  ASSERT_EQ(u16(g, fset), 2);
  std::size_t first = fset + u16(g, fset + 2);
  EXPECT_EQ(u16(g, first), 28);     // f_f_i
  EXPECT_EQ(u16(g, first + 2), 3);  // three components
  // Reverse chaining: backtrack A, lookahead D, substitutes in coverage order.
  auto r = lookup(g, 3);
  EXPECT_EQ(r.type, 8);
  st = r.subtables[0];
  EXPECT_EQ(u16(g, st + 4), 1);
  EXPECT_EQ(u16(g, st + 8), 1);
  EXPECT_EQ(u16(g, st + 12), 2);
  EXPECT_EQ(u16(g, st + 14), 33);
  EXPECT_EQ(u16(g, st + 16), 34);
}

TEST(LayoutGsub, ContextualFormatsAndInlineLookups) {
  // Single glyphs: format 1, the smallest here; the second inline rule
  // reuses the inline lookup of the first, their mappings agreeing.
  auto t = build(
      "feature calt { sub A' B by A.alt; sub A' C by A.alt; } calt;\n"
      "feature test { ignore sub A B'; sub B' by B.alt; } test;\n");
  ASSERT_TRUE(t) << t.error();
  const B& g = *t->gsub;
  auto chain = lookup(g, 0);
  EXPECT_EQ(chain.type, 6);
  ASSERT_EQ(chain.subtables.size(), 1u);
  std::size_t st = chain.subtables[0];
  EXPECT_EQ(u16(g, st), 1);  // single glyphs: by first glyph
  EXPECT_EQ(lookup(g, 1).type, 1);
  EXPECT_EQ(lookup_count(g), 4u);  // calt, its inline lookup, test, its inline lookup
  auto ignore = lookup(g, 2);
  st = ignore.subtables[0];
  EXPECT_EQ(u16(g, st), 1);  // glyphs only
}

TEST(LayoutGpos, SingleAndPairPositioning) {
  auto t = build(
      "feature kern {\n"
      "  pos A 10; pos B 10; pos C 10; pos D <1 2 3 4>;\n"
      "} kern;\n"
      "feature dist { pos [A B] [C D] -20; pos A C -30; pos E <NULL> F 5; } dist;\n");
  ASSERT_TRUE(t) << t.error();
  const B& g = *t->gpos;
  auto single = lookup(g, 0);
  ASSERT_EQ(single.subtables.size(), 2u);
  std::size_t st = single.subtables[0];
  EXPECT_EQ(u16(g, st), 1);       // A B C share one record
  EXPECT_EQ(u16(g, st + 4), 4);   // x advance only
  EXPECT_EQ(u16(g, st + 6), 10);
  EXPECT_EQ(u16(g, single.subtables[1] + 4), 15);
  // Pairs of glyphs in format 1 before the class pairs; a NULL first value
  // leaves its format empty.
  auto pair = lookup(g, 1);
  ASSERT_EQ(pair.subtables.size(), 3u);
  EXPECT_EQ(u16(g, pair.subtables[0]), 1);
  EXPECT_EQ(u16(g, pair.subtables[1]), 1);
  EXPECT_EQ(u16(g, pair.subtables[2]), 2);
  std::size_t empty_first = pair.subtables[0];
  EXPECT_EQ(u16(g, empty_first + 4), 0);
  EXPECT_EQ(u16(g, empty_first + 6), 4);
}

TEST(LayoutGpos, CursiveAndMarkAttachment) {
  auto t = build(
      "markClass [acute grave] <anchor 100 500> @TOP;\n"
      "markClass dotbelow <anchor 100 -20> @BOTTOM;\n"
      "feature curs { pos cursive A <anchor 0 0> <anchor 500 20>; pos cursive B <anchor NULL> <anchor 300 0>; } curs;\n"
      "feature mark { pos base [A B] <anchor 250 700> mark @TOP <anchor 250 0> mark @BOTTOM; } mark;\n"
      "feature mkmk { pos mark acute <anchor 100 800> mark @TOP; } mkmk;\n"
      "feature liga { pos ligature f_i <anchor 100 700> mark @TOP ligComponent <anchor NULL>; } liga;\n");
  ASSERT_TRUE(t) << t.error();
  const B& g = *t->gpos;
  auto curs = lookup(g, 0);
  EXPECT_EQ(curs.type, 3);
  std::size_t st = curs.subtables[0];
  EXPECT_EQ(u16(g, st + 4), 2);
  EXPECT_EQ(u16(g, st + 10), 0);  // B has no entry anchor
  auto base = lookup(g, 1);
  EXPECT_EQ(base.type, 4);
  st = base.subtables[0];
  EXPECT_EQ(u16(g, st + 6), 2);  // two mark classes; TOP first (acute comes first)
  std::size_t marks = st + u16(g, st + 8);
  EXPECT_EQ(u16(g, marks), 3);
  EXPECT_EQ(u16(g, marks + 2), 0);  // acute: TOP
  EXPECT_EQ(u16(g, marks + 10), 1);  // dotbelow: BOTTOM
  std::size_t bases = st + u16(g, st + 10);
  std::size_t a_top = bases + u16(g, bases + 2);
  EXPECT_EQ(u16(g, a_top), 1);
  EXPECT_EQ(u16(g, a_top + 2), 250);
  EXPECT_EQ(u16(g, a_top + 4), 700);
  EXPECT_EQ(lookup(g, 2).type, 6);
  auto lig = lookup(g, 3);
  EXPECT_EQ(lig.type, 5);
  st = lig.subtables[0];
  std::size_t array = st + u16(g, st + 10);
  std::size_t attach = array + u16(g, array + 2);
  ASSERT_EQ(u16(g, attach), 2);     // two components
  EXPECT_EQ(u16(g, attach + 4), 0);  // the second has no anchor
  // GDEF classes inferred: bases 1, ligature 2, marks 3.
  ASSERT_TRUE(t->gdef);
  auto classes = gdef_glyph_classes(*t->gdef);
  EXPECT_EQ(classes[1], 1);
  EXPECT_EQ(classes[27], 2);
  EXPECT_EQ(classes[29], 3);
  EXPECT_EQ(classes[31], 3);
}

TEST(LayoutTables, LanguageSystemsFlagsAndGdefStatements) {
  auto t = build(
      "languagesystem DFLT dflt; languagesystem latn dflt; languagesystem latn TRK;\n"
      "feature liga { sub f i by f_i; script latn; language TRK exclude_dflt; sub f f i by f_f_i; } liga;\n"
      "feature test { lookupflag UseMarkFilteringSet [acute]; sub A by B; lookupflag MarkAttachmentType [grave dotbelow]; sub C by D; } test;\n"
      "table GDEF { LigatureCaretByPos f_i 300; } GDEF;\n");
  ASSERT_TRUE(t) << t.error();
  const B& g = *t->gsub;
  std::size_t scripts = u16(g, 4);
  ASSERT_EQ(u16(g, scripts), 2);  // DFLT, latn
  std::size_t latn = scripts + u16(g, scripts + 2 + 6 + 4);
  EXPECT_EQ(u16(g, latn + 2), 1);  // TRK
  auto filtered = lookup(g, 2);
  EXPECT_EQ(filtered.flag, 0x10);
  auto attach = lookup(g, 3);
  EXPECT_EQ(attach.flag, 0x100);
  const B& d = *t->gdef;
  EXPECT_EQ(u32(d, 0), 0x00010002u);  // with mark glyph sets
  EXPECT_NE(u16(d, 8), 0);           // ligature carets
  EXPECT_NE(u16(d, 10), 0);          // mark attachment classes
  EXPECT_NE(u16(d, 12), 0);          // mark glyph sets
}

// A script statement starts a new lookup with no flag, except when it names
// the script and default language already in force: then it changes nothing,
// and a named lookup keeps its flag. A language statement keeps the flag.
TEST(LayoutTables, ScriptStatementsAndTheLookupFlag) {
  struct Case {
    const char* body;
    std::vector<uint16_t> flags;  // of the lookups, in order
  } cases[] = {
      {"script latn; lookup L { lookupflag IgnoreMarks; sub A by B; script latn; sub C by D; } L;", {8}},
      {"lookup L { lookupflag IgnoreMarks; script latn; sub A by B; script latn; sub C by D; } L;", {0}},
      {"script latn; lookupflag IgnoreMarks; sub A by B; script latn; sub C by D;", {8}},
      {"script latn; lookup L { lookupflag IgnoreMarks; sub A by B; script DFLT; sub C by D; } L;", {8, 0}},
      {"script latn; language TRK; lookup L { lookupflag IgnoreMarks; sub A by B; script latn; sub C by D; } L;",
       {8, 0}},
      {"script latn; lookupflag IgnoreMarks; sub A by B; language TRK; sub C by D;", {8, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto t = build(std::string("languagesystem DFLT dflt; languagesystem latn dflt; languagesystem latn TRK;\n") +
                   "feature liga { " + c.body + " } liga;\n");
    ASSERT_TRUE(t) << t.error();
    std::vector<uint16_t> flags;
    for (std::size_t i = 0; i < lookup_count(*t->gsub); ++i) flags.push_back(lookup(*t->gsub, i).flag);
    EXPECT_EQ(flags, c.flags);
  }
}

// An empty mark attachment class or mark filtering set selects nothing: the
// lookup goes without that flag, and no GDEF is written for it alone.
TEST(LayoutTables, EmptyMarkClassesAndFilteringSetsMakeNoGdef) {
  auto t = build(
      "@E = [];\n"
      "feature test { lookupflag RightToLeft UseMarkFilteringSet @E; sub A by B; lookupflag MarkAttachmentType @E; sub C by D;"
      " lookupflag UseMarkFilteringSet [] MarkAttachmentType []; sub E by F; } test;\n");
  ASSERT_TRUE(t) << t.error();
  EXPECT_FALSE(t->gdef);
  ASSERT_EQ(lookup_count(*t->gsub), 2u);  // the last two rules share flag 0
  EXPECT_EQ(lookup(*t->gsub, 0).flag, 1);
  EXPECT_EQ(lookup(*t->gsub, 1).flag, 0);
  // Beside them, the first set with glyphs still gets class 1 and set 0.
  auto u = build(
      "@E = [];\n"
      "feature test { lookupflag MarkAttachmentType @E; sub A by B; lookupflag MarkAttachmentType [acute]; sub C by D;"
      " lookupflag UseMarkFilteringSet @E; sub E by F; lookupflag UseMarkFilteringSet [grave]; sub G by H; } test;\n");
  ASSERT_TRUE(u) << u.error();
  ASSERT_TRUE(u->gdef);
  ASSERT_EQ(lookup_count(*u->gsub), 4u);
  EXPECT_EQ(lookup(*u->gsub, 1).flag, 0x100);
  EXPECT_EQ(lookup(*u->gsub, 2).flag, 0);
  EXPECT_EQ(lookup(*u->gsub, 3).flag, 0x10);
  const B& d = *u->gdef;
  std::size_t sets = u16(d, 12);
  EXPECT_EQ(u16(d, sets + 2), 1);  // one mark glyph set
  EXPECT_EQ(coverage(d, sets + u32(d, sets + 4)), (std::vector<uint16_t>{30}));  // grave
}

TEST(LayoutTables, ExtensionLookupsAndOverflow) {
  auto t = build("lookup L useExtension { sub A by B; } L;\nfeature test { lookup L; } test;\n");
  ASSERT_TRUE(t) << t.error();
  auto l = lookup(*t->gsub, 0);
  EXPECT_EQ(l.type, 7);
  std::size_t ext = l.subtables[0];
  EXPECT_EQ(u16(*t->gsub, ext + 2), 1);
  std::size_t inner = ext + u32(*t->gsub, ext + 4);
  EXPECT_EQ(u16(*t->gsub, inner), 1);

  // Pair lookups over many glyphs: too large for one LookupList with 16-bit
  // offsets, so lookups are promoted to extensions until it fits.
  std::vector<std::string> names{".notdef"};
  for (int i = 0; i < 500; ++i) names.push_back("g" + std::to_string(i));
  auto big = *fea::make_glyph_map(names);
  std::string text;
  std::string refs;
  for (int k = 0; k < 8; ++k) {
    refs += " lookup K" + std::to_string(k) + ";";
    text += "lookup K" + std::to_string(k) + " {\n";
    for (int a = 0; a < 120; ++a)
      for (int b = 0; b < 30; ++b)
        text += "pos g" + std::to_string(a + 40 * k) + " g" + std::to_string(b * 3 + k) + " " +
                std::to_string(-(a + b + k + 1)) + ";\n";
    text += "} K" + std::to_string(k) + ";\n";
  }
  text += "feature kern {" + refs + " } kern;\n";
  auto o = build(text, big);
  ASSERT_TRUE(o) << o.error();
  int extensions = 0;
  for (std::size_t i = 0; i < lookup_count(*o->gpos); ++i) extensions += lookup(*o->gpos, i).type == 9;
  EXPECT_GT(extensions, 0);
  EXPECT_LT(extensions, 8);
}

TEST(LayoutTables, ErrorsAreReported) {
  auto order = glyph_order();
  fea::Document doc;
  fea::SingleSubst s;
  s.context.input.push_back(fea::GlyphName{"missing", std::nullopt, {}});
  s.replacement = fea::GlyphName{"A", std::nullopt, {}};
  fea::FeatureBlock f;
  f.tag = "test";
  f.statements.push_back({s, {}});
  doc.statements.push_back({f, {}});
  auto r = build_layout_tables(doc, order, in_english());
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("missing"), std::string::npos);
  auto conflict = build("feature test { sub A by B; sub A by C; } test;");
  EXPECT_FALSE(conflict);
  // A mark in two classes of one lookup: refused however many bases came before.
  const std::string marks = "markClass acute <anchor 0 500> @TOP;\nmarkClass acute <anchor 0 -9> @LOW;\n";
  auto two_classes = build(marks + "feature mark { pos base A <anchor 0 0> mark @TOP; pos base B <anchor 0 0> mark @TOP;"
                                   " pos base C <anchor 0 0> mark @LOW; } mark;");
  ASSERT_FALSE(two_classes);
  EXPECT_NE(two_classes.error().find("cannot be in both"), std::string::npos);
  auto nothing = build("languagesystem DFLT dflt;");
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(nothing->gsub || nothing->gpos || nothing->gdef);
}

// Variation blocks: in a font without axes their lookups are built but are in
// no feature, and GSUB stays version 1.0; in a variable font a condition set
// that names an axis the font lacks, or runs backwards, is refused.
TEST(LayoutTables, VariationBlocksWithoutAxesAndTheirErrors) {
  const std::string blocks = "lookup heavy { sub A by B; } heavy;\n%SET%\nvariation rvrn bold { lookup heavy; sub C by D; } rvrn;\n";
  auto with = [&](const std::string& set) {
    std::string text = blocks;
    text.replace(text.find("%SET%"), 5, set);
    return text;
  };
  auto plain = build(with("conditionset bold { wght 700 900; } bold;"));
  ASSERT_TRUE(plain) << plain.error();
  ASSERT_TRUE(plain->gsub);
  const B& g = *plain->gsub;
  EXPECT_EQ(u32(g, 0), 0x00010000u);
  EXPECT_EQ(lookup_count(g), 2u);
  EXPECT_EQ(u16(g, u16(g, 6)), 0);  // no feature record

  auto order = glyph_order();
  const struct {
    const char* set;
    const char* error;  // empty: built
  } cases[] = {{"conditionset bold { wght 700 900; } bold;", ""},
               {"conditionset bold { wdth 70 90; } bold;", "wdth"},
               {"conditionset bold { wght 900 700; } bold;", "minimum above its maximum"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    fea::ParseOptions po;
    po.glyph_map = &order;
    po.lang = quillora::Lang::En;
    auto parsed = fea::parse_feature_text(with(c.set), "test.fea", po);
    ASSERT_TRUE(parsed.document && !first_error(parsed.diagnostics));
    var::LayoutValueStore values({{"Weight", "wght", false, 200, 200, 1000, 200, 200, 1000, {}}}, quillora::Lang::En);
    LayoutOptions options = in_english();
    options.variable_values = &values;
    auto t = build_layout_tables(*parsed.document, order, options);
    if (!*c.error) {
      ASSERT_TRUE(t) << t.error();
      EXPECT_EQ(u32(*t->gsub, 0), 0x00010001u);
    } else {
      ASSERT_FALSE(t);
      EXPECT_NE(t.error().find(c.error), std::string::npos) << t.error();
    }
  }
}

TEST(LayoutUfoFeatures, KernExceptionsComeBeforeGroupPairs) {
  auto order = glyph_order();
  KerningInput k;
  k.groups["public.kern1.A"] = {"A", "B", "nothere"};
  k.groups["public.kern2.V"] = {"V", "W"};
  k.kerning["public.kern1.A"]["public.kern2.V"] = -80;
  k.kerning["A"]["V"] = -100;
  k.kerning["A"]["public.kern2.V"] = -90;
  k.kerning["Q"]["gone"] = 5;
  fea::Document doc;
  add_kern_feature(doc, k, order);
  ASSERT_TRUE(defines_feature(doc, "kern"));
  auto t = build_layout_tables(doc, order);
  ASSERT_TRUE(t) << t.error();
  const B& g = *t->gpos;
  ASSERT_EQ(lookup_count(g), 1u);
  auto l = lookup(g, 0);
  EXPECT_EQ(l.flag, 0);
  ASSERT_EQ(l.subtables.size(), 2u);
  // A V, then A W spelt out from A's pair with the group (A V is taken).
  const std::size_t st0 = l.subtables[0];
  EXPECT_EQ(u16(g, st0), 1);
  EXPECT_EQ(coverage(g, st0 + u16(g, st0 + 2)), (std::vector<uint16_t>{1}));
  const std::size_t set = st0 + u16(g, st0 + 10);
  ASSERT_EQ(u16(g, set), 2);
  EXPECT_EQ(u16(g, set + 2), 22);  // V
  EXPECT_EQ(static_cast<int16_t>(u16(g, set + 4)), -100);
  EXPECT_EQ(u16(g, set + 6), 23);  // W
  EXPECT_EQ(static_cast<int16_t>(u16(g, set + 8)), -90);
  EXPECT_EQ(u16(g, l.subtables[1]), 2);  // the groups
  EXPECT_EQ(coverage(g, l.subtables[1] + u16(g, l.subtables[1] + 2)), (std::vector<uint16_t>{1, 2}));

  // With marks in the font: the letters' pairs skip marks, a mark's pair has a lookup of its own.
  k.marks = {"acute"};
  k.kerning["acute"]["V"] = 15;
  fea::Document marked;
  add_kern_feature(marked, k, order);
  auto tm = build_layout_tables(marked, order);
  ASSERT_TRUE(tm) << tm.error();
  ASSERT_EQ(lookup_count(*tm->gpos), 2u);
  EXPECT_EQ(lookup(*tm->gpos, 0).flag, 8);
  EXPECT_EQ(lookup(*tm->gpos, 1).flag, 0);
  EXPECT_EQ(lookup(*tm->gpos, 1).subtables.size(), 1u);

  // Feature code with its own kern keeps it alone.
  fea::FeatureBlock own;
  own.tag = "kern";
  fea::Document with_kern;
  with_kern.statements.push_back({own, {}});
  add_kern_feature(with_kern, k, order);
  EXPECT_EQ(with_kern.statements.size(), 1u);
}

TEST(LayoutUfoFeatures, MarkAndMkmkFromAnchors) {
  auto order = glyph_order();
  AnchorInput a;
  a.glyphs = {{"A", {{"top", 250, 700}, {"bottom", 250, 0}}},
              {"acute", {{"_top", 100, 500}, {"top", 100, 800}}},
              {"grave", {{"_top", 90, 500}}},
              {"dotbelow", {{"_bottom", 50, -10}}},
              {"B", {{"middle", 1, 1}}}};
  fea::Document doc;
  add_mark_features(doc, a, order);
  EXPECT_TRUE(defines_feature(doc, "mark"));
  EXPECT_TRUE(defines_feature(doc, "mkmk"));
  auto t = build_layout_tables(doc, order);
  ASSERT_TRUE(t) << t.error();
  const B& g = *t->gpos;
  // mark: one lookup for top, then one for bottom; mkmk: one for top.
  ASSERT_EQ(lookup_count(g), 3u);
  struct Expected {
    uint16_t type;
    std::vector<uint16_t> marks, bases;
  } expected[] = {{4, {29, 30}, {1}},      // acute, grave onto A (only A is a base)
                  {4, {31}, {1}},          // dotbelow onto A
                  {6, {29, 30}, {29}}};    // onto acute, which carries top
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto l = lookup(g, i);
    EXPECT_EQ(l.type, expected[i].type);
    std::size_t st = l.subtables[0];
    EXPECT_EQ(coverage(g, st + u16(g, st + 2)), expected[i].marks);
    EXPECT_EQ(coverage(g, st + u16(g, st + 4)), expected[i].bases);
    EXPECT_EQ(u16(g, st + 6), 1);  // one mark class
  }
  // The mkmk lookup sees only the marks of its class and those carrying its
  // anchor (a dot below between two marks above does not stop them
  // stacking): a mark filtering set of GDEF, as UFO compilers write it.
  EXPECT_EQ(lookup(g, 2).flag, 0x10);
  ASSERT_TRUE(t->gdef);
  const B& d = *t->gdef;
  EXPECT_EQ(u16(d, 2), 2);  // GDEF 1.2
  const std::size_t sets = u16(d, 12);
  ASSERT_NE(sets, 0u);
  ASSERT_EQ(u16(d, sets + 2), 1);  // one set
  EXPECT_EQ(coverage(d, sets + u16(d, sets + 6)), (std::vector<uint16_t>{29, 30}));
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(lookup(g, i).flag, 0) << i;

  // A mkmk of the feature code's own leaves only mark to be generated.
  fea::FeatureBlock own;
  own.tag = "mkmk";
  fea::Document partial;
  partial.statements.push_back({own, {}});
  add_mark_features(partial, a, order);
  EXPECT_TRUE(defines_feature(partial, "mark"));
  int mkmk_blocks = 0;
  for (const auto& s : partial.statements)
    if (const auto* f = std::get_if<fea::FeatureBlock>(&s.node)) mkmk_blocks += f->tag == "mkmk";
  EXPECT_EQ(mkmk_blocks, 1);
}

// "caret_N" anchors give a glyph's ligature carets at their x, "vcaret_N" at
// their y, sorted and once each; the feature code's own carets win.
TEST(LayoutUfoFeatures, LigatureCaretsFromCaretAnchors) {
  auto order = glyph_order();
  AnchorInput a;
  a.glyphs = {{"f_i", {{"caret_1", 260, 0}, {"top_1", 100, 700}}},
              {"f_f_i", {{"caret_2", 500, 0}, {"caret_1", 250, 10}, {"caret_3", 250, 0}}},
              {"T_h", {{"vcaret_1", 0, 320}}},
              {"A", {{"top", 250, 700}}},
              {"gone", {{"caret_1", 9, 9}}}};
  auto carets_of = [](const LayoutTables& t) {
    std::vector<std::pair<uint16_t, std::vector<int>>> out;
    if (!t.gdef) return out;
    const B& d = *t.gdef;
    const std::size_t list = u16(d, 8);
    if (list == 0) return out;
    const auto glyphs = coverage(d, list + u16(d, list));
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const std::size_t lig = list + u16(d, list + 4 + 2 * i);
      std::vector<int> at;
      for (std::size_t c = 0; c < u16(d, lig); ++c) {
        const std::size_t v = lig + u16(d, lig + 2 + 2 * c);
        EXPECT_EQ(u16(d, v), 1);  // by position
        at.push_back(static_cast<int16_t>(u16(d, v + 2)));
      }
      out.emplace_back(glyphs[i], at);
    }
    return out;
  };
  fea::Document doc;
  add_ligature_carets(doc, a, order);
  auto t = build_layout_tables(doc, order);
  ASSERT_TRUE(t) << t.error();
  EXPECT_EQ(carets_of(*t), (std::vector<std::pair<uint16_t, std::vector<int>>>{
                               {27, {260}}, {28, {250, 500}}, {38, {320}}}));

  fea::ParseOptions po;
  po.glyph_map = &order;
  auto own = fea::parse_feature_text("table GDEF { LigatureCaretByPos f_i 300; } GDEF;", "test.fea", po);
  ASSERT_TRUE(own.document);
  add_ligature_carets(*own.document, a, order);
  auto t2 = build_layout_tables(*own.document, order);
  ASSERT_TRUE(t2) << t2.error();
  EXPECT_EQ(carets_of(*t2), (std::vector<std::pair<uint16_t, std::vector<int>>>{{27, {300}}}));
}

// Letters with entry and exit anchors chain through one cursive lookup that
// skips marks; a glyph with only one of them gets a NULL anchor on the other.
TEST(LayoutUfoFeatures, CursFromEntryAndExitAnchors) {
  auto order = glyph_order();
  AnchorInput a;
  a.glyphs = {{"A", {{"top", 250, 700}, {"entry", 10, 215}, {"exit", 480, 215}, {"exit", 1, 1}}},
              {"B", {{"exit", 400, 210}}},
              {"acute", {{"_top", 100, 500}}},
              {"nowhere", {{"entry", 0, 0}}}};
  fea::Document doc;
  add_curs_feature(doc, a, order);
  ASSERT_TRUE(defines_feature(doc, "curs"));
  auto t = build_layout_tables(doc, order);
  ASSERT_TRUE(t) << t.error();
  const B& g = *t->gpos;
  ASSERT_EQ(lookup_count(g), 1u);
  auto l = lookup(g, 0);
  EXPECT_EQ(l.type, 3);
  EXPECT_EQ(l.flag, 8);
  const std::size_t st = l.subtables.at(0);
  EXPECT_EQ(coverage(g, st + u16(g, st + 2)), (std::vector<uint16_t>{1, 2}));
  ASSERT_EQ(u16(g, st + 4), 2);  // two entry/exit records
  auto anchor = [&](std::size_t offset) { return std::pair<int, int>(int16_t(u16(g, st + offset + 2)), int16_t(u16(g, st + offset + 4))); };
  EXPECT_EQ(anchor(u16(g, st + 6)), (std::pair{10, 215}));
  EXPECT_EQ(anchor(u16(g, st + 8)), (std::pair{480, 215}));  // the first exit of the glyph
  EXPECT_EQ(u16(g, st + 10), 0);                             // B has no entry
  EXPECT_EQ(anchor(u16(g, st + 12)), (std::pair{400, 210}));

  // Feature code with its own curs keeps it alone; no anchors, no feature.
  fea::FeatureBlock own;
  own.tag = "curs";
  fea::Document with_curs;
  with_curs.statements.push_back({own, {}});
  add_curs_feature(with_curs, a, order);
  EXPECT_EQ(with_curs.statements.size(), 1u);
  fea::Document none;
  add_curs_feature(none, AnchorInput{{{"A", {{"top", 1, 1}}}}}, order);
  EXPECT_FALSE(defines_feature(none, "curs"));
}

// A mark with two attaching anchors is in two mark classes, one per lookup,
// and attaches by each of them.
TEST(LayoutUfoFeatures, MarkWithTwoAttachingAnchors) {
  auto order = glyph_order();
  AnchorInput a;
  a.glyphs = {{"A", {{"bottom", 250, 0}, {"top.case", 250, 750}}},
              {"B", {{"top.case", 200, 760}}},
              {"acute", {{"_top.case", 100, 720}, {"top.case", 100, 900}}},
              {"dotbelow", {{"_bottom", 50, -10}, {"_top.case", 50, 700}}}};
  fea::Document doc;
  add_mark_features(doc, a, order);
  auto t = build_layout_tables(doc, order);
  ASSERT_TRUE(t) << t.error();
  const B& g = *t->gpos;
  ASSERT_EQ(lookup_count(g), 3u);  // mark: top.case, then bottom; mkmk: top.case
  auto marks_of = [&](std::size_t i) {
    std::size_t st = lookup(g, i).subtables.at(0);
    return coverage(g, st + u16(g, st + 2));
  };
  EXPECT_EQ(marks_of(0), (std::vector<uint16_t>{29, 31}));
  EXPECT_EQ(marks_of(1), (std::vector<uint16_t>{31}));
  EXPECT_EQ(marks_of(2), (std::vector<uint16_t>{29, 31}));
  std::size_t st = lookup(g, 0).subtables.at(0);
  EXPECT_EQ(coverage(g, st + u16(g, st + 4)), (std::vector<uint16_t>{1, 2}));  // A and B
}

// The classes that decide the marks: the feature code's GlyphClassDef, else
// the categories, else none (the anchors decide).
TEST(LayoutUfoFeatures, GlyphClassesFromGlyphClassDefThenCategories) {
  auto order = glyph_order();
  using Categories = std::optional<std::vector<std::pair<std::string, std::string>>>;
  const Categories categories = std::vector<std::pair<std::string, std::string>>{
      {"A", "base"}, {"acute", "mark"}, {"f_i", "ligature"}, {"grave", "component"}, {"B", "unassigned"}};
  const struct {
    const char* label;
    std::string code;
    Categories categories;
    std::optional<std::set<std::string>> marks;  // none: the anchors decide
    bool from_feature_code;
  } cases[] = {
      {"GlyphClassDef over the categories", "table GDEF { GlyphClassDef [A acute], [f_i], [grave], ; } GDEF;",
       categories, std::set<std::string>{"grave"}, true},
      {"GlyphClassDef with a named class", "@M = [dotbelow grave];\ntable GDEF { GlyphClassDef , , @M, ; } GDEF;",
       std::nullopt, std::set<std::string>{"dotbelow", "grave"}, true},
      {"a GDEF table without GlyphClassDef leaves the categories",
       "table GDEF { LigatureCaretByPos f_i 300; } GDEF;", categories, std::set<std::string>{"acute"}, false},
      {"categories alone", "", categories, std::set<std::string>{"acute"}, false},
      {"only unassigned glyphs: classes that hold nothing", "",
       std::vector<std::pair<std::string, std::string>>{{"A", "unassigned"}}, std::set<std::string>{}, false},
      {"unknown categories only", "", std::vector<std::pair<std::string, std::string>>{{"A", "letter"}}, std::nullopt, false},
      {"neither", "", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fea::ParseOptions options;
    options.glyph_map = &order;
    auto parsed = fea::parse_feature_text(c.code, "test.fea", options);
    ASSERT_TRUE(parsed.document);
    auto classes = choose_glyph_classes(*parsed.document, c.categories);
    ASSERT_EQ(classes.has_value(), c.marks.has_value());
    if (!classes) continue;
    EXPECT_EQ(classes->mark, *c.marks);
    EXPECT_EQ(classes->from_feature_code, c.from_feature_code);
  }
  auto both = choose_glyph_classes({}, categories);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->base, (std::set<std::string>{"A"}));
  EXPECT_EQ(both->ligature, (std::set<std::string>{"f_i"}));
  EXPECT_EQ(both->component, (std::set<std::string>{"grave"}));
}

// With classes, a base that carries a mark's anchor ("_bottom" on E) stays a
// base: it takes marks and is no mark itself; only the mark class attaches
// as marks, ligatures take marks by component ("top_1", "_2" for a
// component without marks), and a glyph in no class attaches nothing.
// Without classes, the paired "_" anchors make the marks.
TEST(LayoutUfoFeatures, MarksBasesAndLigaturesFollowTheGlyphClasses) {
  auto order = glyph_order();
  AnchorInput a;
  a.glyphs = {{"A", {{"top", 250, 700}, {"bottom", 250, 0}}},
              {"B", {{"top", 200, 700}}},
              {"E", {{"top", 260, 700}, {"_bottom", 300, 0}}},
              {"Z", {{"_nowhere", 1, 1}, {"top", 2, 2}}},
              // names that say nothing usable are passed over
              {"f_i", {{"top_1", 100, 700}, {"top_2", 400, 560}, {"top_0", 1, 1}, {"_top_1", 1, 1}, {"top_5000", 1, 1}}},
              {"f_f_i", {{"top_1", 90, 700}, {"_2", 0, 0}, {"top_3", 500, 560}}},
              {"acute", {{"_top", 100, 500}, {"top", 100, 800}}},
              {"dotbelow", {{"_bottom", 50, -10}}}};
  EXPECT_EQ(mark_glyphs(a), (std::set<std::string>{"E", "acute", "dotbelow"}));  // Z's "_nowhere" pairs with nothing

  a.classes = GlyphClasses{{"A", "E", "Z"}, {"f_i", "f_f_i"}, {"acute", "dotbelow"}, {}, false};
  EXPECT_EQ(mark_glyphs(a), (std::set<std::string>{"acute", "dotbelow"}));
  fea::Document doc;
  add_glyph_class_definition(doc, *a.classes, order);
  add_mark_features(doc, a, order);
  const std::string code = fea::to_fea(doc);
  for (const char* want : {"GlyphClassDef [A E Z], [f_i f_f_i], [acute dotbelow], [];",
                           "markClass [acute] <anchor 100 500> @MC_top;", "pos base E <anchor 260 700> mark @MC_top;",
                           "pos ligature f_i <anchor 100 700> mark @MC_top ligComponent <anchor 400 560> mark @MC_top;",
                           "pos ligature f_f_i <anchor 90 700> mark @MC_top ligComponent <anchor NULL> ligComponent "
                           "<anchor 500 560> mark @MC_top;",
                           "pos mark acute <anchor 100 800> mark @MC_top;"})
    EXPECT_NE(code.find(want), std::string::npos) << want << "\n" << code;
  for (const char* unwanted : {"markClass [E]", "pos base B", "pos base f_i", "lookup mark2base_nowhere"})
    EXPECT_EQ(code.find(unwanted), std::string::npos) << unwanted << "\n" << code;

  auto t = build_layout_tables(doc, order);
  ASSERT_TRUE(t) << t.error();
  ASSERT_TRUE(t->gdef);
  auto classes = gdef_glyph_classes(*t->gdef);
  const auto id = [&](const char* name) { return order.ids.find(name)->second; };
  EXPECT_EQ(classes[id("E")], 1);
  EXPECT_EQ(classes[id("f_f_i")], 2);
  EXPECT_EQ(classes[id("dotbelow")], 3);
  EXPECT_EQ(classes.count(id("B")), 0u);  // in no class: GDEF says nothing of it
}

TEST(LayoutTables, FeatureParametersGetNameIds) {
  auto t = build(
      "feature size { parameters 10.0 3 80 139; sizemenuname \"Small\"; } size;\n"
      "feature ss01 { featureNames { name \"Alt\"; name 1 \"Alt\"; }; sub A by A.alt; } ss01;\n"
      "feature cv01 { cvParameters { FeatUILabelNameID { name \"Label\"; }; Character 0x41; }; sub B by B.alt; } cv01;\n");
  ASSERT_TRUE(t) << t.error();
  ASSERT_EQ(t->names.size(), 4u);
  EXPECT_EQ(t->names[0].name_id, 256);  // size menu name, in the order of the features
  EXPECT_EQ(t->names[1].name_id, 257);  // ss01, two platforms
  EXPECT_EQ(t->names[2].name_id, 257);
  EXPECT_EQ(t->names[2].text.platform_id, 1);
  EXPECT_EQ(t->names[3].name_id, 258);  // cv01 label
  const B& p = *t->gpos;
  std::size_t features = u16(p, 6);
  ASSERT_EQ(u16(p, features), 1);
  std::size_t size = features + u16(p, features + 6);
  std::size_t params = size + u16(p, size);
  EXPECT_EQ(u16(p, params), 100);  // decipoints
  EXPECT_EQ(u16(p, params + 2), 3);
  EXPECT_EQ(u16(p, params + 4), 256);
  EXPECT_EQ(u16(p, params + 6), 80);
  EXPECT_EQ(u16(p, params + 8), 139);
  const B& g = *t->gsub;
  features = u16(g, 6);
  ASSERT_EQ(u16(g, features), 2);  // cv01, ss01
  std::size_t cv = features + u16(g, features + 6);
  std::size_t cvp = cv + u16(g, cv);
  EXPECT_EQ(u16(g, cvp + 2), 258);
  EXPECT_EQ(u16(g, cvp + 12), 1);  // one character, 24 bits
  EXPECT_EQ(u16(g, cvp + 15), 0x41);
}

TEST(LayoutTables, EmptyClassesInRulesAreRefusedOrIgnored) {
  auto order = glyph_order();
  auto rule = [&](fea::Statement st) {
    fea::FeatureBlock f;
    f.tag = "test";
    f.statements.push_back(std::move(st));
    fea::Document doc;
    doc.statements.push_back({f, {}});
    return build_layout_tables(doc, order, in_english());
  };
  fea::ChainContextSubst chain;
  chain.context.input.push_back(fea::GlyphClass{});
  chain.lookups.push_back({});
  auto r = rule({chain, {}});
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("without glyphs"), std::string::npos);
  fea::PairPos pair;
  pair.first = fea::GlyphClass{};
  pair.second = fea::GlyphName{"A", std::nullopt, {}};
  auto p = rule({pair, {}});
  ASSERT_TRUE(p) << p.error();
}

TEST(LayoutTables, PairSubtableTooLargeIsSplitByFirstGlyph) {
  std::vector<std::string> names{".notdef"};
  for (int i = 0; i < 400; ++i) names.push_back("g" + std::to_string(i));
  auto order = *fea::make_glyph_map(names);
  std::string text = "feature kern {\n";
  for (int a = 0; a < 300; ++a)
    for (int b = 0; b < 60; ++b)
      text += "pos g" + std::to_string(a) + " g" + std::to_string(b) + " <1 2 3 " + std::to_string(-(a + b + 1)) + ">;\n";
  text += "} kern;\n";
  auto t = build(text, order);
  ASSERT_TRUE(t) << t.error();
  auto l = lookup(*t->gpos, 0);
  // Together the halves outgrow the lookup's own offsets: it becomes an extension.
  EXPECT_EQ(l.type, 9);
  ASSERT_GT(l.subtables.size(), 1u);
  std::size_t covered = 0;
  for (auto ext : l.subtables) {
    std::size_t st = l.type == 9 ? ext + u32(*t->gpos, ext + 4) : ext;
    EXPECT_EQ(u16(*t->gpos, st), 1);
    covered += coverage(*t->gpos, st + u16(*t->gpos, st + 2)).size();
  }
  EXPECT_EQ(covered, 300u);  // every first glyph in exactly one subtable
}

namespace {
// The subtables of lookup 0, followed through extension subtables.
std::vector<std::size_t> real_subtables(const B& t, uint16_t& type) {
  auto l = lookup(t, 0);
  type = l.type;
  std::vector<std::size_t> out;
  for (auto st : l.subtables) {
    if (l.type == 9) {
      type = u16(t, st + 2);
      st += u32(t, st + 4);
    }
    out.push_back(st);
  }
  return out;
}

// The glyphs of the first coverage of each subtable (checked to be of the
// given format), and how many entries they had together.
std::pair<std::set<uint16_t>, std::size_t> first_coverages(const B& t, const std::vector<std::size_t>& subtables,
                                                           uint16_t format) {
  std::set<uint16_t> covered;
  std::size_t total = 0;
  for (auto st : subtables) {
    EXPECT_EQ(u16(t, st), format);
    for (auto g : coverage(t, st + u16(t, st + 2))) covered.insert(g), ++total;
  }
  return {covered, total};
}
}  // namespace

// Subtables that outgrow their 16-bit offsets are split by first glyphs or
// first classes, every first glyph in exactly one part: 100 × 100 classes of
// eight-byte values, and 400 first glyphs with 30 three-glyph ligatures each.
TEST(LayoutTables, OversizedClassPairAndLigatureSubtablesAreSplitByFirsts) {
  std::vector<std::string> names{".notdef"};
  for (int i = 0; i < 400; ++i) names.push_back("g" + std::to_string(i));
  auto order = *fea::make_glyph_map(names);
  struct Case {
    std::string text;
    bool gsub;
    uint16_t type, format;
    std::size_t firsts;
  } cases[] = {{split_cases::class_pairs(), false, 2, 2, 200}, {split_cases::ligatures(), true, 4, 1, 400}};
  for (const Case& c : cases) {
    auto t = build(c.text, order);
    ASSERT_TRUE(t) << t.error();
    const B& table = c.gsub ? *t->gsub : *t->gpos;
    uint16_t type = 0;
    auto subtables = real_subtables(table, type);
    EXPECT_EQ(type, c.type);
    ASSERT_GT(subtables.size(), 1u);
    const auto [covered, total] = first_coverages(table, subtables, c.format);
    EXPECT_EQ(covered.size(), c.firsts);
    EXPECT_EQ(total, c.firsts);
  }
}

// 1 100 bases with eight anchors each, all different, outgrow one mark-to-base
// subtable: it is split by mark classes, each mark in one subtable.
TEST(LayoutTables, MarkBaseSubtableTooLargeIsSplitByMarkClass) {
  std::vector<std::string> names{".notdef"};
  for (int i = 0; i < 1100; ++i) names.push_back("b" + std::to_string(i));
  for (int i = 0; i < 8; ++i) names.push_back("m" + std::to_string(i));
  auto order = *fea::make_glyph_map(names);
  const std::string text = split_cases::mark_bases();
  auto t = build(text, order);
  ASSERT_TRUE(t) << t.error();
  uint16_t type = 0;
  auto subtables = real_subtables(*t->gpos, type);
  EXPECT_EQ(type, 4);
  ASSERT_GT(subtables.size(), 1u);
  std::set<uint16_t> marks;
  std::size_t total = 0;
  for (auto st : subtables) {
    for (auto g : coverage(*t->gpos, st + u16(*t->gpos, st + 2))) marks.insert(g), ++total;
    EXPECT_EQ(coverage(*t->gpos, st + u16(*t->gpos, st + 4)).size(), 1100u);  // every base in each
  }
  EXPECT_EQ(marks.size(), 8u);
  EXPECT_EQ(total, 8u);
}

// A `table STAT` block: axes in their order, each axis's values after it,
// values on several axes last; equal names share one name ID.
TEST(LayoutTables, StatFromTheFeatureCode) {
  auto t = build(R"(table STAT {
    ElidedFallbackName { name "Regular"; };
    DesignAxis wght 0 { name "Weight"; };
    DesignAxis ital 1 { name "Italic"; };
    AxisValue { location wght 400; location ital 1; name "Italic"; };
    AxisValue { location ital 0 1; name "Roman"; };
    AxisValue { location wght 400 300 500; name "Regular"; flag ElidableAxisValueName; };
} STAT;)");
  ASSERT_TRUE(t) << t.error();
  ASSERT_TRUE(t->stat);
  const B& s = *t->stat;
  EXPECT_EQ(u16(s, 2), 2);  // minor version 2: a format 4 value
  EXPECT_EQ(u16(s, 6), 2);  // design axes
  EXPECT_EQ(u16(s, 12), 3);  // axis values
  const uint16_t regular = u16(s, 18);
  const std::size_t axes = u32(s, 8), offsets = u32(s, 14);
  EXPECT_EQ(u32(s, axes), 0x77676874u);  // wght first
  EXPECT_EQ(u16(s, axes + 6), 0);
  EXPECT_EQ(u16(s, axes + 8 + 6), 1);
  // wght's value (format 2), then ital's (format 3), then the format 4 value.
  auto value = [&](int i) { return offsets + u16(s, offsets + 2 * std::size_t(i)); };
  EXPECT_EQ(u16(s, value(0)), 2);
  EXPECT_EQ(u16(s, value(0) + 4), 2);          // ElidableAxisValueName
  EXPECT_EQ(u16(s, value(0) + 6), regular);    // "Regular" shared with the fallback
  EXPECT_EQ(u32(s, value(0) + 8), 400u << 16);
  EXPECT_EQ(u16(s, value(1)), 3);
  EXPECT_EQ(u16(s, value(1) + 2), 1);          // ital
  EXPECT_EQ(u32(s, value(1) + 12), 1u << 16);  // linked value
  EXPECT_EQ(u16(s, value(2)), 4);
  EXPECT_EQ(u16(s, value(2) + 2), 2);          // two axes
  EXPECT_EQ(u16(s, value(2) + 6), u16(s, axes + 8 + 4));  // "Italic" shared with the axis name
  // One name each for Regular, Weight, Italic, Roman.
  std::set<uint16_t> ids;
  for (const auto& n : t->names) ids.insert(n.name_id);
  EXPECT_EQ(ids.size(), 4u);

  // A value on an axis the block does not define is refused when read.
  const fea::GlyphMap order = glyph_order();
  fea::ParseOptions options;
  options.glyph_map = &order;
  options.lang = quillora::Lang::En;
  auto unknown = fea::parse_feature_text(
      "table STAT { DesignAxis wght 0 { name \"Weight\"; }; AxisValue { location wdth 100; name \"Normal\"; }; } STAT;",
      "test.fea", options);
  ASSERT_TRUE(first_error(unknown.diagnostics) != nullptr);
  EXPECT_EQ(first_error(unknown.diagnostics)->message, "DesignAxis not defined for wdth.");
}
