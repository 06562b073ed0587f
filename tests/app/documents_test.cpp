// Documents in tabs, the undo history and its recorder, touch and the target
// glyphs, saving and the unsaved-changes question.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/scripts/script_run.h"
#include "app/shell/saving.h"
#include "app/ui/frame/scenario_words.h"
#include "app/ui/history_rows.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/status_line.h"
#include "app_fixture.h"
#include "platform/files.h"
#include "core/project/board_canvas.h"
#include "core/project/project_file.h"

using namespace quillora;

namespace {

class Documents : public AppFixture {
 protected:
  // Three documents A, B, C in tabs 0, 1, 2; C active.
  void three_tabs() {
    for (const char* name : {"A", "B", "C"}) install_document(s(), drawn_font(1, name), std::nullopt);
    ASSERT_EQ(s().documents.size(), 3u);
  }
  std::string active_family() { return doc(s()).font->info.family; }
};

std::string nbsp(std::string t) {
  for (size_t i; (i = t.find('_')) != std::string::npos;) t.replace(i, 1, "\xC2\xA0");
  return t;
}

}  // namespace

TEST_F(Documents, NewInstallSwitchCycleAndClose) {
  // New on a fresh start: the untitled font is the new document.
  new_document(s());
  EXPECT_EQ(s().documents.size(), 1u);
  EXPECT_FALSE(s().show_welcome);
  // An untouched untitled font is replaced by the next opened one.
  install_document(s(), drawn_font(1, "A"), std::nullopt);
  EXPECT_EQ(s().documents.size(), 1u);
  EXPECT_EQ(active_family(), "A");
  // A drawn font is not replaced: the new tab opens after the active one.
  install_document(s(), drawn_font(1, "B"), std::nullopt);
  install_document(s(), drawn_font(1, "C"), std::nullopt);
  ASSERT_EQ(s().documents.size(), 3u);
  EXPECT_EQ(s().active, 2u);
  switch_document(s(), 0);
  install_document(s(), drawn_font(1, "D"), std::nullopt);
  EXPECT_EQ(s().active, 1u);  // right after A
  close_document(s());
  EXPECT_EQ(active_family(), "B");  // the tab to the right takes the place

  // Switching keeps each document's history, selection, view, path and flag,
  // and every switch raises the generation.
  doc(s()).undo.push_back({WholeFontChange{drawn_font(1)}, "pas", {}});
  doc(s()).font_view.selection = {0};
  doc(s()).view = View::Edit;
  doc(s()).modified = true;
  const uint64_t g = s().edit_generation;
  switch_document(s(), 0);
  EXPECT_TRUE(doc(s()).undo.empty());
  EXPECT_EQ(doc(s()).view, View::Font);
  EXPECT_GT(s().edit_generation, g);
  switch_document(s(), 1);
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_EQ(doc(s()).font_view.selection, std::set<size_t>{0});
  EXPECT_EQ(doc(s()).view, View::Edit);
  EXPECT_TRUE(doc(s()).modified);
  doc(s()).modified = false;

  // cycle_document wraps both ways.
  switch_document(s(), 0);
  cycle_document(s(), -1);
  EXPECT_EQ(s().active, 2u);
  cycle_document(s(), 1);
  EXPECT_EQ(s().active, 0u);
  // Out-of-range and active slots change nothing.
  switch_document(s(), 7);
  switch_document(s(), 0);
  EXPECT_EQ(s().active, 0u);
}

TEST_F(Documents, ClosingTheMiddleTheLastAndTheOnlyTab) {
  three_tabs();
  switch_document(s(), 1);
  close_document(s());
  EXPECT_EQ(active_family(), "C");  // to the right
  EXPECT_EQ(s().active, 1u);
  close_document(s());
  EXPECT_EQ(active_family(), "A");  // the last closed: to the left
  close_document(s());
  ASSERT_EQ(s().documents.size(), 1u);
  EXPECT_EQ(active_family(), "Sans titre");
  EXPECT_TRUE(s().show_welcome);
  EXPECT_TRUE(active_document_untouched(s()));
}

