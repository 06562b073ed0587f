#pragma once
// A page as a phone would photograph it: laid on a darker table, seen a
// little from the side (its far edge and one side shorter than their
// opposites by a few per cent), the camera turned by a fraction of a degree,
// lit from one corner with the light falling off across the page, a little
// out of focus if asked, grey noise, and saved as JPEG. The corners where the page lands in the photo
// are kept, to check what a reader finds.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "jpeg_file.h"
#include "core/scan/projective.h"
#include "core/scan/scan_image.h"

namespace quillora::testing_pages {

struct PhotoSettings {
  double keystone = 0.03;      // the top edge this share shorter than the bottom one
  double lean = 0.02;          // the right side this share shorter than the left one
  double turn_degrees = 0.7;   // the camera's turn, clockwise on the photo
  double falloff = 0.35;       // the light this share weaker at the far corner than at the top left
  double noise = 5;            // grey noise, standard deviation
  int jpeg_quality = 60;       // 0: the photo is kept as PNG
  double scale = 0.75;         // photo pixels per page pixel
  double margin = 0.06;        // table around the page, share of the page's size
  double curl = 0;             // the paper bowed up across its width by this share of its height at the middle
  int blur = 0;                // passes of a 3 × 3 mean over the picture, as a lens a little out of focus
  double paper = 238, ink = 32, table = 85;  // grey levels under full light
  unsigned seed = 7;
};

struct Photo {
  std::vector<std::uint8_t> file;
  GreyImage image;                             // the photo before it was saved
  std::array<std::array<double, 2>, 4> corners;  // top left, top right, bottom left, bottom right of the page
};

inline Photo photograph_page(const GreyScan& page, const PhotoSettings& s = {}) {
  const double pw = page.width * s.scale, ph = page.height * s.scale;
  const auto w = std::uint32_t(std::lround(pw * (1 + 2 * s.margin))), h = std::uint32_t(std::lround(ph * (1 + 2 * s.margin)));
  const double cx = w / 2.0, cy = h / 2.0;
  const double kx = s.keystone * pw / 2, ly = s.lean * ph / 2;
  std::array<std::array<double, 2>, 4> corners = {{{cx - pw / 2 + kx, cy - ph / 2},
                                                   {cx + pw / 2 - kx, cy - ph / 2 + ly},
                                                   {cx - pw / 2, cy + ph / 2},
                                                   {cx + pw / 2, cy + ph / 2 - ly}}};
  const double a = s.turn_degrees * 3.14159265358979323846 / 180, c = std::cos(a), sn = std::sin(a);
  for (auto& p : corners) {
    const double dx = p[0] - cx, dy = p[1] - cy;
    p = {cx + c * dx - sn * dy, cy + sn * dx + c * dy};
  }
  const double right = page.width - 1.0, bottom = page.height - 1.0;
  const std::array<std::array<double, 2>, 4> page_corners = {{{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}};
  const auto to_page = solve_homography(corners, page_corners);
  Photo photo{{}, GreyImage{w, h, std::vector<std::uint8_t>(std::size_t(w) * h)}, corners};
  std::mt19937 rng(s.seed);
  std::normal_distribution<double> noise(0, s.noise);
  const double diagonal = std::hypot(double(w), double(h));
  std::vector<double> seen(std::size_t(w) * h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // Four samples a pixel, as the camera's sensor takes in its whole area.
      double sum = 0;
      for (int k = 0; k < 4; ++k) {
        auto q = map_projective(*to_page, x - 0.25 + 0.5 * (k % 2), y - 0.25 + 0.5 * (k / 2));
        // A bowed sheet shows its rows higher towards its middle.
        if (s.curl != 0 && q[0] >= 0 && q[0] <= right) q[1] += s.curl * bottom * std::sin(3.14159265358979323846 * q[0] / right);
        const bool on_page = q[0] >= 0 && q[1] >= 0 && q[0] <= right && q[1] <= bottom;
        sum += on_page ? s.ink + (s.paper - s.ink) * sample_grey(page, std::min(q[0], right - 1e-6),
                                                                  std::min(q[1], bottom - 1e-6)) / 255
                       : s.table;
      }
      const double light = 1 - s.falloff * std::hypot(double(x), double(y)) / diagonal;
      seen[std::size_t(y) * w + x] = sum / 4 * light;
    }
  for (int pass = 0; pass < s.blur; ++pass) {
    std::vector<double> out(seen.size());
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        double sum = 0;
        int n = 0;
        for (std::uint32_t v = y ? y - 1 : 0; v <= std::min(y + 1, h - 1); ++v)
          for (std::uint32_t u = x ? x - 1 : 0; u <= std::min(x + 1, w - 1); ++u) sum += seen[std::size_t(v) * w + u], ++n;
        out[std::size_t(y) * w + x] = sum / n;
      }
    seen = std::move(out);
  }
  for (std::size_t i = 0; i < seen.size(); ++i)
    photo.image.pixels[i] = std::uint8_t(std::clamp(std::lround(seen[i] + noise(rng)), 0L, 255L));
  if (s.jpeg_quality > 0) {
    photo.file = jpeg_of(photo.image, false, s.jpeg_quality);
  } else if (auto png = encode_grey_png(photo.image)) {
    photo.file = std::move(png).value();
  }
  return photo;
}

}  // namespace quillora::testing_pages
