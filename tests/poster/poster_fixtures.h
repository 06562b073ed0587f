#pragma once
// Small posters, a font whose glyphs are known boxes, and readers of the
// writers' output (PDF objects and streams, PNG pixels) for the poster tests.
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/poster/text_frame_layout.h"
#include "core/scan/scan_image.h"

namespace quillora::poster_test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// One glyph per byte, its id the byte: spaces 250 units wide and empty, other
// bytes 500 wide and drawn as a 400 × 700 box; 1000 units per em.
inline ShapingFont box_font() {
  ShapingFont font = glyphless_font();
  font.shape_run = [](std::string_view text, const std::vector<FeatureSetting>&, const std::vector<AxisSetting>&) {
    std::vector<ShapedGlyph> glyphs;
    for (std::size_t i = 0; i < text.size(); ++i)
      glyphs.push_back({std::uint8_t(text[i]), std::uint32_t(i), text[i] == ' ' ? 250.0 : 500.0, 0, 0});
    return glyphs;
  };
  font.glyph_path = [](std::uint32_t id, const std::vector<AxisSetting>&) {
    Path p;
    if (id == ' ') return p;
    p.move_to({50, 0});
    p.line_to({450, 0});
    p.line_to({450, 700});
    p.line_to({50, 700});
    p.close();
    return p;
  };
  return font;
}

inline ShapeItem rect_shape(double x, double y, double w, double h) {
  ShapeItem s;
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  return s;
}

// A grey PNG of the given pixels, width × height.
inline std::vector<std::uint8_t> grey_png(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
  return encode_grey_png(GreyImage{width, height, std::move(pixels)}).value();
}

struct Rgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // 4 bytes a pixel
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return &pixels[(y * width + x) * 4]; }
};

inline std::optional<Rgba> read_png(const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  Rgba out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return std::nullopt;
  return out;
}

inline std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The body of object n ("n 0 obj\n" … "\nendobj"), or empty.
inline std::string pdf_object(const std::string& pdf, int n) {
  const std::string head = "\n" + std::to_string(n) + " 0 obj\n";
  const auto at = pdf.find(head);
  if (at == std::string::npos) return {};
  const auto begin = at + head.size();
  return pdf.substr(begin, pdf.find("\nendobj\n", begin) - begin);
}

// The inflated stream of an object's body.
inline std::string pdf_stream(const std::string& body) {
  const auto begin = body.find("stream\n");
  const auto end = body.rfind("\nendstream");
  if (begin == std::string::npos || end == std::string::npos) return {};
  const std::string packed = body.substr(begin + 7, end - begin - 7);
  std::string out(1 << 24, '\0');
  uLongf size = out.size();
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                 packed.size()) != Z_OK)
    return "(bad stream)";
  out.resize(size);
  return out;
}

}  // namespace quillora::poster_test
