#pragma once
// The Lab without its drawing: the choice of the Lab glyph, the module style
// controls and their write-back, the module outline cache, the painting of
// cells on the module grid and its geometry, the generative previews (keys,
// freshness hashes, caches, the background job and its debounce), the writes
// into the font, the console words and the report lines. The panels in
// app/ui/lab call these once per frame.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lab/lab_state.h"
#include "app/shell/geometry.h"
#include "core/common/siphash.h"
#include "core/effects/effect_params.h"
#include "core/model/records.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;
struct Font;

// ---- the Lab glyph and the glyph lists ----

// Keeps lab_glyph in the font: a valid index stays; else the smallest glyph
// selected in the Font view, else the first glyph with module cells or liquid
// strokes, else glyph 0; none without glyphs. Whether one is set afterwards.
bool ensure_lab_glyph(AppState& state);
// Whether the glyph's layer for the current master has a contour, a
// component or a background contour.
bool is_drawn_glyph(const AppState& state, std::size_t glyph);
std::vector<std::size_t> drawn_glyphs(const AppState& state);
// The drawn glyphs an effect applied to all of them reshapes: those with a
// drawing of their own in the current master (composites are left out).
std::vector<std::size_t> drawn_glyphs_to_reshape(const AppState& state);
// The glyphs with at least one module cell, in glyph order.
std::vector<std::size_t> module_glyph_indices(const std::vector<GlyphHandle>& glyphs);
// The glyphs with cells plus the Lab glyph, in glyph order.
std::vector<std::size_t> module_strip_glyphs(const AppState& state);
// The generative mode keeps the Lab glyph among the drawn glyphs.
void follow_drawn_glyphs(AppState& state, const std::vector<std::size_t>& drawn);

// ---- modules ----

// The font's grid, or the default grid when it has none.
ModuleGrid shown_module_grid(const Font& font);
// The font's grid, created with the defaults when it has none.
ModuleGrid& writable_module_grid(Font& font);
double lab_cap_height(const Font& font, std::string_view master);
double lab_cell_units(const AppState& state);

// Refreshes style_controls from the current master's effective style when
// the master or the style's hash changed since they were taken.
void sync_style_controls(AppState& state);
// Writes the controls into the current master's effective style (one
// whole-font step when anything changes) and takes the synced key.
void apply_style_controls(AppState& state);
// The gradient and the four corners the controls stand for, from a style.
ShapeGradient derive_gradient(const ModuleStyle& style);
ModuleStyle style_from_controls(const ModuleStyleControls& controls);
// "Rond → Carré · 100 % · commun": the summary of a master's effective style.
std::string master_style_summary(const ModuleGrid& grid, std::string_view master, Lang lang);
// A slider drag: one undo step from its start to its end; the writes in
// between change the font directly.
void begin_lab_gesture(AppState& state);
void end_lab_gesture(AppState& state);
// The grid's fillet (0 to 0.5), within the open gesture or as a step of its own.
void set_module_fillet(AppState& state, double fillet);
// Back to the shared style, or a copy of it for the current master.
void toggle_own_module_style(AppState& state);

// The display outline of the glyph's modules for the current master, from the
// cache unless its fingerprint changed; none without cells or outline.
std::optional<ModuleOutlinePreview> module_outline_preview(AppState& state, std::size_t glyph);
// The same built now, outside the cache.
std::optional<ModuleOutlinePreview> build_module_preview(const AppState& state, std::size_t glyph);
std::uint64_t module_outline_fingerprint(const ModuleGrid& grid, std::string_view master,
                                         const std::vector<ModuleCell>& cells, double cap_height);

// The module grid canvas's measures for a panel, derived every frame.
struct ModuleCanvasGeometry {
  float u = 6;           // cell size on screen, 6 to 120 points
  float gx = 0, gy = 0;  // the grid's top-left corner
  float baseline = 0;
  std::size_t cols = 0, rows = 0;  // rows: above and below the baseline
  ui::Rect grid() const { return {{gx, gy}, {gx + float(cols) * u, gy + float(rows) * u}}; }
};
ModuleCanvasGeometry module_canvas_geometry(ui::Rect panel, const ModuleGrid& grid);
// The cell under the point, none outside the grid's cells.
std::optional<ModuleCell> canvas_cell_at(const ModuleCanvasGeometry& geometry, ui::Point2 point);
// The grid's cells the segment passes over, in order from `from` to `to`,
// both ends' cells included: a pointer that moves more than a cell between
// two frames still paints every cell on its way.
std::vector<ModuleCell> canvas_cells_along(const ModuleCanvasGeometry& geometry, ui::Point2 from, ui::Point2 to);

