// A film of the real window through the real encoder: ffprobe reads back as
// many frames as the journal lists, at the journal's size.
#include <gtest/gtest.h>

#include "gui_harness.h"
#include "platform/files.h"

using namespace quillora;

namespace {

using RecorderRun = GuiRun;

TEST_F(RecorderRun, TheFilmHasTheJournalsFramesAndSize) {
  NEEDS_XVFB();
  const auto ffprobe = find_program("ffprobe");
  if (!find_program("ffmpeg") || !ffprobe) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  // The waits are the film's length and the caption's frame, which the
  // journal and the film are checked against.
  const auto r = run({"--demo", script("wait 10\ncaption Début | Start\nwait 20\n"), "--record=film.mp4"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("film : 31 images (1.0 s), "), std::string::npos) << r.err;
  const std::string journal = read_file(dir.path() / "film.json").value();
  EXPECT_NE(journal.find("\"marks\":[{\"frame\":10,\"mark\":\"caption Début\"}]"), std::string::npos) << journal;

  ProcessRequest probe;
  probe.program = ffprobe->string();
  probe.args = {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                "stream=width,height,nb_read_frames", "-of", "csv=p=0", (dir.path() / "film.mp4").string()};
  probe.time_limit = std::chrono::seconds(60);
  const auto p = run_process(probe);
  ASSERT_TRUE(p && p->succeeded()) << (p ? p->err : p.error().description);
  // "width,height,frames"
  const auto first = p->out.find(','), second = p->out.find(',', first + 1);
  ASSERT_NE(second, std::string::npos) << p->out;
  const std::string width = p->out.substr(0, first), height = p->out.substr(first + 1, second - first - 1);
  // A capture taken before the window reached its final size stays in the
  // journal but is left out of the film.
  const int frames = std::stoi(p->out.substr(second + 1));
  EXPECT_LE(frames, 31) << p->out;
  EXPECT_GE(frames, 29) << p->out;
  EXPECT_NE(journal.find("\"height\":" + height + ","), std::string::npos) << journal;
  EXPECT_NE(journal.find("\"width\":" + width + "}"), std::string::npos) << journal;
}

}  // namespace
