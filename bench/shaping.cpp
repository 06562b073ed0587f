// Shaping and screen rasters beside their floors, in the same program on the
// same inputs:
// - quillora/paragraphs: shape_paragraph over 1 000 paragraphs of Latin,
//   Arabic and Hebrew text mixed with Latin words and figures (Noto Sans,
//   Noto Sans Arabic, Noto Sans Hebrew);
// - harfbuzz/paragraphs: hb_shape on the same bidirectional runs with one
//   hb_font per font made once (the run splitting is done beforehand);
// - quillora/paragraphs-location and harfbuzz/paragraphs-location: Latin
//   paragraphs on Inter's variable font at wght 650, the HarfBuzz font made
//   once at that location;
// - quillora/raster-hinted, quillora/raster-unhinted: render_glyph_raster of
//   20 lines at 96 ppem (DejaVu Sans), beside freetype/raster-…, FreeType
//   loading and rendering the same glyphs anti-aliased into one image of the
//   same size.
// The quillora rows carry `vs_peer`, their time over the peer row's, and the
// load average of the machine.
#include <benchmark/benchmark.h>

#include <hb.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/bidi/bidi.h"
#include "core/binary/glyph_raster.h"
#include "core/binary/shaping.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

const fs::path kNoto = "/usr/share/fonts/truetype/noto";
const fs::path kInter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Seconds per iteration of each peer row, under the row name without its "harfbuzz/" or
// "freetype/" prefix. The quillora row looks up the same name, so both must pass identical strings
// to `report`.
std::map<std::string, double> peer_seconds;

// The two font pointers are borrowed from the Corpus that holds the paragraph and must not outlive
// it.
struct Paragraph {
  const LoadedFont* font;
  hb_font_t* hb;
  std::string text;
  std::vector<BidiRun> runs;
};

// `ok` becomes true only once every font has loaded and the paragraphs are made; the benchmarks
// skip themselves otherwise.
struct Corpus {
  std::vector<LoadedFont> fonts;
  std::vector<hb_font_t*> hb_fonts;
  std::vector<Paragraph> paragraphs;
  bool ok = false;
};

// The blob does not copy the bytes, so they must stay in place as long as the returned font is
// used; the caller owns that font.
hb_font_t* hb_font_of(const Bytes& bytes, const std::vector<hb_variation_t>& variations) {
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  if (!variations.empty()) hb_font_set_variations(font, variations.data(), static_cast<unsigned>(variations.size()));
  // The font keeps its own reference to the face, and the face to the blob, so these calls only
  // drop the local references.
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return font;
}

// Texts of each script with Latin words and figures inside.
const char* const kLatin[] = {"The quick brown fox jumps over the lazy dog, 1234 times; office affine.",
                              "Typographie : un œuf, deux bœufs — « quel effet ! » 2024."};
const char* const kArabic[] = {"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 OpenType 2024 "
                               "\u0628\u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0645\u0639 \u0643\u0644\u0645\u0627\u062A."};
const char* const kHebrew[] = {"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD HarfBuzz 123 "
                               "\u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5 \u05D6\u05D7\u05D8."};

// Built at the first call and shared by both paragraph rows, so loading the fonts and splitting
// the runs fall outside their timings.
Corpus& mixed_corpus() {
  static Corpus c = [] {
    Corpus c;
    // Static because the HarfBuzz fonts go on reading these bytes after the lambda has returned.
    static std::vector<Bytes> bytes;
    for (const char* name : {"NotoSans-Regular.ttf", "NotoSansArabic-Regular.ttf", "NotoSansHebrew-Regular.ttf"}) {
      bytes.push_back(bench::read_bytes(kNoto / name));
      auto f = load_binary_font(bytes.back(), Lang::Fr);
      if (!f) return c;
      c.fonts.push_back(std::move(*f));
      c.hb_fonts.push_back(hb_font_of(bytes.back(), {}));
    }
    for (int i = 0; i < 1000; ++i) {
      // The scripts take turns, and the Latin paragraphs alternate their two texts: i = 0 takes
      // the first, i = 3 the second, i = 6 the first again.
      const int kind = i % 3;
      const char* text = kind == 0 ? kLatin[i / 3 % 2] : kind == 1 ? kArabic[0] : kHebrew[0];
      // The address of a font is taken only now that `fonts` has stopped growing, since an earlier
      // one could dangle after a push_back. Returning the corpus moves its vectors at most, which
      // leaves their elements where they are.
      c.paragraphs.push_back({&c.fonts[kind], c.hb_fonts[kind], text, bidi_runs(text, TextDirection::Auto).runs});
    }
    c.ok = true;
    return c;
  }();
  return c;
}

