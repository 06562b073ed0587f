// Opening a font in the window, under xvfb-run with Mesa's software renderer:
// the time from the open request (the background road of File › Open) to the
// end of the first frame whose Font view shows the glyph count, beside
// `quillora --inspect` of the same file, a program of its own started in the
// same run (the two take turns; medians over the runs). Then the frames drawn
// while the work that follows the import runs in the background, beside as
// many frames of ImGui's demo window in the same window and run (frame to
// frame wall times, p95).
//
// Fonts: Noto Sans CJK (fonts-noto-cjk; skipped with a message when absent)
// and DejaVu Sans. QUILLORA_BENCH_FRAMES sets the frames measured after the
// first shown one (default 120).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "bench_support.h"
#include "window_bench.h"
#include "app/fontview/shell_link.h"
#include "app/gui/sdl_window.h"
#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "app/shell/opening.h"
#include "app/shell/window_layer.h"
#include "app/ui/widget_record.h"
#include "core/common/text.h"
#include "core/model/font.h"
#include "platform/files.h"
#include "platform/process.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using OpenClock = std::chrono::steady_clock;

const fs::path kOpenWindowProgram = QUILLORA_BINARY;
constexpr int kOpenWindowRuns = 3;

double open_ms(OpenClock::time_point a, OpenClock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double open_median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double open_p95(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(0.95 * double(v.size() - 1) + 0.5))];
}

int open_frames() {
  const char* v = std::getenv("QUILLORA_BENCH_FRAMES");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 120;
}

// Whether the frame being drawn painted the Font view's summary of `count`
// glyphs, grouped as the view groups it ("65,535 glyphs · …", "65 535 glyphes · …").
bool glyph_count_shown(size_t count, Lang lang) {
  const std::string prefix = grouped_count(count, lang) + "\xC2\xA0glyph";
  for (const ui::RecordedWidget& w : ui::widget_record())
    if (w.label.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

struct OpenFigures {
  double shown_ms = 0;      // request → end of the first frame showing the count
  double read_ms = 0;       // request → the start of the frame that installs the document
  double settled_ms = 0;    // request → the background work after the import finished (0: not within the frames)
  std::vector<double> ours, demo;  // frame to frame wall times
  bool shown = false;
};

// Warm-up frames on the welcome screen, the open request, frames until the
// count shows, then `frames` more (the work after the import running in the
// background), then as many of the demo window.
class OpenWindowApp final : public Application {
 public:
  OpenWindowApp(GuiContext& ctx, fs::path path, size_t expected, int frames, OpenFigures& out)
      : path_(std::move(path)), expected_(expected), frames_(frames), out_(out) {
    state_ = new_app_state({"quillora"}, ctx, true);
  }
  void input_hook(GuiContext& c, RawInput& in) override {
    const auto now = OpenClock::now();
    if (phase_ == Phase::Shown) {
      // The frame that showed the count has been drawn and swapped.
      out_.shown_ms = open_ms(requested_, now);
      out_.shown = true;
      phase_ = Phase::After;
    } else if (phase_ == Phase::After) {
      out_.ours.push_back(open_ms(last_, now));
      if (!out_.settled_ms && font_view_background_idle(*state_)) out_.settled_ms = open_ms(requested_, now);
      if (int(out_.ours.size()) == frames_) phase_ = Phase::Demo;
    } else if (phase_ == Phase::Demo) {
      if (counted_demo_) out_.demo.push_back(open_ms(last_, now));
      counted_demo_ = true;
      if (int(out_.demo.size()) == frames_) phase_ = Phase::Done;
    }
    last_ = now;
    quillora::input_hook(*state_, c, in);
  }
  void frame_update(GuiContext& c) override {
    ++frame_;
    if (phase_ == Phase::Warm && frame_ > 20) {
      requested_ = OpenClock::now();
      open_path_in_background(*state_, path_);
      phase_ = Phase::Waiting;
    }
    if (phase_ == Phase::Demo || phase_ == Phase::Done) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1360, 860));
      ImGui::ShowDemoWindow();
    } else {
      quillora::frame_update(*state_, c);
      if (phase_ == Phase::Waiting && !out_.read_ms && doc(*state_).font->glyphs.size() == expected_ && !state_->opening)
        out_.read_ms = open_ms(requested_, last_);
      if (phase_ == Phase::Waiting && glyph_count_shown(expected_, state_->lang)) phase_ = Phase::Shown;
    }
    // While the file is read, frames come at the program's own pace (the
    // opening asks for one every 50 ms, the reader one when it answers);
    // afterwards one after the other, as while scrolling. A session that never
    // shows the count ends after a minute and a half: while waiting, a frame is
    // asked for at least every second, so that the limit is looked at even when
    // the window has nothing else to draw.
    if (phase_ == Phase::Done || (phase_ == Phase::Waiting && open_ms(requested_, OpenClock::now()) > 90000))
      c.close_window();
    else if (phase_ != Phase::Waiting)
      c.request_repaint();
    else
      c.request_repaint_after(1.0);
  }
  // The session ends as the program's does, but the benchmark goes on.
  void exit_hook() override { quillora::finish_before_exit(*state_); }
  // As the program's window: cleared to the central panel's fill.
  std::array<float, 4> clear_colour() const override {
    return state_ ? window_clear_colour(*state_) : Application::clear_colour();
  }

 private:
  enum class Phase { Warm, Waiting, Shown, After, Demo, Done };
  std::unique_ptr<AppState> state_;
  fs::path path_;
  size_t expected_;
  int frames_;
  OpenFigures& out_;
  Phase phase_ = Phase::Warm;
  int frame_ = 0;
  bool counted_demo_ = false;
  OpenClock::time_point requested_{}, last_{};
};

