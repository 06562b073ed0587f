// The specimen jobs on an application state: a reading started and taken in,
// what a new reading keeps, the progress label, the messages (failures,
// late messages), a worker that cannot start, and the ghosts, glyphs and new
// font written from a vectorisation.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "app/app_fixture.h"
#include "app/services/grid_actions.h"
#include "app/services/reference_fonts.h"
#include "app/specimen/specimen_console.h"
#include "app/specimen/specimen_jobs.h"
#include "app/specimen/specimen_view.h"
#include "core/json/reader.h"
#include "core/model/glyph_set.h"
#include "core/scan/ink_segment.h"
#include "platform/files.h"
#include "specimen_fixtures.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// A job slot whose answer the test sends itself.
std::pair<Sender<TaskMessage<SpecimenJobMessage>>, SpecimenJob> hand_made_job(SpecimenStage stage, std::uint64_t total) {
  auto [sender, receiver] = make_channel<TaskMessage<SpecimenJobMessage>>();
  auto progress = std::make_shared<TaskProgress>();
  SpecimenJob job{Task<SpecimenJobMessage>{std::move(receiver), "specimen", std::chrono::steady_clock::now(), progress, 0, 0},
                  total, stage};
  return {std::move(sender), std::move(job)};
}

VectorisedCard one_sign(const std::string& name, std::optional<char32_t> code) {
  VectorisedCard card;
  ScanGlyph g;
  g.name = name;
  g.layer.width = 101;
  Contour c;
  c.closed = true;
  for (auto [x, y] : {std::pair{0.5, 0.0}, {100.0, 0.0}, {100.0, 50.25}}) c.nodes.push_back(Node{x, y});
  g.layer.contours.push_back(c);
  ScanImage image;
  image.x = 10;
  image.y = 20;
  image.scale = 2;
  g.image = image;
  card.glyphs.push_back({g, code});
  card.cap_height = 350;
  card.x_height = 250;
  return card;
}

class SpecimenJobs : public AppFixture {
 protected:
  fs::path capitals_png(const std::string& name = "HAMBUR.png") {
    const fs::path path = dir.path() / name;
    EXPECT_TRUE(specimen_test::write_scan_png(specimen_test::capitals_scan(), path));
    return path;
  }
  TempDir dir;
};

TEST(SpecimenThresholds, OtsuOfUniformAndTwoValuedImages) {
  EXPECT_EQ(otsu_threshold(grey_scan_from_pixels(std::vector<std::uint8_t>(64, 77), 8, 8)), 128);
  std::vector<std::uint8_t> two(64, 200);
  for (std::size_t i = 0; i < 20; ++i) two[i] = 40;
  EXPECT_EQ(otsu_threshold(grey_scan_from_pixels(two, 8, 8)), 40);
}

TEST(SpecimenThresholds, TextureReductionKeepsItUnder2800By2000) {
  struct Case {
    std::uint32_t w, h, step, tw, th;
  };
  for (const Case c : {Case{5600, 3000, 4, 1400, 750}, Case{1000, 1000, 1, 1000, 1000}, Case{2799, 1999, 1, 2799, 1999}}) {
    const GreyScan scan = grey_scan_from_pixels(std::vector<std::uint8_t>(std::size_t(c.w) * c.h, 255), c.w, c.h);
    const GridPreview p = grid_preview_pixels(scan);
    EXPECT_EQ(p.step, c.step) << c.w;
    EXPECT_EQ(p.width, c.tw);
    EXPECT_EQ(p.height, c.th);
  }
}

