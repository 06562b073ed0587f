#pragma once
// Small specimens for the specimen tests: marks made from boxes, and a line
// of capitals drawn by FreeType in DejaVu Sans written as a PNG file.
#include <filesystem>
#include <string>
#include <vector>

#include "../support/rendered_page.h"
#include "platform/files.h"
#include "core/scan/ink_mark.h"
#include "core/scan/scan_image.h"

namespace quillora::specimen_test {

// A mark filling its box with ink.
inline InkMark box_mark(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  InkMark m;
  m.x0 = x0;
  m.y0 = y0;
  m.x1 = x1;
  m.y1 = y1;
  m.mask.assign(std::size_t(x1 - x0) * (y1 - y0), 1);
  m.area = (x1 - x0) * (y1 - y0);
  return m;
}

// A mark drawn as a ring, a box outline `stroke` pixels thick: a letter, as
// far as its stroke width goes.
inline InkMark ring_mark(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint32_t stroke) {
  InkMark m = box_mark(x0, y0, x1, y1);
  m.area = 0;
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x) {
      const bool inside = x >= x0 + stroke && x + stroke < x1 && y >= y0 + stroke && y + stroke < y1;
      m.mask[std::size_t(y - y0) * (x1 - x0) + (x - x0)] = inside ? 0 : 1;
      m.area += inside ? 0 : 1;
    }
  return m;
}

// One line of text in DejaVu Sans at 48 pt, 150 dpi, on a white page.
inline GreyScan capitals_scan(const std::string& text = "HAMBUR") {
  using namespace testing_pages;
  RenderedPage page = blank_page(900, 220);
  PageDrawer drawer(kDejaVuSans, 48, 150);
  drawer.draw(page, {text}, 40, 40);
  return page.scan;
}

inline bool write_scan_png(const GreyScan& scan, const std::filesystem::path& path) {
  auto png = encode_grey_png(GreyImage{scan.width, scan.height, scan.pixels});
  if (!png) return false;
  return bool(write_file_safely(path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size())));
}

}  // namespace quillora::specimen_test