Corpus& location_corpus() {
  static Corpus c = [] {
    Corpus c;
    static Bytes bytes = bench::read_bytes(kInter);
    auto f = load_binary_font(bytes, Lang::Fr);
    if (!f) return c;
    c.fonts.push_back(std::move(*f));
    // The weight is fixed in the HarfBuzz font once, while `shape_paragraph` is handed the
    // location at each call.
    c.hb_fonts.push_back(hb_font_of(bytes, {{HB_TAG('w', 'g', 'h', 't'), 650}}));
    for (int i = 0; i < 1000; ++i) {
      const char* text = kLatin[i % 2];
      c.paragraphs.push_back({&c.fonts[0], c.hb_fonts[0], text, bidi_runs(text, TextDirection::Auto).runs});
    }
    c.ok = true;
    return c;
  }();
  return c;
}

// The library may call a benchmark several times while it looks for an iteration count. Each peer
// call overwrites the figure, so the one left is from the last run.
void report(benchmark::State& state, const std::string& row, std::chrono::steady_clock::duration total,
            bool is_peer) {
  const double per_run = std::chrono::duration<double>(total).count() / static_cast<double>(state.iterations());
  if (is_peer) {
    peer_seconds[row] = per_run;
  } else if (peer_seconds.count(row)) {
    // 1.5 means half as long again as the peer. When a filter has left the peer out, the row
    // simply has no `vs_peer`.
    state.counters["vs_peer"] = per_run / peer_seconds[row];
    state.counters["load"] = bench::load_average();
  }
}

void hb_paragraphs(benchmark::State& state, Corpus& c, const std::string& row) {
  if (!c.ok) return state.SkipWithError("fonts not installed");
  // One buffer serves all runs, so its allocation is not paid for at each run.
  hb_buffer_t* b = hb_buffer_create();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    size_t glyphs = 0;
    for (const Paragraph& p : c.paragraphs) {
      for (const BidiRun& run : p.runs) {
        // Clearing also drops the direction and script of the run before, so both are set afresh
        // below.
        hb_buffer_clear_contents(b);
        // HarfBuzz gets the whole paragraph with the run marked by offset and length in bytes, so
        // it sees the text on either side as context, which matters for joining Arabic letters at
        // the run's edges.
        hb_buffer_add_utf8(b, p.text.data(), static_cast<int>(p.text.size()), static_cast<unsigned>(run.start),
                           static_cast<int>(run.end - run.start));
        hb_buffer_set_direction(b, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        if (run.script == RunScript::Arabic) hb_buffer_set_script(b, HB_SCRIPT_ARABIC);
        if (run.script == RunScript::Hebrew) hb_buffer_set_script(b, HB_SCRIPT_HEBREW);
        // Fills in only what is still unset: the script of runs that are neither Arabic nor
        // Hebrew, and the language.
        hb_buffer_guess_segment_properties(b);
        hb_shape(p.hb, b, nullptr, 0);
        glyphs += hb_buffer_get_length(b);
      }
    }
    benchmark::DoNotOptimize(glyphs);
  }
  report(state, row, std::chrono::steady_clock::now() - start, true);
  hb_buffer_destroy(b);
}

void quillora_paragraphs(benchmark::State& state, Corpus& c, const std::string& row,
                         const std::vector<AxisSetting>& location) {
  if (!c.ok) return state.SkipWithError("fonts not installed");
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    size_t glyphs = 0;
    // The glyph counts are summed and handed to DoNotOptimize, so the compiler cannot drop the
    // shaping as unused.
    for (const Paragraph& p : c.paragraphs) glyphs += shape_paragraph(*p.font, p.text, {}, location, std::nullopt, 0).glyphs.size();
    benchmark::DoNotOptimize(glyphs);
  }
  report(state, row, std::chrono::steady_clock::now() - start, false);
}

struct RasterInput {
  Bytes bytes;
  std::vector<std::vector<ShapedGlyph>> lines;
  bool ok = false;
};

// The lines are shaped once, and both raster rows draw these same glyphs, so shaping is in neither
// timing. The font file's bytes are kept because each renderer starts from them.
RasterInput& raster_input() {
  static RasterInput in = [] {
    RasterInput in;
    in.bytes = bench::read_bytes(kDejaVu);
    auto f = load_binary_font(in.bytes, Lang::Fr);
    if (!f) return in;
    for (int i = 0; i < 20; ++i) {
      in.lines.push_back(shape_run(*f, i % 2 ? "Hamburgefonstiv 0123456789" : "The quick brown fox jumps", {}, {}));
    }
    in.ok = true;
    return in;
  }();
  return in;
}

void quillora_raster(benchmark::State& state, bool hinted) {
  RasterInput& in = raster_input();
  if (!in.ok) return state.SkipWithError("DejaVu Sans not installed");
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto r = render_glyph_raster(in.bytes, in.lines, {}, 96, {}, 0, hinted, Lang::Fr);
    benchmark::DoNotOptimize(r);
    state.counters["pixels"] = static_cast<double>(r->width * r->height);
  }
  report(state, hinted ? "raster-hinted" : "raster-unhinted", std::chrono::steady_clock::now() - start, false);
}

