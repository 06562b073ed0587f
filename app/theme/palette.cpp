/*
 * Builds the full colour set of the light or dark theme by value and reads one colour back by its
 * position in the struct.
 */
#include "app/theme/palette.h"

namespace quillora::ui {

// The result refers into `palette`, so the palette must outlive it.
const Rgba& palette_colour(const Palette& palette, int n) {
  // Adding a field without raising kPaletteSize stops the build here; swapping two fields still
  // compiles but changes which colour a number gives.
  static_assert(sizeof(Palette) == kPaletteSize * sizeof(Rgba));
  // Fields are read as consecutive Rgba values: n = 14 lands 56 bytes in, on accent.
  return reinterpret_cast<const Rgba*>(&palette)[n];
}

Palette palette_for_theme(Theme theme) {
  if (theme == Theme::Light) {
    return Palette{
        .background = rgb_hex(0xe4e4e4), .panel = rgb_hex(0xf4f4f4),       .panel_alt = rgb_hex(0xececec),
        .raised = rgb_hex(0xe0e0e0),     .selected = rgb_hex(0xd3ecdb),    .paper = rgb_hex(0xffffff),
        .hairline = rgb_hex(0xdcdcdc),   .border = rgb_hex(0xc8c8c8),      .metric_line = rgb_hex(0xb8b8b8),
        .dim_line = rgb_hex(0x888888),   .text_strong = rgb_hex(0x111111), .text = rgb_hex(0x303030),
        .text_muted = rgb_hex(0x636363), .text_faint = rgb_hex(0xa4a4a4),  .accent = rgb_hex(0x027632),
        .accent_soft = rgb_hex(0x027632, 40), .on_accent = rgb_hex(0xffffff), .hover = rgb_hex(0xdcdcdc),
        .success = rgb_hex(0x06763b),    .error = rgb_hex(0xc12a2e),       .warning = rgb_hex(0x8b5c04),
    };
  }
  // Any theme other than Light gets these values. A field left out would silently become opaque
  // black, Rgba's default. theme.cpp repeats several of them in kDarkLook, so change both
  // together.
  return Palette{
      .background = rgb_hex(0x1f1f1f), .panel = rgb_hex(0x2b2b2b),       .panel_alt = rgb_hex(0x262626),
      .raised = rgb_hex(0x2d2d2d),     .selected = rgb_hex(0x2f3d33),    .paper = rgb_hex(0x1a1a1a),
      .hairline = rgb_hex(0x333333),   .border = rgb_hex(0x3c3c3c),      .metric_line = rgb_hex(0x4a4a4a),
      .dim_line = rgb_hex(0x747474),   .text_strong = rgb_hex(0xe8e8e8), .text = rgb_hex(0xd6d6d6),
      .text_muted = rgb_hex(0x949494), .text_faint = rgb_hex(0x6a6a6a),  .accent = rgb_hex(0x4ade80),
      .accent_soft = rgb_hex(0x4ade80, 44), .on_accent = rgb_hex(0x0b120d), .hover = rgb_hex(0x3a3a3a),
      .success = rgb_hex(0x5db075),    .error = rgb_hex(0xf06b6b),       .warning = rgb_hex(0xe0a33a),
  };
}

}  // namespace quillora::ui
