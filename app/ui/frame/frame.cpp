// The frame procedure: the start of the application, the input hook, the
// body of every frame (the main window's panels, the central area and each
// window and dialog of the views, the screenshot run, the focus ring), the
// end of the program, and the state report of scripted runs. The shell
// declares these in app_state.h and calls them.
#include "app/shell/app_state.h"
#include "app/collide/collision_table.h"
#include "app/cross/cross_list.h"
#include "app/shell/lang_text.h"
#include "app/ui/central_area.h"
#include "app/proofs/proof_report.h"
#include "common/text.h"
#include "app/poster/poster_ops.h"
#include "app/ui/poster/poster_panels.h"
#include "app/ui/poster/poster_view.h"
#include "app/ui/frame/shortcuts.h"
#include "app/lab/lab.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>

#include <imgui.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "app/services/crash_reports.h"
#include "app/shell/entry.h"
#include "app/ui/crash_windows.h"
#include "app/ui/info/font_info.h"
#include "app/ui/recovery_dialog.h"
#include "app/ui/welcome_screen.h"
#include "app/ui/windows/export_window.h"
#include "app/ui/scripts/scripts_window.h"
#include "app/scripts/script_run.h"
#include "app/ui/windows/automations_dialog.h"
#include "app/ui/filters_dialog.h"
#include "app/ui/fontbrush_window.h"
#include "app/filters/filters_dialog.h"
#include "app/fontbrush/font_brush.h"
#include "app/ui/windows/paste_svg_window.h"
#include "app/ui/windows/writing_grid.h"
#include "app/ui/windows/specimen_window.h"
#include "app/specimen/specimen_jobs.h"
#include "app/ui/preview/preview_painters.h"
#include "app/ui/preview/preview_view.h"
#include "app/ui/board/board_view.h"
#include "app/ui/lab/lab_view.h"
#include "app/board/board_drawing.h"
#include "app/board/board_export.h"
#include "app/board/board_report.h"
#include "project/board_canvas.h"
#include "app/services/update_check.h"
#include "app/ui/fontview/font_grid.h"
#include "app/shell/opaque_fill.h"
#include "app/shell/png_image.h"
#include "app/theme/theme.h"
#include "app/ui/widget_record.h"
#include "app/ui/canvas/edit_canvas.h"
#include "app/ui/canvas/compare_window.h"
#include "app/ui/canvas/tool_options.h"
#include "app/ui/canvas/tool_rail.h"
#include "app/ui/main_frame.h"
#include "app/ui/dock/dock_frame.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/status_line.h"
#include "app/ui/widgets.h"
#include "app/services/font_facts.h"
#include "app/shell/opening.h"
#include "app/shell/saving.h"
#include "app/ui/frame/scenario_words.h"
#include "app/shell/termination.h"
#include "glyphdata/charsets.h"
#include "app/liquid/liquid_matter.h"
#include "glyphdata/demo.h"
#include "glyphdata/font_repertoire.h"
#include "model/glyph_set.h"
#include "model/outline.h"
#include "platform/files.h"