void open_in_window(benchmark::State& st, const fs::path& path) {
  if (!fs::exists(path)) {
    st.SkipWithError((path.string() + " is not installed (fonts-noto-cjk, fonts-dejavu-core)").c_str());
    return;
  }
  if (!std::getenv("DISPLAY")) {
    st.SkipWithError("no display: run under xvfb-run");
    return;
  }
  if (!fs::exists(kOpenWindowProgram)) {
    st.SkipWithError("quillora is not built");
    return;
  }
  if (!bench::prepare_window_benchmark(st)) return;
  // The glyph count the Font view is to show: read by the headless command.
  const ProcessRequest inspect{.program = kOpenWindowProgram.string(), .args = {"--inspect", path.string()}};
  const std::string load_before = fmt::format("{:.2f}", bench::load_average());
  std::vector<double> inspect_ms, shown_ms, read_ms, settled_ms, ours, demo;
  size_t expected = 0;
  {
    auto font = run_process(inspect);
    if (!font || !font->succeeded()) {
      st.SkipWithError("quillora --inspect failed");
      return;
    }
    // "… : 65535 glyphes, …" in the import line.
    const std::string& text = font->err + font->out;
    const auto at = text.find(" glyphes");
    if (at == std::string::npos) {
      st.SkipWithError("no glyph count in the --inspect report");
      return;
    }
    // The count is grouped by thousands (French: a no-break space between groups).
    std::string digits;
    size_t begin = at;
    while (begin > 0) {
      const unsigned char c = static_cast<unsigned char>(text[begin - 1]);
      if (std::isdigit(c)) {
        digits.insert(digits.begin(), char(c));
        --begin;
      } else if (begin >= 3 && text.compare(begin - 2, 2, "\xC2\xA0") == 0 &&
                 std::isdigit(static_cast<unsigned char>(text[begin - 3]))) {
        begin -= 2;
      } else {
        break;
      }
    }
    if (digits.empty()) {
      st.SkipWithError("no glyph count in the --inspect report");
      return;
    }
    expected = std::stoul(digits);
  }
  for (auto _ : st) {
    for (int run = 0; run < kOpenWindowRuns; ++run) {
      const auto t0 = OpenClock::now();
      auto done = run_process(inspect);
      if (!done || !done->succeeded()) {
        st.SkipWithError("quillora --inspect failed");
        return;
      }
      inspect_ms.push_back(open_ms(t0, OpenClock::now()));
      OpenFigures f;
      WindowOptions options;
      options.vsync = false;
      options.scripted = true;
      const int frames = open_frames();
      auto result = gui::sdl_window_layer().run(options, [&](GuiContext& ctx) {
        return std::make_unique<OpenWindowApp>(ctx, path, expected, frames, f);
      });
      if (!result || !f.shown) {
        st.SkipWithError(result ? "the Font view never showed the glyph count" : "the window could not start");
        return;
      }
      shown_ms.push_back(f.shown_ms);
      read_ms.push_back(f.read_ms);
      settled_ms.push_back(f.settled_ms);
      ours.insert(ours.end(), f.ours.begin(), f.ours.end());
      demo.insert(demo.end(), f.demo.begin(), f.demo.end());
    }
  }
  const double shown = open_median(shown_ms), peer = open_median(inspect_ms);
  st.counters["glyphs"] = double(expected);
  st.counters["shown_ms"] = shown;
  st.counters["read_ms"] = open_median(read_ms);
  st.counters["settled_ms"] = open_median(settled_ms);
  st.counters["inspect_ms"] = peer;
  st.counters["ratio"] = peer > 0 ? shown / peer : 0;
  st.counters["target_ratio"] = 1.5;
  const double ours_p95 = open_p95(ours), demo_p95 = open_p95(demo);
  st.counters["frame_p95_ms"] = ours_p95;
  st.counters["frame_max_ms"] = ours.empty() ? 0 : *std::max_element(ours.begin(), ours.end());
  st.counters["demo_p95_ms"] = demo_p95;
  st.counters["frame_ratio"] = demo_p95 > 0 ? ours_p95 / demo_p95 : 0;
  st.counters["frame_target_ratio"] = 2;
  st.SetLabel(fmt::format("load {} to {:.2f}", load_before, bench::load_average()));
}

void BM_OpenNotoSansCjk(benchmark::State& st) {
  open_in_window(st, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
}
BENCHMARK(BM_OpenNotoSansCjk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenDejaVuSans(benchmark::State& st) {
  open_in_window(st, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}
BENCHMARK(BM_OpenDejaVuSans)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillora
