/*
 * Turns project text into a font and back, refusing to write what its own reader would reject.
 * Opening runs from file bytes through text checks and JSON to a fixed series of repairs, whose
 * results are recorded in the font for the caller to report. Saving goes the other way:
 * project_to_json checks the font, repairs a copy where needed and checks the written text, and
 * save_project hands that text to a writer only once all of this has succeeded. Failures come back
 * as messages in the requested language.
 */
#include "core/project/project_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/common/io_error_text.h"
#include "core/common/opened_file.h"
#include "core/common/text.h"
#include "core/json/error_words.h"
#include "core/json/records/font_json.h"
#include "core/json/records/glyph_json.h"
#include "core/model/align.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "core/project/board_canvas.h"
#include "core/project/repair.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// The literals are split after \x99 because a hex escape takes every hex digit that follows, and
// the "e" of "est" is one.
constexpr TextPair kNotText{"le fichier n\xE2\x80\x99" "est pas du texte : ce n\xE2\x80\x99" "est pas un .quillora",
                            "the file is not text: not a .quillora file"};
constexpr TextPair kEmptyFile{"fichier vide", "empty file"};
// The parenthesis left open here is closed by parse_project after the reader's error.
constexpr TextPair kInvalidFile{"fichier tronqu\xC3\xA9 ou invalide (", "truncated or invalid file ("};
constexpr TextPair kReadOnly{"fichier en lecture seule", "read-only file"};

constexpr TextPair kUnsavable{"enregistrement refusé, le projet ne pourrait être rouvert : ",
                               "save refused, the project could not be opened again: "};

