#include "compiler/ttf/byte_writer.h"

#include <fmt/format.h>

namespace quillora::compiler {

namespace {

[[noreturn]] void throw_out_of_range(double value, std::string_view range, std::string_view field, std::string_view glyph) {
  const std::string what = fmt::format("{} {} hors des limites du format ({})", field, value, range);
  if (glyph.empty()) throw FieldRangeError(what);
  throw FieldRangeError(fmt::format("glyphe {} : {}", glyph, what));
}

}  // namespace

void throw_field_range(double value, int64_t lo, int64_t hi, std::string_view field, std::string_view glyph) {
  throw_out_of_range(value, fmt::format("{} à {}", lo, hi), field, glyph);
}

void throw_fixed_range(double value, std::string_view field, std::string_view glyph) {
  throw_out_of_range(value, "-32768 à moins de 32768", field, glyph);
}

}  // namespace quillora::compiler
