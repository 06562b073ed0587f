#pragma once
// The Filters dialog: which filter is open, the settings all ten share (kept
// for the whole run), the live-preview switch and the key of the preview last
// asked for, with the worker that computes it.
#include <cstdint>
#include <optional>
#include <string>

#include "app/commands/filters.h"
#include "app/filters/latest_job.h"
#include "core/model/layer.h"

namespace quillora {

// A filtered copy of the previewed layer, with what it was computed for.
struct FilterPreviewResult {
  std::string key;
  std::string glyph, layer_key;
  Layer layer;
};

struct FiltersDialogState {
  std::optional<FilterKind> kind;  // none: no dialog open
  FilterParams params;
  // The lengths in font units as last brought to the em of the font the
  // dialog opened on; a setting still equal to its entry here is one the
  // user has not set, and follows the em of the next font.
  FilterParams em_lengths;
  bool live_preview = true;
  // The key of the preview last asked for; empty: the next frame previews afresh.
  std::string preview_key;
  LatestJob<FilterPreviewResult> job;
  uint64_t previews = 0;  // results written into a glyph, for the benchmarks
};

}  // namespace quillora
