/*
 * Opens a font from a path and saves one to a path, with the file name's extension as the only
 * guide to the format. Loading refuses unopenable paths, maps the extension to a kind, runs that
 * kind's reader, then repairs the font in memory and breaks component cycles before handing it
 * over. Compiled and WOFF files share one route, where the first bytes are tested before the rest
 * is read. Saving accepts fewer extensions than loading does.
 */
#include "core/formats/load_font_file.h"

#include <fmt/format.h>

#include "core/formats/import/import_binary_font.h"
#include "core/binary/woff.h"
#include "core/binary/woff2.h"
#include "core/common/opened_file.h"
#include "core/common/text.h"
#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/openable_files.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "core/project/project_file.h"
#include "core/project/repair.h"
#include "ufo/ufo.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

constexpr TextPair kUnknownFormat{"format non reconnu", "unrecognised format"};

using Kind = FontFileKind;

// The first bytes must name the format before the rest of the file is read:
// a large file of anything else is refused at once.
std::optional<std::string> refused_head(Kind kind, std::string_view head, Lang lang) {
  // A view over the head's own memory: it is valid only during this call.
  const ByteView bytes(reinterpret_cast<const uint8_t*>(head.data()), head.size());
  if (kind == Kind::Compiled) return refused_sfnt_head(bytes, lang);
  const std::string_view signature = kind == Kind::Woff ? "wOFF" : "wOF2";
  if (head.starts_with(signature)) return std::nullopt;
  // The readers' own refusal of a file without their signature.
  auto refused = kind == Kind::Woff ? read_woff(bytes, lang) : read_woff2(bytes, lang);
  // Only the error is of use here: a reader that accepts these bytes gives no reason to refuse the
  // file, and the decoded result is dropped.
  return refused ? std::nullopt : std::optional(refused.error());
}

// Reads the file with a check on its head, then unwraps WOFF or WOFF2 into plain font bytes, so
// that both routes end in import_binary_font. A failure at any stage is returned with its message
// as it stands.
Result<Font> read_compiled_kind(const std::filesystem::path& path, Kind kind, Lang lang) {
  auto bytes = read_opened_file(path, lang, kOpenedFileLimit, kSfntHeadSize,
                                [kind, lang](std::string_view head) { return refused_head(kind, head, lang); });
  if (!bytes) return fail(bytes.error());
  if (kind == Kind::Compiled) return import_binary_font(byte_view(*bytes), lang);
  auto decoded = kind == Kind::Woff ? read_woff(byte_view(*bytes), lang) : read_woff2(byte_view(*bytes), lang);
  if (!decoded) return fail(decoded.error());
  return import_binary_font(ByteView(decoded->data(), decoded->size()), lang);
}

Result<Font> read_by_kind(const std::filesystem::path& path, std::optional<Kind> kind, Lang lang,
                          const FontLoading& loading) {
  // openable_kind gives no kind for an extension outside its list, an empty one included.
  if (!kind) return fail(std::string(kUnknownFormat.in(lang)));
  switch (*kind) {
    case Kind::Ufo: return read_single_ufo(path, lang, loading.package_files);
    case Kind::Compiled:
    case Kind::Woff:
    case Kind::Woff2: return read_compiled_kind(path, *kind, lang);
    case Kind::Glyphs: return read_glyphs_file(path, lang, {.default_master_only = loading.default_master_only});
    case Kind::Project: return open_project(path, lang);
    case Kind::Designspace: return read_ufo_or_designspace(path, lang, loading.package_files);
  }
  // Reached only by a value outside the enumerators. The switch has no default, which lets a
  // compiler warn when a new kind is not handled.
  return fail(std::string(kUnknownFormat.in(lang)));
}

}  // namespace

