/*
 * Renders a poster onto a canvas of floats, then rounds it to bytes. Both renderers follow the
 * same path: check the size, allocate, draw the pictures, then paint the paint list through
 * coverage masks. The transparent one keeps four channels with premultiplied alpha and divides it
 * out at the end; the export starts from the background colour and needs three. Lengths stay in
 * page millimetres until p, the pixels per millimetre, scales them, and the bleed enters as an
 * offset. Masks are clipped to the canvas when made, and the blending relies on that.
 */
#include "core/poster/png_output.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "core/common/text.h"
#include "core/outline/path.h"
#include "core/outline/stroke.h"
#include "core/poster/paint_list.h"
#include "core/outline/rasterize.h"
#include "core/poster/writer_support.h"
#include "core/scan/scan_image.h"

namespace quillora {

namespace {

// Both wordings take the width and then the height, already formatted as text.
constexpr TextPair kTooLarge{"image trop grande\u00a0: {} × {} px (au plus 200 Mpx)",
                             "image too large: {} × {} px (at most 200 Mpx)"};

// A coverage mask over the pixel box of one path: w × h values whose first
// one is pixel (c0, r0) of the canvas.
struct BoxMask {
  std::size_t c0 = 0, r0 = 0, w = 0, h = 0;
  std::vector<float> coverage;
};

// The pixel size of a page length, at least 1.
double pixel_length(double mm, double p) { return std::max(std::round(mm * p), 1.0); }

// The sizes are still doubles here, so the product cannot wrap. It has to run before they become
// std::size_t and the canvas is allocated. 20000 × 10000 is just accepted; a NaN fails the
// comparison and is refused.
Status check_canvas(double w, double h, Lang lang) {
  if (w * h <= kMaxPosterPixels) return {};
  return fail(fmt::format(fmt::runtime(kTooLarge.in(lang)), fmt::format("{:.0f}", w), fmt::format("{:.0f}", h)));
}

// Rasterises a path in page millimetres, shifted by `offset` mm on both axes,
// over its own pixel box only.
std::optional<BoxMask> rasterize_box(const Path& mm_path, double p, double offset, std::size_t width,
                                     std::size_t height, PosterRasterStats* stats) {
  // The offset is in millimetres, so it is scaled too: at 10 px/mm with an offset of 3, x = 20
  // lands on pixel 230.
  Path px = transformed_path(mm_path, Affine{p, 0, 0, p, offset * p, offset * p});
  const auto bounds = path_bounds(px);
  // Coordinates that are not finite must stop here, since the casts to std::size_t below are
  // undefined for NaN.
  if (!bounds || !geom::path_is_finite(px)) return std::nullopt;
  // Clamps before the cast, because a negative double has no valid std::size_t value.
  const auto clamp_to = [](double v, std::size_t limit) {
    return std::size_t(std::clamp(v, 0.0, double(limit)));
  };
  BoxMask mask;
  mask.c0 = clamp_to(std::floor(bounds->x_min), width);
  mask.r0 = clamp_to(std::floor(bounds->y_min), height);
  // The box is rounded outwards to whole pixels: bounds of 12.3 to 15.8 give columns 12 to 15, so
  // w is 4. A path wholly off the canvas leaves an empty box and no mask.
  const std::size_t c1 = clamp_to(std::ceil(bounds->x_max), width);
  const std::size_t r1 = clamp_to(std::ceil(bounds->y_max), height);
  if (c1 <= mask.c0 || r1 <= mask.r0) return std::nullopt;
  mask.w = c1 - mask.c0;
  mask.h = r1 - mask.r0;
  // Moves the box's first pixel to the origin, so the mask needs memory for the box and not for
  // the canvas. The cast comes before the minus sign, as negating an unsigned value would wrap.
  transform_path(px, translation(-double(mask.c0), -double(mask.r0)));
  mask.coverage = rasterize_path(px, 1.0, mask.w, mask.h);
  if (stats) stats->largest_mask_px = std::max(stats->largest_mask_px, mask.coverage.size());
  return mask;
}

// Turns a stroke into a shape that can be filled. It works before scaling, so the width is in page
// millimetres, and round caps and joins match those the PDF asks for.
Path stroke_outline(const Path& path, double width) {
  geom::StrokeStyle style;
  style.width = width;
  style.join = geom::StrokeJoin::Round;
  style.cap = geom::StrokeCap::Round;
  style.miter_limit = 4;
  style.tolerance = 0.01;
  return geom::stroke_pieces(path, style);
}

// Calls paint(mask, colour) for the fill and then the stroke of every entry.
template <class Paint>
void paint_entries(const std::vector<PaintPath>& list, double p, double offset, std::size_t width,
                   std::size_t height, PosterRasterStats* stats, Paint&& paint) {
  // List order is stacking order. A mask lives only as long as its paint call, so two are not held
  // at once.
  for (const PaintPath& entry : list) {
    if (entry.fill)
      if (auto mask = rasterize_box(entry.path, p, offset, width, height, stats)) paint(*mask, *entry.fill);
    if (entry.stroke)
      if (auto mask = rasterize_box(stroke_outline(entry.path, entry.stroke_width), p, offset, width, height, stats))
        paint(*mask, *entry.stroke);
  }
}

// Calls put(column, row, grey, alpha) for every canvas pixel a picture
// covers, its source pixel taken by nearest neighbour.
template <class Put>
void draw_pictures(const Poster& poster, double p, double offset, std::size_t width, std::size_t height, Put&& put) {
  for (const ImageItem& image : poster.images) {
    if (!picture_is_drawable(image)) continue;
    auto grey = decode_image(image.png, Lang::Fr);  // the message is not kept
    // An empty picture would give the clamps below an upper bound of -1, under their lower bound.
    if (!grey || grey->width == 0 || grey->height == 0) continue;
    const double alpha = picture_opacity(image);
    const double iw = grey->width, ih = grey->height;
    // The pixel range of a length, rounded outwards and cut to the canvas. At 2 px/mm, 1.2 to 3.1
    // mm gives pixels 2 up to but not including 7. A range off the canvas comes back with equal
    // ends, so its loop does not run.
    const auto span = [&](double from, double to, std::size_t limit) {
      const double lo = std::max(std::floor(from * p), 0.0);
      const double hi = std::min(std::ceil(to * p), double(limit));
      return std::pair<std::size_t, std::size_t>(std::size_t(lo), hi > lo ? std::size_t(hi) : std::size_t(lo));
    };
    const auto [c0, c1] = span(offset + image.x, offset + image.x + image.w, width);
    const auto [r0, r1] = span(offset + image.y, offset + image.y + image.h, height);
    for (std::size_t r = r0; r < r1; ++r) {
      // Takes the pixel's centre back to millimetres and then to a source row. At 2 px/mm, row 3
      // of a picture at y = 0, 10 mm high with 100 rows, is 1.75 mm down and reads row 17.
      const double sy = std::floor(((r + 0.5) / p - offset - image.y) / image.h * ih);
      // Outward rounding lets edge pixels have their centre just outside the picture; the clamp
      // gives them the nearest row.
      const std::size_t row = std::size_t(std::clamp(sy, 0.0, ih - 1));
      for (std::size_t c = c0; c < c1; ++c) {
        const double sx = std::floor(((c + 0.5) / p - offset - image.x) / image.w * iw);
        const std::size_t col = std::size_t(std::clamp(sx, 0.0, iw - 1));
        put(c, r, float(grey->pixels[row * grey->width + col]), float(alpha));
      }
    }
  }
}

// Lays the colour over n pixels of `channels` floats through their coverage;
// with 4 channels the last is the premultiplied alpha.
void blend_span(float* px, const float* cov, std::size_t n, int channels, const Rgb& colour) {
  const float rgb[3] = {float(colour.r), float(colour.g), float(colour.b)};
  for (std::size_t x = 0; x < n; ++x, px += channels) {
    // Written as a negation so that a NaN coverage is skipped as well.
    if (!(cov[x] > 0)) continue;
    const float v = std::min(cov[x], 1.0f);
    // Colour and alpha take the same weights, which keeps the colour premultiplied. Colour 200 at
    // half coverage on an empty pixel stores 100 with alpha 0.5, and dividing later gives 200
    // back.
    for (int k = 0; k < 3; ++k) px[k] = px[k] * (1 - v) + rgb[k] * v;
    if (channels == 4) px[3] = px[3] * (1 - v) + v;
  }
}

// blend_span over every row of a box mask.
void blend_box(std::vector<float>& canvas, std::size_t width, int channels, const BoxMask& m, const Rgb& colour) {
  // Indexes without a bounds check: the mask must come from rasterize_box with this same canvas
  // width and height.
  for (std::size_t y = 0; y < m.h; ++y)
    blend_span(&canvas[((m.r0 + y) * width + m.c0) * channels], &m.coverage[y * m.w], m.w, channels, colour);
}

// Clamped before the cast, since a double outside the byte's range would be undefined.
std::uint8_t byte_of(double v) { return std::uint8_t(std::clamp(std::round(v), 0.0, 255.0)); }

}  // namespace

Result<PosterImage> render_poster_image(const Poster& source, const ShapingFont& font, double dpi, Lang lang) {
  const Poster poster = writable_poster(source);
  // Pixels per millimetre. At 300 dpi it is about 11.811, so a 210 × 297 mm page becomes 2480 ×
  // 3508 pixels.
  const double p = dpi / 25.4;
  const double wd = pixel_length(poster.width, p), hd = pixel_length(poster.height, p);
  if (auto ok = check_canvas(wd, hd, lang); !ok) return fail(ok.error());
  const std::size_t width = std::size_t(wd), height = std::size_t(hd);
  // All zeros is fully transparent in premultiplied form.
  std::vector<float> canvas(width * height * 4, 0.0f);
  draw_pictures(poster, p, 0, width, height, [&](std::size_t c, std::size_t r, float grey, float a) {
    float* px = &canvas[(r * width + c) * 4];
    for (int k = 0; k < 3; ++k) px[k] = px[k] * (1 - a) + grey * a;
    px[3] = px[3] * (1 - a) + a;
  });
  paint_entries(poster_paint_list(poster, font), p, 0, width, height, nullptr,
                [&](const BoxMask& m, const Rgb& colour) { blend_box(canvas, width, 4, m, colour); });
  PosterImage image;
  image.width = std::uint32_t(width);
  image.height = std::uint32_t(height);
  image.rgba.resize(width * height * 4);
  for (std::size_t i = 0; i < width * height; ++i) {
    const float* px = &canvas[i * 4];
    // Divides the alpha out again. Below the threshold the pixel is written with zero colour,
    // which avoids a division by zero.
    const double inverse = px[3] > 0.000001 ? 1.0 / px[3] : 0.0;
    for (int k = 0; k < 3; ++k) image.rgba[i * 4 + k] = byte_of(px[k] * inverse);
    image.rgba[i * 4 + 3] = byte_of(px[3] * 255.0);
  }
  return image;
}

Result<std::vector<std::uint8_t>> poster_png(const Poster& poster, const ShapingFont& font, double dpi, Lang lang) {
  auto image = render_poster_image(poster, font, dpi, lang);
  if (!image) return fail(image.error());
  return encode_rgba_png(image->width, image->height, image->rgba);
}

Result<std::vector<std::uint8_t>> export_poster_png(const Poster& source, const ShapingFont& font, double dpi,
                                                    const PosterExportOptions& options, Lang lang, PosterRasterStats* stats) {
  const Poster poster = writable_poster(source);
  const double p = dpi / 25.4;
  const double b = writable_bleed(options.bleed);
  const double W = poster.width, H = poster.height;
  // The bleed is added before rounding, so the sheet is rounded once as a whole and not page and
  // bleed apart.
  const double wd = pixel_length(W + 2 * b, p), hd = pixel_length(H + 2 * b, p);
  if (auto ok = check_canvas(wd, hd, lang); !ok) return fail(ok.error());
  const std::size_t width = std::size_t(wd), height = std::size_t(hd);
  const Rgb bg = poster.background;
  std::vector<float> canvas(width * height * 3);
  // The canvas is opaque from the start, so no alpha has to be tracked.
  for (std::size_t i = 0; i < width * height; ++i) {
    canvas[i * 3] = bg.r;
    canvas[i * 3 + 1] = bg.g;
    canvas[i * 3 + 2] = bg.b;
  }
  draw_pictures(poster, p, b, width, height, [&](std::size_t c, std::size_t r, float grey, float a) {
    float* px = &canvas[(r * width + c) * 3];
    for (int k = 0; k < 3; ++k) px[k] = px[k] * (1 - a) + grey * a;
  });
  const auto paint = [&](const BoxMask& m, const Rgb& colour) { blend_box(canvas, width, 3, m, colour); };
  paint_entries(poster_paint_list(poster, font), p, b, width, height, stats, paint);
  if (options.proof_guides) {
    // Guides pass through the same painter as an entry with no fill and a 0.1 mm stroke. They come
    // after the poster's own items and so lie on top.
    const PaintPath guides{poster_guide_lines(poster), std::nullopt, kProofGuideColor, 0.1};
    paint_entries({guides}, p, b, width, height, stats, paint);
  }
  if (options.crop_marks && b > 0) {
    Path marks;
    const auto mark = [&](double x1, double y1, double x2, double y2) {
      marks.move_to({x1, y1});
      marks.line_to({x2, y2});
    };
    // In sheet millimetres; the paint below shifts by the bleed, so take it off here.
    for (const auto& [cx, cy, dx, dy] : {std::array<double, 4>{b, b, -1, -1}, std::array<double, 4>{W + b, b, 1, -1},
                                         std::array<double, 4>{b, H + b, -1, 1}, std::array<double, 4>{W + b, H + b, 1, 1}}) {
      // Marks run from 1 mm to 4 mm outside the corner; y points down here, so the top corners
      // have dy = -1. With a 3 mm bleed, the top left mark spans sheet x from 2 to -1, and the
      // part below 0 is clipped.
      mark(cx + dx - b, cy - b, cx + 4 * dx - b, cy - b);
      mark(cx - b, cy + dy - b, cx - b, cy + 4 * dy - b);
    }
    paint_entries({PaintPath{marks, std::nullopt, Rgb{0, 0, 0}, 0.1}}, p, b, width, height, stats, paint);
  }
  std::vector<std::uint8_t> rgb(width * height * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = byte_of(canvas[i]);
  return encode_rgb_png(std::uint32_t(width), std::uint32_t(height), rgb);
}

}  // namespace quillora
