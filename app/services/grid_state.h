#pragma once
// The writing grid's state: its window, the imported sheet and what was read
// of it, which the application state holds.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/tasks.h"
#include "core/grid/locate.h"
#include "core/grid/read_cells.h"
#include "core/grid/sheet.h"
#include "core/model/path.h"
#include "core/scan/scan_image.h"

namespace quillora {

// A reading of the picture under way, for the inputs named by `key`.
struct GridRead {
  Task<std::vector<ReadCell>> task;
  std::string key;
};

// What the window's strip shows of the read cells: their outlines (strokes
// inked) and their stroke centre lines, made again only when the cells change.
struct GridStripShapes {
  std::string key;
  std::size_t count = 0;
  std::vector<Path> fills, strokes;
};

struct GridState {
  std::optional<uint64_t> texture;  // the imported picture as "grid-sheet"
  unsigned step = 1;                // picture pixels per texture pixel
  std::shared_ptr<const GreyScan> image;
  std::string file_name;
  std::optional<GridMarkers> markers;
  std::optional<std::string> marker_error;
  std::vector<ReadCell> cells;
  std::string read_key;  // the inputs of `cells`
  GridStripShapes strip;
  GridReadSettings settings;
  float live_threshold = 128;
  bool window_open = false;
  // Raised by show_writing_grid: the window comes to the front with the
  // keyboard focus in the next frame.
  bool bring_forward = false;
  bool direct = true;  // draw into the current master; false: lay scan ghosts
  // Counts the imports, so that a reading knows which picture it read.
  uint64_t picture = 0;
  std::optional<GridRead> reading;
  // The import asked for its `case` lines on standard output once read.
  bool dump_cells = false;
};

// Opens the window; one open already (behind another window, or left while
// the main window took the focus) comes to the front with the keyboard focus,
// so that the keys typed next, Escape among them, reach it.
inline void show_writing_grid(GridState& grid) {
  grid.window_open = true;
  grid.bring_forward = true;
}

}  // namespace quillora
