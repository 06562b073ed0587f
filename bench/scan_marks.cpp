// The scan readers on rendered pages: segmentation of an A4 page into marks
// beside scipy's labelling of the same thresholded page, vectorisation of the
// marks of a card beside potrace on the same marks, and recognition of a page
// against Inter's letters beside FreeType drawing the same letters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/support/rendered_page.h"
#include FT_MULTIPLE_MASTERS_H
#include "bench_support.h"
#include "core/binary/loaded_font.h"
#include "platform/process.h"
#include "sample_fonts.h"
#include "core/scan/ink_segment.h"
#include "core/scan/recognise.h"
#include "core/scan/vectorise.h"

namespace quillora {
namespace {

using namespace testing_pages;

constexpr const char* kProse[] = {
    "Portez ce vieux whisky au juge blond qui fume sa pipe pendant que le",
    "renard brun saute par-dessus le chien paresseux ; voix ambigue d'un",
    "coeur qui au zephyr prefere les jattes de kiwis. The quick brown fox",
    "jumps over the lazy dog while 0123456789 pack my box with jugs.",
};

// An A4 page at `dpi`: a heading block in 24 pt, then body lines in 11 pt.
GreyScan a4_page(double dpi) {
  // Sizes are truncated to whole pixels: about 2481 × 3507 at 300 dpi and 4962 × 7014 at 600, so
  // four times the pixels for the same text.
  const auto w = std::uint32_t(8.27 * dpi), h = std::uint32_t(11.69 * dpi);
  RenderedPage page = blank_page(w, h);
  PageDrawer heading(kDejaVuSans, 24, dpi), body(kDejaVuSans, 11, dpi);
  const auto margin = std::int64_t(0.6 * dpi);
  heading.draw(page, {"Specimen de lecture", "Scans et marques d'encre"}, margin, margin);
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) lines.push_back(kProse[i % 4]);
  body.draw(page, lines, margin, std::int64_t(1.6 * dpi), 1.35);
  // `page.scan` is a member, so returning it without the move would copy the whole pixel buffer.
  return std::move(page.scan);
}

// Each page is drawn once and kept for the life of the program. Callers hold the reference while
// asking for other pages, which works because inserting into a std::map leaves its existing
// elements in place. Any name but "a4_600" gives a 300 dpi page.
const GreyScan& page_named(const std::string& name) {
  static std::map<std::string, GreyScan> pages;
  auto it = pages.find(name);
  if (it != pages.end()) return it->second;
  GreyScan page = a4_page(name == "a4_600" ? 600 : 300);
  // The noise is added to the same page as "a4_300", so the two differ by nothing but the specks
  // and their times can be divided.
  if (name == "noisy_a4_300") add_salt(page, 0.01, 17);
  return pages.emplace(name, std::move(page)).first->second;
}

// The best of the timings of `run`, in milliseconds.
template <class F>
double best_ms(benchmark::State& state, F&& run) {
  // Any real timing is below this start value; without a single iteration it would be returned as
  // it is.
  double best = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, bench::ms_since(start));
  }
  return best;
}

// Best time per page name, kept across benchmarks so that a later page can be compared with
// "a4_300" without timing that one again.
std::map<std::string, double>& segment_times() {
  static std::map<std::string, double> times;
  return times;
}

// The thresholded page labelled with 8-connectivity and its objects found,
// the best of five runs, in milliseconds.
constexpr const char* kLabelTiming = R"PY(
import sys, time, numpy as np
from scipy import ndimage
path, w, h, t = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
ink = np.fromfile(path, dtype=np.uint8).reshape(h, w) <= t
structure = np.ones((3, 3), dtype=int)
best = 1e30
for _ in range(5):
    s = time.perf_counter()
    labels, n = ndimage.label(ink, structure=structure)
    ndimage.find_objects(labels)
    best = min(best, time.perf_counter() - s)
print(best * 1000)
)PY";

// Gives nullopt when no Python with scipy is found, when the script fails or when it prints no
// positive number; the caller then shows no peer figure.
std::optional<double> scipy_label_ms(const GreyScan& page, std::uint8_t threshold) {
  const auto python = bench::python_with_module("scipy.ndimage");
  if (!python) return std::nullopt;
  const auto raw = bench::run_folder() / "page.raw";
  // The pixels go out row by row without a header, and the script gets the width and height as
  // arguments to reshape them. The stream is a temporary, so the file is flushed and closed at the
  // end of this statement, before Python opens it.
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(page.pixels.data()), std::streamsize(page.pixels.size()));
  // The script takes its own timings around the labelling, so starting Python, importing scipy and
  // reading the file are not in the figure.
  auto r = run_process({.program = *python,
                        .args = {"-c", kLabelTiming, raw.string(), std::to_string(page.width),
                                 std::to_string(page.height), std::to_string(threshold)},
                        .time_limit = std::chrono::minutes(5)});
  double ms = 0;
  if (r && r->succeeded()) std::istringstream(r->out) >> ms;
  // `ms` is still 0 after a failed run or unreadable output; written this way round, the test
  // turns away NaN as well.
  if (!(ms > 0)) return std::nullopt;
  return ms;
}

