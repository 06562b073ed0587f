#pragma once
// The spacing table's data, without drawing: the glyphs of the proof rows
// (the edited glyph first), the value of each sidebearing and width cell,
// which cells a metric key or aligned components hold, typed values, and the
// one edit a cell makes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/proofs/proof_texts.h"
#include "app/shell/settings.h"

namespace quillora {

struct AppState;
struct Layer;

enum class MetricRow : uint8_t { LeftSide = 0, RightSide = 1, AdvanceWidth = 2 };

// "Gauche" / "Left", "Droite" / "Right", "Chasse" / "Width".
const char* metric_row_label(MetricRow row, Lang lang);
// The undo label of an edit of the row: "Approche gauche" / "Left sidebearing", …
const char* metric_undo_label(MetricRow row, Lang lang);

// The edited glyph, then every other glyph of the rows once, in row and item
// order; gaps and glyphs mapped to U+0020 left out.
std::vector<std::size_t> spacing_glyph_list(const Font& font, const std::vector<ProofRow>& rows, std::size_t edited);

// The layer a column shows: under the edited layer key for the edited glyph,
// under the current master for the others; none when the glyph lacks it.
const Layer* spacing_layer(const Font& font, std::size_t glyph, const std::string& key);

// The cell's value in font units from the layer (not rounded); none for a
// sidebearing of an empty outline.
std::optional<double> metric_value(const Font& font, const Layer& layer, const std::string& key, MetricRow row);
// A value as the table shows it: a whole number, never "-0".
long long shown_metric(double value);
// What holds the cell: the metric key as stored, or the first component's
// base glyph when the layer is made only of aligned components.
std::optional<std::string> metric_holder(const Layer& layer, MetricRow row);

bool spacing_cell_editable(const Font& font, std::size_t glyph, const std::string& key, MetricRow row);

struct SpacingCell {
  std::size_t glyph = 0;
  MetricRow row = MetricRow::LeftSide;
  bool operator==(const SpacingCell&) const = default;
};
// The editable cells in the order Enter walks them: every glyph of the left
// row, then of the right row, then of the width row. `keys` gives each
// glyph's layer key, in list order.
std::vector<SpacingCell> editable_spacing_cells(const Font& font, const std::vector<std::size_t>& glyphs,
                                                const std::vector<std::string>& keys);

// A typed value: "," or "." as the decimal mark, U+2212 as the minus sign;
// finite, within ±20000, rounded halves away from zero.
std::optional<long long> parse_metric_value(std::string_view text);

// Sets one value of the glyph's layer under the key (the width never below
// 0), recording one undo step unless `undo_done` says one was recorded in
// this stay of the focus. Nothing, and no step, when the value is already
// that one.
void set_glyph_metric(AppState& state, std::size_t glyph, const std::string& key, MetricRow row, double value,
                      bool& undo_done);

}  // namespace quillora
