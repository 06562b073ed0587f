// Ink measurement functions: ink_cut, ink_thickness, ink_corners and
// ink_stroke_end, on the filled outline of one glyph layer. Each converts its
// arguments and runs the checks that need no font before it reads the glyph.
#include <cmath>
#include <numbers>

#include "core/ink/measures.h"
#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"

namespace quillora::lua {
namespace {

// name, key, x and y, each coordinate through its check under "{fn} x" / "{fn} y",
// then the glyph's ink.
bool point_args(Call& call, Path& ink, double& x, double& y) {
  std::string name, key;
  // Taken from the call so that ink_thickness and ink_stroke_end, which share this helper, each
  // get their own name in the messages.
  const std::string fn = call.name();
  return glyph_and_key_args(call, name, key) && call.number(3, x) && call.number(4, y) &&
         take(call, check_coordinate(x, fn + " x", call.lang()), x) && take(call, check_coordinate(y, fn + " y", call.lang()), y) &&
         take(call, ink_of_glyph(call.run().font, name, key, call.lang()), ink);
}

// The answer of the point measurements when nothing was found at the point. It is a normal result,
// not an error, so a script can test for it.
void push_nil(Call& call) {
  lua_pushnil(call.L());
  call.returns(1);
}

// Angle of a direction in degrees, counterclockwise from the x axis when y points up, between -180
// and 180: (0, 1) gives 90 and (1, -1) gives -45.
double degrees_of(Point v) { return std::atan2(v.y, v.x) * 180 / std::numbers::pi; }

}  // namespace

void ink_cut_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key) || !call.table(3)) return;
  static constexpr const char* kKeys[] = {"x", "y"};
  std::optional<double> x, y;
  if (!check_known_fields(call, 3, kKeys, "ink_cut") || !number_field(call, 3, "x", x) ||
      !number_field(call, 3, "y", y))
    return;
  // Equal flags mean that both or neither were given. Past this point exactly one is set, which
  // makes the *y below valid whenever x is empty.
  if (x.has_value() == y.has_value()) {
    return call.fail(bilingual(call.lang(), {"ink_cut : donnez soit x, soit y", "ink_cut: give either x or y"}));
  }
  double value = 0;
  if (!take(call, check_coordinate(x ? *x : *y, x ? "ink_cut x" : "ink_cut y", call.lang()), value)) return;
  Path ink;
  if (!take(call, ink_of_glyph(call.run().font, name, key, call.lang()), ink)) return;
  // The flag tells which axis the value belongs to: true when x was given, false for y.
  const std::vector<InkInterval> cut = ink_intervals_along_line(ink, x.has_value(), value);
  if (!call.new_table(static_cast<int>(cut.size()), 0)) return;
  for (std::size_t i = 0; i < cut.size(); ++i) {
    // width is derived from the two ends, so an interval from 100 to 180 gives 80. With no
    // interval the script gets an empty list, not nil.
    if (!call.new_table(0, 3) || !set_number(call, "a", cut[i].start) || !set_number(call, "b", cut[i].end) ||
        !set_number(call, "width", cut[i].end - cut[i].start) || !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  call.returns(1);
}

void ink_thickness_body(Call& call) {
  Path ink;
  double x = 0, y = 0;
  if (!point_args(call, ink, x, y)) return;
  const auto t = measure_ink_thickness(ink, x, y);
  if (!t) return push_nil(call);
  // point_table leaves its table on top of the stack, and set_field at -2 then hangs it in the
  // result. The && chain keeps that order and stops at the first failure.
  if (!call.new_table(0, 4) || !set_number(call, "value", t->value) || !set_number(call, "angle", t->angle) ||
      !point_table(call, t->a.x, t->a.y) || !call.set_field(-2, "a") || !point_table(call, t->b.x, t->b.y) ||
      !call.set_field(-2, "b"))
    return;
  call.returns(1);
}

void ink_corners_body(Call& call) {
  std::string name, key;
  std::optional<double> angle;
  if (!glyph_and_key_args(call, name, key) || !optional_number(call, 3, angle)) return;
  double a = 0;
  // A missing angle becomes 32 and passes through the same range check, 1 to 179, as a given one.
  if (!take(call, check_number_range(angle.value_or(32), "ink_corners angle", 1, 179, call.lang()), a)) return;
  Path ink;
  if (!take(call, ink_of_glyph(call.run().font, name, key, call.lang()), ink)) return;
  const std::vector<InkCorner> corners = find_ink_corners(ink, a);
  if (!call.new_table(static_cast<int>(corners.size()), 0)) return;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const InkCorner& c = corners[i];
    // Contours are numbered from 1 for Lua, so contour 0 is reported as 1. The two directions are
    // vectors in InkCorner and are turned into degrees here.
    if (!call.new_table(0, 6) || !set_integer(call, "contour", static_cast<std::int64_t>(c.contour + 1)) ||
        !set_number(call, "x", c.x) || !set_number(call, "y", c.y) || !set_number(call, "angle", c.angle) ||
        !set_number(call, "dir_in", degrees_of(c.dir_in)) || !set_number(call, "dir_out", degrees_of(c.dir_out)) ||
        !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  call.returns(1);
}

void ink_stroke_end_body(Call& call) {
  Path ink;
  double x = 0, y = 0;
  if (!point_args(call, ink, x, y)) return;
  const auto e = measure_stroke_end(ink, x, y);
  if (!e) return push_nil(call);
  // Same stack pattern as in ink_thickness_body: each point is pushed, then stored under its key
  // before the next field is set.
  if (!call.new_table(0, 5) || !point_table(call, e->a.x, e->a.y) || !call.set_field(-2, "a") ||
      !point_table(call, e->b.x, e->b.y) || !call.set_field(-2, "b") || !set_number(call, "width", e->width) ||
      !set_number(call, "angle", e->angle) || !set_number(call, "skew", e->skew))
    return;
  call.returns(1);
}

}  // namespace quillora::lua