TEST_F(Documents, AlreadyOpenPathsAreFoundUnderOtherForms) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "sub");
  const auto file = dir.path() / "sub" / "Font.quillora";
  ASSERT_TRUE(save_project(*drawn_font(1, "F"), file, Lang::Fr));
  install_document(s(), drawn_font(1, "F"), std::filesystem::canonical(file));
  install_document(s(), drawn_font(1, "G"), std::nullopt);
  ASSERT_EQ(s().active, 1u);
  // Another relative form.
  EXPECT_FALSE(check_already_open(s(), dir.path() / "sub" / ".." / "sub" / "Font.quillora"));
  EXPECT_EQ(s().active, 0u);
  EXPECT_EQ(s().status_text, nbsp("Font.quillora_: déjà ouverte"));
  switch_document(s(), 1);
  // A backslash in place of a slash, and a trailing separator.
  std::string back = std::filesystem::canonical(file).string();
  back[back.rfind('/')] = '\\';
  EXPECT_FALSE(check_already_open(s(), back));
  EXPECT_EQ(s().active, 0u);
  EXPECT_TRUE(same_document_path("/a/b/", "/a\\b"));
  EXPECT_FALSE(same_document_path("/a/b", "/a/c"));
  // A path that does not exist comes back unchanged for the opening to report.
  EXPECT_EQ(check_already_open(s(), dir.path() / "nope.quillora"), dir.path() / "nope.quillora");
}

TEST(DocumentNames, UntitledNamesFollowTheLanguage) {
  struct Case {
    const char* family;
    bool has_path;
    Lang lang;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Sans titre", false, Lang::En, "Untitled"}, {"Untitled", false, Lang::Fr, "Sans titre"},
      {"Untitled", false, Lang::En, std::nullopt}, {"Sans titre", true, Lang::En, std::nullopt},
      {"Ma fonte", false, Lang::En, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto path = c.has_path ? std::optional<std::filesystem::path>("/x/a.quillora") : std::nullopt;
    EXPECT_EQ(translate_untitled_name(c.family, path, c.lang), c.expected) << c.family;
  }
  EXPECT_EQ(quoted_name("a", Lang::Fr), "\xC2\xAB\xC2\xA0" "a\xC2\xA0\xC2\xBB");
  EXPECT_EQ(quoted_name("a", Lang::En), "\xE2\x80\x9C" "a\xE2\x80\x9D");
}

class History : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    install_document(s(), drawn_font(8), std::nullopt);
  }
  double x0(size_t glyph, const std::string& key = "m01") {
    return doc(s()).font->glyphs[glyph]->layers.at(key).contours[0].nodes[0].x;
  }
  // A one-glyph command recorded as a whole-font step.
  bool move_glyph(size_t glyph, double dx) {
    return recorded_font_edit(s(), [&](Font& f) { edit_glyph(f, glyph).layers["m01"].contours[0].nodes[0].x += dx; });
  }
};

TEST_F(History, TwoHundredStepsAreKeptAndUndoneInOrder) {
  for (int i = 0; i < 201; ++i) ASSERT_TRUE(move_glyph(0, 1));
  EXPECT_EQ(doc(s()).undo.size(), kUndoLimit);
  EXPECT_EQ(x0(0), 201);
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(undo(s()));
  EXPECT_FALSE(undo(s()));
  EXPECT_EQ(x0(0), 1);  // the state after the first step, not the opened one
  EXPECT_EQ(doc(s()).redo.size(), 200u);
  go_to_history(s(), 200);
  EXPECT_EQ(x0(0), 201);
  // A new step after two undos empties redo.
  undo_command(s());
  undo_command(s());
  EXPECT_EQ(doc(s()).redo.size(), 2u);
  move_glyph(1, 5);
  EXPECT_TRUE(doc(s()).redo.empty());
}

