#pragma once
// The Preview's options, kept in the application state as long as the
// program runs; the text size is a setting of its own.
#include <string>

#include "core/bidi/bidi.h"

namespace quillora {

struct PreviewOptions {
  float tracking = 0;  // font units after every advance, in the preview only
  TextDirection direction = TextDirection::Auto;
  bool waterfall = false;
  bool specimen_sheet = false;
  bool paper_off = false;  // the sheet in the interface colours
  bool screen_rendering = false;
  std::string raster_sizes;  // pixels per em, separated by spaces
  float bar_squeeze = 0;     // 0 … 260 px
  float screen_panel_width = 0;  // the screen-rendering panel dragged by its edge; 0: the default
};

// A document became the active one: tracking, squeeze, sheet and paper
// return to their defaults; the rest carries over.
inline void reset_preview_options_for_document(PreviewOptions& options) {
  options.tracking = 0;
  options.bar_squeeze = 0;
  options.specimen_sheet = false;
  options.paper_off = false;
}

}  // namespace quillora
