// The paint list and the three writers: arcs of ellipses, entries left out,
// the proof guides; golden SVG lines; the PDF's objects, boxes, numbering,
// title and decompressed content; PNG sizes, coverage, pictures and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/text.h"
#include "core/poster/paint_list.h"
#include "core/poster/pdf_writer.h"
#include "core/poster/png_output.h"
#include "poster/poster_fixtures.h"
#include "core/poster/svg_writer.h"
#include "core/poster/writer_support.h"

namespace quillora {
namespace {

using namespace poster_test;

// A comparison yields 0 or 1, so adding it counts the matching elements.
std::size_t count_verbs(const Path& path, PathVerb verb) {
  std::size_t n = 0;
  for (const PathElement& e : path.elements) n += e.verb == verb;
  return n;
}

TEST(PaintList, ShapesAndEntries) {
  ShapeItem circle = rect_shape(0, 0, 40, 40);
  circle.kind = ShapeKind::Ellipse;
  Path path = shape_item_path(circle);
  // One move and four cubic arcs. The start is the rightmost point of a circle centred on 20, 20,
  // and the first arc ends at its greatest y, 40.
  EXPECT_EQ(path.elements.size(), 5u);
  EXPECT_EQ(count_verbs(path, PathVerb::Cubic), 4u);
  EXPECT_EQ(path.elements.front().p1, (Point{40, 20}));
  EXPECT_EQ(path.elements.back().p3, (Point{40, 20}));  // ends where it began, not closed
  EXPECT_NEAR(path.elements[1].p3.y, 40, 1e-12);         // towards +y first
  // The number of arcs grows with the radius: 4 suffice at a radius of 20, but at 200 a fifth is
  // needed. The huge ellipse after it must stop at the cap, as its element list could not fit in
  // memory.
  circle.w = circle.h = 400;
  EXPECT_EQ(count_verbs(shape_item_path(circle), PathVerb::Cubic), 5u);
  circle.w = circle.h = 1e300;  // 10^50 arcs asked for
  EXPECT_EQ(count_verbs(shape_item_path(circle), PathVerb::Cubic), std::size_t(kMaxEllipseArcs));

  const ShapingFont font = box_font();
  Poster poster;
  ShapeItem none = rect_shape(1, 1, 2, 2);
  none.fill.reset();
  ShapeItem both = rect_shape(1, 1, 2, 2);
  both.stroke = Rgb{1, 2, 3};
  both.stroke_width = 0;
  ShapeItem line = rect_shape(0, 0, 10, 10);
  line.kind = ShapeKind::Line;  // a fill and no stroke: nothing
  ShapeItem stroked_line = line;
  stroked_line.stroke = Rgb{9, 9, 9};
  ShapeItem broken = rect_shape(kNaN, 0, 1, 1);
  ShapeItem wide = rect_shape(0, 0, 1, 1);
  wide.stroke = Rgb{0, 0, 0};
  wide.stroke_width = kNaN;
  TextFrame spaces;
  spaces.text = "   ";
  TextFrame empty;
  TextFrame words;
  words.text = "ab";
  // Three of the nine survive: "both", "stroked_line" and "words". The rest have nothing to paint
  // (no fill or stroke, a line with only a fill, blank or empty text) or a NaN. The NaN stroke
  // width drops its whole shape, although that shape also has a valid fill.
  poster.items = {none, both, line, stroked_line, broken, wide, spaces, empty, words};
  const std::vector<PaintPath> list = poster_paint_list(poster, font);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].fill, (Rgb{17, 17, 17}));
  EXPECT_EQ(list[0].stroke, (Rgb{1, 2, 3}));
  // A stroke of width 0 is raised to 0.05, so it stays visible.
  EXPECT_EQ(list[0].stroke_width, 0.05);
  // The line inherits a default fill, but an open line encloses nothing, so only its stroke
  // reaches the list, at the default width of 0.3.
  EXPECT_EQ(list[1].fill, std::nullopt);
  EXPECT_EQ(list[1].stroke_width, 0.3);
  EXPECT_EQ(list[2].fill, (Rgb{17, 17, 17}));
  // Both letters of "ab" are joined in one path; each contributes one closed box.
  EXPECT_EQ(count_verbs(list[2].path, PathVerb::Close), 2u);

