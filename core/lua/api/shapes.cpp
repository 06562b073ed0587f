// Shape construction: shape_oval, shape_ring, shape_ring_arc, shape_band,
// shape_stroke and tangent_ovals. They read one table of named numbers, call
// the shape builder and return contour tables that set_contours accepts; none
// touches the font.
#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "base/lang_text.h"
#include "core/outline/parametric.h"

namespace quillora::lua {
namespace {

OvalSpec spec_of(const OvalParams& o) { return OvalSpec{o.cx, o.cy, o.rx, o.ry, o.k}; }

// The argument table and its accepted keys.
bool shape_table(Call& call, std::span<const char* const> keys, std::string_view fn) {
  return call.table(1) && check_known_fields(call, 1, keys, fn);
}

bool optional_coordinate(Call& call, std::optional<double> v, double fallback, const std::string& label, double& out) {
  return take(call, check_coordinate(v.value_or(fallback), label, call.lang()), out);
}

bool return_contours(Call& call, Result<std::vector<Contour>> built) {
  if (!built) return fail_text(call, built.error());
  if (!contours_to_lua(call, *built)) return false;
  call.returns(1);
  return true;
}

bool return_contour(Call& call, Result<Contour> built) {
  if (!built) return fail_text(call, built.error());
  return return_contours(call, std::vector<Contour>{std::move(*built)});
}

// flank (required) and head (optional, defaults to flank), read first.
bool ring_thickness(Call& call, std::string_view fn, double& flank, std::optional<double>& head) {
  return required_number_field(call, 1, "flank", fn, flank) && number_field(call, 1, "head", head);
}

}  // namespace

void shape_oval_body(Call& call) {
  static constexpr const char* kKeys[] = {"cx", "cy", "rx", "ry", "k"};
  OvalParams o;
  if (!shape_table(call, kKeys, "shape_oval") || !oval_from_lua(call, 1, "shape_oval", o)) return;
  return_contour(call, build_oval_shape(spec_of(o), call.lang()));
}

void shape_ring_body(Call& call) {
  static constexpr const char* kKeys[] = {"cx", "cy", "rx", "ry", "k", "flank", "head"};
  OvalParams o;
  double flank = 0, head = 0;
  std::optional<double> given_head;
  if (!shape_table(call, kKeys, "shape_ring") || !ring_thickness(call, "shape_ring", flank, given_head) ||
      !oval_from_lua(call, 1, "shape_ring", o) ||
      !optional_coordinate(call, given_head, flank, "shape_ring head", head))
    return;
  return_contours(call, build_ring_shape(spec_of(o), flank, head, call.lang()));
}

void shape_ring_arc_body(Call& call) {
  static constexpr const char* kKeys[] = {"cx", "cy", "rx", "ry", "k", "flank", "head", "a0", "a1", "b0", "b1"};
  OvalParams o;
  double flank = 0, head = 0, a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  std::optional<double> given_head, given_b0, given_b1;
  if (!shape_table(call, kKeys, "shape_ring_arc") || !ring_thickness(call, "shape_ring_arc", flank, given_head) ||
      !required_number_field(call, 1, "a0", "shape_ring_arc", a0) ||
      !required_number_field(call, 1, "a1", "shape_ring_arc", a1) || !number_field(call, 1, "b0", given_b0) ||
      !number_field(call, 1, "b1", given_b1) || !oval_from_lua(call, 1, "shape_ring_arc", o) ||
      !optional_coordinate(call, given_head, flank, "shape_ring_arc head", head) ||
      !optional_coordinate(call, given_b0, a0, "shape_ring_arc b0", b0) ||
      !optional_coordinate(call, given_b1, a1, "shape_ring_arc b1", b1))
    return;
  return_contour(call, build_ring_arc_shape(spec_of(o), flank, head, a0, a1, b0, b1, call.lang()));
}

void shape_band_body(Call& call) {
  static constexpr const char* kKeys[] = {"ax", "ay", "bx", "by", "width", "wa", "wb", "cut_a", "cut_b"};
  double ax = 0, ay = 0, bx = 0, by = 0, wa = 0, wb = 0;
  std::optional<double> width, given_wa, given_wb, cut_a, cut_b;
  if (!shape_table(call, kKeys, "shape_band") || !required_number_field(call, 1, "ax", "shape_band", ax) ||
      !required_number_field(call, 1, "ay", "shape_band", ay) ||
      !required_number_field(call, 1, "bx", "shape_band", bx) ||
      !required_number_field(call, 1, "by", "shape_band", by) || !number_field(call, 1, "width", width) ||
      !number_field(call, 1, "wa", given_wa))
    return;
  if (!given_wa && !width) {
    return call.fail(bilingual(call.lang(), {"shape_band : donnez width, ou wa et wb", "shape_band: give width, or wa and wb"}));
  }
  if (!number_field(call, 1, "wb", given_wb)) return;
  const double at_a = given_wa ? *given_wa : *width;
  const double at_b = given_wb ? *given_wb : width ? *width : *given_wa;
  if (!take(call, check_coordinate(at_a, "shape_band wa", call.lang()), wa) ||
      !take(call, check_coordinate(at_b, "shape_band wb", call.lang()), wb) || !number_field(call, 1, "cut_a", cut_a) ||
      !number_field(call, 1, "cut_b", cut_b))
    return;
  return_contour(call, build_band_shape(Point{ax, ay}, Point{bx, by}, wa, wb, cut_a, cut_b, call.lang()));
}

void shape_stroke_body(Call& call) {
  static constexpr const char* kKeys[] = {"path", "width", "head", "k", "cut_start", "cut_end"};
  double width = 0, head = 0;
  std::optional<double> given_head, k, cut_start, cut_end;
  if (!shape_table(call, kKeys, "shape_stroke") || !required_number_field(call, 1, "width", "shape_stroke", width) ||
      !number_field(call, 1, "head", given_head) || !number_field(call, 1, "k", k))
    return;
  lua_State* L = call.L();
  if (!lua_checkstack(L, 4) || !call.get_field(1, "path")) return;
  const int path = lua_gettop(L);
  if (lua_type(L, path) != LUA_TTABLE) return call.fail(conversion_error(value_kind_name(L, path, call.run()), "table"));
  static constexpr const char* kPieceKeys[] = {"x0", "y0", "x1", "y1", "cx", "cy", "rx", "ry", "a0", "a1"};
  std::vector<SkeletonPiece> pieces;
  for (lua_Integer i = 1; lua_rawgeti(L, path, i) != LUA_TNIL; ++i) {
    const int entry = lua_gettop(L);
    if (lua_type(L, entry) != LUA_TTABLE) return call.fail(conversion_error(value_kind_name(L, entry, call.run()), "table"));
    if (!check_known_fields(call, entry, kPieceKeys, "shape_stroke path")) return;
    SkeletonPiece p;
    std::optional<double> x0, ry;
    if (!number_field(call, entry, "x0", x0)) return;
    if (!x0) {
      p.kind = SkeletonPieceKind::Arc;
      if (!required_number_field(call, entry, "rx", "shape_stroke", p.rx) || !number_field(call, entry, "ry", ry) ||
          !required_number_field(call, entry, "cx", "shape_stroke", p.cx) ||
          !required_number_field(call, entry, "cy", "shape_stroke", p.cy) ||
          !optional_coordinate(call, ry, p.rx, "shape_stroke ry", p.ry) ||
          !required_number_field(call, entry, "a0", "shape_stroke", p.a0) ||
          !required_number_field(call, entry, "a1", "shape_stroke", p.a1))
        return;
    } else {
      p.kind = SkeletonPieceKind::Line;
      if (!required_number_field(call, entry, "x0", "shape_stroke", p.x0) ||
          !required_number_field(call, entry, "y0", "shape_stroke", p.y0) ||
          !required_number_field(call, entry, "x1", "shape_stroke", p.x1) ||
          !required_number_field(call, entry, "y1", "shape_stroke", p.y1))
        return;
    }
    pieces.push_back(p);
    lua_pop(L, 1);
  }
  lua_pop(L, 2);  // the nil that ended the list, then the path
  if (!optional_coordinate(call, given_head, width, "shape_stroke head", head) ||
      !number_field(call, 1, "cut_start", cut_start) || !number_field(call, 1, "cut_end", cut_end))
    return;
  return_contour(call, build_stroke_shape(pieces, width, head, k.value_or(0.5523), cut_start, cut_end, call.lang()));
}

void tangent_ovals_body(Call& call) {
  static constexpr const char* kKeys[] = {"cx1", "cy1", "rx1", "ry1", "s1", "cx2", "cy2", "rx2", "ry2", "s2"};
  double rx1 = 0, rx2 = 0, cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  std::optional<double> ry1, ry2, s1, s2;
  if (!shape_table(call, kKeys, "tangent_ovals") || !required_number_field(call, 1, "rx1", "tangent_ovals", rx1) ||
      !required_number_field(call, 1, "rx2", "tangent_ovals", rx2) || !number_field(call, 1, "ry1", ry1) ||
      !number_field(call, 1, "ry2", ry2))
    return;
  const double r1 = ry1.value_or(rx1), r2 = ry2.value_or(rx2);
  if (!(rx1 > 0 && rx2 > 0 && r1 > 0 && r2 > 0)) {
    return call.fail(bilingual(call.lang(), {"tangent_ovals : rayons positifs", "tangent_ovals: radii must be positive"}));
  }
  if (!required_number_field(call, 1, "cx1", "tangent_ovals", cx1) ||
      !required_number_field(call, 1, "cy1", "tangent_ovals", cy1) ||
      !required_number_field(call, 1, "cx2", "tangent_ovals", cx2) ||
      !required_number_field(call, 1, "cy2", "tangent_ovals", cy2) || !number_field(call, 1, "s1", s1) ||
      !number_field(call, 1, "s2", s2))
    return;
  auto side = [](std::optional<double> s) { return s && *s < 0 ? -1.0 : 1.0; };
  const auto t = build_tangent_ovals(cx1, cy1, rx1, r1, side(s1), cx2, cy2, rx2, r2, side(s2));
  if (!t) {
    lua_pushnil(call.L());
    return call.returns(1);
  }
  if (!call.new_table(0, 4) || !point_table(call, t->p1.x, t->p1.y) || !call.set_field(-2, "p1") ||
      !point_table(call, t->p2.x, t->p2.y) || !call.set_field(-2, "p2") || !set_number(call, "a1", t->a1) ||
      !set_number(call, "a2", t->a2))
    return;
  call.returns(1);
}

}  // namespace quillora::lua
