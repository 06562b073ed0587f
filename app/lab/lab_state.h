#pragma once
// What the Lab keeps between frames beside the Lab glyph and the current
// effect (both in AppState): the mode, the painting of a drag on the module
// grid, the working values of the module style panel, the module outline
// cache, and the generative previews with their background job.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/jobs/background_jobs.h"
#include "app/shell/undo.h"
#include "core/model/path.h"

namespace quillora {

enum class LabMode : std::uint8_t { Modules, Generative };
// What a drag across the module grid does to the cells it passes over.
enum class CellPaint : std::uint8_t { Off = 0, On = 1, Idle = 2 };
enum class ShapeGradient : std::uint8_t { None = 0, Vertical = 1, Horizontal = 2, Diagonal = 3 };

// The module style panel's working values and the style they came from.
struct ModuleStyleControls {
  ShapeGradient gradient = ShapeGradient::None;
  double shape_from = 0, shape_to = 0;
  double size_from = 0, size_to = 0;
  std::optional<std::string> synced_master;
  std::uint64_t synced_hash = 0;
};

// The display outline of one glyph's modules for the current master.
struct ModuleOutlinePreview {
  Path path;
  double advance = 0;
  std::size_t contour_count = 0;
  std::size_t point_count = 0;  // on-curve nodes
};

struct ModuleOutlineEntry {
  std::uint64_t fingerprint = 0;
  ModuleOutlinePreview preview;
};

// One generative preview: what to draw, what Apply writes, and the freshness
// hash it was computed for.
struct PreviewEntry {
  Path path;
  std::vector<Contour> result;
  std::vector<Contour> source;
  std::uint64_t hash = 0;
  SharedTessellation fill;  // `path` filled by the worker, when it was asked to
};

struct FilledOutlineEntry {
  std::uint64_t base_key = 0;
  Path path;
};

// The running preview job: the driver thread holds the shared job too and
// keeps it until its workers stop; the interface only sets its cancel flag.
// Its results come in the job's slots; `taken` marks those already moved
// into the cache.
struct PreviewJobState {
  std::shared_ptr<EffectJob> job;
  std::vector<char> taken;
  std::size_t items = 0;
  std::uint64_t key = 0;
  // The glyph previews among the items (the others are the effects'
  // vignettes), and those taken so far: the counter the panel shows.
  std::size_t glyph_items = 0;
  std::size_t glyphs_taken = 0;
  bool finished() const;
  std::size_t done() const;
};

// Apply to all over the other masters, on the preview workers: the items
// come back into `results`; written in one whole-font step when all are in,
// unless the font changed meanwhile.
struct ApplyJobState {
  std::shared_ptr<EffectJob> job;
  std::optional<Receiver<EffectGlyphResult>> receiver;
  std::size_t items = 0;
  std::uint64_t generation = 0;  // the edit generation it was started at
  std::string master;            // the current master at the start
  EffectParams params;
  bool from_background = false;
  std::size_t written_here = 0;  // glyphs written in the current master
  std::size_t other_masters = 0;
  std::vector<EffectGlyphResult> results;
};

struct LabMeshCache;

struct LabState {
  LabMode mode = LabMode::Modules;
  CellPaint cell_paint = CellPaint::Idle;
  // Where the pointer was in the stroke's last frame, on the screen.
  float paint_from_x = 0, paint_from_y = 0;
  ModuleStyleControls style_controls;
  std::map<std::size_t, ModuleOutlineEntry> module_outline_cache;
  std::uint64_t module_outline_builds = 0;  // outlines built so far
  // The undo step of the stroke under way on the module grid: opened at the
  // press, pushed (when the stroke changed anything) at its end.
  std::optional<PendingStep> paint_step;
  // The undo step of a slider drag of the style panel, opened when it starts.
  std::optional<PendingStep> gesture_step;

  // Generative mode.
  bool from_background = false;
  bool gen_all_masters = true;
  std::map<PreviewKey, PreviewEntry> preview_cache;
  std::map<std::size_t, FilledOutlineEntry> contour_cache;
  std::optional<PreviewJobState> job;
  // Jobs dropped or done, kept until their driver has let go of them, so
  // that what the interface allocated for them is freed on its own thread
  // and what their workers built, on the jobs' helper thread.
  std::vector<std::shared_ptr<EffectJob>> retired_jobs;
  std::optional<std::chrono::steady_clock::time_point> debounce_start;
  std::uint64_t debounce_key = 0;
  // What the last look found nothing stale for (settings, drawn glyphs, cache).
  std::optional<std::uint64_t> settled_key;
  bool apply_when_done = false;
  std::uint64_t apply_fingerprint = 0;
  std::optional<ApplyJobState> apply_job;
  // The frame whose preview job was last driven: the Lab bar and the view
  // drive it once per frame, whichever comes first.
  int driven_frame = -1;
  // Counters the benchmark and the tests read.
  std::uint64_t results_received = 0;
  std::uint64_t restarts = 0;
  // The clock of the debounce (tests put their own in), and the job starter
  // (the detached driver thread unless a test runs the workers itself).
  std::function<std::chrono::steady_clock::time_point()> clock;
  std::function<bool(std::shared_ptr<EffectJob>)> start_job;
  // How a preview's path is filled for drawing, set by the view that draws
  // them: the preview workers fill each result with it.
  std::function<SharedTessellation(const Path&)> preview_fill;
  // The previews' fills, by document, place and preview, with the jobs
  // making those too large for a frame (app/ui/lab/lab_widgets.cpp).
  mutable std::shared_ptr<LabMeshCache> meshes;
};

}  // namespace quillora