  const Path guides = poster_guide_lines(Poster{});
  EXPECT_EQ(count_verbs(guides, PathVerb::Close), 7u);  // margins and six columns
  // The seven closed boxes need a move each, and the 54 baselines add one move each but no close,
  // being open lines.
  EXPECT_EQ(count_verbs(guides, PathVerb::Move), 7u + 54u);
}

const PosterExportOptions kPlain{};

// Takes text in which each line ends with a newline, as the SVG writer's output does. The last
// newline opens no further line, so "a\nb\n" gives two entries.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(PosterSvg, GoldenLines) {
  const ShapingFont font = glyphless_font();
  // The view box repeats the page size in millimetres, so one user unit is one millimetre and
  // coordinates need no conversion.
  EXPECT_EQ(poster_to_svg(Poster{}, font, kPlain),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"210mm\" "
            "height=\"297mm\" viewBox=\"0 0 210 297\">\n"
            "<rect width=\"210.000\" height=\"297.000\" fill=\"#ffffff\"/>\n"
            "</svg>\n");
  EXPECT_EQ(svg_path_data({}), "");

  Poster poster;
  poster.width = 148.5;
  poster.items = {rect_shape(10, 20, 30, 40)};
  ImageItem picture;
  // These bytes are no PNG. The SVG writer embeds them undecoded, and 1, 2, 3 becomes "AQID" in
  // Base64.
  picture.png = {1, 2, 3};
  picture.opacity = 1.7;
  ImageItem empty_picture;
  ImageItem inverted = picture;
  inverted.w = -1;
  // Only the first picture is written, with its opacity of 1.7 limited to 1.000. One without bytes
  // and one with a negative width are left out.
  poster.images = {picture, empty_picture, inverted};
  PosterExportOptions guides;
  guides.proof_guides = true;
  guides.bleed = 3;
  guides.crop_marks = true;
  const std::vector<std::string> lines = lines_of(poster_to_svg(poster, font, guides));
  // The six lines are the opening tag, the background, one picture, one shape, the guides and the
  // closing tag. Bleed and crop marks are requested too but add neither a line nor any width.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[0].find("width=\"148.5mm\""), std::string::npos);
  EXPECT_EQ(lines[2],
            "<image x=\"0.000\" y=\"0.000\" width=\"10.000\" height=\"10.000\" opacity=\"1.000\" "
            "preserveAspectRatio=\"none\" href=\"data:image/png;base64,AQID\"/>");
  EXPECT_EQ(lines[3],
            "<path d=\"M10.000 20.000L40.000 20.000L40.000 60.000L10.000 60.000Z\" fill=\"#111111\" "
            "fill-rule=\"nonzero\"/>");
  // A search from the back limited to position 0 is a test for a prefix. The right margin lies at
  // 148.5 − 15 = 133.5.
  EXPECT_EQ(lines[4].rfind("<path d=\"M15.000 15.000L133.500 15.000", 0), 0u);
  EXPECT_NE(lines[4].find("\" fill=\"none\" stroke=\"#4ac8de\" stroke-width=\"0.1\"/>"), std::string::npos);
  EXPECT_EQ(lines[5], "</svg>");

  // -0.0004 rounds to zero at three decimals but keeps its sign, so the expected text has
  // "-0.000". A change to the number formatting would show here.
  ShapeItem stroked = rect_shape(-0.0004, 2.5, 1, 1);
  stroked.fill.reset();
  stroked.stroke = Rgb{0x4a, 0xc8, 0xde};
  Poster small;
  small.items = {stroked};
  EXPECT_EQ(lines_of(poster_to_svg(small, font, kPlain))[2],
            "<path d=\"M-0.000 2.500L1.000 2.500L1.000 3.500L-0.000 3.500Z\" fill=\"none\" fill-rule=\"nonzero\" "
            "stroke=\"#4ac8de\" stroke-width=\"0.300\" stroke-linecap=\"round\"/>");
}

TEST(PosterSvg, WithoutBackgroundRemovesTheFirstBackgroundLineOnly) {
  Poster poster;
  const std::string full = poster_to_svg(poster, glyphless_font(), kPlain);
  const std::string bare = poster_svg_without_background(poster, glyphless_font(), kPlain);
  EXPECT_EQ(lines_of(bare).size(), 2u);
  // The difference in length must be the whole rect line with its newline; a newline left behind
  // would make the bare text one byte longer.
  EXPECT_EQ(full.size() - bare.size(), std::string("<rect width=\"210.000\" height=\"297.000\" fill=\"#ffffff\"/>\n").size());
}

