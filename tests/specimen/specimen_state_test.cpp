// The specimen's marks, kept marks and signs: carrying the kept choice over a
// new cut, clicks and frames, the small-marks percentage, the naming cache
// and the choice between the two namings; and what the window computes from
// them (counts, labels, presets, scales).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "app/specimen/specimen_state.h"
#include "app/specimen/specimen_view.h"
#include "core/scan/ink_segment.h"
#include "../cardreader/card_page.h"
#include "specimen_fixtures.h"

namespace quillora {
namespace {

using specimen_test::box_mark;
using specimen_test::ring_mark;

std::vector<bool> kept_of(const SpecimenState& s) { return s.kept; }

SpecimenState with_marks(std::vector<InkMark> marks) {
  SpecimenState s;
  store_marks(s, 128, std::move(marks));
  return s;
}

TEST(SpecimenMarks, StoreMarksCarriesTheKeptChoice) {
  const std::vector<InkMark> old_marks = {box_mark(0, 0, 10, 10), box_mark(20, 0, 30, 10), box_mark(40, 0, 50, 10)};
  const std::vector<InkMark> new_marks = {box_mark(5, 5, 15, 15), box_mark(22, 2, 28, 8), box_mark(60, 0, 70, 10)};
  struct Case {
    std::vector<bool> old_kept;
    std::vector<bool> expected;
  };
  const Case cases[] = {
      {{true, true, true}, {true, true, true}},       // all kept: all new kept, even one overlapping nothing
      {{false, false, false}, {false, false, false}},  // none kept: none
      {{true, false, false}, {true, false, false}},    // partial: those overlapping a kept box
      {{false, true, false}, {false, true, false}},
  };
  for (const Case& c : cases) {
    SpecimenState s = with_marks(old_marks);
    s.kept = c.old_kept;
    rebuild_signs(s);
    store_marks(s, 90, new_marks);
    EXPECT_EQ(kept_of(s), c.expected);
    EXPECT_EQ(s.threshold, 90);
  }
  // Without marks before, every mark is kept; the signs follow, each on its line.
  SpecimenState s = with_marks(new_marks);
  EXPECT_EQ(kept_of(s), (std::vector<bool>{true, true, true}));
  ASSERT_EQ(s.signs.size(), 3u);
  EXPECT_EQ(s.sign_mark, (std::vector<std::size_t>{0, 1, 2}));
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(s.mark_sign[k], std::optional<std::size_t>(k));
  // No marks: no signs, and the generation still rises.
  SpecimenState empty;
  store_marks(empty, 128, {});
  EXPECT_TRUE(empty.signs.empty());
  EXPECT_TRUE(empty.mark_sign.empty());
  EXPECT_EQ(empty.generation, 1u);
}

TEST(SpecimenMarks, ClickTogglesTheSmallestBoxAndTheFirstOfEqualOnes) {
  // A large mark, a small one inside it, and two equal boxes elsewhere.
  SpecimenState s = with_marks({box_mark(0, 0, 100, 100), box_mark(40, 40, 60, 60), box_mark(200, 0, 220, 20),
                                box_mark(205, 5, 225, 25)});
  toggle_mark_at(s, 50, 50);
  EXPECT_EQ(kept_of(s), (std::vector<bool>{true, false, true, true}));
  toggle_mark_at(s, 10, 10);
  EXPECT_EQ(kept_of(s), (std::vector<bool>{false, false, true, true}));
  toggle_mark_at(s, 210, 10);  // both contain it, same area: the earlier mark
  EXPECT_EQ(kept_of(s), (std::vector<bool>{false, false, false, true}));
  const std::uint64_t before = s.generation;
  toggle_mark_at(s, 500, 500);  // outside every mark
  EXPECT_EQ(kept_of(s), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(s.generation, before);
  EXPECT_EQ(s.signs.size(), 1u);
  EXPECT_EQ(s.sign_mark, (std::vector<std::size_t>{3}));
}

TEST(SpecimenMarks, FramesInBothDirectionsAndTheirModes) {
  const std::vector<InkMark> marks = {box_mark(0, 0, 10, 10), box_mark(20, 0, 30, 10), box_mark(40, 0, 50, 10)};
  SpecimenState a = with_marks(marks), b = with_marks(marks);
  select_marks_in_frame(a, 0, 0, 25, 10, FrameSelectMode::Replace);
  select_marks_in_frame(b, 25, 10, 0, 0, FrameSelectMode::Replace);
  EXPECT_EQ(kept_of(a), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(kept_of(a), kept_of(b));
  // The centre on the frame's edge counts as inside.
  select_marks_in_frame(a, 45, 5, 60, 5, FrameSelectMode::Add);
  EXPECT_EQ(kept_of(a), (std::vector<bool>{true, true, true}));
  select_marks_in_frame(a, 0, 0, 12, 12, FrameSelectMode::Remove);
  EXPECT_EQ(kept_of(a), (std::vector<bool>{false, true, true}));
  // Remove never turns a mark on; Add keeps what was kept outside the frame.
  select_marks_in_frame(a, 0, 0, 100, 100, FrameSelectMode::Remove);
  EXPECT_EQ(kept_of(a), (std::vector<bool>{false, false, false}));
  select_marks_in_frame(a, 15, 0, 35, 10, FrameSelectMode::Add);
  EXPECT_EQ(kept_of(a), (std::vector<bool>{false, true, false}));
  invert_selection(a);
  EXPECT_EQ(kept_of(a), (std::vector<bool>{true, false, true}));
  select_none(a);
  EXPECT_TRUE(a.signs.empty());
  select_all(a);
  EXPECT_EQ(a.signs.size(), 3u);
}

TEST(SpecimenMarks, SmallPercentIsClampedAndDropsSmallMarks) {
  // Two letters with strokes 6 pixels thick and a full stop after them.
  SpecimenState s = with_marks({ring_mark(0, 0, 40, 80, 6), ring_mark(50, 0, 90, 80, 6), box_mark(94, 72, 102, 80)});
  ASSERT_EQ(s.signs.size(), 3u);
  for (auto [given, stored] : {std::pair{95.0, 90.0}, {-3.0, 0.0}, {40.0, 40.0}, {90.0, 90.0}}) {
    set_small_percent(s, given);
    EXPECT_EQ(s.small_percent, stored) << given;
  }
  set_small_percent(s, 90);
  EXPECT_EQ(s.excluded, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(s.signs.size(), 2u);
  set_small_percent(s, 0);
  EXPECT_EQ(s.signs.size(), 3u);
}

TEST(SpecimenNaming, CacheAndTheChoiceOfNaming) {
  if (!testing_pages::font_present(testing_pages::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  const GreyScan scan = specimen_test::capitals_scan();
  SpecimenState s = with_marks(segment_marks(scan, otsu_threshold(scan)));
  ASSERT_EQ(s.signs.size(), 6u);
  s.text = "HAMBUR";
  const Naming first = current_naming(s);
  // The same text again: the cached result, not a new one.
  s.text = std::string("HAMBUR");
  EXPECT_EQ(current_naming(s).get(), first.get());
  // A change of the marks computes again.
  toggle_mark_at(s, float(s.marks[0].x0 + 1), float(s.marks[0].y0 + 1));
  EXPECT_NE(current_naming(s).get(), first.get());
  select_all(s);
  // Either naming names the six capitals; the per-line association gives them its units.
  EXPECT_EQ(named_count(*current_naming(s)), 6u);
  const SignBoxes named = sign_boxes(s.signs, *current_naming(s), current_judgement(s));
  ASSERT_EQ(named.boxes.size(), 6u);
  for (const SignBox& b : named.boxes) EXPECT_EQ(b.status, 0);
  // When neither names anything, the per-line association is used.
  s.text = "[]";
  select_none(s);
  EXPECT_TRUE(std::holds_alternative<TranscriptionAlignment>(*current_naming(s)));
}

// The window judges its naming as the batch's report does, once for each
// naming: a line of text handed out to a line holding one mark more than it
// asks for is to check, every name on it listed and its boxes doubtful, and
// the status is never "complet" over it.
TEST(SpecimenNaming, TheWindowJudgesAsTheReportDoes) {
  SpecimenState s = with_marks({box_mark(0, 0, 10, 10), box_mark(20, 0, 30, 10), box_mark(40, 0, 50, 10)});
  s.text = "AB\n";
  const Naming n = current_naming(s);
  ASSERT_TRUE(std::holds_alternative<TranscriptionAlignment>(*n));
  const SpecimenJudgement& j = current_judgement(s);
  EXPECT_EQ(&current_judgement(s), &j);  // cached with the naming
  EXPECT_EQ(j.to_check, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(judgement_label(Lang::Fr, j), "Statut\u00A0: partiel \u00B7 2\u00A0glyphes \u00E0 v\u00E9rifier");
  EXPECT_EQ(judgement_label(Lang::En, j), "Status: partial \u00B7 2\u00A0glyphs to check");
  for (const SignBox& b : sign_boxes(s.signs, *n, j).boxes) EXPECT_EQ(b.status, 1);
  // Three letters for three marks: nothing to check.
  s.text = "ABC\n";
  EXPECT_TRUE(current_judgement(s).to_check.empty());
  EXPECT_TRUE(perspective_note(Lang::Fr, current_judgement(s)).empty());
  // Read from a photo whose perspective was left: the window says so, in
  // both languages, and lists the line's glyphs (no flat feet give its slope).
  s.perspective_left = true;
  s.naming_cache.reset();
  const SpecimenJudgement& photo = current_judgement(s);
  EXPECT_TRUE(photo.perspective_left);
  EXPECT_EQ(photo.to_check, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_NE(photo.status, "complet");
  EXPECT_NE(perspective_note(Lang::Fr, photo).find("perspective"), std::string::npos);
  EXPECT_NE(perspective_note(Lang::En, photo).find("perspective"), std::string::npos);
  EXPECT_NE(perspective_note(Lang::Fr, photo), perspective_note(Lang::En, photo));
  // Marks the band read at a threshold lighter than Otsu's, for a face's
  // broken hairlines: the threshold alone puts no glyph in doubt; each is
  // judged by its own checks, as the card reader judges them.
  s.perspective_left = false;
  s.hairline_threshold = true;
  s.naming_cache.reset();
  EXPECT_TRUE(current_judgement(s).to_check.empty());
}

// An A4 card speckled as an old photocopy (3000 specks of 1 or 2 pixels,
// 1500 of 4 to 6) reads in the window as the clean card does: as many lines,
// no sign that is not printed ink, every letter named by the same naming
// and the same verdict. The specks used to make lines of their own, which
// took the transcription's lines ("26 caractères pour 1 tache").
TEST(SpecimenNaming, SpecksOfAPhotocopyMakeNoLinesAndTakeNoCharacters) {
  using namespace testing_pages;
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  const DrawnCard clean_card = draw_card({.a4 = true, .dpi = 300});
  GreyScan speckled = clean_card.page.scan;
  add_grey_noise(speckled, 6, 3);
  add_specks(speckled, 3000, 7);
  std::mt19937 rng(5);
  for (int i = 0; i < 1500; ++i) {
    const std::uint32_t side = 4 + rng() % 3, x = rng() % (speckled.width - side), y = rng() % (speckled.height - side);
    for (std::uint32_t dy = 0; dy < side; ++dy)
      for (std::uint32_t dx = 0; dx < side; ++dx) speckled.pixels[std::size_t(y + dy) * speckled.width + x + dx] = 0;
  }
  auto read = [&](const GreyScan& page) {
    SpecimenState s;
    store_marks(s, otsu_threshold(page), segment_marks(page, otsu_threshold(page)));
    s.text = clean_card.text;
    return s;
  };
  const SpecimenState clean = read(clean_card.page.scan), dusty = read(speckled);
  ASSERT_GT(dusty.marks.size(), 4000u);
  auto line_count = [](const SpecimenState& s) {
    std::uint32_t n = 0;
    for (const SpecimenMark& m : s.signs) n = std::max(n, m.line + 1);
    return n;
  };
  EXPECT_EQ(line_count(dusty), line_count(clean));
  // The heading and the large lines hold no speck; the 9 pt text's dots
  // are no larger than the larger specks, and a few of these may sit where
  // its dots would.
  std::uint32_t large_bottom = 0, in_small_text = 0;
  for (const SpecimenMark& c : clean.signs)
    if (c.line <= 3) large_bottom = std::max(large_bottom, c.y1);
  for (const SpecimenMark& m : dusty.signs) {
    const bool printed = std::any_of(clean.signs.begin(), clean.signs.end(), [&](const SpecimenMark& c) {
      return m.x0 < c.x1 + 2 && c.x0 < m.x1 + 2 && m.y0 < c.y1 + 2 && c.y0 < m.y1 + 2;
    });
    if (m.y0 >= large_bottom) in_small_text += printed ? 0 : 1;
    else EXPECT_TRUE(printed) << "a sign at " << m.x0 << "," << m.y0 << " " << m.width() << "x" << m.height();
  }
  EXPECT_LE(in_small_text, 3u);
  const NamingCache a = compute_naming(clean.signs, clean.text, std::nullopt, 1);
  const NamingCache b = compute_naming(dusty.signs, dusty.text, std::nullopt, 1);
  EXPECT_EQ(a.naming->index(), b.naming->index());
  EXPECT_EQ(named_count(*b.naming), named_count(*a.naming));
  EXPECT_EQ(b.judgement.status, a.judgement.status);
  EXPECT_EQ(b.judgement.to_check, a.judgement.to_check);
}

TEST(SpecimenNaming, UnnamedSignsAreNumberedAndDoubtful) {
  SpecimenState s = with_marks({box_mark(0, 0, 10, 10), box_mark(20, 0, 30, 10)});
  s.text = "";
  const Naming n = current_naming(s);
  ASSERT_TRUE(std::holds_alternative<TranscriptionAlignment>(*n));
  const SignBoxes boxes = sign_boxes(s.signs, *n, current_judgement(s));
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].label, std::optional<std::string>("1"));
  EXPECT_EQ(boxes.boxes[1].label, std::optional<std::string>("2"));
  EXPECT_EQ(boxes.boxes[0].status, 1);
}

TEST(SpecimenTexts, CountsLabelsAndPresets) {
  const std::string nb = "\u00A0";
  struct Label {
    bool en;
    std::uint32_t chars, marks;
    bool numbered;
    std::string expected;
  };
  const Label labels[] = {
      {false, 0, 1, false, "0" + nb + "caractère pour 1" + nb + "tache"},
      {false, 2, 3, true, "ligne 3 : 2" + nb + "caractères pour 3" + nb + "taches"},
      {true, 1, 0, false, "1" + nb + "character for 0" + nb + "marks"},
      {true, 0, 2, true, "line 3: 0" + nb + "characters for 2" + nb + "marks"},
  };
  for (const Label& l : labels)
    EXPECT_EQ(line_counts_label(lang_of(l.en), AlignmentSegment{2, l.chars, l.marks}, l.numbered), l.expected);

  EXPECT_EQ(transcription_char_count("AB\r\nC\n"), 3u);
  EXPECT_EQ(transcription_char_count("[fi] a b\n\n[c+h]"), 4u);
  EXPECT_EQ(transcription_char_count(""), 0u);

  // The warnings under the reading: one count in the singular, the colon of
  // each language.
  struct Warning {
    std::string text, expected;
  };
  const Warning warnings[] = {
      {specimen_more_lines_text(Lang::Fr, 1), "… 1 autre ligne"},
      {specimen_more_lines_text(Lang::En, 1), "… 1 more line"},
      {specimen_more_lines_text(Lang::En, 3), "… 3 more lines"},
      {specimen_line_to_check_text(Lang::Fr, 3, 0.4212, {"A", "B"}), "ligne 4 : à relire (coût 0.42) · introuvables : A B"},
      {specimen_line_to_check_text(Lang::En, 3, 0.4212, {"A", "B"}), "line 4: to check (cost 0.42) · not found: A B"},
      {specimen_line_to_check_text(Lang::En, 0, 1, {}), "line 1: to check (cost 1.00)"},
      {specimen_unplaced_text_line(Lang::Fr, 1, "ABC"), "ligne 2 du texte sans ligne de taches : ABC"},
      {specimen_unplaced_text_line(Lang::En, 1, "ABC"), "line 2 of the text matches no line of marks: ABC"},
      {specimen_untranscribed_line_text(Lang::Fr, 1), "Une grande ligne de 1 signe n'est pas transcrite (cadre orange)"},
      {specimen_untranscribed_line_text(Lang::En, 1), "A large line of 1 sign is not transcribed (orange frame)"},
      {specimen_untranscribed_line_text(Lang::En, 7), "A large line of 7 signs is not transcribed (orange frame)"},
  };
  for (const Warning& w : warnings) EXPECT_EQ(w.text, w.expected);

  TranscriptionAlignment eleven;
  eleven.by_lines = true;
  for (std::uint32_t i = 0; i < 12; ++i) eleven.segments.push_back({i, i == 5 ? 2u : 3u, 2});
  const MismatchedLines mis = mismatched_lines(Lang::Fr, eleven);
  EXPECT_EQ(mis.labels.size(), 8u);
  EXPECT_EQ(mis.more, 3u);
  EXPECT_EQ(mis.labels.front(), "ligne 1 : 3" + nb + "caractères pour 2" + nb + "taches");

  // Choosing "Old print" selects it alone, and a change of engine keeps it.
  VecParams v{VectorizeEngine::Precise, 0, 0, 0, 1.1, 33, 0};
  EXPECT_TRUE(preset_selected(v, kVecPresets[0]));
  apply_preset(v, kVecPresets[1]);
  v.engine = VectorizeEngine::Classic;
  EXPECT_FALSE(preset_selected(v, kVecPresets[0]));
  EXPECT_TRUE(preset_selected(v, kVecPresets[1]));
  EXPECT_FALSE(preset_selected(v, kVecPresets[2]));
  EXPECT_EQ(v.engine, VectorizeEngine::Classic);
}

TEST(SpecimenTexts, ImageZoomAndPreviewScale) {
  EXPECT_FLOAT_EQ(specimen_image_zoom(3000, 3000, 1000, 1000), 1);     // a large window stops at 1
  EXPECT_FLOAT_EQ(specimen_image_zoom(300, 600, 1000, 1000), 0.05f);   // narrower than the column
  EXPECT_FLOAT_EQ(specimen_image_zoom(1340, 508, 2000, 1000), 0.5f);
  // Equal or upside-down metrics: a finite, upright scale.
  const float same = specimen_preview_scale(316, 96, 500, 700, 700);
  EXPECT_TRUE(std::isfinite(same));
  EXPECT_GT(same, 0);
  EXPECT_GT(specimen_preview_scale(316, 96, 500, -200, 800), 0);
  EXPECT_FLOAT_EQ(specimen_preview_scale(316, 96, 3000, 800, -200), 0.084f);
}

}  // namespace
}  // namespace quillora