std::string font_file_extension(const std::filesystem::path& path) {
  // "Family.ufo/" names the folder Family.ufo, as a shell's completion writes it.
  std::filesystem::path last = path.filename();
  // The path "Family.ufo/" has an empty file name, so the name is taken from its parent path,
  // "Family.ufo". For "/" the parent's name is empty too, and so is the extension.
  if (last.empty() && path.has_parent_path()) last = path.parent_path().filename();
  const std::string name = last.string();
  if (name == "..") return {};
  const size_t dot = name.rfind('.');
  // "a.b.TTF" gives "ttf", while a hidden file such as ".ufo" has its only dot at 0 and gives
  // nothing.
  if (dot == std::string::npos || dot == 0) return {};
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  // Tested before the conversion to code points below, since a file name may hold arbitrary bytes
  // on some platforms.
  if (!unicode::is_valid_utf8(extension)) return {};
  std::u32string lowered;
  for (char32_t c : unicode::utf8_to_utf32(extension)) lowered += unicode::to_lower(c);
  return unicode::utf32_to_utf8(lowered);
}

Result<Font> load_font_file(const std::filesystem::path& path, Lang lang) { return load_font_file(path, lang, FontLoading{}); }

Result<Font> load_font_file(const std::filesystem::path& path, Lang lang, const FontLoading& loading) {
  // A pipe or a device is refused before any reader opens it: reading one
  // would wait for ever or never end.
  if (auto openable = refuse_unopenable(path, lang); !openable) return fail(openable.error());
  const std::optional<Kind> kind = openable_kind(font_file_extension(path));
  auto font = read_by_kind(path, kind, lang, loading);
  if (!font) return font;
  // Opening a project has made these repairs already.
  if (kind != Kind::Project) {
    // What a project could not read back is refused now, not at its first save.
    if (auto deep = kept_nested_too_deeply(*font))
      return fail(path.filename().string() + tr(lang, " : " + deep->first, ": " + deep->second));
    auto repairs = repair_glyph_names_and_code_points(*font);
    // The glyphs are indexed again only when a repair was made, and once for all of them, after
    // the names and code points have settled.
    if (!repairs.empty()) {
      for (auto& repair : repairs) font->opening_repairs.push_back(std::move(repair));
      reindex_glyphs(*font);
    }
  }
  // This step runs for projects too, unlike the repairs above. The cycles are appended, so those a
  // reader has already recorded stay in the list.
  for (std::string& cycle : break_component_cycles(*font)) font->broken_cycles.push_back(std::move(cycle));
  return font;
}

// Picks the writer by the same extension rule as loading, but with its own shorter list: paths
// ending in .glyphspackage, .designspace or .ttf can be opened, yet end in the refusal at the
// bottom.
Status save_font_file(const Font& font, const std::filesystem::path& path, Lang lang) {
  const std::string extension = font_file_extension(path);
  if (extension == "quillora") {
    if (auto saved = save_project(font, path, lang); !saved) return fail(saved.error());
    return {};
  }
  if (extension == "glyphs") return write_glyphs_file(font, path, lang);
  if (extension == "ufo") {
    // The count is tested before any source is built or written. It also backs the use of
    // fonts.front() below, which writes a single package.
    if (font.masters.size() != 1)
      return fail(std::string(tr(lang, "un paquet .ufo ne tient qu’un master : enregistrez en .quillora ou .glyphs",
                                       "a .ufo package holds one master only: save as .quillora or .glyphs")));
    auto records = build_ufo_sources(font, false, lang);
    if (!records) return fail(records.error());
    if (auto written = ufo::write_ufo(path, records->fonts.front(), lang); !written) return fail(written.error());
    return {};
  }
  // The pattern depends on the language, so it is known only at run time and fmt::runtime is
  // needed to pass it. A path without an extension shows a bare dot between the quotes.
  return fail(fmt::format(fmt::runtime(tr(lang, "« .{} » n’est pas un format d’enregistrement : .quillora, .ufo ou .glyphs",
                                                  "“.{}” is not a format to save in: .quillora, .ufo or .glyphs")),
                          extension));
}

}  // namespace quillora
