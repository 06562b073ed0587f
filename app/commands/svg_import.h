#pragma once
// An SVG drawing into the edited glyph: the pending import of the "Paste an
// SVG" window, its scale, the import itself with its one undo step and its
// messages, the Glyph menu's file import and the `svg` word of scripted runs.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "core/formats/svg/svg_document.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;

// The height the drawing is fitted to: the current master's cap height
// (mode 1) or x-height (mode 2), else the first master's, else 700 or 500.
double svg_reference_height(const AppState& state, int mode);
// One text per kind of issue, in order of first appearance, " ×n" after a
// repeated one, joined by ", ".
std::string svg_issue_summary(const std::vector<SvgIssue>& issues, Lang lang);
// "120 × 79.5": whole numbers within 0.05 of one, else one decimal.
std::string svg_size_text(double width, double height);
// Adds the document's contours after those of the edited layer, selected, in
// one undo step; the number added. Messages in the status line.
std::size_t import_pasted_svg(AppState& state, const SvgDocument& document, int mode, const std::string& source);
// Reads the file and opens the paste window with it (or says why not).
void open_svg_file(AppState& state, const std::filesystem::path& path);
// Glyph › Import an SVG into the glyph…: the file dialog, then open_svg_file.
void import_svg_file_dialog(AppState& state);
// Glyph › Paste an SVG: the hint that Ctrl+V does it.
void show_paste_hint(AppState& state);
// `svg window <path>`, or `svg <path> [x|cap|units]`: imported at once, one
// line on standard output.
void svg_command(AppState& state, const std::vector<std::string>& words);

}  // namespace quillora
