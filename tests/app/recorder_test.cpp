// The screencast recorder driven frame by frame as the window layer drives
// it: captures come back a frame later (or never), a stand-in encoder keeps
// the raw frames it was piped, and the journal and summary are read back.
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "app/shell/recorder.h"
#include "app/shell/scenario.h"
#include "tests/support/tag_context.h"
#include "platform/files.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// A 4 × 2 image whose every byte is the capture's tag, so frames can be told apart.
SharedImage image_for(uint64_t tag, int w = 4, int h = 2) {
  auto img = std::make_shared<CapturedImage>();
  img->width = w;
  img->height = h;
  // The tag is cut to one byte, so tags 256 apart would look the same. At the default size an
  // image is 4 × 2 × 4 = 32 bytes.
  img->rgba.assign(size_t(w) * h * 4, uint8_t(tag));
  return img;
}

class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stand-in encoder writes its arguments on one line, then its input
    // to the last argument (the film).
    encoder = dir.path() / "encoder.sh";
    // The exit code is written into the script as text, so a test that changes exit_code must call
    // SetUp again. The shell loop leaves the last argument in out.
    std::ofstream(encoder) << "#!/bin/sh\necho \"$*\" > \"" << (dir.path() / "args.txt").string()
                           << "\"\nfor a; do out=$a; done\ncat > \"$out\"\nexit " << exit_code << "\n";
    // Adds the execute permission, without which the script could not be launched.
    fs::permissions(encoder, fs::perms::owner_all);
  }

  // Plays frames until the recorder says it is finished (at most 400).
  // The input hook's work is done here: the frame counter, the scenario's
  // step and the captures asked in the frame before, less the lost ones.
  size_t play(Recorder& r, Scenario* scenario, const std::set<uint64_t>& lost = {}) {
    TagContext ctx;
    size_t frames = 0;
    for (; frames < 400; ++frames) {
      r.frame_counter += 1;
      if (scenario) {
        RawInput input;
        scenario_step(*scenario, input, {}, err);
      }
      // Empties the list before record_frame can ask for more, so a capture asked in one frame
      // arrives in the next. A lost one is never handed over, and the recorder gets no notice of
      // it.
      for (uint64_t tag : std::exchange(ctx.asked, {}))
        if (!lost.count(tag)) r.arrived.push_back(TaggedCapture{tag, image_for(tag)});
      if (record_frame(r, ctx, scenario, err)) break;
    }
    // The finishing frame itself is not counted; 400 means the recorder never finished.
    return frames;
  }

  std::string film_bytes() const {
    // A missing film reads as an empty string, so the size checks fail instead of the read.
    auto bytes = read_file(dir.path() / "film.mp4");
    return bytes ? *bytes : std::string();
  }

  TempDir dir;
  fs::path encoder;
  int exit_code = 0;
  std::ostringstream err;
};

TEST_F(Recording, WithoutAScenarioTheFilmHas92FramesAndTheEncoderItsArguments) {
  EnvVar program("QUILLORA_FFMPEG", encoder.c_str());
  Recorder r = start_recording(dir.path() / "film.mp4", Lang::Fr);
  play(r, nullptr);
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.journal_frames.size(), 92u);
  // 92 images of 32 bytes, 2944 in all; at 30 per second they last 3.07 s, shown as 3.1.
  EXPECT_EQ(film_bytes().size(), 92u * 4 * 2 * 4);
  EXPECT_EQ(err.str(), "film : 92 images (3.1 s), 4 × 2 → " + (dir.path() / "film.mp4").string() + "\n");
  EXPECT_EQ(read_file(dir.path() / "args.txt").value(),
            "-hide_banner -loglevel error -y -f rawvideo -pix_fmt rgba -s 4x2 -framerate 30 -i - -c:v libx264 "
            "-preset veryfast -crf 12 -pix_fmt yuv420p -movflags +faststart " +
                (dir.path() / "film.mp4").string() + "\n");
  const std::string journal = read_file(dir.path() / "film.json").value();
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(journal.rfind("{\"fps\":30.0,\"frames\":[[0.0,0.0,0,0],", 0), 0u) << journal;
  EXPECT_NE(journal.find("]],\"height\":2,\"marks\":[],\"width\":4}"), std::string::npos) << journal;
}

TEST_F(Recording, LostCapturesRepeatThePreviousImageAndAreCounted) {
  EnvVar program("QUILLORA_FFMPEG", encoder.c_str());
  Recorder r = start_recording(dir.path() / "film.mp4", Lang::Fr);
  // Image n of the film carries tag n here. With 5 and 6 lost, those two places repeat the bytes
  // of image 4, and image 7 shows its own again, so the film keeps its length and timing.
  play(r, nullptr, {5, 6});
  EXPECT_EQ(r.lost_shots, 2u);
  EXPECT_EQ(r.journal_frames.size(), 92u);
  const std::string film = film_bytes();
  ASSERT_EQ(film.size(), 92u * 32);
  const std::string frame4 = film.substr(4 * 32, 32);
  EXPECT_EQ(frame4, std::string(32, char(4)));
  EXPECT_EQ(film.substr(5 * 32, 32), frame4);
  EXPECT_EQ(film.substr(6 * 32, 32), frame4);
  EXPECT_EQ(film.substr(7 * 32, 32), std::string(32, char(7)));
  const std::string summary = err.str();
  EXPECT_NE(summary.find(" (2 captures perdues, remplacées par la précédente)\n"), std::string::npos) << summary;
}

