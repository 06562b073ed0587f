// Whole frames of the Collisions and Cross views in the real window, measured
// by the process CPU clock, beside ImGui's demo window in the same run. Run it
// under xvfb-run with Mesa's software renderer:
//
//   xvfb-run -a ./build/bench/bench_collisions_view
//
// BM_CollisionsScroll: Noto Sans (fonts-noto-core; else DejaVu Sans), its
// default master scanned before the timed frames, the table scrolled a row a
// frame, the Pair tab open. BM_CrossScroll: DejaVu Sans × DejaVu Serif cut to
// the Latin letters, its rows scrolled likewise. BM_CollisionsScroll1000 is
// the collisions session with the rows cut to the first 1 000.
// Counters: cpu_ms (per frame, every thread), rows (in the table), growth
// (cpu_ms with all rows ÷ with 1 000: BM_CollisionsScroll's is printed at the
// end; the Cross list is shorter than 1 000 rows, so its growth is 1 by
// construction), previews_built (glyph previews built in a second pass over
// the same rows: 0 expected), triangles (what ImGui hands the GL a frame),
// covered_mpx (the millions of pixels those triangles paint, overdraw counted:
// what Mesa's software renderer pays for) and routine_ms (the interface
// thread's CPU in the frame routine). Beside the
// demo window, BM_EmptyWindowFrame draws one empty ImGui window: the floor
// that the window, the display and the software renderer cost by themselves.
// QUILLORA_BENCH_FRAMES sets the frames (240 by default); QUILLORA_BENCH_CAPTURE
// naming a folder, the last timed frame of each session is written there as a
// PNG. Targets: cpu_ms ≤ 1.0 × the demo window's for both, growth ≤ 1.3,
// previews_built 0.
#include <array>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bench_support.h"
#include "window_session.h"

#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "app/shell/png_image.h"
#include "platform/files.h"
#include "interpolation/crossing.h"
#include "../tests/installed_font.h"

namespace quillora {
namespace {

enum class CollideSession : uint8_t { Demo, Empty, Collisions, Collisions1000, Cross };

bool plain_window(CollideSession s) { return s == CollideSession::Demo || s == CollideSession::Empty; }

const Font* collisions_bench_font() {
  static const std::optional<Font> font = [] {
    auto f = test::installed_font(test::kNotoSansPath);
    return f ? f : test::installed_font(test::kDejaVuSansPath);
  }();
  return font ? &*font : nullptr;
}

const Font* cross_bench_font() {
  static const std::optional<Font> font = []() -> std::optional<Font> {
    auto a = test::installed_font(test::kDejaVuSansPath);
    auto b = test::installed_font(test::kDejaVuSerifPath);
    if (!a || !b) return std::nullopt;
    return cross_fonts(test::latin_letters(*a), test::latin_letters(*b)).font;
  }();
  return font ? &*font : nullptr;
}

// The scrolled child window of the table, found by the name ImGui gives it
// ("<parent>/<id>_<hash>"), none before its first frame.
ImGuiWindow* table_window(const char* id) {
  const std::string part = std::string("/") + id + "_";
  for (ImGuiWindow* w : GImGui->Windows)
    if (std::strstr(w->Name, part.c_str())) return w;
  return nullptr;
}

// The pixels the frame's triangles cover, overlaps counted as often as they
// are painted (each triangle's area, cut by its clip rectangle in proportion to
// its bounding box): the software renderer's cost follows it more closely than
// the triangle count.
double covered_pixels(const ImDrawData& d) {
  double total = 0;
  for (int l = 0; l < d.CmdListsCount; ++l) {
    const ImDrawList& list = *d.CmdLists[l];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) continue;
      const ImVec4 c = cmd.ClipRect;
      for (unsigned k = 0; k + 2 < cmd.ElemCount; k += 3) {
        const ImVec2 a = list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + k)])].pos;
        const ImVec2 b = list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + k + 1)])].pos;
        const ImVec2 e = list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + k + 2)])].pos;
        const double area = std::abs(double(b.x - a.x) * (e.y - a.y) - double(e.x - a.x) * (b.y - a.y)) / 2;
        const float x0 = std::min({a.x, b.x, e.x}), x1 = std::max({a.x, b.x, e.x});
        const float y0 = std::min({a.y, b.y, e.y}), y1 = std::max({a.y, b.y, e.y});
        const double box = double(x1 - x0) * (y1 - y0);
        if (!(box > 0)) continue;
        const double kept = double(std::max(0.0f, std::min(x1, c.z) - std::max(x0, c.x))) *
                            std::max(0.0f, std::min(y1, c.w) - std::max(y0, c.y));
        total += area * kept / box;
      }
    }
  }
  return total;
}

