#pragma once
// The writing grid's work behind its window: the dated PDF of the sheet, the
// 135 cells laid in the Edit view to draw on screen, the import of a picture
// of a filled sheet, its reading (on a worker, again whenever what it reads
// changes) and the glyphs created from the read cells. Free of the toolkit:
// the window raises requests and shows this state.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/grid_state.h"
#include "app/shell/tasks.h"
#include "core/grid/locate.h"
#include "core/grid/read_cells.h"
#include "core/grid/sheet.h"
#include "core/scan/scan_image.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;

// What the panel asks for during one frame.
struct WritingGridRequests {
  bool pdf = false;
  bool on_screen = false;
  bool import = false;
  bool create = false;
};

// The sheet of the active font's current master.
WritingGridSheet current_grid_sheet(const AppState& state);

// Writes the PDF of the current master's sheet, dated today (UTC), to the path
// through a temporary sibling; the system's error text on failure.
std::optional<std::string> write_writing_grid_pdf(AppState& state, const std::string& path);
// Adds the glyphs the sheet lacks (one undo step, only when some are missing),
// lays the 135 cells in the Edit view's writing-grid layout and closes the window.
void start_writing_grid_on_screen(AppState& state);
// Reads the picture file and locates its markers; the reading starts at once.
// The read or decoder failure text leaves the previous picture in place.
std::optional<std::string> import_filled_grid(AppState& state, const std::string& path);
// Takes a finished reading and starts a new one when its inputs changed; a
// reading of inputs that changed meanwhile is dropped.
void reread_writing_grid(AppState& state);
// Waits for the reading under way (scripted runs), then takes it.
void finish_writing_grid_read(AppState& state);
// Writes the read cells into the font (one undo step) and shows them in the Edit view.
void create_glyphs_from_grid(AppState& state);

// "Grille Family.pdf" / "Grid Family.pdf", with / \ : made hyphens.
std::string grid_pdf_file_name(std::string_view family, Lang lang);
// "YYYY-MM-DD" of a time in seconds since 1970 (UTC); before 1970 gives 1970-01-01.
std::string grid_date_text(int64_t seconds);
// The inputs of a reading as a text: equal texts read the same cells.
std::string grid_read_key(const AppState& state);

// The reduced copy of a picture the window shows: one pixel every `step`
// source pixels, within about 1400 × 1000 (ink inverted on a negative).
struct GridPreview {
  unsigned step = 1;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
GridPreview grid_preview_pixels(const GreyScan& image);

// The window's actions in their order, after the window was drawn; the
// file dialogs open here, and never in a scripted run.
void run_grid_requests(AppState& state, const WritingGridRequests& requests);

// The scenario word "grid": alone it opens the window; "pdf PATH", "fill",
// "import [contours] PATH", "apply [ghost]".
void grid_command(AppState& state, const std::vector<std::string>& words);

// "grille fenêtre ouverte|fermée, N cases lues, seuil T, squelettes oui|non,
// pose directe|fantômes" for the state report.
std::string grid_report_line(const AppState& state);

// The markers line and the cells lines the import prints with --dump.
std::string grid_markers_dump_line(const GridState& grid, std::uint16_t expected_code, Lang lang);
std::string grid_cell_dump_line(const ReadCell& cell, Lang lang);

}  // namespace quillora
