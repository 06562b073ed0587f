/*
 * Builds the PDF in two stages: posters_to_pdf first collects numbered object bodies in
 * PdfObjects, then writes them out with a cross-reference table of byte offsets. Objects 1 and 2
 * are the catalog and the page tree. Each poster then adds its page, its content stream and its
 * pictures in that order, and the info object comes last. References are plain numbers worked out
 * before the objects exist, so the order of the add calls must match them. Geometry stays in page
 * millimetres until to_pdf or kPointsPerMm converts it.
 */
#include "core/poster/pdf_writer.h"

#include <cmath>

#include <fmt/format.h>
#include <zlib.h>

#include "core/poster/paint_list.h"
#include "core/poster/writer_support.h"
#include "core/scan/scan_image.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

// 72 / 25.4, so 10 mm come to about 28.346 points.
constexpr double kPointsPerMm = 2.834645669291339;

// compressBound gives the worst-case size, so the buffer fits whatever the data; compress2 then
// sets size to the bytes really written. On failure the result is empty.
std::string deflated(const std::string& data) {
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                uLong(data.size()), 6) != Z_OK)
    size = 0;  // only a lack of memory fails here
  out.resize(size);
  return out;
}

// PDF colour operands run from 0 to 1, hence the division: 255 becomes 1. The operator (rg for
// fill, RG for stroke) is left to the caller.
void append_color(std::string& out, const Rgb& c) {
  append_fixed3(out, c.r / 255.0);
  out += ' ';
  append_fixed3(out, c.g / 255.0);
  out += ' ';
  append_fixed3(out, c.b / 255.0);
}

void append_xy(std::string& out, double x, double y) {
  append_fixed3(out, x);
  out += ' ';
  append_fixed3(out, y);
}

// Flips y and moves the origin to the sheet's lower left corner. With a 3 mm bleed and a height of
// 297, the page corner (0, 0) lands 3 mm from the left and 300 mm up, about (8.504, 850.394)
// points.
Point to_pdf(const PdfPageTransform& page, Point p) {
  return {(p.x + page.bleed) * kPointsPerMm, (page.bleed + page.height - p.y) * kPointsPerMm};
}

struct PdfObjects {
  std::vector<std::string> bodies;  // object i + 1
  // The size after the push is the new object's number, since PDF numbering starts at 1.
  std::size_t add(std::string body) {
    bodies.push_back(std::move(body));
    return bodies.size();
  }
};

// The dictionary text around the compressed length, then the stream itself.
std::string stream_object(const std::string& before_length, const std::string& after_length, const std::string& data) {
  // Compression comes first because the dictionary ahead of the data states the compressed length.
  // The line break before endstream is not counted in it.
  const std::string packed = deflated(data);
  return before_length + std::to_string(packed.size()) + after_length + " >>\nstream\n" + packed + "\nendstream";
}

// The picture composited over the page colour as RGB rows; none when it does not decode.
std::optional<std::pair<GreyImage, std::string>> picture_pixels(const ImageItem& image, const Rgb& background) {
  auto grey = decode_image(image.png, Lang::Fr);  // the message is not kept
  if (!grey) return std::nullopt;
  // The opacity is baked into the samples, so the image object needs no soft mask. At opacity 0.5,
  // a black pixel over a white page gives 127.5, stored as 128.
  const double a = picture_opacity(image);
  const std::uint8_t bg[3] = {background.r, background.g, background.b};
  std::string rgb(grey->pixels.size() * 3, '\0');
  for (std::size_t i = 0; i < grey->pixels.size(); ++i)
    for (int c = 0; c < 3; ++c)
      rgb[i * 3 + c] = char(std::uint8_t(std::round((1 - a) * bg[c] + a * grey->pixels[i])));
  return std::pair{std::move(grey).value(), std::move(rgb)};
}

// Characters from U+10000 up become a surrogate pair: U+1F600 leaves v = 0xF600 and is written
// D83DDE00. The byte order mark is added by the caller.
std::string utf16_hex(std::string_view text) {
  std::string out;
  for (char32_t c : unicode::utf8_to_utf32(text)) {
    if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      out += fmt::format("{:04X}{:04X}", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
    } else {
      out += fmt::format("{:04X}", std::uint32_t(c));
    }
  }
  return out;
}

}  // namespace

