// Opening fonts in the background and at once, background jobs and their
// outcomes, the progress line's texts, the writing-grid cells and the
// scenario words that act on documents.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "app/shell/saving.h"
#include "app/ui/frame/scenario_words.h"
#include "app/ui/progress.h"
#include "core/formats/load_font_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/grid/sheet.h"
#include "app_fixture.h"
#include "platform/files.h"
#include "core/project/project_file.h"

using namespace quillora;

namespace {

std::string nbsp(std::string t) {
  for (size_t i; (i = t.find('_')) != std::string::npos;) t.replace(i, 1, "\xC2\xA0");
  return t;
}

const std::filesystem::path kUfo =
    std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSansLightCondensed.ufo";

class Opening : public AppFixture {
 protected:
  // A project file holding a drawn font of n glyphs, with the given format tag.
  std::filesystem::path project(const std::string& name, size_t n = 3, const std::string& tag = "quillora/1") {
    auto f = drawn_font(n, name);
    f->format = tag;
    const auto path = dir.path() / name;
    EXPECT_TRUE(save_project(*f, path, Lang::Fr));
    return std::filesystem::canonical(path);
  }
  TempDir dir;
};

}  // namespace

// The readers word their failures in the language the opening is given: the
// window shows them as they come.
TEST(OpenErrors, ReadersWordFailuresInTheMessageLanguage) {
  // An sfnt directory of one table, maxp, and no head.
  std::string no_head("\x00\x01\x00\x00\x00\x01\x00\x10\x00\x00\x00\x00", 12);
  no_head += std::string("maxp\0\0\0\0\0\0\0\x1c\0\0\0\x06", 16);
  no_head += std::string("\0\0\x50\0\0\x01", 6);
  struct Case {
    const char* file;
    std::string bytes;
    const char* fr;
    const char* en;
  };
  const Case cases[] = {
      {"vide.quillora", "", "fichier vide", "empty file"},
      {"faux.woff2", "abcdefghijklmnop", "pas un fichier WOFF2", "not a WOFF2 file"},
      {"autre.xyz", "a", "format non reconnu", "unrecognised format"},
      {"sans_head.ttf", no_head, "fonte sans table head (fonte bitmap ?) : non prise en charge",
       "font without a head table (bitmap font?): not supported"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const auto path = dir.path() / c.file;
    std::ofstream(path, std::ios::binary) << c.bytes;
    for (const bool english : {false, true}) {
      const auto loaded = load_font_file(path, lang_of(english));
      ASSERT_FALSE(loaded) << c.file;
      EXPECT_EQ(loaded.error(), english ? c.en : c.fr) << c.file;
    }
  }
}

TEST(OpenErrors, ProjectFilesByExtension) {
  EXPECT_TRUE(is_project_file("/a/Font.QUILLORA"));
  EXPECT_TRUE(is_project_file("old.InkHollow"));
  EXPECT_FALSE(is_project_file("font.ufo"));
  EXPECT_FALSE(is_project_file(".."));
}

TEST_F(Opening, AtOnceProjectsKeepTheirPathOthersDoNot) {
  const auto p = project("Un.quillora");
  open_path_now(s(), p);
  EXPECT_EQ(doc(s()).path, p);
  EXPECT_EQ(s().documents.size(), 1u);  // the untouched untitled font was replaced
  EXPECT_EQ(s().status_text, nbsp("Un.quillora_: 3_glyphes"));
  EXPECT_EQ(s().settings.recent.front(), p.string());
  open_path_now(s(), kUfo);
  EXPECT_FALSE(doc(s()).path);  // a UFO must be saved under a new name
  EXPECT_EQ(s().documents.size(), 2u);
  EXPECT_EQ(s().settings.recent.size(), 1u);
  // A compiled font: no path, no recent file, the import's report in the status.
  open_path_now(s(), kUfo.parent_path() / "MutatorSans.ttf");
  EXPECT_FALSE(doc(s()).path);
  EXPECT_EQ(s().documents.size(), 3u);
  EXPECT_EQ(s().settings.recent.size(), 1u);
  EXPECT_EQ(s().status_text.rfind(nbsp("MutatorSans.ttf_: "), 0), 0u) << s().status_text;
  switch_document(s(), 1);
  // A second opening of an open file only switches to it, a source or a
  // compiled font as a project.
  open_path_now(s(), p);
  EXPECT_EQ(s().active, 0u);
  EXPECT_EQ(s().documents.size(), 3u);
  for (const auto& [file, index] : {std::pair{kUfo, size_t(1)}, {kUfo.parent_path() / "MutatorSans.ttf", size_t(2)}}) {
    open_path_now(s(), file);
    EXPECT_EQ(s().active, index) << file;
    EXPECT_FALSE(doc(s()).path) << file;
    EXPECT_EQ(s().status_text, nbsp(file.filename().string() + "_: déjà ouverte"));
  }
  EXPECT_EQ(s().documents.size(), 3u);
}

// A source read from a file stays open when the next font is opened, even
// with nothing drawn in it yet: only the untitled font of a fresh start gives
// its place.
TEST_F(Opening, AFileWithNothingDrawnKeepsItsTab) {
  const auto written = write_ufo_sources(*untitled_font(Lang::Fr), dir.path() / "empty");
  ASSERT_TRUE(written) << written.error();
  open_path_now(s(), *written);
  ASSERT_EQ(s().documents.size(), 1u);
  EXPECT_TRUE(doc(s()).read_from);
  open_path_now(s(), kUfo);
  ASSERT_EQ(s().documents.size(), 2u);
  EXPECT_EQ(s().documents[0].read_from, std::filesystem::canonical(*written));
}

TEST_F(Opening, NewerFormatOpensWarnsAndIsNeverWrittenOver) {
  s().scripted = true;
  const auto p = project("Neuf.quillora", 2, "quillora/2.1");
  const std::string bytes = *read_file(p);
  testing::internal::CaptureStderr();
  open_path_now(s(), p);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("erreur : «\xC2\xA0Neuf.quillora\xC2\xA0» a été écrit par une version plus récente"),
            std::string::npos)
      << err;
  EXPECT_EQ(doc(s()).path, p);
  EXPECT_EQ(s().status_text.find("glyphes"), std::string::npos);  // no glyph count
  testing::internal::CaptureStderr();
  EXPECT_FALSE(save_to(s(), p));
  EXPECT_FALSE(save_document(s()));  // Save runs Save as, whose dialog a scripted run never opens
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("erreur : Impossible d’enregistrer"), std::string::npos) << err;
  EXPECT_NE(err.find("Enregistrer sous"), std::string::npos) << err;
  EXPECT_EQ(*read_file(p), bytes);
  // Saved elsewhere, the file carries this version's tag.
  const auto copy = dir.path() / "Copie.quillora";
  EXPECT_TRUE(save_to(s(), copy));
  EXPECT_EQ(open_project(copy, Lang::Fr)->format, "quillora/1");
  // A tag of major version 1 is not newer.
  const auto minor = project("Mineur.quillora", 2, "quillora/1.7");
  open_path_now(s(), minor);
  EXPECT_FALSE(doc(s()).newer_source);
}

