#pragma once
// The outline filters of the Filters dialog (round corners, offset, curve
// fitting, simplification, redrawing, transform, interpolation, background
// tracing, warp, envelope): their settings, the application of one filter to
// one layer, and the command that applies it to the target glyphs.
#include <array>
#include <cstdint>

#include "core/model/layer.h"
#include "core/outline/edit_point.h"
#include "core/outline/filter_geometry.h"
#include "core/outline/offset.h"
#include "core/scan/mark_trace.h"

namespace quillora {

struct AppState;

enum class FilterKind : uint8_t {
  RoundCorners = 0,
  Offset = 1,
  FitCurve = 2,
  Simplify = 3,
  Redraw = 4,
  Transform = 5,
  Interpolate = 6,
  BgVectorize = 7,
  Warp = 8,
  Envelope = 9,
};

// The settings shared by every filter, with their values at start.
struct FilterParams {
  double radius = 20;  // font units
  double dx = 10, dy = 10;
  OffsetMode mode = OffsetMode::Expand;
  bool keep_height = false;
  bool round_joins = false;
  double pct = 57;  // handle length, percent
  double tolerance = 2;
  bool keep_curves = false;
  double redraw_tolerance = 4.5;  // units per 1000 of the em
  double angle = 0;               // degrees, counter-clockwise
  double sx = 100, sy = 100;      // percent
  double slant = 0;               // degrees
  std::size_t copies = 0;
  double t = 50;          // percent of the way to the background
  double threshold = 0;   // grey level; below 1 the tracer chooses it
  bool invert = false;
  bool replace = true;
  double v_smooth = 1.1;
  double v_corner = 33;
  double v_speckle = 0.02;
  double v_close = 0;
  VectorizeEngine v_engine = VectorizeEngine::Precise;
  WarpKind warp_kind = WarpKind::Arc;
  double warp_amount = 30;  // percent
  EnvelopeOffsets env{};    // corners' (dx, dy): bottom left, bottom right, top right, top left
  bool operator==(const FilterParams&) const = default;
};

// Applies the filter to the layer in place: to the selected nodes (or the
// contours they touch) or, with an empty selection, to the whole layer. A
// filter that finds nothing to act on leaves the layer as it was. `units_per_em`
// is at least 1.
void apply_filter_params(FilterKind kind, const FilterParams& params, Layer& layer, const NodeSelection& selection,
                         double units_per_em);

// What the Filters dialog hands over when the user applies a filter.
struct FilterRequest {
  FilterKind kind = FilterKind::RoundCorners;
  FilterParams params;
  double units_per_em = 1000;  // taken as at least 1
};

// The filter on the edited layer of every target glyph as one undoable step
// (none when nothing changed); the node selection is cleared. No message.
void apply_filter(AppState& state, const FilterRequest& request, std::optional<std::string> label = std::nullopt);

}  // namespace quillora
