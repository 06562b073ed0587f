// Seam functions: seams, unsew, sew_bridge, make_spiro, sew_tangent and
// sew_edge. The listing and the removal work on the layer's seam list; the
// creators convert their arguments and run the checks that need no font (the
// options, then the radius), find the glyph and the layer, take the glyph's
// next seam id and run the seam creator on a copy of the layer; a refusal of
// the creator is a script error worded by the creator, and the font changes
// only on success.
#include <limits>
#include <variant>

#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "core/model/glyph_set.h"
#include "core/model/seam_id.h"
#include "core/seam/seams.h"

namespace quillora::lua {
namespace {

const char* kind_name(SeamKind kind) {
  switch (kind) {
    case SeamKind::Tangent: return "tangent";
    case SeamKind::Spiro: return "spiro";
    default: return "bridge";
  }
}

const char* continuity_name(Continuity c) {
  switch (c) {
    case Continuity::Angle: return "angle";
    case Continuity::Tangent: return "tangent";
    default: return "curvature";
  }
}

// A seam identifier: an integer (or an integral float) from 0 to 2^32 − 1.
bool seam_id_arg(Call& call, int i, std::uint32_t& out) {
  std::int64_t v = 0;
  if (!call.integer(i, v)) return false;
  if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) {
    call.fail(argument_error(i, conversion_error("integer", "u32", "out of range")));
    return false;
  }
  out = static_cast<std::uint32_t>(v);
  return true;
}

// The contour and node positions of the first node of the layer (contour
// order, then node order) that holds the seam identifier.
std::optional<std::pair<std::size_t, std::size_t>> first_node_with(const Layer& layer, std::uint32_t id) {
  for (std::size_t c = 0; c < layer.contours.size(); ++c) {
    const auto& nodes = layer.contours[c].nodes;
    for (std::size_t n = 0; n < nodes.size(); ++n)
      if (nodes[n].seam() == id) return std::pair{c, n};
  }
  return std::nullopt;
}

bool push_seam(Call& call, const Layer& layer, const Seam& seam) {
  if (!call.new_table(0, 9) || !set_integer(call, "id", seam.id) || !set_text(call, "kind", kind_name(seam.kind)) ||
      !set_text(call, "continuity", continuity_name(seam.params.continuity)) ||
      !set_number(call, "tension", seam.params.tension) || !set_number(call, "ease", seam.params.ease) ||
      !set_bool(call, "live", seam.params.live))
    return false;
  if (const auto at = first_node_with(layer, seam.id)) {
    if (!set_integer(call, "contour", static_cast<std::int64_t>(at->first + 1)) ||
        !set_integer(call, "node", static_cast<std::int64_t>(at->second + 1)))
      return false;
  }
  if (seam.target && !set_integer(call, "target", static_cast<std::int64_t>(*seam.target + 1))) return false;
  return true;
}

}  // namespace

void seams_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key)) return;
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  const Layer* layer = find_layer(*call.run().font.glyphs[index], key);
  const std::size_t n = layer ? layer->seams.size() : 0;
  if (!call.new_table(static_cast<int>(n), 0)) return;
  for (std::size_t i = 0; i < n; ++i)
    if (!push_seam(call, *layer, layer->seams[i]) || !call.set_index(-2, static_cast<std::int64_t>(i + 1))) return;
  call.returns(1);
}

void unsew_body(Call& call) {
  std::string name, key;
  std::uint32_t id = 0;
  if (!glyph_and_key_args(call, name, key) || !seam_id_arg(call, 3, id)) return;
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  bool removed = false;
  change_layer(call.run(), index, key, [&removed, id](Layer& layer) { return removed = remove_seam(layer, id); });
  lua_pushboolean(call.L(), removed);
  call.returns(1);
}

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

void sew_bridge_body(Call& call) {
  std::string name, key;
  std::uint64_t contour_a = 0, node_a = 0, contour_b = 0, node_b = 0;
  SeamParams options;
  if (!glyph_and_key_args(call, name, key) || !whole_number_arg(call, 3, contour_a) ||
      !whole_number_arg(call, 4, node_a) || !whole_number_arg(call, 5, contour_b) ||
      !whole_number_arg(call, 6, node_b) || !seam_options_from_lua(call, 7, options))
    return;
  SeamLayer t;
  if (!open_seam_layer(call, name, key, t)) return;
  const auto made = create_bridge_seam(t.layer, position_of(contour_a), position_of(node_a), position_of(contour_b),
                                       position_of(node_b), t.id, options);
  if (const SeamError* error = std::get_if<SeamError>(&made)) return call.fail(std::string(seam_error_message(*error, call.lang())));
  store_layer(call, t.index, key, std::move(t.layer));
  return_id(call, t.id);
}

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
    return call.fail(std::string(seam_error_message(*error, call.lang())));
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
  if (!take(call, check_number_range(radius.value_or(30), "radius", 0, 10000, call.lang()), r)) return;
  SeamLayer t;
  if (!open_seam_layer(call, name, key, t)) return;
  const auto made = create_edge_seam(t.layer, position_of(a), position_of(b), r, t.id, options);
  if (const SeamError* error = std::get_if<SeamError>(&made)) return call.fail(std::string(seam_error_message(*error, call.lang())));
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
