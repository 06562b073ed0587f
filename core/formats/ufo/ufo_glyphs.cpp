// Model glyph layers ↔ UFO glyphs: points, components, anchors and the glyph
// lib keys that carry metric keys and component alignment.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "core/formats/ufo/ufo_convert.h"
#include "core/formats/glyphs/glyphs_to_ufo.h"
#include "core/formats/ufo/ufo_kept.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/stroke/inking.h"
#include "ufo/names.h"

namespace quillora {
namespace {

ufo::GlifPoint glif_point(const Node& n, ufo::PointType type) {
  ufo::GlifPoint p;
  p.x = n.x;
  p.y = n.y;
  p.type = type;
  p.smooth = type != ufo::PointType::OffCurve && n.smooth;
  return p;
}

// The handles of one segment as written: all of them up to two, else the first
// and the last, which are the segment's control points.
void append_handles(std::vector<ufo::GlifPoint>& out, const std::vector<const Node*>& handles) {
  if (handles.size() <= 2) {
    for (const Node* h : handles) out.push_back(glif_point(*h, ufo::PointType::OffCurve));
  } else {
    out.push_back(glif_point(*handles.front(), ufo::PointType::OffCurve));
    out.push_back(glif_point(*handles.back(), ufo::PointType::OffCurve));
  }
}

ufo::PointType on_curve_type(size_t handles_before) {
  return handles_before > 0 ? ufo::PointType::Curve : ufo::PointType::Line;
}

std::optional<ufo::GlifContour> glif_contour(const Contour& c) {
  const auto& nodes = c.nodes;
  size_t first_on = nodes.size();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (is_on_curve(nodes[i].kind)) {
      first_on = i;
      break;
    }
  ufo::GlifContour out;
  // A contour writes at most one point a node: its exact room up front keeps
  // the build's sources, held whole during the compile, free of slack.
  out.points.reserve(nodes.size());
  if (first_on == nodes.size()) {
    // Handles only: a closed loop of them is kept as written; an open one
    // cannot be written as open and draws nothing.
    if (!c.closed) return std::nullopt;
    for (const auto& n : nodes) out.points.push_back(glif_point(n, ufo::PointType::OffCurve));
    return out;
  }
  // Handles wait for the on-curve node that ends their segment.
  std::vector<const Node*> handles;
  auto step = [&](const Node& n) {
    if (!is_on_curve(n.kind)) {
      handles.push_back(&n);
      return;
    }
    append_handles(out.points, handles);
    out.points.push_back(glif_point(n, on_curve_type(handles.size())));
    handles.clear();
  };
  if (c.closed) {
    // Start at the first on-curve node; the handles before it close the contour.
    std::vector<const Node*> closing;
    for (size_t k = 1; k <= nodes.size(); ++k) {
      const Node& n = nodes[(first_on + nodes.size() - k) % nodes.size()];
      if (is_on_curve(n.kind)) break;
      closing.insert(closing.begin(), &n);
    }
    out.points.push_back(glif_point(nodes[first_on], on_curve_type(closing.size())));
    for (size_t k = 1; k < nodes.size(); ++k) step(nodes[(first_on + k) % nodes.size()]);
    append_handles(out.points, handles);  // the closing handles
    return out;
  }
  // Open: handles before the first on-curve node belong to no segment.
  out.points.push_back(glif_point(nodes[first_on], ufo::PointType::Move));
  for (size_t i = first_on + 1; i < nodes.size(); ++i) step(nodes[i]);
  // Trailing handles of an open contour draw nothing but are kept for editing.
  for (const Node* h : handles) out.points.push_back(glif_point(*h, ufo::PointType::OffCurve));
  return out;
}

size_t glif_on_curve_count(const Contour& c) {
  return size_t(std::count_if(c.nodes.begin(), c.nodes.end(), [](const Node& n) { return is_on_curve(n.kind); }));
}

NodeKind node_kind(ufo::PointType t) {
  switch (t) {
    case ufo::PointType::Move: return NodeKind::Move;
    case ufo::PointType::Line: return NodeKind::Line;
    case ufo::PointType::Curve: return NodeKind::Curve;
    default: return NodeKind::Off;
  }
}

}  // namespace

Path model_path(const std::vector<ufo::PathElement>& elements) {
  Path p;
  for (const auto& e : elements) {
    auto pt = [&](int i) { return Point{e.pts[i].x, e.pts[i].y}; };
    switch (e.verb) {
      case ufo::PathVerb::Move: p.move_to(pt(0)); break;
      case ufo::PathVerb::Line: p.line_to(pt(0)); break;
      case ufo::PathVerb::Quad: p.quad_to(pt(0), pt(1)); break;
      case ufo::PathVerb::Cubic: p.cubic_to(pt(0), pt(1), pt(2)); break;
      case ufo::PathVerb::Close: p.close(); break;
    }
  }
  return p;
}

std::vector<Contour> raised_quadratic_contours(const ufo::GlifContour& contour) {
  auto path = ufo::contour_to_path(contour, Lang::Fr);
  if (!path) return {};  // not interpretable: left out (the message is not kept)
  return contours_from_path(model_path(*path));
}

bool quadratic_glif_contour(const ufo::GlifContour& contour) {
  const auto& pts = contour.points;
  if (std::any_of(pts.begin(), pts.end(), [](const ufo::GlifPoint& p) { return p.type == ufo::PointType::QCurve; }))
    return true;
  return !pts.empty() &&
         std::all_of(pts.begin(), pts.end(), [](const ufo::GlifPoint& p) { return p.type == ufo::PointType::OffCurve; });
}

bool off_curve_loop(const Contour& c) { return c.closed && c.nodes.size() >= 2 && glif_on_curve_count(c) == 0; }

bool built_contour(const Contour& c) { return c.closed && (glif_on_curve_count(c) >= 2 || off_curve_loop(c)); }

std::vector<ufo::GlifContour> ufo_contours(const std::vector<Contour>& contours, bool for_build) {
  std::vector<ufo::GlifContour> out;
  out.reserve(contours.size());
  for (const auto& c : contours) {
    if (c.nodes.empty()) continue;
    if (for_build && !built_contour(c)) continue;
    if (auto g = glif_contour(c)) out.push_back(std::move(*g));
  }
  return out;
}

namespace {

bool same_nodes(const std::vector<Contour>& a, const std::vector<Contour>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].closed != b[i].closed || a[i].nodes.size() != b[i].nodes.size()) return false;
    for (size_t k = 0; k < a[i].nodes.size(); ++k)
      if (a[i].nodes[k].kind != b[i].nodes[k].kind) return false;
  }
  return true;
}