// FNV-1a over each mark's box, area, line and mask bytes, in order.
std::uint64_t marks_hash(const std::vector<InkMark>& marks) {
  std::uint64_t h = 1469598103934665603ull;
  // The xor comes before the multiplication, so the result depends on the order: the same marks
  // listed differently give another hash. Box, area and line values go in as whole numbers, the
  // mask one byte at a time.
  auto add = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const InkMark& m : marks) {
    for (std::uint32_t v : {m.x0, m.y0, m.x1, m.y1, m.area, m.line}) add(v);
    for (std::uint8_t b : m.mask) add(b);
  }
  return h;
}

// Segments once outside the timing loop for the memory peak and the mark count, then times
// repeated segmentations, and last sets the result against the plain page and against scipy.
void BM_Segment(benchmark::State& state, std::string name) {
  if (!font_present(kDejaVuSans)) {
    state.SkipWithError("DejaVu Sans (fonts-dejavu-core) is not installed");
    return;
  }
  const GreyScan& page = page_named(name);
  const std::uint8_t threshold = otsu_threshold(page);
  std::size_t marks = 0;
  // The peak restarts from the bytes live now, and `before` takes that same level, so their
  // difference is what the one segmentation below adds, its returned marks included.
  bench_support::reset_peak_bytes();
  const long long before = bench_support::live_bytes.load();
  {
    // The block frees these marks before the timed loop starts.
    const std::vector<InkMark> made = segment_marks(page, threshold);
    marks = made.size();
    // QUILLORA_MARKS_HASH=1 prints a hash of every mark (box, area, line,
    // mask), to check that a faster segmentation gives the same marks.
    if (std::getenv("QUILLORA_MARKS_HASH")) std::fprintf(stderr, "marks %s %zu %016llx\n", name.c_str(), marks,
                                                         static_cast<unsigned long long>(marks_hash(made)));
  }
  // Only memory asked for through operator new is counted. A peak of 17 million bytes on a page of
  // 8.7 million pixels would show as about 2 bytes per pixel.
  const double peak = double(bench_support::peak_bytes.load() - before);
  const double ours = best_ms(state, [&] { benchmark::DoNotOptimize(segment_marks(page, threshold)); });
  segment_times()[name] = ours;
  state.counters["segment_ms"] = ours;
  state.counters["marks"] = double(marks);
  state.counters["bytes_per_px"] = peak / double(page.pixels.size());
  state.counters["load"] = bench::load_average();
  // Normally finds the figure left by the earlier "a4_300" benchmark. When a filter has left that
  // one out, it times the page here, best of three like the registered runs, and stores the
  // result.
  auto time_of = [&](const std::string& other) {
    if (!segment_times().count(other)) {
      const GreyScan& p = page_named(other);
      const std::uint8_t t = otsu_threshold(p);
      double best = 1e30;
      for (int k = 0; k < 3; ++k) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(segment_marks(p, t));
        best = std::min(best, bench::ms_since(start));
      }
      segment_times()[other] = best;
    }
    return segment_times()[other];
  };
  // The 600 dpi page has four times the pixels, so a segmentation whose time is proportional to
  // the pixels gives about 4.
  if (name == "a4_600") state.counters["growth"] = ours / time_of("a4_300");
  if (name == "noisy_a4_300") state.counters["x_noise"] = ours / time_of("a4_300");
  const auto theirs = scipy_label_ms(page, threshold);
  if (!theirs) {
    state.SetLabel("scipy is not installed (python3-scipy): no peer figure");
    return;
  }
  state.counters["scipy_ms"] = *theirs;
  // Above 1 means our segmentation is the faster: 60 ms for scipy against 20 ms gives 3. It
  // includes building the marks, where the peer labels and finds the boxes.
  state.counters["x_label"] = *theirs / ours;
}

