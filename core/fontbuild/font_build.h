#pragma once
// The font build: the in-memory font turned into the bytes of an installable
// TrueType font, or one message. Every step that changes the font works on a
// copy; the caller's font is never touched.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/features/feature_assembly.h"
#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/font.h"
#include "ufo/fontinfo.h"

namespace quillora {

// What the build knows of the document beyond the font.
struct BuildContext {
  // The folder of the saved project: `include` statements of the feature code
  // resolve below it, never elsewhere. Empty for a font never saved, whose
  // includes are refused with a message.
  std::filesystem::path project_folder;
  // Set when the font has a folder but the caller does not let includes be
  // read from it (a script whose project lies outside its permitted folders):
  // every include then fails with the feature-file error at its line, rather
  // than with the message for a font never saved.
  bool includes_refused = false;
  // Without a project folder, the reason every include is refused with when
  // the caller knows a truer one than "never saved" (a font read from a
  // source, which has no project file); empty for that message.
  std::string include_refusal;
  // Raised by the caller, from any thread, to stop the build: it is read
  // between the build's steps, between glyphs and between lookups, and the
  // build then returns the cancelled result (build_was_cancelled) having made
  // nothing.
  const std::atomic<bool>* cancel = nullptr;
  // The language of the build's messages.
  Lang lang = Lang::Fr;
  // The compiler writes CFF outlines (an OTF font) in place of TrueType ones:
  // a static font's only.
  bool cff_outlines = false;
};

// Whether the context's cancel flag is raised.
inline bool build_cancel_requested(const BuildContext& context) {
  return context.cancel && context.cancel->load(std::memory_order_relaxed);
}
// The message of a build its cancel flag stopped.
inline std::string build_cancelled_message(Lang lang) { return std::string(tr(lang, "construction annulée", "build cancelled")); }
// Whether a build failed with its cancel flag raised: a stopped build is known
// by the flag that stopped it, never by its message.
template <class T, class E>
bool build_was_cancelled(const Result<T, E>& built, const BuildContext& context) {
  return !built && build_cancel_requested(context);
}

// What the font build knows of the compiled font's glyphs: the compiled
// font's own names may be production names, or absent (post format 3, CFF).
struct CompiledGlyphNames {
  std::vector<std::string> glyph_order;                 // source glyph name of each glyph id
  std::map<std::string, std::string> production_names;  // source name → name in the compiled font
};

struct BuiltFont {
  Bytes bytes;
  // The compiled glyph order by source name and the production names.
  CompiledGlyphNames names;
  // Colour layers left out of COLR because their glyph did not reach the
  // compiled font: the layer glyph names, sorted, each once.
  std::vector<std::string> dropped_color_layers;
  // The glyph names were more than a format 2 post table holds: the font has
  // none (post format 3).
  bool post_without_names = false;
  // What the compiler left out of the font, in the build's language:
  // instances outside the axes, kerning a kern block of the feature code stands in for.
  std::vector<std::string> left_out;
  // The glyphs whose brush inking fell back to the plain offset outline: they
  // are in the font with their overlaps unmerged. Each once (add_ink_fallback).
  std::vector<std::string> ink_fallbacks;
};

// Why a build failed, in the build's language, with the glyphs whose inking
// had fallen back before it stopped: an export reports those with the failure.
struct BuildError {
  BuildError(std::string why, std::vector<std::string> fallbacks = {})
      : message(std::move(why)), ink_fallbacks(std::move(fallbacks)) {}
  std::string message;
  std::vector<std::string> ink_fallbacks;
};

// A built font, or why it could not be built.
using BuildResult = Result<BuiltFont, BuildError>;

// The build's note on a font written without glyph names; none for a font
// that has them.
std::optional<std::string> glyph_names_note(const BuiltFont& built, Lang lang);
// Every note of the build for its report: what was left out, then the glyph names note.
std::vector<std::string> build_notes(const BuiltFont& built, Lang lang);

// Pre-flight checks, then a variable build (an axis and more than one master,
// one of them at the default location) or a static build of the first master.
BuildResult compile_ttf(const Font& font, const BuildContext& context = {});
// compile_ttf of a font the caller hands over: the same checks and the same
// bytes, but the model is let go of once the sources are made from it, before
// the compile takes its own memory, and in a process that ends with the build
// (prepared for a short run) the pages it held go back to the system.
BuildResult compile_handed_over_ttf(Font&& font, const BuildContext& context = {});
// font_for_master, then compile_with_color.
BuildResult compile_master_ttf(const Font& font, std::string_view master_id, const BuildContext& context = {});
// The font interpolated at the location as a static font with one master
// named after the instance, then compile_with_color.
BuildResult compile_instance_ttf(const Font& font, const Location& location, std::string_view name,
                                       const BuildContext& context = {});
// The instance as a static font under the family it names (a Glyphs
// source's instance of a second family keeps that family's names).
Result<Font> instance_font(const Font& font, const Instance& instance, Lang lang);
// instance_font, then compile_with_color.
BuildResult compile_instance_ttf(const Font& font, const Instance& instance, const BuildContext& context = {});
// Component re-alignment, colour layers (their glyphs exported), run_font_compiler.
BuildResult compile_with_color(const Font& font, const BuildContext& context = {});
// The checks that guard the compiler, the sources built in memory, the
// compiler run and the translation of its errors.
BuildResult run_font_compiler(const Font& font, const BuildContext& context = {});
// The variable road: the one place that answers for variable builds.
BuildResult compile_variable_ttf(const Font& font, const BuildContext& context = {});
// The font's sources handed to the compiler in memory: one master's UFO, or a
// designspace with every master for a font with an axis and several masters.
BuildResult compile_sources(const Font& font, const BuildContext& context = {});

// A copy reduced to one master as a static font: the master's rules applied,
// its layers alone kept, no axes, instances or location. An identifier that
// matches no master keeps the first master, with no rule applied.
Font font_for_master(const Font& font, std::string_view master_id);

// The size estimate of the format 4 character map (refused above 32000).
inline constexpr std::uint64_t kCmapFormat4Limit = 32000;
std::uint64_t estimate_cmap_format4_size(const Font& font);

// Exported glyphs holding open contours without ink, with how many.
std::vector<std::pair<std::string, std::size_t>> open_contour_glyphs(const Font& font);
std::optional<std::string> open_contour_warning(const Font& font, Lang lang);

// For more than one master: each exported glyph that cannot be interpolated,
// with the reason in `lang`.
// Stops early (the list then incomplete) once `cancel` is raised.
std::vector<std::pair<std::string, std::string>> interpolation_problems(const Font& font, Lang lang,
                                                                       const std::atomic<bool>* cancel = nullptr);

}  // namespace quillora