struct CollideMeasure {
  double cpu_ms = 0;
  double rows = 0;
  double previews_built = 0;
  double triangles = 0;
  double covered_mpx = 0;
  double routine_ms = 0;
  bool done = false;
};

// Warm-up until the scan (or the crossing's list) is in, then two passes of
// `frames` frames over the same rows, a row further each frame: the first
// timed, the second counting the previews it builds.
class CollideBench final : public bench::MeasuredWindow {
 public:
  CollideBench(GuiContext& ctx, CollideSession session, CollideMeasure& out)
      : MeasuredWindow(2 * bench::bench_frames(240)), session_(session), out_(out) {
    state_ = new_app_state({"quillora"}, ctx);
    if (plain_window(session_)) return;
    const Font* font = session_ == CollideSession::Cross ? cross_bench_font() : collisions_bench_font();
    make_active_document(*state_, std::make_shared<Font>(*font), std::nullopt);
    state_->view = session_ == CollideSession::Cross ? View::Cross : View::Collisions;
    state_->show_welcome = false;
  }

  // As the program's window: cleared to the central panel's fill.
  std::array<float, 4> clear_colour() const override {
    return state_ ? window_clear_colour(*state_) : Application::clear_colour();
  }

 private:
  bool cross() const { return session_ == CollideSession::Cross; }
  std::size_t row_count() const {
    return cross() ? state_->cross.rows.size() : state_->collisions.table.kept.size();
  }
  uint64_t previews() const { return cross() ? state_->cross.previews_built : state_->glyph_meshes.builds; }

  bool warm_up() override {
    if (plain_window(session_)) return frame() < 20;
    if (frame() < 20) return true;
    if (cross()) return state_->cross.task.has_value() || state_->cross.rows.empty();
    CollisionsState& c = state_->collisions;
    if (c.task || !c.results || c.results->rows.empty()) return true;
    if (session_ == CollideSession::Collisions1000 && c.results->rows.size() > 1000) {
      auto cut = std::make_shared<ScanResults>(*c.results);
      cut->rows.resize(1000);
      c.results = cut;
      ++c.revision;
      return true;
    }
    return false;
  }
  void input(GuiContext& c, RawInput& in) override {
    // The draw data still holds the frame before: counted over the timed pass.
    if (measuring() && measured() > 0 && measured() <= frames() / 2)
      if (const ImDrawData* d = ImGui::GetDrawData()) {
        triangles_ += double(d->TotalIdxCount) / 3;
        covered_ += covered_pixels(*d);
      }
    if (in.screenshot) {
      if (const char* folder = std::getenv("QUILLORA_BENCH_CAPTURE"))
        if (auto png = encode_png_rgba(*in.screenshot))
          (void)write_file_safely(std::filesystem::path(folder) / capture_name(), *png);
      in.screenshot.reset();
    }
    if (!plain_window(session_)) quillora::input_hook(*state_, c, in);
  }
  const char* capture_name() const {
    switch (session_) {
      case CollideSession::Demo: return "demo.png";
      case CollideSession::Empty: return "empty.png";
      case CollideSession::Collisions: return "collisions.png";
      case CollideSession::Collisions1000: return "collisions1000.png";
      case CollideSession::Cross: return "cross.png";
    }
    return "frame.png";
  }
  void body(GuiContext& c) override {
    const double routine0 = bench::cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    if (session_ == CollideSession::Demo) {
      bench::demo_window_body();
    } else if (session_ == CollideSession::Empty) {
      bench::empty_window_body();
    } else {
      if (measuring()) scroll_to(measured() % (frames() / 2));
      quillora::frame_update(*state_, c);
    }
    if (measuring() && measured() < frames() / 2) routine_ms_ += bench::cpu_ms(CLOCK_THREAD_CPUTIME_ID) - routine0;
    if (measured() + 1 == frames() / 2) {
      out_.cpu_ms = (bench::process_cpu_ms() - pass_cpu_) / (frames() / 2);
      out_.routine_ms = routine_ms_ / (frames() / 2);
      second_pass_previews_ = previews();
      if (std::getenv("QUILLORA_BENCH_CAPTURE")) c.request_screenshot();
    }
  }
  // The table's scroll at row k, the rows' pitch read from its content height.
  void scroll_to(int k) {
    ImGuiWindow* w = table_window(cross() ? "cross-rows" : "cl-table");
    const std::size_t n = row_count();
    if (!w || n == 0) return;
    const float pitch = (w->ContentSize.y + ImGui::GetStyle().ItemSpacing.y) / float(n);
    ImGui::SetScrollY(w, pitch * float(k % int(n)));
  }
  void start() override { pass_cpu_ = bench::process_cpu_ms(); }
  void finish() override {
    out_.triangles = triangles_ / (frames() / 2);
    out_.covered_mpx = covered_ / (frames() / 2) / 1e6;
    out_.rows = plain_window(session_) ? 0 : double(row_count());
    out_.previews_built = double(previews() - second_pass_previews_);
    out_.done = true;
  }