TEST_F(SpecimenJobs, AReadingIsTakenInAndANewOneKeepsTheSettings) {
  if (!testing_pages::font_present(testing_pages::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  SpecimenState& sp = s().specimen;
  EXPECT_EQ(sp.text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  ASSERT_FALSE(specimen_worker(s(), capitals_png()));
  EXPECT_TRUE(sp.window_open);
  EXPECT_EQ(sp.file_name, "HAMBUR.png");
  ASSERT_TRUE(sp.job);
  EXPECT_EQ(sp.job->stage, SpecimenStage::ReadingImage);
  wait_for_reading_step(s());
  EXPECT_FALSE(sp.job);
  ASSERT_TRUE(sp.image);
  EXPECT_EQ(sp.marks.size(), 6u);
  EXPECT_EQ(sp.signs.size(), 6u);
  EXPECT_EQ(specimen_report_line(s()),
            fmt::format("spécimen fenêtre ouverte, 6 taches, 6 retenues, 6 signes, seuil {}, sortie fantômes", sp.threshold));

  // Settings of the user, and a ghost creation under way.
  sp.text = "HAMBUR";
  sp.vector_settings.smooth = 2.5;
  sp.ghost_reference = true;
  sp.apply_metrics = false;
  sp.specimen_output = OutputMode::Glyphs;
  sp.small_percent = 40;
  sp.slider_threshold = 90;
  auto [sender, ghosts] = hand_made_job(SpecimenStage::CreatingGhosts, 6);
  const std::shared_ptr<TaskProgress> ghost_progress = ghosts.task.progress;
  sp.job = std::move(ghosts);
  s().status_text.clear();
  ASSERT_FALSE(specimen_worker(s(), capitals_png("second.png")));
  EXPECT_TRUE(ghost_progress->cancel);
  EXPECT_EQ(sp.text, "HAMBUR");
  EXPECT_EQ(sp.vector_settings.smooth, 2.5);
  EXPECT_TRUE(sp.ghost_reference);
  EXPECT_FALSE(sp.apply_metrics);
  EXPECT_EQ(sp.specimen_output, OutputMode::Glyphs);
  EXPECT_EQ(sp.small_percent, 0);
  EXPECT_EQ(sp.slider_threshold, 128);
  EXPECT_EQ(sp.threshold, 128);
  EXPECT_TRUE(sp.marks.empty());
  EXPECT_EQ(sp.file_name, "second.png");
  wait_for_reading_step(s());
  EXPECT_FALSE(sender.send(SpecimenJobMessage{SpecimenJobMessage::Cancelled{}}));  // nobody listens any more
  poll_specimen_jobs(s());
  EXPECT_EQ(s().status_text, "");
  EXPECT_EQ(sp.marks.size(), 6u);
  // A path whose metadata cannot be read changes nothing.
  EXPECT_TRUE(specimen_worker(s(), dir.path() / "missing.png"));
  EXPECT_EQ(sp.file_name, "second.png");
}

// A change of the text or of the signs is named on a job, not in the
// window's frame: the cached naming stays what the window shows until the
// job answers; an answer to an older change is dropped and the newer one
// asked for; the answer holds the boxes the naming gives.
TEST_F(SpecimenJobs, ANamingIsWorkedOutOnAJobAndCached) {
  if (!testing_pages::font_present(testing_pages::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  SpecimenState& sp = s().specimen;
  ASSERT_FALSE(specimen_worker(s(), capitals_png()));
  wait_for_reading_step(s());
  ASSERT_EQ(sp.signs.size(), 6u);
  auto settle = [&] {
    for (int k = 0; k < 2000 && sp.naming_job; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      poll_specimen_jobs(s());
    }
  };
  sp.text = "HAMBUR";
  request_specimen_naming(s());
  ASSERT_TRUE(sp.naming_job);
  EXPECT_FALSE(naming_is_current(sp));
  settle();
  ASSERT_TRUE(naming_is_current(sp));
  const SignBoxes direct = sign_boxes(sp.signs, *sp.naming_cache->naming, sp.naming_cache->judgement);
  ASSERT_EQ(sp.naming_cache->boxes.boxes.size(), 6u);
  for (std::size_t k = 0; k < direct.boxes.size(); ++k) {
    EXPECT_EQ(sp.naming_cache->boxes.boxes[k].label, direct.boxes[k].label);
    EXPECT_EQ(sp.naming_cache->boxes.boxes[k].status, direct.boxes[k].status);
  }
  EXPECT_EQ(sp.naming_cache->boxes.boxes[0].label, "H");
  // Nothing changed: no job. A change while a job runs: its answer is stale.
  request_specimen_naming(s());
  EXPECT_FALSE(sp.naming_job);
  sp.text = "HAMBUX";
  request_specimen_naming(s());
  sp.text = "HAMBUR\nX";
  settle();
  EXPECT_FALSE(naming_is_current(sp));
  EXPECT_EQ(sp.naming_cache->text, "HAMBUR");
  request_specimen_naming(s());
  settle();
  ASSERT_TRUE(naming_is_current(sp));
  EXPECT_EQ(sp.naming_cache->text, "HAMBUR\nX");
  // The synchronous naming of the scripted forms fills the same cache.
  select_none(sp);
  EXPECT_FALSE(naming_is_current(sp));
  current_naming(sp);
  EXPECT_TRUE(naming_is_current(sp));
  EXPECT_TRUE(sp.naming_cache->boxes.boxes.empty());
}

// The small-marks slider builds the signs again on a job, with their
// naming: until it answers the window keeps the signs and the naming it had;
// a value set while it runs is worked out after it (its answer is stale), and
// a change of the kept marks made meanwhile wins over the job's answer.
TEST_F(SpecimenJobs, TheSmallMarksSliderBuildsTheSignsOnAJob) {
  using specimen_test::box_mark;
  using specimen_test::ring_mark;
  SpecimenState& sp = s().specimen;
  store_marks(sp, 128, {ring_mark(0, 0, 40, 80, 6), ring_mark(50, 0, 90, 80, 6), box_mark(94, 72, 102, 80)});
  sp.text = "HI.";
  current_naming(sp);
  ASSERT_EQ(sp.signs.size(), 3u);
  const std::uint64_t generation = sp.generation;
  auto settle = [&] {
    for (int k = 0; k < 2000 && (sp.signs_job || sp.signs_choice != sp.choice); ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      poll_specimen_jobs(s());
    }
  };
  sp.window_open = true;
  set_small_percent_later(s(), 95);
  EXPECT_EQ(sp.small_percent, 90);
  ASSERT_TRUE(sp.signs_job);
  EXPECT_EQ(sp.signs.size(), 3u);
  EXPECT_EQ(sp.generation, generation);
  EXPECT_TRUE(naming_is_current(sp));
  set_small_percent_later(s(), 80);
  settle();
  EXPECT_EQ(sp.small_percent, 80);
  EXPECT_EQ(sp.signs.size(), 2u);
  EXPECT_EQ(sp.excluded, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(sp.mark_sign[2], std::nullopt);
  EXPECT_GT(sp.generation, generation);
  // The naming came with the signs: nothing is left to name.
  EXPECT_TRUE(naming_is_current(sp));
  request_specimen_naming(s());
  EXPECT_FALSE(sp.naming_job);
  EXPECT_EQ(sp.naming_cache->boxes.boxes.size(), 2u);
  // The same value again asks for nothing.
  set_small_percent_later(s(), 80);
  EXPECT_FALSE(sp.signs_job);
  set_small_percent_later(s(), 0);
  select_none(sp);
  settle();
  EXPECT_TRUE(sp.signs.empty());
  EXPECT_EQ(sp.small_percent, 0);
}

// A line photographed 3° askew is turned straight when it is read: the
// capitals' tops line up again, as the card reader sees them.
TEST_F(SpecimenJobs, AnAskewImageIsReadStraight) {
  if (!testing_pages::font_present(testing_pages::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  testing_pages::RenderedPage page{specimen_test::capitals_scan(), {}};
  testing_pages::rotate_page(page, 3.0);
  const fs::path path = dir.path() / "askew.png";
  ASSERT_TRUE(specimen_test::write_scan_png(page.scan, path));
  ASSERT_FALSE(specimen_worker(s(), path));
  wait_for_reading_step(s());
  const SpecimenState& sp = s().specimen;
  ASSERT_EQ(sp.marks.size(), 6u);
  std::uint32_t lowest = UINT32_MAX, highest = 0;
  for (const SpecimenMark& m : sp.marks) lowest = std::min(lowest, m.y0), highest = std::max(highest, m.y0);
  // Askew, the tops of H and R lie some 30 pixels apart.
  EXPECT_LE(highest - lowest, 4u);
}

// The report the window writes ("specimen report") tells of the photo as
// the window does: whether its perspective was left in, or taken out by its
// printed lines.
TEST_F(SpecimenJobs, TheWindowsReportTellsThePhotosPerspective) {
  if (!testing_pages::font_present(testing_pages::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  ASSERT_FALSE(specimen_worker(s(), capitals_png()));
  wait_for_reading_step(s());
  SpecimenState& sp = s().specimen;
  ASSERT_TRUE(sp.image);
  EXPECT_FALSE(sp.perspective_left);
  EXPECT_FALSE(sp.perspective_from_lines);
  for (const bool left : {true, false}) {
    SCOPED_TRACE(left);
    sp.perspective_left = left, sp.perspective_from_lines = !left;
    const fs::path path = dir.path() / "rapport.json";
    std::ostringstream err;
    specimen_console(s(), {"report", path.string()}, err);
    EXPECT_EQ(err.str(), "");
    const auto text = read_file(path);
    ASSERT_TRUE(text);
    JsonReader r(*text);
    JsonValue report;
    ASSERT_TRUE(read_json(r, report));
    const auto& fields = std::get<JsonValue::Object>(report.data);
    EXPECT_EQ(std::get<bool>(fields.at("perspective_laissee").data), left);
    EXPECT_EQ(std::get<bool>(fields.at("perspective_par_les_lignes").data), !left);
    EXPECT_NE(std::get<std::string>(fields.at("statut").data), "complet");
  }
}

TEST_F(SpecimenJobs, StartUpOptionsReadRecogniseAndApply) {
  if (!testing_pages::font_present(testing_pages::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  make_active_document(s(), drawn_font(0), std::nullopt);
  load_reference_font(s(), std::nullopt);
  ASSERT_TRUE(s().reference_profile);
  s().specimen.text.clear();
  apply_startup_options(s(), {"quillora", "--specimen=" + capitals_png().string(), "--recognize"});
  EXPECT_EQ(s().specimen.signs.size(), 6u);
  EXPECT_EQ(s().specimen.text.size(), 6u) << s().specimen.text;  // one letter per mark, one line
  // Without a text nothing is created: the line is not taken for an alphabet.
  s().specimen.text = " \n";
  apply_startup_options(s(), {"quillora", "--specimen-apply"});
  EXPECT_EQ(doc(s()).font->scans.size(), 0u);
  EXPECT_EQ(s().status_text,
            "Tapez le texte de chaque ligne de taches (ou Reconna\u00EEtre) avant de cr\u00E9er les glyphes");
  s().specimen.text = "HAMBUR";
  apply_startup_options(s(), {"quillora", "--specimen-apply"});
  EXPECT_FALSE(s().specimen.window_open);
  EXPECT_EQ(doc(s()).font->scans.size(), 6u);
  EXPECT_EQ(s().status_text, "6 fantômes tirés de HAMBUR.png");
}

// Without a reference font recognition does nothing but says why, with the
// fonts it can compare with; the scenario word says it on standard error.
TEST_F(SpecimenJobs, RecognitionWithoutAReferenceFontSaysSo) {
  if (!testing_pages::font_present(testing_pages::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  make_active_document(s(), drawn_font(0), std::nullopt);
  s().reference_profile.reset();
  s().specimen.text = "HAMBUR";
  apply_startup_options(s(), {"quillora", "--specimen=" + capitals_png().string(), "--recognize"});
  EXPECT_EQ(s().specimen.signs.size(), 6u);
  EXPECT_EQ(s().specimen.text, "HAMBUR");
  EXPECT_EQ(s().status_text.rfind("Reconnaissance\u00A0: aucune fonte de r\u00E9f\u00E9rence.", 0), 0u) << s().status_text;
  EXPECT_NE(s().status_text.find("Inter Variable (int\u00E9gr\u00E9e)"), std::string::npos);
  EXPECT_NE(s().status_text.find("EB Garamond, Libre Caslon Text"), std::string::npos);
  s().lang = Lang::En;
  std::ostringstream err;
  specimen_console(s(), {"recognize"}, err);
  EXPECT_EQ(err.str().rfind("specimen: Recognition: no reference font. View \u203A Ghost reference font: ", 0), 0u)
      << err.str();
  EXPECT_EQ(s().specimen.text, "HAMBUR");
}

TEST_F(SpecimenJobs, ProgressLabelOfJobsAndBatches) {
  const std::string nb = "\u00A0";
  const SpecimenProgressText full = specimen_progress_counts("x", 12, 10);
  EXPECT_EQ(full.text, "100" + nb + "% · 10 / 10");
  EXPECT_FLOAT_EQ(full.fraction, 1);
  EXPECT_EQ(specimen_progress_counts("x", 21, 50).text, "42" + nb + "% · 21 / 50");
  EXPECT_EQ(specimen_progress_counts("x", 0, 0).fraction, 0);

  SpecimenState& sp = s().specimen;
  EXPECT_FALSE(specimen_progress(s()));
  auto [reading_sender, reading] = hand_made_job(SpecimenStage::ReadingImage, 0);
  sp.job = std::move(reading);
  EXPECT_FALSE(specimen_progress(s()));  // no total, no batch: nothing
  auto [sender, recognition] = hand_made_job(SpecimenStage::Recognising, 10);
  recognition.task.progress->done = 12;
  sp.job = std::move(recognition);
  const auto shown = specimen_progress(s());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->label, "Reconnaissance des taches");
  EXPECT_EQ(shown->text, "100" + nb + "% · 10 / 10");
  cancel_specimen_work(s());
  EXPECT_TRUE(sp.job->task.progress->cancel);
}

TEST_F(SpecimenJobs, FailuresLateMessagesAndAWorkerThatCannotStart) {
  SpecimenState& sp = s().specimen;
  sp.window_open = true;
  sp.file_name = "carte.png";
  // Without text: the status line only, the window stays.
  handle_job_message(s(), SpecimenJobMessage{SpecimenJobMessage::Failed{}}, 0);
  EXPECT_TRUE(sp.window_open);
  EXPECT_EQ(s().status_text, "Aucune ligne de grands caractères sur cette image");
  // With a text: the error and the window closes in the same frame.
  auto [sender, job] = hand_made_job(SpecimenStage::ReadingImage, 0);
  sp.job = std::move(job);
  ASSERT_TRUE(sender.send(SpecimenJobMessage{SpecimenJobMessage::Failed{"image trop petite"}}));
  poll_specimen_jobs(s());
  EXPECT_FALSE(sp.window_open);
  EXPECT_FALSE(sp.job);
  EXPECT_EQ(s().status_text, "carte.png : image trop petite");

  // A message that comes after the window closed is never handled.
  auto [late_sender, late] = hand_made_job(SpecimenStage::CreatingGhosts, 1);
  const auto late_progress = late.task.progress;
  sp.job = std::move(late);
  late_sender.send(SpecimenJobMessage{SpecimenJobMessage::Recognised{"LATE"}});
  poll_specimen_jobs(s());
  EXPECT_FALSE(sp.job);
  EXPECT_TRUE(late_progress->cancel);
  EXPECT_NE(sp.text, "LATE");

  // A worker whose thread cannot start: a failure told, the window usable.
  sp.window_open = true;
  sp.image = std::make_shared<const GreyScan>(grey_scan_from_pixels(std::vector<std::uint8_t>(100, 255), 10, 10));
  set_task_stack_size(size_t(1) << 60);
  start_resegmentation(s(), 100);
  set_task_stack_size(kFontThreadStack);
  ASSERT_TRUE(sp.job);
  poll_specimen_jobs(s());
  EXPECT_FALSE(sp.job);
  EXPECT_TRUE(sp.window_open);
  EXPECT_EQ(s().status_text.rfind("carte.png : ", 0), 0u) << s().status_text;
}

TEST_F(SpecimenJobs, GhostsGlyphsAndANewFont) {
  auto font = drawn_font(0);
  // The glyph of U+0061 is named a.ss01, and the master has no cap height.
  Glyph a = new_glyph("a.ss01", 0x61);
  font->glyphs.push_back(std::move(a));
  font->masters[0].cap_height = 0;
  reindex_glyphs(*font);
  make_active_document(s(), font, std::nullopt);
  SpecimenState& sp = s().specimen;
  sp.file_name = "card.final.png";

  EXPECT_EQ(ghost_scale_factor(*doc(s()).font, doc(s()).current_master, one_sign("a", 0x61), false), 1);
  EXPECT_EQ(ghost_scale_factor(*doc(s()).font, "no such master", one_sign("a", 0x61), true), 1);
  EXPECT_DOUBLE_EQ(ghost_scale_factor(*doc(s()).font, doc(s()).current_master, one_sign("a", 0x61), true),
                   doc(s()).font->masters[0].x_height / 250);
  const std::vector<ScanGlyph> scaled = scale_ghost_glyphs(one_sign("a", 0x61), *doc(s()).font, 2);
  ASSERT_EQ(scaled.size(), 1u);
  EXPECT_EQ(scaled[0].name, "a.ss01");
  EXPECT_EQ(scaled[0].layer.contours[0].nodes[0].x, 1);      // 0.5 × 2, rounded
  EXPECT_EQ(scaled[0].layer.contours[0].nodes[2].y, 101);    // 100.5 rounded away from zero
  EXPECT_EQ(scaled[0].layer.width, 202);
  EXPECT_EQ(scaled[0].image->x, 20);
  EXPECT_EQ(scaled[0].image->scale, 4);

  sp.specimen_output = OutputMode::Ghosts;
  const std::size_t undo_before = doc(s()).undo.size();
  EXPECT_EQ(apply_specimen_result(s(), one_sign("a", 0x61)), 1u);
  EXPECT_EQ(doc(s()).undo.size(), undo_before + 1);
  ASSERT_EQ(doc(s()).font->scans.size(), 1u);
  EXPECT_EQ(doc(s()).font->scans[0].name, "a.ss01");
  EXPECT_EQ(doc(s()).font->scans[0].layer.width, 101);  // cap height 0: scale 1
  EXPECT_EQ(s().status_text, "1 fantôme tiré de card.final.png");

  for (auto [stem, name] : {std::pair{"card.final", "card.final.png"}, {".hidden", ".hidden"}, {"..", ".."},
                            {"plain", "plain"}})
    EXPECT_EQ(specimen_file_stem(name), stem);
  sp.specimen_output = OutputMode::NewFont;
  const std::size_t documents = s().documents.size();
  EXPECT_EQ(apply_specimen_result(s(), one_sign("a", 0x61)), 1u);
  EXPECT_EQ(s().documents.size(), documents + 1);
  EXPECT_EQ(doc(s()).font->info.family, "card.final");
  EXPECT_EQ(s().status_text, "1 glyphe tiré de card.final.png");
}

}  // namespace
}  // namespace quillora
