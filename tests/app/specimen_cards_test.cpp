// The specimen card and page made from the application: the pages join the
// font's posters in one undo step and go to PDF files when a folder is
// given; a font that does not compile, or a folder that cannot be written,
// is said on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/services/preview_build.h"
#include "app/services/specimen_cards.h"
#include "app/shell/undo.h"
#include "app_fixture.h"
#include "core/model/font.h"
#include "platform/files.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

using SpecimenCards = AppFixture;

// Drives make_specimen against the fixture's session and compares the posters added to the active
// font, the files in a temporary folder and the captured messages. Each test installs its own
// document with make_active_document first, since the posters land in that document's font.
// Standard error is captured around the calls whose wording is checked, and each capture is read
// before the next one starts. The success case makes a card, then a page, on one document, so its
// undo calls take them back in reverse order.
TEST_F(SpecimenCards, CardPagesJoinThePostersInOneStepAndTheFolder) {
  make_active_document(s(), drawn_font(3), std::nullopt);
  const std::size_t before = doc(s()).font->posters.size();
  TempDir dir;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(make_specimen(s(), SpecimenKind::CardA5, dir.path().string()));
  const std::string err = testing::internal::GetCapturedStderr();
  // This has to stop the test on failure, because the loop below indexes posters[before], the
  // first page the card added.
  ASSERT_EQ(doc(s()).font->posters.size(), before + 2) << err;
  EXPECT_TRUE(std::regex_search(err, std::regex("affiche « Essai .* — fiche (recto|verso) » 210×148 mm, \\d+ éléments\n"
                                                "affiche « Essai .* — fiche verso » 210×148 mm, \\d+ éléments\n")))
      << err;
  for (const char* file : {"recto.pdf", "verso.pdf", "transcription.txt"})
    EXPECT_TRUE(fs::exists(dir.path() / file)) << file;
  // The exact count catches a stray fourth file, which the existence checks above would miss.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
  // The transcription is the character set the front printed, one row a line.
  const auto text = read_file(dir.path() / "transcription.txt");
  ASSERT_TRUE(text);
  bool printed = false;
  // The frame is found by its content, so the order of the front's items does not matter here. The
  // file ends with a newline that the frame's text lacks, and empty frames are skipped so that a
  // lone newline cannot match.
  for (const PosterItem& item : doc(s()).font->posters[before].items)
    if (const auto* frame = std::get_if<TextFrame>(&item); frame && !frame->text.empty() && *text == frame->text + "\n")
      printed = true;
  EXPECT_TRUE(printed) << *text;

  // The page writes its alphabets block beside its PDF, as the card does.
  TempDir page_dir;
  ASSERT_TRUE(make_specimen(s(), SpecimenKind::Page, page_dir.path().string()));
  EXPECT_EQ(doc(s()).font->posters.size(), before + 3);
  EXPECT_EQ(doc(s()).font->posters.back().height, 297);
  for (const char* file : {"page.pdf", "transcription.txt"})
    EXPECT_TRUE(fs::exists(page_dir.path() / file)) << file;
  const auto page_text = read_file(page_dir.path() / "transcription.txt");
  ASSERT_TRUE(page_text);
  // Unlike the card's check, this one depends on order: the alphabets block must stay the page's
  // third item.
  const auto* alphabets = std::get_if<TextFrame>(&doc(s()).font->posters.back().items[2]);
  ASSERT_TRUE(alphabets);
  EXPECT_EQ(*page_text, alphabets->text + "\n");
  ASSERT_TRUE(undo(s()));
  EXPECT_EQ(doc(s()).font->posters.size(), before + 2);
  ASSERT_TRUE(undo(s()));
  EXPECT_EQ(doc(s()).font->posters.size(), before) << "the two card pages are one step";
}

TEST_F(SpecimenCards, AFontThatDoesNotCompileMakesNoPage) {
  make_active_document(s(), drawn_font(2), std::nullopt);
  // A builder that fails at once stands in for the real compile, so no broken font is needed. Its
  // own message does not appear in the expected text.
  start_preview_build(s(), [](const Font&, const std::atomic<bool>&, Lang) -> PreviewBuildMessage { return fail("cassé"); });
  const std::size_t before = doc(s()).font->posters.size();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(make_specimen(s(), SpecimenKind::CardA4, std::nullopt));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "fiche : la fonte ne compile pas\n");
  EXPECT_EQ(doc(s()).font->posters.size(), before);
  s().lang = Lang::En;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(make_specimen(s(), SpecimenKind::CardA4, std::nullopt));
  // The unknown size yields only the usage line, so a bad word is refused without a second
  // complaint about the font.
  card_command(s(), {"a3"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "card: the font does not compile\ncard: a5, a4 or page expected\n");
}

TEST_F(SpecimenCards, AFolderThatCannotBeWrittenIsSaid) {
  make_active_document(s(), drawn_font(2), std::nullopt);
  TempDir dir;
  // The parent exists but this folder is never created, so opening a file inside it fails without
  // relying on permissions.
  const fs::path missing = dir.path() / "absent";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(make_specimen(s(), SpecimenKind::Page, missing.string()));
  const std::string err = testing::internal::GetCapturedStderr();
  // The match stops at the colon because the system's reason after it varies.
  EXPECT_NE(err.find("fiche : échec d'écriture " + (missing / "page.pdf").string() + " : "), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(missing));
  s().lang = Lang::En;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(make_specimen(s(), SpecimenKind::CardA5, missing.string()));
  const std::string english = testing::internal::GetCapturedStderr();
  EXPECT_NE(english.find("poster \u201C"), std::string::npos) << english;
  EXPECT_NE(english.find("card: could not write " + (missing / "recto.pdf").string() + ": "), std::string::npos)
      << english;
}

}  // namespace
}  // namespace quillora
