// The Filters dialog without its drawing: the live preview on the edited
// glyph (written only while it answers the current key, never an undo step),
// Apply and Cancel, the scripted settings, and the filters' geometry where
// the dialog's settings meet it.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/filters/filters_dialog.h"
#include "app/shell/undo.h"

namespace quillora {
namespace {

class FiltersDialog : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    make_active_document(s(), drawn_font(2), std::nullopt);
    doc(s()).modified = false;
    doc(s()).view = View::Edit;
    open_glyph_tab(doc(s()).editor, {"g0"});
    s().filters.job.runner = synchronous_runner();
    original = layer("g0");
  }
  Layer& layer(std::string_view glyph) {
    return edit_glyph(*doc(s()).font, *glyph_index(*doc(s()).font, glyph)).layers.at(doc(s()).font->masters[0].id);
  }
  Layer filtered(const Layer& from) {
    Layer l = from;
    apply_filter_params(*s().filters.kind, s().filters.params, l, {}, 1000);
    return l;
  }
  Layer original;
};

TEST_F(FiltersDialog, EachNewValueIsOnePreviewFromTheUnfilteredLayer) {
  open_filter_dialog(s(), FilterKind::Offset);
  run_filter_preview(s());
  EXPECT_EQ(s().filters.previews, 1u);
  EXPECT_EQ(layer("g0"), filtered(original));
  run_filter_preview(s());  // nothing changed: no new preview
  s().filters.params.dx = 30;
  run_filter_preview(s());
  s().filters.params.dx = 30;
  run_filter_preview(s());
  EXPECT_EQ(s().filters.previews, 2u);
  EXPECT_EQ(layer("g0"), filtered(original));  // from the drawing, not from the last preview
  EXPECT_TRUE(doc(s()).undo.empty());
  EXPECT_FALSE(doc(s()).modified);
}

TEST_F(FiltersDialog, LengthsTheUserHasNotSetFollowTheFontsEm) {
  // Opened one after the other; a dx set by the user before the second
  // opening is kept on any em. Values on the step of each control.
  const struct {
    std::uint16_t upm;
    std::optional<double> set_dx;
    std::array<double, 4> radius_dx_dy_tolerance;
  } openings[] = {
      {2048, std::nullopt, {41, 20.5, 20.5, 4}},  // 2.048 times the start values
      {1000, 12, {20, 12, 10, 2}},
      {0, std::nullopt, {20, 12, 10, 2}},  // no em declared: the start values
  };
  const FilterParams& p = s().filters.params;
  for (const auto& o : openings) {
    if (o.set_dx) s().filters.params.dx = *o.set_dx;
    doc(s()).font->info.upm = o.upm;
    open_filter_dialog(s(), FilterKind::Offset);
    EXPECT_EQ((std::array{p.radius, p.dx, p.dy, p.tolerance}), o.radius_dx_dy_tolerance) << o.upm;
    EXPECT_EQ(p.redraw_tolerance, 4.5);  // already per 1000 of the em
    cancel_filter_dialog(s());
  }
}

TEST_F(FiltersDialog, TheFontViewKeepsThePreviewUntilCancel) {
  open_filter_dialog(s(), FilterKind::RoundCorners);
  run_filter_preview(s());
  doc(s()).view = View::Font;
  s().filters.params.radius = 40;
  run_filter_preview(s());
  EXPECT_NE(layer("g0"), original);
  EXPECT_EQ(s().filters.previews, 1u);
  doc(s()).modified = true;  // as a preview never leaves it
  cancel_filter_dialog(s());
  EXPECT_EQ(layer("g0"), original);
  EXPECT_FALSE(doc(s()).modified);
  EXPECT_FALSE(s().filters.kind);
}

