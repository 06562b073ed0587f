#pragma once
// The undo history of a document: each step keeps a copy of what a change is
// about to alter (one layer of one glyph, or the whole font), and undoing
// swaps the copy back in, keeping what it replaced as the redo step.
//
// Commands record through a pending step: begin_font_step / begin_glyph_step
// take the copy before the change, end_step pushes it (emptying redo) and runs
// `touch` only when the change altered what the step covers. A command that
// changed nothing leaves no step, keeps the redo list and does not mark the
// document modified.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/shell/settings.h"
#include "core/model/layer.h"

namespace quillora {

struct AppState;
struct Font;

// At most this many steps are kept; the oldest goes first.
inline constexpr std::size_t kUndoLimit = 200;

struct WholeFontChange {
  std::shared_ptr<Font> font;  // a complete copy (its glyphs shared until edited)
};
struct LayerChange {
  Layer layer;
  std::string glyph;  // the glyph's name, or a board canvas's pseudo-glyph name
  std::string key;    // master id or intermediate-layer key
};
using HistoryChange = std::variant<WholeFontChange, LayerChange>;

struct HistoryEntry {
  HistoryChange change;
  std::string label;
  std::chrono::steady_clock::time_point time;
};

// "Modification" / "Edit": the label of a step when no action was chosen.
std::string default_undo_label(Lang lang);
// The label of the action chosen since the frame started (a menu entry's
// name, a scenario command, a panel button's text), none without one.
std::optional<std::string> frame_action_label(const AppState& state);
// The label a step takes by default: the frame's action, else
// "Modification" / "Edit".
std::string action_undo_label(const AppState& state);

void push_undo(AppState& state, std::string label, HistoryChange change);
// The same on the lists of any document: the oldest step goes beyond the
// limit, the redo list is emptied.
void push_history(std::vector<HistoryEntry>& undo, std::vector<HistoryEntry>& redo, std::string label,
                  HistoryChange change);
// A layer step for the edited layer of the glyph (the intermediate layer
// chosen in the Edit view, else the current master's).
void record_glyph_undo(AppState& state, std::size_t glyph_index);
// Copies the glyph's layer under the key; nothing when either is missing.
void push_layer_undo(AppState& state, std::size_t glyph_index, const std::string& key, const std::string& label);
// A whole-font step labelled for the target glyphs: the action label, and
// " · 5 glyphs" over several ("Edit · 5 glyphs").
void record_font_undo(AppState& state);
void record_font_undo_labelled(AppState& state, std::string label);
// The label record_font_undo gives.
std::string font_undo_label(const AppState& state);
// A named action's label over that many glyphs: the name, and " · 5 glyphs"
// over several.
std::string font_undo_label(std::string action, std::size_t glyphs, Lang lang);

// Swaps the change into the application; the inverse, when there is one.
std::optional<HistoryChange> apply_change(AppState& state, HistoryChange change);
bool undo(AppState& state);
bool redo(AppState& state);
// Undo / redo as the Edit menu runs them: the node selection is cleared and
// `touch` runs when a step moved.
void undo_command(AppState& state);
void redo_command(AppState& state);
// Brings the undo stack to exactly n steps.
void go_to_history(AppState& state, std::size_t n);

// The history as the `history` word prints it, newest first.
std::vector<std::string> history_lines(const AppState& state);

// A step opened before a change and closed after it.
class PendingStep {
 public:
  PendingStep(PendingStep&&) noexcept = default;
  PendingStep& operator=(PendingStep&&) noexcept = default;

 private:
  friend PendingStep begin_font_step(AppState&, std::optional<std::string>);
  friend std::optional<PendingStep> begin_glyph_step(AppState&, std::size_t, std::optional<std::string>);
  friend bool end_step(AppState&, PendingStep&&);
  PendingStep() = default;
  std::string label_;
  std::shared_ptr<Font> font_;          // whole-font steps
  std::optional<LayerChange> layer_;    // layer steps
  std::size_t glyph_index_ = 0;
  uint64_t generation_ = 0;
};

// Opens a whole-font step; the label defaults to font_undo_label.
PendingStep begin_font_step(AppState& state, std::optional<std::string> label = std::nullopt);
// Opens a layer step on the glyph's edited layer, labelled with the label (by
// default action_undo_label), " · " and the glyph's name; none when the glyph or the
// layer does not exist (the change that follows is then not undoable).
std::optional<PendingStep> begin_glyph_step(AppState& state, std::size_t glyph_index,
                                            std::optional<std::string> label = std::nullopt);
// Pushes the step and runs `touch` when the font differs from the copy in
// what the step covers; otherwise drops it. True when something changed.
// Glyphs a whole-font command touched without changing get their shared
// handle back, so the step keeps sharing them.
bool end_step(AppState& state, PendingStep&& step);

// The active document's font.
Font& active_font(AppState& state);

// One recorded whole-font command: begin, run `change` on the font, end.
template <class F>
bool recorded_font_edit(AppState& state, F&& change, std::optional<std::string> label = std::nullopt) {
  PendingStep step = begin_font_step(state, std::move(label));
  change(active_font(state));
  return end_step(state, std::move(step));
}

}  // namespace quillora
