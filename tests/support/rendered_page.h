#pragma once
// Test pages for the scan readers: FreeType draws lines of text of an
// installed font at a size and resolution into a grey scan, and each drawn
// character keeps its box and its clean coverage bitmap. The page can then be
// rotated, blurred, and given seeded grey noise and specks, as a photograph
// would be. Shared by the scan tests and the scan benchmark.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/scan/scan_image.h"
#include "core/unicode/unicode.h"

namespace quillora::testing_pages {

// One drawn character: its code point, the box of its ink (coverage of at
// least half) on the page, the line of text it belongs to and its glyph's
// coverage bitmap placed at (left, top).
struct DrawnChar {
  char32_t ch = 0;
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint32_t line = 0;
  std::int64_t left = 0, top = 0;
  std::uint32_t width = 0, rows = 0;
  std::vector<std::uint8_t> coverage;  // width × rows, 255 full ink
  unsigned glyph_index = 0;
};

struct RenderedPage {
  GreyScan scan;
  std::vector<DrawnChar> chars;
};

inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kInterVariable = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
inline const char* kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

inline bool font_present(const char* path) { return std::filesystem::exists(path); }

class PageDrawer {
 public:
  PageDrawer(const char* font_path, double points, double dpi) {
    FT_Init_FreeType(&lib_);
    if (lib_ && FT_New_Face(lib_, font_path, 0, &face_) == 0) {
      ppem_ = points * dpi / 72.0;
      FT_Set_Pixel_Sizes(face_, 0, FT_UInt(std::lround(ppem_)));
    }
  }
  ~PageDrawer() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  PageDrawer(const PageDrawer&) = delete;
  PageDrawer& operator=(const PageDrawer&) = delete;

  bool ok() const { return face_ != nullptr; }
  double ppem() const { return ppem_; }
  FT_Face face() const { return face_; }

