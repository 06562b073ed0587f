#include "core/outline/rasterize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/outline/path.h"

namespace quillora {

namespace {

void add_segment(RasterSink& sink, Point a, Point b) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  sink.y_min = sink.any_segment ? std::min(sink.y_min, top) : top;
  sink.y_max = sink.any_segment ? std::max(sink.y_max, bottom) : bottom;
  sink.any_segment = true;
  if (a.y == b.y) return;  // a horizontal piece never crosses a sample line
  const bool down = b.y > a.y;
  sink.edges.push_back({top, bottom, down ? a.x : b.x, (b.x - a.x) / (b.y - a.y), down ? 1 : -1});
}

void close_subpath(RasterSink& sink) {
  if (sink.open) add_segment(sink, sink.current, sink.start);
  sink.current = sink.start;
  sink.open = false;
}

// An edge meeting the current sample line, at x.
struct Crossing {
  double x;
  const RasterEdge* edge;
};

// Crossing lists change little from one sample line to the next, so an
// insertion sort on the previous order costs about one pass; equal x keep
// their order.
void sort_crossings(Crossing* crossings, size_t n) {
  for (size_t i = 1; i < n; ++i) {
    const Crossing c = crossings[i];
    size_t j = i;
    for (; j > 0 && c.x < crossings[j - 1].x; --j) crossings[j] = crossings[j - 1];
    crossings[j] = c;
  }
}

// Adds the covered length of [a, b) times a quarter to each pixel of the row;
// as every addition is positive, capping each sum at 1 caps the total.
void add(float& v, double amount) { v = std::min(v + static_cast<float>(amount), 1.0f); }

// Room after a row's last pixel for the four-wide group below.
constexpr size_t kRowPadding = 4;

#if defined(__SSE2__)
// A quarter added to the first `count` (0 to 3) of the four pixels at p, the
// others written back as they were.
void add_quarters_masked(float* p, int count) {
  const __m128 keep = _mm_castsi128_ps(_mm_cmplt_epi32(_mm_set_epi32(3, 2, 1, 0), _mm_set1_epi32(count)));
  const __m128 old = _mm_loadu_ps(p);
  const __m128 added = _mm_min_ps(_mm_add_ps(old, _mm_set1_ps(0.25f)), _mm_set1_ps(1.0f));
  _mm_storeu_ps(p, _mm_or_ps(_mm_and_ps(keep, added), _mm_andnot_ps(keep, old)));
}
#endif

// A quarter added to each of n whole pixels, four at a time on x86 (the same
// additions and caps, so the same values). The last one to three are done as
// a group of four with the pixels past the n-th written back as they were,
// which the row's padding allows: a loop over them would turn on the span's
// length, which cannot be foreseen, and cost more than the additions.
void add_quarters(float* p, size_t n) {
#if defined(__SSE2__)
  size_t c = 0;
  const __m128 quarter = _mm_set1_ps(0.25f), one = _mm_set1_ps(1.0f);
  for (; c + 4 <= n; c += 4) _mm_storeu_ps(p + c, _mm_min_ps(_mm_add_ps(_mm_loadu_ps(p + c), quarter), one));
  add_quarters_masked(p + c, static_cast<int>(n - c));
#else
  for (size_t c = 0; c < n; ++c) p[c] = std::min(p[c] + 0.25f, 1.0f);
#endif
}

// 0 <= a < b <= the row's width: the pixels from the one holding a to the one
// holding the end b. A row is a vector, far shorter than 2^63 pixels, so the
// signed conversions are exact.
void add_span(float* row, double a, double b) {
  const auto whole = static_cast<int64_t>(b);
  const size_t first = static_cast<size_t>(static_cast<int64_t>(a));
  const size_t last = static_cast<size_t>(static_cast<double>(whole) == b ? whole - 1 : whole);
  if (first == last) {
    add(row[first], (b - a) * 0.25);
    return;
  }
  add(row[first], (static_cast<double>(first) + 1 - a) * 0.25);
  add_quarters(row + first + 1, last - first - 1);
  add(row[last], (b - static_cast<double>(last)) * 0.25);
}

void line_to(RasterSink& sink, Point to) {
  const Point p{to.x * sink.scale, to.y * sink.scale};
  add_segment(sink, sink.current, p);
  sink.current = p;
  sink.open = true;
}

}  // namespace

