#pragma once
// The one entry point that turns a path into a font: the reader is chosen by
// the extension of the last path component alone (no content sniffing), and
// the font comes back with its component cycles broken.
#include <filesystem>
#include <string>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/font.h"

namespace quillora {

// The extension that picks the reader: the text after the last dot of the file
// name, lower-cased; empty when the name has no dot, when its only dot is its
// first character, for "..", and when it is not valid UTF-8.
std::string font_file_extension(const std::filesystem::path& path);

// Reads a project, UFO, designspace, Glyphs, compiled or WOFF font. Only reads:
// nothing is written. Readers' messages pass through unchanged; an unknown
// extension fails with "format non reconnu" / "unrecognised format" (messages in `lang`). A path
// that is neither a regular file nor a folder (a pipe, a device) is refused
// by name before any reader opens it; files are read up to 2 GiB, and a
// compiled or WOFF font whose first bytes are not its format's is refused
// before the rest is read.
Result<Font> load_font_file(const std::filesystem::path& path, Lang lang);
// How a file is read. With `default_master_only`, for a build of the default
// master alone, a Glyphs file is read with only that master's own layers: the
// other masters stay, their layers empty.
// With `package_files` false, for a font that is reported on or built but
// never saved back, a UFO's images, data files and the glyphs of its layers
// the font does not read are checked as usual but not kept.
struct FontLoading {
  bool default_master_only = false;
  bool package_files = true;
};
Result<Font> load_font_file(const std::filesystem::path& path, Lang lang, const FontLoading& loading);

// Writes the font in the format its extension names: a project file
// (.quillora), one UFO package (.ufo, a font of one master) or a Glyphs file
// (.glyphs). Any other extension, and a .ufo for several masters, is refused
// with a message in `lang` and nothing is written.
Status save_font_file(const Font& font, const std::filesystem::path& path, Lang lang);

}  // namespace quillora
