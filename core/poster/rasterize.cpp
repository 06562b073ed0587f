#include "poster/rasterize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "outline/path.h"

namespace quillora {

namespace {

void add_segment(RasterSink& sink, Point a, Point b) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  sink.segments.push_back({a.x, a.y, b.x, b.y});
}

void close_subpath(RasterSink& sink) {
  if (sink.open) add_segment(sink, sink.current, sink.start);
  sink.current = sink.start;
  sink.open = false;
}

struct Crossing {
  double x;
  int winding;
};

void sort_crossings(std::vector<Crossing>& crossings) {
  const auto by_x = [](const Crossing& a, const Crossing& b) { return a.x < b.x; };
  if (crossings.size() > 20) {
    std::stable_sort(crossings.begin(), crossings.end(), by_x);
    return;
  }
  for (size_t i = 1; i < crossings.size(); ++i) {
    const Crossing c = crossings[i];
    size_t j = i;
    for (; j > 0 && by_x(c, crossings[j - 1]); --j) crossings[j] = crossings[j - 1];
    crossings[j] = c;
  }
}

}  // namespace

void push_flattened_element(const PathElement& element, RasterSink& sink) {
  const Point p{element.p1.x * sink.scale, element.p1.y * sink.scale};
  switch (element.verb) {
    case PathVerb::Move:
      close_subpath(sink);
      sink.current = sink.start = p;
      break;
    case PathVerb::Close:
      close_subpath(sink);
      break;
    default:
      add_segment(sink, sink.current, p);
      sink.current = p;
      sink.open = true;
      break;
  }
}

std::vector<float> rasterize_path(const Path& path, double scale, std::size_t width, std::size_t height) {
  if (height != 0 && width > SIZE_MAX / height) return {};
  std::vector<float> mask(width * height, 0.0f);
  if (!(scale > 0) || !std::isfinite(scale) || mask.empty()) return mask;

  RasterSink sink;
  sink.scale = scale;
  for (const geom::Polyline& line : geom::flatten_path(path, 0.02 / scale)) {
    if (line.points.empty()) continue;
    push_flattened_element({PathVerb::Move, line.points.front(), {}, {}}, sink);
    for (size_t i = 1; i < line.points.size(); ++i) push_flattened_element({PathVerb::Line, line.points[i], {}, {}}, sink);
    push_flattened_element({PathVerb::Close, {}, {}, {}}, sink);
  }
  std::vector<RasterSegment>& segments = sink.segments;
  if (segments.empty()) return mask;

  double ymin = segments[0].y0, ymax = segments[0].y0;
  for (const RasterSegment& s : segments) {
    ymin = std::min({ymin, s.y0, s.y1});
    ymax = std::max({ymax, s.y0, s.y1});
  }
  // Horizontal pieces never cross a sample line; the rest are walked from the top.
  std::erase_if(segments, [](const RasterSegment& s) { return s.y0 == s.y1; });
  std::sort(segments.begin(), segments.end(), [](const RasterSegment& a, const RasterSegment& b) {
    return std::min(a.y0, a.y1) < std::min(b.y0, b.y1);
  });

  const double row_begin = std::max(std::floor(ymin), 0.0);
  const double row_end = std::min(std::ceil(ymax), static_cast<double>(height));
  if (!(row_begin < row_end)) return mask;
  const double w = static_cast<double>(width);
  std::vector<const RasterSegment*> active;
  std::vector<Crossing> crossings;
  size_t next = 0;
  for (size_t r = static_cast<size_t>(row_begin); static_cast<double>(r) < row_end; ++r) {
    float* row = mask.data() + r * width;
    for (int j = 0; j < 4; ++j) {
      const double sy = static_cast<double>(r) + (j + 0.5) * 0.25;
      while (next < segments.size() && std::min(segments[next].y0, segments[next].y1) <= sy) {
        active.push_back(&segments[next++]);
      }
      std::erase_if(active, [sy](const RasterSegment* s) { return std::max(s->y0, s->y1) <= sy; });
      crossings.clear();
      for (const RasterSegment* s : active) {
        const double x = s->x0 + (s->x1 - s->x0) * (sy - s->y0) / (s->y1 - s->y0);
        crossings.push_back({x, s->y1 > s->y0 ? 1 : -1});
      }
      if (crossings.size() < 2) continue;
      sort_crossings(crossings);
      int winding = 0;
      for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += crossings[i].winding;
        if (winding == 0) continue;
        const double a = std::max(crossings[i].x, 0.0), b = std::min(crossings[i + 1].x, w);
        if (!(a < b)) continue;
        const size_t c_end = static_cast<size_t>(std::min(std::ceil(b), w));
        for (size_t c = static_cast<size_t>(std::floor(a)); c < c_end; ++c) {
          const double covered = std::min(static_cast<double>(c) + 1, b) - std::max(a, static_cast<double>(c));
          if (covered > 0) row[c] += static_cast<float>(covered * 0.25);
        }
      }
    }
  }
  for (float& v : mask) v = std::min(v, 1.0f);
  return mask;
}

}  // namespace quillora
