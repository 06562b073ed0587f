#pragma once
// An SVG drawing into the edited glyph: the pending import of the "Paste an
// SVG" window, its scale, the import itself with its one undo step and its
// messages, the Glyph menu's file import and the `svg` word of scripted runs.
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/edit/canvas_state.h"
#include "core/formats/svg/svg_document.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;
struct Font;

// The height the drawing is fitted to: the current master's cap height
// (mode 1) or x-height (mode 2), else the first master's, else 700 or 500.
double svg_reference_height(const AppState& state, int mode);
// The same for the font (none: the defaults) and the master named.
double svg_reference_height(const Font* font, std::string_view master, int mode);
// A drawing of more bytes than this is read on a thread, the paste window
// saying so with a Stop button meanwhile; a smaller one is read at once.
inline constexpr std::size_t kSvgReadAtOnceBytes = std::size_t(256) << 10;
// Starts reading the drawing on a thread, with its contours at each scale of
// the window for the heights given (units, cap height, x-height).
std::shared_ptr<SvgReading> start_svg_reading(std::string text, const std::array<double, 3>& sizes);
// Stops the reading: its thread ends soon, its result is dropped.
void stop_svg_reading(SvgReading& reading);
// The frame's look at the pending import's reading: none while it runs (a
// frame is asked for meanwhile); once it ended, true when the window has its
// drawing, false when the import is over (its reason in the status line).
std::optional<bool> take_svg_reading(AppState& state, PendingSvgImport& pending);
// The pending import's contours for the scale, made (and kept) when missing
// or made for another height.
const SvgLayerContours& svg_contours_for_mode(AppState& state, PendingSvgImport& pending, int mode);
// One text per kind of issue, in order of first appearance, " ×n" after a
// repeated one, joined by ", ".
std::string svg_issue_summary(const std::vector<SvgIssue>& issues, Lang lang);
// "120 × 79.5": whole numbers within 0.05 of one, else one decimal.
std::string svg_size_text(double width, double height);
// Adds the document's contours after those of the edited layer, selected, in
// one undo step; the number added. Messages in the status line.
// `converted`, when given, holds the document's contours at that scale.
std::size_t import_pasted_svg(AppState& state, const SvgDocument& document, int mode, const std::string& source,
                              const SvgLayerContours* converted = nullptr);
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
