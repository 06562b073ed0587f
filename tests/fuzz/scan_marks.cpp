// Bytes as a grey page of up to 256 × 256 pixels (the first byte gives the
// width) read as a scan: segmentation, lines, small marks, tracing and
// vectorisation of every mark. Every mark's area is its mask's count, every
// mark is in exactly one line and numbered by it, and the contours are closed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/scan/ink_segment.h"
#include "core/scan/mark_lines.h"
#include "core/scan/small_marks.h"
#include "core/scan/vectorise.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::uint32_t width = 1 + data[0];
  const std::uint32_t height = std::uint32_t(std::min<std::size_t>((size - 1) / width, 256));
  if (height == 0) return 0;
  GreyScan scan = grey_scan_from_pixels(std::vector<std::uint8_t>(data + 1, data + 1 + std::size_t(width) * height),
                                        width, height);
  const std::vector<InkMark> marks = segment_marks(scan, otsu_threshold(scan));
  const std::vector<MarkLine> lines = lines_of_marks(marks);
  std::vector<int> seen(marks.size(), 0);
  for (std::size_t l = 0; l < lines.size(); ++l)
    for (std::uint32_t i : lines[l]) {
      if (i >= marks.size()) std::abort();
      ++seen[i];
    }
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const InkMark& m = marks[i];
    if (seen[i] != 1) std::abort();
    if (m.x1 <= m.x0 || m.y1 <= m.y0 || m.x1 > width || m.y1 > height) std::abort();
    if (m.mask.size() != std::size_t(m.width()) * m.height()) std::abort();
    if (m.area != std::size_t(std::count(m.mask.begin(), m.mask.end(), std::uint8_t(1)))) std::abort();
    if (i > 0 && (m.line < marks[i - 1].line || (m.line == marks[i - 1].line && m.x0 < marks[i - 1].x0))) std::abort();
  }
  if (small_mark_flags(marks, std::vector<bool>(marks.size(), true), 50).size() != marks.size()) std::abort();
  VecParams params;
  params.smooth = 1;
  params.corner = 33;
  for (const VectorizeEngine engine : {VectorizeEngine::Precise, VectorizeEngine::Classic}) {
    params.engine = engine;
    for (const InkMark& m : marks)
      for (const Contour& c : vectorise_marks(m, params, [](Point p) { return Point{p.x, -p.y}; }, 1.0))
        if (!c.closed) std::abort();
  }
  return 0;
}
