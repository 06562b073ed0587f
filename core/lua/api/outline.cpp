// Outline functions: set_contours, curvature_jumps, balance_handles and
// slide_node, on one glyph layer named by its glyph and its layer key.
#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "core/model/glyph_set.h"
#include "core/outline/curve_joins.h"
#include "core/outline/curve_measures.h"

namespace quillora::lua {

void set_contours_body(Call& call) {
  std::string name, key;
  std::vector<Contour> contours;
  if (!glyph_and_key_args(call, name, key) || !call.table(3) || !contours_from_lua(call, 3, contours)) return;
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  RunState& run = call.run();
  layer_for_writing(run.font, index, key).contours = std::move(contours);
  mark_changed(run);
  call.returns(0);
}

void curvature_jumps_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key)) return;
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  std::vector<ContinuityJump> jumps;
  if (const Layer* layer = find_layer(*call.run().font.glyphs[index], key)) jumps = layer_continuity_report(*layer);
  if (!call.new_table(static_cast<int>(jumps.size()), 0)) return;
  for (std::size_t i = 0; i < jumps.size(); ++i) {
    const ContinuityJump& j = jumps[i];
    if (!call.new_table(0, 7) || !set_integer(call, "contour", static_cast<std::int64_t>(j.contour + 1)) ||
        !set_integer(call, "node", static_cast<std::int64_t>(j.node + 1)) || !set_number(call, "x", j.x) ||
        !set_number(call, "y", j.y) || !set_number(call, "k_in", j.k_in) || !set_number(call, "k_out", j.k_out) ||
        !set_bool(call, "line", j.line_join) || !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  call.returns(1);
}

void balance_handles_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key)) return;
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  std::size_t changed = 0;
  change_layer(call.run(), index, key, [&changed](Layer& layer) {
    changed = balance_segments(layer, NodeSelection{});
    return changed > 0;
  });
  lua_pushinteger(call.L(), static_cast<lua_Integer>(changed));
  call.returns(1);
}

void slide_node_body(Call& call) {
  std::string name, key;
  std::uint64_t contour = 0, node = 0;
  double dist = 0;
  if (!glyph_and_key_args(call, name, key) || !whole_number_arg(call, 3, contour) ||
      !whole_number_arg(call, 4, node) || !call.number(5, dist) || !take(call, check_finite(dist, "dist", call.lang()), dist))
    return;
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  RunState& run = call.run();
  bool moved = false;
  const Layer* layer = find_layer(*run.font.glyphs[index], key);
  const std::size_t c = position_of(contour);
  if (layer && c < layer->contours.size()) {
    Contour copy = layer->contours[c];
    moved = slide_along_curve(copy, position_of(node), dist);
    if (moved) {
      editable_layer(run.font, index, key)->contours[c] = std::move(copy);
      mark_changed(run);
    }
  }
  lua_pushboolean(call.L(), moved);
  call.returns(1);
}

}  // namespace quillora::lua