TEST_F(Opening, FailuresAreExplainedInTwoParts) {
  s().scripted = true;
  s().lang = Lang::En;
  const auto bad = dir.path() / "vide.ttf";
  ASSERT_TRUE(write_file_safely(bad, ""));
  testing::internal::CaptureStderr();
  open_path_now(s(), dir.path() / "font.xyz");
  const std::string err = testing::internal::GetCapturedStderr();
  // The whole diagnostic is in the interface language.
  EXPECT_NE(err.find("error: Couldn’t open “font.xyz”: "), std::string::npos) << err;
  EXPECT_EQ(err.find("erreur"), std::string::npos) << err;
  EXPECT_EQ(s().documents.size(), 1u);
}

TEST_F(Opening, BackgroundOpeningsQueueWithoutDuplicatesAndCancel) {
  const auto a = project("A.quillora"), b = project("B.quillora"), c = project("C.quillora");
  open_path_in_background(s(), a);
  ASSERT_TRUE(s().opening);
  EXPECT_EQ(s().opening->task.name, "Ouverture de A.quillora");
  open_path_in_background(s(), b);
  open_path_in_background(s(), dir.path() / "." / "B.quillora");  // the same file again
  open_path_in_background(s(), a);                                // the one being opened
  EXPECT_EQ(s().opening_queue.size(), 1u);
  settle();
  EXPECT_EQ(s().documents.size(), 2u);  // A replaced the untitled font, then B
  EXPECT_EQ(doc(s()).path, b);

  // Cancelling while two more wait: both are forgotten.
  open_path_in_background(s(), c);
  open_path_in_background(s(), a);  // already open: dropped when its turn comes
  s().opening->task.progress->cancel = true;
  settle();
  EXPECT_TRUE(s().opening_queue.empty());
  EXPECT_EQ(s().documents.size(), 2u);
  EXPECT_EQ(s().status_text, nbsp("Ouverture de C.quillora_: annulée."));
}

