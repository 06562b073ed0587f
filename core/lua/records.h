#pragma once
// The model's records as script tables, in both directions, on one set of
// reading rules: the accepted keys first, then the fields one at a time in a
// fixed order, absent or nil keys taking their defaults, booleans taking the
// Lua truth, numbers accepting numeric strings; the first failure ends the
// conversion (the failure is then pending on the call) and nothing is built.
// Writers push one new table; readers take a stack index.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "core/lua/binding/binding.h"
#include "core/model/font.h"
#include "core/model/path.h"

namespace quillora::lua {

// Fails the call with a host error's text; always false.
bool fail_text(Call& call, std::string text);
// The value of a check, or its refusal made the call's failure.
template <class T>
bool take(Call& call, Result<T> r, T& out) {
  if (!r) return fail_text(call, r.error());
  out = std::move(*r);
  return true;
}
inline bool take(Call& call, const Status& s) { return s ? true : fail_text(call, s.error()); }

// Writers of one key of the table on the top of the stack.
bool set_number(Call& call, const char* key, double v);
bool set_integer(Call& call, const char* key, std::int64_t v);
bool set_bool(Call& call, const char* key, bool v);
bool set_text(Call& call, const char* key, std::string_view v);

// Field readers of rule 4: false when the call has failed; `present` says
// whether the key held a value.
bool number_field(Call& call, int table, const char* key, std::optional<double>& out);
bool text_field(Call& call, int table, const char* key, std::optional<std::string>& out);
bool boolean_field(Call& call, int table, const char* key, bool fallback, bool& out);

// Refuses the first key (in traversal order) that is not accepted.
bool check_known_fields(Call& call, int table, std::span<const char* const> accepted, std::string_view label);
// The value's text in messages: nil, true, 3, « abc », une table, function …
std::string describe_lua_value(Call& call, int index);
// A present number field, within the coordinate limit, named "{fn} {key}".
bool required_number_field(Call& call, int table, const char* key, std::string_view fn, double& out);

bool contours_to_lua(Call& call, const std::vector<Contour>& contours);
bool contours_from_lua(Call& call, int list, std::vector<Contour>& out);
bool brush_to_lua(Call& call, const Brush& brush);
bool brush_from_lua(Call& call, int table, Brush& out);

bool point_table(Call& call, double x, double y);
bool guides_to_lua(Call& call, const std::vector<Guide>& guides);
bool guides_from_lua(Call& call, int list, std::string_view owner, std::vector<Guide>& out);
bool mark_label_from_lua(Call& call, int index, std::optional<int>& out);
bool color_from_lua(Call& call, int index, Rgba& out);

bool location_to_lua(Call& call, const Location& location);
bool master_to_lua(Call& call, const Master& master);
// index 0 or a nil value: every axis at its default.
bool location_from_lua(Call& call, const Font& font, int index, std::string_view label, Location& out);

struct OvalParams {
  double cx = 0, cy = 0, rx = 0, ry = 0, k = 0.5523;
};
bool seam_options_from_lua(Call& call, int index, SeamParams& out);
bool oval_from_lua(Call& call, int table, std::string_view fn, OvalParams& out);

// The filled outline of one glyph layer, components resolved.
Result<Path> ink_of_glyph(const Font& font, std::string_view glyph, std::string_view layer_key, Lang lang);

}  // namespace quillora::lua
