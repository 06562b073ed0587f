// Whole frames of the Board view in the real window (input, the frame
// routine, ImGui's render, the GL draw and the swap), measured by the process
// CPU clock, beside ImGui's own demo window in the same run. Run it under
// xvfb-run with Mesa's software renderer:
//
//   xvfb-run -a ./build/bench/bench_board_view
//
// BM_BoardFrame: a 1 000-glyph font and a board of 60 text lines of 20
// glyphs, 80 drawings of 20 contours, 20 glyph copies, 4 pictures of
// 2400 × 1600, 10 staves and 20 guides, the Objects tool; the pointer moves
// over the canvas every frame and 50 selected items are nudged right by one
// unit every tenth frame.
// Counters: cpu_ms (per frame, every thread of the process: Mesa's software
// rasteriser included), frame_routine_ms (the frame routine alone on the
// interface thread), rebuilt_unchanged (glyph fills tessellated during the
// measured frames: no glyph of the font changes, so any is for nothing),
// pictures_decoded (pictures decoded and uploaded during the measured
// frames), triangles (what ImGui hands the GL a frame) and nudges (the undo
// steps the nudges recorded, to show the work was done).
// The run ends with the board frame's ratio to the demo window's. With
// QUILLORA_BENCH_CAPTURE naming a folder, the last measured frame of each
// benchmark is written there as board.png or demo.png.
#include <array>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "bench_support.h"
#include "window_bench.h"

#include "app/gui/sdl_window.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/entry.h"
#include "app/shell/png_image.h"
#include "app/shell/settings.h"
#include "unicode/unicode.h"
#include "model/board.h"
#include "model/font.h"
#include "model/glyph_set.h"
#include "platform/files.h"
#include "scan/scan_image.h"

namespace quillora {
namespace {

constexpr int kBoardWarmUp = 20;
constexpr int kBoardFrames = 240;

constexpr int kBoardGlyphs = 1000;
constexpr uint32_t kBoardFirstCode = 0xE000;

// A picture of 2400 × 1600 placed at (x, y).
ScanImage board_picture(int seed, double x, double y) {
  const GreyImage g = bench::patterned_grey_picture(seed);
  ScanImage im;
  im.w = g.width;
  im.h = g.height;
  if (auto png = encode_grey_png(g)) im.png = std::move(*png);
  im.x = x;
  im.y = y;
  im.scale = 1;
  return im;
}

// The board's items, in this order: 60 text lines, 80 drawings, 20 glyph
// copies, 4 pictures, 10 staves, 20 guides.
Board board_scene() {
  Board b;
  for (int i = 0; i < 60; ++i) {
    std::u32string chars;
    for (int k = 0; k < 20; ++k) chars.push_back(char32_t(kBoardFirstCode + uint32_t((i * 20 + k) % kBoardGlyphs)));
    TextLine t;
    t.text = unicode::utf32_to_utf8(chars);
    t.size = 100;
    t.x = (i % 3) * 1400.0;
    t.y = (i / 3) * 150.0;
    t.locked = false;
    b.items.push_back(std::move(t));
  }
  for (int i = 0; i < 80; ++i) {
    Drawing d;
    d.layer.width = 300;
    const double ox = 4500 + (i % 10) * 350.0, oy = (i / 10) * 350.0;
    for (int k = 0; k < 20; ++k) {
      const double x = ox + (k % 5) * 60.0, y = oy + (k / 5) * 60.0;
      d.layer.contours.push_back(bench::rounded_box(x, y, x + 50, y + 50, 12));
    }
    b.items.push_back(std::move(d));
  }
  for (int i = 0; i < 20; ++i) {
    GlyphCopy c;
    c.glyph = "g" + std::to_string(i * 37 % kBoardGlyphs);
    c.x = i * 350.0;
    c.y = -600;
    c.scale = 0.5;
    b.items.push_back(std::move(c));
  }
  for (int i = 0; i < 4; ++i) {
    Picture p;
    p.image = board_picture(i, i * 2500.0, -1000);
    b.items.push_back(std::move(p));
  }
  for (int i = 0; i < 10; ++i) {
    Staff st;
    st.x = i * 1100.0;
    st.y = 3500;
    b.items.push_back(std::move(st));
  }
  for (int i = 0; i < 20; ++i) {
    Guide g{};
    g.x = i < 10 ? i * 800.0 : 0;
    g.y = i < 10 ? 0 : (i - 10) * 400.0;
    g.angle = i < 10 ? 90 : (i % 3 == 0 ? 30 : 0);
    b.items.push_back(g);
  }
  return b;
}

std::shared_ptr<Font> board_font() {
  auto font = std::make_shared<Font>();
  const std::string master = font->masters[0].id;
  for (int i = 0; i < kBoardGlyphs; ++i) {
    Glyph g = new_glyph("g" + std::to_string(i), kBoardFirstCode + uint32_t(i));
    Layer l;
    l.width = 560;
    const double w = 40 + (i % 7) * 10;
    l.contours = {bench::rounded_box(40, 0, 520, 700, 120), bench::rounded_box(40 + w, w, 520 - w, 700 - w, 80)};
    std::reverse(l.contours[1].nodes.begin(), l.contours[1].nodes.end());
    g.layers[master] = std::move(l);
    font->glyphs.push_back(std::move(g));
  }
  reindex_glyphs(*font);
  font->boards.edit().push_back(board_scene());
  return font;
}

// The window's context as the program sees it, counting the board's picture
// uploads: each one follows a decoding.
class CountingGui final : public GuiContext {
 public:
  explicit CountingGui(GuiContext& inner) : inner_(inner) {}
  // The program registers its context for repaints from other threads; the
  // next session's window must not find this one there.
  ~CountingGui() override { unregister_repaint_context(this); }
  uint64_t picture_uploads = 0;

