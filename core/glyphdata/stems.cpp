/*
 * Cuts an outline with a horizontal line and takes the gap between its first two distinct
 * crossings as the stem; a master's stem comes from making that cut in one letter after another
 * until a width is plausible.
 */
#include "core/glyphdata/stems.h"

#include <algorithm>
#include <vector>

#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/path.h"

namespace quillora {

std::optional<double> stem_at_height(const Path& outline, double y) {
  const std::optional<Rect> box = path_bounds(outline);
  if (!box) return std::nullopt;
  const Point a{box->x_min - 1, y}, b{box->x_max + 1, y};
  std::vector<double> xs;
  for (const geom::PathSegment& s : geom::path_segments(outline, true)) {
    for (const geom::SegmentCrossing& c : geom::segment_line_crossings(s, a, b)) xs.push_back(c.point.x);
  }
  std::sort(xs.begin(), xs.end());
  std::vector<double> kept;
  for (double x : xs) {
    // Compared with the last crossing kept, so a node met by two segments counts once: 100, 100.2
    // and 180 leave 100 and 180, a stem of 80.
    if (kept.empty() || x - kept.back() >= 0.5) kept.push_back(x);
  }
  if (kept.size() < 2) return std::nullopt;
  return kept[1] - kept[0];
}

std::optional<double> measure_stem_width(const Font& font, std::string_view master_id) {
  const Master* master = master_by_id(font, master_id);
  if (!master) return std::nullopt;
  // A metric of 0 is read as 1; its limit of 0.4 then lies below the least width of 1, so letters
  // cut by it are passed over.
  const double xh = std::max(master->x_height, 1.0), ch = std::max(master->cap_height, 1.0);
  struct Try {
    const char* glyph;
    double height;
    double limit;
  };
  const Try tries[] = {{"l", 0.5 * xh, 0.4 * xh},  {"i", 0.4 * xh, 0.4 * xh},  {"I", 0.5 * ch, 0.4 * ch},
                       {"H", 0.25 * ch, 0.4 * ch}, {"n", 0.3 * xh, 0.4 * xh},  {"h", 0.3 * xh, 0.4 * xh},
                       {"L", 0.5 * ch, 0.4 * ch}};
  for (const Try& t : tries) {
    const std::optional<double> w = stem_at_height(glyph_outline(font, t.glyph, master_id), t.height);
    if (w && *w > 1 && *w < t.limit) return w;
  }
  return std::nullopt;
}

}  // namespace quillora
