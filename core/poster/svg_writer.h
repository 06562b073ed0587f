#pragma once
// A poster as an SVG document in millimetres: background, pictures, the paint
// list as paths, and optionally the proof guides. Text arrives as outlines.
#include <string>

#include "core/model/board.h"
#include "core/poster/poster_geometry.h"
#include "core/poster/text_frame_layout.h"

namespace quillora {

// Of the options only `proof_guides` is used: SVG has no bleed nor crop marks.
std::string poster_to_svg(const Poster& poster, const ShapingFont& font, const PosterExportOptions& options);
// The same document without its background line: a transparent page.
std::string poster_svg_without_background(const Poster& poster, const ShapingFont& font,
                                          const PosterExportOptions& options);
// Absolute commands M, L, Q, C and Z, coordinates with three decimals.
std::string svg_path_data(const Path& path);

}  // namespace quillora