bool same_point_types(const std::vector<ufo::GlifContour>& a, const std::vector<ufo::GlifContour>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].points.size() != b[i].points.size()) return false;
    for (size_t k = 0; k < a[i].points.size(); ++k)
      if (a[i].points[k].type != b[i].points[k].type) return false;
  }
  return true;
}

bool within_exact(double a, double b) { return std::abs(a - b) <= kQuadraticExactness; }

// The on-curve nodes of a contour, in order.
std::vector<size_t> on_curve_nodes(const Contour& c) {
  std::vector<size_t> out;
  for (size_t k = 0; k < c.nodes.size(); ++k)
    if (is_on_curve(c.nodes[k].kind)) out.push_back(k);
  return out;
}

size_t handles_between(const Contour& c, size_t start, size_t end) {
  const size_t n = c.nodes.size();
  return start == end ? n - 1 : (end + n - start) % n - 1;
}

// The control point of the quadratic segment from on-curve node `start` to
// on-curve node `end`: its one handle, or the quadratic whose degree elevation
// its two handles are; none for a line or a cubic that is no elevation.
std::optional<Point> quadratic_control(const Contour& c, size_t start, size_t end) {
  const size_t n = c.nodes.size();
  const size_t handles = handles_between(c, start, end);
  const Node& h1 = c.nodes[(start + 1) % n];
  if (handles == 1) return Point{h1.x, h1.y};
  if (handles != 2) return std::nullopt;
  return elevated_quadratic_control(c.nodes[start], h1, c.nodes[(start + 2) % n], c.nodes[end]);
}