TEST_F(History, ANoOpCommandKeepsRedoAndLeavesTheDocumentAlone) {
  move_glyph(0, 10);
  undo_command(s());
  doc(s()).modified = false;
  const uint64_t g = s().edit_generation;
  // Written to (the glyph is cloned) but left as it was.
  EXPECT_FALSE(recorded_font_edit(s(), [](Font& f) { edit_glyph(f, 3).note = ""; }));
  EXPECT_EQ(doc(s()).redo.size(), 1u);
  EXPECT_EQ(doc(s()).undo.size(), 0u);
  EXPECT_FALSE(doc(s()).modified);
  EXPECT_EQ(s().edit_generation, g);  // no touch
  // The same through a layer step.
  auto step = begin_glyph_step(s(), 2);
  ASSERT_TRUE(step);
  EXPECT_FALSE(end_step(s(), std::move(*step)));
  EXPECT_EQ(doc(s()).redo.size(), 1u);
  redo_command(s());
  EXPECT_EQ(x0(0), 10);
}

TEST_F(History, UnchangedGlyphsKeepSharingWithTheStep) {
  const Font before = *doc(s()).font;
  recorded_font_edit(s(), [](Font& f) {
    for (size_t i = 0; i < f.glyphs.size(); ++i) edit_glyph(f, i);  // every glyph cloned
    edit_glyph(f, 4).layers["m01"].width = 600;
  });
  const auto& step = std::get<WholeFontChange>(doc(s()).undo.back().change);
  for (size_t i = 0; i < 8; ++i)
    EXPECT_EQ(doc(s()).font->glyphs[i].shares_with(step.font->glyphs[i]), i != 4) << i;
  EXPECT_TRUE(before.glyphs[0].shares_with(doc(s()).font->glyphs[0]));
}

TEST_F(History, LabelsLayersAndBoards) {
  // Five selected glyphs in the Font view: the count joins the label.
  doc(s()).view = View::Font;
  doc(s()).font_view.selection = {0, 1, 2, 3, 4};
  s().lang = Lang::En;
  record_font_undo(s());
  EXPECT_EQ(doc(s()).undo.back().label, nbsp("Edit · 5_glyphs"));
  doc(s()).font_view.selection = {0};
  record_font_undo(s());
  EXPECT_EQ(doc(s()).undo.back().label, "Edit");
  s().lang = Lang::Fr;

  // An intermediate layer chosen in the Edit view is the one restored.
  edit_glyph(*doc(s()).font, 2).layers["wght=500"] = doc(s()).font->glyphs[2]->layers.at("m01");
  open_glyph_tab(doc(s()).editor, {"g2"});
  doc(s()).view = View::Edit;
  doc(s()).selected_layer = "wght=500";
  auto step = begin_glyph_step(s(), 2);
  ASSERT_TRUE(step);
  edit_glyph(*doc(s()).font, 2).layers["wght=500"].contours[0].nodes[0].x = 77;
  EXPECT_TRUE(end_step(s(), std::move(*step)));
  EXPECT_EQ(doc(s()).undo.back().label, "Modification · g2");
  undo_command(s());
  EXPECT_EQ(x0(2, "wght=500"), 0);
  redo_command(s());
  EXPECT_EQ(x0(2, "wght=500"), 77);

  // A board canvas travels as a pseudo-glyph that no real glyph has.
  doc(s()).font->boards.edit().emplace_back();
  Layer canvas;
  canvas.width = 42;
  push_undo(s(), "planche", LayerChange{canvas, canvas_glyph_name(0), "m01"});
  undo_command(s());
  EXPECT_EQ(doc(s()).font->boards[0].canvas.width, 42);
  // A step whose glyph is gone is consumed without effect.
  push_undo(s(), "perdu", LayerChange{canvas, "absent", "m01"});
  EXPECT_TRUE(undo(s()));
  EXPECT_TRUE(doc(s()).redo.empty());
}

