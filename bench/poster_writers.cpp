// The poster writers on an A4 page of 50 text frames (DejaVu Sans and the
// caption faces), 20 shapes and a picture:
//   BM_PosterPng/300      export_poster_png at 300 dpi, beside
//   BM_PdftoppmPng/300    pdftoppm -r 300 -png of our PDF of the same page;
//   BM_LayoutFrames       layout_text_frame over the 50 frames, beside
//   BM_ShapeParagraphs    shape_run of the same paragraphs alone.
// Counters: mask_px, the largest coverage mask the PNG export allocated, and
// box_px, the largest pixel box of a painted path (the mask never exceeds it).
// With QUILLORA_BENCH_KEEP=DIR the page is also written there as poster.pdf,
// poster.svg and poster-72.png.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "bench_support.h"
#include "core/binary/shaping.h"
#include "core/outline/path.h"
#include "core/poster/paint_list.h"
#include "core/poster/pdf_writer.h"
#include "core/poster/png_output.h"
#include "core/poster/svg_writer.h"
#include "core/scan/scan_image.h"

namespace quillora {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The fixture picks from these with i % 5, so a change in their number must be made there too.
const char* const kParagraphs[] = {
    "Le vent se lève, il faut tenter de vivre.",
    "Quillora dessine, espace et crénage les caractères d’une famille entière.",
    "AVATAR Wave Typographie 0123456789",
    "Une affiche se compose de blocs de texte, de filets, de formes et d’images posés sur une grille.",
    "Portez ce vieux whisky au juge blond qui fume.",
};

// The font is loaded on the first call and shared by the benchmarks below. A failed load is kept
// as well: later calls return null without trying again, and each caller must test for it. The
// static owns the font, so callers only borrow the pointer.
const ShapingFont* dejavu() {
  static const std::unique_ptr<ShapingFont> font = [] {
    auto loaded = load_binary_font(bench::read_bytes(kDejaVu), Lang::Fr);
    if (!loaded) return std::unique_ptr<ShapingFont>();
    return std::make_unique<ShapingFont>(text_layout_ops(std::make_shared<const LoadedFont>(std::move(loaded).value())));
  }();
  return font.get();
}

// Everything here derives from the loop indices, so the writers, the layout and the shaping
// benchmarks all work on the same page and their times can be compared.
Poster fixture() {
  Poster poster;
  poster.name = "Banc d’essai";
  for (int i = 0; i < 50; ++i) {
    TextFrame frame;
    // Two columns of 25 rows. The 10.6 pitch leaves 0.6 between frames 10 high, and the last row
    // starts at 15 + 24 × 10.6 = 269.4 and ends at 279.4, inside the A4 height of 297.
    frame.x = 15 + (i % 2) * 92;
    frame.y = 15 + (i / 2) * 10.6;
    frame.w = 88;
    frame.h = 10;
    frame.size = 6 + (i % 3);
    frame.leading = 1.2 * frame.size;
    frame.text = kParagraphs[i % 5];
    // Paragraph and alignment both follow i % 5, so a given paragraph has the same alignment
    // wherever it appears.
    frame.align = Align(i % 5);
    // Every fifth frame uses a caption face. Since 4, 9, 14, … alternate between even and odd,
    // regular and bold take turns: five frames each.
    frame.face = i % 5 == 4 ? (i % 2 ? Face::LabelBold : Face::Label) : Face::Font;
    poster.items.push_back(frame);
  }
  for (int i = 0; i < 20; ++i) {
    ShapeItem shape;
    shape.kind = ShapeKind(i % 4);
    // Five columns of four rows. Widths grow with i, so the last column can pass the right edge:
    // shape 19 runs from 170 to 219 on a page 210 wide, which is why largest_box clips to the
    // canvas.
    shape.x = 10 + (i % 5) * 40;
    shape.y = 20 + (i / 5) * 70;
    shape.w = 30 + i;
    shape.h = 20 + 2 * i;
    // Multiples of 3 have a stroke only. The red value is at most 40 × 5 = 200, so the cast to a
    // byte loses nothing.
    shape.fill = i % 3 ? std::optional<Rgb>(Rgb{std::uint8_t(40 * (i % 6)), 120, 200}) : std::nullopt;
    shape.stroke = Rgb{200, 40, 40};
    shape.stroke_width = 0.2 + 0.1 * (i % 4);
    if (shape.kind == ShapeKind::Path) {
      Contour c;
      c.closed = i % 8 == 3;
      // Both closed and open contours occur among indices that share i % 4 == 3: 3 is closed, 7 is
      // open.
      c.nodes = {Node{shape.x, shape.y + shape.h}, Node{shape.x + shape.w / 2, shape.y, NodeKind::Off},
                 Node{shape.x + shape.w, shape.y + shape.h, NodeKind::Curve}};
      shape.path = {c};
    }
    poster.items.push_back(shape);
  }
  std::vector<std::uint8_t> pixels(400 * 300);
  // A diagonal grey ramp, column plus row over 3. The largest value is (399 + 299) / 3 = 232, so
  // it does not wrap in a byte.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t((i % 400 + i / 400) / 3);
  ImageItem picture;
  picture.png = encode_grey_png(GreyImage{400, 300, pixels}).value();
  picture.x = 110;
  picture.y = 200;
  picture.w = 80;
  picture.h = 60;
  picture.opacity = 0.7;
  poster.images = {picture};
  return poster;
}

// The largest pixel box of a painted path at p pixels a millimetre, its
// stroke's half width included, within the canvas.
double largest_box(const Poster& poster, const ShapingFont& font, double p) {
  // The canvas in whole pixels: at 300 dpi p is about 11.81, so A4 gives 2480 × 3508.
  const double width = std::round(poster.width * p), height = std::round(poster.height * p);
  double largest = 0;
  for (const PaintPath& entry : poster_paint_list(poster, font)) {
    auto box = path_bounds(entry.path);
    if (!box) continue;
    const double pad = entry.stroke ? entry.stroke_width / 2 : 0;
    // Edges are rounded outwards to whole pixels before clipping. At 300 dpi a path from x = 10 to
    // 40 with a 0.2 stroke covers floor(116.9) = 116 to ceil(473.6) = 474, that is 358 pixels.
    const double w = std::min(std::ceil((box->x_max + pad) * p), width) - std::max(std::floor((box->x_min - pad) * p), 0.0);
    const double h = std::min(std::ceil((box->y_max + pad) * p), height) - std::max(std::floor((box->y_min - pad) * p), 0.0);
    // A path wholly off the canvas gives a negative side. Each side is raised to 0 before
    // multiplying, since two negative sides would otherwise make a positive area.
    largest = std::max(largest, std::max(w, 0.0) * std::max(h, 0.0));
  }
  return largest;
}

// Does nothing unless the variable is set. The results of the writes are dropped on purpose: a
// file that cannot be kept does not stop the benchmark.
void keep_outputs(const Poster& poster, const ShapingFont& font) {
  const char* dir = std::getenv("QUILLORA_BENCH_KEEP");
  if (!dir) return;
  const std::filesystem::path folder(dir);
  const auto pdf = posters_to_pdf({poster}, font, {});
  (void)write_file_safely(folder / "poster.pdf", std::string_view(reinterpret_cast<const char*>(pdf.data()), pdf.size()));
  (void)write_file_safely(folder / "poster.svg", poster_to_svg(poster, font, {}));
  if (auto png = export_poster_png(poster, font, 72, {}, Lang::Fr))
    (void)write_file_safely(folder / "poster-72.png",
                            std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
}

void BM_PosterPng(benchmark::State& state) {
  const ShapingFont* font = dejavu();
  if (!font) return state.SkipWithError("fonts-dejavu-core is not installed");
  const Poster poster = fixture();
  // The library may call this function several times while it settles the iteration count; the
  // static initialiser writes the files on the first call only, and outside the timed loop.
  static bool kept = (keep_outputs(poster, *font), true);
  (void)kept;
  const double dpi = double(state.range(0));
  PosterRasterStats stats;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = export_poster_png(poster, *font, dpi, {}, Lang::Fr, &stats);
    if (!png) return state.SkipWithError(png.error().c_str());
    bytes = png->size();
  }
  state.counters["mask_px"] = double(stats.largest_mask_px);
  // Dividing by 25.4 turns dots per inch into pixels per millimetre, the scale largest_box
  // expects. It runs after the loop, so it is not timed.
  state.counters["box_px"] = largest_box(poster, *font, dpi / 25.4);
  state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_PosterPng)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdftoppmPng(benchmark::State& state) {
  const ShapingFont* font = dejavu();
  if (!font) return state.SkipWithError("fonts-dejavu-core is not installed");
  if (!find_program("pdftoppm")) return state.SkipWithError("pdftoppm (poppler-utils) is not installed");
  const auto pdf = posters_to_pdf({fixture()}, *font, {});
  // The PDF is made and written once before the loop, so the timing covers the pdftoppm process,
  // its start included, and not our PDF writer.
  const std::filesystem::path input = bench::run_folder() / "poster.pdf";
  if (!write_file_safely(input, std::string_view(reinterpret_cast<const char*>(pdf.data()), pdf.size())))
    return state.SkipWithError("cannot write the PDF");
  // This is a name without extension: with -singlefile pdftoppm adds .png and no page number, so
  // each iteration writes over the same file.
  const std::string out = (bench::run_folder() / "poppler").string();
  const std::string dpi = std::to_string(state.range(0));
  for (auto _ : state) {
    auto r = run_process({.program = "pdftoppm",
                          .args = {"-r", dpi, "-png", "-singlefile", input.string(), out},
                          .time_limit = std::chrono::minutes(2)});
    if (!r || !r->succeeded()) return state.SkipWithError("pdftoppm failed");
  }
}
// Wall time is needed here because the work happens in a child process, whose CPU time the
// benchmark's own CPU clock does not count. BM_PosterPng uses wall time too, so the two compare.
BENCHMARK(BM_PdftoppmPng)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LayoutFrames(benchmark::State& state) {
  const ShapingFont* font = dejavu();
  if (!font) return state.SkipWithError("fonts-dejavu-core is not installed");
  const Poster poster = fixture();
  std::size_t lines = 0;
  for (auto _ : state) {
    // Reset in each iteration so that the counter gives the lines of one page, not a sum that
    // grows with the iteration count.
    lines = 0;
    for (const PosterItem& item : poster.items)
      if (const auto* frame = std::get_if<TextFrame>(&item)) lines += layout_text_frame(*frame, poster, *font).lines.size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_LayoutFrames)->Unit(benchmark::kMicrosecond);

void BM_ShapeParagraphs(benchmark::State& state) {
  const ShapingFont* font = dejavu();
  if (!font) return state.SkipWithError("fonts-dejavu-core is not installed");
  const Poster poster = fixture();
  for (auto _ : state) {
    std::size_t glyphs = 0;
    for (const PosterItem& item : poster.items) {
      const auto* frame = std::get_if<TextFrame>(&item);
      if (!frame) continue;
      // Shape with the face the frame asks for, so that the caption frames are not measured in the
      // main font.
      const ShapingFont& face = text_frame_face(*frame, *font);
      const std::string_view text = frame->text;
      // One run per paragraph, split at line feeds, with no frame width involved. For "ab\ncd" the
      // feed is at 2: the first run is "ab", start becomes 3, and the next search finds nothing,
      // so "cd" is shaped and the loop ends. Text without a feed is one run; a feed at the very
      // end gives a last, empty run.
      for (std::size_t start = 0;;) {
        const auto feed = text.find('\n', start);
        glyphs += face.shape_run(text.substr(start, feed == text.npos ? text.npos : feed - start), {}, {}).size();
        if (feed == text.npos) break;
        start = feed + 1;
      }
    }
    benchmark::DoNotOptimize(glyphs);
  }
}
BENCHMARK(BM_ShapeParagraphs)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillora
