#pragma once
// Three-master weight families without an axis map, their default master
// anywhere along the axis: the readers of a Glyphs file find the default in
// their own ways (Glyphs takes the first master, glyphsLib and ours the one
// named as the masters' shared style).
#include <array>
#include <cstddef>

#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora {

struct WeightFamily {
  std::array<const char*, 3> names;  // of the masters at 100, 500 and 900
  std::size_t default_index;
  bool named;  // the file must name the origin: a reader would miss it
};

inline constexpr double kFamilyWeights[] = {100, 500, 900};

inline constexpr WeightFamily kWeightFamilies[] = {
    {{"Thin", "Medium", "Black"}, 1, true},                // no name marks it
    {{"Light", "Regular", "Bold"}, 0, true},               // the name marks another
    {{"Thin Italic", "Italic", "Black Italic"}, 1, true},  // Glyphs would take the first
    {{"Regular", "Semibold", "Bold"}, 0, false},           // all readers agree
};

inline Font weight_family(const WeightFamily& c) {
  Font f = new_font();
  f.axes.push_back(new_axis("wght", "Weight", 100, kFamilyWeights[c.default_index], 900));
  f.masters[0].name = c.names[0];
  create_master(f, c.names[1], "m01");
  create_master(f, c.names[2], "m01");
  for (std::size_t i = 0; i < 3; ++i) f.masters[i].location = {{"wght", kFamilyWeights[i]}};
  return f;
}

}  // namespace quillora
