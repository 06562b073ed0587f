#pragma once
// The glyph inspector of the dock: the "Propriétés" / "Properties" tab of the
// Edit view (the edited layer of the active glyph, as a column of sections)
// and the "Glyphe" / "Glyph" tab (the target glyph or glyphs), and the texts
// and readings the sections share.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "app/shell/geometry.h"
#include "core/model/records.h"

namespace quillora {

struct AppState;
struct CrashReportEntry;
struct Font;
struct Guide;
enum class View : uint8_t;

namespace ui {

struct Palette;

// The dock's "Propriétés" / "Properties" and "Glyphe" / "Glyph" tabs.
void glyph_side_panel(AppState& state);
void multi_glyph_panel(AppState& state);
// The explanatory paragraph that ends the list of canvas layers.
void canvas_layers_hint(const Palette& palette, Lang lang);
// The Edit view's "Calques" / "Layers" tab: each display layer of the canvas
// behind its eye, the hint, and the intermediate layers of the open glyph
// when the font has axes.
void canvas_layers_panel(AppState& state);
// The body of the "Colonnes" / "Columns" menu of the Font view's list: a
// checkbox per column but the name, each toggle saved at once.
void columns_menu(AppState& state, Lang lang);
// The crash reports list: a row per entry, its date then its summary.
void crash_report_row(const Palette& palette, const CrashReportEntry& entry);
void crash_report_rows(const Palette& palette, const std::vector<CrashReportEntry>& entries);
// The font's summary in the Font view's top bar, drawn only when more than
// 40 points are left, on one line cut to fit; in a bar laid out in rows it
// takes a row of its own where the rest of its row cannot hold it whole.
void font_summary_line(const std::string& text, Rgba colour);

// The proof strips of the Edit view at the top of `area`, while proofs are
// shown: the proof rows (height from `witness_h`, dragged within 90 to 420
// and saved when it moves by more than half a point), then the spacing table
// (90 points) when it is on. The height they take.
float proof_panels(AppState& state, Rect area);

// Refills the name, Unicode and group texts when they belong to another glyph.
void sync_side_fields(AppState& state, std::size_t glyph_index);

}  // namespace ui

// The code points of a typed Unicode text: tokens cut at white space, commas
// and semicolons, each read as hexadecimal ("U+00E9", "uni00E9", "e9") or,
// when it is one character, as that character; unreadable tokens dropped.
std::vector<uint32_t> parse_code_points(std::string_view text);
// One token of such a text; none when it gives nothing.
std::optional<uint32_t> next_code_point(std::string_view token);
// Upper-case hexadecimal, at least four digits ("00E9").
std::vector<std::string> code_point_hex_texts(const std::vector<uint32_t>& code_points);
// The same with "U+" before each.
std::vector<std::string> code_point_labels(const std::vector<uint32_t>& code_points);
// A valid character that is neither a control character nor white space.
bool is_visible_char(uint32_t code_point);

// The names the Glyph tab proposes for a glyph: a name for its first code
// point, or a code point for its name; none when nothing fits.
std::optional<std::string> glyph_name_proposal(const AppState& state, std::size_t glyph_index);
std::optional<uint32_t> code_point_proposal(const AppState& state, std::size_t glyph_index);

// Renames the glyph and what names it (components, groups, kerning, metric
// keys, rule substitutions) in one undo step; false with a status message
// when the name is empty or taken, false without one when it is unchanged.
bool commit_glyph_rename(AppState& state, std::size_t glyph_index, std::string_view text);
// Whether feature code names the glyph as a whole word.
bool feature_code_names(std::string_view code, std::string_view glyph_name);

// Puts the glyph in the side's group (prefix + name), or in none when the
// trimmed name is empty, with one undo step; nothing when it is already so.
void commit_group_field(AppState& state, std::size_t glyph_index, std::string_view prefix, std::string_view text);

inline constexpr float kProofRowsMin = 90;
inline constexpr float kProofRowsMax = 420;
inline constexpr float kProofTableHeight = 90;
// The height of the proof rows strip: the stored one held within 90 to 420,
// never more than the room.
float proof_rows_height(float stored, float room);
// Takes the strip's height into the settings when it differs by more than
// half a point; whether it did (and the settings are to be saved).
bool keep_proof_rows_height(Settings& settings, float height);

// The location of a new intermediate layer: every axis of the font with the
// typed value, or its default; typed tags of no axis left out.
Location complete_location(const std::vector<Axis>& axes, const std::map<std::string, double, std::less<>>& typed);
// "9 glyphs · 2 empty · 2 masters · UPM 1000", counts joined to their words
// by no-break spaces: the summary line of the Font view's top bar.
std::string font_summary_text(const Font& font, std::string_view master_id, Lang lang);

// The age of an undo step: "à l’instant", "12 s", "3 min", "1 h 02".
std::string history_age_label(uint64_t seconds, Lang lang);
// The label of a guide row: "Horizontal · y 700", "Vertical · x 250",
// "30.0° · 100, 250".
std::string guide_label(const Guide& guide);

}  // namespace quillora
