// Any grey picture given to the writing-grid locator either fails with a
// message or gives markers the cell reader can use; the reader never crashes
// and gives written cells in increasing order with their ink fraction in 0..1.
#include <cstdint>
#include <cstdlib>

#include "core/grid/locate.h"
#include "core/grid/read_cells.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // The first two bytes give the width; the rest, repeated, the pixels of a
  // picture about as high as it is wide, up to 600 × 600.
  const std::uint32_t width = 1 + ((std::uint32_t(data[0]) << 8 | data[1]) % 600);
  const std::uint32_t height = 1 + std::uint32_t((size * 7) % 600);
  GreyScan image;
  image.width = width;
  image.height = height;
  image.pixels.resize(size_t(width) * height);
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = data[2 + i % (size - 2)];
  auto markers = locate_grid_markers(image, Lang::Fr);
  if (!markers) {
    if (markers.error().empty()) std::abort();
    return 0;
  }
  static const Font font;
  static const WritingGridSheet sheet = writing_grid_sheet(font, font.masters[0].id);
  GridReadSettings settings;
  settings.threshold = markers->threshold;
  settings.skeletons = (data[2] & 1) != 0;
  const auto cells = read_grid_cells(font, "m01", image, *markers, sheet, settings);
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].index >= sheet.cells.size() || (i > 0 && cells[i].index <= cells[i - 1].index)) std::abort();
    if (!(cells[i].ink > 0 && cells[i].ink <= 1)) std::abort();
  }
  return 0;
}
