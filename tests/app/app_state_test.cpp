/*
 * Checks the application shell from plain layout arithmetic up to whole frames, without a real
 * window. Some tests call a function and compare rectangles; the fill tests draw one ImGui frame
 * and then read the draw list's commands and triangles back. The AppStateTest cases build an
 * AppState on a FakeContext and push it through run(), feeding window events in as RawInput and
 * reading the answers from the context's counters and flags. Draw callbacks and the registered
 * repaint context outlive a single call, so tests put them back before they end.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "app/shell/opaque_fill.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/frame/main_panels.h"
#include "app/shell/font_facts.h"
#include "app/shell/png_image.h"
#include "app/ui/frame/scenario_words.h"
#include "core/model/font.h"
#include "imgui_fixture.h"
#include "platform/files.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::ui;

namespace {

// Records what the application asks of its window and carries none of it out: a requested capture
// or a close event reaches the application only when the test puts it in a RawInput.
struct FakeContext : GuiContext {
  // Helper threads (the update check) ask for repaints too, as they may of the window.
  std::atomic<int> repaints{0};
  int screenshots = 0;
  bool closed = false;
  bool cancelled = false;
  void request_repaint() override { ++repaints; }
  void request_repaint_after(double) override {}
  void request_screenshot() override { ++screenshots; }
  void close_window() override { closed = true; }
  void cancel_close() override { cancelled = true; }
  // The registration holds a bare pointer, so a context must withdraw before it dies; otherwise a
  // later repaint request would reach a destroyed object, and the next test's context would not be
  // the first registered.
  ~FakeContext() override { unregister_repaint_context(this); }
};

// The context is a fixture member while each test keeps its AppState in a local variable, so the
// state is destroyed first and can still use the context while it goes.
class AppStateTest : public ImGuiTest {
 protected:
  // One frame as the window runner runs it.
  void run(AppState& s, RawInput input = {}) {
    // Input goes in before NewFrame, which is where ImGui takes up the events queued for the
    // frame. `input` is the call's own copy, so a test can send the same request twice.
    input_hook(s, ctx, input);
    ImGui::NewFrame();
    frame_update(s, ctx);
    ImGui::Render();
  }
  FakeContext ctx;
};

}  // namespace

// Follows the panels around a 1360 × 860 window: whatever a bar, rail or dock takes must be
// missing from the central rectangle, with no gap and no overlap.
TEST(MainPanels, LayoutFollowsTheWelcomeScreenAndTheView) {
  struct Case { bool welcome; View view; bool strip, rail, dock; };
  const Case cases[] = {
      {true, View::Font, false, false, false},
      // Font, Edit and Preview start under the tab bar: their strip would be empty.
      {false, View::Font, false, true, true},
      {false, View::Edit, false, true, true},
      {false, View::Preview, false, false, true},
      {false, View::Board, true, false, true},
      {false, View::Lab, true, false, true},
  };
  for (const auto& c : cases) {
    const MainPanels m = main_panel_layout(1360, 860, c.welcome, c.view);
    EXPECT_EQ(m.top_bar, (ui::Rect{{0, 0}, {1360, 50}}));
    EXPECT_EQ(m.status_line, (ui::Rect{{0, 836}, {1360, 860}}));
    EXPECT_EQ(m.strip.has_value(), c.strip);
    EXPECT_EQ(m.left_rail.has_value(), c.rail);
    EXPECT_EQ(m.right_dock.has_value(), c.dock);
    // The strip takes 50 to 82, the rail 38 points at the left and the dock 284 at the right.
    // Board therefore leaves {0, 82}–{1076, 836}, Edit {38, 50}–{1076, 836}, and the welcome
    // screen the full width from 50 to 836.
    const float top = c.strip ? 82 : 50;
    const float left = c.rail ? 38 : 0, right = c.dock ? 1360 - 284 : 1360;
    EXPECT_EQ(m.central, (ui::Rect{{left, top}, {right, 836}}));
    if (c.dock) {
      EXPECT_FLOAT_EQ(m.right_dock->width(), 284);
    }
  }
  // A wider window gives its extra width to the centre: the dock stays at 284.
  EXPECT_FLOAT_EQ(main_panel_layout(2000, 900, false, View::Font).right_dock->width(), 284);
}

// Serves as a marker: the test looks for this function's address among the draw commands, so the
// body has nothing to do.
void test_clear_rect(const ImDrawList*, const ImDrawCmd*) {}

TEST_F(ImGuiTest, OpaqueFillsClearTheWholePixelsTheyCoverAndFillTheirEdgesBetweenPixels) {
  // A clear replaces pixels whole, so it suits only alpha 255 and whole pixels: minima round up
  // and maxima down. For {10.25, 20.5}–{299.5, 199.75} that gives {11, 21}–{299, 199}, and the
  // filled edge is 289.25 × 179.25 − 288 × 178, about 584. From 10.5 to 11.5 both sides round to
  // 11, so no whole pixel is left and the rectangle is filled as usual.
  struct Case {
    const char* what;
    bool window;  // the window layer offers clears
    ui::Rect r;
    ImU32 colour;
    bool cleared;
    ui::Rect inner;  // the whole pixels the rectangle covers (before the clip)
    float edge_area;  // of the filled strips along edges between pixels
  } cases[] = {
      {"opaque on whole pixels", true, {{10, 20}, {300, 200}}, IM_COL32(40, 40, 40, 255), true, {{10, 20}, {300, 200}}, 0},
      {"no window", false, {{10, 20}, {300, 200}}, IM_COL32(40, 40, 40, 255), false, {}, 0},
      {"see-through", true, {{10, 20}, {300, 200}}, IM_COL32(40, 40, 40, 254), false, {}, 0},
      {"left edge between pixels", true, {{10.5f, 20}, {300, 200}}, IM_COL32(40, 40, 40, 255), true,
       {{11, 20}, {300, 200}}, 0.5f * 180},
      {"every edge between pixels", true, {{10.25f, 20.5f}, {299.5f, 199.75f}}, IM_COL32(40, 40, 40, 255), true,
       {{11, 21}, {299, 199}}, 289.25f * 179.25f - 288 * 178},
      {"narrower than a pixel's width inside", true, {{10.5f, 20}, {11.5f, 200}}, IM_COL32(40, 40, 40, 255), false, {}, 0},
      {"reaching out of the clip", true, {{-50, 20}, {300, 900}}, IM_COL32(40, 40, 40, 255), true,
       {{-50, 20}, {300, 900}}, 0},
      {"wholly clipped", true, {{500, 20}, {600, 200}}, IM_COL32(40, 40, 40, 255), false, {}, 0},
  };
  for (const Case& c : cases) {
    set_clear_rect_callback(c.window ? test_clear_rect : nullptr);
    ImDrawList* list = nullptr;
    int first_index = 0;
    ImVec2 lo, hi;
    frame([&] {
      list = ImGui::GetWindowDrawList();
      // The clip is read while the window is still being drawn, and the index count is noted
      // before the fill, so that triangles already in the list are not counted as its own.
      lo = list->GetClipRectMin(), hi = list->GetClipRectMax();
      first_index = list->IdxBuffer.Size;
      fill_opaque_rect(list, c.r, c.colour);
    });
    // The callback is global to the process: left set, it would change how later tests draw.
    set_clear_rect_callback(nullptr);
    const ImDrawCmd* clear = nullptr;
    for (const ImDrawCmd& cmd : list->CmdBuffer)
      if (cmd.UserCallback == test_clear_rect) clear = &cmd;
    EXPECT_EQ(clear != nullptr, c.cleared) << c.what;
    // The area of the triangles the fill added.
    float filled = 0;
    for (int i = first_index; i + 2 < list->IdxBuffer.Size; i += 3) {
      const ImVec2 a = list->VtxBuffer[list->IdxBuffer[i]].pos, b = list->VtxBuffer[list->IdxBuffer[i + 1]].pos,
                   d = list->VtxBuffer[list->IdxBuffer[i + 2]].pos;
      // Half the cross product of two sides; fabs makes the winding irrelevant. The sum equals the
      // covered area only as long as the triangles do not overlap, so an edge strip drawn twice at
      // a corner would show here.
      filled += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) / 2;
    }
    if (clear) {
      // The whole pixels within the window's clip, with the colour; the rest
      // of the rectangle filled.
      const ImVec4 want{std::max(c.inner.min.x, lo.x), std::max(c.inner.min.y, lo.y), std::min(c.inner.max.x, hi.x),
                        std::min(c.inner.max.y, hi.y)};
      EXPECT_EQ(clear->ClipRect.x, want.x) << c.what;
      EXPECT_EQ(clear->ClipRect.y, want.y) << c.what;
      EXPECT_EQ(clear->ClipRect.z, want.z) << c.what;
      EXPECT_EQ(clear->ClipRect.w, want.w) << c.what;
      // The colour travels in the callback's data pointer itself, as an integer, not as an address
      // to read from.
      EXPECT_EQ(ImU32(reinterpret_cast<std::uintptr_t>(clear->UserCallbackData)), c.colour) << c.what;
      EXPECT_NEAR(filled, c.edge_area, 0.01f) << c.what;
    } else {
      // Otherwise a filled rectangle, unless nothing of it shows.
      const float area = std::string(c.what) == "wholly clipped" ? 0 : c.r.width() * c.r.height();
      EXPECT_NEAR(filled, area, 0.01f) << c.what;
    }
  }
}

void test_flat_fill(const ImDrawList*, const ImDrawCmd*) {}

// A flat fill is a bracket in the command list: a callback that starts it, the triangles, then
// ImGui's reset callback. Without the reset, whatever the window draws next would inherit the
// fill's render state.
TEST_F(ImGuiTest, MeshesAndLargeRectanglesAreDrawnAsFlatFillsEndedByTheToolkitsReset) {
  // Two triangles 20 points across; the window's clip is 400 × 600.
  Tessellation square;
  square.xy = {0, 0, 20, 0, 20, 20, 0, 20};
  square.indices = {0, 1, 2, 0, 2, 3};
  Tessellation whole;
  std::vector<ui::MeshPiece> pieces;
  ui::append_mesh_piece(whole, pieces, square, 0, 0, 1);
  ui::append_mesh_piece(whole, pieces, square, 30, 0, 1);
  const ui::Rgba red{200, 10, 10, 255}, see_through{200, 10, 10, 128};
  // `indices` is -1 where the count is left unchecked, as the number of triangles in rounded
  // corners is the toolkit's affair. Otherwise a square is two triangles, 6 indices, and the two
  // pieces together 12. `opaque` is what the start callback's data must tell: non-null for alpha
  // 255, null for a blended fill.
  struct Case {
    const char* what;
    bool window;  // the window layer offers flat fills
    std::function<void(ui::CanvasPainter&)> draw;
    int indices;  // that the drawing adds
    bool flat, opaque;
  } cases[] = {
      {"opaque mesh", true, [&](ui::CanvasPainter& p) { p.mesh(square, 50, 100, 1, red); }, 6, true, true},
      {"see-through mesh: blended", true, [&](ui::CanvasPainter& p) { p.mesh(square, 50, 100, 1, see_through); }, 6,
       true, false},
      {"pieces", true, [&](ui::CanvasPainter& p) { p.mesh_pieces(whole, pieces, 50, 100, 1, red, ui::mesh_bounds(whole)); },
       12, true, true},
      {"no window", false, [&](ui::CanvasPainter& p) { p.mesh(square, 50, 100, 1, red); }, 6, false, false},
      {"outside the clip", true,
       [&](ui::CanvasPainter& p) { p.mesh_pieces(whole, pieces, 900, 100, 1, red, ui::mesh_bounds(whole)); }, 0, false,
       false},
      {"invisible", true, [&](ui::CanvasPainter& p) { p.mesh(square, 50, 100, 1, ui::Rgba{200, 10, 10, 0}); }, 0, false,
       false},
      {"large rectangle", true, [&](ui::CanvasPainter& p) { p.filled_rect({{10, 10}, {110, 90}}, see_through); }, 6, true,
       false},
      {"small rectangle", true, [&](ui::CanvasPainter& p) { p.filled_rect({{10, 10}, {40, 40}}, red); }, 6, false, false},
      // Its smoothed corners fade to transparent: the toolkit blends them.
      {"rounded rectangle", true, [&](ui::CanvasPainter& p) { p.filled_rect({{10, 10}, {110, 90}}, red, 4); }, -1, false,
       false},
  };
  for (const Case& c : cases) {
    set_flat_fill_callback(c.window ? test_flat_fill : nullptr);
    ImDrawList* list = nullptr;
    int first_cmd = 0, first_index = 0, drawn = 0;
    frame([&] {
      list = ImGui::GetWindowDrawList();
      // ImGui keeps a command open at the end of the list, and the drawing may add to it or turn
      // it into its callback, so the scan starts at that one and not after it.
      first_cmd = list->CmdBuffer.Size - 1;
      first_index = list->IdxBuffer.Size;
      ui::CanvasPainter painter(list, {{0, 0}, {400, 600}}, false);
      c.draw(painter);
      drawn = list->IdxBuffer.Size - first_index;
      // What the window draws next is the toolkit's own.
      list->AddRectFilled(ImVec2(0, 0), ImVec2(5, 5), IM_COL32_WHITE);
    });
    set_flat_fill_callback(nullptr);
    if (c.indices >= 0) { EXPECT_EQ(drawn, c.indices) << c.what; }
    // The commands from the drawing on: the flat fill's start, its
    // triangles, the reset, then the small rectangle.
    std::vector<const ImDrawCmd*> cmds;
    // Commands with neither a callback nor indices draw nothing, such as the open one left at the
    // end; counting them would upset the fixed positions checked below.
    for (int i = first_cmd; i < list->CmdBuffer.Size; ++i)
      if (list->CmdBuffer[i].UserCallback || list->CmdBuffer[i].ElemCount > 0) cmds.push_back(&list->CmdBuffer[i]);
    // The white rectangle drawn last keeps this from being empty even for the cases that draw
    // nothing themselves.
    ASSERT_FALSE(cmds.empty()) << c.what;
    if (!c.flat) {
      for (const ImDrawCmd* cmd : cmds) EXPECT_EQ(cmd->UserCallback, nullptr) << c.what;
      continue;
    }
    // Fatal, since the checks below index all four commands.
    ASSERT_EQ(cmds.size(), 4u) << c.what;
    EXPECT_EQ(cmds[0]->UserCallback, test_flat_fill) << c.what;
    EXPECT_EQ(cmds[0]->UserCallbackData != nullptr, c.opaque) << c.what;
    EXPECT_EQ(cmds[1]->UserCallback, nullptr) << c.what;
    EXPECT_EQ(int(cmds[1]->ElemCount), c.indices) << c.what;
    EXPECT_EQ(cmds[2]->UserCallback, ImDrawCallback_ResetRenderState) << c.what;
    EXPECT_EQ(cmds[3]->UserCallback, nullptr) << c.what;
    EXPECT_EQ(cmds[3]->ElemCount, 6u) << c.what;
  }
}

TEST(PanelGround, PiecesCoverTheAreaLessTheHoles) {
  // Two cells of a row, one of the next cut by the clip at its foot, and one
  // reaching out of the area.
  PanelGround g;
  const ui::Rect clip{{0, 0}, {100, 90}};
  add_ground_hole(g, {{10, 10}, {40, 50}}, clip, 3);
  add_ground_hole(g, {{44, 10}, {74, 50}}, clip, 3);
  add_ground_hole(g, {{10, 60}, {40, 100}}, clip, 3);
  // The wide clip lets this hole keep its full width to 130, past the area's edge at 100, so
  // ground_pieces itself has to cope with the part outside.
  add_ground_hole(g, {{90, 70}, {130, 80}}, {{0, 0}, {200, 200}}, 3);
  add_ground_hole(g, {{10, 95}, {40, 99}}, clip, 3);  // wholly clipped: no hole
  ASSERT_EQ(g.holes.size(), 4u);
  EXPECT_EQ(g.holes[2].rect, (ui::Rect{{10, 60}, {40, 90}}));
  // The first two flags are the top corners and the last two the bottom ones: a cell cut at its
  // foot by the clip, 100 down to 90, ends there in a straight edge.
  EXPECT_EQ(g.holes[2].rounded, (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(g.holes[0].rounded, (std::array<bool, 4>{true, true, true, true}));
  const ui::Rect area{{0, 0}, {100, 100}};
  const auto pieces = ground_pieces(area, g.holes);
  // Each axis is clamped at 0 before multiplying; for rectangles apart on both axes, two negative
  // gaps would otherwise give a positive area.
  auto overlap = [](const ui::Rect& a, const ui::Rect& b) {
    return std::max(0.0f, std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x)) *
           std::max(0.0f, std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y));
  };
  float covered = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_FALSE(pieces[i].empty());
    covered += pieces[i].width() * pieces[i].height();
    for (const GroundHole& h : g.holes) EXPECT_EQ(overlap(pieces[i], h.rect), 0) << i;
    for (std::size_t j = i + 1; j < pieces.size(); ++j) EXPECT_EQ(overlap(pieces[i], pieces[j]), 0) << i << " " << j;
  }
  // 10000 − 2400 for the two whole cells − 900 for the one cut to 30 × 30 − 100 for the last, of
  // which only 10 × 10 lies inside the area: 6600.
  EXPECT_FLOAT_EQ(covered, 100 * 100 - 2 * 30 * 40 - 30 * 30 - 10 * 10);
  EXPECT_EQ(ground_pieces(area, {}), (std::vector<ui::Rect>{area}));
}

TEST_F(AppStateTest, TheFontGridLeavesItsCellsToTheClear) {
  auto s = new_app_state({"quillora"}, ctx, false);
  s->show_welcome = false;
  // Taken before any frame has run, this is the central panel's colour, which the clear must come
  // back to once there are no cells to leave.
  const std::array<float, 4> panel = window_clear_colour(*s);
  run(*s);
  run(*s);
  // The cells are left to the clear, which takes the side panels' fill.
  EXPECT_FALSE(s->panel_ground.holes.empty());
  EXPECT_TRUE(s->panel_ground.panels_cleared);
  const ui::Rgba alt = s->palette.panel_alt;
  EXPECT_EQ(window_clear_colour(*s), (std::array<float, 4>{alt.r / 255.0f, alt.g / 255.0f, alt.b / 255.0f, 1}));
  // In the Edit view the side panels paint their fill again from the second
  // frame, and the window is cleared to the central panel's.
  doc(*s).view = View::Edit;
  // The switch takes two frames: the first already has no holes and goes back to the panel's clear
  // colour, and only the second has the side panels painting their own fill again.
  run(*s);
  EXPECT_TRUE(s->panel_ground.holes.empty());
  EXPECT_TRUE(s->panel_ground.cleared_to_panel_fill);
  run(*s);
  EXPECT_FALSE(s->panel_ground.panels_cleared);
  EXPECT_EQ(window_clear_colour(*s), panel);
  // The list has no cells to leave.
  doc(*s).view = View::Font;
  s->settings.font_list = true;
  run(*s);
  run(*s);
  EXPECT_EQ(window_clear_colour(*s), panel);
}

TEST_F(AppStateTest, StartsOnTheUntitledFontInTheFontView) {
  auto s = new_app_state({"quillora"}, ctx, false);
  EXPECT_EQ(doc(*s).view, View::Font);
  EXPECT_TRUE(s->show_welcome);
  EXPECT_TRUE(welcome_due(*s));
  ASSERT_TRUE(doc(*s).font);
  EXPECT_EQ(font_family(*doc(*s).font), s->lang == Lang::En ? "Untitled" : "Sans titre");
  EXPECT_EQ(master_count(*doc(*s).font), 1u);
  EXPECT_EQ(s->documents.size(), 1u);
  EXPECT_EQ(s->palette, palette_for_theme(Theme::Dark));
  EXPECT_FALSE(s->screenshot_request);
  EXPECT_EQ(s->settings.window_w, 1360);
  run(*s);
  EXPECT_EQ(ctx.screenshots, 0);
  doc(*s).view = View::Edit;
  run(*s);
  EXPECT_FALSE(s->show_welcome);  // leaving the Font view ends the welcome
}

TEST_F(AppStateTest, ScreenshotRunWritesThePngAndCloses) {
  TempDir dir;
  const auto out = dir.path() / "out.png";
  auto s = new_app_state({"quillora", "--screenshot=" + out.string()}, ctx, true);
  ASSERT_TRUE(s->screenshot_request);
  // An unsaved document would normally hold up the close, as CloseWaitsForUnsavedWork shows; a
  // screenshot run must end all the same.
  doc(*s).modified = true;
  // No capture before the 30th frame; from then on it is asked once, as soon
  // as the Font view's background suggestion lines have arrived (a slow or
  // instrumented build may need more frames for them).
  for (int i = 1; i < 30; ++i) {
    run(*s);
    EXPECT_EQ(ctx.screenshots, 0) << "frame " << i;
  }
  // The wait is bounded: after 2000 further frames, at least ten seconds with the pauses, the loop
  // gives up and the check below fails instead of hanging.
  for (int i = 30; ctx.screenshots == 0 && i < 30 + 2000; ++i) {
    run(*s);
    if (ctx.screenshots == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ctx.screenshots, 1);
  run(*s);
  EXPECT_EQ(ctx.screenshots, 1);  // asked once, not again while it is awaited
  EXPECT_GE(ctx.repaints, 30);  // frames keep coming without input
  RawInput in;
  // Stands for the window's answer to the request: two pixels of four bytes each, all different so
  // that a swapped channel or pixel shows in the decoded file.
  in.screenshot = CapturedImage{2, 1, {1, 2, 3, 255, 4, 5, 6, 255}};
  run(*s, std::move(in));
  EXPECT_TRUE(ctx.closed);
  EXPECT_FALSE(doc(*s).modified);  // closes without questions
  EXPECT_EQ(s->exit_status, 0);
  auto bytes = read_file(out);
  ASSERT_TRUE(bytes);
  auto img = decode_png_rgba8(*bytes);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST_F(AppStateTest, UnwritableScreenshotFailsTheRun) {
  TempDir dir;
  // The "missing" directory is not created, so the file cannot be opened for writing.
  auto s = new_app_state({"quillora", "--screenshot=" + (dir.path() / "missing" / "out.png").string()}, ctx, true);
  for (int i = 0; i < 30; ++i) run(*s);
  RawInput in;
  in.screenshot = CapturedImage{1, 1, {0, 0, 0, 255}};
  // Capture starts only for the frame that receives the image, so nothing printed earlier can come
  // before the message, which must stand at the very start: rfind from position 0 matches nowhere
  // else.
  testing::internal::CaptureStderr();
  run(*s, std::move(in));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ctx.closed);
  EXPECT_EQ(s->exit_status, 1);
  EXPECT_EQ(err.rfind("erreur : ", 0), 0u) << err;
}

// The same close request is sent twice, and only the modified flag differs: with unsaved work it
// is cancelled, without it the window closes.
TEST_F(AppStateTest, CloseWaitsForUnsavedWork) {
  auto s = new_app_state({"quillora"}, ctx, false);
  doc(*s).modified = true;
  RawInput close;
  close.close_requested = true;
  run(*s, close);
  EXPECT_TRUE(ctx.cancelled);
  EXPECT_FALSE(ctx.closed);
  doc(*s).modified = false;
  run(*s, close);
  EXPECT_TRUE(ctx.closed);
}

TEST(RepaintContext, FirstRegistrationServesEveryThread) {
  // Unlike FakeContext, this one does not unregister itself when destroyed, so the test must do it
  // for `first` before returning. The counter is atomic because the worker thread raises it.
  struct Counting : GuiContext {
    std::atomic<int> repaints{0};
    void request_repaint() override { ++repaints; }
    void request_repaint_after(double) override {}
    void request_screenshot() override {}
    void close_window() override {}
    void cancel_close() override {}
  } first, second;
  request_repaint_from_any_thread();  // nothing registered: nothing happens
  register_repaint_context(&first);
  register_repaint_context(&second);
  std::thread worker([] { request_repaint_from_any_thread(); });
  // Joined before the counters are read, so the request has surely been made.
  worker.join();
  EXPECT_EQ(first.repaints, 1);
  EXPECT_EQ(second.repaints, 0);
  unregister_repaint_context(&second);  // not the registered one: no effect
  request_repaint_from_any_thread();
  EXPECT_EQ(first.repaints, 2);
  unregister_repaint_context(&first);
  request_repaint_from_any_thread();
  EXPECT_EQ(first.repaints, 2);
}

TEST_F(AppStateTest, ViewWordOpensTheViewItNames) {
  auto s = new_app_state({"quillora"}, ctx, false);
  auto crossed = std::make_shared<Font>(*doc(*s).font);
  // The font is crossed with itself merely to give it a cross source: without one, the frame run
  // after the command would not keep the Cross view.
  crossed->cross = make_cross_source(Font(*doc(*s).font), Font(*doc(*s).font));
  doc(*s).font = crossed;
  s->show_welcome = false;
  // "board" and "planche" name the same view, and a word that names none opens Edit. "nowhere"
  // follows a Board case, so Edit cannot simply be left over from the step before.
  const std::pair<const char*, View> cases[] = {
      {"cross", View::Cross},   {"font", View::Font},       {"edit", View::Edit},
      {"preview", View::Preview}, {"collisions", View::Collisions}, {"lab", View::Lab},
      {"poster", View::Poster}, {"board", View::Board},     {"planche", View::Board},
      {"nowhere", View::Edit},
  };
  for (const auto& [word, view] : cases) {
    run_scenario_command(*s, std::string("view ") + word);
    run(*s);  // the frame's housekeeping keeps a view the font can show
    EXPECT_EQ(doc(*s).view, view) << word;
  }
}