namespace quillora {
namespace {

// Frames counted before a screenshot is taken, so that the interface settles.
constexpr int kScreenshotFrame = 30;

bool begins_with(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

enum class Edge { Top, Bottom, Left, Right };

struct PanelStyle {
  ui::Rgba fill;
  float margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
  std::optional<Edge> line;  // a 1-point line 0.5 point inside this edge
  // The fill is the colour the window is cleared to: the panel paints none.
  bool cleared = false;
};

// One docked panel: a fixed, undecorated window with its fill and edge line,
// whose content is laid out in a child area inside its margins.
template <class Content>
void panel(const char* id, ui::Rect r, const PanelStyle& style, const ui::Palette& palette, Content&& content) {
  ImGui::SetNextWindowPos(ImVec2(r.min.x, r.min.y));
  ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::packed(style.fill));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                     ImGuiWindowFlags_NoFocusOnAppearing;
  // The fill as the window's first drawing, where the toolkit would paint its background.
  ImGui::Begin(id, nullptr, flags | ImGuiWindowFlags_NoBackground);
  if (!style.cleared) fill_opaque_rect(ImGui::GetWindowDrawList(), r, ui::packed(style.fill));
  if (style.line) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 a, b;
    switch (*style.line) {
      case Edge::Top: a = ImVec2(r.min.x, r.min.y), b = ImVec2(r.max.x, r.min.y + 1); break;
      case Edge::Bottom: a = ImVec2(r.min.x, r.max.y - 1), b = ImVec2(r.max.x, r.max.y); break;
      case Edge::Left: a = ImVec2(r.min.x, r.min.y), b = ImVec2(r.min.x + 1, r.max.y); break;
      case Edge::Right: a = ImVec2(r.max.x - 1, r.min.y), b = ImVec2(r.max.x, r.max.y); break;
    }
    dl->AddRectFilled(a, b, ui::packed(palette.border));
  }
  const float w = r.width() - style.margin_left - style.margin_right;
  const float h = r.height() - style.margin_top - style.margin_bottom;
  if (w > 0 && h > 0) {
    ImGui::SetCursorScreenPos(ImVec2(r.min.x + style.margin_left, r.min.y + style.margin_top));
    // The panels lay out fixed rows; what scrolls has a child area of its own.
    ImGui::BeginChild("body", ImVec2(w, h), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    content();
    ImGui::EndChild();
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

// The central panel's ground, where the window is cleared to the side
// panels' fill: around the holes the view left, their rounded corners
// included (along the arcs the toolkit's rounded fill follows).
void paint_central_ground(const PanelGround& g, ui::Rect central, ui::Rgba ground) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const ImU32 col = ui::packed(ground);
  for (const ui::Rect& r : ground_pieces(central, g.holes))
    dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), col);
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  for (const GroundHole& h : g.holes) {
    const float rounding = std::min({h.rounding, h.rect.width() / 2, h.rect.height() / 2});
    if (!(rounding >= 0.5f)) continue;
    const ImVec2 corners[4] = {{h.rect.min.x, h.rect.min.y}, {h.rect.max.x, h.rect.min.y},
                               {h.rect.max.x, h.rect.max.y}, {h.rect.min.x, h.rect.max.y}};
    for (int k = 0; k < 4; ++k) {
      if (!h.rounded[size_t(k)]) continue;
      // The corner's arc in twelfths of a turn from the left-top's 6 to 9.
      const ImVec2 c = corners[k];
      const ImVec2 centre(c.x + (k == 0 || k == 3 ? rounding : -rounding), c.y + (k < 2 ? rounding : -rounding));
      const int from = (6 + 3 * k) % 12;
      dl->PathArcToFast(centre, rounding, from, from + 3);
      const int n = dl->_Path.Size;
      if (n >= 2) {
        // A fan from the corner over the arc: what lies outside the fill.
        dl->PrimReserve((n - 1) * 3, n + 1);
        const auto base = ImDrawIdx(dl->_VtxCurrentIdx);
        dl->PrimWriteVtx(c, uv, col);
        for (int i = 0; i < n; ++i) dl->PrimWriteVtx(dl->_Path[i], uv, col);
        for (int i = 0; i + 1 < n; ++i) {
          dl->PrimWriteIdx(base);
          dl->PrimWriteIdx(ImDrawIdx(base + 1 + i));
          dl->PrimWriteIdx(ImDrawIdx(base + 2 + i));
        }
      }
      dl->PathClear();
    }
  }
}

void draw_main_panels(AppState& s) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const ui::Palette& p = s.palette;
  // A view that left holes in the last frame is taken to leave some in this
  // one: the side panels then leave their fill to the clear. The window is
  // cleared to that fill when they do or when holes come.
  PanelGround& ground = s.panel_ground;
  ground.panels_cleared = !ground.holes.empty();
  ground.cleared_to_panel_fill = ground.panels_cleared;
  ground.holes.clear();
  auto side = [&](PanelStyle style) {
    style.cleared = ground.panels_cleared && style.fill == p.panel_alt;
    return style;
  };
  panel("top_bar", main_panel_layout(display.x, display.y, welcome_due(s), s.view).top_bar,
        side({p.panel_alt, 0, 0, 0, 0, Edge::Bottom}), p, [&] { ui::main_frame(s); });
  // The top bar's tabs and menus may close, open or switch documents: the
  // other panels are laid out for what they leave, so that a frame never
  // draws the view of a document that is no longer shown.
  const bool welcome = welcome_due(s);
  const MainPanels layout = main_panel_layout(display.x, display.y, welcome, s.view);
  if (layout.strip)
    panel("boards_strip", *layout.strip, side({p.panel_alt, 10, 10, 0, 0, Edge::Bottom}), p, [&] {
      if (s.view == View::Lab) ui::lab_apply_panel(s);
      else ui::view_options_bar(s);
    });
  panel("status_line", layout.status_line, {p.background, 12, 12, 0, 0, Edge::Top}, p,
        [&] { ui::glyph_status_line(s); });
  if (layout.left_rail) {
    panel("left_rail", *layout.left_rail, side({p.panel_alt, 4, 4, 6, 6, Edge::Right}), p, [&] {
      if (s.view == View::Font) ui::font_view_action_strip(s);
      if (s.view == View::Edit) ui::tool_rail(s);
    });
  }
  if (layout.right_dock)
    panel("right_dock", *layout.right_dock, side({p.panel_alt, 0, 0, 0, 0, Edge::Left}), p, [&] { ui::dock_column(s); });
  // The central panel, the largest, takes its fill from the window's clear
  // (see clear_colour): the software renderer shades every pixel of a fill,
  // a clear costs next to nothing. The panels tile the window, so the clear
  // shows nowhere else. Where the window is cleared to the side panels' fill,
  // the ground is painted around the holes, under every window.
  PanelStyle central{p.panel};
  central.cleared = true;
  panel("central", layout.central, central, p, [&] { ui::central_view(welcome, s, layout.central); });
  if (!ground.holes.empty()) ground.cleared_to_panel_fill = true;
  if (ground.cleared_to_panel_fill) paint_central_ground(ground, layout.central, p.panel);
}

