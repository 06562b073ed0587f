// The Poster and Board views' dock tabs in the real window: the Page tab's
// canon and poster copy exported through the Export tab, the Board tab's
// staff and whole-board PDF, and a selection copied to the clipboard as PNG.
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "gui_harness.h"
#include "platform/files.h"
#include "platform/process.h"
#include "core/scan/scan_image.h"

using namespace quillora;

namespace {

const std::string kDockMutator = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo";

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class DockTabsRun : public GuiRun {
 protected:
  GuiOutcome english(const std::string& view, const std::string& steps, const std::vector<std::string>& wrapper = {}) {
    std::filesystem::create_directories(saved());
    EnvVar save_dir("QUILLORA_SCRIPT_SAVE_DIR", saved().c_str());
    GuiRunOptions o;
    o.lang = "en_US.UTF-8";
    o.time_limit = std::chrono::seconds(240);
    o.wrapper = wrapper;
    return run({kDockMutator, "--view=" + view, script(steps), "--screenshot=end.png", "--dump"}, o);
  }
  std::filesystem::path saved() const { return dir.path() / "saved"; }
};

TEST_F(DockTabsRun, PageCanonThenTheCopyExportedAsSvg) {
  NEEDS_XVFB();
  const auto r = english("poster",
                         "waitgone \"Building the font…\" 90\n"
                         "click \"Page\"\nwaitidle\n"
                         "click \"Van de Graaf canon\"\nwaitidle\n"
                         "click \"Duplicate poster\"\nwaitidle\n"
                         "click \"Export\"\nwaitidle\n"
                         "click \"Export poster…\"\nwaitidle\n"
                         "click \"SVG\"\n"
                         "waitfor \"SVG written*\" 90\n"
                         "action a11y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("poster 2/2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("margins 33,46.67,66,23.33"), std::string::npos) << r.out;
  std::smatch proposed;
  ASSERT_TRUE(std::regex_search(r.err, proposed, std::regex("save as \u201C(.* \\(copy\\)\\.svg)\u201D → (.*)\n")))
      << r.err;
  EXPECT_EQ(std::filesystem::path(proposed[2].str()), saved() / proposed[1].str());
  EXPECT_NE(file_text(saved() / proposed[1].str()).find("<svg"), std::string::npos);
  EXPECT_NE(r.err.find(" 0 unnamed"), std::string::npos) << r.err;
}

TEST_F(DockTabsRun, StaffFromMasterThenTheWholeBoardAsPdf) {
  NEEDS_XVFB();
  const auto r = english("board",
                         "waitidle\n"
                         "click \"Board\"\nwaitidle\n"
                         "click \"Staff from master\"\nwaitidle\n"
                         // The lower Export tab shows the whole board's buttons below the selection's.
                         "click \"Export\"\nwaitidle\n"
                         "click \"PDF\"\nwaitidle\n"
                         "action a11y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("save as \u201CBoard 1.pdf\u201D"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("\nitem 0 Staff"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("board export: PDF written"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(" 0 unnamed"), std::string::npos) << r.err;
  const std::string pdf = file_text(saved() / "Board 1.pdf");
  ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
  // 1,000 units of staff are 100 mm, with 10 mm on either side.
  const std::size_t box = pdf.find("/MediaBox");
  ASSERT_NE(box, std::string::npos);
  std::smatch width;
  const std::string media = pdf.substr(box, 60);
  ASSERT_TRUE(std::regex_search(media, width, std::regex(R"(\[0 0 ([0-9.]+) )"))) << media;
  EXPECT_NEAR(std::stod(width[1]), 340.16, 0.005) << media;
  if (auto qpdf = find_program("qpdf")) {
    ProcessRequest check;
    check.program = qpdf->string();
    check.args = {"--check", (saved() / "Board 1.pdf").string()};
    auto outcome = run_process(check);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->exit_code, 0) << outcome->out;
  }
}

TEST_F(DockTabsRun, ASelectionCopiedAsPngReachesTheClipboard) {
  NEEDS_XVFB();
  if (!find_program("xclip")) GTEST_SKIP() << "xclip is not installed";
  // The clipboard is read inside the same X server, once the program ended.
  std::ofstream(dir.path() / "read-clipboard.sh")
      << "\"$@\"\nstatus=$?\nxclip -selection clipboard -t image/png -o > clipboard.png\nexit $status\n";
  const auto r = english("board",
                         "waitidle\n"
                         "action board rect 0 0 300 200\n"
                         "action board select 0\nwaitidle\n"
                         "click \"Board\"\nwaitidle\n"
                         "click \"Copy as PNG\"\nwaitidle\n",
                         {"/bin/sh", (dir.path() / "read-clipboard.sh").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("board export: Image of the selection copied, 1600 \u00D7 1280 px"), std::string::npos)
      << r.out;
  const std::string png = file_text(dir.path() / "clipboard.png");
  auto image = decode_image(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()), Lang::Fr);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(std::max(image->width, image->height), 1600u);
}

}  // namespace

// The Layers panel's eye of the ghost is named as the View menu names the
// same setting ("Ghost of empty glyphs"), so that the two never read as two
// settings in two states.
TEST_F(GuiRun, TheGhostEyeIsNamedAsItsMenuItem) {
  NEEDS_XVFB();
  const auto r = run({"--demo", "--view=edit", "--text=H", script("waitidle\naction a11y\nwaitidle\n"),
                      "--screenshot=layers.png"},
                     {.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("button \u201CHide Ghost of empty glyphs\u201D [selected]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Ghost while drawing"), std::string::npos) << r.err;
}
