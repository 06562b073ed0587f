#pragma once
// The operations of the Poster view that need no toolkit: keeping the view's
// state consistent with the font, specimen posters, the export, the editing
// commands behind the canvas, the options bar and the dock rows, and the
// scenario command `poster`.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/poster/poster_state.h"
#include "base/lang_text.h"
#include "core/model/board.h"

namespace quillora {

struct AppState;

// ---- Undo steps ----
// `touch` after an edit that changed posters only: such edits in a row form a
// run, and the compiled font made before the run serves its end (the compiled
// font holds no poster).
void touch_poster(AppState& state);
// Takes a preview build made before or during the run of poster-only edits
// that ends at the current edit as current, so that moving a frame does not
// compile the font again. Does nothing while a build runs or after any other edit.
void adopt_build_for_poster_edits(AppState& state);
// One whole-font step, the change on the current poster, then `touch`; inside
// a gesture (a drag on a field, a colour picker) the gesture's step covers it.
void change_current_poster(AppState& state, const std::function<void(Poster&)>& change);
// A gesture opens one step at its activation and closes it at its release; an
// unchanged one is dropped.
// The step takes the label, else the frame's action (the control's name when
// the control gives it).
void begin_poster_gesture(AppState& state, std::optional<std::string> label = std::nullopt);
void end_poster_gesture(AppState& state);

// ---- The compiled font ----
// The shaping operations over the last compiled build, stale or not; none before the first.
const ShapingFont* poster_drawing_font(AppState& state);
// The same, only when the build is of the font as it stands now: what exports
// and specimens wait for.
const ShapingFont* poster_current_font(AppState& state);

// ---- Housekeeping ----
// A poster exists and the indices are valid; a placeholder gives way to the
// specimen once the font is built; waiting specimens and exports run, or are
// dropped when the build of the font as it stands failed.
void ensure_poster_state(AppState& state);
// The specimen page (kinds 0 and 1) or the two pages of the type card (kind 2)
// of the current master, laid out with the compiled font.
std::vector<Poster> specimen_posters(AppState& state, const SpecimenRequest& request, const ShapingFont& font);
// The posters of the request, or none while the font is not built.
std::optional<std::vector<Poster>> build_specimen_posters(AppState& state, const SpecimenRequest& request);
void add_specimen_posters(AppState& state, const SpecimenRequest& request);
// "Spécimen", "Spécimen 2", … : the name, or the first numbered one free among the posters.
std::string unique_poster_name(const std::vector<Poster>& posters, const std::string& name);

// The current poster (ensure_poster_state has run), or none without posters.
Poster* current_poster(AppState& state);
const Poster* current_poster(const AppState& state);

// ---- Export ----
// Writes the current poster (or every poster for "pdf-all") to the path and
// reports in the export message and the status line. Waits for the build of
// the font as it stands: the request is kept, a later one replaces it.
void export_poster(AppState& state, const std::string& format, const std::filesystem::path& path,
                   bool echo = false);
// The size of a written file as the messages show it: at least 1, rounded up.
std::string kibibyte_size(std::size_t bytes, Lang lang);
// The suggested file name and identifier of the export window's choice:
// every poster in one PDF when asked for and there are several.
std::pair<std::string, std::string> export_file_choice(const AppState& state, const std::string& format);

// ---- Editing ----
std::vector<FrameVar> master_location(const AppState& state, const std::string& master_id);
void add_text_frame(AppState& state, std::string text, const std::string& master, std::vector<FrameVar> vars, double x,
                    double y, double width, double height, double size);
void add_rectangle(AppState& state, double x, double y, double width, double height);
void set_text_face(AppState& state, std::size_t index, Face face);
void set_frame_master(AppState& state, std::size_t index, const std::string& master, std::vector<FrameVar> vars);
std::optional<std::size_t> item_in_range(const AppState& state, double index);
// The item's rectangle (x_min, y_min, x_max, y_max).
Rect poster_item_rect(const PosterItem& item);
// Removes the item (later ones move down a place) and clears the selection.
void delete_poster_item(AppState& state, std::size_t index);
// Exchanges two items; the moved one stays selected at its new place.
void swap_poster_items(AppState& state, std::size_t from, std::size_t to);
// The Fill row, the alignment rows, the colour row and the feature toggles of the Element tab.
void set_shape_fill(AppState& state, std::size_t index, std::optional<Rgb> fill);
void set_frame_align(AppState& state, std::size_t index, Align align);
void set_frame_colour(AppState& state, std::size_t index, Rgb colour);
void remove_feature_tag(std::vector<std::string>& features, const std::string& tag);
void toggle_frame_feature(AppState& state, std::size_t index, const std::string& tag);

// ---- The page ----
struct PageFormat {
  const char* name;
  double short_side;
  double long_side;
};
const std::vector<PageFormat>& page_formats();
// The first format whose sides lie within 0.05 mm of the page's, else "Libre" / "Custom".
std::string page_format_label(const Poster& poster, Lang lang);
// One undo step; the page takes the format keeping its orientation.
void set_page_format(AppState& state, const PageFormat& format);
// One undo step; width and height swapped when the page is not already so.
void set_page_landscape(AppState& state, bool landscape);
// The item count word and the page size line of the canvas status.
std::string poster_status_line(const Poster& poster, Lang lang);
// Shortest decimal spelling with at most `decimals` decimals ("210", "215.9").
std::string short_number(double value, int decimals = 2);

// ---- Scenario ----
// One line `poster …` without its first word.
void poster_scenario_command(AppState& state, const std::vector<std::string>& words);

// ---- Report ----
// A tool's name as the tool rail and the report give it.
const char* poster_tool_name(PosterTool tool, Lang lang);
// The `--dump` lines of the Poster view, none when the font has no poster.
std::vector<std::string> poster_report_lines(const AppState& state);

// ---- Text layout ----
// The frame laid out with the compiled font (cached by frame, page and
// build); none before the first build.
const TextLayout* poster_frame_layout(AppState& state, std::size_t index);

}  // namespace quillora
