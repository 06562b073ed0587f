#pragma once
// The scenario word "specimen": the reading of a scanned specimen driven
// without the mouse, with French diagnostics on standard error.
#include <iosfwd>
#include <string>
#include <vector>

namespace quillora {

struct AppState;

// The words after "specimen": an image path, or one of small, apply,
// recognize, batch, select, output, metrics, report, textfile, threshold,
// rect, text, band and dump with its arguments. Wrong arguments fall back to
// the word's default.
void specimen_console(AppState& state, const std::vector<std::string>& words, std::ostream& err);
void specimen_console(AppState& state, const std::vector<std::string>& words);

// What "dump" prints for the naming in force.
std::string specimen_dump_text(AppState& state);

}  // namespace quillora
