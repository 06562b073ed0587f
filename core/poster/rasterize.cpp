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

// A segment crossing the current sample line: its x there and its winding.
struct Crossing {
  double x;
  int winding;
  const RasterSegment* segment;
};

// Crossing lists change little from one sample line to the next, so an
// insertion sort on the previous order costs about one pass; equal x keep
// their order.
void sort_crossings(std::vector<Crossing>& crossings) {
  for (size_t i = 1; i < crossings.size(); ++i) {
    const Crossing c = crossings[i];
    size_t j = i;
    for (; j > 0 && c.x < crossings[j - 1].x; --j) crossings[j] = crossings[j - 1];
    crossings[j] = c;
  }
}

// Adds the covered length of [a, b) times a quarter to each pixel of the row.
void add_span(float* row, double a, double b) {
  const size_t first = static_cast<size_t>(a), last = static_cast<size_t>(std::ceil(b)) - 1;
  if (first == last) {
    row[first] += static_cast<float>((b - a) * 0.25);
    return;
  }
  row[first] += static_cast<float>((static_cast<double>(first) + 1 - a) * 0.25);
  for (size_t c = first + 1; c < last; ++c) row[c] += 0.25f;
  row[last] += static_cast<float>((b - static_cast<double>(last)) * 0.25);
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
  sink.segments.reserve(path.elements.size() * 4);
  // Curves become straight pieces within a fiftieth of a pixel, fed to the
  // sink as they are made.
  const double tolerance = 0.02 / scale;
  Point at, subpath_start;
  for (const PathElement& e : path.elements) {
    if (e.verb == PathVerb::Quad || e.verb == PathVerb::Cubic) {
      geom::PathSegment curve{e.verb, {at, e.p1, e.p2, e.p3}};
      const int n = geom::segment_flatten_steps(curve, tolerance);
      for (int i = 1; i < n; ++i) {
        push_flattened_element({PathVerb::Line, geom::segment_point(curve, double(i) / n), {}, {}}, sink);
      }
      at = e.end();
      push_flattened_element({PathVerb::Line, at, {}, {}}, sink);
      continue;
    }
    push_flattened_element(e, sink);
    if (e.verb == PathVerb::Move) subpath_start = e.p1;
    at = e.verb == PathVerb::Close ? subpath_start : e.p1;
  }
  push_flattened_element({PathVerb::Close, {}, {}, {}}, sink);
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
  // The crossings of the segments that span the current sample line, kept in
  // their order along it from one line to the next.
  std::vector<Crossing> crossings;
  size_t next = 0;
  for (size_t r = static_cast<size_t>(row_begin); static_cast<double>(r) < row_end; ++r) {
    float* row = mask.data() + r * width;
    for (int j = 0; j < 4; ++j) {
      const double sy = static_cast<double>(r) + (j + 0.5) * 0.25;
      std::erase_if(crossings, [sy](const Crossing& c) { return std::max(c.segment->y0, c.segment->y1) <= sy; });
      while (next < segments.size() && std::min(segments[next].y0, segments[next].y1) <= sy) {
        const RasterSegment& s = segments[next++];
        if (std::max(s.y0, s.y1) > sy) crossings.push_back({0, s.y1 > s.y0 ? 1 : -1, &s});
      }
      if (crossings.size() < 2) continue;
      for (Crossing& c : crossings) {
        const RasterSegment& s = *c.segment;
        c.x = s.x0 + (s.x1 - s.x0) * (sy - s.y0) / (s.y1 - s.y0);
      }
      sort_crossings(crossings);
      int winding = 0;
      for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += crossings[i].winding;
        if (winding == 0) continue;
        const double a = std::max(crossings[i].x, 0.0), b = std::min(crossings[i + 1].x, w);
        if (a < b) add_span(row, a, b);
      }
    }
  }
  const size_t first_row = static_cast<size_t>(row_begin);
  const size_t end_row = static_cast<size_t>(row_end);
  for (float* v = mask.data() + first_row * width; v != mask.data() + end_row * width; ++v) *v = std::min(*v, 1.0f);
  return mask;
}

}  // namespace quillora
