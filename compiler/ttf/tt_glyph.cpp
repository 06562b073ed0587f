#include "compiler/ttf/tt_glyph.h"

#include "compiler/tables/tables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "compiler/cancel.h"
#include "compiler/ttf/byte_writer.h"
#include "compiler/ttf/cu2qu.h"
#include "compiler/wording.h"
#include "platform/thread_pool.h"

namespace quillora::compiler {
namespace {

constexpr double kTolerance = 1.0;
constexpr int kMaxDepth = 16;

struct Affine2 {
  double xx = 1, xy = 0, yx = 0, yy = 1, dx = 0, dy = 0;
  Pt apply(Pt p) const { return {xx * p.x + yx * p.y + dx, xy * p.x + yy * p.y + dy}; }
  Affine2 then(const Affine2& outer) const {  // this first, then outer
    return {outer.xx * xx + outer.yx * xy, outer.xy * xx + outer.yy * xy, outer.xx * yx + outer.yx * yy,
            outer.xy * yx + outer.yy * yy, outer.xx * dx + outer.yx * dy + outer.dx,
            outer.xy * dx + outer.yy * dy + outer.dy};
  }
};

Affine2 affine_of(const InputComponent& c) { return {c.xx, c.xy, c.yx, c.yy, c.dx, c.dy}; }

bool is_identity_linear(const Affine2& t) { return t.xx == 1 && t.xy == 0 && t.yx == 0 && t.yy == 1; }

// F2Dot14 holds [-2, 2), short of the values that glyf would round up to 2:
// a component scaled beyond cannot be stored.
bool fits_f2dot14(const Affine2& t) {
  for (double v : {t.xx, t.xy, t.yx, t.yy})
    if (!(v >= -2.0 && v < 2.0 && std::round(v * 16384.0) <= 32767)) return false;
  return true;
}
// Nor can one whose offset leaves 16 bits.
bool fits_offset(const Affine2& t) {
  for (double v : {t.dx, t.dy})
    if (!(std::floor(v + 0.5) >= INT16_MIN && std::floor(v + 0.5) <= INT16_MAX)) return false;
  return true;
}

// One closed quadratic contour in font units (doubles until the end).
struct QPoint {
  Pt p;
  bool on;
};

// A UFO contour as TrueType points: cubic segments converted, the list starting
// at the contour's first on-curve point. Open contours are closed.
std::vector<QPoint> quadratic_contour(const InputContour& contour, const Affine2& t) {
  const auto& pts = contour.points;
  std::vector<QPoint> out;
  if (pts.empty()) return out;
  size_t n = pts.size();
  size_t first_on = n;
  for (size_t i = 0; i < n; ++i)
    if (pts[i].type != PointType::OffCurve) {
      first_on = i;
      break;
    }
  if (first_on == n) {  // only off-curve points: a TrueType spline of implied points
    for (const auto& p : pts) out.push_back({t.apply({p.x, p.y}), false});
    return out;
  }
  Pt start = t.apply({pts[first_on].x, pts[first_on].y});
  out.push_back({start, true});
  Pt current = start;
  std::vector<Pt> offs;
  for (size_t k = 1; k <= n; ++k) {
    const InputPoint& ip = pts[(first_on + k) % n];
    Pt p = t.apply({ip.x, ip.y});
    if (ip.type == PointType::OffCurve) {
      offs.push_back(p);
      continue;
    }
    const bool closing = k == n;
    if (ip.type == PointType::Curve && offs.size() == 2) {
      for (const Pt& q : cubic_to_quadratic({current, offs[0], offs[1], p}, kTolerance)) out.push_back({q, false});
    } else if (ip.type == PointType::Curve && offs.size() > 2) {
      // A chain of cubics with implied on-curve points between pairs of handles.
      Pt a = current;
      for (size_t i = 0; i + 1 < offs.size(); i += 2) {
        Pt b = i + 3 < offs.size() ? Pt{(offs[i + 1].x + offs[i + 2].x) / 2, (offs[i + 1].y + offs[i + 2].y) / 2} : p;
        Pt c2 = i + 1 < offs.size() ? offs[i + 1] : offs[i];
        for (const Pt& q : cubic_to_quadratic({a, offs[i], c2, b}, kTolerance)) out.push_back({q, false});
        if (i + 3 < offs.size()) out.push_back({b, true});
        a = b;
      }
    } else {
      for (const Pt& q : offs) out.push_back({q, false});  // line, quadratic, or a one-handle curve
    }
    offs.clear();
    if (!closing) out.push_back({p, true});
    current = p;
  }
  return out;
}

struct Prepared {
  std::vector<std::vector<QPoint>> contours;
  std::vector<std::pair<std::string, Affine2>> components;
};

class Preparer {
 public:
  // `glyphs` in the font's order; the preparer only reads them, so glyphs may be
  // prepared on several threads at once.
  Preparer(const std::vector<const InputGlyph*>& glyphs, const StaticFontInput& in, const BuildOptions& o)
      : glyphs_(glyphs), opt_(o) {
    by_name_.reserve(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) by_name_.emplace(glyphs[i]->name, i);
    for (const auto& name : in.skip_export) skipped_.insert(name);
  }

