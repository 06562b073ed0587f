// The writers against outside tools: xmllint and rsvg-convert read our SVG,
// qpdf and pdfinfo check our PDF, our PNG agrees with pdftoppm's rendering of
// our PDF and rsvg-convert's of our SVG, and the layout's glyphs and advances
// on DejaVu Sans are hb-shape's.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "platform/process.h"
#include "core/poster/pdf_writer.h"
#include "core/poster/png_output.h"
#include "poster/poster_fixtures.h"
#include "core/poster/svg_writer.h"
#include "test_support.h"

namespace quillora {
namespace {

using namespace poster_test;
namespace fs = std::filesystem;

// The same file feeds our loader and hb-shape, so glyph ids and advances from both can be compared
// directly.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Gives nothing both when the file is absent and when the loader refuses it; each test then skips.
// The loaded font is passed on through a shared pointer, since the shaping functions are called
// long after this scope has ended.
std::optional<ShapingFont> dejavu() {
  if (!fs::exists(kDejaVu)) return std::nullopt;
  std::ifstream in(kDejaVu, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function named bytes.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto font = load_binary_font(std::move(bytes), Lang::Fr);
  if (!font) return std::nullopt;
  return text_layout_ops(std::make_shared<const LoadedFont>(std::move(font).value()));
}

// Binary mode writes the bytes unchanged, which a PDF needs because its cross-reference table
// counts byte offsets.
void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A file that a tool did not write reads as an empty vector. read_png then returns nothing, and
// the caller's ASSERT_TRUE stops the test before any pixel is touched.
std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A process that yields no outcome is folded into a default ProcessOutcome, so callers have a
// single type to query. The limit of 60 seconds keeps a hanging tool from blocking the test run.
ProcessOutcome run(const std::string& program, std::vector<std::string> args) {
  auto r = run_process({.program = program, .args = std::move(args), .time_limit = std::chrono::seconds(60)});
  return r ? *r : ProcessOutcome{};
}

// A page with every kind of content: frames in the font and the caption
// faces, filled, stroked and open shapes, a quadratic path and pictures.
Poster rich_poster() {
  Poster poster;
  poster.name = "Affiche d’été";
  poster.background = {250, 245, 230};
  const char* texts[] = {"Quillora, l’éditeur de caractères", "AVATAR Wave fi fl 0123456789",
                         "Justifié sur toute la largeur du bloc de texte, dernière ligne comprise"};
  // The frames start at 20, 65 and 110 mm with sizes 18, 15 and 12. Only the middle one uses a
  // caption face, and only the last is justified through its final line.
  for (int i = 0; i < 3; ++i) {
    TextFrame frame;
    frame.x = 15;
    frame.y = 20 + 45.0 * i;
    frame.w = 120;
    frame.h = 40;
    frame.size = 18 - 3 * i;
    frame.text = texts[i];
    frame.align = i == 2 ? Align::JustifyAll : Align::Left;
    frame.face = i == 1 ? Face::LabelBold : Face::Font;
    poster.items.push_back(frame);
  }
  ShapeItem rect = rect_shape(140, 20, 50, 30);
  rect.stroke = Rgb{200, 30, 30};
  rect.stroke_width = 1.5;
  ShapeItem ellipse = rect_shape(140, 60, 50, 30);
  ellipse.kind = ShapeKind::Ellipse;
  ellipse.fill = Rgb{30, 90, 200};
  ShapeItem line = rect_shape(20, 200, 150, 40);
  line.kind = ShapeKind::Line;
  line.stroke = Rgb{0, 120, 0};
  line.stroke_width = 2;
  ShapeItem quad;
  quad.kind = ShapeKind::Path;
  Contour c;
  // The off node at 80, 230 is the single control point between 30, 250 and 120, 270, which makes
  // that segment quadratic. Straight sides through 60, 280 close the outline.
  c.closed = true;
  c.nodes = {Node{30, 250}, Node{80, 230, NodeKind::Off}, Node{120, 270, NodeKind::Curve}, Node{60, 280}};
  quad.path = {c};
  poster.items.push_back(rect);
  poster.items.push_back(ellipse);
  poster.items.push_back(line);
  poster.items.push_back(quad);
  ImageItem picture;
  std::vector<std::uint8_t> pixels(64 * 32);
  // Each row runs from 0 to 252 in steps of 4, so a picture mirrored from left to right would show
  // up in the comparison of renderings.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t((i % 64) * 4);
  picture.png = grey_png(64, 32, pixels);
  picture.x = 20;
  picture.y = 150;
  picture.w = 80;
  picture.h = 40;
  // Less than full opacity over a tinted page makes the blending itself part of what the renderers
  // must agree on.
  picture.opacity = 0.8;
  poster.images = {picture};
  return poster;
}

// The share of pixels whose channels all lie within `levels` of each other.
double agreement(const Rgba& ours, const Rgba& theirs, int levels) {
  // Renderers may round a page size differently, so only the area common to both is walked;
  // reading beyond the smaller picture would leave its buffer.
  const std::uint32_t w = std::min(ours.width, theirs.width), h = std::min(ours.height, theirs.height);
  std::size_t close = 0;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t* a = ours.at(x, y);
      const std::uint8_t* b = theirs.at(x, y);
      bool near = true;
      // Red, green and blue must each be near; alpha is not compared.
      for (int k = 0; k < 3; ++k) near = near && std::abs(int(a[k]) - int(b[k])) <= levels;
      close += near;
    }
  // Dividing by our whole page, not by the common area, counts pixels missing from the other
  // picture as disagreeing. If theirs were 594 wide against our 595, the share could not exceed
  // 594 / 595.
  return double(close) / (double(ours.width) * ours.height);
}

TEST(PosterOracle, SvgIsReadByXmllintAndRsvg) {
  if (!find_program("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  if (!find_program("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  auto font = dejavu();
  if (!font) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TempDir dir;
  PosterExportOptions guides;
  guides.proof_guides = true;
  // The guides add strokes to the rich page, and the bare case checks that cutting the background
  // line out of the text leaves a well-formed document.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"default", poster_to_svg(Poster{}, *font, {})},
      {"rich", poster_to_svg(rich_poster(), *font, guides)},
      {"bare", poster_svg_without_background(rich_poster(), *font, {})},
  };
  for (const auto& [name, svg] : cases) {
    const fs::path file = dir.path() / (name + ".svg");
    write_file(file, svg);
    EXPECT_TRUE(run("xmllint", {"--noout", file.string()}).succeeded()) << name;
    const ProcessOutcome r = run("rsvg-convert", {"-o", (dir.path() / (name + ".png")).string(), file.string()});
    EXPECT_TRUE(r.succeeded()) << name << ": " << r.err;
  }
}

TEST(PosterOracle, PdfPassesQpdfAndPdfinfo) {
  if (!find_program("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  if (!find_program("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  auto font = dejavu();
  if (!font) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TempDir dir;
  // Bleed, marks and guides are switched on together, so the page gets a trim box apart from its
  // media box and the content stream holds every optional part.
  PosterExportOptions all;
  all.bleed = 3;
  all.crop_marks = true;
  all.proof_guides = true;
  Poster accented;
  accented.name = "é";
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
      {"default", posters_to_pdf({Poster{}}, *font, {})},
      {"bleed", posters_to_pdf({rich_poster()}, *font, all)},
      {"two", posters_to_pdf({rich_poster(), accented}, *font, {})},
      {"none", posters_to_pdf({}, *font, {})},
  };
  for (const auto& [name, pdf] : cases) {
    const fs::path file = dir.path() / (name + ".pdf");
    write_file(file, as_text(pdf));
    const ProcessOutcome check = run("qpdf", {"--check", file.string()});
    EXPECT_TRUE(check.succeeded()) << name << ": " << check.out << check.err;
    // Error output must be empty as well, so a mere warning about the file's structure also fails
    // the case.
    EXPECT_EQ(check.err, "") << name;
    if (name == "none") continue;  // a file without pages has no boxes to show
    const ProcessOutcome info = run("pdfinfo", {"-box", file.string()});
    EXPECT_TRUE(info.succeeded()) << name << ": " << info.err;
    EXPECT_EQ(info.err, "") << name;
    if (name == "bleed") {
      // A bleed of 3 mm is 8.504 points, and the trim box starts there. It ends at 8.504 + 595.276
      // = 603.780 and 8.504 + 841.890 = 850.394, which pdfinfo shows with two decimals.
      EXPECT_TRUE(std::regex_search(info.out, std::regex(R"(TrimBox:\s+8\.50\s+8\.50\s+603\.78\s+850\.39)")))
          << info.out;
    }
  }
}

TEST(PosterOracle, PngAgreesWithPdftoppmAndRsvg) {
  if (!find_program("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  if (!find_program("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  auto font = dejavu();
  if (!font) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TempDir dir;
  // Poppler samples 4 × 4 points a pixel where our filler measures covered
  // lengths, so text edges differ by more than 8 levels: one frame of text
  // keeps that below 1 % of the page (the three frames reach about 1.2 %).
  Poster poster = rich_poster();
  // The end of the range is exclusive: items 1 and 2, the caption frame and the justified frame,
  // go. The first frame and the four shapes stay.
  poster.items.erase(poster.items.begin() + 1, poster.items.begin() + 3);
  // At 72 dpi a pixel is a point, so the width of 595.276 points gives 595 pixels.
  auto ours_png = export_poster_png(poster, *font, 72, {}, Lang::Fr);
  ASSERT_TRUE(ours_png.ok()) << ours_png.error();
  auto ours = read_png(*ours_png);
  ASSERT_TRUE(ours);
  EXPECT_EQ(ours->width, 595u);

  write_file(dir.path() / "poster.pdf", as_text(posters_to_pdf({poster}, *font, {})));
  // With -singlefile, pdftoppm appends only the extension to the given root and no page number,
  // hence the root "poppler" here and "poppler.png" below.
  ASSERT_TRUE(run("pdftoppm", {"-r", "72", "-png", "-singlefile", (dir.path() / "poster.pdf").string(),
                               (dir.path() / "poppler").string()})
                  .succeeded());
  auto poppler = read_png(read_file(dir.path() / "poppler.png"));
  ASSERT_TRUE(poppler);
  // Of 595 × 842 = 500,990 pixels, up to 5,009 may differ by more than 8 levels in some channel.
  EXPECT_GE(agreement(*ours, *poppler, 8), 0.99);

  write_file(dir.path() / "poster.svg", poster_to_svg(poster, *font, {}));
  // The SVG gives its size in millimetres, so the resolution decides the pixel size. It has to be
  // set to 72 here, or the two pictures would not line up.
  ASSERT_TRUE(run("rsvg-convert", {"--dpi-x", "72", "--dpi-y", "72", "-o", (dir.path() / "rsvg.png").string(),
                                   (dir.path() / "poster.svg").string()})
                  .succeeded());
  auto rsvg = read_png(read_file(dir.path() / "rsvg.png"));
  ASSERT_TRUE(rsvg);
  EXPECT_GE(agreement(*ours, *rsvg, 8), 0.99);
}

TEST(PosterOracle, LayoutGlyphsAndAdvancesAreHbShapes) {
  if (!find_program("hb-shape")) GTEST_SKIP() << "hb-shape (libharfbuzz-bin) is not installed";
  auto font = dejavu();
  if (!font) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  for (const char* text : {"Affiche d’été, AVATAR", "Wave Typo fi 1/2"}) {
    // Without glyph names hb-shape prints numeric ids, which the pattern's "g" field requires.
    const ProcessOutcome r = run("hb-shape", {"--output-format=json", "--no-glyph-names", kDejaVu, text});
    ASSERT_TRUE(r.succeeded()) << r.err;
    std::vector<std::pair<std::uint32_t, double>> expected;
    static const std::regex glyph(R"re(\{"g":(\d+),"cl":\d+,"dx":(-?\d+),"dy":-?\d+,"ax":(-?\d+),"ay":-?\d+\})re");
    // Group 1 is the glyph id and group 3 the advance in font units. Output in another shape would
    // match nothing, leave the list empty and fail the size check below.
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), glyph), end; it != end; ++it)
      expected.push_back({std::uint32_t(std::stoul((*it)[1])), std::stod((*it)[3])});
    TextFrame frame;
    frame.text = text;
    // 500 mm is far wider than either text at 20 points, so no line break splits the glyph run.
    frame.w = 500;
    frame.size = 20;
    const TextLayout layout = layout_text_frame(frame, Poster{}, *font);
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& glyphs = layout.lines[0].glyphs;
    ASSERT_EQ(glyphs.size(), expected.size()) << text;
    // Converts font units to millimetres: 20 points are 7.0556 mm, divided by 2048 units per em.
    // An advance of 1000 units thus becomes about 3.445 mm.
    const double s = 20 * 0.35277777777777775 / 2048;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      EXPECT_EQ(glyphs[i].glyph, expected[i].first) << text << " " << i;
      // An advance is read as the distance to the next glyph's origin, so the last glyph has none
      // to compare.
      if (i + 1 < glyphs.size()) { EXPECT_NEAR(glyphs[i + 1].x - glyphs[i].x, expected[i].second * s, 1e-9); }
    }
  }
}

}  // namespace
}  // namespace quillora
