// The command console's executor: its log, its help, one undo step per
// command that changed the font, and the batch state kept between commands.
#include <gtest/gtest.h>

#include "app/scripts/console.h"
#include "app/shell/documents.h"
#include "app/shell/undo.h"
#include "core/model/glyph_set.h"
#include "../app/app_fixture.h"

namespace quillora {
namespace {

class Console : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    make_active_document(s(), drawn_font(3), std::nullopt);
  }
  std::vector<ConsoleLine>& log() { return s().scripts.console_log; }
  std::size_t nodes_of(const std::string& glyph) {
    const Font& f = *doc(s()).font;
    return f.glyphs[*glyph_index(f, glyph)]->layers.at(f.masters[0].id).contours[0].nodes.size();
  }
};

TEST_F(Console, BlanksDoNothingAndTheHelpWordsListTheCommandsWithoutAStep) {
  run_console_command(s(), " \t ");
  EXPECT_TRUE(log().empty());
  for (const auto& [word, echo] : {std::pair{"?", "> ?"}, {"help", "> help"}, {" aide ", "> aide"}}) {
    log().clear();
    run_console_command(s(), word);
    ASSERT_EQ(log().size(), 7u) << word;
    EXPECT_EQ(log()[0].text, echo);
    EXPECT_EQ(log()[1].text, "select all | upper | lower | digits | noms…   master id|nom");
  }
  EXPECT_TRUE(doc(s()).undo.empty());
  EXPECT_FALSE(doc(s()).modified);
  // In English the arguments are named in English: no French word is left.
  s().lang = Lang::En;
  log().clear();
  run_console_command(s(), "help");
  ASSERT_EQ(log().size(), 7u);
  EXPECT_EQ(log()[1].text, "select all | upper | lower | digits | names…   master id|name");
  for (const ConsoleLine& line : log())
    for (const char* french : {"nom", "hauteur", "valeur", "seuil", "blanc", "profondeur"})
      EXPECT_EQ(line.text.find(french), std::string::npos) << line.text;
  s().lang = Lang::Fr;
  // HELP in capitals is no help word: the batch language answers it.
  log().clear();
  run_console_command(s(), "HELP");
  ASSERT_EQ(log().size(), 2u);
  EXPECT_TRUE(log()[1].is_error);
  EXPECT_EQ(log()[1].text.rfind("! ", 0), 0u);
}

TEST_F(Console, ACommandIsOneStepAndAFailureKeepsBothHistories) {
  run_console_command(s(), "round 12");
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(log()[0].text, "> round 12");
  EXPECT_FALSE(log()[1].is_error);
  ASSERT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_GT(nodes_of("g0"), 4u);
  undo_command(s());
  EXPECT_EQ(nodes_of("g0"), 4u);
  ASSERT_EQ(doc(s()).redo.size(), 1u);
  // A failing command and one that changes nothing leave undo and redo alone.
  for (const char* line : {"bogus", "round -5", "select g1"}) {
    run_console_command(s(), line);
    EXPECT_TRUE(doc(s()).undo.empty()) << line;
    EXPECT_EQ(doc(s()).redo.size(), 1u) << line;
  }
  EXPECT_TRUE(log()[3].is_error);
  EXPECT_EQ(log()[3].text.rfind("! ", 0), 0u);
}

TEST_F(Console, TheSelectionCarriesOverToTheNextCommands) {
  run_console_command(s(), "select g1");
  run_console_command(s(), "round 12");
  EXPECT_EQ(nodes_of("g0"), 4u);
  EXPECT_GT(nodes_of("g1"), 4u);
  EXPECT_EQ(nodes_of("g2"), 4u);
  EXPECT_EQ(s().scripts.console_batch.selection, std::vector<std::string>{"g1"});
}

TEST_F(Console, TheLogDropsItsHundredOldestLinesPastFourHundred) {
  for (int i = 0; i < 401; ++i) log().push_back({false, std::to_string(i)});
  run_console_command(s(), "select all");
  ASSERT_EQ(log().size(), 303u);
  EXPECT_EQ(log().front().text, "100");
  EXPECT_EQ(log()[301].text, "> select all");
}

}  // namespace
}  // namespace quillora