TEST_F(Recording, AScenarioIsFilmedFromItsTwelfthFrameWithItsMarks) {
  EnvVar program("QUILLORA_FFMPEG", encoder.c_str());
  Scenario scenario = parse_scenario("wait 4\ncaption Bonjour | Hello\nspeed 2\nwait 56\n", Lang::Fr);
  Recorder r = start_recording(dir.path() / "film.mp4", Lang::Fr);
  play(r, &scenario);
  // The waits add up to 60 frames and the film has 61 images; speed 2 does not shorten the second
  // wait.
  ASSERT_EQ(r.journal_frames.size(), 61u);
  // Caption and speed take no frame of their own, so both marks fall on frame 4, right after the
  // first wait. Only the French half of the caption is noted, following the scenario's language.
  EXPECT_EQ(r.journal_frames[4].marks, (std::vector<std::string>{"caption Bonjour", "speed 2"}));
  const std::string journal = read_file(dir.path() / "film.json").value();
  EXPECT_NE(journal.find("\"marks\":[{\"frame\":4,\"mark\":\"caption Bonjour\"},{\"frame\":4,\"mark\":\"speed 2\"}]"),
            std::string::npos)
      << journal;
}

TEST_F(Recording, EncoderFailuresAreReportedOnceAtTheEnd) {
  {
    // With no encoder to start, the recorder still plays to its end and writes the journal, but
    // the size stays 0 × 0. The failure line comes before the summary.
    EnvVar program("QUILLORA_FFMPEG", (dir.path() / "absent-encoder").c_str());
    Recorder r = start_recording(dir.path() / "film.mp4", Lang::Fr);
    play(r, nullptr);
    const std::string text = err.str();
    EXPECT_EQ(text.rfind("film : ffmpeg introuvable (", 0), 0u) << text;
    EXPECT_NE(text.find("\nfilm : 92 images (3.1 s), 0 × 0 → "), std::string::npos) << text;
    EXPECT_NE(read_file(dir.path() / "film.json").value().find("\"height\":0,"), std::string::npos);
  }
  // The runs share err, and the prefix tests below need it empty at the start of each.
  err.str("");
  // The script reads all its input before it exits, so this failure shows only in the exit status.
  // SetUp then rewrites the script with the new code.
  exit_code = 3;
  SetUp();
  EnvVar program("QUILLORA_FFMPEG", encoder.c_str());
  {
    Recorder r = start_recording(dir.path() / "film.mp4", Lang::Fr);
    play(r, nullptr);
    EXPECT_EQ(err.str().rfind("film : ffmpeg a échoué (exit code: 3)\n", 0), 0u) << err.str();
  }
  // An English run's lines are English.
  err.str("");
  SetUp();
  Recorder r = start_recording(dir.path() / "film.mp4", Lang::En);
  // One lost capture checks the singular wording; the French test above has two.
  play(r, nullptr, {5});
  const std::string text = err.str();
  EXPECT_EQ(text.rfind("film: ffmpeg failed (exit code: 3)\nfilm: 92 images (3.1 s), ", 0), 0u) << text;
  EXPECT_NE(text.find(" (1 capture lost, replaced by the one before)\n"), std::string::npos) << text;
}

TEST_F(Recording, ImagesOfAnotherSizeAreLeftOutOfTheFilm) {
  EnvVar program("QUILLORA_FFMPEG", encoder.c_str());
  FrameChannel channel(6);
  // The images are fed from a second thread while run_ffmpeg_encoder occupies this one;
  // close_sender marks the end of the stream.
  std::thread feeder([&] {
    channel.send(image_for(1));
    // This image has 36 bytes instead of 32. Raw video has no frame boundaries, so writing it
    // would shift every later image.
    channel.send(image_for(2, 3, 3));
    channel.send(image_for(3));
    channel.close_sender();
  });
  const EncoderOutcome outcome = run_ffmpeg_encoder(channel, dir.path() / "film.mp4", Lang::Fr);
  feeder.join();
  ASSERT_TRUE(outcome) << outcome.error();
  // The film's size is that of the first image.
  EXPECT_EQ(*outcome, (std::pair{4, 2}));
  EXPECT_EQ(film_bytes(), std::string(32, char(1)) + std::string(32, char(3)));
}

TEST(RecorderJournal, PathAndText) {
  // Only the extension of the last path component changes: the dot in a.b is left alone, and a
  // name without an extension gains .json.
  const std::pair<const char*, const char*> paths[] = {
      {"C:\\films\\demo.mp4", "C:\\films\\demo.json"}, {"/f/demo", "/f/demo.json"}, {"a.b/film.mov", "a.b/film.json"}};
  for (const auto& [film, journal] : paths) EXPECT_EQ(journal_path(film).string(), journal) << film;
  std::vector<FilmFrame> frames(2);
  // JSON has no NaN, so that coordinate is written as null. The others are rounded to one decimal:
  // 12.34 gives 12.3 and -0.06 gives -0.1.
  frames[0].pointer = {12.34f, std::numeric_limits<float>::quiet_NaN()};
  frames[0].held = true;
  frames[1].pointer = {-0.06f, 700.0f};
  frames[1].pressed = true;
  frames[1].marks = {"caption « dit \"oui\" »"};
  // Each frame is written as x, y, held, pressed. A mark names its frame by index, and its
  // straight quotes are escaped while the guillemets stay as they are.
  EXPECT_EQ(journal_text(frames, 1100, 680),
            "{\"fps\":30.0,\"frames\":[[12.3,null,1,0],[-0.1,700.0,0,1]],\"height\":680,"
            "\"marks\":[{\"frame\":1,\"mark\":\"caption « dit \\\"oui\\\" »\"}],\"width\":1100}");
}

}  // namespace
}  // namespace quillora