TEST_F(Opening, StartupOptionsWaitForTheFileOfTheCommandLine) {
  const auto p = project("Ligne.quillora", 3);
  state = new_app_state({"quillora", p.string(), "--text=ba", "--view=edit"}, ctx, false);
  EXPECT_EQ(doc(*state).view, View::Font);
  settle();
  EXPECT_EQ(doc(*state).path, p);
  EXPECT_EQ(doc(*state).editor.tabs, (std::vector<std::string>{"g1", "g0"}));
  EXPECT_EQ(doc(*state).view, View::Edit);
}

TEST_F(Opening, JobOutcomes) {
  install_document(s(), drawn_font(2), std::nullopt);
  auto finish = [](const char* text) {
    return [text](std::shared_ptr<Font> f, TaskProgress&) {
      edit_glyph(*f, 0).layers["m01"].width = 999;
      return ComputationResult{f, true, text};
    };
  };
  // Accepted: one step, the font replaced, touch.
  ASSERT_TRUE(start_computation(s(), "Graisse", true, finish("fait")));
  EXPECT_FALSE(start_computation(s(), "Autre", true, finish("x")));
  EXPECT_EQ(s().status_text, "Un calcul est déjà en cours : Graisse");
  settle();
  EXPECT_EQ(s().status_text, "fait");
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_EQ(doc(s()).undo.back().label, "Graisse");
  EXPECT_EQ(doc(s()).font->glyphs[0]->layers.at("m01").width, 999);

  // Stale: an edit while it ran.
  start_computation(s(), "Graisse", false, [](std::shared_ptr<Font> f, TaskProgress&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return ComputationResult{f, true, "fait"};
  });
  touch(s());
  settle();
  EXPECT_EQ(s().status_text,
            nbsp("Graisse_: la fonte a été modifiée pendant le calcul : son résultat est écarté. Relancez-le."));
  EXPECT_EQ(doc(s()).undo.size(), 1u);

  // Cancel: the result that arrives is dropped.
  start_computation(s(), "Graisse", false, finish("fait"));
  cancel_computation(s());
  EXPECT_EQ(s().status_text, nbsp("Graisse_: arrêt demandé…"));
  settle();
  EXPECT_EQ(s().status_text, nbsp("Graisse_: annulé, la fonte est intacte."));
  EXPECT_EQ(doc(s()).undo.size(), 1u);

  s().scripted = true;
  struct Failing {
    std::function<ComputationResult(std::shared_ptr<Font>, TaskProgress&)> job;
    std::string expected;
  };
  const Failing failing[] = {
      {[](std::shared_ptr<Font>, TaskProgress&) -> ComputationResult { throw std::runtime_error("panne"); },
       "erreur : Graisse : panne\n"},
      {[](std::shared_ptr<Font>, TaskProgress&) -> ComputationResult { throw 7; }, "erreur : Graisse : erreur interne\n"},
      {[](std::shared_ptr<Font> f, TaskProgress&) { return ComputationResult{f, false, "rien à faire"}; }, ""},
  };
  for (const auto& f : failing) {
    testing::internal::CaptureStderr();
    start_computation(s(), "Graisse", false, f.job);
    settle();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), f.expected);
  }
  EXPECT_EQ(s().status_text, nbsp("! Graisse_: rien à faire"));

  // A channel closed without an answer, and a thread that cannot start.
  auto [sender, receiver] = make_channel<TaskMessage<ComputationResult>>();
  s().computation = Computation{{std::move(receiver), "Muet", {}, std::make_shared<TaskProgress>(), 0, 0}, "Muet", false};
  { auto gone = std::move(sender); }
  testing::internal::CaptureStderr();
  poll_computation(s());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "erreur : Muet : le calcul s'est arrêté sans réponse\n");

  set_task_stack_size(size_t(1) << 60);
  testing::internal::CaptureStderr();
  start_computation(s(), "Graisse", false, finish("fait"));
  poll_computation(s());
  const std::string err = testing::internal::GetCapturedStderr();
  set_task_stack_size(kFontThreadStack);
  EXPECT_EQ(err.rfind("erreur : Graisse : ", 0), 0u) << err;
  EXPECT_FALSE(s().computation);
}

