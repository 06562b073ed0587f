#pragma once
// What the command families of the batch language share: the call a command
// receives, the bilingual wording of reports, and the family tables.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/batch/batch.h"
#include "core/common/text.h"

namespace quillora::batch {

// One command line as a command sees it.
struct Call {
  Font& font;
  BatchState& state;
  const std::vector<std::string>& words;
  std::string master;  // the current master's identifier
  double units = 1;    // the coordinate bound: units per em, 1 when 0
  BatchCancel cancel = nullptr;
  Lang lang = Lang::Fr;  // the language of the reports and refusals

  // Argument i (1 = the word after the command word), empty when missing.
  std::string_view arg(std::size_t i) const {
    return i < words.size() ? std::string_view(words[i]) : std::string_view();
  }
  // Whether any word of the line, the command word included, is exactly `word`.
  bool flag(std::string_view word) const;
  bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
  // apply_to_target_layers on the current master and selection; fails when the
  // run was stopped meanwhile.
  Result<std::size_t> each_layer(const LayerOperation& operation);
  // The target glyphs that have a layer under the current master, with that
  // layer of the real font, for commands that visit layers themselves.
  std::vector<std::size_t> targets() const;
};

using Command = Result<std::string> (*)(Call& call);

struct CommandEntry {
  std::string_view word;
  Command run;
};

// The message text of the language with its values put in, counts grouped and
// each "{singular|plural}" chosen by the count before it (see counted_format).
template <class... Args>
std::string say(Lang lang, TextPair text, const Args&... args) {
  return counted_format(text.in(lang), lang, args...);
}

// The name of an argument in the language.
inline std::string_view name(Lang lang, TextPair text) { return text.in(lang); }

Result<std::string> interrupted(Lang lang);

std::span<const CommandEntry> outline_commands();
std::span<const CommandEntry> measure_commands();
std::span<const CommandEntry> generate_commands();

}  // namespace quillora::batch