void pdf_path_ops(std::string& content, const Path& path, const PdfPageTransform& page) {
  // The end of the last segment, in page millimetres; a quadratic needs it as its start point.
  Point current;
  const auto put = [&](Point p) { append_xy(content, to_pdf(page, p).x, to_pdf(page, p).y); };
  for (const PathElement& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move:
      case PathVerb::Line:
        put(e.p1);
        content += e.verb == PathVerb::Move ? " m\n" : " l\n";
        current = e.p1;
        break;
      case PathVerb::Quad: {
        // PDF has no quadratic operator. Each cubic control point lies two thirds of the way from
        // an end point to the quadratic's control point: from (0, 0) by (3, 3) to (6, 0) gives (2,
        // 2) and (4, 2), the same curve exactly.
        constexpr double k = 0.6666666666666666;
        const Point c1{current.x + k * (e.p1.x - current.x), current.y + k * (e.p1.y - current.y)};
        const Point c2{e.p2.x + k * (e.p1.x - e.p2.x), e.p2.y + k * (e.p1.y - e.p2.y)};
        put(c1);
        content += ' ';
        put(c2);
        content += ' ';
        put(e.p2);
        content += " c\n";
        current = e.p2;
        break;
      }
      case PathVerb::Cubic:
        put(e.p1);
        content += ' ';
        put(e.p2);
        content += ' ';
        put(e.p3);
        content += " c\n";
        current = e.p3;
        break;
      case PathVerb::Close: content += "h\n"; break;
    }
  }
}

