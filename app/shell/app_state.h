#pragma once
// The application state the window runner drives, its construction and the
// hooks the runner calls around every frame.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "app/board/board_state.h"
#include "app/dock/dock_state.h"
#include "app/shell/documents.h"
#include "app/shell/entry.h"
#include "app/filters/filters_dialog_state.h"
#include "app/fontbrush/font_brush_state.h"
#include "app/edit/canvas_state.h"
#include "app/shell/editor_state.h"
#include "app/services/automations_state.h"
#include "app/services/export_state.h"
#include "app/services/reference_fonts_state.h"
#include "app/shell/filter_preview.h"
#include "app/services/grid_state.h"
#include "app/services/ghost_cache_state.h"
#include "app/shell/gui_context.h"
#include "app/shell/long_press.h"
#include "app/cross/cross_state.h"
#include "app/jobs/pair_scan_state.h"
#include "app/liquid/liquid_view_state.h"
#include "app/lab/lab_state.h"
#include "app/shell/opening.h"
#include "app/services/rescue_state.h"
#include "app/scripts/script_state.h"
#include "app/services/review_state.h"
#include "app/shell/recorder.h"
#include "app/shell/scenario.h"
#include "app/shell/tasks.h"
#include "app/shell/touch.h"
#include "app/specimen/specimen_state.h"
#include "app/shell/undo.h"
#include "core/effects/effect_params.h"
#include "core/project/board_canvas.h"
#include "app/shell/settings.h"
#include "app/ui/side_panel/side_panel_state.h"
#include "app/theme/palette.h"
#include "app/shell/geometry.h"
#include "app/shell/panel_ground.h"
#include "app/ui/board/board_mesh_state.h"
#include "app/ui/canvas/canvas_texture_state.h"
#include "app/ui/dialogs/handwritten_font_state.h"
#include "app/ui/dock/dock_rows_state.h"
#include "app/ui/status_line_state.h"
#include "app/ui/glyph_mesh_state.h"
#include "app/ui/info/info_state.h"
#include "app/shell/menu_model.h"
#include "app/ui/poster/poster_mesh_state.h"
#include "app/ui/preview/preview_options_state.h"
#include "app/ui/preview/sample_field_state.h"
#include "app/ui/proofs/proof_band_state.h"
#include "app/ui/preview/preview_paint_state.h"
#include "app/ui/preview/screen_rendering_state.h"

namespace quillora {

struct Font;  // the font model
class MarkCache;

enum class View : uint8_t { Font, Edit, Preview, Cross, Collisions, Lab, Poster, Board };

// A `--screenshot=` run: the image goes to `path` once the interface settled.
struct ScreenshotRequest {
  std::filesystem::path path;
  bool done = false;
  int counter = 0;
};


using Clock = std::chrono::steady_clock;

struct AppState {
  // The open documents in tab order (never none) and the index of the one shown.
  std::vector<Document> documents = std::vector<Document>(1);
  size_t active = 0;
  PosterMeshCache poster_meshes;  // the glyphs the Poster canvas draws
  BoardMeshCache board_meshes;    // the board canvas's drawing fills and small-zoom glyph fills
  CanvasGlyphsChecked board_canvas_checked;  // the glyph list last seen free of canvas glyphs
  uint64_t edit_generation = 1;
  uint64_t backed_up_generation = 0;
  InkedCache inked_cache;
  TouchScope touch_scope;
  LiquidViewState liquid;               // the Liquid view of the Edit view
  std::optional<size_t> lab_glyph;  // the glyph the Lab edits and previews
  // The effect the Lab previews and applies.
  EffectParams gen_params = effect_defaults(EffectKind::Inflate);
  LabState lab;  // the rest of the Lab's state
  // The glyph canvas: the fills of glyphs shown around the edited one, the
  // SVG waiting in the paste window, the drawing area of the last frame.
  GlyphMeshCache glyph_meshes;
  // The pictures the Edit and Liquid canvases show, uploaded to the window's
  // graphics, and the marks of the edited layer's contours kept from frame
  // to frame (made by the first frame that draws them).
  ui::TextureCache canvas_textures;
  std::shared_ptr<MarkCache> canvas_marks;
  ProofBandState proof_band;  // the band under the Edit view: its fills and spacing cell draft
  std::optional<PendingSvgImport> svg_import;
  // The layer under a filter's live preview, put back before any save,
  // rescue copy, export or document switch.
  std::optional<FilterPreviewSnapshot> filter_preview;
  // The Filters dialog and the font brush, kept for the whole run.
  FiltersDialogState filters;
  FontBrushState font_brush;
  std::optional<ui::Rect> canvas_area;

