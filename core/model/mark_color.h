#pragma once
// The colours of the eight labels a glyph can carry (its `mark`), as the
// glyph views show them, and the label nearest to a colour a source file
// gives.
#include <array>
#include <cstdint>

namespace quillora {

// Red, orange, yellow, green, cyan, blue, purple, grey: red, green, blue.
inline constexpr std::array<std::array<int, 3>, 8> kMarkColors = {{{0xF0, 0x6B, 0x6B},
                                                                   {0xF5, 0x9E, 0x4A},
                                                                   {0xE0, 0xA3, 0x3A},
                                                                   {0x5D, 0xB0, 0x75},
                                                                   {0x4A, 0xC8, 0xDE},
                                                                   {0x5A, 0x9B, 0xF6},
                                                                   {0xB0, 0x7A, 0xF0},
                                                                   {0x8F, 0x8F, 0x8F}}};

// The label whose colour lies nearest, the channels given from 0 to 255.
inline std::uint8_t nearest_mark(double red, double green, double blue) {
  double best = 1e300;
  std::uint8_t label = 0;
  for (std::size_t i = 0; i < kMarkColors.size(); ++i) {
    const double dr = red - kMarkColors[i][0], dg = green - kMarkColors[i][1], db = blue - kMarkColors[i][2];
    const double d = dr * dr + dg * dg + db * db;
    if (d < best) best = d, label = std::uint8_t(i);
  }
  return label;
}

}  // namespace quillora
