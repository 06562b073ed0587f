#pragma once
// One ink mark becomes closed glyph contours in font units: prepared and
// traced, then fitted by the precise engine (optimal polygon, curves or sharp
// corners, merged curve segments) or the classic one (Douglas–Peucker polygon
// and a smoothing fit).
#include <cstdint>
#include <vector>

#include "core/model/layer.h"
#include "core/model/path.h"
#include "core/scan/mark_trace.h"

namespace quillora {

// `place` maps a point relative to the mark's box (pixels, y down) to font
// units; `upp` is font units per pixel and scales the tolerances. Every
// contour comes back closed; shapes the fitter cannot merge are kept unfitted
// with a line on standard error.
std::vector<Contour> vectorise_marks(const InkMark& mark, const VecParams& params, const MarkPlacement& place,
                                     double upp);

// The ink of a picture kept behind a glyph, vectorised mark by mark and placed
// where the picture stands (its position and scale; its extra transform is not
// applied). The threshold is Otsu's unless `manual_threshold` is set; a
// picture that does not decode to its recorded size gives nothing.
std::vector<Contour> background_vectorise(const ScanImage& image, bool manual_threshold, std::uint8_t threshold,
                                          bool light_ink, const VecParams& params);

// Cubics whose control points lie within `limit` of their chord, and not
// beyond its ends by more than 2 % of it, become lines.
void flat_cubics_to_lines(Path& path, double limit);

// Keeps the contours with at least two on-curve nodes and an absolute area
// above 1 square unit.
void drop_degenerate_scan_contours(std::vector<Contour>& contours);

// Straight segments within `degrees` of horizontal get the rounded mean y of
// their ends, those within it of vertical the rounded mean x; nothing for 0
// or less. Curves are never changed.
void straighten_lines(std::vector<Contour>& contours, double degrees);

}  // namespace quillora
