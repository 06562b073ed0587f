#pragma once
// Stamping of a stroke: its samples are smoothed, redistributed at an even
// spacing, given a width, imprinted with the brush's nib, and every two
// consecutive imprints wrapped in their convex hull. The hulls overlap; the
// silhouette builder unites them.
#include <optional>
#include <vector>

#include "core/model/brush.h"
#include "core/model/path.h"

namespace quillora {

// One sample of a stroke: optional nib angle (degrees), position, pressure.
struct StrokeSample {
  std::optional<double> angle;
  double x = 0;
  double y = 0;
  double pressure = 1;
  bool operator==(const StrokeSample&) const = default;
};

// a0 + v · (the shorter way from a0 to a1, modulo 180), normalised.
double axial_lerp(double a0, double a1, double v);

// The lazy "string" smoothing of drawn samples over radius r, then a window
// average over 0.75 r; unchanged for fewer than 3 samples or r ≤ 0.
std::vector<StrokeSample> smooth_stroke_samples(const std::vector<StrokeSample>& samples, double r);

// Samples at that arc-length spacing: the first kept, positions and pressures
// interpolated, angles the short way round; the last added when it lies
// farther than a quarter spacing from the last emitted one.
std::vector<StrokeSample> resample_stroke(const std::vector<StrokeSample>& samples, double spacing);

// One width per sample: the width law, narrowed over `taper` at both ends.
std::vector<double> stamp_widths(const std::vector<StrokeSample>& samples,
                                 const std::vector<double>& arc_lengths, double total,
                                 const Brush& brush);

// The nib's imprint at a sample of full width `width`: a broad nib's
// rectangle along the sample's (else the brush's) angle, or a round nib's
// regular polygon of 8 to 20 vertices with edges near 12 units.
std::vector<Point> nib_stamp(const StrokeSample& sample, double width, const Brush& brush);

// Appends the stamp hulls of the stroke to `path`, each a closed polygon.
void stamp_stroke(const Brush& brush, const std::vector<StrokeSample>& samples, Path& path);

}  // namespace quillora