TEST(PosterSvg, NonFiniteValuesNeverReachTheText) {
  Poster poster;
  poster.width = kNaN;
  poster.height = kInf;
  poster.margins = {kNaN, 1, 1, 1};
  // A good shape follows the broken one, so the writer has to skip a single item and carry on with
  // the page.
  poster.items = {rect_shape(kInf, 0, 1, 1), rect_shape(0, 0, 1, 1)};
  ImageItem picture;
  picture.png = {1};
  picture.x = kNaN;
  poster.images = {picture};
  PosterExportOptions guides;
  guides.proof_guides = true;
  // The NaN width comes out as 1 mm and the infinite height as 20000 mm, so the root tag still has
  // usable numbers.
  const std::string svg = poster_to_svg(poster, glyphless_font(), guides);
  EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("inf"), std::string::npos) << svg;
  EXPECT_NE(svg.find("width=\"1mm\" height=\"20000mm\""), std::string::npos);
  // Finite values too large to scale into points stay out as well.
  poster.width = 1e308;
  poster.items = {rect_shape(1e300, 0, 1, 1), rect_shape(0, 0, 1, 1)};
  poster.margins = {1e308, 0, 0, 0};
  guides.bleed = 1e308;
  // Object 4 holds the first page's content. It has to be inflated first, because a number in the
  // packed stream could not be found by a text search.
  for (const std::string& text : {poster_to_svg(poster, glyphless_font(), guides),
                                  pdf_stream(pdf_object(as_text(posters_to_pdf({poster}, glyphless_font(), guides)), 4))}) {
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  }
  // This searches the raw file, where the page boxes stand uncompressed.
  const std::string pdf = as_text(posters_to_pdf({poster}, glyphless_font(), guides));
  EXPECT_EQ(pdf.find("nan"), std::string::npos);
  EXPECT_EQ(pdf.find("inf"), std::string::npos);
}