TEST_F(History, HistoryWordPrintsNewestFirst) {
  move_glyph(0, 1);
  move_glyph(1, 1);
  move_glyph(2, 1);
  undo_command(s());
  EXPECT_EQ(history_lines(s()), (std::vector<std::string>{"historique 3 (annulé) : Modification",
                                                           "historique 2 (courant) : Modification",
                                                           "historique 1 : Modification"}));
  testing::internal::CaptureStderr();
  run_scenario_command(s(), "history 0");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "historique 3 (annulé) : Modification\nhistorique 2 (annulé) : Modification\n"
            "historique 1 (annulé) : Modification\n");
  EXPECT_EQ(x0(0), 0);
}

TEST_F(History, TouchTargetsAndTheInkedCache) {
  const uint64_t g = s().edit_generation;
  doc(s()).modified = false;
  touch(s());
  EXPECT_EQ(s().edit_generation, g + 1);
  EXPECT_TRUE(doc(s()).modified);

  struct Case {
    View view;
    std::set<size_t> selection;
    std::vector<std::string> tabs;
    bool board_open;
    std::vector<size_t> expected;
  };
  const Case cases[] = {
      {View::Font, {3, 7, 9}, {}, false, {3, 7}},
      {View::Edit, {}, {}, false, {}},
      {View::Edit, {}, {"g5"}, false, {5}},
      {View::Board, {}, {"g5"}, false, {}},
      {View::Board, {}, {"g5"}, true, {5}},
      {View::Poster, {1}, {"g5"}, false, {}},
  };
  for (const auto& c : cases) {
    doc(s()).view = c.view;
    doc(s()).font_view.selection = c.selection;
    open_glyph_tab(doc(s()).editor, c.tabs);
    doc(s()).editor.board_drawing = c.board_open;
    EXPECT_EQ(target_glyphs(s()), c.expected) << int(c.view);
  }
  EXPECT_EQ(glyph_indices_of({"g6", "nope", "g1"}, *doc(s()).font), (std::vector<size_t>{6, 1}));

  const auto a = inked_layer(s(), 5), b = inked_layer(s(), 5);
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());  // shared until the next edit
  touch(s());
  EXPECT_NE(inked_layer(s(), 5).get(), a.get());
  EXPECT_EQ(inked_bounds(s(), 5), (quillora::Rect{0, 0, 100, 100}));
}

TEST_F(History, TouchRebuildsTheGeneratedFeatureCodeWhileAutomaticFeaturesAreOn) {
  Font& font = *doc(s()).font;
  font.features = "# mine";
  font.glyphs.push_back(new_glyph("g0.sc"));
  reindex_glyphs(font);
  touch(s());
  EXPECT_EQ(font.features, "# mine");
  font.auto_features = true;
  touch(s());
  EXPECT_NE(font.features.find("    sub g0 by g0.sc;"), std::string::npos) << font.features;
  EXPECT_TRUE(font.features.ends_with("# quillora:auto fin\n# mine"));
  // An outline edit keeps the block; a rename follows.
  edit_glyph(font, 0).layers["m01"].width = 640;
  const std::string before = font.features;
  touch(s());
  EXPECT_EQ(font.features, before);
  edit_glyph(font, font.glyphs.size() - 1).name = "g0.smcp";
  reindex_glyphs(font);
  touch(s());
  EXPECT_NE(font.features.find("    sub g0 by g0.smcp;"), std::string::npos) << font.features;
}

TEST_F(History, TouchAfterAGlyphEditStillFollowsKeysOfOtherGlyphs) {
  // g1's width follows g0's; only g0 is edited.
  edit_glyph(*doc(s()).font, 1).layers["m01"].width_key = "=g0";
  touch(s());
  EXPECT_EQ(doc(s()).font->glyphs[1]->layers.at("m01").width, 500);
  auto step = begin_glyph_step(s(), 0);
  ASSERT_TRUE(step);
  edit_glyph(*doc(s()).font, 0).layers["m01"].width = 640;
  EXPECT_TRUE(end_step(s(), std::move(*step)));
  EXPECT_EQ(doc(s()).font->glyphs[1]->layers.at("m01").width, 640);
  // A layer step for a glyph without that layer records nothing.
  doc(s()).current_master = "absent";
  EXPECT_FALSE(begin_glyph_step(s(), 0));
}

