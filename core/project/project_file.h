#pragma once
// The `.quillora` project file: the whole font as one compact JSON object,
// opened with its repairs (non-finite values, missing masters, component
// cycles, aligned components) and saved without ever leaving a half-written
// file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/lang_text.h"
#include "base/result.h"
#include "platform/io_error.h"
#include "core/json/reader.h"
#include "core/json/writer.h"
#include "core/model/font.h"

namespace quillora {

inline constexpr std::string_view kCurrentFormat = "quillora/1";

// Appends the font object (compact form) to the writer.
void serialize_font(JsonWriter& writer, const Font& font);
// Reads one font object (or the array of its values); the name index stays empty.
bool deserialize_font(JsonReader& reader, Font& font);

// The major version of a tag "quillora/<major>[.<rest>]": an optional "+" and
// decimal digits within 32 bits; none for anything else.
std::optional<std::uint32_t> format_major_version(std::string_view tag);
// Whether the tag's major version is above the current format's.
bool is_newer_format(std::string_view tag);

// Reads the file whole (a regular file of at most 2 GiB: read_opened_file);
// bytes that are not UTF-8 are refused, then parse_project. Messages are in `lang`.
Result<Font> open_project(const std::filesystem::path& path, Lang lang);
// Reads the text as a font and repairs it: a font without masters gets the
// default master, non-finite values are repaired (repaired_count), glyphs
// without a name or with a name taken are renamed and code points that are no
// characters removed (these and the added master in opening_repairs), the name
// index is rebuilt, component cycles are broken (broken_cycles) and aligned
// components realigned. Names carried by several glyphs in the file are listed
// in `duplicate_names` when given.
Result<Font> parse_project(std::string_view text, Lang lang, std::vector<std::string>* duplicate_names = nullptr);

// The project text of the font, written from a copy when board canvases are
// held as glyphs or a value is not finite; the font itself never changes.
// `repaired` receives the number of values repaired on the written copy.
// A font whose text the project reader would refuse (units per em out of
// range, a node past a glyph's bounds, kept values nested too deeply, text
// that is not UTF-8) is refused with a message in `lang`, nothing written.
Result<std::string> project_to_json(const Font& font, std::uint64_t* repaired = nullptr, Lang lang = Lang::Fr);

// Writes the project text to the path through a unique temporary sibling and
// a rename; a read-only target is refused with "fichier en lecture seule".
// Returns the number of values repaired on the written copy (0 when the font
// held only finite values).
Result<std::uint64_t> save_project(const Font& font, const std::filesystem::path& path, Lang lang);
// The same with the text handed to `write` in place of the safe write to the
// path, which still names the target of the read-only check.
using ProjectWriter = std::function<Result<void, IoError>(std::string_view)>;
Result<std::uint64_t> save_project(const Font& font, const std::filesystem::path& path, Lang lang,
                                   const ProjectWriter& write);

}  // namespace quillora
