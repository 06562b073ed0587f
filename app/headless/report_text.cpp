/*
 * Holds the text forms the headless commands share (quoted text, lists, numbers, file errors) and
 * the one font write that turns an I/O error into a ready message.
 */
#include <cmath>

#include <fmt/format.h>

#include "app/headless/headless.h"
#include "core/batch/batch.h"
#include "core/common/io_error_text.h"
#include "platform/files.h"

namespace quillora {

// Escapes only the quote and the backslash: a"b gives "a\"b". Other characters, newlines included,
// pass unchanged.
std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Takes the items as they are, without quoting; an empty list gives [].
std::string bracketed_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += items[i];
  }
  return out + "]";
}

std::string quoted_list(const std::vector<std::string>& items) {
  std::vector<std::string> quoted;
  quoted.reserve(items.size());
  for (const auto& item : items) quoted.push_back(quoted_text(item));
  return bracketed_list(quoted);
}

// Marks whole numbers as decimals: "400" becomes "400.0", while "87.5" stays. Infinities and NaN
// are left alone.
std::string with_decimal(double value) {
  std::string text = format_number(value);
  if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string file_message(const std::filesystem::path& path, std::string_view reason, Lang lang) {
  // The pattern is chosen at run time, so the compiler cannot check it: both languages need the
  // same placeholders.
  return fmt::format(fmt::runtime(tr(lang, "{} : {}", "{}: {}")), path.string(), reason);
}

std::string cannot_save_message(const std::filesystem::path& path, std::string_view reason, Lang lang) {
  return fmt::format(fmt::runtime(tr(lang, "impossible d’enregistrer {} : {}", "cannot save {}: {}")), path.string(),
                     reason);
}

Status write_font_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, Lang lang) {
  // A view over the same bytes, without a copy; its explicit length lets zero bytes through.
  auto written = write_file_safely(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written)
    return fail(fmt::format(fmt::runtime(tr(lang, "impossible d’écrire {} : {}", "cannot write {}: {}")), path.string(),
                            io_error_text(written.error(), lang)));
  return {};
}

}  // namespace quillora