// Writes the capture; a failure ends the run with status 1, so that a missing
// image never passes for a successful run.
void write_capture_to(AppState& s, const CapturedImage& image, const std::filesystem::path& path) {
  auto png = encode_png_rgba(image);
  std::string error;
  if (!png) error = png.error();
  else if (auto w = write_file_safely(path, *png); !w) error = w.error().description;
  if (!error.empty()) {
    std::cerr << tr(s.lang, "erreur : capture d’écran non écrite dans ", "error: screenshot not written to ")
              << path.string() << tr(s.lang, " : ", ": ") << error << '\n';
    s.exit_status = 1;
  }
}

void write_capture(AppState& s, const CapturedImage& image) { write_capture_to(s, image, s.screenshot_request->path); }

// Scripted runs end by closing the window: nothing counts as unsaved any more.
void close_without_questions(AppState& s, GuiContext& ctx) {
  s.modified = false;
  for (auto& d : s.documents)
    if (d) d->modified = false;
  ctx.close_window();
}

// Not ready while a scenario still has steps to play, while an export runs
// or waits to start, in the Preview view before its build has answered, nor
// in the Font view while its suggestion lines are computed.
bool ready_for_screenshot(const AppState& s) {
  const PreviewState& p = s.preview;
  if (s.view == View::Preview && (p.building() || (!p.preview_font && !p.build_error))) return false;
  if (s.view == View::Lab && lab_jobs_busy(s)) return false;
  // The suggestion lines the Font view computes in the background are waited for.
  if (s.view == View::Font && s.font_view.suggestions.job) return false;
  // So are the cells' fills of inked glyphs made again on worker threads.
  if (s.view == View::Font && glyph_fills_busy(s.glyph_meshes)) return false;
  return !scenario_playing(s.scenario) && !s.export_state.running() && !s.export_state.pending_request;
}

// What a scripted run's `waitidle` still waits for: the first background job
// of the active document or of the program that has not answered (the Font
// view's measures while it shows), a menu entry chosen but not fired yet, a
// keyboard focus asked for but not given yet, a script running (not one waiting for its question's answer); nothing when
// all is done.
static std::string work_in_progress(const AppState& s) {
  const PreviewState& p = s.preview;
  const bool preview_due = (s.view == View::Preview || s.view == View::Poster) && !p.preview_font && !p.build_error;
  const std::pair<bool, const char*> jobs[] = {
      {s.pending_menu_action.has_value(), "entrée de menu"},
      {ui::focus_request_pending(), "focus à donner"},
      {s.opening.has_value(), "ouverture"},
      {s.computation.has_value(), "calcul"},
      {p.building() || preview_due, "fonte d'aperçu"},
      {s.lab.job.has_value() || lab_jobs_busy(s), "Labo"},
      {s.collisions.task.has_value(), "recherche de paires"},
      {s.cross.task.has_value(), "croisements"},
      {s.export_state.running() || s.export_state.pending_request.has_value(), "export"},
      {s.view == View::Font && (s.font_view.suggestions.job || s.font_view.measuring || s.font_view.measurement_missing),
       "mesures de la vue Fonte"},
      {s.specimen.job.has_value() || s.specimen.batch_job.has_value(), "spécimen"},
      {s.reference_download.has_value(), "téléchargement"},
      {s.scripts.script_run && !s.scripts.script_run->pending, "script"},
  };
  for (const auto& [running, name] : jobs)
    if (running) return name;
  return {};
}

void screenshot_step(AppState& s, GuiContext& ctx) {
  ScreenshotRequest& req = *s.screenshot_request;
  if (req.done) return;
  if (s.pending_capture) {
    write_capture(s, *s.pending_capture);
    s.pending_capture.reset();
    req.done = true;
    if (s.dump_requested) std::cout << state_report(s) << std::flush;
    close_without_questions(s, ctx);
    return;
  }
  req.counter += 1;
  ctx.request_repaint();
  if (req.counter == kScreenshotFrame) {
    if (ready_for_screenshot(s)) ctx.request_screenshot();
    else req.counter = kScreenshotFrame - 1;
  }
}