TEST_F(FiltersDialog, AnotherGlyphsTabRestoresTheFirstAndWaitsForAChange) {
  open_filter_dialog(s(), FilterKind::RoundCorners);
  run_filter_preview(s());
  open_glyph_tab(doc(s()).editor, {"g1"});
  const Layer second = layer("g1");
  run_filter_preview(s());
  EXPECT_EQ(layer("g0"), original);
  EXPECT_FALSE(s().filter_preview);
  run_filter_preview(s());
  EXPECT_EQ(layer("g1"), second);
  s().filters.params.radius = 30;
  run_filter_preview(s());
  EXPECT_EQ(layer("g1"), filtered(second));
  EXPECT_EQ(s().filter_preview->glyph, "g1");
}

TEST_F(FiltersDialog, ApplyAfterAPreviewIsOneStepThatUndoesToTheDrawing) {
  open_filter_dialog(s(), FilterKind::Offset);
  run_filter_preview(s());
  const Layer expected = filtered(original);
  apply_filter_dialog(s());
  EXPECT_EQ(layer("g0"), expected);
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_FALSE(s().filters.kind);
  EXPECT_FALSE(s().filter_preview);
  undo_command(s());
  EXPECT_EQ(layer("g0"), original);
}

TEST_F(FiltersDialog, AnEditDuringThePreviewLandsOnTheDrawing) {
  open_filter_dialog(s(), FilterKind::Offset);
  run_filter_preview(s());
  // A command edit of the previewed glyph: its step reverts the preview first.
  recorded_font_edit(s(), [](Font& f) { edit_glyph(f, 0).layers.begin()->second.width = 777; });
  EXPECT_EQ(layer("g0").width, 777);
  EXPECT_EQ(layer("g0").contours, original.contours);
  EXPECT_TRUE(s().filters.preview_key.empty());
  run_filter_preview(s());  // previewed again, from the edited drawing
  Layer edited = original;
  edited.width = 777;
  EXPECT_EQ(layer("g0"), filtered(edited));
  cancel_filter_dialog(s());
  EXPECT_EQ(layer("g0"), edited);
  undo_command(s());
  EXPECT_EQ(layer("g0"), original);
}

TEST_F(FiltersDialog, OnlyTheAnswerToTheCurrentKeyIsWritten) {
  // A runner that keeps the work for later, as a busy worker thread would.
  std::vector<std::function<void(const std::atomic<bool>&)>> waiting;
  s().filters.job.runner = [&](auto work) { waiting.push_back(std::move(work)); };
  const std::atomic<bool> go{false};
  open_filter_dialog(s(), FilterKind::Offset);
  run_filter_preview(s());
  s().filters.params.dx = 50;
  run_filter_preview(s());
  ASSERT_EQ(waiting.size(), 2u);
  waiting[0](go);  // the older answer comes first: dropped
  run_filter_preview(s());
  EXPECT_EQ(layer("g0"), original);
  s().filters.params.dx = 60;  // the key moves on before the second answer
  run_filter_preview(s());
  waiting[1](go);
  run_filter_preview(s());
  EXPECT_EQ(layer("g0"), original);
  waiting[2](go);
  run_filter_preview(s());
  EXPECT_EQ(layer("g0"), filtered(original));
  EXPECT_EQ(s().filters.previews, 1u);
}

TEST_F(FiltersDialog, TurningThePreviewOffPutsTheDrawingBack) {
  filter_command(s(), {"Transform"});
  filter_command(s(), {"set", "angle", "90"});
  run_filter_preview(s());
  EXPECT_NE(layer("g0"), original);
  filter_command(s(), {"preview", "off"});
  run_filter_preview(s());
  EXPECT_EQ(layer("g0"), original);
  EXPECT_EQ(filters_report_line(s()), "filtre Transform aperçu aucun");
  filter_command(s(), {"preview", "on"});
  run_filter_preview(s());
  EXPECT_EQ(filters_report_line(s()), "filtre Transform aperçu g0");
  filter_command(s(), {"cancel"});
  EXPECT_EQ(filters_report_line(s()), "filtre aucun aperçu aucun");
}

