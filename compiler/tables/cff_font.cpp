// The outlines of a static font for its CFF table, drawn from the input
// glyphs, and the table around them.
#include "compiler/tables/cff_font.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/curve_roots.h"
#include "compiler/cancel.h"
#include "compiler/wording.h"
#include "platform/thread_pool.h"

namespace quillora::compiler {
namespace {

using Point = ufo::PathPoint;

struct Affine {
  double xx = 1, xy = 0, yx = 0, yy = 1, dx = 0, dy = 0;
  Point apply(Point p) const { return {xx * p.x + yx * p.y + dx, xy * p.x + yy * p.y + dy}; }
  Point apply_linear(Point v) const { return {xx * v.x + yx * v.y, xy * v.x + yy * v.y}; }
  // This transform after x.
  Affine after(const Affine& x) const {
    const Point c1 = apply_linear({x.xx, x.xy});
    const Point c2 = apply_linear({x.yx, x.yy});
    const Point d = apply({x.dx, x.dy});
    return {c1.x, c1.y, c2.x, c2.y, d.x, d.y};
  }
};

Point mid(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

void push(CffPath& path, ufo::PathVerb verb, std::initializer_list<Point> points, const Affine& t) {
  ufo::PathElement e{verb, {}};
  std::size_t i = 0;
  for (const Point& p : points) e.pts[i++] = t.apply(p);
  path.push_back(e);
}

// A quadratic segment as the cubic it equals, raised where it lies before the
// transform: its handles are not rounded through its rounded start.
void push_quad(CffPath& path, Point from, Point control, Point to, const Affine& t) {
  push(path, ufo::PathVerb::Cubic,
       {{from.x + 2.0 / 3.0 * (control.x - from.x), from.y + 2.0 / 3.0 * (control.y - from.y)},
        {to.x + 2.0 / 3.0 * (control.x - to.x), to.y + 2.0 / 3.0 * (control.y - to.y)},
        to},
       t);
}

bool on_curve(PointType type) { return type != PointType::OffCurve; }

// A closed contour as its segments from its first on-curve point round to
// that point again (the closing segment drawn, a line too), then Close; a
// loop of off-curve points alone is the quadratic loop through their
// midpoints. Runs of off-curve points before a quadratic point have the
// implied on-curve points halfway between them, as before a curve point past
// its two handles. Quadratic segments are raised to cubics.
void append_contour(const InputContour& contour, const Affine& t, CffPath& path) {
  const auto& pts = contour.points;
  const std::size_t n = pts.size();
  auto at = [&](std::size_t i) { return Point{pts[i % n].x, pts[i % n].y}; };
  std::size_t first = 0;
  while (first < n && !on_curve(pts[first].type)) ++first;
  if (first == n) {
    if (n < 2) return;
    Point current = mid(at(n - 1), at(0));
    push(path, ufo::PathVerb::Move, {current}, t);
    for (std::size_t i = 0; i < n; ++i) {
      const Point to = mid(at(i), at(i + 1));
      push_quad(path, current, at(i), to, t);
      current = to;
    }
    push(path, ufo::PathVerb::Close, {}, t);
    return;
  }
  push(path, ufo::PathVerb::Move, {at(first)}, t);
  Point current = at(first);
  std::vector<Point> offs;
  for (std::size_t k = 1; k <= n; ++k) {
    const std::size_t i = (first + k) % n;
    if (!on_curve(pts[i].type)) {
      offs.push_back(at(i));
      continue;
    }
    const Point to = at(i);
    if (offs.empty()) {
      push(path, ufo::PathVerb::Line, {to}, t);
    } else if (pts[i].type == PointType::Curve && offs.size() == 1) {
      push_quad(path, current, offs[0], to, t);
    } else if (pts[i].type == PointType::Curve) {
      // Two handles make a cubic; more make a chain of cubics through the
      // points halfway between each pair's second handle and the next's first
      // (a last handle without its pair is passed over, as the TrueType
      // outline passes it over).
      for (std::size_t h = 0; h + 1 < offs.size(); h += 2) {
        const bool last = h + 3 >= offs.size();
        push(path, ufo::PathVerb::Cubic, {offs[h], offs[h + 1], last ? to : mid(offs[h + 1], offs[h + 2])}, t);
      }
    } else {
      Point from = current;
      for (std::size_t j = 0; j + 1 < offs.size(); ++j) {
        const Point implied = mid(offs[j], offs[j + 1]);
        push_quad(path, from, offs[j], implied, t);
        from = implied;
      }
      push_quad(path, from, offs.back(), to, t);
    }
    offs.clear();
    current = to;
  }
  push(path, ufo::PathVerb::Close, {}, t);
}

using GlyphsByName = std::unordered_map<std::string_view, const InputGlyph*>;

GlyphsByName glyphs_by_name(const StaticFontInput& input) {
  GlyphsByName out;
  out.reserve(input.glyphs.size());
  for (const InputGlyph& g : input.glyphs) out.emplace(g.name, &g);
  return out;
}

struct Drawer {
  const GlyphsByName& by_name;
  std::size_t instances_left = kCffComponentBudget;
  bool exhausted = false;

  void append(const InputGlyph& glyph, const Affine& t, int depth, CffPath& path) {
    for (const InputContour& c : glyph.contours) append_contour(c, t, path);
    if (depth >= kCffComponentDepth) return;
    for (const InputComponent& component : glyph.components) {
      const auto base = by_name.find(component.base);
      if (base == by_name.end()) continue;
      if (instances_left == 0) {
        exhausted = true;
        return;
      }
      --instances_left;
      append(*base->second, t.after({component.xx, component.xy, component.yx, component.yy, component.dx, component.dy}),
             depth + 1, path);
    }
  }
};

// A glyph the compiler made (the .notdef it draws) as its TrueType contours
// read back: from the first on-curve point (else the last, else the midpoint
// of the last and the first), each off-curve point a quadratic control, two in
// a row meeting halfway, each contour closed by its segment back to its start.
CffPath truetype_path(const TtGlyph& glyph) {
  CffPath path;
  const Affine identity;
  for (const auto& contour : glyph.contours) {
    const std::size_t n = contour.size();
    if (n == 0) continue;
    auto at = [&](std::size_t i) { return Point{static_cast<double>(contour[i].x), static_cast<double>(contour[i].y)}; };
    std::size_t from = 0, to = n - 1;  // the points drawn after the start
    Point start = at(0);
    if (!contour[0].on) {
      if (contour[n - 1].on) {
        start = at(n - 1);
        to = n - 2;
      } else {
        start = mid(at(0), at(n - 1));
      }
    } else {
      from = 1;
    }
    push(path, ufo::PathVerb::Move, {start}, identity);
    std::optional<Point> control;
    for (std::size_t i = from; i <= to && i < n; ++i) {
      const Point p = at(i);
      if (contour[i].on) {
        if (control) push(path, ufo::PathVerb::Quad, {*control, p}, identity);
        else push(path, ufo::PathVerb::Line, {p}, identity);
        control.reset();
      } else {
        if (control) push(path, ufo::PathVerb::Quad, {*control, mid(*control, p)}, identity);
        control = p;
      }
    }
    if (control) push(path, ufo::PathVerb::Quad, {*control, start}, identity);
    else push(path, ufo::PathVerb::Line, {start}, identity);
    push(path, ufo::PathVerb::Close, {}, identity);
  }
  return path;
}

struct Box {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  bool empty = true;
  void add(Point p) {
    if (empty) {
      *this = {p.x, p.y, p.x, p.y, false};
      return;
    }
    x_min = std::min(x_min, p.x);
    y_min = std::min(y_min, p.y);
    x_max = std::max(x_max, p.x);
    y_max = std::max(y_max, p.y);
  }
};

Point quad_at(Point p0, Point p1, Point p2, double t) {
  const double u = 1 - t;
  return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
}

Point cubic_at(Point p0, Point p1, Point p2, Point p3, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// The exact box: curves add their extreme points, not their handles.
void add_bounds(const CffPath& path, Box& box) {
  Point current;
  for (const ufo::PathElement& e : path) {
    const auto& p = e.pts;
    switch (e.verb) {
      case ufo::PathVerb::Move:
      case ufo::PathVerb::Line:
        box.add(p[0]);
        current = p[0];
        break;
      case ufo::PathVerb::Quad: {
        box.add(p[1]);
        const Point p0 = current;
        for_inner_roots(0, 2 * (p0.x - 2 * p[0].x + p[1].x), 2 * (p[0].x - p0.x),
                        [&](double t) { box.add(quad_at(p0, p[0], p[1], t)); });
        for_inner_roots(0, 2 * (p0.y - 2 * p[0].y + p[1].y), 2 * (p[0].y - p0.y),
                        [&](double t) { box.add(quad_at(p0, p[0], p[1], t)); });
        current = p[1];
        break;
      }
      case ufo::PathVerb::Cubic: {
        box.add(p[2]);
        const Point p0 = current;
        auto add_at = [&](double t) { box.add(cubic_at(p0, p[0], p[1], p[2], t)); };
        for_inner_roots(3 * (-p0.x + 3 * p[0].x - 3 * p[1].x + p[2].x), 6 * (p0.x - 2 * p[0].x + p[1].x),
                        3 * (p[0].x - p0.x), add_at);
        for_inner_roots(3 * (-p0.y + 3 * p[0].y - 3 * p[1].y + p[2].y), 6 * (p0.y - 2 * p[0].y + p[1].y),
                        3 * (p[0].y - p0.y), add_at);
        current = p[2];
        break;
      }
      case ufo::PathVerb::Close: break;
    }
  }
}

uint16_t load_u16(const CffBytes& b, std::size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

}  // namespace

FontBox cff_font_box(const std::vector<CffGlyph>& glyphs) {
  Box box;
  for (const CffGlyph& g : glyphs) add_bounds(g.path, box);
  if (box.empty) return {};
  return {round_to_i32(std::floor(box.x_min)), round_to_i32(std::floor(box.y_min)), round_to_i32(std::ceil(box.x_max)),
          round_to_i32(std::ceil(box.y_max))};
}

Result<CffBytes> build_cff(const StaticFontInput& input, const std::vector<TtGlyph>& order,
                           const std::vector<CffGlyph>& glyphs, const CffFontNames& names, const CffBytes& post,
                           const OverlapMerger& merge, Lang lang) {
  std::vector<std::uint16_t> widths;
  widths.reserve(order.size());
  for (const TtGlyph& g : order) widths.push_back(g.advance);
  ZoneMetrics metrics{input.x_height, input.cap_height, input.ascender, input.descender, std::nullopt};
  for (const char* name : {"o", "O"}) {
    Box o;
    add_bounds(cff_glyph_path(input, name), o);
    if (o.empty) continue;
    metrics.overshoot_bottom = o.y_min;
    break;
  }
  const CffHints hints = cff_private_values(metrics, glyphs, input.stated_hints, merge);
  // The Top DICT's slant and underline are the post table's, as it holds them.
  CffPostValues post_values;
  if (post.size() >= 12) {
    const auto fixed = static_cast<std::int32_t>(std::uint32_t{load_u16(post, 4)} << 16 | load_u16(post, 6));
    post_values.italic_angle = fixed / 65536.0;
    post_values.underline_position = static_cast<std::int16_t>(load_u16(post, 8));
    post_values.underline_thickness = static_cast<std::int16_t>(load_u16(post, 10));
  }
  return write_cff(names.postscript_name, names.family, names.full_name, glyphs, widths, input.units_per_em,
                   cff_font_box(glyphs), &hints, post_values, lang);
}

CffPath cff_glyph_path(const StaticFontInput& input, const std::string& name) {
  const GlyphsByName by_name = glyphs_by_name(input);
  Drawer d{by_name};
  CffPath path;
  if (const auto found = by_name.find(name); found != by_name.end()) d.append(*found->second, {}, 0, path);
  return path;
}

Result<std::vector<CffGlyph>> cff_glyphs(const StaticFontInput& input, const std::vector<TtGlyph>& order,
                                         const std::vector<std::string>& font_names, const OverlapMerger& merge,
                                         const std::atomic<bool>* cancel, Lang lang) {
  const GlyphsByName by_name = glyphs_by_name(input);
  std::vector<CffGlyph> glyphs(order.size());
  std::vector<char> exhausted(order.size(), 0);
  for_each_index(order.size(), 16, [&](std::size_t i) {
    CffGlyph& g = glyphs[i];
    g.name = i < font_names.size() ? font_names[i] : order[i].name;
    const auto found = by_name.find(order[i].name);
    if (found == by_name.end()) {
      g.path = truetype_path(order[i]);
    } else {
      Drawer d{by_name};
      d.append(*found->second, {}, 0, g.path);
      exhausted[i] = d.exhausted;
    }
    if (!exhausted[i] && !cancel_requested(cancel)) g.stems = glyph_stems(g.path, merge);
  });
  for (std::size_t i = 0; i < order.size(); ++i)
    if (exhausted[i])
      return fail(said(lang,
                       {"glyphe {} : plus de {} composants à dessiner, le contour CFF serait incomplet",
                        "glyph {}: more than {} components to draw, the CFF outline would be incomplete"},
                       order[i].name, kCffComponentBudget));
  stop_if_cancelled(cancel);
  return glyphs;
}

}  // namespace quillora::compiler
