#pragma once
// The 21 interface colours every panel draws with, and their values per theme.
#include <array>
#include <cstdint>

#include "app/shell/settings.h"

namespace quillora::ui {

// An unmultiplied 8-bit RGBA colour.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

constexpr Rgba rgb_hex(uint32_t rgb, uint8_t alpha = 255) {
  return Rgba{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha};
}

// ImGui's packed colour (red in the low byte).
constexpr uint32_t packed(Rgba c) {
  return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

struct Palette {
  Rgba background;   // 0 application background
  Rgba panel;        // 1 ground of the central area
  Rgba panel_alt;    // 2 window and side-panel fill, strips
  Rgba raised;       // 3 striped rows, idle header fill, row hover
  Rgba selected;     // 4 selected-row tint
  Rgba paper;        // 5 boxes, swatch ground, drawing paper
  Rgba hairline;     // 6 separators under rows and headings
  Rgba border;       // 7 box outlines, dividers
  Rgba metric_line;  // 8 metric and reference lines
  Rgba dim_line;     // 9 outline of a selected choice, swatch border
  Rgba text_strong;  // 10
  Rgba text;         // 11
  Rgba text_muted;   // 12
  Rgba text_faint;   // 13
  Rgba accent;       // 14
  Rgba accent_soft;  // 15 translucent accent
  Rgba on_accent;    // 16 text and icons on an accent fill
  Rgba hover;        // 17 hover fill of buttons and headers
  Rgba success;      // 18
  Rgba error;        // 19
  Rgba warning;      // 20

  friend bool operator==(const Palette&, const Palette&) = default;
};

inline constexpr int kPaletteSize = 21;

// Palette colour n (0 to 20) in field order.
const Rgba& palette_colour(const Palette& palette, int n);

Palette palette_for_theme(Theme theme);

}  // namespace quillora::ui
