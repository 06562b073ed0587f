// Any bytes read as a poster (first byte even) or a board (odd) through the
// JSON readers, then drawn by every writer: the paint list, SVG, PDF and both
// PNG renderings at 4 dpi. None may crash, and no text writer may spell a
// number that is not finite.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <zlib.h>

#include "core/board/board_page.h"
#include "core/json/mapping.h"
#include "core/json/records/board_json.h"
#include "core/json/records/poster_json.h"
#include "core/poster/caption_faces.h"
#include "core/poster/paint_list.h"
#include "core/poster/pdf_writer.h"
#include "core/poster/png_output.h"
#include "core/poster/svg_writer.h"

using namespace quillora;

namespace {

bool spells_non_finite(std::string_view text) {
  return text.find("nan") != text.npos || text.find("inf") != text.npos;
}

// The SVG without its Base64 pictures, whose letters may spell anything.
std::string svg_without_pictures(std::string svg) {
  for (std::size_t at = 0; (at = svg.find("base64,", at)) != svg.npos;) {
    const std::size_t end = svg.find('"', at);
    svg.erase(at, end - at);
    ++at;
  }
  return svg;
}

std::string inflated(std::string_view packed) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = uInt(packed.size());
  std::string out;
  char buffer[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return out;
}

// The PDF's dictionaries and its inflated content streams (pictures left out).
bool pdf_spells_non_finite(std::string_view pdf) {
  std::size_t from = 0;
  while (true) {
    const std::size_t stream = pdf.find(">>\nstream\n", from);
    if (stream == pdf.npos) return spells_non_finite(pdf.substr(from));
    const std::size_t data = stream + 10;
    const std::size_t end = pdf.find("\nendstream", data);
    const std::string_view dictionary = pdf.substr(from, data - from);
    if (spells_non_finite(dictionary)) return true;
    const bool picture = dictionary.find("/Subtype /Image", dictionary.rfind(" obj\n<<")) != dictionary.npos;
    if (!picture && spells_non_finite(inflated(pdf.substr(data, end - data)))) return true;
    from = end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Poster poster;
  const ShapingFont glyphless = glyphless_font();
  const ShapingFont* font = &glyphless;
  if (data[0] & 1) {
    auto board = read_json_text<Board>(text);
    if (!board) return 0;
    poster = board_to_poster(Font{}, *board);
  } else {
    auto read = read_json_text<Poster>(text);
    if (!read) return 0;
    poster = std::move(read).value();
    // Frames in the design's face are set in the caption face here: a font with glyphs.
    if (const ShapingFont* caption = caption_face(CaptionStyle::Regular)) font = caption;
  }
  (void)poster_paint_list(poster, *font);
  PosterExportOptions options;
  options.bleed = 3;
  options.crop_marks = true;
  options.proof_guides = true;
  if (spells_non_finite(svg_without_pictures(poster_to_svg(poster, *font, options)))) std::abort();
  const auto pdf = posters_to_pdf({poster}, *font, options);
  if (pdf_spells_non_finite(std::string_view(reinterpret_cast<const char*>(pdf.data()), pdf.size()))) std::abort();
  // The pixel cap is the writers' own guard; a canvas of several million
  // pixels per input only slows the fuzzer, so larger pages stop here.
  const double p = 4 / 25.4;
  if ((poster.width + 6) * p * (poster.height + 6) * p < 4e6) {
    (void)poster_png(poster, *font, 4, Lang::Fr);
    (void)export_poster_png(poster, *font, 4, options, Lang::Fr);
  }
  return 0;
}
