// Arbitrary SVG path data must never crash the reader, the geometry or the
// guarded boolean; a boolean result is always made of finite closed paths.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/records/glyph_json.h"
#include "core/outline/boolean.h"
#include "core/outline/path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::uint8_t rule = data[0] & 1, op = (data[0] >> 1) & 3;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto path = quillora::geom::path_from_svg(text);
  if (!path) return 0;
  (void)quillora::path_bounds(*path);
  (void)quillora::path_area(*path, true);
  (void)quillora::geom::flatten_path(*path, 0.5);
  // The boolean's callers pass glyph outlines, whose coordinates a project file
  // holds within ±kGlyphCoordinateLimit. Past it (an arc whose radii the reader
  // scaled up to reach its end point spans tens of millions of units) every
  // curve is flattened into the 4096 chords of the cap, 0.1 s and more an
  // input, for a path no caller gives.
  // Values that are not finite still go to the boolean, which refuses them.
  auto beyond = [](double v) { return std::isfinite(v) && std::fabs(v) > quillora::kGlyphCoordinateLimit; };
  for (const quillora::PathElement& e : path->elements)
    for (int i = 0; i < quillora::verb_point_count(e.verb); ++i)
      if (beyond(e.pt(i).x) || beyond(e.pt(i).y)) return 0;
  // The second operand is the first moved, so the operation has crossings to resolve.
  const quillora::Path other = quillora::transformed_path(*path, {1, 0, 0, 1, 7.5, 3.25});
  const auto result = quillora::geom::boolean_with_retry(*path, other, rule, op);
  if (result) {
    for (const quillora::Path& p : *result) {
      if (!quillora::geom::path_is_finite(p)) std::abort();
      if (p.elements.empty() || p.elements.back().verb != quillora::PathVerb::Close) std::abort();
    }
  }
  return 0;
}
