// The scenario word that makes the specimen card and page of the open font
// in the window, writing their PDF files.
#include <fstream>

#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

namespace {

using SpecimenRun = GuiRun;

TEST_F(SpecimenRun, CardAndPageOfALatinUfo) {
  NEEDS_XVFB();
  const std::string ufo =
      (std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSansLightCondensed.ufo").string();
  const auto out = dir.path() / "cards";
  // Made before the run, since both card actions in the script are given this folder as their
  // destination.
  std::filesystem::create_directories(out);
  const auto r = run({ufo,
                      script("action card a5 " + out.string() + "\naction card page " + out.string() +
                             "\naction view poster\nwaitidle\n"),
                      "--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Each line is searched for on its own, so their order is not checked; the text stops at the
  // comma after the size, leaving the rest of the line free to vary.
  for (const char* line : {"affiche « MutatorSans LightCondensed — fiche recto » 210×148 mm, ",
                           "affiche « MutatorSans LightCondensed — fiche verso » 210×148 mm, ",
                           "affiche « Spécimen MutatorSans » 210×297 mm, "})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  // Sizes in PDF points, 72 to the inch of 25.4 mm: 210 mm gives 210 × 72 / 25.4 = 595.276, 148 mm
  // gives 419.528 and 297 mm gives 841.89.
  const std::pair<const char*, const char*> pages[] = {
      {"recto.pdf", "595.276 x 419.528"}, {"verso.pdf", "595.276 x 419.528"}, {"page.pdf", "595.276 x 841.89"}};
  for (const auto& [file, size] : pages) {
    std::ifstream in(out / file, std::ios::binary);
    // Filled with zero bytes, so a missing or empty file fails the comparison below.
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-") << file;
    // This check and the next run only where their tool is found; the signature test above needs
    // neither.
    if (auto qpdf = find_program("qpdf")) {
      auto done = run_process({qpdf->string(), {"--check", (out / file).string()}, {}, std::chrono::seconds(60), {}});
      ASSERT_TRUE(done);
      EXPECT_TRUE(done->succeeded()) << file << ": " << done->out << done->err;
    }
    if (auto pdfinfo = find_program("pdfinfo")) {
      auto done = run_process({pdfinfo->string(), {(out / file).string()}, {}, std::chrono::seconds(60), {}});
      ASSERT_TRUE(done);
      EXPECT_NE(done->out.find(std::string("Page size:       ") + size + " pts"), std::string::npos)
          << file << ": " << done->out;
    }
  }
}

}  // namespace