class Saving : public AppFixture {};

TEST_F(Saving, NamesRecentFilesAndFailures) {
  EXPECT_EQ(default_save_name("A/B: C"), "A-B- C.quillora");
  std::vector<std::string> recent;
  TempDir dir;
  for (int i = 0; i < 11; ++i) add_recent_file(recent, dir.path() / ("f" + std::to_string(i) + ".quillora"));
  add_recent_file(recent, dir.path() / "f5.quillora");
  ASSERT_EQ(recent.size(), 10u);
  EXPECT_EQ(recent[0], (dir.path() / "f5.quillora").string());
  EXPECT_EQ(recent[1], (dir.path() / "f10.quillora").string());
  EXPECT_EQ(std::count(recent.begin(), recent.end(), recent[0]), 1);

  // A read-only target: refused, the document stays modified and pathless.
  install_document(s(), drawn_font(2), std::nullopt);
  doc(s()).modified = true;
  const auto target = dir.path() / "lu.quillora";
  ASSERT_TRUE(write_file_safely(target, "x"));
  std::filesystem::permissions(target, std::filesystem::perms::owner_read);
  testing::internal::CaptureStderr();
  s().scripted = true;
  EXPECT_FALSE(save_to(s(), target));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("erreur : Impossible d’enregistrer"), std::string::npos) << err;
  EXPECT_TRUE(doc(s()).modified);
  EXPECT_FALSE(doc(s()).path);
  EXPECT_EQ(*read_file(target), "x");

  // A good save gives the path, clears the flag and enters the recent files.
  const auto good = dir.path() / "bon.quillora";
  EXPECT_TRUE(save_to(s(), good));
  EXPECT_EQ(doc(s()).path, good);
  EXPECT_FALSE(doc(s()).modified);
  EXPECT_EQ(s().settings.recent.front(), std::filesystem::canonical(good).string());
  EXPECT_EQ(s().status_text, "Enregistré\xC2\xA0: " + good.string());
}

// The window's save is written on a thread: one at a time, and its outcome
// taken as save_to gives it, except that an edit made while it was written
// keeps the document modified; a .ufo copy leaves the document's path alone.
TEST_F(Saving, ABackgroundSaveKeepsAnEditMadeMeanwhileModified) {
  TempDir dir;
  install_document(s(), drawn_font(2), std::nullopt);
  doc(s()).modified = true;
  const auto project = dir.path() / "fond.quillora";
  ASSERT_TRUE(save_in_background(s(), project));
  EXPECT_TRUE(s().saving.has_value());
  EXPECT_EQ(s().status_text.rfind("Enregistrement de", 0), 0u) << s().status_text;
  EXPECT_FALSE(save_in_background(s(), dir.path() / "autre.quillora"));
  touch(s());  // an edit while the copy is written
  finish_background_save(s());
  EXPECT_FALSE(s().saving.has_value());
  EXPECT_EQ(doc(s()).path, project);
  EXPECT_TRUE(doc(s()).modified);
  EXPECT_TRUE(std::filesystem::exists(project));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "autre.quillora"));

  // Without an edit meanwhile the document is saved; polled until it ends.
  ASSERT_TRUE(save_in_background(s(), project));
  for (int i = 0; i < 6000 && s().saving; ++i) {
    poll_background_save(s());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(s().saving.has_value());
  EXPECT_FALSE(doc(s()).modified);
  EXPECT_EQ(s().status_text, "Enregistré\xC2\xA0: " + project.string());

  // A UFO copy: written, the document still tied to its project file.
  touch(s());
  const auto ufo = dir.path() / "copie.ufo";
  ASSERT_TRUE(save_in_background(s(), ufo));
  finish_background_save(s());
  EXPECT_TRUE(std::filesystem::exists(ufo / "fontinfo.plist"));
  EXPECT_EQ(doc(s()).path, project);
  EXPECT_TRUE(doc(s()).modified);
}

