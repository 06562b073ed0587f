#pragma once
// Values of a Glyphs 2 file in the shape Glyphs 3 gives them: the writer
// writes format 3, so what the model does not read of a format-2 file is kept
// as its format-3 counterpart (points "{x, y}" as lists, nodes "x y LINE" as
// (x,y,l), components by `ref`, `pos`, `scale` and `angle`, backgrounds with
// their `shapes`, guides by `pos`, metric keys as `metricLeft` …).
#include <optional>
#include <string>
#include <string_view>

#include "core/model/kept.h"

namespace quillora::glyphs {

struct PlistValue;

// A whole format-2 layer (or background).
KeptValue glyphs3_layer(const PlistValue& layer);
// One entry of a format-2 layer, under its format-3 key.
KeptValue glyphs3_layer_entry(const PlistValue& entry);
// A format-2 component (`name`, `transform`) as a format-3 shape.
KeptValue glyphs3_component(const PlistValue& component);
// The node's own data of a format-2 node "x y LINE {name = a;}", none when it
// has none (or what follows its type reads as no dictionary).
std::optional<KeptValue> glyphs2_node_data(std::string_view node);
// "{a, b}" as the list (a,b), each number spelled as the text spells it.
KeptValue glyphs3_point(std::string_view text, std::string key = {});

}  // namespace quillora::glyphs