  // Background work: the opening of a file and the files waiting for it, and
  // the one long computation.
  std::optional<OpeningJob> opening;
  std::filesystem::path opening_path;
  std::deque<std::filesystem::path> opening_queue;
  OpeningOrigin opening_origin;
  std::optional<Computation> computation;
  std::optional<BackgroundSave> saving;
  // The collision scan of the current master and its results.
  CollisionsState collisions;
  CrossViewState cross;
  // Start-up options kept until the file of the command line is installed.
  std::optional<std::vector<std::string>> pending_startup_options;
  // The Preview's screen-rendering panel: its switch, sizes, hint job and caches.
  ScreenRenderingState screen_rendering;
  // The preview's text in place of the sample: set by `--text=`, the
  // Pangram button, or the script sample of a font that draws no letter of it.
  std::optional<std::string> preview_text_override;
  // The Preview's options and what its displays keep from frame to frame.
  PreviewOptions preview_options;
  SampleFieldState preview_sample_field;  // the Preview text field's wrapping and buffer
  PreviewPaintState preview_paint;
  // The Automations dialog's settings, kept for the whole run.
  AutomationSettings automation;
  // The Export window and the run it started.
  ExportState export_state;
  // The writing grid: its window, the imported sheet and what was read of it.
  GridState grid;
  // The scanned-specimen reading, its window, jobs and card batches.
  SpecimenState specimen = new_scanned_specimen_state();
  // Script runs, the scripts window and the command console.
  ScriptsState scripts;
  // The window's services (message boxes, repaints); none in headless tests.
  GuiContext* gui = nullptr;

  // Interface.
  Settings settings;  // as loaded at start, saved after each change
  Lang lang = Lang::Fr;
  ui::Palette palette;
  PanelGround panel_ground;  // what the window is cleared to, and the central panel's ground
  bool show_welcome = true;
  std::string status_text;
  // The view and status text of the last frame: a message left from the view
  // just left is cleared in the next one.
  View status_view = View::Font;
  std::string status_view_text;
  SidePanelState side_panel;  // the glyph inspector of the dock
  // The dock: the selected tab of each panel per dock slot (for the run, never
  // saved), the open flag of the Font info tab's Colours section, and the
  // counts of its Categories and Masters tabs with the rows drawn from them.
  DockTabIndices dock_top_tab{};
  DockTabIndices dock_bottom_tab{};
  bool font_info_colours_open = false;
  FilterCounts dock_counts;
  ui::DockRowsMemo dock_rows;
  ui::StatusLineState status_line;  // the status row's count of non-interpolable glyphs and its last texts
  FontInfoState font_info;    // the Font info window
  HandwrittenDialog handwritten;  // the new handwritten font window
  GhostCache ghosts;          // the proposed drawings of empty glyphs
  // The reference font of the ghosts, shared with the jobs that hold it, and
  // the download of a built-in choice.
  std::shared_ptr<const ReferenceProfile> reference_profile;
  std::optional<Task<DownloadOutcome>> reference_download;
  // The menu search.
  std::string menu_query;
  std::vector<ui::MenuEntry> menu_entries;
  ui::GlyphMenuCounts glyph_menu_counts;
  std::optional<ui::MenuTarget> pending_menu_action;
  Clock::time_point frame_started;
  Clock::time_point last_backup_tick;
  bool keyboard_focus = false;
  // The shortcuts the input hook took from this frame's key presses, run by the frame.
  std::vector<uint8_t> shortcut_presses;
  float zoom_factor = 1.0f;

  // Scripted mode: set from the command line. A scripted run (a scenario, a
  // recording or a screenshot request) opens no dialog of the system, writes
  // nothing of the user's, checks for no update and reports on standard error.
  std::optional<Scenario> scenario;
  std::optional<ScreenshotRequest> screenshot_request;
  bool scripted = false;
  bool dump_requested = false;
  int a11y_survey = 0;
  double slowest_command_ms = 0;
  std::vector<VisibleText> last_controls;