// A press on a cell of the Lab glyph: opens the stroke's undo step, clears
// (Alt, or a lit cell) or lights it, and sets cell_paint to match.
void paint_press(AppState& state, ModuleCell cell, bool alt);
// A later frame of the same drag over cells: paints them with the press's action.
void paint_drag(AppState& state, const std::vector<ModuleCell>& cells);
// The drag stopped: cell_paint back to Idle, the stroke's step pushed when
// it changed anything.
void paint_end(AppState& state);

// The Lab bar's grid controls: one whole-font step each, nothing when the
// value does not change.
enum class GridField : std::uint8_t { Cols, Rows, Below };
void set_grid_count(AppState& state, GridField field, std::uint64_t value);
void toggle_grid_diagonals(AppState& state);
void toggle_thin_bridges(AppState& state);

// ---- generative previews ----

void hash_effect_params(SipHash13& hasher, const EffectParams& params);
// SipHash-1-3 of each value's text followed by 0xFF.
std::uint64_t preview_base_key(const std::vector<std::string>& values);
// Over the edit generation, the current master and from_background.
std::uint64_t current_base_key(const AppState& state);
std::uint64_t settings_fingerprint(const AppState& state);
std::uint64_t lab_job_key(const AppState& state);
// The parameters a preview is computed with, varied by the glyph it shows;
// none for a vignette without a Lab glyph.
std::optional<EffectParams> preview_params(const AppState& state, PreviewKey key);
std::uint64_t preview_hash(const AppState& state, std::uint64_t base_key, PreviewKey key);
// The glyph's filled outline for the current master, cached by base key.
Path cached_filled_contours(AppState& state, std::size_t glyph);
// The Lab glyph, its seventeen vignettes, then every other drawn glyph.
std::vector<PreviewKey> lab_work_list(const AppState& state, const std::vector<std::size_t>& drawn);
std::vector<EffectGlyphJob> stale_preview_jobs(const AppState& state, const std::vector<PreviewKey>& keys);
// Whether the preview of that key is in the cache for the current hash.
bool preview_fresh(const AppState& state, PreviewKey key);

// The seventeen kinds in the order of the effect grid and the vignettes.
const std::array<EffectKind, kEffectKindCount>& effect_grid_order();

// The frame's work on the preview job: receive what came, handle the
// deferred apply, restart after the 140 ms debounce, ask for repaints.
void drive_preview_job(AppState& state, const std::vector<std::size_t>& drawn);
// Whether a preview or apply job exists or a restart is pending.
bool lab_jobs_busy(const AppState& state);
std::chrono::steady_clock::time_point lab_now(const AppState& state);
inline constexpr std::chrono::milliseconds kPreviewDebounce{140};

// ---- the effects panel's settings ----

// One slider of the effects panel: its label, range, step and suffix.
struct EffectSlider {
  TextPair label;
  double lo = 0, hi = 0;
  double step = 1;
  std::string_view suffix;
  double EffectParams::*field = nullptr;
};
// The sliders of the kind's labelled slots, in slot order p1, p2, angle, p4.
std::vector<EffectSlider> effect_sliders(EffectKind kind);
// The Inflate sliders: step 1 over ranges wider than 2, else 0.05.
double inflate_slider_step(const InflateSettingInfo& row);
// A click in the effect grid: the kind with its defaults, the seed kept.
void choose_effect(AppState& state, EffectKind kind);
// "defaults": the kind's slots, variation 0 and the Inflate defaults; the
// seed and the kind stay.
void reset_effect(AppState& state);

// A stepper of the Lab bar: the new value, or none when it would leave the range.
std::optional<std::uint64_t> stepped_value(std::uint64_t value, int delta, std::uint64_t lo, std::uint64_t hi);

// ---- writes into the font ----

bool apply_effect_from_preview(AppState& state, std::size_t glyph);
void apply_effect_to_glyph(AppState& state, std::size_t glyph);
// Apply to all drawn glyphs; with All masters over two masters or more the
// other masters are computed as an apply job and everything is written when
// it ends.
void apply_effect_to_drawn(AppState& state);
// "Apply to all" as the bar's button runs it: at once, or when the previews
// are done.
void request_apply_to_drawn(AppState& state);
void drive_apply_job(AppState& state);
void cancel_apply(AppState& state);
void apply_modules_to_glyph(AppState& state, std::size_t glyph);
void apply_modules_to_all(AppState& state);
// The seed "Shuffle" gives at that instant: nanoseconds since 1970 modulo 10000.
std::uint64_t shuffled_seed(std::chrono::system_clock::time_point now);

// ---- console and report ----

// The words after "lab".
void lab_console_command(AppState& state, const std::vector<std::string>& words);
// The state report's Lab lines.
std::vector<std::string> lab_report_lines(const AppState& state);

}  // namespace quillora
