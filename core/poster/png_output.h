#pragma once
// A poster in pixels, through the scanline filler: a transparent RGBA
// rendering of the page alone (copies with transparency), and the print-style
// opaque RGB export with background, bleed, proof guides and crop marks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/board.h"
#include "core/poster/poster_geometry.h"
#include "core/poster/text_frame_layout.h"

namespace quillora {

// The raw transparent rendering: 4 bytes a pixel, not premultiplied, rows top first.
struct PosterImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Canvases above this many pixels are refused before anything is allocated:
// a board page grows with its content, and the caller's resolution multiplies it.
inline constexpr double kMaxPosterPixels = 200e6;

// What a rendering allocated, for measurements: the largest coverage mask, in pixels.
struct PosterRasterStats {
  std::size_t largest_mask_px = 0;
};

// No background, bleed, guides nor marks. Fails on a canvas over 200 Mpx, in `lang`.
Result<PosterImage> render_poster_image(const Poster& poster, const ShapingFont& font, double dpi, Lang lang);
// The PNG file (8-bit RGBA) of render_poster_image; fails with the refusal
// or with the encoder's message.
Result<std::vector<std::uint8_t>> poster_png(const Poster& poster, const ShapingFont& font, double dpi, Lang lang);
// The PNG file (8-bit RGB) of the export rendering.
Result<std::vector<std::uint8_t>> export_poster_png(const Poster& poster, const ShapingFont& font, double dpi,
                                                    const PosterExportOptions& options, Lang lang,
                                                    PosterRasterStats* stats = nullptr);

}  // namespace quillora
