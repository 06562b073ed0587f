#pragma once
// The scenario word "specimen": the reading of a scanned specimen driven
// without the mouse, with diagnostics on standard error in the run's language.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"

namespace quillora {

struct AppState;

// The words after "specimen": an image path, or one of small, apply,
// recognize, batch, select, output, metrics, report, textfile, threshold,
// rect, text, band and dump with its arguments. Wrong arguments fall back to
// the word's default.
void specimen_console(AppState& state, const std::vector<std::string>& words, std::ostream& err);
void specimen_console(AppState& state, const std::vector<std::string>& words);

// What "dump" prints for the naming in force, in the state's language.
std::string specimen_dump_text(AppState& state);

}  // namespace quillora
