// The frame procedure: the start of the application, the input hook, the
// body of every frame (the menu search, the background jobs, the shortcuts,
// then the panels, the windows and dialogs, the screenshot run and the focus
// ring) and the end of the program. The shell declares these in app_state.h
// and calls them; the parts of a frame are in frame_parts.h.
#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>

#include <fmt/format.h>

#include <imgui.h>
#include <spdlog/spdlog.h>

#include "app/board/board_drawing.h"
#include "app/lab/lab.h"
#include "app/scripts/script_run.h"
#include "app/services/crash_reports.h"
#include "app/services/export_run.h"
#include "app/services/reference_fonts.h"
#include "app/services/rescue.h"
#include "app/services/review_bridge.h"
#include "app/services/update_check.h"
#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "app/shell/font_facts.h"
#include "app/shell/lang_text.h"
#include "app/shell/opening.h"
#include "app/shell/saving.h"
#include "app/shell/termination.h"
#include "app/theme/theme.h"
#include "app/ui/frame/frame_parts.h"
#include "app/ui/frame/scenario_words.h"
#include "app/ui/frame/shortcuts.h"
#include "app/ui/frame/view_table.h"
#include "app/ui/menus.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "base/lang_text.h"
#include "core/model/font.h"
#include "core/model/outline.h"
#include "core/project/board_canvas.h"