TEST(PosterPdf, DefaultPosterObjects) {
  const std::string pdf = as_text(posters_to_pdf({Poster{}}, glyphless_font(), kPlain));
  // The second line is a comment of four bytes above 127, which marks the file as binary for tools
  // that would otherwise treat it as text.
  EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  EXPECT_EQ(pdf_object(pdf, 1), "<< /Type /Catalog /Pages 2 0 R >>");
  EXPECT_EQ(pdf_object(pdf, 2), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // 210 × 297 mm times 72 / 25.4 gives 595.276 × 841.890 points. With neither bleed nor pictures,
  // the page has no trim box and its resources are empty.
  EXPECT_EQ(pdf_object(pdf, 3),
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.890] /Contents 4 0 R /Resources << >> >>");
  EXPECT_EQ(pdf_stream(pdf_object(pdf, 4)), "1.000 1.000 1.000 rg 0 0 595.276 841.890 re f\n");
  EXPECT_EQ(pdf_object(pdf, 4).rfind("<< /Length ", 0), 0u);
  // The title is UTF-16 in hexadecimal, big end first, after the byte order mark FEFF. 0041 is
  // "A", 0066 "f", and so on for "Affiche".
  EXPECT_EQ(pdf_object(pdf, 5), "<< /Title <FEFF0041006600660069006300680065> /Producer (Quillora) /Creator (Quillora) >>");
  // Object 5 is the last. The trailer's size is still 6, since the free entry 0 counts as well.
  EXPECT_EQ(pdf_object(pdf, 6), "");
  EXPECT_NE(pdf.find("trailer\n<< /Size 6 /Root 1 0 R /Info 5 0 R >>\nstartxref\n"), std::string::npos);
  // Every cross-reference entry points at its object.
  const auto xref = pdf.find("xref\n0 6\n0000000000 65535 f \n");
  ASSERT_NE(xref, std::string::npos);
  for (int n = 1; n <= 5; ++n) {
    // The 9 skips "xref\n" and "0 6\n". Entries are exactly 20 bytes, entry 0 being the free one,
    // so entry n starts at 9 + 20 × n and opens with a ten-digit offset. In the comparison, 6 is
    // the length of " 0 obj".
    const std::size_t offset = std::stoul(pdf.substr(xref + 9 + 20 * n, 10));
    EXPECT_EQ(pdf.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
  }
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  // The number after startxref must be the offset of the table itself, as a reader starts from the
  // end of the file.
  EXPECT_NE(pdf.find("startxref\n" + std::to_string(xref) + "\n"), std::string::npos);
}

TEST(PosterPdf, BleedNumberingTitleAndMarks) {
  PosterExportOptions bleed;
  bleed.bleed = 3;
  bleed.crop_marks = true;
  bleed.proof_guides = true;
  Poster first;
  first.name = "é";
  first.background = {255, 0, 0};
  ImageItem picture;
  picture.png = grey_png(1, 1, {0});
  picture.opacity = 0.5;
  first.images = {picture, picture};
  first.items = {rect_shape(10, 20, 30, 40)};
  const std::string pdf = as_text(posters_to_pdf({first, Poster{}}, glyphless_font(), bleed));
  // A page takes its own number, the next for its content, then one for each picture, even when
  // two are the same. The first page uses 3 to 6, the second starts at 7, and the information
  // object follows as 9.
  EXPECT_EQ(pdf_object(pdf, 2), "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>");
  // The sheet is 216 × 303 mm with 3 mm added on each side. The trim box marks the finished 210 ×
  // 297 mm page inside it.
  EXPECT_EQ(pdf_object(pdf, 3),
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612.283 858.898] /TrimBox [8.504 8.504 603.780 850.394] "
            "/Contents 4 0 R /Resources << /XObject << /Im1 5 0 R /Im2 6 0 R >> >> >>");
  EXPECT_EQ(pdf_object(pdf, 5).rfind("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
                                     "/BitsPerComponent 8 /Filter /FlateDecode /Length ",
                                     0),
            0u);
  // Half-way between black and the red page, blended with the page only.
  EXPECT_EQ(pdf_stream(pdf_object(pdf, 5)), std::string("\x80\x00\x00", 3));
  const std::string second = pdf_object(pdf, 7);
  // The second page has no pictures, so its resources stay empty and do not list those of the
  // first.
  EXPECT_EQ(second.substr(second.size() - 35), "/Contents 8 0 R /Resources << >> >>");
  // The file takes its title from the first poster, "é", which is 00E9; the second poster's name
  // does not appear.
  EXPECT_EQ(pdf_object(pdf, 9).find("/Title <FEFF00E9>"), 3u);
  const std::string content = pdf_stream(pdf_object(pdf, 4));
  // PDF measures y upwards from the bottom of the sheet. The shape's top edge at 20 mm lies 303 −
  // 3 − 20 = 280 mm up, or 793.701 points, and its x is 3 + 10 = 13 mm, or 36.850. A picture is a
  // unit square scaled to 10 mm and placed by its lower left corner, hence 290 mm or 822.047
  // points.
  const std::string expected_start =
      "1.000 0.000 0.000 rg 0 0 612.283 858.898 re f\n"
      "q 28.346 0 0 28.346 8.504 822.047 cm /Im1 Do Q\n"
      "q 28.346 0 0 28.346 8.504 822.047 cm /Im2 Do Q\n"
      "0.067 0.067 0.067 rg\n"
      "36.850 793.701 m\n"
      "121.890 793.701 l\n"
      "121.890 680.315 l\n"
      "36.850 680.315 l\n"
      "h\n"
      "f\n"
      "0.29 0.78 0.87 RG 0.25 w\n";
  EXPECT_EQ(content.substr(0, expected_start.size()), expected_start);
  // Marks run from 1 mm to 4 mm outside the trim edge: at x, from 8.504 − 2.835 = 5.669 to −2.835,
  // which is beyond the sheet. The first two lines belong to the lower left corner, the third to
  // the lower right.
  const std::string marks =
      "0 G 0.25 w\n"
      "5.669 8.504 m -2.835 8.504 l S\n"
      "8.504 5.669 m 8.504 -2.835 l S\n"
      "606.614 8.504 m 615.118 8.504 l S\n";
  EXPECT_NE(content.find(marks), std::string::npos) << content.substr(content.size() - 400);
  // The first and last occurrence coincide, so the marks are drawn once on the page.
  EXPECT_EQ(content.find("0 G 0.25 w"), content.rfind("0 G 0.25 w"));

  // No marks without a bleed, and an empty list is still a whole file.
  PosterExportOptions marks_only;
  marks_only.crop_marks = true;
  EXPECT_EQ(pdf_stream(pdf_object(as_text(posters_to_pdf({Poster{}}, glyphless_font(), marks_only)), 4)).find("0 G"),
            std::string::npos);
  const std::string none = as_text(posters_to_pdf({}, glyphless_font(), kPlain));
  EXPECT_EQ(pdf_object(none, 2), "<< /Type /Pages /Kids [] /Count 0 >>");
  // With no pages, the information object moves up to 3. There is no first poster to name the
  // file, so the title is the byte order mark alone.
  EXPECT_EQ(pdf_object(none, 3), "<< /Title <FEFF> /Producer (Quillora) /Creator (Quillora) >>");
}

TEST(PosterPdf, QuadraticsBecomeCubics) {
  Path path;
  path.move_to({0, 0});
  path.quad_to({3, 0}, {3, 3});
  path.close();
  std::string ops;
  pdf_path_ops(ops, path, PdfPageTransform{0, 10});
  const double k = 2.834645669291339;
  // Each cubic control point lies two thirds of the way from an end towards the quadratic's
  // control point 3, 0. That gives 2, 0 and 3, 1. Flipped at a height of 10, the y values 0, 0, 1
  // and 3 become 10, 10, 9 and 7.
  EXPECT_EQ(ops, "0.000 " + fixed3(10 * k) + " m\n" + fixed3(2 * k) + " " + fixed3(10 * k) +
                     " " + fixed3(3 * k) + " " + fixed3(9 * k) + " " + fixed3(3 * k) + " " +
                     fixed3(7 * k) + " c\nh\n");
}

TEST(PosterPng, SizesCoverageAndPictures) {
  const ShapingFont font = glyphless_font();
  auto image = render_poster_image(Poster{}, font, 72, Lang::Fr);
  ASSERT_TRUE(image.ok());
  // 595.276 and 841.890 pixels are rounded to the nearest whole number, not cut off.
  EXPECT_EQ(image->width, 595u);
  EXPECT_EQ(image->height, 842u);
  Poster coloured;
  coloured.background = {10, 200, 30};
  image = render_poster_image(coloured, font, 72, Lang::Fr);
  // The rendered image leaves the page colour out and stays fully transparent; the exported PNG is
  // the one that includes the background, as the last checks of this test show.
  EXPECT_TRUE(std::all_of(image->rgba.begin(), image->rgba.end(), [](std::uint8_t b) { return b == 0; }));

  PosterExportOptions bleed;
  bleed.bleed = 3;
  auto exported = export_poster_png(Poster{}, font, 72, bleed, Lang::Fr);
  ASSERT_TRUE(exported.ok());
  auto pixels = read_png(*exported);
  ASSERT_TRUE(pixels);
  // With the bleed the sheet is 216 × 303 mm, or 612.283 × 858.898 pixels before rounding.
  EXPECT_EQ(pixels->width, 612u);
  EXPECT_EQ(pixels->height, 859u);

  Poster tiny;
  tiny.width = tiny.height = 1;
  // 1 mm at 1 dpi is 0.04 of a pixel; the size is raised to 1, so there is a picture to encode.
  image = render_poster_image(tiny, font, 1, Lang::Fr);
  EXPECT_EQ(image->width, 1u);
  EXPECT_EQ(image->height, 1u);

  // At 25.4 dpi one pixel is one millimetre.
  Poster shapes;
  shapes.width = 4;
  shapes.height = 2;
  // The first square fills pixel 0. The second covers half of pixel 1, so its alpha is 128 while
  // its colour stays 17: coverage goes into alpha alone, and colour is not multiplied by it. Pixel
  // 2 is untouched.
  shapes.items = {rect_shape(0, 0, 1, 1), rect_shape(1, 0, 0.5, 1)};
  image = render_poster_image(shapes, font, 25.4, Lang::Fr);
  ASSERT_TRUE(image.ok());
  const std::uint8_t* full = &image->rgba[0];
  const std::uint8_t* half = &image->rgba[4];
  EXPECT_EQ(std::vector<int>(full, full + 4), (std::vector<int>{17, 17, 17, 255}));
  EXPECT_EQ(std::vector<int>(half, half + 4), (std::vector<int>{17, 17, 17, 128}));
  EXPECT_EQ(image->rgba[8 + 3], 0);

  Poster pictures;
  pictures.width = 2;
  pictures.height = 1;
  ImageItem opaque;
  // Two source pixels over 2 mm at 25.4 dpi map one to one onto the output, so the values 40 and
  // 200 must come back unmixed.
  opaque.png = grey_png(2, 1, {40, 200});
  opaque.w = 2;
  opaque.h = 1;
  ImageItem invisible = opaque;
  invisible.png = grey_png(1, 1, {0});
  invisible.opacity = 0;
  // The black picture lies on top, so if its opacity of 0 were ignored the result would be black.
  pictures.images = {opaque, invisible};
  pictures.background = {255, 255, 255};
  image = render_poster_image(pictures, font, 25.4, Lang::Fr);
  EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{40, 40, 40, 255, 200, 200, 200, 255}));
  exported = export_poster_png(pictures, font, 25.4, kPlain, Lang::Fr);
  pixels = read_png(*exported);
  EXPECT_EQ(pixels->pixels, (std::vector<std::uint8_t>{40, 40, 40, 255, 200, 200, 200, 255}));
  // With both pictures now invisible, only the white background is left in the export.
  pictures.images[0].opacity = 0;
  exported = export_poster_png(pictures, font, 25.4, kPlain, Lang::Fr);
  EXPECT_EQ(read_png(*exported)->pixels, (std::vector<std::uint8_t>{255, 255, 255, 255, 255, 255, 255, 255}));
}