// A card of some 150 characters in 24 pt.
RenderedPage card() {
  // At 300 dpi, 24 pt makes an em of 100 pixels (24 / 72 × 300).
  RenderedPage page = blank_page(2600, 1400);
  PageDrawer drawer(kDejaVuSans, 24, 300);
  drawer.draw(page, {"Portez ce vieux whisky au juge", "blond qui fume : Quel fameux", "kiwi, Zoe ! Voix ambigue d'un",
                     "coeur qui au zephyr prefere", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789 abcdefghijklm"},
              60, 60, 1.4);
  return page;
}

// The marks as one bitmap (P4), ink black.
std::string pbm_of(const std::vector<InkMark>& marks, std::uint32_t w, std::uint32_t h) {
  // Every mark is pasted at its box's corner. Only set mask pixels are written, so a mark whose
  // box overlaps another's does not erase it.
  std::vector<std::uint8_t> ink(std::size_t(w) * h, 0);
  for (const InkMark& m : marks)
    for (std::uint32_t y = 0; y < m.height(); ++y)
      for (std::uint32_t x = 0; x < m.width(); ++x)
        if (m.mask[std::size_t(y) * m.width() + x]) ink[std::size_t(m.y0 + y) * w + m.x0 + x] = 1;
  std::string out = "P4\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
  // P4 rows are padded to whole bytes: a width of 10 takes 2 bytes, the card's 2600 exactly 325.
  const std::uint32_t row = (w + 7) / 8;
  for (std::uint32_t y = 0; y < h; ++y) {
    std::string bytes(row, '\0');
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
    for (std::uint32_t x = 0; x < w; ++x)
      if (ink[std::size_t(y) * w + x]) bytes[x / 8] = char(bytes[x / 8] | (0x80 >> (x % 8)));
    out += bytes;
  }
  return out;
}

void BM_VectoriseCard(benchmark::State& state) {
  if (!font_present(kDejaVuSans)) {
    state.SkipWithError("DejaVu Sans (fonts-dejavu-core) is not installed");
    return;
  }
  const RenderedPage page = card();
  const std::vector<InkMark> marks = segment_marks(page.scan, otsu_threshold(page.scan));
  VecParams params;
  params.engine = VectorizeEngine::Precise;
  params.smooth = 1;
  params.corner = 33;
  // The page is already segmented, so only the vectorising of the marks, one after another, is
  // timed.
  const double ours = best_ms(state, [&] {
    for (const InkMark& m : marks) {
      // Mark coordinates start at the box's corner with y downwards; the mapping moves them to the
      // page and turns y upwards. For a mark at (100, 200), the point (5, 10) becomes (105, -210).
      const double left = m.x0, top = m.y0;
      benchmark::DoNotOptimize(
          vectorise_marks(m, params, [&](Point p) { return Point{left + p.x, -(top + p.y)}; }, 1.0));
    }
  });
  state.counters["vectorise_ms"] = ours;
  state.counters["marks"] = double(marks.size());
  // Our own counters are set by now, so a missing potrace costs the comparison only.
  if (!find_program("potrace")) {
    state.SetLabel("potrace is not installed (Debian potrace): no peer figure");
    return;
  }
  const auto pbm = bench::run_folder() / "card.pbm";
  const auto svg = bench::run_folder() / "card.svg";
  std::ofstream(pbm, std::ios::binary) << pbm_of(marks, page.scan.width, page.scan.height);
  double theirs = 1e30;
  for (int k = 0; k < 5; ++k) {
    // This time covers the whole process: starting potrace, reading the bitmap and writing the
    // SVG, while ours works in memory.
    const auto start = std::chrono::steady_clock::now();
    auto r = run_process({.program = "potrace",
                          .args = {"--svg", "-o", svg.string(), pbm.string()},
                          .time_limit = std::chrono::seconds(20)});
    const double ms = bench::ms_since(start);
    if (!r || !r->succeeded()) {
      state.SetLabel("potrace did not run: no peer figure");
      return;
    }
    theirs = std::min(theirs, ms);
  }
  state.counters["potrace_ms"] = theirs;
  state.counters["x_potrace"] = theirs / ours;
}

const std::string kRecognitionAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Lines of 30 characters of the alphabet, spaced, until `count` characters.
std::vector<std::string> recognition_lines(std::size_t count) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 30 == 0) lines.emplace_back();
    // 7 shares no factor with the alphabet's 62 characters, so any 62 characters in a row hold
    // each one once, with neighbours far apart in the alphabet: A, H, O, V and so on, until i = 9
    // gives 63 % 62 = 1, the B.
    lines.back() += kRecognitionAlphabet[(i * 7) % kRecognitionAlphabet.size()];
    lines.back() += ' ';
  }
  return lines;
}