// FreeType sets the same lines at 96 ppem and renders each glyph anti-aliased,
// adding it into one image of the size render_glyph_raster gives.
void freetype_raster(benchmark::State& state, bool hinted) {
  RasterInput& in = raster_input();
  if (!in.ok) return state.SkipWithError("DejaVu Sans not installed");
  // An untimed rendering that only gives the image size, so that both sides fill the same number
  // of pixels.
  auto sized = render_glyph_raster(in.bytes, in.lines, {}, 96, {}, 0, hinted, Lang::Fr);
  if (!sized) return state.SkipWithError("no raster");
  const int64_t width = static_cast<int64_t>(sized->width), height = static_cast<int64_t>(sized->height);
  FT_Library library;
  FT_Init_FreeType(&library);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    FT_Face face;
    // Opening the face is part of each iteration, as `render_glyph_raster` is handed the raw bytes
    // each time too. FreeType reads them in place, which the static RasterInput allows.
    FT_New_Memory_Face(library, in.bytes.data(), static_cast<FT_Long>(in.bytes.size()), 0, &face);
    // The size is in 64ths of a point; at 72 dpi a point is a pixel, so this is 96 pixels per em.
    FT_Set_Char_Size(face, 0, 96 * 64, 72, 72);
    // Turns font units into pixels: with 2048 units per em, an advance of 1024 is 48 pixels.
    const double scale = 96.0 / face->units_per_EM;
    const int ascent = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
    std::vector<float> image(static_cast<size_t>(width * height), 0.0f);
    for (size_t i = 0; i < in.lines.size(); ++i) {
      double pen = 96;
      const int baseline = 96 + ascent + static_cast<int>(i) * 125;
      for (const ShapedGlyph& g : in.lines[i]) {
        // The hinted row uses the font's own instructions and keeps the autohinter out; the other
        // loads plain scaled outlines.
        FT_Load_Glyph(face, g.glyph_id, hinted ? FT_LOAD_NO_AUTOHINT : FT_LOAD_NO_HINTING);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bm = face->glyph->bitmap;
        const int64_t x0 = static_cast<int64_t>(std::lround(pen)) + face->glyph->bitmap_left;
        // `bitmap_top` counts upwards from the baseline while image rows count downwards: baseline
        // 200 and top 70 start the glyph at row 130.
        const int64_t y0 = baseline - face->glyph->bitmap_top;
        for (unsigned y = 0; y < bm.rows; ++y) {
          const int64_t iy = y0 + y;
          // Parts of a glyph outside the image are cut off here and in the column test below, so
          // no write leaves the buffer.
          if (iy < 0 || iy >= height) continue;
          for (unsigned x = 0; x < bm.width; ++x) {
            const int64_t ix = x0 + x;
            if (ix < 0 || ix >= width) continue;
            float& v = image[static_cast<size_t>(iy * width + ix)];
            // Coverage 0 to 255 becomes 0 to 1 and adds up where glyphs overlap, capped at full
            // ink: 0.7 + 0.5 stays 1. Rows are `pitch` bytes apart, which can be more than the
            // width.
            v = std::min(1.0f, v + bm.buffer[y * bm.pitch + x] / 255.0f);
          }
        }
        // Hinted text advances by whole pixels from FreeType's own 26.6 advance; unhinted text
        // uses the shaped advance in font units, so the pen keeps its fraction until a glyph is
        // placed.
        pen += hinted ? std::round(face->glyph->advance.x / 64.0) : scale * g.x_advance;
      }
    }
    benchmark::DoNotOptimize(image);
    FT_Done_Face(face);
  }
  report(state, hinted ? "raster-hinted" : "raster-unhinted", std::chrono::steady_clock::now() - start, true);
  FT_Done_FreeType(library);
}

// Peers first, so that each quillora row finds its peer's figure.
const bool registered = [] {
  benchmark::RegisterBenchmark("harfbuzz/paragraphs", [](benchmark::State& s) { hb_paragraphs(s, mixed_corpus(), "paragraphs"); });
  benchmark::RegisterBenchmark("quillora/paragraphs",
                               [](benchmark::State& s) { quillora_paragraphs(s, mixed_corpus(), "paragraphs", {}); });
  benchmark::RegisterBenchmark("harfbuzz/paragraphs-location",
                               [](benchmark::State& s) { hb_paragraphs(s, location_corpus(), "paragraphs-location"); });
  benchmark::RegisterBenchmark("quillora/paragraphs-location", [](benchmark::State& s) {
    quillora_paragraphs(s, location_corpus(), "paragraphs-location", {{"wght", 650}});
  });
  // Within each kind FreeType is registered first, and `hinted` is captured by value because the
  // lambdas run long after this loop has ended.
  for (bool hinted : {true, false}) {
    const std::string kind = hinted ? "raster-hinted" : "raster-unhinted";
    benchmark::RegisterBenchmark(("freetype/" + kind).c_str(), [hinted](benchmark::State& s) { freetype_raster(s, hinted); });
    benchmark::RegisterBenchmark(("quillora/" + kind).c_str(), [hinted](benchmark::State& s) { quillora_raster(s, hinted); });
  }
  return true;
}();

}  // namespace
