// Card batches: the listing of card images, output names that never clash,
// worker counts, meta.json, the cards read with their reports and lot.json,
// the summary, a cancelled batch; and the `specimen` scenario words.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include "../cardreader/card_page.h"
#include "../cardreader/printed_card.h"
#include "app/app_fixture.h"
#include "app/specimen/card_batch.h"
#include "app/specimen/specimen_console.h"
#include "app/specimen/specimen_jobs.h"
#include "core/common/task_progress.h"
#include "core/json/reader.h"
#include "platform/files.h"
#include "core/project/project_file.h"
#include "core/scan/mark_trace.h"
#include "specimen_fixtures.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

void put(const fs::path& p, std::string_view bytes) { ASSERT_TRUE(write_file_safely(p, bytes)); }

std::string names_of(const std::vector<CardEntry>& cards) {
  std::string out;
  for (const CardEntry& c : cards) out += c.image.filename().string() + "=" + c.name + " ";
  return out;
}

TEST(CardBatchListing, ImagesOrderNamesAndWorkers) {
  TempDir dir;
  for (const char* name : {"notes.txt", "README", "alpha.png", "Beta.PNG", ".png", "c.tiff", "d.JpEg", "e.gif"})
    put(dir.path() / name, "x");
  fs::create_directories(dir.path() / "sub.png");
  std::string listed;
  for (const fs::path& p : list_card_images(dir.path())) listed += p.filename().string() + " ";
  EXPECT_EQ(listed, "Beta.PNG alpha.png c.tiff d.JpEg ");
  TempDir none;
  put(none.path() / "notes.txt", "x");
  put(none.path() / "README", "x");
  EXPECT_TRUE(list_card_images(none.path()).empty());
  EXPECT_TRUE(list_card_images(none.path() / "missing").empty());

  // Clashing stems keep their whole file name, the others their stem.
  const std::vector<fs::path> images = {"/c/a.PNG", "/c/a.jpg", "/c/a.png", "/c/b.png", "/c/a.png.jpg"};
  EXPECT_EQ(names_of(card_entries(images)),
            "a.PNG=a.PNG a.jpg=a.jpg a.png=a.png b.png=b a.png.jpg=a.png.2 ");

  for (auto [cpus, workers] : {std::pair{16u, 4u}, {2u, 1u}, {0u, 2u}, {1u, 1u}, {8u, 4u}, {6u, 3u}})
    EXPECT_EQ(card_batch_worker_count(cpus), workers) << cpus;

  EXPECT_EQ(read_card_meta(R"({"nom": "Antiqua", "designer": "Anne"})").family, std::optional<std::string>("Antiqua"));
  EXPECT_EQ(read_card_meta(R"({"nom": 12, "designer": "Anne"})").family, std::nullopt);
  EXPECT_EQ(read_card_meta(R"({"nom": 12, "designer": "Anne"})").designer, std::optional<std::string>("Anne"));
  EXPECT_EQ(read_card_meta("[1, 2]").family, std::nullopt);
  EXPECT_EQ(read_card_meta("{\"nom\": \"x\"").family, std::nullopt);
}

