#pragma once
// Pencil stroke fitting: a freehand trace is cleaned into a polyline, fitted
// with cubic curves, rounded to whole units, tidied, given extremes and
// smooth junctions, and its too-close nodes merged; the precise variant
// refits every curve segment to the trace.
#include <optional>
#include <vector>

#include "core/model/font.h"

namespace quillora {

// Fits the trace as one contour (closed or open); none when the trace is too
// short or the fitting fails. `fit_failed`, when given, tells whether the
// curve fitting itself failed on both its tries (simplify_path_caught).
std::optional<Contour> fit_pencil_stroke(const std::vector<Point>& trace, double tolerance,
                                         bool closed, bool precise, bool* fit_failed = nullptr);

// The pencil tool's rule: a trace of more than 7 points that ends within
// max(6·t, 12) of its start is closed.
std::optional<Contour> fit_freehand_stroke(const std::vector<Point>& trace, double tolerance);

}  // namespace quillora