  CollideSession session_;
  CollideMeasure& out_;
  std::unique_ptr<AppState> state_;
  double pass_cpu_ = 0, routine_ms_ = 0, triangles_ = 0, covered_ = 0;
  uint64_t second_pass_previews_ = 0;
};

void run_collide_session(benchmark::State& state, CollideSession session) {
  if ((session == CollideSession::Cross && !cross_bench_font()) ||
      (session != CollideSession::Cross && !plain_window(session) && !collisions_bench_font())) {
    state.SkipWithError("DejaVu Sans and Serif are not installed (fonts-dejavu-core)");
    return;
  }
  bench::run_window_sessions<CollideMeasure>(
      state, [&](GuiContext& ctx, CollideMeasure& m) { return std::make_unique<CollideBench>(ctx, session, m); },
      [&](const CollideMeasure& m) {
        state.counters["cpu_ms"] = m.cpu_ms;
        state.counters["triangles"] = m.triangles;
        state.counters["covered_mpx"] = m.covered_mpx;
        state.counters["routine_ms"] = m.routine_ms;
        if (plain_window(session)) return;
        state.counters["rows"] = m.rows;
        state.counters["previews_built"] = m.previews_built;
      });
}

void BM_CollisionsScroll(benchmark::State& state) { run_collide_session(state, CollideSession::Collisions); }
void BM_CollisionsScroll1000(benchmark::State& state) { run_collide_session(state, CollideSession::Collisions1000); }
void BM_CrossScroll(benchmark::State& state) { run_collide_session(state, CollideSession::Cross); }
void BM_DemoWindowFrame(benchmark::State& state) { run_collide_session(state, CollideSession::Demo); }
void BM_EmptyWindowFrame(benchmark::State& state) { run_collide_session(state, CollideSession::Empty); }

BENCHMARK(BM_CollisionsScroll)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollisionsScroll1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossScroll)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWindowFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyWindowFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  return quillora::bench::run_with_ratios(argc, argv, [](const quillora::bench::CounterKeeper& k) {
    k.print_ratio("BM_CollisionsScroll", "cpu_ms", "BM_DemoWindowFrame", "cpu_ms", "at most 1.00");
    k.print_ratio("BM_CrossScroll", "cpu_ms", "BM_DemoWindowFrame", "cpu_ms", "at most 1.00");
    k.print_ratio("BM_CollisionsScroll", "cpu_ms", "BM_CollisionsScroll1000", "cpu_ms", "growth, at most 1.30");
    const double empty = k.get("BM_EmptyWindowFrame", "cpu_ms"), demo = k.get("BM_DemoWindowFrame", "cpu_ms");
    if (empty > 0 && demo > 0)
      std::printf("BM_EmptyWindowFrame cpu_ms / BM_DemoWindowFrame cpu_ms: %.2f (the floor of every window figure)\n",
                  empty / demo);
  });
}