// The marks of the group's contours (all with the same nodes): a segment is
// quadratic where it is in every layer, an on-curve node implied where it is
// the midpoint of its two quadratic neighbours' control points in every layer.
// None when no segment is quadratic.
std::vector<std::vector<std::uint8_t>> quadratic_marks(const std::vector<const Layer*>& layers) {
  const std::vector<Contour>& first = layers.front()->contours;
  std::vector<std::vector<std::uint8_t>> marks(first.size());
  bool any = false;
  for (size_t ci = 0; ci < first.size(); ++ci) {
    const Contour& c0 = first[ci];
    if (!built_contour(c0) || off_curve_loop(c0)) continue;
    const std::vector<size_t> ons = on_curve_nodes(c0);
    const size_t m = ons.size();
    std::vector<std::uint8_t>& mark = marks[ci];
    mark.assign(c0.nodes.size(), 0);
    // controls[l][j]: layer l's control point of the segment ending at ons[j].
    std::vector<std::vector<Point>> controls(layers.size(), std::vector<Point>(m));
    for (size_t j = 0; j < m; ++j) {
      const size_t start = ons[(j + m - 1) % m], end = ons[j];
      bool quadratic = true;
      for (size_t l = 0; l < layers.size() && quadratic; ++l) {
        auto q = quadratic_control(layers[l]->contours[ci], start, end);
        if (q) controls[l][j] = *q;
        quadratic = q.has_value();
      }
      if (quadratic) mark[end] |= BuildOutlinePlan::kQuadraticEnd, any = true;
    }
    for (size_t j = 0; j < m; ++j) {
      const size_t at = ons[j], next = ons[(j + 1) % m];
      if (!(mark[at] & BuildOutlinePlan::kQuadraticEnd) || !(mark[next] & BuildOutlinePlan::kQuadraticEnd)) continue;
      bool midpoint = true;
      for (size_t l = 0; l < layers.size() && midpoint; ++l) {
        const Node& p = layers[l]->contours[ci].nodes[at];
        const Point& a = controls[l][j];
        const Point& b = controls[l][(j + 1) % m];
        midpoint = within_exact(p.x, (a.x + b.x) / 2) && within_exact(p.y, (a.y + b.y) / 2);
      }
      if (midpoint) mark[at] |= BuildOutlinePlan::kImplied;
    }
  }
  if (!any) marks.clear();
  return marks;
}

ufo::GlifPoint off_curve_point(Point p) { return {.x = p.x, .y = p.y, .type = ufo::PointType::OffCurve}; }

// A closed contour with its quadratic segments as qcurves and its implied
// on-curve nodes left out; a loop of control points when every on-curve node is implied.
ufo::GlifContour marked_glif_contour(const Contour& c, const std::vector<std::uint8_t>& mark) {
  const std::vector<size_t> ons = on_curve_nodes(c);
  const size_t m = ons.size(), n = c.nodes.size();
  ufo::GlifContour out;
  out.points.reserve(n);
  auto quadratic = [&](size_t j) { return (mark[ons[j]] & BuildOutlinePlan::kQuadraticEnd) != 0; };
  auto control = [&](size_t j) { return *quadratic_control(c, ons[(j + m - 1) % m], ons[j]); };
  // The type of the on-curve point that ends segment j.
  auto end_type = [&](size_t j) {
    if (quadratic(j)) return ufo::PointType::QCurve;
    return on_curve_type(handles_between(c, ons[(j + m - 1) % m], ons[j]));
  };
  size_t first = 0;
  while (first < m && (mark[ons[first]] & BuildOutlinePlan::kImplied)) ++first;
  if (first == m) {
    for (size_t j = 0; j < m; ++j) out.points.push_back(off_curve_point(control(j)));
    return out;
  }
  // The first point's type names the segment that closes the contour.
  out.points.push_back(glif_point(c.nodes[ons[first]], end_type(first)));
  std::vector<const Node*> handles;
  for (size_t k = 1; k <= m; ++k) {
    const size_t j = (first + k) % m;
    const size_t start = ons[(j + m - 1) % m], end = ons[j];
    if (quadratic(j)) {
      out.points.push_back(off_curve_point(control(j)));
    } else {
      handles.clear();
      for (size_t h = (start + 1) % n; h != end; h = (h + 1) % n) handles.push_back(&c.nodes[h]);
      append_handles(out.points, handles);
    }
    if (k == m || (mark[end] & BuildOutlinePlan::kImplied)) continue;
    out.points.push_back(glif_point(c.nodes[end], end_type(j)));
  }
  return out;
}

