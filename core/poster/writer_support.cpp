/*
 * Spells doubles through std::to_chars, which ignores the locale, and screens the values the
 * writers receive. Page lengths, bleeds and opacities are forced into range, while paths and
 * pictures only get a yes or no that the caller must act on.
 */
#include "core/poster/writer_support.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillora {

void append_fixed3(std::string& out, double value) {
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  out.append(buffer, r.ptr);
}

std::string fixed3(double value) {
  std::string out;
  append_fixed3(out, value);
  return out;
}

std::string shortest_decimal(double value) {
  // In fixed notation the longest doubles, the tiniest ones, need some 330 characters, so the
  // buffer suffices and the error code is not consulted.
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, r.ptr);
}

namespace {

bool writable(double v) { return std::abs(v) <= kMaxWritableMm; }  // false for NaN

}  // namespace

double writable_page_length(double value) {
  // std::clamp would hand a NaN back unchanged, so it is caught first.
  if (std::isnan(value)) return 1;
  return std::clamp(value, 1.0, 20000.0);
}

bool path_is_writable(const Path& path) {
  for (const PathElement& e : path.elements)
    for (int i = 0; i < verb_point_count(e.verb); ++i)
      if (!writable(e.pt(i).x) || !writable(e.pt(i).y)) return false;
  return true;
}

Poster writable_poster(const Poster& poster) {
  Poster out = poster;
  out.width = writable_page_length(poster.width);
  out.height = writable_page_length(poster.height);
  return out;
}

double writable_bleed(double bleed) { return bleed > 0 ? std::min(bleed, 20000.0) : 0; }

bool picture_is_drawable(const ImageItem& image) {
  return !image.png.empty() && writable(image.x) && writable(image.y) && writable(image.w) && writable(image.h) &&
         image.w > 0 && image.h > 0;
}

double picture_opacity(const ImageItem& image) {
  // Both comparisons below are false for NaN, which would then be returned as it is.
  if (std::isnan(image.opacity)) return 1;
  return image.opacity < 0 ? 0 : image.opacity > 1 ? 1 : image.opacity;
}

}  // namespace quillora
