#pragma once
// Posters as one PDF 1.4 file, a page each, for printing: the sheet with its
// bleed and trim box, grey pictures over the page colour, the paint list as
// path operators, proof guides and crop marks. Built whole in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/board.h"
#include "core/model/path.h"
#include "core/poster/poster_geometry.h"
#include "core/poster/text_frame_layout.h"

namespace quillora {

// Page millimetres (y down) to PDF points (y up) on a sheet with a bleed.
struct PdfPageTransform {
  double bleed = 0;   // mm
  double height = 0;  // the poster's height, mm
};

// Always a complete file, also for an empty list of posters.
std::vector<std::uint8_t> posters_to_pdf(const std::vector<Poster>& posters, const ShapingFont& font,
                                         const PosterExportOptions& options);

// Appends one operator line per element (m, l, c, h); quadratics become cubics.
void pdf_path_ops(std::string& content, const Path& path, const PdfPageTransform& page);

}  // namespace quillora
