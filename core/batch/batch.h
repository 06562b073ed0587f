#pragma once
// The batch command language: one command per line against one font held in
// memory. A line either succeeds with one report (the font and the batch state
// keep its changes, then the upkeep runs) or fails with one message and leaves
// the font and the state exactly as they were. The `--batch` runner, the
// command console and the script function `batch` all feed it.
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "core/batch/batch_state.h"
#include "core/common/number_text.h"
#include "core/common/text.h"
#include "core/model/font.h"

namespace quillora {

// Raised by the caller to stop a long line between glyphs (a script run that is
// stopped); null when nothing can stop the run.
using BatchCancel = const std::atomic<bool>*;

// Runs one line, its report or refusal worded in the language.
Result<std::string> execute_batch_line(Font& font, BatchState& state, std::string_view line, Lang lang,
                                       BatchCancel cancel = nullptr);
// The dispatch of a split line (guard, command, upkeep); no snapshot.
Result<std::string> dispatch_batch_command(Font& font, BatchState& state,
                                           const std::vector<std::string>& words, Lang lang,
                                           BatchCancel cancel = nullptr);

// The line split at every Unicode white-space character; no quoting.
std::vector<std::string> split_batch_words(std::string_view line);
// The text of the line after its first `skipped_words` words, as typed (inner
// white space kept), white space at both ends dropped; empty when the line has
// no more words. Lines whose last argument is a path take it this way.
std::string_view batch_line_rest(std::string_view line, std::size_t skipped_words);

// Argument `index` (1 = the word after the command word) read as a number
// within [minimum, maximum]; the default when the word is missing or is an
// option word. `name` is the argument as messages show it, in the language
// of the refusal.
Result<double> parse_number_arg(const std::vector<std::string>& words, std::size_t index,
                                double default_value, std::string_view name, double minimum,
                                double maximum, Lang lang);
// The same, the bounds themselves excluded (a default is checked too).
Result<double> parse_number_arg_strict(const std::vector<std::string>& words, std::size_t index,
                                       double default_value, std::string_view name,
                                       double minimum, double maximum, Lang lang);
// The word read as a decimal number (inf and nan included), or none.
std::optional<double> parse_optional_number(std::string_view word);

// Numbers in reports: format_number and format_optional_number
// (common/number_text.h).

// The glyphs the selection names, in selection order (every glyph when empty);
// unknown names are skipped, a name given twice gives its glyph twice.
std::vector<std::size_t> target_glyph_indices(const Font& font, const std::vector<std::string>& selection);

// Calls the operation on the layer under the master of every target glyph,
// with a copy of the font as it was when the command started as read-only
// context. Returns the number of layers visited; a raised cancel flag stops
// the walk before the next glyph.
using LayerOperation = std::function<void(const Font& context, Layer& layer)>;
std::size_t apply_to_target_layers(std::string_view master_id, Font& font,
                                   const std::vector<std::string>& selection,
                                   const LayerOperation& operation, BatchCancel cancel = nullptr);

// Regeneration of the generated feature code, run after every successful line
// while the font's automatic features are on: the feature-code assembly unless
// a test installs its own; null puts the assembly back.
using FeatureRegenerator = void (*)(Font& font);
void set_feature_regenerator(FeatureRegenerator regenerate);

}  // namespace quillora
