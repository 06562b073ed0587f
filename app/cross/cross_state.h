#pragma once
// What the Cross view keeps between frames: the crossed glyphs with their
// analysis (built in the background whenever the crossing sources change),
// the strain threshold of the swap advice and the row filter.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/tasks.h"
#include "core/interpolation/morph_record.h"
#include "core/model/font.h"

namespace quillora {

struct CrossRow {
  std::string glyph;
  std::shared_ptr<const MorphRecord> plan;
};

enum class CrossFilter : uint8_t { All, Morphed, Swapped, ToCheck };

// The list a background analysis of the two sources hands back.
struct CrossList {
  std::vector<CrossRow> rows;
  std::size_t missing = 0;  // exported glyphs of the first font without an analysis
};

// The previews of the view, made by the window layer; emptied with the list.
struct CrossPreviewCache;

struct CrossViewState {
  std::vector<CrossRow> rows;
  std::size_t missing = 0;
  // The sources the rows were built from (identity, not content).
  std::shared_ptr<const CrossSource> source;
  // The analysis running for `pending_source`.
  std::optional<Task<CrossList>> task;
  std::shared_ptr<const CrossSource> pending_source;
  uint64_t lists_built = 0;
  double threshold = 0.075;
  CrossFilter filter = CrossFilter::All;
  std::shared_ptr<CrossPreviewCache> previews;
  uint64_t previews_built = 0;  // previews tessellated on the interface thread so far
};

}  // namespace quillora
