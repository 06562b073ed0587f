// Reading a filled writing-grid sheet beside segmenting the whole picture:
// the cell reader resamples every writing box, so it stays a small multiple
// of one pass over the sheet; the locator works on a reduced copy.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../tests/grid/grid_fixtures.h"
#include "core/grid/locate.h"
#include "core/grid/read_cells.h"
#include "core/scan/ink_segment.h"

namespace quillora {
namespace {

// Built on the first call and then shared by reference. The ink function asks for it at every
// point inside the first 60 cells, so rebuilding it there would dominate the drawing.
const WritingGridSheet& bench_sheet() {
  static const WritingGridSheet sheet = [] {
    Font font;
    font.info.family = "Bench";
    return writing_grid_sheet(font, font.masters[0].id);
  }();
  return sheet;
}

// A ring and a stem in each of the first 60 cells.
bool bench_ink(double x, double y) {
  const double fc = (x - kGridLeft) / kGridPitchX, fr = (y - kGridTop) / kGridPitchY;
  // Must come before the unsigned casts, since converting a negative value such as -1.5 to
  // unsigned is undefined.
  if (fc < 0 || fr < 0 || fc >= kGridColumns || fr >= 15) return false;
  const auto c = unsigned(fc), r = unsigned(fr);
  if (r * kGridColumns + c >= 60) return false;
  // Cells are indexed row by row, so the sheet must hold at least 60 of them.
  const GridCell& cell = bench_sheet().cells[r * kGridColumns + c];
  const double d = std::hypot(x - (cell.ix0 + 7), y - (cell.iy0 + 7));
  // A ring 1 unit thick around (7, 7) from the cell's corner. Its outer edge reaches 10.6 across,
  // so it overlaps the stem, which starts at 10, and the two form one connected shape.
  if (d >= 2.6 && d < 3.6) return true;
  return x >= cell.ix0 + 10 && x < cell.ix0 + 11 && y >= cell.iy0 + 1.5 && y < cell.iy0 + 10;
}

// Drawn once and kept. Callers fetch it before their timed loop, so the drawing is not measured.
const GreyScan& filled_picture() {
  static const GreyScan image = [] {
    grid_test::SheetPicture p;
    p.px_per_mm = 12;
    p.ink = bench_ink;
    return grid_test::draw_sheet(bench_sheet(), p);
  }();
  return image;
}

// About 4000 × 2900 pixels: a sheet photographed sideways.
const GreyScan& large_picture() {
  static const GreyScan image = [] {
    grid_test::SheetPicture p;
    p.px_per_mm = 12.46;
    p.quarter_turns = 1;
    p.ink = bench_ink;
    return grid_test::draw_sheet(bench_sheet(), p);
  }();
  return image;
}

// Markers are located once before the loop, so only the cell reading is timed. The sheet passed to
// the reader has to be the one the picture was drawn from.
void read_sheet(benchmark::State& state, bool skeletons) {
  const GreyScan& image = filled_picture();
  const auto markers = locate_grid_markers(image, Lang::Fr);
  if (!markers) {
    state.SkipWithError(markers.error().c_str());
    return;
  }
  GridReadSettings settings;
  // Reuses the threshold that the marker search returned for this same picture.
  settings.threshold = markers->threshold;
  settings.skeletons = skeletons;
  const Font font;
  size_t cells = 0;
  for (auto _ : state) {
    auto read = read_grid_cells(font, "m01", image, *markers, bench_sheet(), settings);
    cells = read.size();
    benchmark::DoNotOptimize(read);
  }
  state.counters["cells"] = double(cells);
}

void BM_ReadGridSkeleton(benchmark::State& state) { read_sheet(state, true); }
void BM_ReadGridOutline(benchmark::State& state) { read_sheet(state, false); }

void BM_LocateGridMarkers(benchmark::State& state) {
  // Argument 0 selects the upright picture, 1 the large turned one.
  const GreyScan& image = state.range(0) ? large_picture() : filled_picture();
  for (auto _ : state) benchmark::DoNotOptimize(locate_grid_markers(image, Lang::Fr));
  // Widening the width first makes the product a double, so it cannot overflow an integer.
  state.counters["pixels"] = double(image.width) * image.height;
}

void BM_SegmentWholeSheet(benchmark::State& state) {
  const GreyScan& image = state.range(0) ? large_picture() : filled_picture();
  // Uses a fixed threshold of 128, so this baseline needs no marker search first.
  for (auto _ : state) benchmark::DoNotOptimize(segment_marks(image, 128));
  state.counters["pixels"] = double(image.width) * image.height;
}

BENCHMARK(BM_ReadGridSkeleton)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGridOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateGridMarkers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentWholeSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
