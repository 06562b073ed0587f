// Seam functions: make_spiro, sew_tangent and sew_edge. The seam creators come
// with the seam engine: until then each converts its arguments and runs the
// checks that need no font (the options, then the radius), then answers "not
// available".
#include "lua/api/bodies.h"
#include "lua/api/support.h"

namespace quillora::lua {

void make_spiro_body(Call& call) {
  std::string name, key;
  std::uint64_t contour = 0;
  if (!glyph_and_key_args(call, name, key) || !whole_number_arg(call, 3, contour)) return;
  not_available(call);
}

void sew_tangent_body(Call& call) {
  std::string name, key;
  std::uint64_t contour = 0, node = 0, target = 0;
  SeamParams options;
  if (!glyph_and_key_args(call, name, key) || !whole_number_arg(call, 3, contour) ||
      !whole_number_arg(call, 4, node) || !whole_number_arg(call, 5, target) ||
      !seam_options_from_lua(call, 6, options))
    return;
  not_available(call);
}

void sew_edge_body(Call& call) {
  std::string name, key;
  std::uint64_t a = 0, b = 0;
  std::optional<double> radius;
  SeamParams options;
  if (!glyph_and_key_args(call, name, key) || !whole_number_arg(call, 3, a) || !whole_number_arg(call, 4, b) ||
      !optional_number(call, 5, radius) || !seam_options_from_lua(call, 6, options))
    return;
  double r = 0;
  if (!take(call, check_number_range(radius.value_or(30), "radius", 0, 10000), r)) return;
  not_available(call);
}

}  // namespace quillora::lua
