#pragma once
// Drawn outlines turned into inked brush strokes: every centre line becomes
// one stroke contour whose nodes carry pressures, the drawing goes to the
// layer's background, and end caps, extra width nodes and an optional
// optimisation are kept only where the inked strokes match the drawing
// better.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/brush.h"
#include "core/model/layer.h"
#include "core/model/path.h"
#include "core/stroke/centre_lines.h"

namespace quillora {

// The three quality presets of the skeletonising commands: few well placed
// nodes, thicks and thins followed closely, or the drawing as near as can be.
enum class SkeletonPreset : std::uint8_t { Editable, Faithful, Exact };
SkeletonParams skeleton_preset(SkeletonPreset preset);

// The preset named by the first word that names one: "editable"/"éditable"
// (also the default), "faithful"/"fidele"/"fidèle", "exact"; and its settings.
SkeletonPreset skeleton_preset_named(const std::vector<std::string>& words);
SkeletonParams skeleton_preset_from_words(const std::vector<std::string>& words);

// Replaces the layer's drawing by stroke contours along the centre lines and
// returns their count; with no stroke made the layer is left as it was.
std::size_t skeletonize_layer(Layer& layer, const std::vector<CentreLine>& lines, const Brush& brush,
                              const SkeletonParams& params);

// A round brush "Squelette" spanning the measured widths (1st to 99.5th
// percentile, at least 2 units apart).
Brush skeleton_brush_from_widths(std::vector<double> widths);

// Intersection over union of two filled outlines on a grid of at most about
// a million pixels (1 when both are empty).
double outline_iou(const Path& a, const Path& b);

// The pressure whose width under the brush's law is `width`: the law
// inverted, clamped to 0..1; 1 when the brush has no width range.
double pressure_for_width(const Brush& brush, double width);

// Fits the straight tip of the drawing at each free end of an open stroke
// and moves or cuts the end onto it, recording its angle in `cap`.
void cap_stroke_ends(Contour& contour, const Path& drawing, const Brush& brush);

// Inserts up to `budget` nodes where the measured widths stray more than
// `tolerance` from the widths the brush interpolates between the nodes.
void refine_stroke_widths(Contour& contour, const std::vector<Point>& points, const std::vector<double>& widths,
                          const Brush& brush, double tolerance, std::size_t budget);

// A bitmap frame: row r samples the ordinate bottom + (r + 0.5) / scale.
struct MaskFrame {
  double left = 0, bottom = 0, scale = 1;
  std::size_t columns = 0, rows = 0;
};
std::vector<std::uint8_t> fill_frame(const Path& path, const MaskFrame& frame);
// The contour alone, inked with the brush, filled on the frame.
std::vector<std::uint8_t> rasterize_inked_contour(const Brush& brush, const Contour& contour, const MaskFrame& frame);

// Greedy nudges of every stroke node's width and position that raise the
// match with the drawing, `passes` times with halving width steps; returns
// the final score (0 when nothing could be tried).
double optimise_strokes(Layer& layer, const Path& drawing, double scale, std::size_t passes);

}  // namespace quillora
