// Whole frames of the Edit view in the real window (input, the frame routine,
// ImGui's render, the GL draw and the swap), measured by the process CPU
// clock, beside ImGui's own demo window in the same run. Run it under
// xvfb-run with Mesa's software renderer:
//
//   xvfb-run -a ./build/bench/bench_edit_canvas
//
// BM_EditFrame: a 3 000-glyph font in 3 masters, a 30-glyph text line, and
// Shift+Right held so that the selection moves every frame.
// BM_EditDrag: the same font and line, the Select tool dragging four nodes of
// the edited glyph with the mouse in a circle, so that they move every frame,
// with every snap target on: a 2 000-node layer, guides, metrics and grid.
// Counters: cpu_ms (per frame, every thread of the process: Mesa's software
// rasteriser included), frame_routine_ms (the frame routine alone on the
// interface thread), rebuilt_unchanged (fills tessellated for glyphs that
// did not change during the measured frames), triangles (what ImGui hands
// the GL a frame: Mesa's rasteriser pays for each) and, for the drag,
// undo_steps (the whole drag records one).
#include <array>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "bench_support.h"
#include "edit_scene.h"
#include "window_bench.h"

#include "app/shell/app_state.h"
#include "app/shell/png_image.h"
#include "app/shell/entry.h"
#include "app/gui/sdl_window.h"
#include "app/shell/settings.h"
#include "model/font.h"
#include "model/glyph_set.h"
#include "platform/files.h"

namespace quillora {
namespace {

constexpr int kWarmUp = 20;
constexpr int kFrames = 240;

using bench::cpu_ms;
using bench::process_cpu_ms;

using bench::rounded_box;

struct Measure {
  double cpu_ms = 0;
  double rebuilt_unchanged = 0;
  double frame_routine_ms = 0;  // the frame routine alone, on the interface thread
  double undo_steps = 0;
  double triangles = 0;  // of ImGui's draw data, per measured frame
  bool done = false;
};

enum class Session : uint8_t { Keys, Drag, Demo, Overlays };

const char* session_name(Session s) {
  switch (s) {
    case Session::Keys: return "keys";
    case Session::Drag: return "drag";
    case Session::Demo: return "demo";
    case Session::Overlays: return "overlays";
  }
  return "session";
}

// With QUILLORA_BENCH_CAPTURE naming a folder, the last measured frame of each
// session is written there as <session>.png, to compare what two builds draw.
const char* capture_folder() { return std::getenv("QUILLORA_BENCH_CAPTURE"); }

// Drives one window session: warm-up frames, then the measured ones.
class FrameBench final : public Application {
 public:
  FrameBench(GuiContext& ctx, Session session, Measure& out)
      : session_(session), edit_(session != Session::Demo), drag_(session == Session::Drag), overlays_(session == Session::Overlays),
        out_(out) {
    state_ = new_app_state({"--view=edit"}, ctx);
    if (edit_) {
      make_active_document(*state_, bench::edit_bench_font(), std::nullopt);
      state_->view = View::Edit;
      state_->show_welcome = false;
      std::vector<std::string> line;
      for (int i = 0; i < 30; ++i) line.push_back("g" + std::to_string(i));
      open_glyph_tab(state_->editor, line);
      const Layer& l = state_->font->glyphs[0]->layers.at(state_->current_master);
      if (overlays_) prepare_overlays();
      else if (!drag_)
        for (std::size_t c = 0; c < l.contours.size(); ++c)
          for (std::size_t n = 0; n < l.contours[c].nodes.size(); ++n) state_->editor.node_selection.insert({c, n});
      if (drag_) prepare_drag();
    }
  }
  // Every snap target on: the edited layer grows to 2 000 nodes (a ring of
  // line nodes inside the counter), with guides in the layer and the
  // master, the metrics and the grid; four nodes travel together.
  void prepare_drag() {
    Settings& st = state_->settings;
    st.snap = st.snap_metrics = st.snap_guides = st.snap_nodes = st.snap_grid = true;
    grow_to_2000_nodes();
    Layer& l = edit_glyph(*state_->font, 0).layers.at(state_->current_master);
    for (int i = 0; i < 8; ++i) l.guides.push_back({0, 100.0 * i, 0, false});
    for (auto& m : state_->font->masters)
      for (int i = 0; i < 8; ++i) m.guides.push_back({70.0 * i, 0, 90, false});
    state_->editor.node_selection = {{0, 0}, {0, 3}, {0, 4}, {0, 7}};
  }
  // The Select tool's bar and the overlays over a 2 000-node selection: the
  // readout, toggles and align buttons, markers and the selection box, comb,
  // Tunni lines, rulers and coordinates.
  void prepare_overlays() {
    Settings& st = state_->settings;
    st.show_comb = st.show_tunni = st.show_rulers = st.show_coords = true;
    grow_to_2000_nodes();
    const Layer& l = state_->font->glyphs[0]->layers.at(state_->current_master);
    for (std::size_t c = 0; c < l.contours.size(); ++c)
      for (std::size_t n = 0; n < l.contours[c].nodes.size(); ++n) state_->editor.node_selection.insert({c, n});
  }
  void grow_to_2000_nodes() {
    Glyph& g = edit_glyph(*state_->font, 0);
    Layer& l = g.layers.at(state_->current_master);
    std::size_t count = 0;
    for (const Contour& c : l.contours) count += c.nodes.size();
    Contour ring;
    ring.closed = true;
    const std::size_t extra = 2000 - count;
    for (std::size_t i = 0; i < extra; ++i) {
      const double a = 2 * 3.14159265358979 * double(i) / double(extra), r = i % 2 ? 60 : 64;
      ring.nodes.push_back({280 + r * std::cos(a), 350 + r * std::sin(a), NodeKind::Line});
    }
    l.contours.push_back(std::move(ring));
  }
  // The drag: the pointer on the first node of the edited glyph once the
  // view is fitted, the button down, then a circle of 60 points around it.
  void drag_input(RawInput& in) {
    const EditorState& e = state_->editor;
    const Node& n = state_->font->glyphs[0]->layers.at(state_->current_master).contours[0].nodes[0];
    if (frame_ == 8) {
      const ui::Rect area = state_->canvas_area.value_or(ui::Rect{});
      press_at_ = {area.min.x + e.pan.x + e.zoom * float(n.x), area.min.y + e.pan.y - e.zoom * float(n.y)};
    }
    if (frame_ < 8) return;
    ui::Point2 p = press_at_;
    if (frame_ > 10) {
      const float a = float(frame_ - 10) * 0.05f;
      p = {press_at_.x + 60 * std::sin(a), press_at_.y - 60 + 60 * std::cos(a)};
    }
    InputEvent move;
    move.kind = InputEvent::Kind::PointerMoved;
    move.x = p.x, move.y = p.y;
    in.events.push_back(move);
    // The button is held from frame 10 on: the state is given every frame.
    if (frame_ >= 10) {
      InputEvent down;
      down.kind = InputEvent::Kind::PointerButton;
      down.pressed = true;
      down.x = p.x, down.y = p.y;
      in.events.push_back(down);
    }
  }
  void input_hook(GuiContext& c, RawInput& in) override {
    // The previous frame's draw data is still there before the next frame starts.
    if (frame_ > kWarmUp)
      if (const ImDrawData* d = ImGui::GetDrawData()) triangles_ += double(d->TotalIdxCount) / 3;
    if (in.screenshot && capture_folder())
      if (auto png = encode_png_rgba(*in.screenshot))
        (void)write_file_safely(std::filesystem::path(capture_folder()) / (std::string(session_name(session_)) + ".png"), *png);
    ImGuiIO& io = ImGui::GetIO();
    // A held key repeats every frame.
    io.KeyRepeatDelay = 0;
    io.KeyRepeatRate = 0.001f;
    if (drag_) {
      drag_input(in);
      quillora::input_hook(*state_, c, in);
    } else if (edit_ && !overlays_) {
      bench::edit_keys_input(frame_, in);
      quillora::input_hook(*state_, c, in);
    }
  }
  void frame_update(GuiContext& c) override {
    if (frame_ == kWarmUp) {
      start_ms_ = process_cpu_ms();
      start_builds_ = state_->glyph_meshes.builds;
    }
    const double t0 = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    if (edit_) {
      quillora::frame_update(*state_, c);
    } else {
      bench::demo_window_body();
    }
    if (frame_ >= kWarmUp) routine_ms_ += cpu_ms(CLOCK_THREAD_CPUTIME_ID) - t0;
    ++frame_;
    if (frame_ == kWarmUp + kFrames && capture_folder()) c.request_screenshot();
    if (frame_ == kWarmUp + kFrames + 1) {
      out_.cpu_ms = (process_cpu_ms() - start_ms_) / (kFrames + 1);
      out_.frame_routine_ms = routine_ms_ / (kFrames + 1);
      // The edited glyph changes in every measured frame and its fill is
      // rebuilt once; anything beyond that was rebuilt for nothing.
      const double builds = double(state_->glyph_meshes.builds - start_builds_);
      out_.rebuilt_unchanged = std::max(0.0, builds - (kFrames + 1));
      out_.undo_steps = double(state_->undo.size());
      out_.triangles = triangles_ / kFrames;
      out_.done = true;
      c.close_window();
    } else {
      c.request_repaint();
    }
  }
  void exit_hook() override {}

