// The scanned-specimen window as a user meets it, through the `specimen`
// scenario words: a line of capitals read, its transcription typed, marks
// framed, glyphs created; and a folder of cards read as a batch.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "../specimen/specimen_fixtures.h"
#include "cardreader/card_page.h"
#include "cardreader/printed_card.h"
#include "gui_harness.h"
#include "platform/files.h"
#include "core/project/project_file.h"
#include "core/scan/ink_segment.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The runs open the Mutator Sans master; the specimens are drawn in DejaVu Sans.
class ScannedSpecimenRun : public GuiRun {
 protected:
  const std::string font = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo";
  bool drawable() const { return testing_pages::font_present(testing_pages::kDejaVuSans); }
};

TEST_F(ScannedSpecimenRun, ReadFrameAndCreateGlyphsInBothLanguages) {
  NEEDS_XVFB();
  if (!drawable()) GTEST_SKIP() << "DejaVu Sans missing";
  const GreyScan scan = specimen_test::capitals_scan();
  const fs::path image = dir.path() / "capitales.png";
  ASSERT_TRUE(specimen_test::write_scan_png(scan, image));
  // A frame around the first two marks.
  const std::vector<InkMark> marks = segment_marks(scan, otsu_threshold(scan));
  ASSERT_EQ(marks.size(), 6u);
  const std::string two = fmt::format("{} {} {} {}", marks[0].x0, marks[0].y0, marks[1].x1, marks[1].y1);
  fs::create_directories(fs::current_path() / "specimen");
  for (const char* lang : {"fr_FR.UTF-8", "en_US.UTF-8"}) {
    const fs::path shot = fs::current_path() / "specimen" / (std::string(lang).substr(0, 2) + "-window.png");
    fs::remove(shot);
    const auto r = run({font,
                        script("waitidle\naction specimen " + image.string() +
                               "\nwaitidle\naction specimen text HAMBUR\naction specimen dump\naction specimen rect " +
                               two + "\naction specimen dump\nwaitidle\naction a11y\nwaitidle\naction shot " + shot.string() +
                               "\nwaitidle\naction specimen rect 0 0 900 220 add\naction specimen dump\n"
                               "action specimen output glyphs\naction specimen apply\nwaitidle\n"),
                        "--screenshot=end.png", "--dump"},
                       GuiRunOptions{.lang = lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const bool en = std::string(lang).rfind("en", 0) == 0;
    const std::string six = en ? "specimen: 6 marks kept out of 6; " : "spécimen : 6 taches retenues sur 6 ; ";
    const std::size_t first = r.err.find(six);
    ASSERT_NE(first, std::string::npos) << r.err;
    // The frame keeps two marks; adding the whole line brings back the six.
    const std::size_t framed =
        r.err.find(en ? "specimen: 2 marks kept out of 6; " : "spécimen : 2 taches retenues sur 6 ; ", first);
    ASSERT_NE(framed, std::string::npos) << r.err;
    // One line of the text is one line, not "1 lines".
    EXPECT_NE(r.err.find(en ? "; 2 units matched; 1 line\n" : " ; 2 unités associées ; 1 ligne\n", framed), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(six, framed), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(en ? "spécimen" : "specimen:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(en ? "specimen: 6 glyphs made in " : "spécimen : 6 glyphes créés en "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string(", 0") + run_words(lang).unnamed + ","), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(shot));
    // Created: the window closed, the glyphs written in the current master.
    EXPECT_NE(r.out.find(report_text(lang, "spécimen fenêtre fermée, 6 taches, 6 retenues, 6 signes, seuil ",
                                     "specimen window closed, 6 marks, 6 kept, 6 signs, threshold ")),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(report_text(lang, "sortie glyphes", "output glyphs")), std::string::npos) << r.out;
    EXPECT_EQ(fake_calls().find("zenity"), std::string::npos);
  }
}

TEST_F(ScannedSpecimenRun, BatchOfTwoCardsAndABrokenFile) {
  NEEDS_XVFB();
  if (!drawable()) GTEST_SKIP() << "DejaVu Sans missing";
  const fs::path folder = dir.path() / "fiches";
  fs::create_directories(folder);
  const testing_pages::DrawnCard card = testing_pages::draw_card({});
  const auto png = testing_pages::card_png(card.page.scan);
  for (const char* name : {"une.png", "deux.png"})
    ASSERT_TRUE(write_file_safely(folder / name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
  ASSERT_TRUE(write_file_safely(folder / "transcription.txt", card.text));
  ASSERT_TRUE(write_file_safely(folder / "cassée.png", "pas une image"));
  const auto r = run({font, script("waitidle\naction specimen batch " + folder.string() + "\nwaitidle\n"),
                      "--screenshot=end.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path out = folder / "fontes";
  EXPECT_NE(r.err.find(fmt::format("spécimen : lot de {} : 2 / 3 fontes écrites dans {} · 0 sans texte · ",
                                   folder.string(), out.string())),
            std::string::npos)
      << r.err;
  for (const char* name : {"une", "deux"}) {
    auto font = open_project(out / (std::string(name) + ".quillora"), Lang::Fr);
    ASSERT_TRUE(font) << name;
    EXPECT_EQ(font->info.family, name);
    EXPECT_TRUE(fs::exists(out / (std::string(name) + ".rapport.json")));
  }
  EXPECT_TRUE(fs::exists(out / "lot.json"));
  EXPECT_NE(r.out.find("ligne d'état : 2 / 3 fontes écrites dans "), std::string::npos) << r.out;
}

// In English the decoder's reason for a file it cannot read is English too:
// the scripted batch reads the cards on the window's thread, and a scripted
// command words its messages as the window does.
TEST_F(ScannedSpecimenRun, BatchSpeaksTheInterfaceLanguage) {
  NEEDS_XVFB();
  const fs::path folder = dir.path() / "cards";
  fs::create_directories(folder);
  ASSERT_TRUE(write_file_safely(folder / "broken.png", "not an image"));
  GuiRunOptions english;
  english.lang = "en_US.UTF-8";
  const auto r = run({font, script("waitidle\naction specimen batch " + folder.string() + "\nwaitidle\n"), "--screenshot=end.png",
                      "--dump"},
                     english);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("broken.png: unsupported image format"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("non pris en charge"), std::string::npos) << r.err;
}

// A card the program printed, opened in the window: the window starts from
// the card reader's reading of it, its band of large characters without the
// heading or the caption of its table, so that with its transcription and no
// button pressed it names every glyph as the batch does. A bold monospaced
// face, whose caption's marks once made the lowercase line "capitals only".
TEST_F(ScannedSpecimenRun, ACardOpensWithTheBatchsReadingOfIt) {
  NEEDS_XVFB();
  const char* face = "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf";
  if (!testing_pages::font_present(face)) GTEST_SKIP() << face << " missing";
  const auto card = testing_pages::print_card_front(face, 300);
  ASSERT_TRUE(card);
  const std::vector<std::uint8_t> png = testing_pages::card_png(card->scan);
  const fs::path image = dir.path() / "fiche.png", text = dir.path() / "fiche.txt";
  ASSERT_TRUE(write_file_safely(image, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
  ASSERT_TRUE(write_file_safely(text, card->transcription));
  auto batch = read_specimen_card(png, card->transcription, CardMetadata{"Mono", "", "", "", ""}, VecParams{}, {}, Lang::En);
  ASSERT_TRUE(batch.ok());
  std::string glyphs;
  std::size_t named = 0;
  for (const SpecimenLine& line : batch->reading.lines)
    for (const SignName& n : line.named) glyphs += (glyphs.empty() ? "" : " ") + n.glyph, ++named;
  ASSERT_GT(named, 100u);
  fs::create_directories(fs::current_path() / "specimen");
  const fs::path shot = fs::current_path() / "specimen" / "card-opened.png";
  fs::remove(shot);
  const auto r = run({font,
                      script("waitidle\naction specimen " + image.string() + "\nwaitidle\naction specimen textfile " +
                             text.string() + "\nwaitidle\naction specimen dump\naction shot " + shot.string() +
                             "\nwaitidle\n"),
                      "--screenshot=end.png", "--dump"},
                     GuiRunOptions{.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find(fmt::format("tolerant alignment: {} signs named, ", named)), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  glyphs: " + glyphs + "\n"), std::string::npos) << glyphs << "\n" << r.err;
  EXPECT_EQ(r.err.find("large line not transcribed"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
}  // namespace quillora
