#pragma once
// The cache of glyph fills the glyph grid, the text line and the reading strip
// draw from, which the application state holds (app/ui/glyph_mesh.h fills it).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/shell/tessellation.h"
#include "core/model/glyph.h"
#include "core/model/records.h"

namespace quillora {

// One piece of a colour glyph: its fill and its colour (none: the text colour).
struct ColourPiece {
  SharedTessellation fill;
  std::optional<Rgba> colour;
};
using ColourFill = std::vector<ColourPiece>;

// The fill of one layer's contours kept face by face (a face: a contour less
// the contours directly inside it), so that an edit tessellates again only
// the faces of the contours it changed.
struct LayerFaces;

// A fill a thread of its own makes (app/ui/glyph_mesh.cpp).
struct ThreadedFill;

// Fills of outlines that are no glyph's plain fill (a component, a compiled
// face's glyph, a view's own drawing) made on threads for the views that keep
// them: each under the view's key, with the digest of the outline it fills.
struct OutlineFillJobs {
  struct Job {
    uint64_t digest = 0;
    std::shared_ptr<ThreadedFill> fill;
  };
  std::map<std::string, Job, std::less<>> jobs;
};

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
  using PendingFill = ThreadedFill;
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
  // The Edit view's fills of components and of contours beside components.
  OutlineFillJobs outline_jobs;
};

}  // namespace quillora
