#include "compiler/ttf/byte_writer.h"

#include <fmt/format.h>

namespace quillora::compiler {

void throw_field_range(double value, int64_t lo, int64_t hi, std::string_view field, std::string_view glyph) {
  const std::string what = fmt::format("{} {} hors des limites du format ({} à {})", field, value, lo, hi);
  if (glyph.empty()) throw FieldRangeError(what);
  throw FieldRangeError(fmt::format("glyphe {} : {}", glyph, what));
}

}  // namespace quillora::compiler
