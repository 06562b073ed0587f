// Work survives a kill: a run edits and is killed with SIGKILL, the next start
// offers its rescue copy and Reopen brings the edits back. A caught internal
// error leaves a report and its dialog.
#include <signal.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "app/services/rescue.h"
#include "gui_harness.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "core/project/project_file.h"

using namespace quillora;

namespace {

class RescueRun : public GuiRun {
 protected:
  std::filesystem::path secours() const { return dir.path() / "secours"; }

  // The description the running program wrote, once its copy holds `glyph`:
  // the copy is taken on a timer, so an early one can predate the last edits.
  std::optional<Meta> wait_for_copy_with(const std::string& glyph, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      std::error_code ec;
      for (std::filesystem::directory_iterator it(secours(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        auto text = read_file(it->path());
        if (!text) continue;
        auto m = meta_from_json(*text);
        if (!m) continue;
        const auto copy = open_project(rescue_copy_path(m->id), Lang::Fr);
        if (copy && glyph_index(*copy, glyph)) return *m;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
  }
};

TEST_F(RescueRun, AKilledRunsEditsComeBackAtTheNextStart) {
  NEEDS_XVFB();
  EnvVar dir_var("QUILLORA_SECOURS_DIR", secours().c_str());
  EnvVar tick("QUILLORA_SECOURS_TICK", "1");
  GuiOutcome killed;
  // A frame count the run never reaches: it ends by the kill, never by the script.
  const std::string edits = script("action family Tuée Vive\naction addglyph zz.alt\nwait 6000\n", "edit.scn");
  std::thread first([&] { killed = run({edits}); });
  const auto meta = wait_for_copy_with("zz.alt", std::chrono::seconds(60));
  ASSERT_TRUE(meta) << "no rescue copy with the edits was written";
  EXPECT_EQ(meta->family, "Tuée Vive");
  EXPECT_EQ(meta->path, std::nullopt);
  ASSERT_NE(meta->pid, 0u);
  ASSERT_EQ(::kill(pid_t(meta->pid), SIGKILL), 0);
  first.join();
  ASSERT_TRUE(std::filesystem::exists(rescue_copy_path(meta->id)));

  const auto back = dir.path() / "back.quillora";
  const auto r = run({script("waitfor \"Rouvrir\" 120\nclick \"Rouvrir\"\nwaitidle\naction save " + back.string() +
                                 "\nwaitidle\n",
                             "reopen.scn"),
                      "--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  const auto font = open_project(back, Lang::Fr);
  ASSERT_TRUE(font) << r.err;
  EXPECT_EQ(font->info.family, "Tuée Vive");
  EXPECT_TRUE(glyph_index(*font, "zz.alt"));
}

TEST_F(RescueRun, APanicWritesAReportAndShowsItsDialog) {
  NEEDS_XVFB();
  GuiRunOptions english;
  english.lang = "en_GB.UTF-8";
  const auto r = run({script("action family Panique\naction panic\nwaitidle\naction a11y\nwaitidle\n"),
                      "--screenshot=out.png"},
                     english);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string marker = "crash report: ";  // the English run reports in English
  const size_t at = r.err.find(marker);
  ASSERT_NE(at, std::string::npos) << r.err;
  const std::string path = r.err.substr(at + marker.size(), r.err.find('\n', at) - at - marker.size());
  const auto report = read_file(path);
  ASSERT_TRUE(report) << path;
  // The report's own headings are fixed; the error's text is the run's.
  EXPECT_NE(report->find("\nErreur : panic asked for by the scenario (frame/scenario_words.cpp:"), std::string::npos)
      << *report;
  EXPECT_EQ(r.err.find("panique demandée"), std::string::npos) << r.err;
  EXPECT_NE(report->find("\nDernière action : scénario : panic\n"), std::string::npos) << *report;
  EXPECT_NE(report->find("\nFonte : Panique · "), std::string::npos) << *report;
  EXPECT_NE(r.err.find("The last action could not finish."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("button \u201CSend to Brambleway\u201D"), std::string::npos) << r.err;
}

}  // namespace