  // As the program's window: cleared to the central panel's fill.
  std::array<float, 4> clear_colour() const override {
    return state_ ? window_clear_colour(*state_) : Application::clear_colour();
  }

 private:
  Session session_;
  bool edit_, drag_, overlays_;
  ui::Point2 press_at_{0, 0};
  Measure& out_;
  std::unique_ptr<AppState> state_;
  int frame_ = 0;
  double start_ms_ = 0;
  double routine_ms_ = 0;
  double triangles_ = 0;
  uint64_t start_builds_ = 0;
};

void run_session(benchmark::State& state, Session session) {
  if (!bench::prepare_window_benchmark(state)) return;
  for (auto _ : state) {
    Measure m;
    if (!bench::run_window_session(
            state, [&](GuiContext& ctx) { return std::make_unique<FrameBench>(ctx, session, m); }, m.done))
      return;
    state.SetIterationTime(m.cpu_ms / 1e3);
    state.counters["cpu_ms"] = m.cpu_ms;
    state.counters["frame_routine_ms"] = m.frame_routine_ms;
    state.counters["triangles"] = m.triangles;
    if (session == Session::Keys || session == Session::Drag) state.counters["rebuilt_unchanged"] = m.rebuilt_unchanged;
    if (session == Session::Drag) state.counters["undo_steps"] = m.undo_steps;
  }
}

void BM_EditFrame(benchmark::State& state) { run_session(state, Session::Keys); }
void BM_EditDrag(benchmark::State& state) { run_session(state, Session::Drag); }
void BM_DemoWindowFrame(benchmark::State& state) { run_session(state, Session::Demo); }
void BM_EditOverlays(benchmark::State& state) { run_session(state, Session::Overlays); }

BENCHMARK(BM_EditFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditDrag)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWindowFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditOverlays)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
