#pragma once
// A photographed page made to read like a scan: the page found by a frame
// printed on it or by its edges against the darker ground it lies on, and
// mapped back onto an upright rectangle (which takes out the perspective and
// the turn of the camera), and the light evened over the paper, so that one
// ink threshold fits the whole page. A scan, already flat and evenly lit, comes back as it was.
#include <array>
#include <optional>

#include "core/scan/projective.h"
#include "core/scan/scan_image.h"

namespace quillora {

// The corners of a page in its picture, in pixels: top left, top right,
// bottom left, bottom right.
using PageCorners = std::array<std::array<double, 2>, 4>;

// Where the page lies in its picture: the corners of a ruled frame printed
// on it, or of the page's own edges.
struct PageOutline {
  PageCorners corners;  // on the middle of a frame's rule
  bool printed_frame = false;
  double rule_width = 0;  // the frame's rule across, in pixels
};

// The page's outline, when four straight sides enclose at least a third of
// the picture in a near-rectangle (right angles within 15°, opposite sides
// within a quarter of each other): first a printed frame, the first thin
// dark rule met inward from each side and inked all along; otherwise the
// page's edges, where the paper stands out from a darker ground (by at
// least 40 grey levels along most of each edge). None for a scan whose paper
// runs to the picture's edges without a frame, a page cut by the picture's
// border, or light ink on a dark ground.
std::optional<PageOutline> find_page_outline(const GreyScan& scan);

// The page inside the outline resampled (bilinearly) onto an upright
// rectangle as wide as the mean of the outline's top and bottom and as tall
// as the mean of its sides, less a seam of a few pixels along them (and half
// a frame's rule), so that neither the ground nor the frame comes in. Its
// ink side told again from its mean grey.
GreyScan unwarp_page(const GreyScan& scan, const PageOutline& outline);

// Paper levels that differ by less than this share across the page are left
// as they are.
inline constexpr double kEvenLightShare = 0.10;

// The scan with the paper's light made even: the paper's level estimated on
// a coarse grid of blocks (a bright percentile of each, blocks without
// paper taken from their neighbours, smoothed), interpolated between block
// centres and divided out, so that paper comes to white and ink keeps its
// darkness against it. Unchanged when the levels vary by less than 10 %
// or the ink is light.
// `evened`, when given, tells whether the light was evened.
GreyScan even_paper_light(GreyScan scan, bool* evened = nullptr);

// The mapping that takes the perspective out of a photographed page by its
// printed lines, which lie straight, parallel and with their left ends on
// one vertical: the baselines (fitted through the feet of their letters)
// made level and parallel and the left margin upright, the picture's middle
// keeping its place and scale. None unless the fit is clear: at least four
// lines of eight letters or more, each over a tenth of the picture's width
// with its feet spread by a sixteenth of its height about a straight line, that
// spread over a quarter of the picture's height and whose slopes run
// through one vanishing point within a pixel at their ends. A line whose
// feet bow is left out; two that bow the same way tell a curled sheet, and
// give none. The margin is taken from four line starts or more over 30 % of
// the height; with fewer the picture's vertical stays.
std::optional<Projective> text_lines_straightening(const GreyScan& scan);

// The picture carried by `forward` onto the box of its corners' images,
// white outside it; as it is when no corner moves by a pixel.
GreyScan warp_picture(const GreyScan& scan, const Projective& forward);

// What straighten_page did to a page.
struct PageStraightening {
  bool outline_found = false;  // a printed frame or the page's edges
  bool light_evened = false;   // the paper's light varied by 10 % or more
  // No frame or edges, and the perspective taken out by the printed lines.
  bool lines_straightened = false;
  // Unevenly lit as a phone photo is, and with nothing to take the
  // perspective out by: its lines may still converge.
  bool perspective_left() const { return light_evened && !outline_found && !lines_straightened; }
};

// What every page read does before it looks for ink: a photographed page
// unwarped (when its outline is found and is not already upright within a
// pixel) and its light evened; a photo without an outline straightened by
// its printed lines when they tell how (text_lines_straightening); then any
// turn left over taken out by deskew_scan. `skew` receives deskew_scan's
// estimate, `done` what was done.
GreyScan straighten_page(GreyScan scan, double* skew = nullptr, PageStraightening* done = nullptr);

}  // namespace quillora
