#pragma once
// The frame every glyph-layer command runs through: find the target glyphs
// and their layers, open one undo step, run the operation on a copy of each
// layer, store the copies that changed, clear the editor's selections. The
// step is pushed (and `touch` run) only when a layer really changed, so a
// command that finds nothing to do leaves the history, the redo list and the
// modified flag alone.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/text.h"
#include "core/model/layer.h"
#include "core/outline/edit_point.h"

namespace quillora {

struct AppState;
struct Font;

enum class LayerScope : uint8_t { Edited, AllMasters };

// A per-layer operation: the copy of a layer and the selection to use (empty:
// the whole layer); returns what the command counts (0 when it counts nothing).
using LayerOperation = std::function<uint64_t(Layer& layer, const NodeSelection& selection)>;

struct FrameResult {
  uint64_t total = 0;        // the operation's counts added up
  std::size_t targets = 0;   // target glyphs found
  bool changed = false;      // a step was pushed
};

// The frame. With no target glyph nothing is recorded and the selections stay
// as they were. `keep_selection` puts the node selection back afterwards (the
// component and anchor selections stay cleared). `label` names the step in
// place of "Edit" / "Modification".
FrameResult apply_to_target_layers(AppState& state, LayerScope scope, bool keep_selection,
                                   const LayerOperation& operation,
                                   std::optional<std::string> label = std::nullopt);

// The same for the active glyph alone, whatever the view: `operation` runs on
// a copy of its edited layer with the node selection as it is; the copy is
// stored and a layer step pushed when it changed. None when there is no
// active glyph or it lacks the edited layer.
struct ActiveLayerResult {
  uint64_t count = 0;
  bool changed = false;
};
std::optional<ActiveLayerResult> edit_active_layer(AppState& state, const LayerOperation& operation,
                                                   std::optional<std::string> label = std::nullopt);

// A layer step for the glyph's edited layer labelled with the label, " · " and
// the glyph's name; nothing when the glyph lacks that layer.
void record_glyph_undo_labelled(AppState& state, std::size_t glyph_index, const std::string& label);

// The identifiers of the font's masters, in master order.
std::vector<std::string> master_ids(const Font& font);

// The editor's node selection when the view edits a drawing (the Edit view,
// or the Board view with the board's drawing open), else empty.
const NodeSelection& selection_for_edited_layer(const AppState& state);
// The contours holding at least one node of the selection.
std::set<std::size_t> contours_of(const NodeSelection& selection);
bool editing_drawing(const AppState& state);

// Rounding of the transforms: whole units, or tenths; halves away from zero.
double round_coordinate(double v, bool whole_units);
void round_layer_nodes(Layer& layer, bool whole_units);

// Replaces the status message.
void set_status(AppState& state, std::string message);

// The active glyph (the edit line's active tab), none when missing.
std::optional<std::size_t> active_glyph(const AppState& state);

}  // namespace quillora
