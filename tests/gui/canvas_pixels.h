#pragma once
// Pixel probes of a window screenshot: how many pixels of the canvas (below
// the bar and the rulers, right of the rail, left of the side panel) lie near
// a colour.
#include <cstdlib>
#include <filesystem>

#include "app/shell/png_image.h"
#include "app/theme/palette.h"
#include "platform/files.h"

namespace quillora {

inline std::size_t canvas_pixels_near(const std::filesystem::path& png, const ui::Rgba& c) {
  auto bytes = read_file(png);
  if (!bytes) return 0;
  auto img = decode_png_rgba8(*bytes);
  if (!img) return 0;
  std::size_t n = 0;
  for (int y = 140; y + 100 < img->height; ++y)
    for (int x = 70; x + 300 < img->width; ++x) {
      const uint8_t* p = img->rgba.data() + (std::size_t(y) * img->width + x) * 4;
      n += std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) < 24;
    }
  return n;
}

}  // namespace quillora
