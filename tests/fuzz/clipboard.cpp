// Any text on the clipboard, pasted into a glyph or onto a board, gives a
// record, a drawing or a refusal, never a crash or a hang: the glyph record
// in its two forms (the editor's and the board view's), the brush the paste
// takes from it and the box of the pasted layer; else, for SVG markup, the
// document and its drawing in each way the paste window can size it.
#include <cstdint>
#include <string_view>

#include "app/edit/canvas_frame.h"
#include "core/formats/svg/svg_document.h"
#include "core/json/reader.h"
#include "core/json/records/clip_json.h"
#include "core/model/font.h"
#include "core/model/outline.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    JsonReader r(text);
    Clip clip;
    if (read_json(r, clip) && r.finish()) {
      const Font font = new_font();
      Layer layer;
      layer.ink = first_stroke_brush(clip.contours);
      layer.contours = std::move(clip.contours);
      layer.components = std::move(clip.components);
      (void)layer_bounds(font, layer, "m01");
    }
  }
  {
    JsonReader r(text);
    BoardClip clip;
    (void)(read_json(r, clip) && r.finish());
  }
  if (!looks_like_svg(text)) return 0;
  auto parsed = parse_svg(text);
  if (const auto* doc = std::get_if<SvgDocument>(&parsed))
    for (SvgScaleMode mode : {SvgScaleMode::Units, SvgScaleMode::Cap, SvgScaleMode::X, SvgScaleMode::Factor})
      (void)svg_to_layer(*doc, mode, mode == SvgScaleMode::Factor ? 1.5 : 700);
  return 0;
}
