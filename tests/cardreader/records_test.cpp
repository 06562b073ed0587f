// Reading records from named marks, the report, and the fonts made from a
// vectorised specimen, with the card text file found beside an image.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/cardreader/reading.h"
#include "core/cardreader/report.h"
#include "core/cardreader/specimen_font.h"
#include "core/cardreader/vectorise_lines.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"

namespace quillora {
namespace {

InkMark box_mark(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint32_t line) {
  InkMark m;
  m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1, m.line = line;
  m.mask.assign(std::size_t(x1 - x0) * (y1 - y0), 1);
  m.area = (x1 - x0) * (y1 - y0);
  return m;
}

TEST(SpecimenRecords, LinesFromNamedMarks) {
  EXPECT_TRUE(specimen_lines_from_marks({}, {}).lines.empty());
  // Line 0: marks 0, 1, 2; line 1: marks 3, 4; line 2: mark 5, wholly taken
  // by a group that starts on line 0.
  const std::vector<InkMark> marks = {box_mark(10, 0, 20, 10, 0),  box_mark(30, 0, 40, 10, 0),
                                      box_mark(30, 0, 35, 10, 0),  box_mark(0, 20, 10, 30, 1),
                                      box_mark(20, 20, 30, 30, 1), box_mark(50, 40, 60, 50, 2)};
  const SpecimenReading r = specimen_lines_from_marks(
      marks, {{"fi", {1, 5}}, {"\u00E9", {3}}, {"x", {3}}, {"none", {}}});
  ASSERT_EQ(r.lines.size(), 2u);  // line 2 has no sign left
  const SpecimenLine& first = r.lines[0];
  ASSERT_EQ(first.signs.size(), 3u);
  // Mark 0 alone, then the group fi (x0 30) before the single mark 2 of equal x0.
  EXPECT_EQ(first.signs[0].marks, (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(first.signs[1].marks, (std::vector<std::uint64_t>{1, 5}));
  EXPECT_EQ(first.signs[1].y1, 50u);
  EXPECT_EQ(first.signs[2].marks, (std::vector<std::uint64_t>{2}));
  ASSERT_EQ(first.named.size(), 1u);
  EXPECT_EQ(first.named[0].glyph, "f_i");
  EXPECT_FALSE(first.named[0].single);
  EXPECT_EQ(first.named[0].sign, 1u);
  EXPECT_EQ(first.kind, SpecimenLineKind::Transcribed);
  EXPECT_FALSE(first.alignment);
  // Mark 3 named twice is in both signs; mark 4 is a sign of its own.
  const SpecimenLine& second = r.lines[1];
  ASSERT_EQ(second.signs.size(), 3u);
  ASSERT_EQ(second.named.size(), 2u);
  EXPECT_EQ(second.named[0].glyph, glyph_name_for_char(0xE9));
  EXPECT_TRUE(second.named[0].single);
  EXPECT_EQ(second.named[0].ch, U'\u00E9');
  EXPECT_EQ(second.named[1].text, "x");
  EXPECT_TRUE(r.has_text);
  EXPECT_EQ(r.coupes, 0u);
  EXPECT_EQ(r.char_height, 0.0);
  EXPECT_THROW(specimen_lines_from_marks(marks, {{"a", {9}}}), std::out_of_range);
}

VectorisedCard card_named(const std::vector<std::string>& names) {
  VectorisedCard card;
  for (const std::string& n : names) {
    ScanGlyph g;
    g.name = n;
    g.layer.width = 400;
    card.glyphs.emplace_back(g, n.size() == 1 ? std::optional<char32_t>(char32_t(n[0])) : std::nullopt);
  }
  card.size_scales = {20};
  card.scale = 20;
  return card;
}

std::vector<std::string> letters(char first) {
  std::vector<std::string> out;
  for (char c = first; c < first + 26; ++c) out.emplace_back(1, c);
  return out;
}

TEST(SpecimenReport, Statuses) {
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<std::string> lower_alt = letters('a');
  lower_alt[0] = "a.alt";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "rien de nomm\u00E9"},
      {letters('A'), "capitales seules"},
      {letters('a'), "partiel"},
      {with(letters('A'), letters('a')), "complet"},
      {with(with(letters('a'), letters('A')), {"one", "zero"}), "complet"},
      {with(letters('A'), lower_alt), "capitales seules"},
      {{"b"}, "partiel"},
  };
  for (const auto& [names, status] : cases) {
    const VectorisedCard card = card_named(names);
    EXPECT_EQ(judge_specimen_reading(SpecimenReading{}, &card).status, status);
  }
}

// "complet" only when nothing of the reading is to be checked.
TEST(SpecimenReport, StatusOfAFlaggedReading) {
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const VectorisedCard full = card_named(with(with(letters('A'), letters('a')), {"f_f"}));
  SpecimenLine line;
  line.signs.resize(3);
  line.named = {sign_name_for_text("a", 0), sign_name_for_text("b", 1), sign_name_for_text("ff", 2)};
  line.alignment = LineAlignment{0, "ab[ff]", 0.1, {}, 0, false};
  SpecimenReading clean;
  clean.lines = {line};
  EXPECT_EQ(judge_specimen_reading(clean, &full).status, "complet");
  EXPECT_TRUE(specimen_names_to_check(clean).empty());

  SpecimenReading doubtful = clean;
  doubtful.lines[0].named[1].doubtful = doubtful.lines[0].named[2].doubtful = true;
  EXPECT_EQ(judge_specimen_reading(doubtful, &full).status, "\u00E0 v\u00E9rifier");
  EXPECT_EQ(specimen_names_to_check(doubtful), (std::vector<std::string>{"b", "f_f"}));
  // A partial reading stays partial, whatever is flagged.
  const VectorisedCard lower = card_named(letters('a'));
  EXPECT_EQ(judge_specimen_reading(doubtful, &lower).status, "partiel");

  SpecimenReading flagged_line = clean;
  flagged_line.lines[0].alignment->flagged = true;
  SpecimenReading unplaced = clean;
  unplaced.lignes_du_texte_non_placees = {{1, "xyz"}};
  SpecimenReading untranscribed = clean;
  untranscribed.lignes_non_transcrites = {{5, 4, 1, 2, 3, 4}};
  for (const SpecimenReading* r : {&flagged_line, &unplaced, &untranscribed})
    EXPECT_EQ(judge_specimen_reading(*r, &full).status, "\u00E0 v\u00E9rifier");

  // A named sign that traced to no outline is missing from the font: to check,
  // and listed with the doubtful names in the report.
  const VectorisedCard without_ff = card_named(with(letters('A'), letters('a')));
  EXPECT_EQ(specimen_names_without_glyph(clean, without_ff), std::vector<std::string>{"f_f"});
  EXPECT_TRUE(specimen_names_without_glyph(clean, full).empty());
  EXPECT_EQ(judge_specimen_reading(clean, &without_ff).status, "\u00E0 v\u00E9rifier");
  const JsonValue report = specimen_report_json(clean, without_ff);
  const auto& listed = std::get<JsonValue::Array>(std::get<JsonValue::Object>(report.data).at("a_verifier").data);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(std::get<std::string>(listed[0].data), "f_f");
}

// One judgement for the report, the batch and the window: every glyph that
// may be wrong for its own evidence is listed (a doubtful name, a glyph whose
// place against the baseline is not sure, ink in pieces its character does
// not have), "complet" never stands over one of them nor over a line
// flagged as a whole, which lists nothing by itself. Without a card the
// names alone are judged.
TEST(SpecimenReport, JudgementListsEveryGlyphThatMayBeWrong) {
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const VectorisedCard full = card_named(with(letters('A'), letters('a')));
  SpecimenLine lower, upper;
  for (char c = 'a'; c <= 'z'; ++c) lower.named.push_back(sign_name_for_text(std::string(1, c), lower.signs.size())), lower.signs.emplace_back();
  for (char c = 'A'; c <= 'Z'; ++c) upper.named.push_back(sign_name_for_text(std::string(1, c), upper.signs.size())), upper.signs.emplace_back();
  lower.alignment = LineAlignment{0, "a-z", 0.1, {}, 0, false};
  upper.alignment = LineAlignment{1, "A-Z", 0.1, {}, 0, false};
  SpecimenReading clean;
  clean.lines = {lower, upper};
  struct Case {
    const char* what;
    SpecimenReading reading;
    VectorisedCard card;
    std::vector<std::string> to_check;
    bool flags = false;  // "à vérifier" with nothing listed
  };
  std::vector<Case> cases;
  cases.push_back({"clean", clean, full, {}});
  {
    // Its dear steps and missing units list themselves; its other names
    // stand on their own evidence.
    Case c{"a flagged line lists nothing by itself", clean, full, {}, true};
    c.reading.lines[1].alignment->flagged = true;
    cases.push_back(std::move(c));
  }
  {
    Case c{"feet off the baseline", clean, full, {"H", "x"}};
    c.card.glyphs_unsure = {"H", "x", "H"};
    cases.push_back(std::move(c));
  }
  {
    Case c{"a doubtful name then an unsure place", clean, full, {"q", "E"}};
    c.reading.lines[0].named[16].doubtful = true;
    c.card.glyphs_unsure = {"E", "q"};
    cases.push_back(std::move(c));
  }
  {
    // The lighter threshold is no evidence against any glyph by itself.
    Case c{"a page read at the lighter threshold", clean, full, {}};
    c.reading.hairline_threshold = true;
    cases.push_back(std::move(c));
  }
  {
    Case c{"a line of the text that found no ink lists its units", clean, full, {"x", "y"}};
    c.reading.lignes_du_texte_non_placees = {{2, "xy"}};
    cases.push_back(std::move(c));
  }
  {
    // Signs drawn of blobs of ink: each blob is `side` pixels square, 10
    // pixels from the last, a mark of its own or, with `one_mark`, gathered
    // in a single mark (as the reader gathers a dot with its stem).
    struct Blob {
      std::uint32_t side;
      std::uint32_t holes = 0;  // pixels of paper along its middle row, one or two
    };
    const auto line_of = [](SpecimenReading& reading, const std::vector<std::pair<const char*, std::vector<Blob>>>& signs,
                            bool one_mark = false) {
      SpecimenLine line;
      std::uint32_t x = 0;
      for (const auto& [text, blobs] : signs) {
        line.named.push_back(sign_name_for_text(text, line.signs.size()));
        SpecimenSign& sign = line.signs.emplace_back();
        const std::uint32_t x0 = x;
        std::vector<InkMark> own;
        for (const Blob& blob : blobs) {
          InkMark m;
          m.x0 = x, m.y0 = 0, m.x1 = x + blob.side, m.y1 = blob.side;
          std::vector<std::uint8_t> mask(std::size_t(blob.side) * blob.side, 1);
          for (std::uint32_t h = 1; h <= blob.holes; ++h)
            mask[std::size_t(blob.side / 2) * blob.side + h * blob.side / (blob.holes + 1)] = 0;
          m.mask = MaskBytes(std::move(mask));
          own.push_back(std::move(m));
          x += blob.side + 10;
        }
        if (one_mark && !own.empty()) {
          InkMark gathered;
          gathered.x0 = x0, gathered.y0 = 0, gathered.x1 = own.back().x1;
          for (const InkMark& m : own) gathered.y1 = std::max(gathered.y1, m.y1);
          std::vector<std::uint8_t> mask(std::size_t(gathered.width()) * gathered.height(), 0);
          for (const InkMark& m : own)
            for (std::uint32_t y = m.y0; y < m.y1; ++y)
              for (std::uint32_t px = m.x0; px < m.x1; ++px)
                mask[std::size_t(y) * gathered.width() + (px - x0)] = m.mask[std::size_t(y - m.y0) * m.width() + (px - m.x0)];
          gathered.mask = MaskBytes(std::move(mask));
          own.assign(1, std::move(gathered));
        }
        for (InkMark& m : own) {
          sign.marks.push_back(reading.marks.size());
          sign.x0 = sign.marks.size() == 1 ? m.x0 : std::min(sign.x0, m.x0);
          sign.x1 = std::max(sign.x1, m.x1), sign.y1 = std::max(sign.y1, m.y1);
          reading.marks.push_back(std::move(m));
        }
        x += 20;
      }
      reading.lines.push_back(std::move(line));
    };
    const std::vector<std::string> quotes{"quotedblleft", "quotedblright", "quoteleft", "quoteright", "g",
                                          "comma", "numbersign", "at", "percent", "f_f", "f_i", "f_l", "f_f_i",
                                          "paragraph", "asterisk", "dagger", "germandbls", "f_f_l"};
    const VectorisedCard with_quotes = card_named(with(with(letters('A'), letters('a')), quotes));
    const Blob comma{6}, speck{1}, grain{4};
    struct Line {
      const char* what;
      std::vector<std::pair<const char*, std::vector<Blob>>> signs;
      bool one_mark;
      std::vector<std::string> to_check;
      int doubtful = -1;  // the sign whose name the text matching could not vouch for
    };
    const Line lines[] = {
        {"quotes on as many pieces as such marks have list none",
         {{"\u201C", {comma, comma}}, {"\u201D", {comma, comma}}, {"\u2018", {comma}}, {"\u2019", {comma}}}, false, {}},
        {"a mark gathering the pieces of a double quote counts them apart",
         {{"\u201C", {comma, comma}}, {"\u201D", {comma, comma}}, {"\u2018", {comma}}}, true, {}},
        // It lost one or ran its two together: a neighbour that took it
        // shows it in its own count.
        {"a double quote on one piece lists it alone",
         {{"\u201C", {comma}}, {"\u201D", {comma, comma}}, {"\u2018", {comma}}, {"\u2019", {comma}}}, false,
         {"quotedblleft"}},
        // The comma the one beside it lost.
        {"a double quote on three pieces lists it and its neighbours",
         {{"\u2018", {comma}}, {"\u201C", {comma}}, {"\u201D", {comma, comma, comma}}, {"\u2019", {comma}}}, false,
         {"quotedblleft", "quotedblright", "quoteright"}},
        {"a speck of a pixel stuck to a letter is dropped by the tracing", {{"g", {{30}, speck}}}, false, {}},
        {"a grain of four by four stuck to a letter lists it and its neighbours",
         {{"\u2019", {comma}}, {"g", {{30}, grain}}, {",", {comma}}}, false, {"quoteright", "g", "comma"}},
        {"a comma holding a hole lists it alone", {{"g", {{30}}}, {",", {{6, 1}}}}, false, {"comma"}},
        {"a number sign with its one counter lists none", {{"#", {{30, 1}}}}, false, {}},
        // Its bowls stay open on the paper; a counter closed is ink run in.
        {"an open \u00DF lists none", {{"g", {{30}}}, {"\u00DF", {{30}}}}, false, {}},
        {"a \u00DF with a closed counter lists it alone", {{"g", {{30}}}, {"\u00DF", {{30, 1}}}}, false,
         {"germandbls"}},
        // A piece of the ¶ beside it.
        {"an asterisk in two pieces lists it and its neighbours",
         {{"\u00B6", {{30}}}, {"*", {{20}, {6}}}, {"\u2020", {{30}}}}, false, {"paragraph", "asterisk", "dagger"}},
        {"an at sign without the a's counter lists it", {{"g", {{30}}}, {"@", {{30}}}}, false, {"at"}},
        // Ink run into it closes a second counter.
        {"a number sign with a second counter lists it alone",
         {{"@", {{30, 1}}}, {"#", {{30, 2}}}, {"%", {{20, 1}, {6}, {20, 1}}}}, false, {"numbersign"}},
        // Its dot was too small for the scan, and so may be the ligature's.
        {"a per cent sign with its two counters lists none",
         {{"g", {{30}}}, {"%", {{20, 1}, {6}, {20, 1}}}}, false, {}},
        // Its slash run into both rings: the counters say nothing of the slash.
        {"a per cent sign in one piece lists it", {{"g", {{30}}}, {"%", {{30, 2}}}}, false, {"percent"}},
        // One ring run full of ink, whatever the pieces of its slash.
        {"a per cent sign with one counter lists it alone", {{"g", {{30}}}, {"%", {{30, 1}}}}, false,
         {"percent"}},
        // The f's hooks run together.
        {"a ligature of f's holding a counter lists it alone",
         {{"ff", {{30}}}, {"fl", {{30}}}, {"ffi", {{30, 1}}}}, false, {"f_f_i"}},
        // The signs of the ff ligatures may hold one another's f's.
        {"an ff ligature in doubt for its ink beside one in doubt for its name lists the ff ligatures",
         {{"ff", {{30}}}, {"fl", {{30}}}, {"ffi", {{30, 1}}}, {"ffl", {{30}}}}, false, {"f_f", "f_f_i", "f_f_l"}, 0},
        {"ff ligatures pieced as ff and fi are list none",
         {{"f", {{30}}}, {"ff", {{30}, {30}}}, {"fi", {{30}, comma}}, {"ffi", {{30}, {30}, comma}}}, false, {}},
        // A speck has bridged the f's of ffi, which ff keeps apart.
        {"an ffi whose f's are joined where ff's are apart lists the ff ligatures",
         {{"f", {{30}}}, {"ff", {{30}, {30}}}, {"fi", {{30}, comma}}, {"ffi", {{30}, comma}}}, false, {"f_f", "f_f_i"}},
        {"an i without its dot lists the ligatures of its line with an i",
         {{"i", {{30}}}, {"g", {{30}}}, {"fl", {{30}}}, {"ffi", {{30}, {6}}}}, false, {"i", "f_f_i"}},
    };
    for (const Line& line : lines) {
      Case c{line.what, clean, with_quotes, line.to_check};
      line_of(c.reading, line.signs, line.one_mark);
      if (line.doubtful >= 0) c.reading.lines.back().named[std::size_t(line.doubtful)].doubtful = true;
      cases.push_back(std::move(c));
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SpecimenJudgement j = judge_specimen_reading(c.reading, &c.card);
    EXPECT_EQ(j.to_check, c.to_check);
    EXPECT_EQ(j.status, c.to_check.empty() && !c.flags ? "complet" : "\u00E0 v\u00E9rifier");
    // The report's status and list are the judgement's.
    const JsonValue written = specimen_report_json(c.reading, c.card);
    const auto& report = std::get<JsonValue::Object>(written.data);
    EXPECT_EQ(std::get<std::string>(report.at("statut").data), j.status);
    EXPECT_EQ(std::get<JsonValue::Array>(report.at("a_verifier").data).size(), j.to_check.size());
  }
  // Without a card: the letters named count, the checks of the names hold.
  EXPECT_EQ(judge_specimen_reading(clean, nullptr).status, "complet");
  EXPECT_EQ(judge_specimen_reading(cases[1].reading, nullptr).status, "\u00E0 v\u00E9rifier");
}

TEST(SpecimenReport, WrittenForm) {
  SpecimenReading reading;
  SpecimenLine placed;
  placed.signs.resize(2);
  placed.alignment = LineAlignment{0, "ab \"c\"", 0.5, {"c"}, 1, true};
  placed.named = {sign_name_for_text("b", 1)};
  placed.named[0].doubtful = true;
  SpecimenLine other;
  other.signs.resize(3);
  other.kind = SpecimenLineKind::Other;
  reading.lines = {placed, other};
  reading.lignes_du_texte_non_placees = {{0, "xyz"}};
  reading.lignes_non_transcrites = {{5, 4, 1, 2, 3, 4}};
  reading.coupes = 2;
  reading.perspective_left = true;
  VectorisedCard card = card_named({"a"});
  card.scale = std::numeric_limits<double>::infinity();
  card.size_scales = {1.0, std::nan("")};
  card.ascender = 948, card.descender = -352, card.cap_height = 720, card.x_height = 475;
  const std::string text = specimen_report_text(specimen_report_json(reading, card));
  // The unit "c" found no sign: it is listed to check beside the doubtful
  // "b", and so are the units of the line of the text that found no ink.
  // The photo's perspective was left in, and the report says so.
  const std::string expected = R"({
  "a_verifier": [
    "b",
    "c",
    "x",
    "y",
    "z"
  ],
  "alignement": [
    {
      "cost": 0.5,
      "flagged": true,
      "missing": [
        "c"
      ],
      "text": "ab \"c\"",
      "text_line": 0,
      "unnamed": 1
    }
  ],
  "coupes": 2,
  "echelle_unites_par_px": null,
  "echelles_par_corps": [
    1.0,
    null
  ],
  "glyphes": [
    "a"
  ],
  "lignes": [
    2,
    3
  ],
  "lignes_du_texte_non_placees": [
    {
      "ligne": 1,
      "texte": "xyz"
    }
  ],
  "lignes_non_transcrites": [
    {
      "signs": 5,
      "tall": 4,
      "x0": 1,
      "x1": 3,
      "y0": 2,
      "y1": 4
    }
  ],
  "metriques": {
    "ascender": 948.0,
    "cap_height": 720.0,
    "descender": -352.0,
    "line_gap": 0.0,
    "x_height": 475.0
  },
  "nb_glyphes": 1,
  "perspective_laissee": true,
  "perspective_par_les_lignes": false,
  "restes": 0,
  "sortes": [
    "transcrit",
    "autre"
  ],
  "statut": "partiel"
}
)";
  EXPECT_EQ(text, expected);
}

Contour square(double x, double y, double side) {
  Contour c;
  c.closed = true;
  for (auto [dx, dy] : {std::pair{0.0, 0.0}, {side, 0.0}, {side, side}, {0.0, side}})
    c.nodes.push_back(Node{x + dx, y + dy, NodeKind::Line});
  return c;
}

TEST(SpecimenFont, NewFontFromACard) {
  const Font empty = font_from_specimen(VectorisedCard{}, CardMetadata{"", "Moi", "Carte", "", ""});
  ASSERT_EQ(empty.glyphs.size(), 2u);
  EXPECT_EQ(empty.glyphs[0]->name, ".notdef");
  EXPECT_EQ(empty.glyphs[0]->layers.begin()->second.width, 500);
  EXPECT_EQ(empty.glyphs[1]->name, "space");
  EXPECT_EQ(empty.glyphs[1]->unicodes, (std::vector<std::uint32_t>{0x20}));
  EXPECT_EQ(empty.glyphs[1]->layers.begin()->second.width, 250);
  EXPECT_EQ(empty.masters.size(), 1u);
  EXPECT_TRUE(empty.boards.empty());
  EXPECT_TRUE(empty.auto_features);
  EXPECT_EQ(empty.info.family, "");  // replaced, even by an empty text
  EXPECT_EQ(empty.info.designer, "Moi");
  EXPECT_EQ(empty.info.copyright, new_font().info.copyright);

  VectorisedCard card = card_named({"A", "f_i"});
  card.glyphs[0].first.layer.contours = {square(10, 0, 300)};
  card.leftovers.push_back(Drawing{"ligne 1 \u00B7 signe 3", {}, false});
  card.ascender = 900, card.descender = -300, card.cap_height = 700, card.x_height = 480, card.line_gap = 0;
  const Font font = font_from_specimen(card, CardMetadata{"Carte", "", "", "(c) moi", "OFL"});
  ASSERT_EQ(font.glyphs.size(), 4u);
  EXPECT_EQ(font.glyphs[2]->unicodes, (std::vector<std::uint32_t>{'A'}));
  EXPECT_TRUE(font.glyphs[3]->unicodes.empty());
  EXPECT_EQ(font.glyphs[2]->layers.at(font.masters[0].id).contours.size(), 1u);
  EXPECT_EQ(font.masters[0].ascender, 900);
  EXPECT_EQ(font.masters[0].descender, -300);
  EXPECT_EQ(font.masters[0].x_height, 480);
  EXPECT_EQ(font.info.copyright, "(c) moi");
  EXPECT_EQ(font.info.license, "OFL");
  ASSERT_EQ(font.boards.size(), 1u);
  EXPECT_EQ(font.boards[0].name, kLeftoversBoardName);
  EXPECT_EQ(font.boards[0].items.size(), 1u);
}

TEST(SpecimenFont, InstallingIntoTheOpenFont) {
  Font font = new_font();
  const std::string key = font.masters[0].id;
  Glyph a = new_glyph("A.ss01", 'A');
  Layer kept;
  kept.anchors.push_back(Anchor{"top", 1, 2});
  a.layers[key] = kept;
  insert_glyph(font, a);
  insert_glyph(font, new_glyph("space"));  // no code point
  reindex_glyphs(font);
  VectorisedCard card = card_named({"A", "b"});
  card.glyphs[0].first.layer.contours = {square(0, 0, 100)};
  card.leftovers.push_back(Drawing{});
  card.ascender = 1000;
  EXPECT_EQ(install_specimen_glyphs(font, key, card, false), 2u);
  ASSERT_EQ(font.glyphs.size(), 3u);  // A.ss01 updated, b added, no second space
  const Layer& updated = font.glyphs[0]->layers.at(key);
  EXPECT_EQ(updated.contours.size(), 1u);
  EXPECT_EQ(updated.width, 400);
  EXPECT_EQ(updated.anchors.size(), 1u);
  EXPECT_EQ(font.glyphs[2]->name, "b");
  EXPECT_EQ(font.masters[0].ascender, new_font().masters[0].ascender);
  // Twice: one leftovers board; a key that is no master changes no metrics.
  EXPECT_EQ(install_specimen_glyphs(font, "no-master", card, true), 2u);
  EXPECT_EQ(font.boards.size(), 1u);
  EXPECT_EQ(font.masters[0].ascender, new_font().masters[0].ascender);
  install_specimen_glyphs(font, key, card_named({}), true);
  EXPECT_TRUE(font.boards.empty());
  EXPECT_EQ(font.masters[0].ascender, 0);

  Font bare = new_font();
  install_specimen_glyphs(bare, bare.masters[0].id, card_named({}), false);
  ASSERT_EQ(bare.glyphs.size(), 1u);
  EXPECT_EQ(bare.glyphs[0]->name, "space");
  EXPECT_EQ(bare.glyphs[0]->layers.at(bare.masters[0].id).width, 250);
}

// A 2000-unit font: the glyphs read at 1000 units come in at twice the size,
// the metrics asked for too, and the outline read replaces the old components.
TEST(SpecimenFont, InstallingScalesToTheFontAndDropsOldComponents) {
  Font font = new_font();
  font.info.upm = 2000;
  const std::string key = font.masters[0].id;
  Glyph i = new_glyph("i", 'i');
  Layer old;
  old.components = {Component{"dotlessi", Affine{}}};
  old.anchors = {Anchor{"top", 250, 1100}};
  i.layers[key] = old;
  insert_glyph(font, i);
  reindex_glyphs(font);
  VectorisedCard card = card_named({"i"});
  card.glyphs[0].first.layer.contours = {square(0, 0, 100)};
  card.ascender = 750, card.descender = -250, card.cap_height = 700, card.x_height = 500;
  install_specimen_glyphs(font, key, card, true);
  const Layer& written = font.glyphs[*glyph_index(font, "i")]->layers.at(key);
  EXPECT_EQ(written.width, 2 * card.glyphs[0].first.layer.width);
  EXPECT_EQ(path_bounds(contours_path(written)), (Rect{0, 0, 200, 200}));
  EXPECT_TRUE(written.components.empty());
  EXPECT_EQ(written.anchors.size(), 1u);
  const Master& m = font.masters[0];
  EXPECT_EQ((std::array<double, 4>{m.ascender, m.descender, m.cap_height, m.x_height}),
            (std::array<double, 4>{1500, -500, 1400, 1000}));
  EXPECT_EQ(m.line_gap, new_font().masters[0].line_gap);
}

TEST(CardTextFile, CandidatesInOrder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("cardreader-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "scans");
  auto write = [](const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; };
  const fs::path image = root / "scans" / "card07.png";
  EXPECT_FALSE(find_card_text(image));
  write(root / "transcription.txt", "above\r\n");
  EXPECT_EQ(find_card_text(image)->first, root / "transcription.txt");
  EXPECT_EQ(find_card_text(image)->second, "above\r\n");
  write(root / "scans" / "transcription.txt", "folder");
  EXPECT_EQ(find_card_text(image)->second, "folder");
  write(root / "scans" / "card07.txt", "beside");
  EXPECT_EQ(find_card_text(image)->second, "beside");
  // Latin-1 accents are no UTF-8: skipped, like a file over 256 KiB.
  write(root / "scans" / "card07.txt", "caf\xE9");
  EXPECT_EQ(find_card_text(image)->second, "folder");
  write(root / "scans" / "transcription.txt", std::string(kCardTextMaxBytes + 1, 'a'));
  EXPECT_EQ(find_card_text(image)->second, "above\r\n");
  write(root / "scans" / "transcription.txt", std::string(kCardTextMaxBytes, 'a'));
  EXPECT_EQ(find_card_text(image)->second.size(), kCardTextMaxBytes);
  // Without an extension ".txt" is added.
  write(root / "scans" / "bare.txt", "bare");
  EXPECT_EQ(find_card_text(root / "scans" / "bare")->second, "bare");
  fs::remove_all(root);
}

TEST(SpecimenVectorise, EmptyReading) {
  const auto card = vectorise_specimen_lines(SpecimenReading{}, nullptr, VecParams{}, std::nullopt, {});
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->glyphs.empty());
  EXPECT_TRUE(card->leftovers.empty());
  EXPECT_TRUE(card->line_sizes.empty());
  EXPECT_EQ(card->size_scales, std::vector<double>{700});
  EXPECT_EQ(card->scale, 700);
  EXPECT_EQ(card->ascender, 948);
  EXPECT_EQ(card->descender, -352);
  EXPECT_EQ(card->line_gap, 0);
  EXPECT_EQ(card->cap_height, 720);
  EXPECT_EQ(card->x_height, 475);
}

}  // namespace
}  // namespace quillora