  void request_repaint() override { inner_.request_repaint(); }
  void request_repaint_after(double seconds) override { inner_.request_repaint_after(seconds); }
  void request_screenshot() override { inner_.request_screenshot(); }
  void request_tagged_capture(uint64_t tag) override { inner_.request_tagged_capture(tag); }
  void close_window() override { inner_.close_window(); }
  void cancel_close() override { inner_.cancel_close(); }
  std::optional<int> show_message_box(MessageLevel level, const std::string& title, const std::string& text,
                                      const std::vector<std::string>& buttons) override {
    return inner_.show_message_box(level, title, text, buttons);
  }
  void set_pointer_shape(PointerShape shape) override { inner_.set_pointer_shape(shape); }
  std::optional<uint64_t> upload_grey_texture(const std::string& name, uint32_t width, uint32_t height,
                                              const uint8_t* grey) override {
    if (name.rfind("board-image-", 0) == 0) ++picture_uploads;
    return inner_.upload_grey_texture(name, width, height, grey);
  }
  std::optional<uint64_t> upload_coverage_texture(const std::string& name, uint32_t width, uint32_t height,
                                                  const uint8_t* coverage) override {
    return inner_.upload_coverage_texture(name, width, height, coverage);
  }
  void release_texture(uint64_t handle) override { inner_.release_texture(handle); }
  void open_url(const std::string& url) override { inner_.open_url(url); }

