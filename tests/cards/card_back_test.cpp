// The card back: the choice of the running text, the five blocks filled to
// their line counts, the waterfall, the technical table and the trace line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>

#include "cards/card_fixtures.h"
#include "core/specimen/card_back.h"
#include "core/specimen/card_back_texts.h"

namespace quillora {
namespace {

using namespace card_test;

// The figures set here are ones the technical table prints; the rest come from alpha_facts. The
// value string checked in RightZoneNameTableFeaturesAndNote repeats them and the golden list is
// built from them, so a change here has to be carried to both.
CardFacts back_facts(bool english = true) {
  CardFacts facts = alpha_facts(english);
  facts.kerning_pairs = 37;
  facts.master_count = 2;
  facts.x_height = 500;
  facts.ascender = 800;
  facts.descender = -250;
  facts.italic_angle = -12;
  return facts;
}

CardContext back_context(const LayoutFont& font, CardFacts facts, double scale = 1) {
  return card_context_for(font, std::move(facts), scale);
}

// The five block text frames (every second frame of the first ten).
std::vector<TextFrame> block_frames(const Poster& back) {
  const auto frames = frames_of(back);
  std::vector<TextFrame> out;
  // Frames 0, 2, 4, 6 and 8 hold the captions, such as "6 pt   interligne 8 pt", so the texts sit
  // at 1, 3, 5, 7 and 9. A back with fewer frames yields a shorter list rather than a read past
  // the end.
  for (std::size_t i = 1; i < 10 && i < frames.size(); i += 2) out.push_back(frames[i]);
  return out;
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == '\n') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

std::string running_part(const std::string& text) { return text.substr(0, text.find('\n')); }

// Whether the first word of the text is a word of the source, in any case.
bool starts_with_word_of(std::string_view text, std::string_view source) {
  const auto words = words_of(unicode::to_upper_text(source));
  const auto own = words_of(unicode::to_upper_text(text));
  return !own.empty() && std::find(words.begin(), words.end(), own.front()) != words.end();
}

TEST(CardBack, RunningTextLanguageFollowsTheUmlautsAndSharpS) {
  struct Case {
    const char* name;
    std::u32string missing;
    bool german;
  };
  // Missing ä, ö, ü and ß do not rule German out by themselves: the second font can still set the
  // words in capitals with S for ß. German is dropped once that way out is gone too, as with Ü in
  // the third font and S in the fourth.
  const Case cases[] = {
      {"all drawn", U"", true},
      {"capitals and S stand in", U"äöüß", true},
      {"no ü in any case", U"üÜ", false},
      {"ß without S", U"ßS", false},
  };
  std::string german, french;
  for (std::string_view p : card_text::kGermanPassages) german += std::string(p) + " ";
  for (const TextPair& p : card_text::kBackParagraphs) french += std::string(p.fr) + " ";
  for (const Case& c : cases) {
    FakeFont font = fake_font({.missing = c.missing});
    // The facts ask for French throughout, so it is the drawn letters alone that decide for German
    // here.
    const CardContext context = back_context(font.ops, back_facts(false));
    EXPECT_EQ(card_back_uses_german(context), c.german) << c.name;
    const std::string first_block = block_frames(build_card_back(context, false))[0].text;
    EXPECT_TRUE(starts_with_word_of(first_block, c.german ? german : french)) << c.name << ": " << first_block;
  }
}

TEST(CardBack, BlockLeadings) {
  // All six pairs agree with 1.3 times the size rounded to the nearest half point: 9 gives 11.7,
  // hence 11.5, and 14 gives 18.2, hence 18. Halves are exact in binary, so the comparison needs
  // no tolerance.
  const std::pair<double, double> cases[] = {{6, 8}, {8, 10.5}, {9, 11.5}, {10, 13}, {12, 15.5}, {14, 18}};
  for (const auto& [size, leading] : cases) EXPECT_EQ(card_block_leading(size), leading) << size;
}

// Each block's running lines break into exactly its line count less one,
// blocks share no five-word run (they come from different sentences), and
// a capitals line follows when the words convert.
void expect_filled_disjoint_blocks(const CardContext& context, const Poster& back, bool large) {
  const CardTypeSizes sizes = card_type_sizes(large);
  const CardColumns col(context.scale, back.width);
  const auto blocks = block_frames(back);
  ASSERT_EQ(blocks.size(), sizes.text.size());
  std::set<std::string> runs;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const auto [size, lines] = sizes.text[b];
    ASSERT_FALSE(blocks[b].text.empty()) << size;
    const auto words = words_of(running_part(blocks[b].text));
    // Wrapping the words afresh shows whether the block was filled: the 6 pt block of the A5 card
    // has six lines, so its words must break into five, the sixth being the capitals line after
    // the newline.
    EXPECT_EQ(wrapped_lines(context, words, size, col.r(3) - col.x(0)).size(), lines - 1) << size;
    EXPECT_NE(blocks[b].text.find('\n'), std::string::npos) << "capitals line at " << size;
    std::set<std::string> own;
    // Adding 5 to i instead of taking 5 from the size keeps the unsigned arithmetic from wrapping
    // on a block of fewer than five words. Seven words give three runs, starting at 0, 1 and 2.
    for (std::size_t i = 0; i + 5 <= words.size(); ++i) {
      std::string run;
      for (std::size_t k = i; k < i + 5; ++k) run += words[k] + " ";
      own.insert(run);
    }
    // A block's runs join the common set after they have been compared, otherwise each of them
    // would count as a repeat of itself.
    for (const std::string& run : own) EXPECT_FALSE(runs.count(run)) << size << " repeats: " << run;
    runs.insert(own.begin(), own.end());
  }
}

TEST(CardBack, DejaVuBlocksAreFilledJustifiedAndDisjoint) {
  const auto loaded = dejavu_font();
  if (!loaded) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const LayoutFont font = text_layout_ops(loaded);
  for (bool large : {false, true}) {
    CardFacts facts = back_facts();
    // DejaVu is drawn on an em of 2048 units, so the em and the cap height have to change
    // together; 1493 / 2048 puts the capitals at about 0.73 em.
    facts.units_per_em = 2048;
    facts.cap_height = 1493;
    const CardContext context = back_context(font, facts, large ? kLargeCardScale : 1);
    ASSERT_TRUE(card_back_uses_german(context));
    const Poster back = build_card_back(context, large);
    expect_filled_disjoint_blocks(context, back, large);
    int justified = 0;
    for (const TextFrame& f : block_frames(back)) justified += f.align == Align::JustifyAll;
    EXPECT_GE(justified, 3) << "large " << large;
  }
}

TEST(CardBack, CapitalsOnlyAndMonospacedFonts) {
  // The fake font's letters are all 500 units: monospaced, so every block is
  // Left whatever its stretch.
  FakeFont mono = fake_font();
  const CardContext mono_context = back_context(mono.ops, back_facts());
  const Poster mono_back = build_card_back(mono_context, false);
  expect_filled_disjoint_blocks(mono_context, mono_back, false);
  for (const TextFrame& f : block_frames(mono_back)) EXPECT_EQ(f.align, Align::Left);

  FakeFont capitals = fake_font({.missing = range(U'a', U'z') + U"äöüß"});
  const CardContext caps_context = back_context(capitals.ops, back_facts());
  const Poster caps_back = build_card_back(caps_context, false);
  expect_filled_disjoint_blocks(caps_context, caps_back, false);
  for (const TextFrame& f : block_frames(caps_back)) {
    EXPECT_EQ(unicode::to_upper_text(f.text), f.text);
    // next_utf8_char moves i on to the next character, which is why the loop has no step of its
    // own. The newline before the capitals line is checked like the letters.
    for (std::size_t i = 0; i < f.text.size();)
      EXPECT_TRUE(card_supports(caps_context, unicode::next_utf8_char(f.text, i))) << f.text;
  }
}

TEST(CardBack, TraceLinePerBlock) {
  FakeFont font = fake_font();
  const CardContext context = back_context(font.ops, back_facts());
  // The variable holds for the whole process, so it is removed again below. The second build then
  // has to be silent, which shows that the switch is read at each build and not remembered from
  // the first.
  setenv("QUILLORA_CARD_TRACE", "", 1);
  testing::internal::CaptureStderr();
  (void)build_card_back(context, false);
  const std::string trace = testing::internal::GetCapturedStderr();
  unsetenv("QUILLORA_CARD_TRACE");
  // regex_match takes the whole trace, so a sixth line or any other output fails. The alignment is
  // Left throughout because the fake font's letters share one width.
  EXPECT_TRUE(std::regex_match(trace, std::regex("(bloc (6|8|9|10|12) pt : étirement \\d+\\.\\d\\d cadratin, Left\n){5}")))
      << trace;
  EXPECT_EQ(trace.rfind("bloc 6 pt : ", 0), 0u);
  testing::internal::CaptureStderr();
  (void)build_card_back(context, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(CardBack, EmptyRunningTextKeepsItsCaption) {
  // No letter is left for the running text, yet each block keeps its frame, empty and Left, so the
  // positions that block_frames counts on do not shift.
  FakeFont nothing_drawn = fake_font({.missing = range(U'!', U'~'), .draws_only_ascii = true});
  const CardContext context = back_context(nothing_drawn.ops, back_facts(false));
  const Poster back = build_card_back(context, false);
  const auto frames = frames_of(back);
  EXPECT_EQ(frames[0].text, "6 pt   interligne 8 pt");
  EXPECT_EQ(frames[2].text, "8 pt   interligne 10,5 pt");
  for (const TextFrame& f : block_frames(back)) {
    EXPECT_EQ(f.text, "");
    EXPECT_EQ(f.align, Align::Left);
  }
  expect_finite_items(back);

  // A font that draws nothing, with an em of 0 and a cap height that is not a number.
  const LayoutFont nothing = glyphless_font();
  CardFacts facts = back_facts();
  facts.units_per_em = 0;
  facts.cap_height = std::nan("");
  const Poster blank = build_card_back(back_context(nothing, facts), false);
  expect_finite_items(blank);
  EXPECT_EQ(frames_of(blank).size(), frames_of(back).size());
}

// Waterfall frames: label and headline per display size, after the blocks.
std::vector<std::string> waterfall_headlines(const Poster& back) {
  const auto frames = frames_of(back);
  std::vector<std::string> out;
  // Ten block frames and the first label come before index 11; the seven headlines then stand at
  // 11, 13 and so on to 23, each right after its label.
  for (std::size_t i = 11; i < 24 && i < frames.size(); i += 2) out.push_back(frames[i].text);
  return out;
}

TEST(CardBack, WaterfallPrefersTheGermanHeadlineOfItsPlace) {
  // Letters 500 units, spaces 250: at 24 pt the fourth headline is too wide,
  // the widest unused German one takes its place, and at 48 pt only a
  // French word of nine letters fits (the last such one wins).
  FakeFont font = fake_font();
  const Poster back = build_card_back(back_context(font.ops, back_facts(false)), false);
  const auto frames = frames_of(back);
  EXPECT_EQ(frames[10].text, "14 pt");
  // The widest line here is Universitätsstadt Mainz: at 20 pt its 22 letters of 10 pt and a space
  // of 5 pt make 225 pt, or 79.4 mm. Gebrauchsartikel takes 16 × 12 = 192 pt at 24 pt, and
  // Caractère 9 × 24 = 216 pt at 48 pt.
  EXPECT_EQ(waterfall_headlines(back),
            (std::vector<std::string>{"Fußballmeisterschaft der Amateure", "Betrachtung zur antiken Kunst",
                                      "Universitätsstadt Mainz", "Gebrauchsartikel", "Forschungsort", "Kunstfaser",
                                      "Caractère"}));
}

TEST(CardBack, WaterfallFallsBackToTheDrawnCapitals) {
  FakeFont font = fake_font({.missing = U"AEIOUaeiouäöüÄÖÜéèàáíóúÉ"});
  const Poster back = build_card_back(back_context(font.ops, back_facts()), false);
  const auto lines = waterfall_headlines(back);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "BCDFGHJKLMNPQRSTVWXYZ");  // 21 letters fit at 14 pt
  // Ten letters of 24 pt make 240 pt, or 84.7 mm; an eleventh would bring the line to 93.1 mm.
  EXPECT_EQ(lines[6], "BCDFGHJKLM");             // ten at 48 pt, against the full width
}

TEST(CardBack, RightZoneNameTableFeaturesAndNote) {
  FakeFont font = fake_font();
  CardFacts facts = back_facts();
  const Poster plain = build_card_back(back_context(font.ops, facts), false);
  facts.features = {"kern", "liga", "smcp"};
  const Poster featured = build_card_back(back_context(font.ops, facts), false);
  EXPECT_EQ(plain.name, "Alpha Bold — card back");
  EXPECT_EQ(plain.width, 210);
  EXPECT_EQ(plain.height, 148);

  const auto frames = frames_of(featured);
  auto find = [&](std::string_view prefix) -> const TextFrame* {
    // The first frame that starts with the prefix wins. The pointer looks into frames, which has
    // to stay alive and unchanged while it is used.
    for (const TextFrame& f : frames)
      if (f.text.rfind(prefix, 0) == 0) return &f;
    return nullptr;
  };
  const TextFrame* name = find("Alpha Bold");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->face, Face::Font);
  // Nine letters and a space of the fake font are 1.68 mm wide at 1 pt: the
  // 28.33 mm of the zone would allow 16.9 pt, capped at 9.
  EXPECT_DOUBLE_EQ(name->size, 9);
  const TextFrame* labels = find("Glyphs\nKerning\nEm");
  ASSERT_TRUE(labels);
  const TextFrame* values = find("412\n37\n");
  ASSERT_TRUE(values);
  // Ten rows share one frame in the order of the labels frame, so a row added to one needs its
  // partner in the other. The descender carries the minus sign U+2212, the angle a plain hyphen;
  // the escape takes exactly four digits, so the 250 after it is text.
  EXPECT_EQ(values->text, "412\n37\n1000\n500\n700\n800\n\u2212250\n-12°\n2\n1.005");
  EXPECT_EQ(values->align, Align::Right);
  ASSERT_TRUE(find("OpenType features"));
  EXPECT_EQ(find("kern")->text, "kern · liga · smcp");
  const TextFrame* note = find("Measures in font units");
  ASSERT_TRUE(note);
  EXPECT_EQ(note->text, "Measures in font units, em of 1000.");

  const auto plain_frames = frames_of(plain);
  for (const TextFrame& f : plain_frames) EXPECT_NE(f.text, "OpenType features");
  EXPECT_EQ(plain_frames.size() + 2, frames.size());

  // The rectangle, nine rules and the divider of the table.
  int rects = 0, lines = 0;
  for (const PosterItem& item : plain.items)
    if (const auto* shape = std::get_if<ShapeItem>(&item)) (shape->kind == ShapeKind::Rect ? rects : lines)++;
  EXPECT_EQ(rects, 1);
  EXPECT_EQ(lines, 10);
}

TEST(CardBack, LargeCardScalesEverything) {
  FakeFont font = fake_font();
  const Poster large = build_card_back(back_context(font.ops, back_facts(false), kLargeCardScale), true);
  EXPECT_EQ(large.width, 297);
  EXPECT_EQ(large.height, 210);
  EXPECT_NEAR(large.margins[0], 10 * kLargeCardScale, 1e-12);
  const auto frames = frames_of(large);
  // The large card has type sizes of its own: its smallest block is 8 pt and not 6 pt times the
  // scale, whereas positions and margins do follow the scale.
  EXPECT_EQ(frames[0].text, "8 pt   interligne 10,5 pt");
  EXPECT_EQ(frames[8].text, "14 pt   interligne 18 pt");
  EXPECT_EQ(frames[10].text, "16 pt");
  EXPECT_NEAR(frames[0].x, 10 * kLargeCardScale, 1e-9);
}

TEST(CardBack, GoldenItemListOfTheA5Back) {
  // S can stand in for the missing ß, so the running text stays German while the facts ask for
  // French.
  FakeFont font = fake_font({.missing = U"ß"});
  CardFacts facts = back_facts(false);
  facts.vendor_id = "FOND";
  facts.features = {"kern", "liga"};
  expect_golden_items(build_card_back(back_context(font.ops, facts), false), "back_a5_fake.txt");
}

}  // namespace
}  // namespace quillora
