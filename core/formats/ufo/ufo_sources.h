#pragma once
// A font as UFO 3 sources with a designspace, and such sources read back as a font.
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "core/model/font.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

namespace quillora {

struct UfoSourcesOptions {
  // Sources for the font compiler: build-only content, written without flushes.
  bool for_build = false;
  // The files the open document was read from (a .ufo package or a
  // .designspace file, whose sources count too): the writer refuses to
  // replace any of them.
  std::vector<std::filesystem::path> document_sources;
  // The language of the messages.
  Lang lang = Lang::Fr;
};

// The records of a font's sources, as write_ufo_sources saves them: one UFO
// package per master (with its file name) and, for two or more masters and at
// least one axis, a designspace naming them. Builds hand them to the compiler
// in memory.
struct UfoSourceRecords {
  std::vector<std::string> file_names;  // one per master, in master order
  std::vector<ufo::UfoFont> fonts;      // the packages, in the same order
  std::optional<ufo::Designspace> designspace;
  std::string stem;  // the packages' file names begin with it
  // The designspace's file name without its extension: the name of the
  // designspace the font was read from while its family is unchanged, else `stem`.
  std::string designspace_stem;
  // The glyphs whose inking fell back to the plain offset outline, master
  // after master, each once (add_ink_fallback): the export reports them.
  std::vector<std::string> ink_fallbacks;
};
// Once `cancel` is raised the masters stop between glyphs and the records are
// incomplete: the caller, who raised it, drops them.
// Messages are worded in `lang`, as are those of the readers below.
// Sources for a build of TrueType outlines write a glyph whose curves are all
// quadratic at heart as quadratic contours; with `cubic_outlines` (CFF) every
// glyph keeps its contours as drawn.
Result<UfoSourceRecords> build_ufo_sources(const Font& font, bool for_build, Lang lang,
                                           const std::atomic<bool>* cancel = nullptr, bool cubic_outlines = false);

// One UFO package per master and, for two or more masters and at least one
// axis, a designspace. Returns the designspace's path, else the first package's.
Result<std::filesystem::path> write_ufo_sources(const Font& font, const std::filesystem::path& folder,
                                                const UfoSourcesOptions& options = {});

// One UFO package as a font with one master "m01". With `package_files`
// false, for a font that is reported on or built but never saved back, the
// package's images, data files and other layers' glyphs are read (and their
// faults reported) but not kept; see keep_ufo_master.
Result<Font> read_single_ufo(const std::filesystem::path& path, Lang lang, bool package_files = true);
// A designspace with its sources: masters, intermediate layers, axes, rules,
// instances; `package_files` as for read_single_ufo.
Result<Font> read_ufo_or_designspace(const std::filesystem::path& path, Lang lang, bool package_files = true);
// One more master from a UFO package; returns its identifier. The font is left
// untouched on failure.
Result<std::string> add_master_from_ufo(Font& font, const std::filesystem::path& path, Lang lang);

}  // namespace quillora
