#pragma once
// Synthetic photographs of a writing-grid sheet: the page drawn at a chosen
// resolution on a grey ground, optionally warped, turned by quarter turns and
// with ink laid into cells.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "core/grid/sheet.h"
#include "core/scan/scan_image.h"

namespace quillora::grid_test {

struct SheetPicture {
  double px_per_mm = 5;
  double margin_mm = 12;        // ground visible around the page
  std::uint8_t ground = 90;     // the table under the sheet
  std::uint8_t strip_ink = 0;   // grey of the code bars
  double page_w = 210, page_h = 297;
  double skew = 0;              // projective warp: the page's bottom grows by this fraction
  unsigned quarter_turns = 0;   // clockwise
  bool draw_strip = true;
  std::vector<SheetBox> squares = {{10, 10, 17, 17}, {193, 10, 200, 17}, {10, 280, 17, 287}, {193, 280, 200, 287}};
  unsigned specks = 0;           // single dark pixels strewn over the picture
  // Extra ink: true where the sheet point (mm) is inked.
  std::function<bool(double, double)> ink;
};

inline bool inside(const SheetBox& b, double x, double y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }

inline GreyScan draw_sheet(const WritingGridSheet& sheet, const SheetPicture& p) {
  const double wmm = p.page_w + 2 * p.margin_mm, hmm = p.page_h + 2 * p.margin_mm;
  const auto w = std::uint32_t(std::lround(wmm * p.px_per_mm)), h = std::uint32_t(std::lround(hmm * p.px_per_mm));
  const std::vector<SheetBox> bars = code_strip_bars(sheet);
  std::vector<std::uint8_t> px(size_t(w) * h, p.ground);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      double my = (y + 0.5) / p.px_per_mm - p.margin_mm;
      double mx = (x + 0.5) / p.px_per_mm - p.margin_mm;
      // Undo a keystone: rows lower on the picture are wider.
      const double grow = 1 + p.skew * (my / p.page_h);
      mx = (mx - p.page_w / 2) / grow + p.page_w / 2;
      if (mx < 0 || my < 0 || mx >= p.page_w || my >= p.page_h) continue;
      std::uint8_t v = 250;
      for (const SheetBox& s : p.squares)
        if (inside(s, mx, my)) v = 10;
      if (p.draw_strip)
        for (const SheetBox& b : bars)
          if (inside(b, mx, my)) v = p.strip_ink;
      if (p.ink && p.ink(mx, my)) v = 20;
      px[size_t(y) * w + x] = v;
    }
  std::mt19937 random(11);
  for (unsigned k = 0; k < p.specks; ++k) px[random() % px.size()] = 40;
  GreyScan out;
  out.width = w;
  out.height = h;
  out.pixels = std::move(px);
  for (unsigned t = 0; t < p.quarter_turns % 4; ++t) {
    GreyScan turned;
    turned.width = out.height;
    turned.height = out.width;
    turned.pixels.resize(out.pixels.size());
    for (std::uint32_t y = 0; y < out.height; ++y)
      for (std::uint32_t x = 0; x < out.width; ++x)
        turned.pixels[size_t(x) * turned.width + (out.height - 1 - y)] = out.pixels[size_t(y) * out.width + x];
    out = std::move(turned);
  }
  return out;
}

// Ink of a filled sheet for the application's tests: a bar written in cell 0
// (A) and a ring in cell 30 (e), in sheet millimetres.
inline std::function<bool(double, double)> bar_and_ring_ink(const WritingGridSheet& s) {
  return [&s](double x, double y) {
    const GridCell& a = s.cells[0];
    if (x >= a.ix0 + 6 && x < a.ix0 + 7.2 && y >= a.iy0 + 2 && y < a.iy0 + 10) return true;
    const GridCell& e = s.cells[30];
    const double d = std::hypot(x - (e.ix0 + 8), y - (e.iy0 + 7));
    return d >= 2.5 && d < 3.7;
  };
}

// The picture as a PNG file's bytes.
inline std::vector<std::uint8_t> sheet_png(const GreyScan& image) {
  GreyImage grey{image.width, image.height, image.pixels};
  auto png = encode_grey_png(grey);
  return png ? *png : std::vector<std::uint8_t>{};
}

}  // namespace quillora::grid_test