// The contours a glyph file drew, as a build takes them: those whose model
// contours the build would take.
std::vector<ufo::GlifContour> built_read_contours(std::vector<ufo::GlifContour> read) {
  std::vector<ufo::GlifContour> out;
  out.reserve(read.size());
  std::vector<Contour> model;
  for (auto& gc : read) {
    model.clear();
    append_model_contours(gc, model);
    if (!model.empty() && std::all_of(model.begin(), model.end(), built_contour)) out.push_back(std::move(gc));
  }
  return out;
}

}  // namespace

BuildOutlinePlan build_outline_plan(const Glyph& glyph) {
  std::vector<BuildOutlinePlan::Group> groups;
  for (const auto& entry : glyph.layers) {
    const Layer& layer = entry.second;
    if (layer.ink || layer.contours.empty()) continue;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const BuildOutlinePlan::Group& g) {
      return same_nodes(g.layers.front()->contours, layer.contours);
    });
    if (group == groups.end()) groups.push_back({.layers = {&layer}});
    else group->layers.push_back(&layer);
  }
  BuildOutlinePlan plan;
  for (auto& group : groups) {
    group.as_read = true;
    group.read.reserve(group.layers.size());
    for (const Layer* layer : group.layers) {
      auto read = kept_quadratic_outline(*layer);
      if (!read || (!group.read.empty() && !same_point_types(group.read.front(), *read))) {
        group.as_read = false;
        group.read.clear();
        break;
      }
      group.read.push_back(std::move(*read));
    }
    if (!group.as_read) group.marks = quadratic_marks(group.layers);
    if (group.as_read || !group.marks.empty()) plan.groups.push_back(std::move(group));
  }
  return plan;
}

std::vector<ufo::GlifContour> built_contours(const Layer& layer, const BuildOutlinePlan& plan) {
  auto group = std::find_if(plan.groups.begin(), plan.groups.end(), [&](const BuildOutlinePlan::Group& g) {
    return std::find(g.layers.begin(), g.layers.end(), &layer) != g.layers.end();
  });
  if (group == plan.groups.end()) return ufo_contours(layer.contours, true);
  if (group->as_read) {
    const auto at = std::find(group->layers.begin(), group->layers.end(), &layer) - group->layers.begin();
    return built_read_contours(group->read[static_cast<size_t>(at)]);
  }
  std::vector<ufo::GlifContour> out;
  out.reserve(layer.contours.size());
  for (size_t ci = 0; ci < layer.contours.size(); ++ci) {
    const Contour& c = layer.contours[ci];
    if (c.nodes.empty() || !built_contour(c)) continue;
    if (ci < group->marks.size() && !group->marks[ci].empty()) out.push_back(marked_glif_contour(c, group->marks[ci]));
    else if (auto g = glif_contour(c)) out.push_back(std::move(*g));
  }
  return out;
}

ufo::Glif ufo_glyph(const Glyph& glyph, const Layer& source_layer, bool for_build, bool several_masters,
                    std::vector<std::string>& ink_fallbacks, const BuildOutlinePlan* plan) {
  const Layer inked =
      source_layer.ink ? export_inked_layer(glyph, source_layer, several_masters, ink_fallbacks) : Layer{};
  const Layer& layer = source_layer.ink ? inked : source_layer;
  ufo::Glif g;
  g.name = glyph.name;
  // Without advance in any build of the UFO; the sources keep the drawn width
  // beside it, as the Glyphs tool chain writes them.
  g.width = glyph.built_without_advance ? 0 : layer.width;
  if (!for_build && glyph.built_without_advance && layer.width != 0)
    g.lib.set(std::string(kGlyphsOriginalWidthKey), ufo::PlistValue(layer.width));
  for (std::uint32_t u : glyph.unicodes) {
    if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) continue;
    if (std::find(g.unicodes.begin(), g.unicodes.end(), u) == g.unicodes.end()) g.unicodes.push_back(u);
  }
  if (!glyph.note.empty()) g.note = glyph.note;
  g.contours = for_build && plan && !source_layer.ink ? built_contours(source_layer, *plan)
                                                      : ufo_contours(layer.contours, for_build);
  g.components.reserve(layer.components.size());
  for (const auto& c : layer.components) {
    if (!ufo::is_valid_ufo_name(c.base)) continue;
    const Affine& t = c.xform;
    g.components.push_back({.base = c.base, .xScale = t.xx, .xyScale = t.xy, .yxScale = t.yx, .yScale = t.yy,
                            .xOffset = t.dx, .yOffset = t.dy});
  }
  g.anchors.reserve(layer.anchors.size());
  for (const auto& a : layer.anchors) {
    if (!ufo::is_valid_ufo_name(a.name)) continue;
    g.anchors.push_back({.name = a.name, .x = a.x, .y = a.y});
  }
  if (!for_build && !layer.components.empty())
    g.lib.set(std::string(kComponentInfoKey), ufo::PlistValue(component_info_records(layer.components, glyphs_component_anchors(layer))));
  auto metric = [&](const std::optional<std::string>& key, std::string_view own, std::string_view glyphs) {
    if (!key) return;
    g.lib.set(std::string(own), ufo::PlistValue(*key));
    g.lib.set(std::string(glyphs), ufo::PlistValue(*key));
  };
  metric(layer.lsb_key, kLsbKey, kGlyphsLsbKey);
  metric(layer.rsb_key, kRsbKey, kGlyphsRsbKey);
  metric(layer.width_key, kWidthKey, kGlyphsWidthKey);
  // Guides, mark colour and what the glyph file held beyond the model's
  // fields; sources for a build need none of them.
  if (!for_build) apply_kept_glif(g, glyph, source_layer);
  return g;
}