TEST(ProgressText, CountsPercentAndRemainingTime) {
  struct Case {
    Lang lang;
    uint64_t done, total;
    double elapsed;
    const char* expected;
  };
  const Case cases[] = {
      {Lang::Fr, 5, 0, 9, "…"},
      {Lang::Fr, 126, 300, 2, "42_% · 126 / 300"},
      {Lang::En, 126, 300, 135.5, "42% · 126 / 300 · left 3_min 07_s"},  // 174 × 135.5 / 126 = 187.1
      {Lang::En, 400, 300, 60, "100% · 300 / 300"},
      {Lang::En, 0, 300, 60, "0% · 0 / 300"},
      {Lang::En, 299, 300, 1.6, "99% · 299 / 300"},           // before 5 s: no time
      {Lang::En, 1000, 1001, 6, "99% · 1,000 / 1,001 · left 1_s"},  // 0.006 s shows as 1 s
      {Lang::Fr, 20984, 41969, 1, "49_% · 20_984 / 41_969"},  // thousands grouped
      {Lang::Fr, 100, 200, 59.6, "50_% · 100 / 200 · reste 1_min 00_s"},  // 59.6 s rounds to 60
  };
  for (const auto& c : cases) EXPECT_EQ(ui::format_progress(c.lang, c.done, c.total, c.elapsed), nbsp(c.expected));
}

TEST(WritingGrid, CellsAndGuideLines) {
  // Cells nine to a row; ascender, descender and x-height only place the
  // guide lines by their ratios.
  const auto cell = [](std::uint64_t index, char32_t ch = U'x') {
    return writing_grid_cell(index, 20, 20, 800, -200, 500, ch);
  };
  const GridCell c = cell(0, U'A');
  EXPECT_EQ((std::array{c.x0, c.y0, c.x1, c.y1}), (std::array<double, 4>{10, 22, 30, 42}));
  EXPECT_DOUBLE_EQ(c.ix0, 10.9);
  EXPECT_NEAR(c.iy0, 25.9, 1e-12);
  EXPECT_DOUBLE_EQ(c.ix1, 29.1);
  EXPECT_DOUBLE_EQ(c.iy1, 41.5);
  EXPECT_NEAR(c.top, 26.8, 1e-12);
  EXPECT_NEAR(c.bottom, 40.6, 1e-12);
  EXPECT_NEAR(c.base, 37.84, 1e-12);
  EXPECT_NEAR(c.xline, 30.94, 1e-12);
  EXPECT_EQ(c.ch, U'A');
  EXPECT_EQ(cell(8).x0, 170);
  EXPECT_EQ(cell(9).x0, 10);
  EXPECT_EQ(cell(9).y0, 42);
  EXPECT_EQ(cell(135).y0, 322);
  EXPECT_EQ(cell(5).x0, 110);
}