  // Draws the lines of text from (x, y_top) down, one line every `leading`
  // em; characters that come out of the page are cut. `first_line` numbers
  // the lines in the records.
  void draw(RenderedPage& page, const std::vector<std::string>& lines, std::int64_t x, std::int64_t y_top,
            double leading = 1.5, std::uint32_t first_line = 0) const {
    if (!face_) return;
    const double ascent = double(face_->size->metrics.ascender) / 64.0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      double pen = double(x);
      const double baseline = double(y_top) + ascent + double(l) * leading * ppem_;
      for (char32_t c : unicode::utf8_to_utf32(lines[l])) {
        if (FT_Load_Char(face_, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face_->glyph;
        DrawnChar d;
        d.ch = c;
        d.line = first_line + std::uint32_t(l);
        d.glyph_index = FT_Get_Char_Index(face_, c);
        d.left = std::int64_t(std::lround(pen)) + g->bitmap_left;
        d.top = std::int64_t(std::lround(baseline)) - g->bitmap_top;
        d.width = g->bitmap.width;
        d.rows = g->bitmap.rows;
        d.coverage.resize(std::size_t(d.width) * d.rows);
        for (std::uint32_t r = 0; r < d.rows; ++r)
          for (std::uint32_t k = 0; k < d.width; ++k)
            d.coverage[std::size_t(r) * d.width + k] = g->bitmap.buffer[std::ptrdiff_t(r) * g->bitmap.pitch + k];
        pen += double(g->advance.x) / 64.0;
        if (!unicode::is_white_space(c) && stamp(page.scan, d)) page.chars.push_back(std::move(d));
      }
    }
  }

 private:
  // Darkens the page under the glyph; false when it left no ink on the page.
  static bool stamp(GreyScan& scan, DrawnChar& d) {
    std::int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (std::uint32_t r = 0; r < d.rows; ++r)
      for (std::uint32_t k = 0; k < d.width; ++k) {
        const std::int64_t x = d.left + k, y = d.top + r;
        if (x < 0 || y < 0 || x >= scan.width || y >= scan.height) continue;
        const std::uint8_t cover = d.coverage[std::size_t(r) * d.width + k];
        std::uint8_t& p = scan.pixels[std::size_t(y) * scan.width + std::size_t(x)];
        p = std::min<std::uint8_t>(p, std::uint8_t(255 - cover));
        if (cover >= 128) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
      }
    if (x1 < x0) return false;
    d.x0 = std::uint32_t(x0), d.y0 = std::uint32_t(y0), d.x1 = std::uint32_t(x1), d.y1 = std::uint32_t(y1);
    return true;
  }

  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  double ppem_ = 0;
};

inline RenderedPage blank_page(std::uint32_t width, std::uint32_t height) {
  return {GreyScan{std::vector<std::uint8_t>(std::size_t(width) * height, 255), width, height, false}, {}};
}

// Rotates the page by `degrees` (clockwise on the page) about its centre,
// bilinearly, with white coming in at the corners; the characters' boxes
// follow their centres.
inline void rotate_page(RenderedPage& page, double degrees) {
  GreyScan& s = page.scan;
  const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), sn = std::sin(a);
  const double cx = s.width / 2.0, cy = s.height / 2.0;
  std::vector<std::uint8_t> out(s.pixels.size(), 255);
  auto at = [&](std::int64_t x, std::int64_t y) -> double {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 255;
    return s.pixels[std::size_t(y) * s.width + std::size_t(x)];
  };
  for (std::uint32_t y = 0; y < s.height; ++y)
    for (std::uint32_t x = 0; x < s.width; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double sx = c * dx + sn * dy + cx - 0.5, sy = -sn * dx + c * dy + cy - 0.5;
      const double fx = std::floor(sx), fy = std::floor(sy), tx = sx - fx, ty = sy - fy;
      const auto ix = std::int64_t(fx), iy = std::int64_t(fy);
      const double v = (1 - ty) * ((1 - tx) * at(ix, iy) + tx * at(ix + 1, iy)) +
                       ty * ((1 - tx) * at(ix, iy + 1) + tx * at(ix + 1, iy + 1));
      out[std::size_t(y) * s.width + x] = std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
    }
  s.pixels = std::move(out);
  for (DrawnChar& d : page.chars) {
    const double mx = (d.x0 + d.x1) / 2.0 - cx, my = (d.y0 + d.y1) / 2.0 - cy;
    const double nx = c * mx - sn * my + cx, ny = sn * mx + c * my + cy;
    const double hw = (d.x1 - d.x0) / 2.0, hh = (d.y1 - d.y0) / 2.0;
    d.x0 = std::uint32_t(std::max(0.0, nx - hw)), d.x1 = std::uint32_t(nx + hw);
    d.y0 = std::uint32_t(std::max(0.0, ny - hh)), d.y1 = std::uint32_t(ny + hh);
  }
}

// Each pixel the mean of its 3 × 3 square inside the page.
inline void blur_page(GreyScan& s) {
  std::vector<std::uint8_t> out(s.pixels.size());
  for (std::int64_t y = 0; y < s.height; ++y)
    for (std::int64_t x = 0; x < s.width; ++x) {
      int sum = 0, n = 0;
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
          const std::int64_t u = x + dx, v = y + dy;
          if (u < 0 || v < 0 || u >= s.width || v >= s.height) continue;
          sum += s.pixels[std::size_t(v) * s.width + std::size_t(u)];
          ++n;
        }
      out[std::size_t(y) * s.width + std::size_t(x)] = std::uint8_t((sum + n / 2) / n);
    }
  s.pixels = std::move(out);
}

// Gaussian grey noise of standard deviation `sigma`, seeded.
inline void add_grey_noise(GreyScan& s, double sigma, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, sigma);
  for (std::uint8_t& p : s.pixels) p = std::uint8_t(std::clamp(std::lround(p + noise(rng)), 0L, 255L));
}

// `count` black specks of 1 × 1 to 2 × 2 pixels at seeded places.
inline void add_specks(GreyScan& s, int count, unsigned seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t x = rng() % (s.width - 2), y = rng() % (s.height - 2), side = 1 + rng() % 2;
    for (std::uint32_t dy = 0; dy < side; ++dy)
      for (std::uint32_t dx = 0; dx < side; ++dx) s.pixels[std::size_t(y + dy) * s.width + x + dx] = 0;
  }
}

// Salt noise: a share of the pixels, chosen by the seed, turned black.
inline void add_salt(GreyScan& s, double share, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  for (std::uint8_t& p : s.pixels)
    if (u(rng) < share) p = 0;
}

}  // namespace quillora::testing_pages
