// What the window shows of counts and masters, in both languages: large
// counts grouped by thousands in the Font view, and a master named whole in the
// combos that choose it (never cut to "Master: Regula").
#include <gtest/gtest.h>

#include <filesystem>

#include "gui_harness.h"

using namespace quillora;

namespace {

struct RunLanguage {
  const char* lang;
  const char* summary;   // the Font view's summary line, as the survey names it
  const char* all_row;   // the Categories row of every glyph
  const char* text_tool; // the Board's text tool on the rail
  const char* board_master;
};

const RunLanguage kLanguages[] = {
    {"en_US.UTF-8", "\u201C6,253\u00a0glyphs · 63\u00a0empty · 1\u00a0master · UPM\u00a02048\u201D", "\u201CAll 6,253\u201D", "Text (T)",
     "\u201CMaster: LightCondensed\u201D"},
    {"fr_FR.UTF-8", "« 6\u00a0253\u00a0glyphes · 63\u00a0vides · 1\u00a0master · UPM\u00a02048 »", "« Tous 6\u00a0253 »",
     "Texte (T)", "« Master\u00a0: LightCondensed »"},
};

// The survey line of the control whose text starts with `label`, empty when absent.
std::string survey_line(const std::string& err, const std::string& label) {
  const auto at = err.find(label);
  if (at == std::string::npos) return {};
  const auto start = err.rfind('\n', at) + 1;
  return err.substr(start, err.find('\n', at) - start);
}

}  // namespace

TEST_F(GuiRun, FontViewCountsAreGroupedByThousands) {
  NEEDS_XVFB();
  const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  for (const RunLanguage& l : kLanguages) {
    GuiRunOptions o;
    o.lang = l.lang;
    const auto r = run({font.string(), "--view=font", script("waitfor \"*6?253*\"\naction a11y\n"),
                        std::string("--screenshot=font-") + l.lang + ".png"},
                       o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(l.summary), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(l.all_row), std::string::npos) << r.err;
    // No count of the view is left ungrouped.
    EXPECT_EQ(r.err.find("6253"), std::string::npos) << r.err;
  }
}

TEST_F(GuiRun, MasterCombosShowTheWholeName) {
  NEEDS_XVFB();
  const std::string font = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans.designspace";
  for (const RunLanguage& l : kLanguages) {
    GuiRunOptions o;
    o.lang = l.lang;
    // The Board's text tool names the master in its combo.
    const auto board = run({font,
                            script(std::string("action view board\nwaitfor \"") + l.text_tool + "\"\nclick \"" +
                                   l.text_tool + "\"\nwaitfor \"Master*LightCondensed\"\naction a11y\n"),
                            std::string("--screenshot=board-") + l.lang + ".png"},
                           o);
    ASSERT_EQ(board.exit_code, 0) << board.err;
    const std::string line = survey_line(board.err, l.board_master);
    ASSERT_FALSE(line.empty()) << board.err;
    EXPECT_EQ(line.find(run_words(l.lang).cut), std::string::npos) << line;
    EXPECT_EQ(board.err.find("m01"), std::string::npos) << board.err;
  }
  // The Collisions view's combo beside its "Master" label shows the name alone.
  GuiRunOptions english;
  english.lang = "en_US.UTF-8";
  const auto collisions = run({font, "--view=collisions",
                               script("waitfor \"*pairs scanned*\" 20000\naction a11y\n"),
                               "--screenshot=collisions.png"},
                              english);
  ASSERT_EQ(collisions.exit_code, 0) << collisions.err;
  const std::string line = survey_line(collisions.err, "\u201CLightCondensed\u201D");
  ASSERT_FALSE(line.empty()) << collisions.err;
  EXPECT_EQ(line.find("[cut]"), std::string::npos) << line;
}