TEST(PosterPng, CropMarksOnlyWithBleed) {
  Poster poster;
  poster.width = poster.height = 10;
  poster.background = {255, 255, 255};
  PosterExportOptions options;
  options.crop_marks = true;
  auto plain = read_png(*export_poster_png(poster, glyphless_font(), 254, options, Lang::Fr));
  // Without a bleed there is no room outside the trim, so the request for marks leaves the page
  // blank.
  EXPECT_TRUE(std::all_of(plain->pixels.begin(), plain->pixels.end(), [](std::uint8_t b) { return b == 255; }));
  options.bleed = 3;
  auto marked = read_png(*export_poster_png(poster, glyphless_font(), 254, options, Lang::Fr));  // 10 px a mm
  // The sheet is 10 + 2 × 3 = 16 mm wide, and the trim starts 30 pixels in. Along row 30 the mark
  // covers x from 0 to 20, so 15 is inside it and 25 is in the gap. The point 45, 45 is 1.5 mm
  // inside the page, where no mark may reach.
  ASSERT_EQ(marked->width, 160u);
  // The horizontal mark of the top-left corner: 1 mm to 3 mm outside the trim on the sheet.
  EXPECT_LT(marked->at(15, 30)[0], 200);
  EXPECT_EQ(marked->at(25, 30)[0], 255);  // the first millimetre outside the trim stays clear
  EXPECT_EQ(marked->at(45, 45)[0], 255);
}