void push_flattened_element(const PathElement& element, RasterSink& sink) {
  switch (element.verb) {
    case PathVerb::Move:
      close_subpath(sink);
      sink.current = sink.start = Point{element.p1.x * sink.scale, element.p1.y * sink.scale};
      break;
    case PathVerb::Close:
      close_subpath(sink);
      break;
    default:
      line_to(sink, element.p1);
      break;
  }
}

std::vector<float> rasterize_path(const Path& path, double scale, std::size_t width, std::size_t height) {
  if (height != 0 && width > SIZE_MAX / height) return {};
  const size_t size = width * height;
  auto empty_mask = [size] { return std::vector<float>(size, 0.0f); };
  if (!(scale > 0) || !std::isfinite(scale) || size == 0) return empty_mask();

  RasterSink sink;
  sink.scale = scale;
  sink.edges.reserve(path.elements.size() * 4);
  // Curves become straight pieces within a fiftieth of a pixel, fed to the
  // sink as they are made.
  const double tolerance = 0.02 / scale;
  Point at, subpath_start;
  // A curve whose points all lie on one side of the mask (left, right, above
  // or below it) covers no pixel, and meets every sample line as often,
  // counted with direction, as the chord between its ends, which lies on that
  // side too: the chord stands in for it and gives the same mask. Outlines far
  // larger than the mask are then cut into fine pieces only where they cross it.
  const double w_units = static_cast<double>(width) / scale, h_units = static_cast<double>(height) / scale;
  auto beside_mask = [&](const geom::PathSegment& curve) {
    const int n = curve.verb == PathVerb::Quad ? 3 : 4;
    bool left = true, right = true, above = true, below = true;
    for (int i = 0; i < n; ++i) {
      const Point& q = curve.p[static_cast<size_t>(i)];
      left = left && q.x <= 0;
      right = right && q.x >= w_units;
      above = above && q.y <= 0;
      below = below && q.y >= h_units;
    }
    return left || right || above || below;
  };
  for (const PathElement& e : path.elements) {
    if (e.verb == PathVerb::Quad || e.verb == PathVerb::Cubic) {
      geom::PathSegment curve{e.verb, {at, e.p1, e.p2, e.p3}};
      if (beside_mask(curve)) {
        at = e.end();
        line_to(sink, at);
        continue;
      }
      const int n = geom::segment_flatten_steps(curve, tolerance);
      for (int i = 1; i < n; ++i) line_to(sink, geom::segment_point(curve, double(i) / n));
      at = e.end();
      line_to(sink, at);
      continue;
    }
    push_flattened_element(e, sink);
    if (e.verb == PathVerb::Move) subpath_start = e.p1;
    at = e.verb == PathVerb::Close ? subpath_start : e.p1;
  }
  push_flattened_element({PathVerb::Close, {}, {}, {}}, sink);
  if (!sink.any_segment) return empty_mask();
  const double row_begin = std::max(std::floor(sink.y_min), 0.0);
  const double row_end = std::min(std::ceil(sink.y_max), static_cast<double>(height));
  if (!(row_begin < row_end)) return empty_mask();
  const size_t first_row = static_cast<size_t>(row_begin), end_row = static_cast<size_t>(row_end);

  // The edges by the row their upper end lies in (those starting above the
  // mask in its first row), each row's in order of that end: a counting sort
  // costs one pass where a general sort of many small pieces would not.
  const std::vector<RasterEdge>& unsorted = sink.edges;
  const size_t rows = end_row - first_row;
  // row_begin is a whole number at most y_top, so y_top - row_begin is exact
  // and its whole part is the row.
  auto row_of = [&](const RasterEdge& e) {
    if (e.y_top < row_begin) return size_t{0};
    const double r = e.y_top - row_begin;
    return r >= static_cast<double>(rows) ? rows : static_cast<size_t>(r);
  };
  std::vector<size_t> row_start(rows + 2, 0);
  for (const RasterEdge& e : unsorted) ++row_start[row_of(e) + 1];
  for (size_t r = 1; r < row_start.size(); ++r) row_start[r] += row_start[r - 1];
  std::vector<RasterEdge> edges(row_start[rows]);
  {
    std::vector<size_t> fill(row_start.begin(), row_start.end() - 1);
    for (const RasterEdge& e : unsorted) {
      const size_t r = row_of(e);
      if (r < rows) edges[fill[r]++] = e;
    }
  }
  sink.edges = {};
  for (size_t r = 0; r < rows; ++r) {
    std::sort(edges.begin() + static_cast<std::ptrdiff_t>(row_start[r]),
              edges.begin() + static_cast<std::ptrdiff_t>(row_start[r + 1]),
              [](const RasterEdge& a, const RasterEdge& b) { return a.y_top < b.y_top; });
  }

  const double w = static_cast<double>(width);
  // The edges that span the current sample line, kept in their order along
  // it from one line to the next.
  std::vector<Crossing> crossings, merged, fresh;
  size_t next = 0;
  // The mask grows a row at a time, each cleared just before it is summed,
  // so that it is written while in the cache rather than cleared whole first
  // and read back row by row. A few zeros stay past the current row for the
  // four-wide writes; they are the start of the next row, or dropped.
  std::vector<float> mask;
  mask.reserve(size + kRowPadding);
  mask.resize(first_row * width);
  for (size_t r = first_row; r < end_row; ++r) {
    mask.resize((r + 1) * width + kRowPadding);
    float* row = mask.data() + r * width;
    for (int j = 0; j < 4; ++j) {
      const double sy = static_cast<double>(r) + (j + 0.5) * 0.25;
      // The edges that start at or above the line (few: they are sorted by
      // themselves), then one pass over the crossings of the line before:
      // those that ended above the line leave, the others move to it, and the
      // new ones are merged in as the pass reaches their place. Crossings
      // seldom swap from one line to the next; when some did, the whole list
      // is sorted again.
      for (; next < edges.size() && edges[next].y_top <= sy; ++next) {
        const RasterEdge& e = edges[next];
        if (e.y_bottom > sy) fresh.push_back({e.x_top + (sy - e.y_top) * e.dx_dy, &e});
      }
      sort_crossings(fresh.data(), fresh.size());
      merged.clear();
      bool in_order = true;
      double before = -INFINITY;
      size_t f = 0;
      for (const Crossing& c : crossings) {
        const RasterEdge& e = *c.edge;
        if (e.y_bottom > sy) {
          const double x = e.x_top + (sy - e.y_top) * e.dx_dy;
          for (; f < fresh.size() && fresh[f].x < x; ++f) merged.push_back(fresh[f]);
          in_order &= !(x < before);
          before = x;
          merged.push_back({x, &e});
        }
      }
      merged.insert(merged.end(), fresh.begin() + static_cast<std::ptrdiff_t>(f), fresh.end());
      fresh.clear();
      crossings.swap(merged);
      if (!in_order) sort_crossings(crossings.data(), crossings.size());
      if (crossings.size() < 2) continue;
      int winding = 0;
      for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += crossings[i].edge->winding;
        if (winding == 0) continue;
        const double a = std::max(crossings[i].x, 0.0), b = std::min(crossings[i + 1].x, w);
        if (a < b) add_span(row, a, b);
      }
    }
  }
  mask.resize(size, 0.0f);
  return mask;
}

}  // namespace quillora