// The deepest nesting of a JSON text, strings left aside.
int json_depth(std::string_view text) {
  // Brackets are counted without parsing: {"a":[1]} gives 2, while a bracket inside a string
  // counts for nothing.
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

// Why the project reader would refuse the font, in `lang`; none when it reads it back.
std::optional<std::string> unreadable_value(const Font& font, Lang lang) {
  if (font.info.upm < kMinUnitsPerEm || font.info.upm > kMaxUnitsPerEm)
    return fmt::format(fmt::runtime(tr(lang, "{} unités par cadratin, hors de {} à {}", "{} units per em, outside {} to {}")),
                       font.info.upm, kMinUnitsPerEm, kMaxUnitsPerEm);
  auto outside = [](const std::vector<Contour>& contours) {
    // A coordinate exactly at the limit passes; the background contours are held to the same bound
    // as the drawn ones.
    for (const Contour& c : contours)
      for (const Node& n : c.nodes)
        if (std::fabs(n.x) > kGlyphCoordinateLimit || std::fabs(n.y) > kGlyphCoordinateLimit) return true;
    return false;
  };
  for (const GlyphHandle& g : font.glyphs)
    for (const auto& entry : g->layers)
      if (outside(entry.second.contours) || outside(entry.second.background))
        return fmt::format(fmt::runtime(tr(lang, "glyphe « {} », calque {} : un point au-delà de ±{}",
                                           "glyph “{}”, layer {}: a node beyond ±{}")),
                           g->name, entry.first, kGlyphCoordinateLimit);
  if (auto deep = kept_nested_too_deeply(font)) return tr(lang, std::move(deep->first), std::move(deep->second));
  return std::nullopt;
}

// Why the written text would not read back, in `lang`; none when it does.
std::optional<std::string> unreadable_text(std::string_view text, Lang lang) {
  // Quotes up to 60 bytes before the fault. The start moves forward past continuation bytes so the
  // excerpt begins on a whole character: with the fault at 100 and byte 40 the second of a
  // two-byte letter, it begins at 41.
  if (const size_t at = unicode::valid_utf8_length(text); at < text.size()) {
    // The bytes before the fault say where it is.
    size_t from = at > 60 ? at - 60 : 0;
    while (from < at && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
    return fmt::format(fmt::runtime(tr(lang, "un texte n’est pas de l’Unicode valide, après « {} »",
                                       "a text is not valid Unicode, after “{}”")),
                       text.substr(from, at - from));
  }
  // Measured on the finished text, so it covers whatever the writer has put out, kept values
  // included.
  if (json_depth(text) > kMaxJsonDepth)
    return fmt::format(fmt::runtime(tr(lang, "valeurs imbriquées sur plus de {} niveaux", "values nested more than {} levels deep")),
                       kMaxJsonDepth);
  return std::nullopt;
}

bool only_white_space(std::string_view text) {
  // Empty text never enters the loop and counts as white space, so a file of zero bytes is
  // reported as empty rather than truncated.
  for (size_t i = 0; i < text.size();) {
    if (!unicode::is_white_space(unicode::next_utf8_char(text, i))) return false;
  }
  return true;
}

}  // namespace

void serialize_font(JsonWriter& writer, const Font& font) { write_json(writer, font); }

bool deserialize_font(JsonReader& reader, Font& font) { return read_json(reader, font); }

std::optional<std::uint32_t> format_major_version(std::string_view tag) {
  constexpr std::string_view kProduct = "quillora/";
  if (!tag.starts_with(kProduct)) return std::nullopt;
  std::string_view rest = tag.substr(kProduct.size());
  // Keeps what precedes the first dot: "2.1" gives "2". Without a dot, find returns npos and the
  // whole rest is kept.
  rest = rest.substr(0, rest.find('.'));
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + std::uint64_t(c - '0');
    // Checked after every digit, so value is at most 32 bits wide before the next multiplication
    // and the 64-bit arithmetic cannot overflow.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return std::uint32_t(value);
}

bool is_newer_format(std::string_view tag) {
  // A tag that does not parse counts as not newer, and a higher minor version alone does not count
  // either.
  auto major = format_major_version(tag);
  auto current = format_major_version(kCurrentFormat);
  return major && current && *major > *current;
}

Result<Font> open_project(const std::filesystem::path& path, Lang lang) {
  auto text = read_opened_file(path, lang);
  if (!text) return fail(text.error());
  return parse_project(*text, lang);
}

Result<Font> parse_project(std::string_view text, Lang lang, std::vector<std::string>* duplicate_names) {
  // Checked here too, so that no caller hands the reader bytes that are not text.
  if (!unicode::is_valid_utf8(text)) return fail(std::string(kNotText.in(lang)));
  // Comes after the UTF-8 check because only_white_space decodes characters.
  if (only_white_space(text)) return fail(std::string(kEmptyFile.in(lang)));
  Font font;
  auto status = read_json_text_with(text, [&](JsonReader& r) { return deserialize_font(r, font); });
  if (!status) return fail(std::string(kInvalidFile.in(lang)) + json_error_in(status.error(), lang) + ")");
  if (font.masters.empty()) {
    // An empty list, not a missing key (which reads as the default master):
    // the file's metrics and kerning are gone, and the report says so.
    font.masters.push_back(default_master());
    font.opening_repairs.emplace_back(
        "le fichier ne tient aucun master : un master « Regular » par défaut est ajouté (ascendante 800, "
        "descendante -200, hauteur d’x 500, capitales 700, sans crénage)",
        "the file holds no master: a default master “Regular” was added (ascender 800, descender -200, x-height "
        "500, cap height 700, no kerning)");
  }
  font.repaired_count = repair_non_finite(font);
  // Taken before the names are repaired, so the caller gets the duplicates as the file held them.
  if (duplicate_names) *duplicate_names = duplicate_glyph_names(font);
  // Appended, so a note about an added master stays first in the report.
  for (auto& repair : repair_glyph_names_and_code_points(font)) font.opening_repairs.push_back(std::move(repair));
  // Names may just have changed, so the index is rebuilt before the component steps.
  reindex_glyphs(font);
  // Cycles are broken before the realignment, which then works on components that no longer lead
  // back to themselves.
  font.broken_cycles = break_component_cycles(font);
  realign_components(font);
  return font;
}

Result<std::string> project_to_json(const Font& font, std::uint64_t* repaired, Lang lang) {
  // The limits are tested first, so a refused font costs neither a copy nor a serialization.
  if (auto why = unreadable_value(font, lang)) return fail(std::string(kUnsavable.in(lang)) + *why);
  const Font* source = &font;
  std::optional<Font> copy;
  bool has_canvas_glyph = false;
  for (const GlyphHandle& glyph : font.glyphs) {
    if (canvas_glyph_board_index(glyph->name)) {
      has_canvas_glyph = true;
      break;
    }
  }
  if (has_canvas_glyph) {
    // The caller's font is const and its canvas may still be open in the editor, so the drawing is
    // put back on a copy. Written as it stands, the font would carry an emptied board and a stray
    // glyph.
    copy.emplace(font);
    sync_board_canvas_glyphs(*copy);
    source = &*copy;
  }
  std::uint64_t count = 0;
  if (!all_values_finite(*source)) {
    // Reuses the copy made for the canvases, if there is one; a fresh copy here would bring the
    // canvas glyphs back.
    if (!copy) copy.emplace(font);
    count += repair_non_finite(*copy);
    source = &*copy;
  }
  JsonWriter writer;
  serialize_font(writer, *source);
  // Values the repair does not watch are written as their field's default.
  count += std::uint64_t(writer.repaired_count());
  if (auto why = unreadable_text(writer.text(), lang)) return fail(std::string(kUnsavable.in(lang)) + *why);
  // Set only on success: a refused save leaves the caller's count untouched.
  if (repaired) *repaired = count;
  return writer.take();
}

Result<std::uint64_t> save_project(const Font& font, const std::filesystem::path& path, Lang lang) {
  // Capturing path by reference is enough, as the writer is called before this function returns.
  return save_project(font, path, lang, [&path](std::string_view bytes) { return write_file_safely(path, bytes); });
}

Result<std::uint64_t> save_project(const Font& font, const std::filesystem::path& path, Lang lang,
                                   const ProjectWriter& write) {
  std::uint64_t repaired = 0;
  auto text = project_to_json(font, &repaired, lang);
  if (!text) return fail(text.error());
  // Tested before the writer is called, so this refusal holds for any writer passed in.
  if (is_read_only_file(path)) return fail(std::string(kReadOnly.in(lang)));
  auto written = write(*text);
  if (!written) return fail(io_error_text(written.error(), lang));
  return repaired;
}

}  // namespace quillora
