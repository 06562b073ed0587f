#pragma once
// The record of every control and text the widget kit painted in a frame:
// role, label, state and rectangle. ImGui keeps no such tree, and the scripted
// mode, the accessibility survey and the menu search read it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/geometry.h"

namespace quillora::ui {

enum class WidgetRole : uint8_t {
  Label,             // a text label
  Text,              // a text painted directly (row labels and details)
  Button,
  CheckBox,
  RadioButton,
  CollapsingHeader,
  TextField,
  Tab,               // a tab of a tab strip, with its selected state
};

const char* widget_role_name(WidgetRole role);

struct RecordedWidget {
  WidgetRole role = WidgetRole::Label;
  std::string label;
  std::optional<bool> selected;  // ticked, chosen or open, for the roles that have it
  bool enabled = true;
  bool hovered = false;
  bool focused = false;
  Rect rect;
  std::string tooltip;
  std::string value;  // the text a number field shows
  bool typing = false;  // a field that takes typed text (a text or number field, not a slider)
  int labelled_by = -1;  // index of the label of a form row
  uint32_t id = 0;       // ImGui's identifier of the item, 0 for plain texts
  bool clipped = false;  // wholly outside the clip rectangle of its window or panel (scrolled away)
  // Partly beyond the edge of its panel where the panel does not scroll: the
  // neighbouring panel hides the rest (a label cut short, a button half shown).
  bool cut = false;
  // Painted while its window (or a window holding it) settles: in its first
  // frame, hidden to measure its content, or moved or resized since the frame
  // before. A press aimed at it now misses it.
  bool settling = false;
  // Painted in a bar of a view (the top bar, a view's strip, a tool bar, a row
  // of a table in full view): a bar shows every control whole, wrapping onto
  // more rows where one does not hold them.
  bool in_bar = false;
};

// Ends the current frame's record (it becomes the last frame's) and starts a
// new one. The interface thread calls it once at the start of every frame.
void begin_widget_frame();

// What the kit has painted so far in this frame, and in the last whole frame.
const std::vector<RecordedWidget>& widget_record();
const std::vector<RecordedWidget>& last_widget_record();

// Whether the record is to hold the entries of the rows a list paints again
// without making them items of their window (never focused, hovered or typed
// into). They are read only by what reads the whole record: a scripted run,
// a scenario, the accessibility survey, the tests. The frame turns it on for
// them and off for a run a person drives, where nothing reads those entries;
// on until told otherwise.
void set_full_widget_record(bool full);
bool full_widget_record();

// Appends an entry; returns its index in this frame's record.
int record_widget(RecordedWidget&& widget);
int record_widget(const RecordedWidget& widget);
// The same for an entry labelled with a copy of `label` (in storage the
// record keeps from frame to frame), made in place: `fill` sets its other
// fields.
template <class Fill>
int record_widget(std::string_view label, Fill&& fill);
// The two halves of it: the new entry, then its place among the others.
RecordedWidget& new_recorded_widget(std::string_view label);
int place_recorded_widget();

template <class Fill>
int record_widget(std::string_view label, Fill&& fill) {
  fill(new_recorded_widget(label));
  return place_recorded_widget();
}
RecordedWidget* recorded_widget(int index);

// While it lives, the controls recorded in the current window and in the
// child areas opened inside it (not in its popups) are controls of a bar.
class BarScope {
 public:
  BarScope();
  ~BarScope();
  BarScope(const BarScope&) = delete;
  BarScope& operator=(const BarScope&) = delete;
};

// A bar laid out in rows: while it lives, each toolbar divider starts a new
// row in place of its line when the group of controls after it (as wide as in
// the frame before) would pass `right` (a screen x). It also is a BarScope.
// Its height in the frame before, from the top of its first row to the foot
// of its last, sizes the bar's area in this one.
class BarRows {
 public:
  BarRows(const char* id, float right);
  ~BarRows();
  BarRows(const BarRows&) = delete;
  BarRows& operator=(const BarRows&) = delete;
  // The last frame's height of the bar `id` beyond its first row; 0 when it
  // had one row or none was drawn.
  static float extra_height(const char* id);

 private:
  BarScope scope_;
};

// Called by the toolbar divider before it draws: whether it starts a new row
// (it then draws nothing and the cursor stands at the new row's start).
bool bar_divider_wraps();

// The screen x where the rows of the innermost bar laid out in rows end, for
// a text of the bar that wraps there; none outside such a bar.
std::optional<float> bar_row_right();

// Told by a text of a bar that wraps at its right edge: `width` is its width
// on one line, so that the divider before it starts a new row where the rest
// of the row is narrower than that; `extra` is its height beyond one row, so
// that the bar's height holds its further lines.
void bar_wrapped_text(float width, float extra);

// Whether the item had the keyboard focus in the last frame (to tell when a
// widget gains it).
bool had_focus_last_frame(uint32_t id);

// Whether a keyboard focus asked for (a field focused by code, a window's
// first item) is still to be given: the control that gets it takes keys only
// from the frame it has it.
bool focus_request_pending();

}  // namespace quillora::ui
