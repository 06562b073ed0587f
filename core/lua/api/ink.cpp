// Ink measurement functions: ink_cut, ink_thickness, ink_corners and
// ink_stroke_end. The measurements come with the ink engine: until then each
// converts its arguments and runs the checks that need no font, then answers
// "not available".
#include "lua/api/bodies.h"
#include "lua/api/support.h"

namespace quillora::lua {
namespace {

// name, key, x and y, each coordinate through its check under "{fn} x" / "{fn} y".
void waiting_point(Call& call) {
  std::string name, key;
  double x = 0, y = 0;
  const std::string fn = call.name();
  if (!glyph_and_key_args(call, name, key) || !call.number(3, x) || !call.number(4, y) ||
      !take(call, check_coordinate(x, fn + " x"), x) || !take(call, check_coordinate(y, fn + " y"), y))
    return;
  not_available(call);
}

}  // namespace

void ink_cut_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key) || !call.table(3)) return;
  static constexpr const char* kKeys[] = {"x", "y"};
  std::optional<double> x, y;
  if (!check_known_fields(call, 3, kKeys, "ink_cut") || !number_field(call, 3, "x", x) ||
      !number_field(call, 3, "y", y))
    return;
  if (x.has_value() == y.has_value()) {
    return call.fail(bilingual("ink_cut : donnez soit x, soit y", "ink_cut: give either x or y"));
  }
  double value = 0;
  if (!take(call, check_coordinate(x ? *x : *y, x ? "ink_cut x" : "ink_cut y"), value)) return;
  not_available(call);
}

void ink_thickness_body(Call& call) { waiting_point(call); }

void ink_corners_body(Call& call) {
  std::string name, key;
  std::optional<double> angle;
  if (!glyph_and_key_args(call, name, key) || !optional_number(call, 3, angle)) return;
  double a = 0;
  if (!take(call, check_number_range(angle.value_or(32), "ink_corners angle", 1, 179), a)) return;
  not_available(call);
}

void ink_stroke_end_body(Call& call) { waiting_point(call); }

}  // namespace quillora::lua