 private:
  GuiContext& inner_;
};

struct BoardMeasure {
  double cpu_ms = 0;
  double frame_routine_ms = 0;
  double rebuilt_unchanged = 0;
  double pictures_decoded = 0;
  double triangles = 0;
  double nudges = 0;
  bool done = false;
};

// Drives one window session: warm-up frames, then the measured ones.
class BoardFrameBench final : public Application {
 public:
  BoardFrameBench(GuiContext& ctx, bool board, BoardMeasure& out) : gui_(ctx), board_(board), out_(out) {
    state_ = new_app_state({"--view=board"}, gui_);
    if (!board_) return;
    make_active_document(*state_, board_font(), std::nullopt);
    state_->view = View::Board;
    state_->show_welcome = false;
    // 25 text lines, 20 drawings and 5 glyph copies.
    for (std::size_t i = 0; i < 25; ++i) state_->board.board_selection.insert(i);
    for (std::size_t i = 60; i < 80; ++i) state_->board.board_selection.insert(i);
    for (std::size_t i = 140; i < 145; ++i) state_->board.board_selection.insert(i);
  }
  void input_hook(GuiContext& c, RawInput& in) override {
    if (frame_ > kBoardWarmUp)
      if (const ImDrawData* d = ImGui::GetDrawData()) triangles_ += double(d->TotalIdxCount) / 3;
    if (in.screenshot)
      if (const char* folder = std::getenv("QUILLORA_BENCH_CAPTURE"))
        if (auto png = encode_png_rgba(*in.screenshot))
          (void)write_file_safely(std::filesystem::path(folder) / (board_ ? "board.png" : "demo.png"), *png);
    if (!board_) return;
    // The pointer circles over the canvas once its rectangle is known.
    if (const auto& r = state_->board.board_canvas_rect) {
      const float a = float(frame_) * 0.05f;
      const float cx = float(r->x_min + r->x_max) / 2, cy = float(r->y_min + r->y_max) / 2;
      InputEvent move;
      move.kind = InputEvent::Kind::PointerMoved;
      move.x = cx + 120 * std::cos(a);
      move.y = cy + 120 * std::sin(a);
      in.events.push_back(move);
    }
    // Right pressed every tenth frame and let go in the next one: one nudge each.
    if (frame_ >= 2 && frame_ % 10 <= 1) {
      InputEvent e;
      e.kind = InputEvent::Kind::Key;
      e.key = 79;  // Right
      e.pressed = frame_ % 10 == 0;
      in.events.push_back(e);
    }
    quillora::input_hook(*state_, c, in);
  }
  void frame_update(GuiContext& c) override {
    if (frame_ == kBoardWarmUp) {
      start_ms_ = bench::process_cpu_ms();
      start_builds_ = state_->glyph_meshes.builds;
      start_uploads_ = gui_.picture_uploads;
      start_steps_ = state_->undo.size();
    }
    const double t0 = bench::cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    if (board_) {
      quillora::frame_update(*state_, c);
    } else {
      bench::demo_window_body();
    }
    if (frame_ >= kBoardWarmUp) routine_ms_ += bench::cpu_ms(CLOCK_THREAD_CPUTIME_ID) - t0;
    ++frame_;
    if (frame_ == kBoardWarmUp + kBoardFrames && std::getenv("QUILLORA_BENCH_CAPTURE")) c.request_screenshot();
    if (frame_ == kBoardWarmUp + kBoardFrames + 1) {
      out_.cpu_ms = (bench::process_cpu_ms() - start_ms_) / (kBoardFrames + 1);
      out_.frame_routine_ms = routine_ms_ / (kBoardFrames + 1);
      out_.rebuilt_unchanged = double(state_->glyph_meshes.builds - start_builds_);
      out_.pictures_decoded = double(gui_.picture_uploads - start_uploads_);
      out_.triangles = triangles_ / kBoardFrames;
      out_.nudges = double(state_->undo.size()) - double(start_steps_);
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
  CountingGui gui_;
  bool board_;
  BoardMeasure& out_;
  std::unique_ptr<AppState> state_;
  int frame_ = 0;
  double start_ms_ = 0;
  double routine_ms_ = 0;
  double triangles_ = 0;
  uint64_t start_builds_ = 0;
  uint64_t start_uploads_ = 0;
  std::size_t start_steps_ = 0;
};

// The mean cpu_ms of each session, for the ratio printed at the end.
double g_board_cpu_ms = 0, g_demo_cpu_ms = 0;

void run_board_session(benchmark::State& state, bool board) {
  if (!bench::prepare_window_benchmark(state)) return;
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    BoardMeasure m;
    if (!bench::run_window_session(
            state, [&](GuiContext& ctx) { return std::make_unique<BoardFrameBench>(ctx, board, m); }, m.done))
      return;
    state.SetIterationTime(m.cpu_ms / 1e3);
    state.counters["cpu_ms"] = m.cpu_ms;
    state.counters["frame_routine_ms"] = m.frame_routine_ms;
    state.counters["triangles"] = m.triangles;
    if (board) {
      state.counters["rebuilt_unchanged"] = m.rebuilt_unchanged;
      state.counters["pictures_decoded"] = m.pictures_decoded;
      state.counters["nudges"] = m.nudges;
    }
    total += m.cpu_ms;
    ++runs;
  }
  if (runs > 0) (board ? g_board_cpu_ms : g_demo_cpu_ms) = total / runs;
}

void BM_BoardFrame(benchmark::State& state) { run_board_session(state, true); }
void BM_DemoWindowFrame(benchmark::State& state) { run_board_session(state, false); }

BENCHMARK(BM_BoardFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWindowFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (quillora::g_board_cpu_ms > 0 && quillora::g_demo_cpu_ms > 0)
    std::printf("BM_BoardFrame cpu_ms / BM_DemoWindowFrame cpu_ms: %.2f (target at most 0.50)\n",
                quillora::g_board_cpu_ms / quillora::g_demo_cpu_ms);
  benchmark::Shutdown();
  return 0;
}