std::vector<std::uint8_t> posters_to_pdf(const std::vector<Poster>& posters, const ShapingFont& font,
                                         const PosterExportOptions& options) {
  const double b = writable_bleed(options.bleed);
  const double k = kPointsPerMm;
  PdfObjects objects;
  // The catalog names object 2 outright, so the page tree's slot has to be the very next one
  // added.
  objects.add("<< /Type /Catalog /Pages 2 0 R >>");
  objects.add("");  // the page tree, once the pages are numbered
  std::vector<std::size_t> pages;
  for (const Poster& source : posters) {
    const Poster poster = writable_poster(source);
    const double W = poster.width, H = poster.height;
    // The bleed counts on both sides: 210 mm with a 3 mm bleed makes a sheet 216 mm wide, about
    // 612.283 points.
    const double sheet_w = (W + 2 * b) * k, sheet_h = (H + 2 * b) * k;
    const PdfPageTransform page{b, H};
    std::string content;
    // The background covers the whole sheet, bleed included, and goes first because later
    // operators paint over it.
    append_color(content, poster.background);
    content += " rg 0 0 ";
    append_xy(content, sheet_w, sheet_h);
    content += " re f\n";
    std::vector<std::string> images;
    for (const ImageItem& image : poster.images) {
      if (!picture_is_drawable(image)) continue;
      auto pixels = picture_pixels(image, poster.background);
      if (!pixels) continue;
      images.push_back(stream_object(fmt::format("<< /Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace "
                                                 "/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length ",
                                                 pixels->first.width, pixels->first.height),
                                     "", pixels->second));
      // An image fills the unit square upwards from its lower left corner. That corner is y + h in
      // page terms, where y runs down. The q and Q pair keeps the scaling away from what follows.
      const Point corner = to_pdf(page, {image.x, image.y + image.h});
      content += "q ";
      append_fixed3(content, image.w * k);
      content += " 0 0 ";
      append_fixed3(content, image.h * k);
      content += ' ';
      append_xy(content, corner.x, corner.y);
      // Named after the push, so the first drawn picture is /Im1. Skipped pictures take no number,
      // which keeps the names in step with the resource dictionary below.
      content += fmt::format(" cm /Im{} Do Q\n", images.size());
    }
    for (const PaintPath& entry : poster_paint_list(poster, font)) {
      if (entry.fill) {
        append_color(content, *entry.fill);
        content += " rg\n";
        pdf_path_ops(content, entry.path, page);
        content += "f\n";
      }
      // The path is written again because f has used it up. Stroking second puts the line over the
      // fill, with round caps and joins (1 J 1 j).
      if (entry.stroke) {
        append_color(content, *entry.stroke);
        content += " RG ";
        append_fixed3(content, entry.stroke_width * k);
        content += " w 1 J 1 j\n";
        pdf_path_ops(content, entry.path, page);
        content += "S\n";
      }
    }
    if (options.proof_guides) {
      content += "0.29 0.78 0.87 RG 0.25 w\n";
      pdf_path_ops(content, poster_guide_lines(poster), page);
      content += "S\n";
    }
    if (options.crop_marks && b > 0) {
      content += "0 G 0.25 w\n";
      // Trim corners in points, y up, each with the direction that leads away from the page.
      const double corners[4][4] = {{b * k, b * k, -1, -1},
                                    {(W + b) * k, b * k, 1, -1},
                                    {b * k, (H + b) * k, -1, 1},
                                    {(W + b) * k, (H + b) * k, 1, 1}};
      for (const auto& [cx, cy, dx, dy] : corners) {
        const auto mark = [&](double x1, double y1, double x2, double y2) {
          append_xy(content, x1, y1);
          content += " m ";
          append_xy(content, x2, y2);
          content += " l S\n";
        };
        // A mark runs from 1 mm to 4 mm outside the corner (11.3386 points are 4 mm), so it never
        // touches the trimmed page. With a 3 mm bleed the sheet edge cuts off its last millimetre.
        mark(cx + dx * k, cy, cx + dx * 11.338582677165356, cy);
        mark(cx, cy + dy * k, cx, cy + dy * 11.338582677165356);
      }
    }
    // The page object's number, foreseen before it is added. A first page with two pictures takes
    // 3, its content 4 and the pictures 5 and 6; the next page is then 7.
    const std::size_t page_number = objects.bodies.size() + 1;
    std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    append_xy(dict, sheet_w, sheet_h);
    dict += ']';
    // Without a bleed the trim box would equal the media box, which is its default.
    if (b > 0) {
      dict += " /TrimBox [";
      append_xy(dict, b * k, b * k);
      dict += ' ';
      append_xy(dict, (W + b) * k, (H + b) * k);
      dict += ']';
    }
    dict += fmt::format(" /Contents {} 0 R /Resources <<", page_number + 1);
    if (!images.empty()) {
      dict += " /XObject <<";
      for (std::size_t i = 0; i < images.size(); ++i) dict += fmt::format(" /Im{} {} 0 R", i + 1, page_number + 2 + i);
      dict += " >>";
    }
    dict += " >> >>";
    // Page, content, pictures: this order is what the numbers written into the dictionary count
    // on.
    objects.add(std::move(dict));
    objects.add(stream_object("<< /Length ", " /Filter /FlateDecode", content));
    for (std::string& image : images) objects.add(std::move(image));
    pages.push_back(page_number);
  }
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += (i ? " " : "") + std::to_string(pages[i]) + " 0 R";
  // Fills the slot reserved at the start, now that the page numbers are known.
  objects.bodies[1] = fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages.size());
  const std::size_t info =
      objects.add("<< /Title <FEFF" + (posters.empty() ? std::string() : utf16_hex(posters.front().name)) +
                  "> /Producer (Quillora) /Creator (Quillora) >>");

  // The comment line of bytes above 127 tells transfer tools that the file is binary.
  std::string file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.bodies.size(); ++i) {
    // Taken before the object's header is written, as the table must point at its number.
    offsets.push_back(file.size());
    file += fmt::format("{} 0 obj\n", i + 1);
    file += objects.bodies[i];
    file += "\nendobj\n";
  }
  const std::size_t xref = file.size();
  // The count is one more than the objects because entry 0 heads the list of free ones. Every
  // entry must be exactly 20 bytes long, so the space before the line break matters.
  file += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.bodies.size() + 1);
  for (std::size_t offset : offsets) file += fmt::format("{:010} 00000 n \n", offset);
  file += fmt::format("trailer\n<< /Size {} /Root 1 0 R /Info {} 0 R >>\nstartxref\n{}\n%%EOF\n",
                      objects.bodies.size() + 1, info, xref);
  return std::vector<std::uint8_t>(file.begin(), file.end());
}

}  // namespace quillora
