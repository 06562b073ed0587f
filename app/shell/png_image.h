#pragma once
// PNG encoding of window captures and decoding of the window icon.
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/gui_context.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

// An 8-bit RGBA PNG of the image; a failure is worded in the language.
Result<std::string> encode_png_rgba(const CapturedImage& image, Lang lang);

// The pixels of a PNG whose own format is 8-bit RGBA; nothing for any other
// colour type or depth, a damaged file, or one larger than 8192 × 8192.
std::optional<CapturedImage> decode_png_rgba8(std::string_view bytes);

}  // namespace quillora