// Applies the synthetic events of a frame to ImGui's input. Keys index the
// window layer's key codes, which its back end uses for ImGui's key array.
void apply_input_events(const RawInput& input) {
  ImGuiIO& io = ImGui::GetIO();
  for (const auto& e : input.events) {
    switch (e.kind) {
      case InputEvent::Kind::PointerMoved: io.MousePos = ImVec2(e.x, e.y); break;
      case InputEvent::Kind::PointerButton:
        io.MousePos = ImVec2(e.x, e.y);
        io.MouseDown[0] = e.pressed;
        break;
      case InputEvent::Kind::Key:
        if (e.key >= 0 && e.key < int(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[e.key] = e.pressed;
        break;
      case InputEvent::Kind::Text: io.AddInputCharactersUTF8(e.text.c_str()); break;
      case InputEvent::Kind::Touch: break;  // read by the canvas (frame_touches)
    }
  }
  if (input.modifiers) {
    io.KeyAlt = input.modifiers->alt;
    io.KeyCtrl = input.modifiers->ctrl;
    io.KeyShift = input.modifiers->shift;
    io.KeySuper = input.modifiers->mac_cmd;
  }
}

void print_slow_frame(const AppState& s, double ms) {
  if (ms <= 20) return;
  std::string last = s.scenario->step_label;
  if (s.lang == Lang::En)
    std::cerr << "slow frame: " << std::llround(ms) << " ms after \u201C" << last << "\u201D\n";
  else
    std::cerr << "image lente : " << std::llround(ms) << " ms après « " << last << " »\n";
}

void focus_ring(const ui::Palette& p) {
  for (const auto& w : ui::widget_record()) {
    if (!w.focused || w.rect.empty()) continue;
    ImGui::GetForegroundDrawList()->AddRect(ImVec2(w.rect.min.x - 1, w.rect.min.y - 1),
                                            ImVec2(w.rect.max.x + 1, w.rect.max.y + 1), ui::packed(p.accent), 3.0f, 0,
                                            2.0f);
    break;
  }
}

// The caught internal error of a frame or of the input hook: the hook chain
// records it, a rescue copy and a report are written, and the program carries
// on with the notice.
void internal_error_caught(AppState& s) {
  const InternalErrorInfo info = internal_error_info(std::current_exception());
  report_internal_error(info);
  recover_after_internal_error(s, info.message);
}

void close_window_step(AppState& s, GuiContext& ctx) {
  bool unsaved = s.modified;
  for (const auto& d : s.documents) unsaved = unsaved || (d && d->modified);
  if (!unsaved) {
    ctx.close_window();
    return;
  }
  ctx.cancel_close();
  for (size_t i = 0; i < s.documents.size(); ++i) {
    const bool modified = i == s.active ? s.modified : (s.documents[i] && s.documents[i]->modified);
    if (!modified) continue;
    switch_document(s, i);
    if (!confirm_close(s)) return;
    s.modified = false;
  }
  ctx.close_window();
}

}  // namespace

namespace {

class AppObject final : public Application {
 public:
  explicit AppObject(std::unique_ptr<AppState> state) : state_(std::move(state)) {}
  void input_hook(GuiContext& c, RawInput& in) override { quillora::input_hook(*state_, c, in); }
  void frame_update(GuiContext& c) override { quillora::frame_update(*state_, c); }
  void exit_hook() override { quillora::exit_hook(*state_); }
  int exit_status() const override { return state_->exit_status; }
  std::array<float, 4> clear_colour() const override { return window_clear_colour(*state_); }

 private:
  std::unique_ptr<AppState> state_;
};

}  // namespace

std::unique_ptr<AppState> new_app_state(const std::vector<std::string>& args, GuiContext& context) {
  auto s = std::make_unique<AppState>();
  s->settings = load_settings();
  register_repaint_context(&context);
  ui::setup_theme_and_fonts(ImGui::GetCurrentContext());
  ui::build_theme_visuals(ImGui::GetCurrentContext(), s->settings.theme);
  if (!(std::isfinite(s->settings.ui_zoom) && s->settings.ui_zoom > 0)) s->settings.ui_zoom = 1.0f;
  s->zoom_factor = std::clamp(s->settings.ui_zoom, 0.2f, 5.0f);
  s->frame_started = s->last_backup_tick = Clock::now();
  s->palette = ui::palette_for_theme(s->settings.theme);
  s->lang = s->settings.lang;
  s->view = View::Font;
  s->edit_generation = 1;
  s->gui = &context;
  make_active_document(*s, untitled_font(s->lang), std::nullopt);
  s->show_welcome = true;
  for (const auto& a : args) {
    if (a.size() >= 13 && begins_with(a, "--screenshot=")) s->screenshot_request = ScreenshotRequest{a.substr(13)};
    if (begins_with(a, "--script=")) s->scenario = load_scenario(a.substr(9), s->lang == Lang::Fr);
    if (begins_with(a, "--record=")) {
      s->recorder.reset();
      s->recorder.emplace(start_recording(a.substr(9)));
    }
  }
  start_rescue_service(*s, s->screenshot_request || s->recorder, s->scenario.has_value());
  automatic_update_check(*s, context);
  // The file named on the command line: read at once in scripted runs, else
  // in the background, the start-up options then waiting for it.
  if (args.size() >= 2 && !begins_with(args[1], "--")) {
    if (reports_on_stderr(*s)) {
      open_path_now(*s, args[1]);
    } else {
      open_path_in_background(*s, args[1]);
      if (s->opening) {
        s->pending_startup_options = args;
        return s;
      }
    }
  }
  apply_startup_options(*s, args);
  return s;
}

std::unique_ptr<Application> new_application(const std::vector<std::string>& args, GuiContext& context) {
  // A request to end that a long frame would hold up still ends the program.
  watch_termination();
  auto state = new_app_state(args, context);
  // The review program's requests reach the window's state only.
  start_bridge_watcher();
  return std::make_unique<AppObject>(std::move(state));
}

// In the writing grid and the side-by-side layouts of the Edit view, Tab moves
// the active cell (Shift+Tab back) while no text field has the keyboard: its
// presses and releases are taken from the frame, so the canvas never sees them.
static void take_grid_tab_presses(AppState& s, std::vector<InputEvent>& events) {
  constexpr int kTabKey = 43;  // the key code of Tab
  if (s.view != View::Edit || s.keyboard_focus || !(s.editor.writing_grid || s.editor.side_by_side)) return;
  std::erase_if(events, [&s](const InputEvent& e) {
    if (e.kind != InputEvent::Kind::Key || e.key != kTabKey) return false;
    if (e.pressed) move_active_cell(s.editor, e.modifiers.shift ? -1 : 1, 0);
    return true;
  });
}

void input_hook(AppState& s, GuiContext& context, RawInput& input) {
  s.frame_started = Clock::now();
  // The outline transforms read the backdrop switch from the process-wide copy.
  set_backdrop_follows(s.settings.backdrop_follows);
  try {
    if (s.screenshot_request || s.scenario || s.recorder) set_scripted_mode();
    if (s.recorder) {
      // A film advances exactly 1/30 second a frame, whatever the real time.
      input.time = double(s.recorder->frame_counter) / 30;
      input.predicted_dt = 1.0f / 30;
      s.recorder->frame_counter += 1;
      for (auto& c : input.tagged_captures) s.recorder->arrived.push_back(std::move(c));
      input.tagged_captures.clear();
    }
    if (s.scenario) {
      // Scenarios play on a fixed clock of 30 frames a second.
      input.predicted_dt = 1.0f / 30;
      s.scenario->busy = work_in_progress(s);
      scenario_step(*s.scenario, input, s.last_controls, std::cerr);
      auto actions = std::move(s.scenario->pending_actions);
      s.scenario->pending_actions.clear();
      for (const auto& line : actions) run_scenario_command(s, line);
    }
    take_grid_tab_presses(s, input.events);
    // Shortcuts take their presses before ImGui sees the keys.
    auto taken = take_shortcut_presses(s, input.events);
    s.shortcut_presses.insert(s.shortcut_presses.end(), taken.begin(), taken.end());
    apply_input_events(input);
    s.frame_touches.clear();
    for (const InputEvent& e : input.events) {
      if (e.kind != InputEvent::Kind::Touch) continue;
      CanvasEvent touch{CanvasEvent::Kind::Touch};
      touch.phase = e.touch_phase == 0   ? CanvasEvent::Phase::Start
                    : e.touch_phase == 1 ? CanvasEvent::Phase::Move
                                         : CanvasEvent::Phase::End;
      if (e.force >= 0) touch.force = e.force;  // none from a device that senses no force
      s.frame_touches.push_back(std::move(touch));
    }
    if (s.scenario && s.scenario->frame_count > 11) {
      // The back end resets the pointer every frame; the scenario holds it.
      ImGuiIO& io = ImGui::GetIO();
      io.MousePos = ImVec2(s.scenario->pointer_pos.x, s.scenario->pointer_pos.y);
      io.MouseDown[0] = s.scenario->button_down;
    }
    s.keyboard_focus = ImGui::GetIO().WantTextInput;
    if (input.screenshot) s.pending_capture = std::move(input.screenshot);
    input.screenshot.reset();
    for (auto& f : input.dropped_files) s.dropped_files.push_back(std::move(f));
    input.dropped_files.clear();
    s.close_requested = s.close_requested || input.close_requested;
  } catch (...) {
    internal_error_caught(s);
  }
}

void frame_update(AppState& s, GuiContext& context) {
  note_frame_started();
  ui::begin_widget_frame();
  try {
    // A canvas glyph met outside a frame's drawing mode goes back to its board:
    // looked for only when the glyph list may have changed since the last look.
    if (s.font) sync_board_canvas_glyphs(*s.font, s.edit_generation, s.board_canvas_checked);
    const bool drawing = open_board_drawing(s);
    try {
      run_frame(s, context);
    } catch (...) {
      if (drawing) close_board_drawing(s);
      throw;
    }
    if (drawing) close_board_drawing(s);
    if (s.a11y_survey == 2) {
      std::cerr << accessibility_survey(s);
      s.a11y_survey = 0;
    }
  } catch (...) {
    internal_error_caught(s);
  }
  s.last_frame_ms = std::chrono::duration<double, std::milli>(Clock::now() - s.frame_started).count();
}

void exit_hook(AppState& s) {
  // Every job is told to stop: nobody waits for their answers. A scripted
  // run's export is what the run is for, and goes on to its end.
  const bool scripted_export = is_scripted_mode() && s.export_state.progress && !s.export_state.progress->cancelled();
  cancel_all_jobs(s);
  if (scripted_export) s.export_state.progress->cancel = false;
  // The file being written is finished (or its temporary sibling removed),
  // never cut off by the exit.
  wait_for_export(s);
  // A window closed before the film's end still gets its film and journal.
  if (s.recorder) finish_recording(*s.recorder, std::cerr);
  stop_bridge_watcher();
  // A script still running (or waiting in its dialog) stops at once.
  stop_script(s);
  delete_own_rescue_copies(s);
  save_settings(s.settings);
  // Workers in the middle of a glyph, and the joins of the documents' threads
  // as the state is freed, never hold the end back.
  end_program_within(std::chrono::milliseconds(600), s.exit_status);
}

void run_frame(AppState& s, GuiContext& ctx) {
  ImGuiIO& io = ImGui::GetIO();
  // 1. The accessibility survey asked by a scenario: the widget record is
  // always kept, so it is armed at once.
  if (s.a11y_survey == 1) s.a11y_survey = 2;
  // 2. A menu entry chosen in the menu search fires now.
  if (auto target = std::exchange(s.pending_menu_action, std::nullopt)) {
    ui::MenuCtx ctx_invoke;
    ctx_invoke.mode = ui::MenuMode::Invoke;
    ctx_invoke.target = std::move(target);
    ctx_invoke.last_action = &s.last_action;
    ui::run_menu_bar_offscreen(s, ctx_invoke);
    if (!ctx_invoke.done) s.status_text = tr(s.lang, "Entrée de menu introuvable", "Menu entry not found");
  }
  // 3. The menu search lists every entry while it holds text.
  if (s.menu_query.find_first_not_of(" \t\r\n") != std::string::npos) {
    ui::MenuCtx collect;
    collect.mode = ui::MenuMode::Collect;
    collect.spare = std::move(s.menu_entries);
    ui::run_menu_bar_offscreen(s, collect);
    s.menu_entries = std::move(collect.entries);
  }
  // 4. Frame timing: the measured work of the last frame (the clock the
  // toolkit reports is fixed while a scenario plays, and counts idle waits).
  const double ms = s.last_frame_ms;
  s.frame_window_ms += ms;
  if (s.frame_window_ms > 2000 || ms > s.frame_peak_ms) {
    s.frame_peak_ms = ms;
    s.frame_window_ms = 0;
  }
  if (s.screenshot_request && scenario_playing(s.scenario)) {
    s.slowest_command_ms = std::max(s.slowest_command_ms, ms);
    print_slow_frame(s, ms);
  }
  // 5. A close asked by the user: each modified document is shown and
  // confirmed in turn; a Cancel keeps the window open.
  if (std::exchange(s.close_requested, false)) close_window_step(s, ctx);
  // 6. Dropped files, in the order of the drop.
  for (const auto& f : std::exchange(s.dropped_files, {})) open_path(s, f);
  // 7. Requests of the review program; rescue copies on their timer.
  review_requests_step(s, ctx);
  rescue_frame_step(s, ctx);
  // 8. Results of background jobs.
  poll_computation(s);
  poll_opening(s);
  poll_update_check(s);
  poll_reference_download(s);
  // 9. Keyboard shortcuts.
  run_shortcuts(s, std::exchange(s.shortcut_presses, {}));
  // 10. View housekeeping.
  if (s.view == View::Cross && !(s.font && has_cross_sources(*s.font))) s.view = View::Font;
  else if (s.view != View::Font) s.show_welcome = false;
  // 11. Panels.
  draw_main_panels(s);
  ui::open_font_info_window(s);
  ui::new_handwritten_font_dialog(s);
  ui::add_glyphs_dialog(s);
  ui::writing_grid_window(s);
  ui::specimen_panel(s);
  ui::compare_window(s);
  ui::export_window(s);
  ui::paste_svg_window(s);
  ui::automations_dialog(s);
  ui::console_window(s);
  ui::scripts_window(s);
  ui::font_brush_window(s);
  ui::filters_dialog(s);
  // The windows of caught errors, and the copies an earlier run left.
  ui::internal_error_dialog(s, ctx);
  ui::crash_reports_window(s, ctx);
  if (!(s.crash_notice & 1) && !s.rescue_offers.empty()) ui::recovery_dialog(s);
  // 12. Cells whose mesh or measurement was put off ask for another frame.
  if (s.font_view.measurement_missing || s.font_view.measuring) ctx.request_repaint();
  // 13. Screenshot run.
  if (s.stop_shot) {
    // A capture in the middle of a scenario: asked once, written when it comes.
    if (s.pending_capture) {
      write_capture_to(s, *s.pending_capture, *s.stop_shot);
      s.pending_capture.reset();
      s.stop_shot.reset();
      s.stop_shot_asked = false;
    } else if (!s.stop_shot_asked) {
      ctx.request_screenshot();
      s.stop_shot_asked = true;
    }
    ctx.request_repaint();
  } else if (s.screenshot_request) {
    screenshot_step(s, ctx);
  }
  // 14. Screencast.
  if (s.recorder && record_frame(*s.recorder, ctx, s.scenario ? &*s.scenario : nullptr, std::cerr))
    close_without_questions(s, ctx);
  // 15. What a scenario's next step searches; frames keep coming while it has steps.
  if (scenario_playing(s.scenario)) {
    s.last_controls = collect_visible_texts();
    ctx.request_repaint();
  }
  // 16. Focus ring.
  focus_ring(s.palette);
  // 17. Interface zoom and window size, kept in the settings record: a new
  // zoom is saved at once, a new size with the next save.
  const float w_pts = io.DisplaySize.x, h_pts = io.DisplaySize.y;
  float z = s.zoom_factor;
  const float fit = std::max(1.0f, std::min(w_pts * z / 1100, h_pts * z / 680));
  if (z > fit + 0.001f) z = fit;
  if (z < 0.199f) z = 0.2f;
  s.zoom_factor = z;
  if (std::fabs(z - s.settings.ui_zoom) > 0.001f) {
    s.settings.ui_zoom = z;
    save_settings(s.settings);
  }
  const float w = w_pts * z, h = h_pts * z;
  if (std::fabs(w - s.settings.window_w) > 1.0f || std::fabs(h - s.settings.window_h) > 1.0f) {
    s.settings.window_w = w;
    s.settings.window_h = h;
  }
}

void apply_startup_options(AppState& s, const std::vector<std::string>& args) {
  // Options of later parts of the program (brushes, filters, specimens,
  // reference fonts) join as those parts land.
  for (const auto& a : args) {
    if (a == "--dump") s.dump_requested = true;
    if (begins_with(a, "--view=")) {
      if (auto v = view_from_name(a.substr(7))) s.view = *v;
    }
    if (a == "--demo") make_active_document(s, std::make_shared<Font>(build_demo_project()), std::nullopt);
    if (a == "--info") ui::show_font_info(s);
    if (a == "--cursive") s.handwritten.open = true;
    if (begins_with(a, "--info=")) ui::show_font_info(s, ui::font_info_tab_from_name(a.substr(7)));
    if (begins_with(a, "--charset=")) {
      const auto chars = charset_chars(a.substr(10));
      add_glyphs_for_code_points(*s.font, chars);
      reindex_glyphs(*s.font);
      s.edit_generation += 1;
    }
    if (begins_with(a, "--text=")) {
      const std::string text = a.substr(7);
      open_glyph_tab(s.editor, glyph_names_for_text(text, *s.font));
      apply_contextual_forms(s.editor, *s.font, s.preview.preview_font ? &*s.preview.preview_font : nullptr);
      s.preview_text_override = with_line_breaks(text);
    }
    if (begins_with(a, "--var=")) {
      const std::string rest = a.substr(6);
      const auto colon = rest.find(':');
      if (colon != std::string::npos) {
        const std::string value = rest.substr(colon + 1);
        char* end = nullptr;
        float v = std::strtof(value.c_str(), &end);
        if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(v)) v = 0;
        s.preview.axis_values.emplace_back(rest.substr(0, colon), v);
      }
    }
    if (begins_with(a, "--filter="))
      if (auto kind = filter_kind_from_name(a.substr(9))) open_filter_dialog(s, *kind);
    if (begins_with(a, "--ghost-font=")) load_reference_font(s, std::filesystem::path(a.substr(13)));
    if (begins_with(a, "--specimen=")) {
      const std::string path = a.substr(11);
      if (auto error = specimen_worker(s, path)) show_error(s, path + " : " + *error);
    }
    if (a == "--recognize") recognise_specimen_now(s);
    if (a == "--specimen-apply") {
      apply_specimen_now(s);
      s.specimen.window_open = false;
    }
    if (begins_with(a, "--sample=")) {
      s.settings.sample = with_line_breaks(a.substr(9));
      s.preview_text_override.reset();
    }
  }
}

