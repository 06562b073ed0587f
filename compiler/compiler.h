#pragma once
// The in-process font compiler: UFO sources (one .ufo package, or a
// .designspace with its masters) in, OpenType bytes out, all in memory.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "compiler/fea/diagnostics.h"
#include "compiler/tables/cff.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

namespace quillora::compiler {

struct CompileError {
  // Cancelled: the caller's cancel flag stopped the build; nothing was made.
  enum class Kind { FeatureCode, Source, Internal, Cancelled };
  Kind kind = Kind::Internal;
  std::string message;  // in the language the build was asked in
  // Of a feature-code error: the parser's diagnostic with its file, line and
  // column (its message is `message`).
  fea::LocatedDiagnostic feature;
  // The text shown for the error, in `lang`: a feature-code error as
  // "feature code, line 2: message — “text of the line”".
  std::string display(Lang lang) const;
};

struct CompileOptions {
  // The outlines of a static font: TrueType, or CFF drawn from the sources'
  // cubic outlines. A variable font has TrueType outlines only.
  OutlineFormat outlines = OutlineFormat::TrueType;
  // Of CFF outlines: how a glyph's overlaps are merged before its stems are
  // measured; none: the stems of the outline as drawn.
  OverlapMerger merge_overlaps;
  bool prefer_simple_glyphs = false;   // 4
  bool flatten_components = false;     // 8
  bool decompose_transformed = false;  // 16
  bool keep_direction = false;         // 64
  bool production_names = false;       // 128
  bool decompose_components = false;   // 256
  // Raised by the caller (from any thread) to stop the build between glyphs
  // and between lookups; the build then fails with Kind::Cancelled.
  const std::atomic<bool>* cancel = nullptr;
  // The language of the build's messages (errors and warnings).
  Lang lang = Lang::Fr;
  // Why the feature code's includes fail when the sources lie in no folder
  // (an empty include root), in the build's language; empty: the compiler's
  // own words.
  std::string include_refusal;
  // The options from their bit values.
  static CompileOptions from_word(uint32_t word);
};

// The options every font build of the program compiles with, as a word:
// prefer simple glyphs (4) and production names (128).
inline constexpr uint32_t kFontBuildOptionWord = 132;

struct CompiledFont {
  std::vector<uint8_t> bytes;
  std::vector<std::string> glyph_order;  // source names, in the font's glyph order
  std::map<std::string, std::string> production_names;  // source name → name in the font
  // What the build left out (instances outside the axes, kerning pairs the
  // feature code's own kern block stands in for) and where generated kerning
  // went beside that block.
  std::vector<std::string> warnings;
  // The font carries no glyph names (post format 3): they were more than a
  // format 2 post table holds.
  bool post_without_names = false;
  // Colour glyphs and layer glyphs the source's colour layers name but the
  // font lacks: their layers are left out of COLR. Sorted, each once.
  std::vector<std::string> dropped_color_layers;
};

// The family's settings beside its masters' own, as fontmake reads them: a
// feature writer list ("com.github.googlei18n.ufo2ft.featureWriters") found in
// `lib` stands before the default master's. `origin` says where they come
// from, for the build's notes: a designspace's lib, or a Glyphs source (its
// user data, or its kern feature written by hand, beside which glyphsLib keeps
// the generated kerning).
struct FamilySettings {
  enum class Origin { Designspace, GlyphsUserData, GlyphsHandKern };
  ufo::PlistDict lib;
  Origin origin = Origin::Designspace;
};

// The sources read and checked, ready to compile.
class CompilerInput {
 public:
  ~CompilerInput();
  CompilerInput(CompilerInput&&) noexcept;
  CompilerInput& operator=(CompilerInput&&) noexcept;
  struct State;
  explicit CompilerInput(std::unique_ptr<State> state);
  const State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// Opens a ".designspace" or ".ufo" (told apart by the extension). A
// designspace with several sources on its axes is a variable font. The error
// is worded in `lang`, as is the other opening's below.
Result<CompilerInput, CompileError> open_compiler_input(const std::filesystem::path& path, Lang lang);
// A designspace whose sources are already in memory, keyed by the sources'
// file names; feature code includes are named relative to `include_root` and
// must lie below one of `include_fences` (none: below `include_root`) once
// links are resolved, and an empty root makes every include fail. The family's
// settings are the designspace's lib unless `family` is given.
Result<CompilerInput, CompileError> open_compiler_input(ufo::Designspace designspace,
                                                        std::map<std::string, ufo::UfoFont> fonts,
                                                        const std::filesystem::path& include_root, Lang lang,
                                                        std::vector<std::filesystem::path> include_fences = {},
                                                        std::optional<FamilySettings> family = std::nullopt);
Result<CompiledFont, CompileError> compile_font(const CompilerInput& input, const CompileOptions& options);
// The same font from an input its owner gives up: the sources' outlines are
// freed as soon as the compile has read them, so the build holds less at once.
// The input is spent: only its destruction is left.
Result<CompiledFont, CompileError> compile_font(CompilerInput&& input, const CompileOptions& options);

}  // namespace quillora::compiler