TEST_F(Opening, ScenarioWordsOnDocuments) {
  s().scripted = true;
  install_document(s(), drawn_font(3, "A"), std::nullopt);
  install_document(s(), drawn_font(3, "B"), std::nullopt);
  run_scenario_command(s(), "tab 0");
  EXPECT_EQ(s().active, 0u);
  run_scenario_command(s(), "tab 2");
  run_scenario_command(s(), "tab 1");
  EXPECT_EQ(s().active, 0u);
  run_scenario_command(s(), "tab x");
  run_scenario_command(s(), "tab prev");
  EXPECT_EQ(s().active, 1u);
  run_scenario_command(s(), "view cross");
  EXPECT_EQ(doc(s()).view, View::Cross);
  run_scenario_command(s(), "view nowhere");
  EXPECT_EQ(doc(s()).view, View::Edit);  // a name the scripts do not know
  run_scenario_command(s(), "view planche");
  EXPECT_EQ(doc(s()).view, View::Board);
  run_scenario_command(s(), "show fill of");
  EXPECT_TRUE(s().settings.show_fill);
  run_scenario_command(s(), "show rulers off");
  EXPECT_FALSE(s().settings.show_rulers);
  run_scenario_command(s(), "text cab");
  EXPECT_EQ(doc(s()).editor.tabs, (std::vector<std::string>{"g2", "g0", "g1"}));
  run_scenario_command(s(), "select g2 nope g0");
  EXPECT_EQ(doc(s()).font_view.selection, (std::set<size_t>{0, 2}));

  run_scenario_command(s(), "addglyph g1");  // an existing name: nothing
  EXPECT_TRUE(doc(s()).undo.empty());
  run_scenario_command(s(), "addglyph neuf");
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_TRUE(glyph_index(*doc(s()).font, "neuf"));
  run_scenario_command(s(), "family Ma   Fonte");
  EXPECT_EQ(doc(s()).font->info.family, "Ma Fonte");
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  run_scenario_command(s(), "metrickey droite g0");
  EXPECT_EQ(doc(s()).font->glyphs[2]->layers.at("m01").rsb_key, std::string("g0"));
  run_scenario_command(s(), "melt 2");
  EXPECT_EQ(s().settings.brush.melt, 1);
  run_scenario_command(s(), "melt x");
  EXPECT_EQ(s().settings.brush.melt, 0);
  run_scenario_command(s(), "brush 99 skeleton");
  EXPECT_TRUE(s().settings.brush_skeleton);

  // `save` writes straight to the path and leaves the document alone.
  doc(s()).modified = true;
  testing::internal::CaptureStderr();
  run_scenario_command(s(), "save " + (dir.path() / "direct.quillora").string());
  run_scenario_command(s(), "save " + (dir.path() / "absent" / "x.quillora").string());
  run_scenario_command(s(), "savefont " + (dir.path() / "doc.quillora").string());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("direct.quillora : ok"), std::string::npos) << err;
  EXPECT_NE(err.find("x.quillora : échec"), std::string::npos) << err;
  EXPECT_NE(err.find("savefont " + (dir.path() / "doc.quillora").string() + " : ok"), std::string::npos) << err;
  EXPECT_EQ(open_project(dir.path() / "direct.quillora", Lang::Fr)->info.family, "Ma Fonte");
  EXPECT_FALSE(doc(s()).modified);  // by savefont

  // `tab close` on a modified document: the dialog line, and the tab stays.
  doc(s()).modified = true;
  testing::internal::CaptureStderr();
  run_scenario_command(s(), "tab close");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Enregistrer les modifications de"), std::string::npos);
  EXPECT_EQ(s().documents.size(), 2u);
}

TEST_F(Opening, DroppedFilesOpenInDropOrder) {
  const auto a = project("Un.quillora"), b = project("Deux.quillora");
  RawInput drop;
  drop.dropped_files = {a.string(), b.string(), a.string()};
  input_hook(s(), ctx, drop);
  ImGui::NewFrame();
  frame_update(s(), ctx);
  ImGui::Render();
  settle();
  ASSERT_EQ(s().documents.size(), 2u);
  EXPECT_EQ(doc(s()).path, b);
  switch_document(s(), 0);
  EXPECT_EQ(doc(s()).path, a);
}
