// 300 frames of a 1360 × 860 window filmed through the recorder (tagged
// captures, the bounded channel, the encoder thread) into ffmpeg, against
// the same bytes piped straight into ffmpeg, in the same run. The figure is
// frames a second; the recorder should keep at least 0.9 of the direct rate.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/shell/recorder.h"
#include "app/shell/scenario.h"
#include "tests/support/tag_context.h"
#include "bench_support.h"
#include "platform/process.h"

using namespace quillora;

namespace {

using Clock = std::chrono::steady_clock;
// One RGBA frame is 1360 × 860 × 4 = 4678400 bytes, so a film pushes about 1.4 GB through the
// pipe.
constexpr int kWidth = 1360, kHeight = 860, kFrames = 300;

// A few different window images, so the encoder has motion to code.
std::vector<SharedImage> window_images() {
  std::vector<SharedImage> images;
  for (int k = 0; k < 8; ++k) {
    auto img = std::make_shared<CapturedImage>();
    img->width = kWidth;
    img->height = kHeight;
    img->rgba.resize(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Red and blue shift with k and wrap at 256, so successive images differ nearly
        // everywhere; alpha stays opaque.
        uint8_t* p = &img->rgba[(size_t(y) * kWidth + x) * 4];
        p[0] = uint8_t(x + 8 * k), p[1] = uint8_t(y), p[2] = uint8_t((x ^ y) + k * 16), p[3] = 255;
      }
    images.push_back(std::move(img));
  }
  return images;
}

// Returns frames a second, or -1 when the film is not the one expected.
double film_through_recorder(const std::filesystem::path& out, const std::vector<SharedImage>& images) {
  Scenario scenario = parse_scenario("wait " + std::to_string(kFrames - 1), Lang::Fr);  // n steps film n + 1 frames
  TagContext ctx;
  std::ostringstream err;
  const auto start = Clock::now();
  Recorder r = start_recording(out, Lang::Fr);
  // The bound ends the loop should `record_frame` never report the end; the frame check below then
  // judges what was filmed.
  for (int frame = 0; frame < 100000; ++frame) {
    r.frame_counter += 1;
    RawInput input;
    scenario_step(scenario, input, {}, err);
    // Plays the part of the window: each capture asked for since the last turn is answered before
    // `record_frame` runs again. The exchange empties the list, so no tag is answered twice.
    for (uint64_t tag : std::exchange(ctx.asked, {}))
      r.arrived.push_back(TaggedCapture{tag, images[tag % images.size()]});
    if (record_frame(r, ctx, &scenario, err)) break;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // A rate counts only if all 300 frames are in the journal and the recorder's message names the
  // full size; a film with frames missing would otherwise look fast.
  if (r.journal_frames.size() != size_t(kFrames) || err.str().find(" 1360 × 860 ") == std::string::npos) {
    std::fprintf(stderr, "%zu frames: %s", r.journal_frames.size(), err.str().c_str());
    return -1;
  }
  return kFrames / seconds;
}

// The floor: the same images in turn and the same `encoder_arguments`, written from this thread
// with no recorder between.
double pipe_directly(const std::filesystem::path& out, const std::vector<SharedImage>& images) {
  const auto start = Clock::now();
  auto program = StreamedInputProcess::start("ffmpeg", encoder_arguments(kWidth, kHeight, out));
  if (!program) return -1;
  for (int i = 0; i < kFrames; ++i) {
    const CapturedImage& img = *images[size_t(i) % images.size()];
    if (!program->write_all(img.rgba.data(), img.rgba.size())) return -1;
  }
  // Waiting for ffmpeg to end is inside the timing, so frames it has taken in but not yet encoded
  // are paid for.
  auto ended = program->finish(std::chrono::minutes(10));
  if (!ended || !ended->succeeded()) return -1;
  return kFrames / std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_RecorderAgainstDirectPipe(benchmark::State& state) {
  if (!find_program("ffmpeg")) {
    state.SkipWithError("ffmpeg is not installed (Debian package ffmpeg)");
    return;
  }
  bench::RunFolder folder;
  const auto images = window_images();
  double recorder_fps = 0, direct_fps = 0;
  for (auto _ : state) {
    direct_fps = pipe_directly(folder.path / "direct.mp4", images);
    recorder_fps = film_through_recorder(folder.path / "film.mp4", images);
    if (recorder_fps < 0 || direct_fps < 0) {
      state.SkipWithError("a film could not be made");
      return;
    }
  }
  state.counters["recorder_fps"] = recorder_fps;
  state.counters["ffmpeg_fps"] = direct_fps;
  // 90 frames a second through the recorder against 100 direct gives 0.9.
  state.counters["ratio"] = recorder_fps / direct_fps;
  state.counters["load"] = bench::load_average();
}
// With a single iteration, the rates kept after the loop are those of the one pair of films.
BENCHMARK(BM_RecorderAgainstDirectPipe)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