TEST(PosterPng, RefusesHugeCanvasesBeforeAllocating) {
  Poster huge;
  // 20000 mm at 300 dpi are 236220 pixels a side, almost 56,000 Mpx. At four bytes a pixel that is
  // over 200 GB, so the size must be checked before the buffer is made.
  huge.width = huge.height = 20000;  // a board page of a glyph copy far away
  auto png = export_poster_png(huge, glyphless_font(), 300, kPlain, Lang::Fr);
  ASSERT_FALSE(png.ok());
  EXPECT_EQ(png.error(), "image trop grande\u00a0: 236220 × 236220 px (au plus 200 Mpx)");
  // The shorter entry point has the same limit, and the message follows the language passed in.
  EXPECT_EQ(poster_png(huge, glyphless_font(), 300, Lang::En).error(),
            "image too large: 236220 × 236220 px (at most 200 Mpx)");
  // Comparisons with NaN are false, so a plain test for "too large" would let it through; a
  // resolution that is not finite has to be refused in its own right.
  EXPECT_FALSE(render_poster_image(Poster{}, glyphless_font(), kNaN, Lang::En).ok());
  EXPECT_FALSE(render_poster_image(Poster{}, glyphless_font(), kInf, Lang::En).ok());
}

}  // namespace
}  // namespace quillora