  bool kept(std::string_view name) const { return by_name_.count(name) && !skipped_.count(name); }

  // The glyph's outline with every component decomposed, mapped through t.
  void decompose_into(const InputGlyph& g, const Affine2& t, int depth, std::vector<std::vector<QPoint>>& out) const {
    for (const auto& c : g.contours) out.push_back(quadratic_contour(c, t));
    if (depth >= kMaxDepth) return;
    for (const auto& comp : g.components) {
      auto it = by_name_.find(comp.base);
      if (it == by_name_.end()) continue;
      decompose_into(*glyphs_[it->second], affine_of(comp).then(t), depth + 1, out);
    }
  }

  // Whether the component must become outlines here.
  bool must_decompose(const InputGlyph& g, const InputComponent& c) const {
    if (opt_.decompose_components || !kept(c.base)) return true;
    const Affine2 t = affine_of(c);
    if (!fits_f2dot14(t) || !fits_offset(t)) return true;
    if (opt_.decompose_transformed && !is_identity_linear(t)) return true;
    return false;
  }

  Prepared prepare(const InputGlyph& g) const {
    Prepared p;
    bool mixed = !g.contours.empty() && !g.components.empty();
    bool any_decomposed = false;
    for (const auto& c : g.components) any_decomposed |= must_decompose(g, c);
    // TrueType glyphs are either outlines or components: a glyph that has both,
    // or some components that cannot stay, becomes one simple glyph.
    if (mixed || any_decomposed) {
      decompose_into(g, {}, 0, p.contours);
      return p;
    }
    for (const auto& c : g.contours) p.contours.push_back(quadratic_contour(c, {}));
    for (const auto& c : g.components) {
      if (opt_.flatten_components) flatten(c.base, affine_of(c), 0, p);
      else p.components.emplace_back(c.base, affine_of(c));
    }
    return p;
  }

 private:
  // Replaces a reference to a composite by references to the simple glyphs below it.
  void flatten(const std::string& base, const Affine2& t, int depth, Prepared& p) const {
    auto it = by_name_.find(base);
    if (it == by_name_.end()) return;
    const InputGlyph& g = *glyphs_[it->second];
    if (g.components.empty() || depth >= kMaxDepth || !g.contours.empty()) {
      p.components.emplace_back(base, t);
      return;
    }
    for (const auto& c : g.components) flatten(c.base, affine_of(c).then(t), depth + 1, p);
  }

