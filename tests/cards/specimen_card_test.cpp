// The whole card: both pages from one context, the scale of the large card,
// and the writing of a page to its own PDF file with its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cards/card_fixtures.h"
#include "core/specimen/specimen_card.h"
#include "test_support.h"

namespace quillora {
namespace {

using namespace card_test;
namespace fs = std::filesystem;

CardFacts card_facts() {
  CardFacts facts = alpha_facts();
  facts.master_id = "m02";
  facts.location = {{"wdth", 100.0f}, {"wght", 700.0f}};
  return facts;
}

TEST(SpecimenCard, FrontThenBackForBothFormats) {
  FakeFont font = fake_font();
  struct Case {
    bool large;
    double width, height, margin;
    const char* first_caption;
  };
  const Case cases[] = {{false, 210, 148, 10, "6 pt   leading 8 pt"},
                        {true, 297, 210, 10 * kLargeCardScale, "8 pt   leading 10.5 pt"}};
  for (const Case& c : cases) {
    const auto pages = build_specimen_card(card_facts(), font.ops, c.large);
    EXPECT_EQ(pages[0].name, "Alpha Bold — card front");
    EXPECT_EQ(pages[1].name, "Alpha Bold — card back");
    for (const Poster& page : pages) {
      EXPECT_EQ(page.width, c.width) << page.name;
      EXPECT_EQ(page.height, c.height) << page.name;
      EXPECT_NEAR(page.margins[0], c.margin, 1e-12) << page.name;
      EXPECT_EQ(page.grid.columns, 12u) << page.name;
      for (const TextFrame& f : frames_of(page)) {
        EXPECT_EQ(f.master, "m02");
        EXPECT_EQ(f.vars, card_facts().location);
      }
    }
    EXPECT_EQ(frames_of(pages[1])[0].text, c.first_caption);
  }
  // The same pages as the builders give from a context made by hand.
  const CardContext context = card_context_for(font.ops, card_facts());
  EXPECT_EQ(item_list(build_specimen_card(card_facts(), font.ops, false)[1]), item_list(build_card_back(context, false)));
}

TEST(SpecimenCard, PdfIsWrittenWholeOrNotAtAll) {
  FakeFont font = fake_font();
  const Poster front = build_specimen_card(card_facts(), font.ops, false)[0];
  TempDir dir;
  const fs::path target = dir.path() / "recto.pdf";
  ASSERT_TRUE(write_specimen_pdf(front, font.ops, target, Lang::Fr));
  std::ifstream in(target, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  struct Case {
    const char* name;
    fs::path path;
  };
  fs::create_directory(dir.path() / "taken.pdf");
  const Case failures[] = {{"missing folder", dir.path() / "absent" / "verso.pdf"},
                           {"a folder in the way", dir.path() / "taken.pdf"}};
  for (const Case& c : failures) {
    for (const Lang lang : {Lang::Fr, Lang::En}) {
      const auto written = write_specimen_pdf(front, font.ops, c.path, lang);
      ASSERT_FALSE(written) << c.name;
      const std::string prefix = (lang == Lang::Fr ? "fiche : échec d'écriture " : "card: could not write ") +
                                 c.path.string() + (lang == Lang::Fr ? " : " : ": ");
      EXPECT_EQ(written.error().rfind(prefix, 0), 0u) << written.error();
      EXPECT_GT(written.error().size(), prefix.size()) << c.name << ": the reason is given";
    }
  }
  EXPECT_FALSE(fs::exists(dir.path() / "absent"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken.pdf"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << "no sibling left";
}

}  // namespace
}  // namespace quillora
