#pragma once
// The widget kit every panel draws with. Widgets are free functions on the
// current ImGui window; they take texts already translated and colours from the
// Palette, keep no state between frames, and record what they paint (see
// widget_record.h). Items whose labels repeat in one window need a PushID.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/theme/palette.h"
#include "app/theme/theme.h"
#include "app/shell/geometry.h"
#include "app/ui/icons.h"
#include "app/ui/widget_record.h"

struct ImDrawList;

namespace quillora::ui {

// What a widget did this frame.
struct Response {
  bool hovered = false;
  bool clicked = false;
  bool focused = false;       // holds the keyboard focus
  bool gained_focus = false;  // took it in this frame
  bool changed = false;
  bool active = false;      // held: dragged, or being typed into
  bool started = false;     // became active in this frame
  bool lost_focus = false;  // stopped being active in this frame (Enter, a click elsewhere)
  bool enabled = true;
  bool long_pressed = false;  // a list row a finger was held on (set_frame_long_press)
  Rect rect;
  uint32_t id = 0;
  int record = -1;  // index in this frame's widget record
};

// A draw list with the clip rectangle its shapes should keep to.
struct Painter {
  ImDrawList* list = nullptr;
  Rect clip;
};

// Labels.
Response muted_label(const Palette& palette, std::string_view text);
// A muted label of a bar laid out in rows (a tool's hint): it wraps at the
// bar's right edge, and the bar takes the height of its further lines. Out of
// such a bar it is a muted label.
Response bar_hint_label(const Palette& palette, std::string_view text);
Response caption_label(const Palette& palette, std::string_view text);
Response tiny_label(const Palette& palette, std::string_view text);
Response note_paragraph(const Palette& palette, std::string_view text);
Response strong_label(const Palette& palette, std::string_view text);
Response small_coloured_label(std::string text, Rgba colour);
Response tinted_label_info(Rgba colour, std::string_view text);
// A wrapping label in any font and colour.
Response coloured_label(FontId font, Rgba colour, std::string_view text);
void section_heading(const Palette& palette, std::string_view title);

// Buttons.
struct RichText {
  std::string_view text;
  Rgba colour;
};
Response text_button(const Palette& palette, std::string_view text);
// A fill with zero alpha means no fill.
Response styled_button(RichText text, Rgba fill, Rgba outline, Rgba hover_fill);
// The button of a main action: text on the accent, its hover fill the accent
// darkened to 85 %; unless `enabled`, drawn as a disabled text_button and deaf
// to clicks.
Response accent_button(const Palette& palette, std::string_view text, bool enabled = true);
// text_button drawn faded and deaf to clicks unless `enabled`.
Response text_button_if(const Palette& palette, std::string_view text, bool enabled);
Response choice_button(const Palette& palette, std::string_view text, bool selected);
Response accent_choice_button(const Palette& palette, std::string_view text, bool selected);
Response selectable_button(bool selected, std::string_view text);
// A round option of a group of which one is chosen; clicked when chosen now.
Response radio_button(const Palette& palette, std::string_view text, bool selected);

// selectable_button that sets `current` to `value` when clicked.
template <class T>
Response selectable_value(T& current, const T& value, std::string_view text) {
  Response r = selectable_button(current == value, text);
  if (r.clicked && !(current == value)) {
    current = value;
    r.changed = true;
  }
  return r;
}

Response icon_button(IconKind kind, Rgba colour);
Response rail_button(const Palette& palette, IconKind kind, bool selected, std::string_view tooltip, float size);
// The square a rail button's icon takes: side min(size − 8, 17), centred.
Rect rail_icon_rect(Rect button);

// Rows, headers and boxes.
// An area of the given size that takes clicks and the keyboard focus, recorded
// as an unnamed button for the caller to describe (describe_response).
Response clickable_area(std::string_view id, float width, float height);
Response list_row(const Palette& palette, bool selected, std::string_view label, std::string_view detail);
// Toggles `open` on a click and returns the new state.
bool collapsible_header(const Palette& palette, std::string_view title, bool& open);
// The label cell of a form row: at least `label_width` wide, the text muted;
// its response (hovered) with the record index of the label.
Response form_row_label(float label_width, std::string_view label, const Palette& palette);
// Returns the record index of the label, for the input that follows it.
int form_row(const Palette& palette, std::string_view label, float label_width);
// How a number field drags and shows its value.
struct NumberStyle {
  float speed = 1;  // units per point of pointer travel
  std::optional<double> min, max;
  std::string format = "%.0f";
};
// A draggable number field (by default one unit per point, no bounds, no
// decimals) whose accessibility label is `label`; `id` keeps its identity.
Response number_field(std::string_view id, std::string_view label, double& value, float width,
                      const NumberStyle& style = {});
// A slider that shows no number of its own; a logarithmic one gives each
// factor the same travel (its bounds must be positive).
Response slider_field(std::string_view id, std::string_view label, float& value, float min, float max, float width,
                      bool logarithmic = false);
// A one-line text field of the given font; the hint shows in the muted colour
// while it is empty. A negative width takes the rest of the row.
Response text_field(const Palette& palette, std::string_view id, std::string_view label, std::string& text,
                    std::string_view hint, FontId font, float width, std::optional<Rgba> colour = std::nullopt);
// Escape ends the typing in the field `id` of the current scope and keeps what
// was typed, where ImGui would put back the text the typing started from; the
// field then lets go of the keyboard. Called before the field is drawn.
void escape_keeps_typed_text(std::string_view id);
// Whether a field holds the keyboard: one is being typed into, or the focus
// stays on a field after its typing ended. Its keys then reach no canvas
// (the shortcuts of command key combinations still take theirs).
bool field_has_keyboard();
Response check_box(const Palette& palette, std::string_view label, bool& value, float text_size = kBodyTextSize);
Response labelled_text_field(const Palette& palette, std::string_view label, std::string& text);
std::pair<Response, Painter> framed_box(const Palette& palette, float width, float height);
void toolbar_divider(const Palette& palette);
void colour_swatch(const Painter& painter, Rect rect, std::optional<Rgba> colour, const Palette& palette);

// Sets the accessibility record of a clickable widget (a button with the
// response's enabled state, the description as label, the selected state when
// given); a non-empty description is also the tooltip, shown on hover and,
// anchored to the widget, while it has keyboard focus without the pointer.
Response describe_response(Response response, std::optional<bool> selected, std::string_view description);
// Gives the widget a hover text (also shown while it has the keyboard focus)
// and keeps its own accessibility label.
Response with_hover_text(Response response, std::string_view text);

// The width of a combo whose closed text is `text`: wide enough to show it
// whole, held between `min_width` and `max_width`.
float combo_width_for(std::string_view text, float min_width, float max_width);
// Records the combo that ImGui::BeginCombo has just drawn (the last item) for
// the survey: its closed text `shown` as label, `name` as hover text, and cut
// when the text is wider than the frame shows.
void record_combo(std::string_view name, std::string_view shown);
// ImGui::BeginCombo as wide as its closed text `shown` needs, between
// `min_width` and `max_width`; recorded for the survey (see record_combo), and
// a text still too wide is shown whole on hover. Returns whether it is open
// (then EndCombo follows).
bool begin_fitted_combo(const char* id, std::string_view name, std::string_view shown, float min_width,
                        float max_width);

// The label of a list row cut to fit `max_width`, with "…" where it was cut.
struct ElidedText {
  std::string text;
  bool cut = false;
};
ElidedText elide_to_width(FontId font, std::string_view text, float max_width);

// The painter text of the kit: draws and records a text whose top-left is `pos`.
Rect paint_text(ImDrawList* painter, FontId font, Point2 pos, Rgba colour, std::string_view text);
// The same for a text whose size (text_size) is known; without a painter the
// text is only recorded.
Rect paint_text(ImDrawList* painter, FontId font, Point2 pos, Rgba colour, std::string_view text, Point2 size);
Point2 text_size(FontId font, std::string_view text);

// A list row's texts prepared once for the frames that draw it: its identity,
// its accessible name, the size of its detail, and its label as last cut to
// the row's width. Lists drawn every frame keep them while their rows stay
// the same (the sizes hold for the interface fonts they were measured with).
// A label cut to a width with its size, cut again only when the width changes.
struct FittedLabel {
  float width = -1;  // the width it was cut to; negative before the first cut
  ElidedText shown;
  Point2 size;
};
const FittedLabel& fit_label(FittedLabel& fitted, FontId font, std::string_view text, float width);

// What a steady row painted, kept so that the frames after it paint it again
// by copying its vertices rather than laying out its texts anew. The key is
// the caller's (place, state, colours); the draw list, its clip rectangle and
// the font atlas are added to it, so that what changes any of them paints
// afresh.
struct CaptureKey {
  std::array<uint32_t, 32> words{};
  std::size_t size = 0;
  void add(uint32_t word) { words[size++] = word; }
  void add(float value);
  void add(Rect rect);
  friend bool operator==(const CaptureKey&, const CaptureKey&) = default;
};
struct PaintCapture {
  CaptureKey key;
  bool valid = false;
  std::vector<unsigned char> vertices;  // the draw list's vertices, as they were written
  std::vector<unsigned short> indices;
  unsigned int first_index = 0;  // the vertex index the indices counted from
};
// Where a painting starts in a draw list.
struct CaptureMark {
  int vertices = 0, indices = 0, commands = 0;
  unsigned int first_index = 0;
  CaptureKey key;
};
// The full key of what is about to be painted into `painter`.
CaptureKey capture_key(const ImDrawList* painter, const CaptureKey& caller_key);
// Paints the capture again when it was taken with `key`; false otherwise (the
// caller then paints, between capture_mark and keep_capture).
bool repaint_capture(ImDrawList* painter, PaintCapture& capture, const CaptureKey& key);
CaptureMark capture_mark(const ImDrawList* painter, const CaptureKey& key);
// Keeps what was painted since the mark, unless it started a new draw command.
void keep_capture(const ImDrawList* painter, const CaptureMark& mark, PaintCapture& capture);
// Paints the capture again when it was taken with the same key (the
// painter's state and `caller_key`); otherwise paints with `paint` and keeps
// what it painted for the next frame.
template <class Paint>
void paint_or_repaint(ImDrawList* painter, PaintCapture& capture, const CaptureKey& caller_key, Paint&& paint) {
  const CaptureKey key = capture_key(painter, caller_key);
  if (repaint_capture(painter, capture, key)) return;
  const CaptureMark mark = capture_mark(painter, key);
  paint();
  keep_capture(painter, mark, capture);
}

struct ListRowTexts {
  std::string label, detail;
  std::string id;    // the identity list_row gives the row
  std::string name;  // the label, a space and the detail
  Point2 detail_size;
  FittedLabel shown;
  // Drawn in place of the detail text when set (the text still names the
  // row): for marks the interface font has no glyph for.
  std::optional<IconKind> detail_icon;
  // The row's item identity in the scope it was last drawn in (0 before).
  uint32_t item_seed = 0, item_id = 0;
  PaintCapture painted;  // the row as painted_list_row last painted it
};
ListRowTexts list_row_texts(std::string_view label, std::string_view detail);
// The row of list_row from prepared texts; a row outside the visible part of
// its window is recorded but not painted.
Response list_row(const Palette& palette, bool selected, ListRowTexts& row);
// A long list may leave the rows it does not show out of its items: it then
// records each of them with record_list_row (the entries list_row makes, as
// out of view, `width` wide at the cursor, which moves down the row's
// height; recorded only while the record is full). Whether a row out of
// sight must still be drawn with list_row: the keyboard or the pointer holds
// it, or it was never drawn in its scope.
bool list_row_drawn_out_of_sight(const ListRowTexts& row);
void record_list_row(bool selected, ListRowTexts& row, float width);
// Whether a row shown in its scroll area must be drawn with list_row: one
// that list_row_drawn_out_of_sight names, or the pointer or a long press on
// it. Any other row looks as painted_list_row paints it.
bool list_row_live(const ListRowTexts& row, float width);
// A row painted as list_row paints it without the pointer on it, and recorded
// as record_list_row records it (while the record is full), without being an
// item of its window: the frames after paint it again unchanged while
// nothing of it changes.
void painted_list_row(const Palette& palette, bool selected, ListRowTexts& row, float width);

// Where a finger was held long enough in this frame to make a long press,
// set by the frame before the panels draw: the list row there reports it.
void set_frame_long_press(std::optional<Point2> at);

}  // namespace quillora::ui