  // Frame timing shown by the status line.
  double frame_peak_ms = 0;
  double frame_window_ms = 0;
  double last_frame_ms = 0;  // the work of the last frame, measured

  // Rescue and crash: bit 0 of crash_notice is set after a caught internal error.
  uint32_t crash_notice = 0;
  std::optional<PendingRescueWrite> rescue_write;
  std::vector<RescueEntry> rescue_offers;  // shown by the recovery dialog
  bool crash_reports_open = false;         // Help › Crash reports…
  std::optional<Recorder> recorder;         // a `--record=` run
  // The review program's pending request (File › Review in Quillora Control answers).
  std::optional<ReviewLink> review_request;
  Clock::time_point review_request_time;
  bool review_request_opened = false;

  // What the raw input of this frame brought, taken by the frame routine.
  std::optional<CapturedImage> pending_capture;
  std::vector<CanvasEvent> frame_touches;  // this frame's finger and pen contacts, for the canvas
  LongPressTracker long_press;             // a finger held still, across frames
  // A capture asked by the scenario word `shot` (a path), written when it comes.
  std::optional<std::filesystem::path> stop_shot;
  bool stop_shot_asked = false;
  std::vector<std::string> dropped_files;
  bool close_requested = false;

  // The process exit status after the window closes.
  int exit_status = 0;
};

// The active document.
inline Document& doc(AppState& state) { return state.documents[state.active]; }
inline const Document& doc(const AppState& state) { return state.documents[state.active]; }

// The frame procedure. The shell declares it and calls it (the program entry
// starts the application, opening applies the start-up options, the scenario
// runner reads the reports); app/ui/frame defines it, as it paints the main
// window and every window of the views and reaches every view's state, so
// that the shell includes no painting.

// Builds the state once the window and the ImGui context exist: interface
// fonts and look, the palette of the theme, the scripted options of `args`.
// `scripted` is the program's reading of the same command line (a scenario, a
// recording or a screenshot request), known before the window opens.
std::unique_ptr<AppState> new_app_state(const std::vector<std::string>& args, GuiContext& context, bool scripted);

// The application object handed to the window runner.
std::unique_ptr<Application> new_application(const std::vector<std::string>& args, GuiContext& context,
                                             bool scripted);

void input_hook(AppState& state, GuiContext& context, RawInput& input);
void frame_update(AppState& state, GuiContext& context);
void exit_hook(AppState& state);
// What the end of the program waits for (exports and saves finished, jobs and
// scripts stopped, rescue copies removed, settings written), without ending the
// process: a window session inside a longer run (a benchmark) ends with it.
void finish_before_exit(AppState& state);

// Applies the start-up options of the command line, in argument order.
void apply_startup_options(AppState& state, const std::vector<std::string>& args);

// The plain-text state report of a screenshot run (`--dump`).
std::string state_report(const AppState& state);

// The accessibility survey of the last frame: a summary line, then one line
// per control.
std::string accessibility_survey(const AppState& state);

// The visible texts of the frame recorded so far.
std::vector<VisibleText> collect_visible_texts();

// The body of one frame: window close, panels, screenshot run, focus ring,
// window size.
void run_frame(AppState& state, GuiContext& context);

// The view as a report names it: its tab's name in French runs, its script
// name ("font", "edit", ..., from the table of views in
// app/ui/frame/view_table.cpp) in English runs.
const char* view_report_name(View view, Lang lang);

// The view a script or an option names ("cross", "planche", ...), or none.
std::optional<View> view_from_name(std::string_view name);

// The shell's side of the main window (app/shell/views.cpp).

// The colour the window is cleared to before a frame: the central panel's fill,
// which the central panel leaves to the clear.
std::array<float, 4> window_clear_colour(const AppState& state);

// The height of the top bar (menus, document tabs, views), which the windows
// and dialogs never cover.
inline constexpr float kTopBarHeight = 50;

// Whether the welcome screen takes the central area: the untouched untitled
// font shown in the Font view.
bool welcome_due(const AppState& state);

}  // namespace quillora