std::vector<VisibleText> collect_visible_texts() {
  std::vector<VisibleText> out;
  for (const auto& w : ui::widget_record()) {
    if (w.label.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    out.push_back({w.label, w.rect, w.settling, w.focused});
  }
  return out;
}

namespace {

// The edited glyph's lines of the state report: its contours, then its width,
// node selection and the glyph line.
std::vector<std::string> glyph_report_lines(const AppState& s) {
  std::vector<std::string> out;
  const auto g = edited_glyph(s);
  if (!g) return out;
  const Glyph& glyph = *s.font->glyphs[*g];
  const auto it = glyph.layers.find(s.current_master);
  if (it == glyph.layers.end()) return out;
  const Layer& layer = it->second;
  for (const Contour& c : layer.contours) {
    std::string line = c.closed ? "fermé" : "ouvert";
    if (c.ink) line += fmt::format(" [{} {}–{}]", c.ink->name, std::llround(c.ink->min), std::llround(c.ink->max));
    for (const Node& n : c.nodes) {
      const char kind = n.kind == NodeKind::Move ? 'M' : n.kind == NodeKind::Line ? 'L' : n.kind == NodeKind::Curve ? 'C' : 'o';
      line += fmt::format(" {}{},{}{}", kind, std::llround(n.x), std::llround(n.y), n.smooth ? "s" : "");
    }
    out.push_back(std::move(line));
  }
  std::string selection = "[";
  for (const NodeRef& r : s.editor.node_selection)
    selection += fmt::format("{}({}, {})", selection.size() > 1 ? ", " : "", r.contour, r.node);
  selection += "]";
  std::string tabs = "[";
  for (size_t i = 0; i < s.editor.tabs.size() && i < 12; ++i)
    tabs += fmt::format("{}\"{}\"", i ? ", " : "", s.editor.tabs[i]);
  tabs += "]";
  out.push_back(fmt::format("chasse {} · sélection {} · glyphe actif {} ({}) · texte {}", layer.width, selection,
                            glyph.name, s.editor.active_tab, tabs));
  return out;
}

}  // namespace

std::string state_report(const AppState& s) {
  std::string r;
  // The view the run ended in, so that scripts can check where a scenario led.
  r += fmt::format("vue {}\n", view_name(s.view));
  if (s.font) {
    for (const auto& line : rule_report_lines(*s.font)) r += line + '\n';
    for (const auto& line : glyph_report_lines(s)) r += line + '\n';
    if (s.view == View::Edit && s.canvas_area) r += canvas_report_line(s.editor, *s.canvas_area) + '\n';
    if (s.view == View::Edit && s.editor.tool == Tool::Liquid && !s.editor.board_drawing) r += liquid_report_line(s) + '\n';
    if (s.view == View::Board)
      for (const auto& line : board_report_lines(s)) r += line + '\n';
    if (s.view == View::Board)
      for (const auto& line : board_export_report_lines(s)) r += line + '\n';
    r += ui::dock_report_line(s) + '\n';
    r += grid_report_line(s) + '\n';
    r += specimen_report_line(s) + '\n';
    for (const auto& line : poster_report_lines(s)) r += line + '\n';
    for (const auto& line : collision_report_lines(s)) r += line + '\n';
    for (const auto& line : cross_report_lines(s)) r += line + '\n';
    for (const auto& line : ui::scripts_report_lines(s)) r += line + '\n';
    r += font_brush_report_line(s) + '\n';
    r += filters_report_line(s) + '\n';
    if (s.view == View::Lab)
      for (const auto& line : lab_report_lines(s)) r += line + '\n';
    for (const auto& line : proof_report_lines(s)) r += line + '\n';
    if (auto line = export_report_line(s)) r += *line + '\n';
    for (const auto& line : preview_report_lines(s)) r += line + '\n';
    // The row's items as the last frame drew them.
    if (auto line = ui::status_line_report_line(s); !line.empty()) r += line + '\n';
  }
  if (!s.status_text.empty()) r += "ligne d'état : " + s.status_text + '\n';
  if (s.slowest_command_ms > 0)
    r += fmt::format("image la plus lente pendant le scénario : {} ms\n", std::llround(s.slowest_command_ms));
  return r;
}

std::string accessibility_survey(const AppState& s) {
  const auto& record = ui::widget_record();
  size_t unnamed = 0;
  for (const auto& w : record)
    if (w.label.find_first_not_of(" \t") == std::string::npos) ++unnamed;
  std::string out = fmt::format("relevé a11y ({}) : {} contrôles, {} sans nom, 0 éléments internes écartés\n",
                                view_name(s.view), record.size(), unnamed);
  for (const auto& w : record) {
    out += fmt::format("  {} « {} »", ui::widget_role_name(w.role), w.label);
    if (w.selected) out += *w.selected ? " [sélectionné]" : " [non sélectionné]";
    if (!w.enabled) out += " [inactif]";
    if (w.clipped) out += " [hors champ]";
    if (w.cut) out += " [rogné]";
    out += fmt::format(" {},{} {}×{}\n", std::lround(w.rect.min.x), std::lround(w.rect.min.y),
                       std::lround(w.rect.width()), std::lround(w.rect.height()));
  }
  return out;
}

}  // namespace quillora
