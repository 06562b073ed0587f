/*
 * Words and throws the FieldRangeError of a value that a table field cannot hold: both public
 * functions put their range into text and pass it to one local helper, which throws, so control
 * never returns to the conversion that called them.
 */
#include "compiler/ttf/byte_writer.h"

#include <fmt/format.h>

#include "compiler/wording.h"

namespace quillora::compiler {

namespace {

[[noreturn]] void throw_out_of_range(Lang lang, double value, std::string_view range, std::string_view field, std::string_view glyph) {
  const std::string what = said(lang, {"{} {} hors des limites du format ({})", "{} {} outside the format's range ({})"}, field, value, range);
  // An empty glyph name leaves the message starting at the field; otherwise the same text follows
  // the glyph's prefix.
  if (glyph.empty()) throw FieldRangeError(what);
  throw FieldRangeError(said(lang, {"glyphe {} : {}", "glyph {}: {}"}, glyph, what));
}

}  // namespace

void throw_field_range(Lang lang, double value, int64_t lo, int64_t hi, std::string_view field, std::string_view glyph) {
  throw_out_of_range(lang, value, said(lang, {"{} à {}", "{} to {}"}, lo, hi), field, glyph);
}

void throw_fixed_range(Lang lang, double value, std::string_view field, std::string_view glyph) {
  throw_out_of_range(lang, value, tr(lang, "-32768 à moins de 32768", "-32768 to less than 32768"), field, glyph);
}

}  // namespace quillora::compiler