TEST_F(Saving, ConfirmCloseAnswers) {
  TempDir dir;
  install_document(s(), drawn_font(1, "Q"), dir.path() / "q.quillora");
  doc(s()).modified = false;
  EXPECT_TRUE(confirm_close(s()));  // nothing unsaved: no question
  EXPECT_TRUE(ctx.boxes.empty());
  doc(s()).modified = true;
  ctx.answers = {2, 1, 0};  // Cancel, Don't save, Save
  EXPECT_FALSE(confirm_close(s()));
  EXPECT_EQ(ctx.boxes.back(), "Enregistrer les modifications de «\xC2\xA0q.quillora\xC2\xA0»\xC2\xA0?");
  EXPECT_TRUE(confirm_close(s()));
  EXPECT_TRUE(confirm_close(s()));
  EXPECT_FALSE(doc(s()).modified);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "q.quillora"));
}

TEST_F(History, PanelRowsTargetsAndHints) {
  move_glyph(0, 1);
  move_glyph(1, 1);
  move_glyph(2, 1);
  undo(s());
  undo(s());
  doc(s()).undo[0].label = "premier";
  const auto rows = ui::history_panel_rows(s(), std::chrono::steady_clock::now() + std::chrono::seconds(75));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (ui::HistoryRow{"Modification", nbsp("1_min"), 3, true}));  // redone last
  EXPECT_EQ(rows[1].target, 2u);
  EXPECT_TRUE(rows[1].undone);
  EXPECT_EQ(rows[2], (ui::HistoryRow{"premier", nbsp("1_min"), 1, false}));
  EXPECT_EQ(rows[3], (ui::HistoryRow{"Ouverture", "", 0, false}));
  EXPECT_EQ(ui::history_row_hint(rows[2], 1, Lang::Fr), "État courant");
  EXPECT_EQ(ui::history_row_hint(rows[0], 1, Lang::En), "Redo up to here");
  EXPECT_EQ(ui::history_row_hint(rows[3], 1, Lang::En), "Undo back to here");
  EXPECT_EQ(history_age_label(4, Lang::En), "just now");
  EXPECT_EQ(history_age_label(59, Lang::Fr), nbsp("59_s"));
  EXPECT_EQ(history_age_label(7500, Lang::Fr), nbsp("2_h_05"));
  EXPECT_EQ(ui::older_states_heading(1, Lang::Fr), nbsp("1_état plus ancien"));
  EXPECT_EQ(ui::older_states_heading(3, Lang::En), nbsp("3_older states"));
  // Going to the opened state and to the farthest undone line.
  go_to_history(s(), rows[3].target);
  EXPECT_EQ(x0(0), 0);
  go_to_history(s(), rows[0].target);
  EXPECT_EQ(x0(2), 1);
}

TEST_F(Documents, ClosingTheWindowAsksForEachModifiedDocument) {
  three_tabs();
  for (size_t i : {1u, 2u}) s().documents[i].modified = true;
  switch_document(s(), 0);
  ctx.answers = {std::nullopt};  // the first question closed without an answer: Cancel
  RawInput close;
  close.close_requested = true;
  input_hook(s(), ctx, close);
  ImGui::NewFrame();
  frame_update(s(), ctx);
  ImGui::Render();
  EXPECT_TRUE(ctx.cancelled);
  EXPECT_FALSE(ctx.closed);
  EXPECT_EQ(s().active, 1u);  // the document that was being confirmed
  EXPECT_EQ(ctx.boxes.size(), 1u);
  ctx.answers = {1, 1};  // Don't save, twice
  input_hook(s(), ctx, close);
  ImGui::NewFrame();
  frame_update(s(), ctx);
  ImGui::Render();
  EXPECT_EQ(ctx.boxes.size(), 3u);
  EXPECT_TRUE(ctx.closed);
}