// FreeType drawing the 62 letters at the four weights at 32 pixels, best of
// five, in milliseconds.
double freetype_letters_ms() {
  // A return of 0 means FreeType or the font could not be opened, and the caller then leaves out
  // the FreeType counters.
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kInterVariable, 0, &face)) return 0;
  FT_Set_Pixel_Sizes(face, 0, 32);
  double best = 1e30;
  for (int k = 0; k < 5; ++k) {
    const auto start = std::chrono::steady_clock::now();
    for (char c : kRecognitionAlphabet)
      for (double weight : {300.0, 500.0, 700.0, 900.0}) {
        // Design coordinates are 16.16 fixed point: weight 300 is passed as 300 × 65536 =
        // 19660800. The weight is set again before each letter, so its cost is part of the 248
        // drawings of a round.
        FT_Fixed coords[1] = {FT_Fixed(weight * 65536)};
        FT_Set_Var_Design_Coordinates(face, 1, coords);
        FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER);
      }
    best = std::min(best, bench::ms_since(start));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return best;
}

std::map<std::size_t, double>& recognise_times() {
  static std::map<std::size_t, double> times;
  return times;
}

void BM_Recognise(benchmark::State& state, std::size_t count) {
  if (!font_present(kInterVariable)) {
    state.SkipWithError("Inter Variable (fonts-inter-variable) is not installed");
    return;
  }
  auto bytes = read_file(kInterVariable);
  auto font = load_binary_font(Bytes(bytes->begin(), bytes->end()), Lang::Fr);
  if (!font) {
    state.SkipWithError("Inter Variable does not load");
    return;
  }
  const std::vector<std::string> lines = recognition_lines(count);
  // The height follows the line count: 1000 characters make 34 lines and 5260 pixels, 500 make 17
  // lines and 2710.
  RenderedPage page = blank_page(3400, std::uint32_t(160 + 150 * lines.size()));
  PageDrawer drawer(kInterVariable, 24, 300);
  drawer.draw(page, lines, 60, 60);
  std::vector<InkMark> marks = segment_marks(page.scan, otsu_threshold(page.scan));
  const RecognitionOptions options;
  const RecognitionProgress go_on = [](std::size_t) { return true; };
  std::optional<std::string> text;
  // `text` keeps the answer of the last iteration, which is checked below outside the timing.
  const double ours = best_ms(state, [&] { text = recognise_marks(marks, *font, options, go_on); });
  recognise_times()[count] = ours;
  const auto start = std::chrono::steady_clock::now();
  // Building the templates is timed alone and once, to stand beside FreeType drawing the same
  // letters.
  benchmark::DoNotOptimize(build_letter_templates(*font, options));
  const double templates = bench::ms_since(start);
  std::string expected;
  for (const DrawnChar& c : page.chars) expected += char(c.ch);
  std::string read;
  if (text)
    for (char c : *text)
      if (c != '\n') read += c;
  std::size_t right = 0;
  // Characters are compared place by place, so one lost or extra character would shift all that
  // follow. The counter below therefore gives 0 when the lengths differ; with equal lengths, 990
  // right out of 1000 gives 0.99.
  for (std::size_t i = 0; i < std::min(read.size(), expected.size()); ++i) right += read[i] == expected[i];
  state.counters["recognise_ms"] = ours;
  state.counters["marks"] = double(marks.size());
  state.counters["templates_ms"] = templates;
  state.counters["recognised"] = read.size() == expected.size() ? double(right) / double(expected.size()) : 0;
  const double ft = freetype_letters_ms();
  if (ft > 0) {
    state.counters["freetype_ms"] = ft;
    state.counters["x_templates"] = templates / ft;
  }
  // Needs the 500-character row to have run before in this program; a time proportional to the
  // text gives about 2.
  if (count == 1000 && recognise_times().count(500)) state.counters["growth"] = ours / recognise_times()[500];
}

// Registers while the program's statics are initialised, before main. The order counts: "a4_300"
// comes before the pages divided by it, and 500 characters before 1000.
const bool registered = [] {
  for (const char* name : {"a4_300", "a4_600", "noisy_a4_300"})
    benchmark::RegisterBenchmark((std::string("segment/") + name).c_str(), BM_Segment, std::string(name))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  benchmark::RegisterBenchmark("vectorise/card", BM_VectoriseCard)->Unit(benchmark::kMillisecond)->Iterations(3);
  for (std::size_t n : {500, 1000})
    benchmark::RegisterBenchmark(("recognise/" + std::to_string(n)).c_str(), BM_Recognise, n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  return true;
}();

}  // namespace
}  // namespace quillora