TEST(CardBatchSummary, CountsTextAndLotFile) {
  TempDir dir;
  auto report = [](std::string_view json, std::optional<CardReadError> failure = std::nullopt) {
    JsonReader r(json);
    JsonValue v;
    EXPECT_TRUE(read_json(r, v)) << json;
    return CardOutcome{v, std::nullopt, std::move(failure)};
  };
  const std::vector<CardOutcome> cards = {
      report(R"({"image":"a.png","texte":"a.txt","fonte":"a.quillora","alignement":[{"flagged":false}],"lignes_non_transcrites":[]})"),
      report(R"({"image":"b.png","texte":null,"fonte":"b.quillora","alignement":[{"flagged":true}]})"),
      report(R"({"image":"c.png","erreur":"aucune ligne de caractères","texte":null})",
             CardReadError{CardFailure::NoCharacterLine, {}}),
      report(R"({"image":"d.png","texte":"d.txt","fonte":"d.quillora","lignes_non_transcrites":[{"signes":3}]})"),
  };
  // The card that gave no font is named with why, in the window's language.
  EXPECT_EQ(write_card_batch_summary(Lang::Fr, dir.path(), cards),
            "3 / 4 fontes écrites dans " + dir.path().string() +
                " · 2 sans texte · 2 à relire (lot.json) · c.png : aucune ligne de caractères");
  EXPECT_EQ(write_card_batch_summary(Lang::En, dir.path(), cards),
            "3 / 4 fonts written to " + dir.path().string() +
                " · 2 without text · 2 to check (lot.json) · c.png: no line of characters found");
  // Names to check, the status that says so or a text line left unplaced make
  // a card to check; past
  // three unread cards the line counts the rest.
  const std::vector<CardOutcome> more = {
      report(R"({"image":"e.png","texte":"e.txt","fonte":"e.quillora","a_verifier":["J"],"statut":"partiel"})"),
      report(R"({"image":"f.png","texte":"f.txt","fonte":"f.quillora","a_verifier":[],"statut":"à vérifier"})"),
      report(R"({"image":"g.png","texte":"g.txt","fonte":"g.quillora","a_verifier":[],"statut":"complet"})"),
      report(R"({"image":"l.png","texte":"l.txt","fonte":"l.quillora","lignes_du_texte_non_placees":[{"ligne":2}]})"),
      report(R"({"image":"dir/h.png","erreur":"interrompu","texte":null})", CardReadError{CardFailure::Interrupted, {}}),
      report(R"({"image":"i.png","erreur":"erreur interne de lecture : index","texte":null})",
             CardReadError{CardFailure::Internal, "index"}),
      // The decoder words its own message in the batch's language.
      report(R"({"image":"j.png","erreur":"image too small","texte":null})", CardReadError{CardFailure::Image, "image too small"}),
      report(R"({"image":"k.png","erreur":"image too small","texte":null})", CardReadError{CardFailure::Image, "image too small"}),
  };
  EXPECT_EQ(write_card_batch_summary(Lang::En, dir.path(), more),
            "4 / 8 fonts written to " + dir.path().string() +
                " · 4 without text · 3 to check (lot.json) · h.png: interrupted · i.png: internal reading error: "
                "index · j.png: image too small · (+1)");
  // Photos whose perspective was left in are to check, and told as the
  // window tells them; one straightened by its lines is not.
  const std::vector<CardOutcome> photos = {
      report(R"({"image":"m.png","texte":"m.txt","fonte":"m.quillora","perspective_laissee":true,"statut":"à vérifier"})"),
      report(R"({"image":"n.png","texte":"n.txt","fonte":"n.quillora","perspective_laissee":false,"perspective_par_les_lignes":true})"),
      report(R"({"image":"o.png","texte":"o.txt","fonte":"o.quillora","perspective_laissee":true,"statut":"partiel"})"),
  };
  EXPECT_EQ(write_card_batch_summary(Lang::Fr, dir.path(), photos),
            "3 / 3 fontes écrites dans " + dir.path().string() +
                " · 0 sans texte · 2 à relire (lot.json) · 2\u00A0photos sans cadre ni bords de page, perspective non corrigée");
  EXPECT_EQ(write_card_batch_summary(Lang::En, dir.path(), {photos[0], photos[1]}),
            "2 / 2 fonts written to " + dir.path().string() +
                " · 0 without text · 1 to check (lot.json) · 1\u00A0photo without a frame or page edges, perspective not corrected");
  EXPECT_EQ(write_card_batch_summary(Lang::En, dir.path(), {}),
            "0 / 0 fonts written to " + dir.path().string() + " · 0 without text · 0 to check (lot.json)");
  write_card_batch_summary(Lang::Fr, dir.path(), {cards[2]});
  auto lot = read_file(dir.path() / "lot.json");
  ASSERT_TRUE(lot);
  EXPECT_EQ(*lot, "[\n  {\n    \"erreur\": \"aucune ligne de caractères\",\n    \"image\": \"c.png\",\n    \"texte\": null\n  }\n]\n");
  // A lot.json that cannot be written is named in the summary.
  const std::string failed = write_card_batch_summary(Lang::Fr, dir.path() / "missing", {cards[0]});
  EXPECT_NE(failed.find(" · ! lot.json : "), std::string::npos) << failed;
}