// A canvas glyph that comes into the glyph list between frames, outside a
// board's drawing mode, goes back to its board in the next frame, whichever
// way the list changed: the frame looks again whenever it may have.
TEST_F(Documents, EveryChangeOfTheGlyphListReturnsCanvasGlyphsToTheirBoard) {
  const auto frame = [&] {
    input_hook(s(), ctx, *std::make_unique<RawInput>());
    ImGui::NewFrame();
    frame_update(s(), ctx);
    ImGui::Render();
  };
  // Glyph g2 made board 0's canvas glyph, its master layer 42 wide.
  const auto with_canvas_glyph = [](Font& font) {
    Glyph& g = edit_glyph(font, 2);
    g.name = canvas_glyph_name(0);
    g.layers.begin()->second.width = 42;
    reindex_glyphs(font);
  };
  const auto fresh_document = [&] {
    auto font = drawn_font(3);
    font->boards.edit().emplace_back();
    install_document(s(), font, std::nullopt);
    frame();
  };
  struct Case {
    const char* change;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"opening", [&] {
         auto font = drawn_font(3, "Autre");
         font->boards.edit().emplace_back();
         with_canvas_glyph(*font);
         install_document(s(), font, std::nullopt);
       }},
      {"undo", [&] {
         with_canvas_glyph(*doc(s()).font);
         record_font_undo(s());
         edit_glyph(*doc(s()).font, 2).name = "g2";
         reindex_glyphs(*doc(s()).font);
         touch(s());
         frame();
         undo_command(s());
       }},
      {"script", [&] {
         Font result = *doc(s()).font;
         with_canvas_glyph(result);
         lua::ScriptOutcome outcome;
         outcome.font = std::move(result);
         outcome.changed = true;
         apply_script_outcome(s(), "essai", std::move(outcome), s().edit_generation, doc(s()).id);
       }},
      {"rename in place", [&] {
         with_canvas_glyph(*doc(s()).font);
         touch(s());
       }},
      {"glyph added without a touch", [&] {
         Glyph g = new_glyph(canvas_glyph_name(0));
         g.layers["m01"].width = 42;
         doc(s()).font->glyphs.reserve(doc(s()).font->glyphs.size() + 8);
         const GlyphHandle* storage = doc(s()).font->glyphs.data();
         doc(s()).font->glyphs.push_back(std::move(g));
         ASSERT_EQ(doc(s()).font->glyphs.data(), storage);  // only the length tells
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    fresh_document();
    // The list looked at, then its storage moved once more (a reserve): the
    // next frame looks again and finds nothing.
    doc(s()).font->glyphs.reserve(doc(s()).font->glyphs.capacity() + 8);
    frame();
    c.make();
    frame();
    for (const GlyphHandle& g : doc(s()).font->glyphs) EXPECT_FALSE(canvas_glyph_board_index(g->name)) << g->name;
    ASSERT_EQ(doc(s()).font->boards.size(), 1u);
    EXPECT_EQ(doc(s()).font->boards[0].canvas.width, 42);
  }
}

TEST_F(Documents, StartupOptionsForDocuments) {
  const uint64_t g = s().edit_generation;
  apply_startup_options(s(), {"quillora", "--charset=latin1"});  // nothing missing: the generation still moves
  EXPECT_EQ(s().edit_generation, g + 1);
  apply_startup_options(s(), {"quillora", "--text=a\\nb"});
  EXPECT_EQ(doc(s()).editor.tabs, (std::vector<std::string>{"a", "backslash", "n", "b"}));
  EXPECT_EQ(s().preview_text_override, "a\nb");
  apply_startup_options(s(), {"quillora", "--text=ab", "--sample=x"});
  EXPECT_FALSE(s().preview_text_override);
  apply_startup_options(s(), {"quillora", "--demo"});
  EXPECT_FALSE(doc(s()).path);
  EXPECT_GT(doc(s()).font->masters.size(), 1u);
  EXPECT_EQ(doc(s()).current_master, doc(s()).font->masters[0].id);
}

TEST_F(Documents, StatusLineShowsTheOpeningAndCountsTheEditedGlyph) {
  install_document(s(), drawn_font(2), std::nullopt);
  doc(s()).view = View::Edit;
  open_glyph_tab(doc(s()).editor, {"g1"});
  EXPECT_EQ(ui::glyph_counts_text(s()), nbsp("1_contour · 4_nœuds"));
  s().lang = Lang::En;
  edit_glyph(*doc(s()).font, 1).layers["m01"].contours.clear();
  EXPECT_EQ(ui::glyph_counts_text(s()), nbsp("0_contours · 0_nodes"));
  // An opening that never answers: its progress line with a Cancel button.
  auto [sender, receiver] = make_channel<TaskMessage<Result<Font>>>();
  s().opening = OpeningJob{{std::move(receiver), "Opening Big.ufo", std::chrono::steady_clock::now(),
                            std::make_shared<TaskProgress>(), 0, 0}};
  input_hook(s(), ctx, *std::make_unique<RawInput>());
  ImGui::NewFrame();
  frame_update(s(), ctx);
  ImGui::Render();
  bool found = false;
  for (const auto& w : ui::widget_record()) found = found || w.label == "Cancel Opening Big.ufo";
  EXPECT_TRUE(found);
  EXPECT_TRUE(s().opening);
}

namespace quillora {
namespace {

TEST_F(History, BraceAddsAnInterpolatedIntermediateLayerAsOneStep) {
  Font& f = *doc(s()).font;
  f.axes.push_back(new_axis("wght", "Weight", 400, 400, 700));
  Master bold = f.masters[0];
  bold.id = "m02";
  bold.name = "Bold";
  bold.location["wght"] = 700;
  f.masters.push_back(bold);
  Layer wide = f.glyphs[0]->layers.at("m01");
  wide.contours[0].nodes[1].x = 400;
  edit_glyph(f, 0).layers["m02"] = wide;
  doc(s()).view = View::Edit;
  doc(s()).editor.tabs = {"g0"};
  doc(s()).editor.active_tab = 0;
  const size_t steps = doc(s()).undo.size();
  run_scenario_command(s(), "brace 550");
  ASSERT_TRUE(doc(s()).font->glyphs[0]->layers.count("{wght=550}"));
  EXPECT_EQ(x0(0, "m01"), 0);
  EXPECT_EQ(doc(s()).font->glyphs[0]->layers.at("{wght=550}").contours[0].nodes[1].x, 250);
  EXPECT_EQ(doc(s()).selected_layer, "{wght=550}");
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  // Without a value: the axis default; an incompatible glyph gets a copy of the current master's layer.
  edit_glyph(*doc(s()).font, 0).layers["m02"].contours.clear();
  run_scenario_command(s(), "brace x");
  EXPECT_EQ(doc(s()).font->glyphs[0]->layers.at("{wght=400}").contours, doc(s()).font->glyphs[0]->layers.at("m01").contours);
  undo(s());
  undo(s());
  EXPECT_FALSE(doc(s()).font->glyphs[0]->layers.count("{wght=550}"));
}

TEST_F(History, InflateWordsSetTheLabSettings) {
  InflateSettings& lab = s().gen_params.inflate;
  run_scenario_command(s(), "inflate set fusion 12.5");
  run_scenario_command(s(), "inflate set calm 0.4");
  EXPECT_EQ(lab.fusion, 12.5);
  EXPECT_EQ(current_inflate_model(lab), std::nullopt);
  // A preset overwrites all twelve settings, the ones no preset sets included.
  run_scenario_command(s(), "inflate preset FLOP");
  EXPECT_EQ(lab, inflate_preset(InflateModel::Flop));
  // Unknown keys and names change nothing.
  for (const char* line : {"inflate set Amount 3", "inflate preset Balloon", "inflate set", "inflate set amount inf"})
    run_scenario_command(s(), line);
  EXPECT_EQ(lab, inflate_preset(InflateModel::Flop));
  // The words are those of "lab gen inflate": a value that is not a number is 0.
  run_scenario_command(s(), "inflate set amount x");
  EXPECT_EQ(lab.amount, 0);
}

}  // namespace
}  // namespace quillora
