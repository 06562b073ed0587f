// Seam functions: make_spiro, sew_tangent and sew_edge. Each converts its
// arguments and runs the checks that need no font (the options, then the
// radius), finds the glyph and the layer, takes the glyph's next seam id and
// runs the seam creator on the layer; a refusal of the creator is a script
// error worded by the creator, and the font changes only on success.
#include <variant>

#include "lua/api/bodies.h"
#include "lua/api/support.h"
#include "model/seam_id.h"
#include "seam/seams.h"

namespace quillora::lua {

namespace {

void return_nil(Call& call) {
  lua_pushnil(call.L());
  call.returns(1);
}

// The glyph, its next seam id and a copy of its layer under the key.
struct SeamLayer {
  std::size_t index = 0;
  std::uint32_t id = 0;
  Layer layer;
};

// False after a script error, or after returning nil when the glyph has no
// layer under the key.
bool open_seam_layer(Call& call, const std::string& name, const std::string& key, SeamLayer& out) {
  if (!layer_lookup(call, name, key, out.index)) return false;
  const Glyph& glyph = *call.run().font.glyphs[out.index];
  out.id = next_seam_id(glyph);
  const Layer* found = find_layer(glyph, key);
  if (!found) {
    return_nil(call);
    return false;
  }
  out.layer = *found;
  return true;
}

void store_layer(Call& call, std::size_t index, const std::string& key, Layer layer) {
  RunState& run = call.run();
  *editable_layer(run.font, index, key) = std::move(layer);
  mark_changed(run);
}

void return_id(Call& call, std::uint32_t id) {
  lua_pushinteger(call.L(), static_cast<lua_Integer>(id));
  call.returns(1);
}

}  // namespace

void make_spiro_body(Call& call) {
  std::string name, key;
  std::uint64_t contour = 0;
  if (!glyph_and_key_args(call, name, key) || !whole_number_arg(call, 3, contour)) return;
  SeamLayer t;
  if (!open_seam_layer(call, name, key, t)) return;
  if (!convert_contour_to_spiro(t.layer, position_of(contour), t.id)) return return_nil(call);
  store_layer(call, t.index, key, std::move(t.layer));
  return_id(call, t.id);
}

void sew_tangent_body(Call& call) {
  std::string name, key;
  std::uint64_t contour = 0, node = 0, target = 0;
  SeamParams options;
  if (!glyph_and_key_args(call, name, key) || !whole_number_arg(call, 3, contour) ||
      !whole_number_arg(call, 4, node) || !whole_number_arg(call, 5, target) ||
      !seam_options_from_lua(call, 6, options))
    return;
  SeamLayer t;
  if (!open_seam_layer(call, name, key, t)) return;
  if (const auto error =
          create_tangent_seam(t.layer, position_of(contour), position_of(node), position_of(target), t.id, options))
    return call.fail(std::string(seam_error_message(*error)));
  store_layer(call, t.index, key, std::move(t.layer));
  return_id(call, t.id);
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
  SeamLayer t;
  if (!open_seam_layer(call, name, key, t)) return;
  const auto made = create_edge_seam(t.layer, position_of(a), position_of(b), r, t.id, options);
  if (const SeamError* error = std::get_if<SeamError>(&made)) return call.fail(std::string(seam_error_message(*error)));
  const auto& ids = std::get<std::vector<std::uint32_t>>(made);
  store_layer(call, t.index, key, std::move(t.layer));
  if (!call.new_table(static_cast<int>(ids.size()), 0)) return;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    lua_pushinteger(call.L(), static_cast<lua_Integer>(ids[i]));
    if (!call.set_index(-2, static_cast<std::int64_t>(i + 1))) return;
  }
  call.returns(1);
}

}  // namespace quillora::lua
