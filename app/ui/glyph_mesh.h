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

#include "model/glyph.h"
#include "model/path.h"
#include "model/records.h"

namespace quillora {

struct Font;

// Vertices in font units (single precision) and triangles, three indices each.
struct Tessellation {
  std::vector<float> xy;  // x0, y0, x1, y1, …
  std::vector<uint32_t> indices;
  std::size_t vertex_count() const { return xy.size() / 2; }
  std::size_t triangle_count() const { return indices.size() / 3; }
};
using SharedTessellation = std::shared_ptr<const Tessellation>;

// Fills the outline with the non-zero rule: every subpath closed, curves
// flattened within max(tolerance, 0.001) units, overlaps united, counter-wound
// contours holes. Non-finite points are left out.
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

// One piece of a colour glyph: its fill and its colour (none: the text colour).
struct ColourPiece {
  SharedTessellation fill;
  std::optional<Rgba> colour;
};
using ColourFill = std::vector<ColourPiece>;

// An open or closed polyline in screen points.
struct Polyline {
  std::vector<std::pair<float, float>> points;
  bool closed = false;
};
// The outline mapped to the screen (x' = ox + x·s, y' = oy − y·s) and
// flattened within clamp(0.15 / s, 0.001, 2) units.
std::vector<Polyline> flatten_path(const Path& path, float ox, float oy, float scale);

// The fill of one layer's contours kept face by face (a face: a contour less
// the contours directly inside it), so that an edit tessellates again only
// the faces of the contours it changed.
struct LayerFaces;

struct GlyphMeshCache {
  struct Entry {
    SharedTessellation fill;
    std::vector<std::pair<std::size_t, GlyphHandle>> held;  // the glyphs it was built from
  };
  struct ColourEntry {
    std::optional<ColourFill> fill;  // none: the glyph has no colour rendering
    std::vector<std::pair<std::size_t, GlyphHandle>> held;
    std::vector<Rgba> palette;  // the first palette it was built with
  };
  std::optional<std::chrono::steady_clock::time_point> window_start;
  uint32_t window_count = 0;
  std::map<std::pair<std::size_t, std::string>, Entry> fills;
  std::map<std::pair<std::size_t, std::string>, ColourEntry> colour_fills;
  // Fills flattened coarser for glyphs drawn small, by glyph, master and the
  // power of two of their tolerance in units; valid as the entries of `fills`.
  std::map<std::tuple<std::size_t, std::string, int>, Entry> coarse_fills;
  uint64_t generation = 0;
  // Which glyphs serve as colour layers (the first glyph using each, and the
  // colour it gives it there), and whether any glyph has colour layers. Kept
  // while no glyph's colour layers change: a new generation compares the
  // glyphs' handles with those they were gathered from (a drag changes one).
  struct ColourFacts {
    std::vector<GlyphHandle> from;
    bool any = false;
    std::map<std::string, std::pair<std::size_t, uint16_t>, std::less<>> users;
  };
  std::optional<ColourFacts> colour_facts;
  uint64_t colour_facts_generation = 0;
  uint64_t builds = 0;  // fills tessellated so far
  // The fills of large outlines that cached_glyph_fill_at builds on threads of
  // their own, by glyph, master and level (that of `coarse_fills`, or
  // kPlainFillLevel for an entry of `fills`); each becomes its entry once
  // ready, and is dropped when its glyphs changed meanwhile.
  struct PendingFill;
  struct Pending {
    std::shared_ptr<PendingFill> job;
    std::vector<std::pair<std::size_t, GlyphHandle>> held;
  };
  std::map<std::tuple<std::size_t, std::string, int>, Pending> pending_fills;
  // The fills of inked glyphs that cached_glyph_fill_at makes again on worker
  // threads (shared with them); for each, the glyphs it was last asked for
  // (none once it came back) and the number of the request whose fill is
  // stored, so that a slower worker's older fill never replaces a newer one.
  struct InkWork;
  std::shared_ptr<InkWork> ink_work;
  struct InkAsked {
    std::vector<std::pair<std::size_t, GlyphHandle>> held;
    uint64_t stored = 0;
  };
  std::map<std::tuple<std::size_t, std::string, int>, InkAsked> ink_asked;
  // The faces of the last layer stored from its contours.
  std::shared_ptr<LayerFaces> faces;
};

// The plain fill of the glyph's layer under the master (components resolved;
// empty without a layer), built at 0.25 units when missing or stale.
SharedTessellation cached_glyph_fill(GlyphMeshCache& cache, const Font& font, uint64_t generation,
                                     std::size_t glyph, std::string_view master_id);
// The largest power of two of units (at most 2^19) within `tolerance` units,
// which a fill drawn small is flattened within; none when `tolerance` is
// below `from_units`, where the usual fill serves.
std::optional<int> coarse_fill_level(double tolerance, double from_units);
// The glyph's plain fill as drawn at `scale` points per unit: where the cached
// fill's quarter unit is far below a point, one flattened within 0.4 points
// (a power of two of units, so that nearby scales share it), kept and made
// again as the cached fills are; elsewhere cached_glyph_fill's. A glyph a few
// tens of points high then costs tens of triangles instead of hundreds.
SharedTessellation cached_glyph_fill_at(GlyphMeshCache& cache, const Font& font, uint64_t generation,
                                        std::size_t glyph, std::string_view master_id, double scale);
//
// An outline of at least kThreadedFillElements elements is tessellated on a
// thread of its own (a few at a time), on the grid of the tolerance when drawn
// small (tessellate_outline_on_grid): until its fill is ready the call gives
// none, and the caller draws a placeholder. A glyph of a hundred thousand
// points then never holds the interface for seconds.
inline constexpr std::size_t kThreadedFillElements = 10000;
inline constexpr int kPlainFillLevel = -1000;
//
// An inked glyph (its outline made by the ink: an overlap removal for each
// stroke) without components, changed since the fill the cache holds for it,
// is inked and filled again on worker threads, and the call gives none until
// that fill comes back: the caller draws the last fill meanwhile
// (last_glyph_fill_at). A font brush dragged over a whole master then costs
// the interface nothing per glyph, and each cell follows within a few frames.
// Whether fills of inked glyphs are still being made or have come back
// without being drawn: a screenshot waits for them.
bool glyph_fills_busy(const GlyphMeshCache& cache);
// The fill cached_glyph_fill_at last gave for the glyph at that scale, valid
// or not; none when it gave none.
SharedTessellation last_glyph_fill_at(const GlyphMeshCache& cache, std::size_t glyph, std::string_view master_id,
                                      double scale);
// As cached_glyph_fill, but a miss builds only while fewer than 4 fills were
// built in the build window or less than 24 ms have passed since it opened.
std::optional<SharedTessellation> cached_glyph_fill_budgeted(GlyphMeshCache& cache, const Font& font,
                                                            uint64_t generation, std::size_t glyph,
                                                            std::string_view master_id);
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