std::optional<std::string> lib_metric_key(const ufo::Glif& glif, std::string_view own_key,
                                          std::string_view glyphs_key) {
  const ufo::PlistValue* v = glif.lib.find(own_key);
  if (!v) v = glif.lib.find(glyphs_key);
  if (!v) return std::nullopt;
  const std::string* s = v->string();
  if (!s || s->empty()) return std::nullopt;
  return *s;
}

std::optional<double> glif_original_width(const ufo::Glif& glif) {
  const ufo::PlistValue* v = glif.lib.find(kGlyphsOriginalWidthKey);
  return v ? v->number() : std::nullopt;
}

void append_model_contours(const ufo::GlifContour& gc, std::vector<Contour>& out) {
  // A loop of off-curve points alone is a quadratic contour whose on-curve
  // points are all implied: raised like the others, so that it draws.
  if (quadratic_glif_contour(gc)) {
    for (auto& c : raised_quadratic_contours(gc)) out.push_back(std::move(c));
    return;
  }
  if (gc.points.empty()) return;
  Contour c;
  c.closed = gc.points.front().type != ufo::PointType::Move;
  c.nodes.reserve(gc.points.size());
  for (const auto& p : gc.points) c.nodes.push_back({.x = p.x, .y = p.y, .kind = node_kind(p.type), .smooth = p.smooth});
  if (c.closed) {
    auto first_on = std::find_if(c.nodes.begin(), c.nodes.end(), [](const Node& n) { return is_on_curve(n.kind); });
    if (first_on != c.nodes.end()) std::rotate(c.nodes.begin(), first_on, c.nodes.end());
  }
  out.push_back(std::move(c));
}

Layer layer_from_glif(const ufo::Glif& glif) {
  Layer layer;
  layer.width = glif_original_width(glif).value_or(glif.width);
  for (const auto& gc : glif.contours) append_model_contours(gc, layer.contours);
  const ufo::PlistArray* info = nullptr;
  if (const ufo::PlistValue* v = glif.lib.find(kComponentInfoKey)) info = v->array();
  for (size_t i = 0; i < glif.components.size(); ++i) {
    const auto& gc = glif.components[i];
    Component c;
    c.base = gc.base;
    c.xform = {gc.xScale, gc.xyScale, gc.yxScale, gc.yScale, gc.xOffset, gc.yOffset};
    if (info) {
      c.aligned = true;  // a component that no entry names
      for (const auto& entry : *info) {
        const ufo::PlistDict* d = entry.dict();
        if (!d) continue;
        const ufo::PlistValue* index = d->find("index");
        if (!index || !index->integer() || *index->integer() != int64_t(i)) continue;
        const ufo::PlistValue* alignment = d->find("alignment");
        c.aligned = !(alignment && alignment->integer() && *alignment->integer() == -1);
        break;
      }
    }
    layer.components.push_back(std::move(c));
  }
  for (const auto& a : glif.anchors)
    if (a.name) layer.anchors.push_back({.name = *a.name, .x = a.x, .y = a.y});
  layer.lsb_key = lib_metric_key(glif, kLsbKey, kGlyphsLsbKey);
  layer.rsb_key = lib_metric_key(glif, kRsbKey, kGlyphsRsbKey);
  layer.width_key = lib_metric_key(glif, kWidthKey, kGlyphsWidthKey);
  layer.guides = guides_from_ufo(glif.guidelines);
  return layer;
}

