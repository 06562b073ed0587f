/*
 * Serialises a poster into one SVG string in painting order, so later elements cover earlier ones:
 * background rectangle, pictures, paint list paths, then the optional guides. The page size is
 * made writable first, and the rest of the document is built from that copy. The transparent
 * variant builds the full document and then cuts out the background line, which works because both
 * functions get that line from the same helper.
 */
#include "core/poster/svg_writer.h"

#include <fmt/format.h>

#include "core/common/base64.h"
#include "core/poster/paint_list.h"
#include "core/poster/writer_support.h"

namespace quillora {

namespace {

std::string hex_color(const Rgb& c) { return fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b); }

// The result must depend on the poster alone: poster_svg_without_background builds it a second
// time and looks for an exact match.
std::string background_line(const Poster& poster) {
  return "<rect width=\"" + fixed3(poster.width) + "\" height=\"" + fixed3(poster.height) + "\" fill=\"" +
         hex_color(poster.background) + "\"/>\n";
}

}  // namespace

std::string svg_path_data(const Path& path) {
  std::string d;
  const auto pt = [&](Point p) {
    append_fixed3(d, p.x);
    d += ' ';
    append_fixed3(d, p.y);
  };
  for (const PathElement& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move: d += 'M'; pt(e.p1); break;
      case PathVerb::Line: d += 'L'; pt(e.p1); break;
      case PathVerb::Quad:
        d += 'Q';
        pt(e.p1);
        d += ' ';
        pt(e.p2);
        break;
      case PathVerb::Cubic:
        d += 'C';
        pt(e.p1);
        d += ' ';
        pt(e.p2);
        d += ' ';
        pt(e.p3);
        break;
      case PathVerb::Close: d += 'Z'; break;
    }
  }
  return d;
}

std::string poster_to_svg(const Poster& source, const ShapingFont& font, const PosterExportOptions& options) {
  const Poster poster = writable_poster(source);
  // The viewBox repeats the millimetre size, so one user unit is one millimetre and page
  // coordinates are written below without conversion.
  const std::string w = shortest_decimal(poster.width);
  const std::string h = shortest_decimal(poster.height);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
                    w + "mm\" height=\"" + h + "mm\" viewBox=\"0 0 " + w + " " + h + "\">\n";
  svg += background_line(poster);
  for (const ImageItem& image : poster.images) {
    if (!picture_is_drawable(image)) continue;
    svg += "<image x=\"" + fixed3(image.x) + "\" y=\"" + fixed3(image.y) + "\" width=\"" + fixed3(image.w) +
           "\" height=\"" + fixed3(image.h) + "\" opacity=\"" + fixed3(picture_opacity(image)) +
           "\" preserveAspectRatio=\"none\" href=\"data:image/png;base64," + base64_encode(image.png) + "\"/>\n";
  }
  for (const PaintPath& entry : poster_paint_list(poster, font)) {
    // A missing fill is spelled out as none, because SVG paints a path black when the attribute is
    // absent.
    svg += "<path d=\"" + svg_path_data(entry.path) + "\" fill=\"" + (entry.fill ? hex_color(*entry.fill) : "none") +
           "\" fill-rule=\"nonzero\"";
    if (entry.stroke)
      svg += " stroke=\"" + hex_color(*entry.stroke) + "\" stroke-width=\"" + fixed3(entry.stroke_width) +
             "\" stroke-linecap=\"round\"";
    svg += "/>\n";
  }
  if (options.proof_guides)
    svg += "<path d=\"" + svg_path_data(poster_guide_lines(poster)) + "\" fill=\"none\" stroke=\"" +
           hex_color(kProofGuideColor) + "\" stroke-width=\"0.1\"/>\n";
  svg += "</svg>\n";
  return svg;
}

std::string poster_svg_without_background(const Poster& poster, const ShapingFont& font,
                                          const PosterExportOptions& options) {
  std::string svg = poster_to_svg(poster, font, options);
  // The page size has to be clamped here as in poster_to_svg. A width of 0.5 is written there as
  // 1.000, so a line built from the raw poster would say 0.500, match nothing and leave the
  // background in.
  const std::string line = background_line(writable_poster(poster));
  if (auto at = svg.find(line); at != std::string::npos) svg.erase(at, line.size());
  return svg;
}

}  // namespace quillora