TEST(CardBatchReading, TwoCardsABrokenFileAndACancelledBatch) {
  if (!testing_pages::font_present(testing_pages::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  TempDir dir;
  const testing_pages::DrawnCard card = testing_pages::draw_card({});
  const auto png = testing_pages::card_png(card.page.scan);
  const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
  put(dir.path() / "a.png", bytes);
  put(dir.path() / "a.jpg", bytes);  // the same stem as a.png
  put(dir.path() / "a.txt", card.text);
  put(dir.path() / "meta.json", R"({"nom": 7, "designer": "Brigitte"})");
  put(dir.path() / "broken.png", "not an image");
  const fs::path out = dir.path() / "fontes";
  fs::create_directories(out);
  const std::vector<CardEntry> cards = card_entries(list_card_images(dir.path()));
  TaskProgress progress;
  const std::string summary = run_card_batch(cards, out, VecParams{}, Lang::Fr, 2, progress);
  EXPECT_EQ(progress.done, 3u);
  // The drawn card sets "rs" touching: the cut halves are to check, on both cards.
  EXPECT_EQ(summary, "2 / 3 fontes écrites dans " + out.string() +
                         " · 1 sans texte · 2 à relire (lot.json) · broken.png : format d'image non pris en charge");
  // Both cards of stem "a" have files of their own, and the fonts reopen.
  for (const char* name : {"a.png", "a.jpg"}) {
    EXPECT_TRUE(fs::exists(out / (std::string(name) + ".rapport.json"))) << name;
    auto font = open_project(out / (std::string(name) + ".quillora"), Lang::Fr);
    ASSERT_TRUE(font) << name;
    // The number in "nom" keeps the stem; the text designer is taken.
    EXPECT_EQ(font->info.family, "a");
    EXPECT_EQ(font->info.designer, "Brigitte");
    EXPECT_GT(font->glyphs.size(), 20u);
  }
  EXPECT_FALSE(fs::exists(out / "broken.rapport.json"));
  auto lot = read_file(out / "lot.json");
  ASSERT_TRUE(lot);
  // The reports in folder order: a.jpg, a.png, broken.png.
  const auto first = lot->find("a.jpg\""), second = lot->find("a.png\""), third = lot->find("broken.png");
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(third, std::string::npos);
  // In an English window the decoder words its reason in English.
  TaskProgress english;
  EXPECT_EQ(run_card_batch({cards.back()}, out, VecParams{}, Lang::En, 1, english),
            "0 / 1 fonts written to " + out.string() +
                " · 1 without text · 0 to check (lot.json) · broken.png: unsupported image format");

  // Cancelled before any card: the summary covers the finished cards only.
  TaskProgress cancelled;
  cancelled.cancel = true;
  EXPECT_EQ(run_card_batch(cards, out, VecParams{}, Lang::En, 4, cancelled),
            "0 / 0 fonts written to " + out.string() + " · 0 without text · 0 to check (lot.json)");
}

// A one-line image with its transcription, which the scanned-specimen window
// reads into six glyphs, gives the batch a font of those six glyphs too.
TEST(CardBatchReading, AOneLineImageIsReadAsTheWindowReadsIt) {
  if (!testing_pages::font_present(testing_pages::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  TempDir dir;
  ASSERT_TRUE(specimen_test::write_scan_png(specimen_test::capitals_scan(), dir.path() / "HAMBUR.png"));
  put(dir.path() / "HAMBUR.txt", "HAMBUR\n");
  const fs::path out = dir.path() / "fontes";
  fs::create_directories(out);
  const std::vector<CardEntry> cards = card_entries(list_card_images(dir.path()));
  ASSERT_EQ(cards.size(), 1u);
  TaskProgress progress;
  const std::string summary = run_card_batch(cards, out, VecParams{}, Lang::Fr, 1, progress);
  EXPECT_EQ(summary.rfind("1 / 1 fontes \u00E9crites", 0), 0u) << summary;
  auto font = open_project(out / (cards[0].name + ".quillora"), Lang::Fr);
  ASSERT_TRUE(font) << summary;
  std::string names;
  for (const auto& g : font->glyphs) names += g->name + " ";
  for (const char* name : {"H", "A", "M", "B", "U", "R"})
    EXPECT_NE(names.find(std::string(name) + " "), std::string::npos) << name << " in " << names;
}

class SpecimenWords : public AppFixture {
 protected:
  TempDir dir;
};

TEST_F(SpecimenWords, ABatchThreadEndsWithItsSummaryInTheStatusLine) {
  start_card_batch(s(), dir.path());
  EXPECT_EQ(s().status_text, "Aucune image dans ce dossier");
  EXPECT_FALSE(s().specimen.batch_job);
  put(dir.path() / "cassée.png", "pas une image");
  start_card_batch(s(), dir.path());
  ASSERT_TRUE(s().specimen.batch_job);
  const auto shown = specimen_progress(s());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->label, "Fiches en lot");
  // The window is closed: the summary still arrives.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (s().specimen.batch_job && std::chrono::steady_clock::now() < until) {
    poll_specimen_jobs(s());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(s().specimen.batch_job);
  EXPECT_EQ(s().status_text, "0 / 1 fontes écrites dans " + (dir.path() / "fontes").string() +
                                 " · 1 sans texte · 0 à relire (lot.json) · cassée.png : format d'image non pris en "
                                 "charge");
}

TEST_F(SpecimenWords, ArgumentsFallBackToDefaults) {
  if (!testing_pages::font_present(testing_pages::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  const fs::path image = dir.path() / "a line of capitals.png";
  ASSERT_TRUE(specimen_test::write_scan_png(specimen_test::capitals_scan(), image));
  SpecimenState& sp = s().specimen;
  std::ostringstream err;
  auto say = [&](const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    specimen_console(s(), words, err);
  };
  say(image.string());  // a path of several words
  say("dump");
  EXPECT_EQ(sp.file_name, "a line of capitals.png");
  EXPECT_EQ(sp.marks.size(), 6u);
  EXPECT_EQ(err.str().rfind("spécimen : 6 taches retenues sur 6 ; ", 0), 0u) << err.str();

  say("select none");
  const SpecimenMark& third = sp.marks[2];
  const std::string frame = fmt::format("{} {} {} {}", third.x0, third.y0, third.x1, third.y1);
  say("rect " + frame.substr(0, frame.rfind(' ')) + " add");  // three numbers: nothing
  EXPECT_EQ(sp.signs.size(), 0u);
  say("rect " + frame + " add");
  EXPECT_EQ(sp.signs.size(), 1u);
  say("select");  // rebuilds only
  EXPECT_EQ(sp.signs.size(), 1u);
  say("select all");
  say("small 120");
  EXPECT_EQ(sp.small_percent, 90);
  say("small");
  EXPECT_EQ(sp.small_percent, 0);
  const std::uint8_t threshold = sp.threshold;
  say("threshold 300");
  EXPECT_EQ(sp.threshold, threshold);
  say("threshold 200");
  EXPECT_EQ(sp.threshold, 200);
  EXPECT_EQ(sp.slider_threshold, 200);
  say("text HAM\\nBUR");
  EXPECT_EQ(sp.text, "HAM\nBUR");
  say("metrics off");
  EXPECT_FALSE(sp.apply_metrics);
  say("metrics on");
  EXPECT_TRUE(sp.apply_metrics);
  say("output glyphs");
  EXPECT_EQ(sp.specimen_output, OutputMode::Glyphs);
  say("output ghosts");
  EXPECT_EQ(sp.specimen_output, OutputMode::Ghosts);
  say("output font");
  EXPECT_EQ(sp.specimen_output, OutputMode::NewFont);
  // The report, and one line when it cannot be written.
  say("text HAMBUR");
  say("report " + (dir.path() / "rapport.json").string());
  auto report = read_file(dir.path() / "rapport.json");
  ASSERT_TRUE(report);
  EXPECT_NE(report->find("\"statut\""), std::string::npos);
  err.str("");
  say("report " + (dir.path() / "missing" / "rapport.json").string());
  EXPECT_EQ(err.str().rfind("spécimen : rapport non écrit, ", 0), 0u) << err.str();
  // A batch of a folder without images.
  TempDir empty;
  err.str("");
  say("batch " + empty.path().string());
  EXPECT_EQ(err.str(), fmt::format("spécimen : lot de {} : 0 / 0 fontes écrites dans {} · 0 sans texte · 0 à relire "
                                   "(lot.json)\n",
                                   empty.path().string(), (empty.path() / "fontes").string()));
}

// The dump of the reading speaks the state's language, the kinds of the read
// lines too.
TEST_F(SpecimenWords, TheDumpSpeaksTheRunsLanguage) {
  if (!testing_pages::font_present(testing_pages::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  const fs::path image = dir.path() / "capitales.png";
  ASSERT_TRUE(specimen_test::write_scan_png(specimen_test::capitals_scan(), image));
  struct Case {
    Lang lang;
    const char* first;
    const char* glyphs;
    const char* other;  // a word of the other language
  };
  const Case cases[] = {
      {Lang::Fr, "spécimen : 6 taches retenues sur 6 ; alignement tolérant : ", "\n  glyphes : ", "marks"},
      {Lang::En, "specimen: 6 marks kept out of 6; tolerant alignment: ", "\n  glyphs: ", "taches"},
  };
  for (const Case& c : cases) {
    s().lang = c.lang;
    std::ostringstream err;
    for (const std::string& line : {image.string(), std::string("text HAMBUR"), std::string("dump")}) {
      std::vector<std::string> words;
      std::istringstream in(line);
      for (std::string w; in >> w;) words.push_back(w);
      specimen_console(s(), words, err);
    }
    const std::string text = err.str();
    EXPECT_EQ(text.rfind(c.first, 0), 0u) << text;
    EXPECT_NE(text.find(c.glyphs), std::string::npos) << text;
    EXPECT_EQ(text.find(c.other), std::string::npos) << text;
  }
  const std::tuple<SpecimenLineKind, const char*, const char*> kinds[] = {
      {SpecimenLineKind::Capitals, "capitales", "capitals"},
      {SpecimenLineKind::Lowercase, "minuscules", "lower case"},
      {SpecimenLineKind::FiguresAndSigns, "chiffres et signes", "figures and signs"},
      {SpecimenLineKind::Transcribed, "transcrit", "transcribed"},
      {SpecimenLineKind::Other, "autre", "other"}};
  for (const auto& [kind, fr, en] : kinds) {
    EXPECT_EQ(specimen_line_kind_text(kind, Lang::Fr), fr);
    EXPECT_EQ(specimen_line_kind_text(kind, Lang::En), en);
  }
}

// The card image opened in the window, its band found and its text read
// from a file, as a person does with the console's words.
void open_band(AppState& state, const fs::path& dir, const std::vector<std::uint8_t>& png,
               const std::string& transcription, std::ostream& err) {
  const fs::path image = dir / "fiche.png", text = dir / "fiche.txt";
  put(image, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  put(text, transcription);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{image.string()}, {"band"}, {"textfile", text.string()}})
    specimen_console(state, words, err);
}

// The glyph names of a reading, sorted.
std::vector<std::string> names_of_reading(const SpecimenReading& reading) {
  std::vector<std::string> names;
  for (const SpecimenLine& line : reading.lines)
    for (const SignName& n : line.named) names.push_back(n.glyph);
  std::sort(names.begin(), names.end());
  return names;
}

// The window reads a card's band as the card reader does: the same signs
// named by the same names (the middle dot inside its line included, which
// the window used to set aside as a speck of the page), and the same glyphs
// to check, those the batch lists from their outlines included (a shape the
// threshold decided: the italic's tight joins).
TEST_F(SpecimenWords, TheBandIsNamedAndJudgedAsTheCardReaderDoes) {
  using namespace testing_pages;
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  for (const char* face : {kDejaVuSans, kNotoSansItalic}) {
    if (!font_present(face)) continue;
    SCOPED_TRACE(face);
    const auto card = print_card_front(face, 300);
    ASSERT_TRUE(card);
    const std::vector<std::uint8_t> png = card_png(card->scan);
    auto batch = read_specimen_card(png, card->transcription, CardMetadata{"Sans", "", "", "", ""}, VecParams{}, {}, Lang::Fr);
    ASSERT_TRUE(batch) << batch.error().detail;
    const SpecimenJudgement batch_judgement = judge_specimen_reading(batch->reading, &batch->vectorised);
    std::ostringstream err;
    open_band(s(), dir.path(), png, card->transcription, err);
    SpecimenState& sp = s().specimen;
    ASSERT_TRUE(sp.band_marks) << err.str();
    const std::vector<std::string> window = names_of_reading(naming_lines(sp.signs, *current_naming(sp)));
    EXPECT_EQ(window, names_of_reading(batch->reading));
    EXPECT_TRUE(std::binary_search(window.begin(), window.end(), "periodcentered"));
    const SpecimenJudgement& judged = current_judgement(sp);
    EXPECT_EQ(judged.status, batch_judgement.status);
    std::vector<std::string> listed = judged.to_check, batch_listed = batch_judgement.to_check;
    std::sort(listed.begin(), listed.end());
    std::sort(batch_listed.begin(), batch_listed.end());
    EXPECT_EQ(listed, batch_listed);
    // Marks cut again at a threshold of the slider are the page's: its specks
    // are set aside again.
    specimen_console(s(), {"threshold", std::to_string(sp.threshold)}, err);
    EXPECT_FALSE(sp.band_marks);
  }
}

// The judgement of a naming is made on glyphs traced with the window's
// vector settings: when they change, the names stand and the judgement is
// made again, as the batch judges with the same settings (strokes thinned
// to nothing are listed to check).
TEST_F(SpecimenWords, TheJudgementFollowsTheVectorSettings) {
  using namespace testing_pages;
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans missing";
  const auto card = print_card_front(kDejaVuSans, 150);
  ASSERT_TRUE(card);
  const std::vector<std::uint8_t> png = card_png(card->scan);
  std::ostringstream err;
  open_band(s(), dir.path(), png, card->transcription, err);
  SpecimenState& sp = s().specimen;
  const std::vector<std::string> before = current_judgement(sp).to_check;
  const std::vector<std::string> names = names_of_reading(naming_lines(sp.signs, *current_naming(sp)));
  specimen_console(s(), {"ink", "-9"}, err);
  ASSERT_EQ(sp.vector_settings.ink, -4.0);
  EXPECT_TRUE(naming_is_current(sp));
  EXPECT_FALSE(judgement_is_current(sp));
  const SpecimenJudgement thinned = current_judgement(sp);
  EXPECT_TRUE(judgement_is_current(sp));
  EXPECT_EQ(names_of_reading(naming_lines(sp.signs, *current_naming(sp))), names);
  EXPECT_GT(thinned.to_check.size(), before.size());
  auto batch = read_specimen_card(png, card->transcription, CardMetadata{"Sans", "", "", "", ""}, sp.vector_settings,
                                  {}, Lang::Fr);
  ASSERT_TRUE(batch) << batch.error().detail;
  std::vector<std::string> listed = thinned.to_check,
                           batch_listed = judge_specimen_reading(batch->reading, &batch->vectorised).to_check;
  std::sort(listed.begin(), listed.end());
  std::sort(batch_listed.begin(), batch_listed.end());
  EXPECT_EQ(listed, batch_listed);
}

// A hairline thinner than a pixel that the threshold leaves as a chain of
// pixels touching at their corners, its grey beside them: the window's
// marks of a page (as it opens the image, and at a threshold set by hand)
// join it as the card reader does on a page without a band, so that it
// traces as one loop, not one square a pixel.
TEST(SpecimenPageMarks, AHairlineOfCornersIsOneLoop) {
  // A diamond drawn as such a hairline: the loop of a thin script letter.
  GreyScan page{std::vector<std::uint8_t>(80 * 80, 255), 80, 80, false};
  auto at = [&](std::uint32_t x, std::uint32_t y) -> std::uint8_t& { return page.pixels[std::size_t(y) * 80 + x]; };
  for (std::uint32_t i = 0; i < 20; ++i)
    for (auto [x, y] : {std::pair{40 + i, 20 + i}, {60 - i, 40 + i}, {40 - i, 60 - i}, {20 + i, 40 - i}}) at(x, y) = 0;
  for (std::uint32_t y = 20; y <= 60; ++y)
    for (std::uint32_t x = 20; x <= 60; ++x)
      if (at(x, y) == 0 && at(x + 1, y) == 255) at(x + 1, y) = 200;
  for (std::uint8_t threshold : {std::uint8_t(0), std::uint8_t(100)}) {
    const std::vector<SpecimenMark> marks = specimen_page_marks(page, threshold);
    ASSERT_EQ(marks.size(), 1u) << int(threshold);
    // The loop and its counter.
    EXPECT_EQ(trace_outlines(prepare_mark_bitmap(marks[0], VecParams{})).size(), 2u) << int(threshold);
  }
}

}  // namespace
}  // namespace quillora
