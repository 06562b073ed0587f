#pragma once
// A photographed page made to read like a scan: the page found by its edges
// against the darker ground it lies on and mapped back onto an upright
// rectangle (which takes out the perspective and the turn of the camera),
// and the light evened over the paper, so that one ink threshold fits the
// whole page. A scan, already flat and evenly lit, comes back as it was.
#include <array>
#include <optional>

#include "scan/projective.h"
#include "scan/scan_image.h"

namespace quillora {

// The corners of a page in its picture, in pixels: top left, top right,
// bottom left, bottom right.
using PageCorners = std::array<std::array<double, 2>, 4>;

// The page's four corners where its four edges stand out as straight lines
// against a darker ground (at least 40 grey levels darker along most of each
// edge) and enclose at least a third of the picture in a near-rectangular
// quadrilateral; none otherwise (a scan whose paper runs to the picture's
// edges, a page cut by the picture's border, light ink on a dark ground).
std::optional<PageCorners> find_page_corners(const GreyScan& scan);

// The page inside the corners resampled (bilinearly) onto an upright
// rectangle as wide as the mean of its top and bottom edges and as tall as
// the mean of its sides, less a seam of a few pixels along the edges so that
// no ground comes in. Its ink side told again from its mean grey.
GreyScan unwarp_page(const GreyScan& scan, const PageCorners& corners);

// Paper levels that differ by less than this share across the page are left
// as they are.
inline constexpr double kEvenLightShare = 0.10;

// The scan with the paper's light made even: the paper's level estimated on
// a coarse grid of blocks (a bright percentile of each, blocks without
// paper taken from their neighbours, smoothed), interpolated between block
// centres and divided out, so that paper comes to white and ink keeps its
// darkness against it. Unchanged when the levels vary by less than 10 %
// or the ink is light.
GreyScan even_paper_light(GreyScan scan);

// What every page read does before it looks for ink: a photographed page
// unwarped (when its corners are found) and its light evened, then any turn
// left over taken out by deskew_scan. `skew` receives deskew_scan's estimate.
GreyScan straighten_page(GreyScan scan, double* skew = nullptr);

}  // namespace quillora