TEST(FilterSettings, ScriptedFieldsKeepToTheirKinds) {
  FilterParams p;
  struct Case {
    std::vector<std::string> words;
    bool read;
  };
  const Case cases[] = {
      {{"copies", "30"}, true},     {{"copies", "2.6"}, true},   {{"radius", "nan"}, false},
      {{"mode", "stroke"}, true},    {{"warp_kind", "4"}, true},   {{"warp_kind", "5"}, false},
      {{"env", "3", "-500", "12.5"}, true}, {{"env", "4", "1", "1"}, false}, {{"keep_height", "on"}, true},
      {{"unknown", "1"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(set_filter_field(p, c.words), c.read) << c.words[0];
  EXPECT_EQ(p.copies, 3u);  // 30 held at 24, then 2.6 taken whole
  EXPECT_EQ(p.radius, 20);
  EXPECT_EQ(p.mode, OffsetMode::Stroke);
  EXPECT_EQ(p.warp_kind, WarpKind::Flag);
  EXPECT_EQ(p.env[6], -500);  // unbounded
  EXPECT_EQ(p.env[7], 12.5);
  EXPECT_TRUE(p.keep_height);
  set_filter_field(p, {"copies", "30"});
  EXPECT_EQ(p.copies, 24u);
}

TEST(FilterSettings, EveryKindHasItsNameTitleAndHelpInBothLanguages) {
  for (std::size_t i = 0; i < kFilterKinds; ++i) {
    const FilterKind kind = FilterKind(i);
    EXPECT_EQ(filter_kind_from_name(filter_kind_name(kind)), kind);
    for (bool en : {false, true}) {
      EXPECT_FALSE(filter_title(kind, lang_of(en)).empty());
      EXPECT_GT(filter_help(kind, lang_of(en)).size(), 40u);
    }
    EXPECT_NE(filter_help(kind, Lang::Fr), filter_help(kind, Lang::En));
  }
  EXPECT_EQ(filter_title(FilterKind::BgVectorize, Lang::Fr), "Vectoriser l’image de fond");
  EXPECT_EQ(filter_title(FilterKind::Offset, Lang::En), "Offset curve");
  EXPECT_EQ(filter_kind_from_name("roundcorners"), FilterKind::RoundCorners);
  EXPECT_FALSE(filter_kind_from_name("round"));
}

// Two places of the filters' geometry the dialog's settings reach.
TEST(FilterGeometry, AQuarterTurnAboutTheSelectionCentreAndNoHeightKeptBelowOneUnit) {
  Layer l;
  Contour c;
  c.closed = true;
  for (auto [x, y] : {std::pair{200, 300}, {300, 300}, {300, 400}, {200, 400}}) c.nodes.push_back(Node{double(x), double(y)});
  l.contours = {c, c};
  l.contours[1].nodes[1] = Node{350, 350};
  FilterParams p;
  p.angle = 90;
  // The second contour selected: its box runs 200…350 × 300…400, centred at (275, 350).
  apply_filter_params(FilterKind::Transform, p, l, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}, 1000);
  EXPECT_EQ(l.contours[0], c);
  EXPECT_EQ(l.contours[1].nodes[1].x, 275);
  EXPECT_EQ(l.contours[1].nodes[1].y, 425);
  // A drawing lying under y = 1: offset, never scaled back to its height.
  Layer low;
  Contour flat;
  flat.closed = true;
  for (auto [x, y] : {std::pair{0, -100}, {100, -100}, {100, 0}, {0, 0}}) flat.nodes.push_back(Node{double(x), double(y)});
  low.contours = {flat};
  FilterParams keep;
  keep.keep_height = true;
  Layer plain = low;
  apply_filter_params(FilterKind::Offset, keep, low, {}, 1000);
  keep.keep_height = false;
  apply_filter_params(FilterKind::Offset, keep, plain, {}, 1000);
  EXPECT_EQ(low, plain);
}

}  // namespace
}  // namespace quillora
