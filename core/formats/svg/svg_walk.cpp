/*
 * Walks the element tree from parent to child and gathers contours in the shared context.
 * walk_svg_element works out an element's style and transform and hands both down; draw_shape
 * turns a shape into a Path, applies the accumulated transform and stores the contours. Much of
 * what is left out is recorded as an issue while the walk goes on. The ids and style rules in the
 * context have to be filled in beforehand. A use element re-enters the walk at its target, within
 * limits kept in the context.
 */
#include <cmath>

#include "core/formats/svg/svg_style.h"
#include "core/model/outline.h"

namespace quillora {
namespace {

// Handle length of a cubic quarter circle as a share of its radius: a radius of 10 gives handles
// of about 5.52.
constexpr double kCircle = 0.5522847498307935;

double number_attribute(const SvgElement& e, std::string_view name) {
  const std::string* v = e.attribute(name);
  if (!v) return 0;
  return parse_svg_length(*v).value_or(0);
}

Path ellipse_path(double cx, double cy, double rx, double ry) {
  Path p;
  // The negated test turns NaN away too; the empty path makes draw_shape stop without an issue.
  if (!(rx > 0 && ry > 0)) return p;
  const double k = kCircle;
  p.move_to({cx + rx, cy});
  p.cubic_to({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
  p.cubic_to({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
  p.cubic_to({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
  p.cubic_to({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
  p.close();
  return p;
}

Path rect_path(const SvgElement& e) {
  Path p;
  auto len = [&](std::string_view n) -> std::optional<double> {
    const std::string* v = e.attribute(n);
    return v ? parse_svg_length(*v) : std::nullopt;
  };
  const double x = len("x").value_or(0), y = len("y").value_or(0);
  auto w = len("width"), h = len("height");
  if (!w || !h || !(*w > 0) || !(*h > 0)) return p;
  auto rxa = len("rx"), rya = len("ry");
  // A missing radius takes the value of the other, then each is held to half its side: rx 15 alone
  // on a 20 by 10 rectangle gives 10 and 5.
  double rx = rxa ? *rxa : rya ? *rya : 0;
  double ry = rya ? *rya : rxa ? *rxa : 0;
  rx = std::min(std::max(rx, 0.0), *w / 2);
  ry = std::min(std::max(ry, 0.0), *h / 2);
  const double W = *w, H = *h, k = kCircle;
  if (rx == 0 || ry == 0) {
    p.move_to({x, y});
    p.line_to({x + W, y});
    p.line_to({x + W, y + H});
    p.line_to({x, y + H});
    p.close();
    return p;
  }
  p.move_to({x + rx, y});
  p.line_to({x + W - rx, y});
  p.cubic_to({x + W - rx + k * rx, y}, {x + W, y + ry - k * ry}, {x + W, y + ry});
  p.line_to({x + W, y + H - ry});
  p.cubic_to({x + W, y + H - ry + k * ry}, {x + W - rx + k * rx, y + H}, {x + W - rx, y + H});
  p.line_to({x + rx, y + H});
  p.cubic_to({x + rx - k * rx, y + H}, {x, y + H - ry + k * ry}, {x, y + H - ry});
  p.line_to({x, y + ry});
  p.cubic_to({x, y + ry - k * ry}, {x + rx - k * rx, y}, {x + rx, y});
  p.close();
  return p;
}

// Adds a Close when the next Move or the end of the path finds a subpath still open: M L L M L L Z
// becomes M L L Z M L L Z.
Path close_open_subpaths(const Path& path) {
  Path out;
  bool open = false;
  for (const auto& e : path.elements) {
    if (e.verb == PathVerb::Move && open) out.close();
    out.elements.push_back(e);
    if (e.verb == PathVerb::Move) open = true;
    else if (e.verb == PathVerb::Close) open = false;
  }
  if (open) out.close();
  return out;
}

size_t on_curve_count(const Contour& c) {
  size_t n = 0;
  for (const auto& node : c.nodes)
    if (node.kind != NodeKind::Off) ++n;
  return n;
}

void draw_shape(SvgWalkContext& ctx, const SvgElement& e, const Affine& world, const SvgStyle& style) {
  if (!style.fill && !style.stroke) {
    ctx.issues.push_back(SvgIssueInvisibleShape{e.name});
    return;
  }
  Path path;
  if (e.name == "path") {
    const std::string* d = e.attribute("d");
    auto parsed = parse_path_data(d ? *d : std::string_view(), ctx.cancel);
    if (auto* reason = std::get_if<std::string>(&parsed)) {
      ctx.issues.push_back(SvgIssueUnreadablePath{*reason});
      return;
    }
    path = std::move(std::get<Path>(parsed));
  } else if (e.name == "rect") {
    path = rect_path(e);
  } else if (e.name == "circle") {
    double r = number_attribute(e, "r");
    path = ellipse_path(number_attribute(e, "cx"), number_attribute(e, "cy"), r, r);
  } else if (e.name == "ellipse") {
    path = ellipse_path(number_attribute(e, "cx"), number_attribute(e, "cy"), number_attribute(e, "rx"),
                        number_attribute(e, "ry"));
  } else if (e.name == "line") {
    path.move_to({number_attribute(e, "x1"), number_attribute(e, "y1")});
    path.line_to({number_attribute(e, "x2"), number_attribute(e, "y2")});
  } else {  // polyline, polygon
    const std::string* pts = e.attribute("points");
    auto n = parse_number_list(pts ? *pts : std::string());
    // A leftover odd number is ignored: five numbers make two points.
    for (size_t i = 0; i + 1 < n.size(); i += 2) {
      if (i == 0) path.move_to({n[0], n[1]});
      else path.line_to({n[i], n[i + 1]});
    }
    if (e.name == "polygon" && !n.empty() && !path.empty()) path.close();
  }
  if (path.empty()) return;
  // Filling treats an open outline as closed. A line is left out, since closed it would enclose
  // nothing and be rejected below.
  if (style.fill && e.name != "line") path = close_open_subpaths(path);
  // Done before the area test, so that 1e-9 is measured in the target space and not in the
  // element's own units.
  transform_path(path, world);
  for (auto& c : contours_from_path(path)) {
    if (c.closed) {
      if (on_curve_count(c) < 3 || !(std::abs(contour_area(c)) >= 1e-9)) {
        ctx.issues.push_back(SvgIssueDegenerateContour{});
        continue;
      }
    } else if (c.nodes.size() < 2) {
      continue;
    }
    if (ctx.contours.size() >= kMaxSvgContours) {
      // The flag keeps this issue to one entry, however many shapes follow.
      if (!ctx.contours_cut) ctx.issues.push_back(SvgIssueLimit{SvgLimit::Contours});
      ctx.contours_cut = true;
      return;
    }
    ctx.contours.push_back(std::move(c));
  }
}

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  for (auto n : names)
    if (n == name) return true;
  return false;
}

}  // namespace

void walk_svg_element(SvgWalkContext& ctx, const SvgElement& e, const Affine& parent, SvgStyle inherited,
                      unsigned depth) {
  if (depth > 64 || ctx.stopped()) return;
  SvgStyle style = cascade_svg_style(e, ctx, inherited);
  if (style.hidden) return;
  Affine world = parent;
  if (const std::string* t = e.attribute("transform")) world = compose(parent, parse_svg_transform(*t));
  const bool mask = e.attribute("mask") != nullptr;
  // Only reported: the walk goes on as if the clip or mask were absent.
  if (mask || e.attribute("clip-path")) ctx.issues.push_back(SvgIssueClipped{e.name, mask});

  // These draw nothing where they stand; what lies inside can still be reached by a use element
  // through its id.
  if (is_one_of(e.name, {"defs", "symbol", "marker", "style", "title", "desc", "metadata"})) return;
  if (is_one_of(e.name, {"text", "mask", "image", "filter", "pattern", "clipPath", "foreignObject", "linearGradient",
                         "radialGradient"})) {
    ctx.issues.push_back(SvgIssueUnsupported{e.name, std::nullopt});
    return;
  }
  if (is_one_of(e.name, {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"})) {
    draw_shape(ctx, e, world, style);
    return;
  }
  if (e.name == "use") {
    const std::string* ref = e.attribute("href");
    if (!ref) ref = e.attribute("xlink:href");
    if (!ref || ref->empty()) {
      ctx.issues.push_back(SvgIssueUseWithoutTarget{""});
      return;
    }
    auto target = ref->front() == '#' ? ctx.ids.find(std::string_view(*ref).substr(1)) : ctx.ids.end();
    if (target == ctx.ids.end()) {
      ctx.issues.push_back(SvgIssueUseWithoutTarget{*ref});
      return;
    }
    // This also ends cycles: a group that holds a use of itself comes back through here until
    // eight uses are open.
    if (ctx.use_depth >= 8) return;
    // Wide fan-out under nested uses grows exponentially: a total budget stops it.
    if (ctx.use_expansions >= kMaxSvgUseExpansions) {
      if (!ctx.uses_cut) ctx.issues.push_back(SvgIssueLimit{SvgLimit::UseExpansions});
      ctx.uses_cut = true;
      return;
    }
    ++ctx.use_expansions;
    // use_depth counts the uses now open and is taken back after the target, while use_expansions
    // only grows during the walk.
    ++ctx.use_depth;
    // x and y shift inside the element's own transform, so "scale(2)" with x 5 moves the target by
    // 10.
    Affine m = compose(world, translation(number_attribute(e, "x"), number_attribute(e, "y")));
    const SvgElement& t = *target->second;
    if (t.name == "symbol") {
      // The walk skips a symbol it meets directly, so the children are walked in its place.
      for (const auto& c : t.children) walk_svg_element(ctx, c, m, style, depth + 1);
    } else {
      // depth stays the same here, so a chain of uses pointing at uses is bounded by use_depth
      // alone.
      walk_svg_element(ctx, t, m, style, depth);
    }
    --ctx.use_depth;
    return;
  }
  if (e.name == "svg") world = compose(world, translation(number_attribute(e, "x"), number_attribute(e, "y")));
  for (const auto& c : e.children) walk_svg_element(ctx, c, world, style, depth + 1);
}

}  // namespace quillora
