/*
 * Builds the application state from the arguments, then runs it frame by frame: input_hook gathers
 * incoming events, and the following run_frame answers them, draws the docked panels and notes the
 * window size. AppObject is a thin bridge from the Application interface to the free functions,
 * which share one AppState. Both steps catch standard exceptions, log them and leave a notice
 * flag, so that a failing frame does not end the run. With a screenshot request, the same loop
 * also counts frames, asks for an image, writes it and closes the window.
 */
#include "app/app_state.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>

#include <imgui.h>
#include <spdlog/spdlog.h>

#include "app/entry.h"
#include "app/png_image.h"
#include "app/theme/theme.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "platform/files.h"

namespace quillora {
namespace {

constexpr float kTopBarHeight = 50;
constexpr float kStripHeight = 32;
constexpr float kStatusHeight = 24;
constexpr float kRailWidth = 38;
constexpr float kDockWidth = 284;

// Frames counted before a screenshot is taken, so that the interface settles.
constexpr int kScreenshotFrame = 30;

bool begins_with(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

enum class Edge { Top, Bottom, Left, Right };

// Filled by position at the call sites: fill, then left, right, top and bottom margins, then the
// line. {p.background, 12, 12, 0, 0, Edge::Top} gives 12 points at both sides and a line on top,
// so reordering the fields would silently change the panels.
struct PanelStyle {
  Rgba fill;
  float margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
  std::optional<Edge> line;  // a 1-point line 0.5 point inside this edge
};

// One docked panel: a fixed, undecorated window with its fill and edge line,
// whose content is laid out in a child area inside its margins.
template <class Content>
void panel(const char* id, Rect r, const PanelStyle& style, const Palette& palette, Content&& content) {
  ImGui::SetNextWindowPos(ImVec2(r.min.x, r.min.y));
  ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
  // Padding, rounding and border are zeroed so that the window covers r exactly and the margins
  // come from the style alone. The three variables and the one colour pushed here are popped after
  // End; the counts must stay equal.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, packed(style.fill));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                     ImGuiWindowFlags_NoFocusOnAppearing;
  ImGui::Begin(id, nullptr, flags);
  // The line is a filled strip lying inside r: for r from x 0 to 38, Edge::Right fills x 37 to 38.
  // It belongs to the outer window, so scrolling inside the child leaves it in place.
  if (style.line) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 a, b;
    switch (*style.line) {
      case Edge::Top: a = ImVec2(r.min.x, r.min.y), b = ImVec2(r.max.x, r.min.y + 1); break;
      case Edge::Bottom: a = ImVec2(r.min.x, r.max.y - 1), b = ImVec2(r.max.x, r.max.y); break;
      case Edge::Left: a = ImVec2(r.min.x, r.min.y), b = ImVec2(r.min.x + 1, r.max.y); break;
      case Edge::Right: a = ImVec2(r.max.x - 1, r.min.y), b = ImVec2(r.max.x, r.max.y); break;
    }
    dl->AddRectFilled(a, b, packed(palette.border));
  }
  const float w = r.width() - style.margin_left - style.margin_right;
  const float h = r.height() - style.margin_top - style.margin_bottom;
  // BeginChild takes a zero or negative size as relative to the space left, so a panel smaller
  // than its margins has to skip its content instead of passing such a size on.
  if (w > 0 && h > 0) {
    ImGui::SetCursorScreenPos(ImVec2(r.min.x + style.margin_left, r.min.y + style.margin_top));
    // ImGui scopes a child's id by its parent window, so the same "body" serves all panels as long
    // as their own ids differ.
    ImGui::BeginChild("body", ImVec2(w, h), false, ImGuiWindowFlags_NoBackground);
    content();
    ImGui::EndChild();
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

// Asks main_panel_layout for the rectangles anew in each frame, so the panels follow a resize. A
// rectangle left empty there, such as the dock on the welcome screen, means that the panel is not
// drawn.
void draw_main_panels(AppState& s) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const bool welcome = welcome_due(s);
  const MainPanels layout = main_panel_layout(display.x, display.y, welcome, s.view);
  const Palette& p = s.palette;
  panel("top_bar", layout.top_bar, {p.panel_alt, 0, 0, 0, 0, Edge::Bottom}, p, [] {});
  if (layout.strip) panel("boards_strip", *layout.strip, {p.panel_alt, 10, 10, 0, 0, Edge::Bottom}, p, [] {});
  panel("status_line", layout.status_line, {p.background, 12, 12, 0, 0, Edge::Top}, p, [&] {
    if (!s.status_text.empty()) muted_label(p, s.status_text);
  });
  if (layout.left_rail) {
    panel("left_rail", *layout.left_rail, {p.panel_alt, 4, 4, 6, 6, Edge::Right}, p, [] {});
  }
  if (layout.right_dock) panel("right_dock", *layout.right_dock, {p.panel_alt}, p, [] {});
  panel("central", layout.central, {p.panel}, p, [] {});
}

// Writes the capture; a failure ends the run with status 1, so that a missing
// image never passes for a successful run.
void write_capture(AppState& s, const CapturedImage& image) {
  const auto& path = s.screenshot_request->path;
  auto png = encode_png_rgba(image);
  std::string error;
  if (!png) error = png.error();
  else if (auto w = write_file_safely(path, *png); !w) error = w.error().description;
  if (!error.empty()) {
    std::cerr << "erreur : capture d’écran non écrite dans " << path.string() << " : " << error << '\n';
    s.exit_status = 1;
  }
}

// Needs a request to be set. The frames are counted, frame 30 asks for the image, and the counting
// goes on until input_hook has stored it in pending_capture; the next call writes it and closes
// the window. Once `done` is set, later calls return at once.
void screenshot_step(AppState& s, GuiContext& ctx) {
  ScreenshotRequest& req = *s.screenshot_request;
  if (req.done) return;
  if (s.pending_capture) {
    write_capture(s, *s.pending_capture);
    s.pending_capture.reset();
    req.done = true;
    // run_frame cancels a close request while `modified` is set; clearing it lets one that arrives
    // after the capture go through.
    s.modified = false;
    ctx.close_window();
    return;
  }
  req.counter += 1;
  ctx.request_repaint();
  // The equality asks once; with >= each frame spent waiting for the image would ask again.
  if (req.counter == kScreenshotFrame) ctx.request_screenshot();
}

// Rings the first focused widget with a non-empty rectangle, then stops. The foreground draw list
// puts the ring above the panels.
void focus_ring(const Palette& p) {
  for (const auto& w : widget_record()) {
    if (!w.focused || w.rect.empty()) continue;
    ImGui::GetForegroundDrawList()->AddRect(ImVec2(w.rect.min.x - 1, w.rect.min.y - 1),
                                            ImVec2(w.rect.max.x + 1, w.rect.max.y + 1), packed(p.accent), 3.0f, 0,
                                            2.0f);
    break;
  }
}

// The caught internal error of a frame: the program carries on and a notice
// follows on a later frame.
void recover_after_internal_error(AppState& s, const char* what) {
  spdlog::error("erreur interne rattrapée : {}", what);
  s.crash_notice |= 1;
}

class AppObject final : public Application {
 public:
  explicit AppObject(std::unique_ptr<AppState> state) : state_(std::move(state)) {}
  // The quillora:: prefix is needed here and below: inside the class the member of the same name
  // hides the free function.
  void input_hook(GuiContext& c, RawInput& in) override { quillora::input_hook(*state_, c, in); }
  void frame_update(GuiContext& c) override { quillora::frame_update(*state_, c); }
  void exit_hook() override { quillora::exit_hook(*state_); }
  int exit_status() const override { return state_->exit_status; }
  std::array<float, 4> clear_colour() const override {
    const Rgba c = state_->palette.background;
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
  }

 private:
  std::unique_ptr<AppState> state_;
};

}  // namespace

InterfaceSettings default_interface_settings() {
  InterfaceSettings s;
  s.lang = default_language();
  return s;
}

// For 1000 by 700 in the Font view without the welcome screen: strip y 50 to 82, rail x 0 to 38,
// dock x 716 to 1000, status line y 676 to 700, central x 38 to 716 and y 82 to 676. With the
// welcome screen the central area takes x 0 to 1000 and y 50 to 676.
MainPanels main_panel_layout(float width, float height, bool welcome, View view) {
  MainPanels m;
  m.top_bar = {{0, 0}, {width, kTopBarHeight}};
  float top = kTopBarHeight;
  if (!welcome) {
    m.strip = Rect{{0, top}, {width, top + kStripHeight}};
    top += kStripHeight;
  }
  m.status_line = {{0, height - kStatusHeight}, {width, height}};
  const float bottom = height - kStatusHeight;
  float left = 0, right = width;
  if (!welcome) {
    if (view == View::Font || view == View::Edit) {
      m.left_rail = Rect{{0, top}, {kRailWidth, bottom}};
      left = kRailWidth;
    }
    m.right_dock = Rect{{width - kDockWidth, top}, {width, bottom}};
    right = width - kDockWidth;
  }
  // In a small window the edges can cross: at width 300 the dock starts at 16, left of the rail's
  // edge at 38. The maximum then gives an empty central area instead of a negative width.
  m.central = {{left, top}, {std::max(left, right), std::max(top, bottom)}};
  return m;
}

// run_frame clears show_welcome in any view but Font, so coming back to Font does not by itself
// bring the welcome screen back.
bool welcome_due(const AppState& s) {
  // An untitled font that nothing has touched yet; the model's own test of
  // drawn glyphs joins these once fonts are loaded.
  return s.show_welcome && s.view == View::Font && !s.modified && !s.path;
}

std::unique_ptr<AppState> new_app_state(const std::vector<std::string>& args, GuiContext& context) {
  auto s = std::make_unique<AppState>();
  s->settings = default_interface_settings();
  register_repaint_context(&context);
  setup_theme_and_fonts(ImGui::GetCurrentContext());
  build_theme_visuals(ImGui::GetCurrentContext(), s->settings.theme);
  // A zoom that is NaN, infinite, zero or negative becomes 1 before the clamp, which would not
  // catch a NaN. A finite 5 stays 5 in the settings while zoom_factor is held at 3.
  if (!(std::isfinite(s->settings.ui_zoom) && s->settings.ui_zoom > 0)) s->settings.ui_zoom = 1.0f;
  s->zoom_factor = std::clamp(s->settings.ui_zoom, 0.5f, 3.0f);
  s->frame_started = s->last_backup_tick = Clock::now();
  s->palette = palette_for_theme(s->settings.theme);
  s->lang = s->settings.lang;
  s->view = View::Font;
  s->edit_generation = 1;
  s->show_welcome = true;
  for (const auto& a : args) {
    // The prefix is 13 characters long, so the path starts at position 13. When the option is
    // repeated, the last one wins.
    if (a.size() >= 13 && begins_with(a, "--screenshot=")) s->screenshot_request = ScreenshotRequest{a.substr(13)};
  }
  return s;
}

std::unique_ptr<Application> new_application(const std::vector<std::string>& args, GuiContext& context) {
  return std::make_unique<AppObject>(new_app_state(args, context));
}

void input_hook(AppState& s, GuiContext& context, RawInput& input) {
  s.frame_started = Clock::now();
  try {
    if (s.screenshot_request) set_scripted_mode();
    s.keyboard_focus = ImGui::GetIO().WantTextInput;
    if (input.screenshot) s.pending_capture = std::move(input.screenshot);
    // Moving from the field need not empty it, so it is reset explicitly.
    input.screenshot.reset();
    for (auto& f : input.dropped_files) s.dropped_files.push_back(std::move(f));
    input.dropped_files.clear();
    // The request is sticky: a later input without one does not erase it before run_frame has
    // answered.
    s.close_requested = s.close_requested || input.close_requested;
  } catch (const std::exception& e) {
    recover_after_internal_error(s, e.what());
  }
}

void frame_update(AppState& s, GuiContext& context) {
  s.frame_started = Clock::now();
  begin_widget_frame();
  try {
    run_frame(s, context);
  } catch (const std::exception& e) {
    recover_after_internal_error(s, e.what());
  }
}

void exit_hook(AppState& s) {}

void run_frame(AppState& s, GuiContext& ctx) {
  ImGuiIO& io = ImGui::GetIO();
  // Frame timing.
  const double ms = io.DeltaTime * 1000.0;
  // Keeps a recent peak: a slower frame replaces it at once and restarts the window, and after
  // more than 2000 ms without one the current frame becomes the peak. After a 40 ms frame, 16 ms
  // frames leave 40 in place for about two seconds, then it falls to 16.
  s.frame_window_ms += ms;
  if (s.frame_window_ms > 2000 || ms > s.frame_peak_ms) {
    s.frame_peak_ms = ms;
    s.frame_window_ms = 0;
  }
  // A close asked by the user goes through only when nothing is unsaved.
  if (s.close_requested) {
    // Consumed before it is answered, so a refused close is not answered again on the next frame.
    s.close_requested = false;
    if (s.modified) ctx.cancel_close();
    else ctx.close_window();
  }
  // Opening dropped files needs the file opener; until then they are dropped.
  s.dropped_files.clear();
  if (s.view != View::Font) s.show_welcome = false;
  draw_main_panels(s);
  if (s.screenshot_request) screenshot_step(s, ctx);
  focus_ring(s.palette);
  // The window size is kept in the settings record (written with the settings).
  const float w = io.DisplaySize.x * s.zoom_factor, h = io.DisplaySize.y * s.zoom_factor;
  if (std::fabs(w - s.settings.window_w) > 1.0f || std::fabs(h - s.settings.window_h) > 1.0f) {
    s.settings.window_w = w;
    s.settings.window_h = h;
  }
}

}  // namespace quillora
