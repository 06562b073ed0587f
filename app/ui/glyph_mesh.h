#pragma once
// Glyph outlines turned into what the toolkit paints: fill triangulations
// (non-zero rule) and flattened polylines, and the cache of glyph fills that
// keeps the glyph grid, the text line and the reading strip fast.
//
// A cached fill stays valid while its glyph and every glyph its components
// reach are unchanged: each entry holds the copy-on-write handles it was built
// from (so that a freed glyph's address is never taken for the same glyph) and
// compares them with the font's. An edit therefore rebuilds only the glyphs it
// changed and those built from them.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/shell/tessellation.h"
#include "base/lang_text.h"
#include "app/ui/glyph_mesh_state.h"
#include "core/model/glyph.h"
#include "core/model/path.h"
#include "core/model/records.h"

namespace quillora {

struct Font;

// Fills the outline with the non-zero rule: every subpath closed, curves
// flattened within max(tolerance, 0.001) units, overlaps united, counter-wound
// contours holes. Non-finite points are left out. An outline whose edges
// cross more than 32 768 times is filled as its coverage on a grid of
// max(tolerance, its extent / 1024) units, in at most a million triangles.
Tessellation tessellate_outline(const Path& outline, double tolerance);
// The same fill with fewer triangles: curves flattened within half the
// tolerance, then each subpath's polygon reduced (Douglas–Peucker) within the
// other half, so that its edge still lies within `tolerance` of the outline.
Tessellation tessellate_outline_reduced(const Path& outline, double tolerance);

// The fill with every point put on a grid of `step` units, curves flattened
// within half a step: the outline as a drawing whose pixels are about a step
// wide shows it, in as many points as the grid leaves (a toothed edge finer
// than the grid, of any number of points, comes out as a smooth one).
Tessellation tessellate_outline_on_grid(const Path& outline, double step);

// An open or closed polyline in screen points.
struct Polyline {
  std::vector<std::pair<float, float>> points;
  bool closed = false;
};
// The outline mapped to the screen (x' = ox + x·s, y' = oy − y·s) and
// flattened within clamp(0.15 / s, 0.001, 2) units.
std::vector<Polyline> flatten_path(const Path& path, float ox, float oy, float scale);

// The plain fill of the glyph's layer under the master (components resolved;
// empty without a layer), built at 0.25 units when missing or stale. An
// outline that is not quick to fill (fill_is_quick) is filled on a thread of
// its own: none until it is ready, and the caller draws without it.
SharedTessellation cached_glyph_fill(GlyphMeshCache& cache, const Font& font, uint64_t generation,
                                     std::size_t glyph, std::string_view master_id);
// The level of the cache's plain fills, beside the coarse ones' powers of two.
inline constexpr int kPlainFillLevel = -1000;
// Fills of glyphs made away from the interface thread (a worker with its own
// copy of the font), each with the glyphs it was built from: plain fills, or
// those drawn at one scale (`level`, that of the cache's coarse fills).
struct GlyphFillBatch {
  std::string master;
  std::vector<std::pair<std::size_t, GlyphMeshCache::Entry>> fills;
  int level = kPlainFillLevel;
};
// The fills cached_glyph_fill would build for the glyphs under the master, or
// with a `scale`, those cached_glyph_fill_at would build at that scale; made
// on the helper threads; stops early once `cancel` is raised.
GlyphFillBatch make_glyph_fills(const Font& font, const std::vector<std::size_t>& glyphs, std::string_view master_id,
                                const std::atomic<bool>& cancel, std::optional<double> scale = std::nullopt);
// Whether the cache holds a valid plain fill of the glyph under the master
// (with a `scale`, the fill cached_glyph_fill_at gives at that scale).
bool glyph_fill_cached(const GlyphMeshCache& cache, const Font& font, std::size_t glyph, std::string_view master_id,
                       std::optional<double> scale = std::nullopt);
// Stores the batch's fills where the cache holds no valid one, each only
// while the font still has every glyph it was built from.
void adopt_glyph_fills(GlyphMeshCache& cache, const Font& font, uint64_t generation, GlyphFillBatch batch);
// The largest power of two of units (at most 2^19) within `tolerance` units,
// which a fill drawn small is flattened within; none when `tolerance` is
// below `from_units`, where the usual fill serves.
std::optional<int> coarse_fill_level(double tolerance, double from_units);
// The level of the fill cached_glyph_fill_at gives at `scale` points per unit:
// the power of two of units it is flattened within, or kPlainFillLevel.
int glyph_fill_level(double scale);
// The glyph's plain fill as drawn at `scale` points per unit: where the cached
// fill's quarter unit is far below a point, one flattened within 0.4 points
// (a power of two of units, so that nearby scales share it), kept and made
// again as the cached fills are; elsewhere cached_glyph_fill's. A glyph a few
// tens of points high then costs tens of triangles instead of hundreds.
SharedTessellation cached_glyph_fill_at(GlyphMeshCache& cache, const Font& font, uint64_t generation,
                                        std::size_t glyph, std::string_view master_id, double scale);
//
// An outline that is not quick to fill is tessellated on a thread of its own
// (a few at a time), on the grid of the tolerance when drawn small
// (tessellate_outline_on_grid): until its fill is ready the call gives none,
// and the caller draws a placeholder. A glyph of a hundred thousand points,
// or a scribble crossing itself everywhere, then never holds the interface.
inline constexpr std::size_t kThreadedFillElements = 10000;
// Whether the outline is filled where it is asked for: fewer than
// kThreadedFillElements elements, at most 40 000 points once flattened, and
// edges that cross 256 times at most (the tessellator's time grows with the
// crossings far faster than with the points). The check costs the outline's
// size: it gives up, false, past a few comparisons per edge.
bool fill_is_quick(const Path& outline);
// How a view's own outline is filled: as tessellate_outline, or as
// tessellate_outline_reduced, within the tolerance.
enum class OutlineFillKind { Plain, Reduced };
// The fill of an outline a view keeps itself under `key` (what it stands for
// there: a glyph of a face at a size, a preview): made here when the outline
// is quick to fill; otherwise on a thread (no more at once than the glyph
// fills run) and none until it is ready, the caller drawing a placeholder and
// asking again in a later frame (the thread's end asks for one). A job made
// for another outline under the key is dropped, its thread left to end.
SharedTessellation outline_fill_off_thread(OutlineFillJobs& jobs, std::string_view key, const Path& outline,
                                           double tolerance, OutlineFillKind kind = OutlineFillKind::Plain);
// Whether a fill of the jobs is still being made.
bool outline_fills_pending(const OutlineFillJobs& jobs);
// The note a view shows while a fill is made on a thread.
const char* fill_pending_text(Lang lang);
// Whether the glyph's plain fill is being made on a thread.
bool glyph_fill_pending(const GlyphMeshCache& cache, std::size_t glyph, std::string_view master_id);
//
// An inked glyph (its outline made by the ink: an overlap removal for each
// stroke) without components, changed since the fill the cache holds for it,
// is inked and filled again on worker threads, and the call gives none until
// that fill comes back: the caller draws the last fill meanwhile
// (last_glyph_fill_at). A font brush dragged over a whole master then costs
// the interface nothing per glyph, and each cell follows within a few frames.
// Whether fills of inked glyphs are still being made or have come back
// without being drawn, or fills of outlines not quick to fill are being
// made: a screenshot waits for them.
bool glyph_fills_busy(const GlyphMeshCache& cache);
// The fill cached_glyph_fill_at last gave for the glyph at that scale, valid
// or not; none when it gave none.
SharedTessellation last_glyph_fill_at(const GlyphMeshCache& cache, std::size_t glyph, std::string_view master_id,
                                      double scale);
// The first glyph that uses the named glyph as a colour layer, and the
// colour entry it gives it there; none when no glyph does.
std::optional<std::pair<std::size_t, uint16_t>> colour_layer_user(GlyphMeshCache& cache, const Font& font,
                                                                  uint64_t generation, std::string_view name);
// The glyph's colour layers, each filled in its colour; a glyph used as a
// colour layer elsewhere in the colour it has there; none otherwise.
std::optional<ColourFill> cached_colour_glyph_fill(GlyphMeshCache& cache, const Font& font, uint64_t generation,
                                                   std::size_t glyph, std::string_view master_id);
// Stores the fill of an outline the caller has (a glyph without components)
// unless a valid entry exists. Given `contours` (the outline's own, uninked),
// the fill is put together from the cache's faces of that layer
// (fill_by_faces); other outlines are tessellated whole.
void glyph_mesh_cache_entry(GlyphMeshCache& cache, const Font& font, uint64_t generation, std::size_t glyph,
                            std::string_view master_id, const Path& outline,
                            const std::vector<Contour>* contours = nullptr);
// The fill of the contours face by face: each face tessellated once while
// its contours stay as they were (`faces` keeps them; `built` counts the
// faces tessellated). Contours that cross or touch one another, or cross
// themselves, make one face (the non-zero rule), so that a drag pulling a
// contour across another tessellates those two and keeps every other face.
// None when a contour flattens to more than one subpath.
std::optional<Tessellation> fill_by_faces(LayerFaces& faces, const std::vector<Contour>& contours, double tolerance,
                                          uint64_t& built);
std::shared_ptr<LayerFaces> new_layer_faces();

}  // namespace quillora