namespace quillora {
namespace {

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
  std::cerr << fmt::format(
      fmt::runtime(tr(s.lang, "image lente : {} ms après « {} »\n", "slow frame: {} ms after \u201C{}\u201D\n")),
      std::llround(ms), last);
}


// The caught internal error of a frame or of the input hook: the hook chain
// records it, a rescue copy and a report are written, and the program carries
// on with the notice.
void internal_error_caught(AppState& s) {
  InternalErrorInfo info = internal_error_info(std::current_exception());
  info.lang = s.lang;
  report_internal_error(info);
  recover_after_internal_error(s, info.message);
}

void close_window_step(AppState& s, GuiContext& ctx) {
  bool unsaved = false;
  for (const auto& d : s.documents) unsaved = unsaved || d.modified;
  if (!unsaved) {
    ctx.close_window();
    return;
  }
  ctx.cancel_close();
  for (size_t i = 0; i < s.documents.size(); ++i) {
    if (!s.documents[i].modified) continue;
    switch_document(s, i);
    if (!confirm_close(s)) return;
    doc(s).modified = false;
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

std::unique_ptr<AppState> new_app_state(const std::vector<std::string>& args, GuiContext& context, bool scripted) {
  auto s = std::make_unique<AppState>();
  s->scripted = scripted;
  s->settings = load_settings(scripted);
  register_repaint_context(&context);
  ui::setup_theme_and_fonts(ImGui::GetCurrentContext());
  ui::build_theme_visuals(ImGui::GetCurrentContext(), s->settings.theme);
  if (!(std::isfinite(s->settings.ui_zoom) && s->settings.ui_zoom > 0)) s->settings.ui_zoom = 1.0f;
  s->zoom_factor = std::clamp(s->settings.ui_zoom, 0.2f, 5.0f);
  s->frame_started = s->last_backup_tick = Clock::now();
  s->palette = ui::palette_for_theme(s->settings.theme);
  s->lang = s->settings.lang;
  doc(*s).view = View::Font;
  s->edit_generation = 1;
  s->gui = &context;
  make_active_document(*s, untitled_font(s->lang), std::nullopt);
  s->show_welcome = true;
  for (const auto& a : args) {
    if (a.size() >= 13 && begins_with(a, "--screenshot=")) s->screenshot_request = ScreenshotRequest{a.substr(13)};
    if (begins_with(a, "--script=")) s->scenario = load_scenario(a.substr(9), s->lang);
    if (begins_with(a, "--record=")) {
      s->recorder.reset();
      s->recorder.emplace(start_recording(a.substr(9), s->lang));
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

std::unique_ptr<Application> new_application(const std::vector<std::string>& args, GuiContext& context,
                                             bool scripted) {
  // A request to end that a long frame would hold up still ends the program.
  watch_termination();
  auto state = new_app_state(args, context, scripted);
  // The review program's requests reach the window's state only.
  start_bridge_watcher();
  return std::make_unique<AppObject>(std::move(state));
}

// In the writing grid and the side-by-side layouts of the Edit view, Tab moves
// the active cell (Shift+Tab back) while no text field has the keyboard: its
// presses and releases are taken from the frame, so the canvas never sees them.
static void take_grid_tab_presses(AppState& s, std::vector<InputEvent>& events) {
  constexpr int kTabKey = 43;  // the key code of Tab
  if (doc(s).view != View::Edit || s.keyboard_focus || !(doc(s).editor.writing_grid || doc(s).editor.side_by_side)) return;
  std::erase_if(events, [&s](const InputEvent& e) {
    if (e.kind != InputEvent::Kind::Key || e.key != kTabKey) return false;
    if (e.pressed) move_active_cell(doc(s).editor, e.modifiers.shift ? -1 : 1, 0);
    return true;
  });
}

void input_hook(AppState& s, GuiContext& context, RawInput& input) {
  s.frame_started = Clock::now();
  // The outline transforms read the backdrop switch from the process-wide copy.
  set_backdrop_follows(s.settings.backdrop_follows);
  try {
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
    // The shortcuts (command key combinations) take their presses before
    // ImGui sees them, also while a field has the focus: Ctrl+S saves and
    // Ctrl+Z undoes a step of the font.
    auto taken = take_shortcut_presses(s, input.events);
    s.shortcut_presses.insert(s.shortcut_presses.end(), taken.begin(), taken.end());
    apply_input_events(input);
    feed_touches(s.long_press, input.events);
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
    // A field that holds the keyboard keeps its keys from the canvases and
    // the grid's Tab, also once its typing ended while the focus stays on it.
    s.keyboard_focus = ui::field_has_keyboard();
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
  // The record is read whole by scripted runs (their scenarios, reports and
  // survey); a run a person drives reads only its items.
  ui::set_full_widget_record(s.scripted || s.scenario || s.recorder || s.a11y_survey != 0);
  try {
    // Boards written in the last frame get a new version: what caches keep
    // between frames is checked against their contents once more.
    if (doc(s).font) doc(s).font->boards.settle();
    // A canvas glyph met outside a frame's drawing mode goes back to its board:
    // looked for only when the glyph list may have changed since the last look.
    if (doc(s).font) sync_board_canvas_glyphs(*doc(s).font, s.edit_generation, s.board_canvas_checked);
    // A finger held still long enough acts on the widget where it landed; a
    // frame is asked for the moment the hold becomes one.
    const double now = ImGui::GetTime();
    ui::set_frame_long_press(take_long_press(s.long_press, now));
    if (const auto due = long_press_due_in(s.long_press, now)) context.request_repaint_after(*due);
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

void finish_before_exit(AppState& s) {
  // Every job is told to stop: nobody waits for their answers. A scripted
  // run's export is what the run is for, and goes on to its end.
  const bool scripted_export = s.scripted && s.export_state.progress && !s.export_state.progress->cancelled();
  cancel_all_jobs(s);
  if (scripted_export) s.export_state.progress->cancel = false;
  // The file being written is finished (or its temporary sibling removed),
  // never cut off by the exit.
  wait_for_export(s);
  // So is a save still being written.
  finish_background_save(s);
  // A window closed before the film's end still gets its film and journal.
  if (s.recorder) finish_recording(*s.recorder, std::cerr);
  stop_bridge_watcher();
  // A script still running (or waiting in its dialog) stops at once.
  stop_script(s);
  delete_own_rescue_copies(s);
  save_settings(s.settings);
}

void exit_hook(AppState& s) {
  finish_before_exit(s);
  // Freeing the documents (a large font's model is a gigabyte of small
  // blocks), the joins of threads in the middle of their work and the
  // window's own teardown never hold the end back.
  end_program_now(s.exit_status);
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
  poll_background_save(s);
  poll_opening(s);
  poll_update_check(s);
  poll_reference_download(s);
  // 9. Keyboard shortcuts.
  run_shortcuts(s, std::exchange(s.shortcut_presses, {}));
  // 10. View housekeeping.
  if (ui::view_entry(doc(s).view).needs_cross_sources && !(doc(s).font && has_cross_sources(*doc(s).font))) doc(s).view = View::Font;
  else if (doc(s).view != View::Font) s.show_welcome = false;
  // A message of the view left (a tool's hint, the result of its last
  // command) does not stay under another; one the switch itself wrote does.
  if (doc(s).view != s.status_view && s.status_text == s.status_view_text) s.status_text.clear();
  s.status_view = doc(s).view;
  s.status_view_text = s.status_text;
  // 11. Panels.
  draw_main_panels(s);
  draw_windows_and_dialogs(s);
  // 12. Cells whose mesh or measurement was put off ask for another frame.
  if (doc(s).font_view.measurement_missing || doc(s).font_view.measuring) ctx.request_repaint();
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

}  // namespace quillora
