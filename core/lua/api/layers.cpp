// Layer read-out and layer settings: layer, set_ink, set_width, curve_to_line
// and harmonize, on one glyph layer named by its glyph and its layer key.
#include <cmath>

#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "core/model/glyph_set.h"
#include "core/outline/curve_joins.h"
#include "core/outline/harmonize.h"

namespace quillora::lua {
namespace {

bool push_anchors(Call& call, const std::vector<Anchor>& anchors) {
  if (!call.new_table(static_cast<int>(anchors.size()), 0)) return false;
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    const Anchor& a = anchors[i];
    if (!call.new_table(0, 3) || !set_text(call, "name", a.name) || !set_number(call, "x", a.x) ||
        !set_number(call, "y", a.y) || !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return false;
  }
  return true;
}

void push_counts(Call& call, std::uint64_t a, std::uint64_t b) {
  lua_pushinteger(call.L(), static_cast<lua_Integer>(a));
  lua_pushinteger(call.L(), static_cast<lua_Integer>(b));
  call.returns(2);
}

}  // namespace

void layer_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key)) return;
  RunState& run = call.run();
  // Aligned components stand where their anchors put them, as every reader
  // sees them; the font is realigned only when it changed since the last time.
  realign_if_stale(run);
  const Layer* layer = layer_of(run.font, name, key);
  if (!layer) {
    lua_pushnil(call.L());
    return call.returns(1);
  }
  if (!call.new_table(0, 5) || !set_number(call, "width", layer->width) || !contours_to_lua(call, layer->contours) ||
      !call.set_field(-2, "contours") ||
      !set_bool(call, "empty", layer->contours.empty() && layer->components.empty()) ||
      !push_anchors(call, layer->anchors) || !call.set_field(-2, "anchors"))
    return;
  if (layer->ink && !(brush_to_lua(call, *layer->ink) && call.set_field(-2, "ink"))) return;
  call.returns(1);
}

void set_ink_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key)) return;
  std::optional<Brush> brush;
  if (!call.is_none_or_nil(3)) {
    Brush b;
    if (!call.table(3) || !brush_from_lua(call, 3, b)) return;
    brush = std::move(b);
  }
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  RunState& run = call.run();
  if (Layer* layer = editable_layer(run.font, index, key)) {
    layer->ink = std::move(brush);
    mark_changed(run);
  }
  call.returns(0);
}

void set_width_body(Call& call) {
  std::string name, key;
  double width = 0;
  if (!glyph_and_key_args(call, name, key) || !call.number(3, width)) return;
  const std::string label = bilingual(call.lang(), {"chasse de {}", "advance width of {}"}, name);
  if (!take(call, check_finite(width, label, call.lang()), width)) return;
  if (width < 0) {
    return call.fail(bilingual(call.lang(), {"{} : {} est négative", "{}: {} is negative"}, label, plain_number(width)));
  }
  if (width > 65535) {
    return call.fail(bilingual(call.lang(), {"{} : {} dépasse 65535 (limite TrueType)", "{}: {} exceeds 65535 (TrueType limit)"}, label,
                               plain_number(width)));
  }
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  RunState& run = call.run();
  if (Layer* layer = editable_layer(run.font, index, key)) {
    layer->width = width + 0.0;  // −0 is stored as 0
    mark_changed(run);
  }
  call.returns(0);
}

void curve_to_line_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key)) return;
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  JoinCounts counts;
  change_layer(call.run(), index, key, [&counts](Layer& layer) {
    counts = smooth_curve_joins(layer, NodeSelection{});
    return counts.smoothed > 0;
  });
  push_counts(call, counts.smoothed, counts.left);
}

void harmonize_body(Call& call) {
  std::string name, key;
  std::optional<std::string> mode_text;
  std::optional<double> fidelity;
  if (!glyph_and_key_args(call, name, key) || !call.optional_text(3, mode_text) || !optional_number(call, 4, fidelity))
    return;
  HarmonizeMode mode = HarmonizeMode::Nodes;
  if (mode_text) {
    const std::string& m = *mode_text;
    if (m == "handles" || m == "poignees" || m == "poignées") mode = HarmonizeMode::Handles;
    else if (m != "nodes" && m != "noeuds" && m != "nœuds")
      return call.fail(bilingual(call.lang(), {"harmonize : mode « {} » inconnu (nodes ou handles)",
                                 "harmonize: unknown mode \u201c{}\u201d (nodes or handles)"}, m));
  }
  const double f = fidelity.value_or(0);
  if (!(f >= 0 && f <= 1)) {
    return call.fail(bilingual(call.lang(), {"harmonize : la fidélité va de 0 à 1", "harmonize: fidelity ranges from 0 to 1"}));
  }
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  HarmonizeCounts counts;
  change_layer(call.run(), index, key, [&](Layer& layer) {
    counts = harmonize_layer(layer, NodeSelection{}, mode, f);
    return counts.harmonized + counts.held_back > 0;
  });
  push_counts(call, counts.harmonized, counts.held_back);
}

}  // namespace quillora::lua