  const std::vector<const InputGlyph*>& glyphs_;
  const BuildOptions& opt_;
  std::unordered_map<std::string_view, size_t> by_name_;
  std::unordered_set<std::string_view> skipped_;
};

std::vector<TtPoint> rounded(const std::vector<QPoint>& c, bool reverse, std::string_view glyph, Lang lang) {
  std::vector<TtPoint> out;
  out.reserve(c.size());
  for (const auto& q : c) out.push_back({round_i16(lang, q.p.x, tr(lang, "coordonnée x",
                                                                     "x coordinate"), glyph), round_i16(lang, q.p.y, tr(lang, "coordonnée y", "y coordinate"), glyph), q.on});
  // TrueType wants outer contours clockwise; the sources draw them the other
  // way. The first point stays first.
  if (reverse && out.size() > 2) std::reverse(out.begin() + 1, out.end());
  return out;
}

InputGlyph notdef_glyph(const StaticFontInput& in) {
  InputGlyph g;
  g.name = ".notdef";
  const double upm = in.units_per_em;
  g.advance = std::round(upm * 0.5);
  const double stem = std::round(upm * 0.05);
  // From the descender to the ascender, as other compilers of UFO sources
  // draw it; from the baseline to 0.7 em where the two make no box.
  double y0 = std::round(in.descender), y1 = std::round(in.ascender);
  if (y1 - y0 <= 2 * stem) y0 = 0, y1 = std::round(upm * 0.7);
  const double x0 = stem, x1 = g.advance - stem;
  auto box = [](double a, double b, double c, double d, bool ccw) {
    InputContour k;
    if (ccw) k.points = {{a, b}, {c, b}, {c, d}, {a, d}};
    else k.points = {{a, b}, {a, d}, {c, d}, {c, b}};
    return k;
  };
  g.contours.push_back(box(x0, y0, x1, y1, true));
  g.contours.push_back(box(x0 + stem, y0 + stem, x1 - stem, y1 - stem, false));
  return g;
}

}  // namespace

void TtBox::add(int32_t x, int32_t y) {
  if (empty) {
    x_min = x_max = x;
    y_min = y_max = y;
    empty = false;
    return;
  }
  x_min = std::min(x_min, x);
  x_max = std::max(x_max, x);
  y_min = std::min(y_min, y);
  y_max = std::max(y_max, y);
}

void TtBox::add(const TtBox& b) {
  if (b.empty) return;
  add(b.x_min, b.y_min);
  add(b.x_max, b.y_max);
}

Result<std::vector<TtGlyph>> prepare_tt_glyphs(const StaticFontInput& input, const BuildOptions& options,
                                               const std::function<void(const std::vector<std::string>&)>& on_order) {
  const Lang lang = options.lang;
  // .notdef comes first; one is drawn when the sources have none. The order is
  // kept as pointers so that the input is not copied.
  const InputGlyph drawn_notdef = notdef_glyph(input);
  std::vector<const InputGlyph*> glyphs;
  glyphs.reserve(input.glyphs.size() + 1);
  auto notdef = std::find_if(input.glyphs.begin(), input.glyphs.end(), [](const InputGlyph& g) { return g.name == ".notdef"; });
  glyphs.push_back(notdef == input.glyphs.end() ? &drawn_notdef : &*notdef);
  for (const auto& g : input.glyphs)
    if (&g != glyphs.front()) glyphs.push_back(&g);
  std::unordered_set<std::string_view> seen;
  seen.reserve(glyphs.size());
  for (const InputGlyph* g : glyphs)
    if (!seen.insert(g->name).second) return fail(said(lang, {"glyphe en double : {}", "glyph named twice: {}"}, g->name));

  Preparer prep(glyphs, input, options);
  std::vector<TtGlyph> out;
  std::vector<const InputGlyph*> sources;  // the glyph each entry of `out` is made from
  std::unordered_map<std::string_view, uint16_t> index;
  index.reserve(glyphs.size());
  const double default_origin = vertical_metrics(input, {}, lang).typo_ascender;
  for (const InputGlyph* g : glyphs) {
    if (!prep.kept(g->name)) continue;
    if (out.size() >= 65535) return fail(said(lang, {"trop de glyphes : 65 535 au plus", "too many glyphs: 65,535 at most"}));
    index.emplace(g->name, static_cast<uint16_t>(out.size()));
    TtGlyph t;
    t.name = g->name;
    t.unicodes = g->unicodes;
    try {
      t.advance = round_u16(lang, g->advance, tr(lang, "avance", "advance"), g->name);
      t.advance_height = round_u16(lang, g->height, tr(lang, "avance verticale", "vertical advance"), g->name);
      t.vertical_origin = round_i16(lang, g->vertical_origin.value_or(default_origin), tr(lang, "origine verticale", "vertical origin"),
                                     g->name);
    } catch (const FieldRangeError& e) {
      return fail(e.what());
    }
    out.push_back(std::move(t));
    sources.push_back(g);
  }
  // A value the glyph's tables cannot hold, by glyph: the first in glyph order is reported.
  std::vector<std::optional<std::string>> range_errors(out.size());
  // Each glyph's outline on its own: spread over a few threads.
  auto convert_outline = [&](size_t k) {
    stop_if_cancelled(options.cancel);
    TtGlyph& t = out[k];
    Prepared p = prep.prepare(*sources[k]);
    try {
      size_t points = 0;
      for (const auto& c : p.contours) {
        if (c.empty()) continue;
        t.contours.push_back(rounded(c, !options.keep_direction, t.name, lang));
        points += c.size();
      }
      // endPtsOfContours and maxp count points in 16 bits, numberOfContours is signed.
      checked_int(lang, static_cast<int64_t>(points), 0, UINT16_MAX, tr(lang, "nombre de points", "number of points"), t.name);
      checked_int(lang, static_cast<int64_t>(t.contours.size()), 0, INT16_MAX, tr(lang, "nombre de contours", "number of contours"), t.name);
      checked_int(lang, static_cast<int64_t>(p.components.size()), 0, UINT16_MAX, tr(lang, "nombre de composants",
                                                                                       "number of components"), t.name);
      for (const auto& [base, a] : p.components) {
        TtComponent c;
        auto it = index.find(base);
        if (it == index.end()) throw std::out_of_range(said(lang, {"composant sans glyphe : {}", "component without a glyph: {}"}, base));
        // A component that cannot be stored is decomposed; one flattened
        // through others may still leave the format's ranges.
        if (!fits_f2dot14(a))
          for (double v : {a.xx, a.xy, a.yx, a.yy})
            if (!fits_f2dot14(Affine2{v, 0, 0, v})) throw_field_range(lang, v, -2, 2, said(lang, {"échelle du composant {}",
                                                                                      "scale of component {}"}, base), t.name);
        if (!fits_offset(a))
          throw_field_range(lang, fits_offset(Affine2{1, 0, 0, 1, a.dx, 0}) ? a.dy : a.dx, INT16_MIN, INT16_MAX,
                            said(lang, {"décalage du composant {}", "offset of component {}"}, base), t.name);
        c.glyph = it->second;
        c.dx = static_cast<int32_t>(ot_round(a.dx));
        c.dy = static_cast<int32_t>(ot_round(a.dy));
        c.xx = a.xx;
        c.xy = a.xy;
        c.yx = a.yx;
        c.yy = a.yy;
        t.components.push_back(c);
      }
    } catch (const FieldRangeError& e) {
      range_errors[k] = e.what();
      t.contours.clear();
      t.components.clear();
    }
  };
  // Boxes and point counts with components resolved (depth first, bounded;
  // a cycle through components is cut where it closes).
  std::vector<int> state(out.size(), 0);  // 0 new, 1 in progress, 2 done
  std::optional<std::string> cycle;
  auto add_points = [&](auto&& self, size_t i, const Affine2& t, int depth, TtBox& box) -> void {
    if (cycle) return;
    const TtGlyph& g = out[i];
    for (const auto& c : g.contours)
      for (const auto& p : c) {
        Pt q = t.apply({static_cast<double>(p.x), static_cast<double>(p.y)});
        // Held in 32 bits until the box is checked against glyf's 16.
        const auto whole = [](double v) { return static_cast<int32_t>(std::clamp<int64_t>(ot_round(v), INT32_MIN, INT32_MAX)); };
        box.add(whole(q.x), whole(q.y));
      }
    if (depth >= kMaxDepth) return;
    for (const auto& c : g.components)
      self(self, c.glyph, Affine2{c.xx, c.xy, c.yx, c.yy, static_cast<double>(c.dx), static_cast<double>(c.dy)}.then(t),
           depth + 1, box);
  };
  auto resolve = [&](auto&& self, size_t i, int depth) -> void {
    if (state[i] == 1 && !cycle) cycle = out[i].name;
    if (state[i] != 0 || depth > kMaxDepth) return;
    state[i] = 1;
    TtGlyph& g = out[i];
    g.points = 0;
    for (const auto& c : g.contours) g.points += static_cast<uint32_t>(c.size());
    g.resolved_contours = static_cast<uint32_t>(g.contours.size());
    for (const auto& comp : g.components) {
      self(self, comp.glyph, depth + 1);
      const TtGlyph& b = out[comp.glyph];
      g.points += b.points;
      g.resolved_contours += b.resolved_contours;
      g.depth = std::max<uint16_t>(g.depth, static_cast<uint16_t>(b.depth + 1));
    }
    add_points(add_points, i, Affine2{}, 0, g.box);
    state[i] = 2;
    // Composites resolved: their box is glyf's and head's, their counts maxp's.
    if (range_errors[i]) return;
    try {
      if (!g.box.empty)
        for (const auto& [v, field] : {std::pair{g.box.x_min, "xMin"}, {g.box.y_min, "yMin"}, {g.box.x_max, "xMax"},
                                       {g.box.y_max, "yMax"}})
          checked_i16(lang, v, field, g.name);
      checked_int(lang, g.points, 0, UINT16_MAX, tr(lang, "nombre de points", "number of points"), g.name);
      checked_int(lang, g.resolved_contours, 0, UINT16_MAX, tr(lang, "nombre de contours", "number of contours"), g.name);
    } catch (const FieldRangeError& e) {
      range_errors[i] = e.what();
    }
  };
  // The outlines, then the boxes of all glyphs, which need the outlines of their components.
  auto outlines_and_boxes = [&] {
    for_each_index(out.size(), 64, convert_outline);
    for (size_t i = 0; i < out.size(); ++i) {
      if (i % 256 == 0) stop_if_cancelled(options.cancel);
      resolve(resolve, i, 0);
    }
  };
  if (on_order) {
    std::vector<std::string> order;
    order.reserve(out.size());
    for (const auto& t : out) order.push_back(t.name);
    // The outlines go to helpers and this thread, already running, takes the
    // caller's work: a helper woken for it would start later on a busy machine.
    BackgroundWork outlines = BackgroundWork::start(outlines_and_boxes);
    on_order(order);
    if (auto failure = outlines.wait()) throw std::runtime_error(*failure);
  } else {
    outlines_and_boxes();
  }
  if (cycle) return fail(said(lang, {"cycle de composants par le glyphe {}", "component cycle through glyph {}"}, *cycle));
  for (const auto& e : range_errors)
    if (e) return fail(*e);
  for (const auto& g : out)
    if (g.depth > kMaxDepth) return fail(said(lang, {"composants imbriqués trop profondément dans {}",
                                               "components nested too deeply in {}"}, g.name));
  return out;
}

}  // namespace quillora::compiler