void read_ufo_glyphs(Font& font, const ufo::UfoFont& ufo, std::string_view layer_key) {
  if (!ufo.layers.empty()) {
    const ufo::UfoLayer& layer = ufo.layers.front();
    auto skip_list = ufo::lib_string_list(ufo.lib, "public.skipExportGlyphs").value_or(std::vector<std::string>{});
    std::set<std::string, std::less<>> skip(skip_list.begin(), skip_list.end());
    std::vector<std::string> order;
    std::set<std::string, std::less<>> listed;
    for (auto& name : ufo::lib_string_list(ufo.lib, "public.glyphOrder").value_or(std::vector<std::string>{})) {
      if (!layer.glyphs.count(name)) continue;
      listed.insert(name);
      order.push_back(std::move(name));
    }
    for (const auto& [name, glif] : layer.glyphs)
      if (!listed.count(name)) order.push_back(name);
    std::map<std::string, std::string, std::less<>> categories;
    for (auto& [glyph, category] :
         ufo::lib_string_map(ufo.lib, "public.openTypeCategories").value_or(std::vector<std::pair<std::string, std::string>>{}))
      if (category == "base" || category == "mark" || category == "ligature" || category == "component")
        categories.emplace(std::move(glyph), std::move(category));
    const ufo::UfoLayer* background = ufo::find_layer(ufo, kBackgroundLayerName);
    // The glyphs by name, first of a name winning as in glyph_index; kept here
    // so that each new name costs one lookup instead of a scan of the font.
    std::unordered_map<std::string, size_t> positions;
    for (size_t i = font.glyphs.size(); i-- > 0;) positions[font.glyphs[i]->name] = i;
    for (const auto& name : order) {
      const ufo::Glif& glif = layer.glyphs.find(name)->second;
      std::optional<size_t> index;
      if (auto it = positions.find(name); it != positions.end()) index = it->second;
      if (!index) {
        Glyph g = new_glyph(name);
        g.unicodes = glif.unicodes;
        g.note = glif.note.value_or("");
        g.export_ = !skip.count(name);
        if (auto c = categories.find(name); c != categories.end()) g.category = c->second;
        font.glyphs.emplace_back(std::move(g));
        index = font.glyphs.size() - 1;
        positions.emplace(name, *index);
        font.name_index.add(name, *index);
      }
      Layer l = layer_from_glif(glif);
      if (glif_original_width(glif)) edit_glyph(font, *index).built_without_advance = true;
      const ufo::Glif* bg = background ? ufo::find_glyph(*background, name) : nullptr;
      if (bg) l.background = layer_from_glif(*bg).contours;
      keep_ufo_glif(l, glif, bg, *font.glyphs[*index]);
      // The glyph's label from the first master that gives a mark colour.
      if (!font.glyphs[*index]->mark)
        if (const ufo::PlistValue* color = glif.lib.find("public.markColor"); color && color->string())
          if (auto mark = mark_from_ufo_color(*color->string())) edit_glyph(font, *index).mark = mark;
      edit_glyph(font, *index).layers[std::string(layer_key)] = std::move(l);
    }
  }
  for (const auto& [name, members] : ufo.groups)
    if (!font.groups.count(name)) font.groups.emplace(name, members);
}

void fill_master_layers(Font& font) {
  const double width = 0.6 * font.info.upm;
  for (size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = *font.glyphs[i];
    bool missing = std::any_of(font.masters.begin(), font.masters.end(),
                               [&](const Master& m) { return !g.layers.count(m.id); });
    if (!missing) continue;
    Glyph& e = edit_glyph(font, i);
    for (const auto& m : font.masters)
      if (!e.layers.count(m.id)) e.layers[m.id].width = width;
  }
  reindex_glyphs(font);
}

}  // namespace quillora
