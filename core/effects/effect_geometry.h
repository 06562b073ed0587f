#pragma once
// Pieces the effect kinds share: the quantities derived from the parameters
// and the prepared outline, the offset of a contour list, the family of
// rotated parallel bars, the inside test and the moved copy.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/effects/effect_params.h"
#include "core/model/layer.h"
#include "core/model/path.h"
#include "core/outline/offset.h"

namespace quillora {

// What every kind starts from: the united input contours, their path and box,
// and the slots turned into lengths.
struct EffectFrame {
  std::vector<Contour> outline;
  Path path;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Point centre;
  double w = 0, h = 0, diagonal = 0;
  double pitch = 2;        // max(p1, 2)
  double half_pitch = 1;   // pitch / 2
  double width0 = 0;       // max(p2, 0)
  double width1 = 1;       // max(p2, 1)
  double half_width = 0.5; // max(width0 / 2, 0.5)
};

// The frame of an outline (already united, with a non-empty path).
EffectFrame effect_frame(std::vector<Contour> outline, Path path, const EffectParams& params);

// A closed contour of Line nodes through the points, in order.
Contour polygon_contour(const std::vector<Point>& points);

// The contours offset with round joins, in the given mode; contours of
// absolute area 4 or less dropped. Empty when the offset fails.
std::vector<Contour> offset_contours(const std::vector<Contour>& contours, double distance,
                                     OffsetMode mode);

// The boolean of two lists (0 union, 1 intersection, 2 A minus B, 3 exclusive
// or, non-zero rule), its curves as the operation gave them (the generator
// rounds the final result); empty when it gives up.
std::optional<std::vector<Contour>> try_effect_boolean(const std::vector<Contour>& a,
                                                       const std::vector<Contour>& b, std::uint8_t operation);
std::vector<Contour> effect_boolean(const std::vector<Contour>& a, const std::vector<Contour>& b,
                                    std::uint8_t operation);

// Rectangles of thickness t and half length R, one every p across the centre
// (k = −n … n, n = ceil(R / p)), rotated by `angle` degrees about the centre.
std::vector<Contour> bar_family(Point centre, double pitch, double half_length, double thickness,
                                double angle);

// Whether the point lies inside the path by the non-zero rule.
bool inside_outline(const Path& path, Point p);

// Every node of the contour moved by v.
void translate_contour(Contour& contour, Point v);
// The contours moved by v.
std::vector<Contour> translated_contours(const std::vector<Contour>& contours, Point v);

// round(v) (halves away from zero) clamped to lo … hi; not-a-number gives lo.
int rounded_count(double v, int lo, int hi);

}  // namespace quillora
