#pragma once
// The matter (LiquidStyle) the liquid tool reads and writes, the base drawing
// a glyph's strokes melt into, and the Liquid view's mapping between font
// units and the screen.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/liquid/liquid_view_state.h"
#include "app/shell/settings.h"
#include "core/model/glyph.h"
#include "core/model/records.h"

namespace quillora {

struct AppState;
struct Font;
struct Glyph;

// The shown master's displayed matter: its own, else the shared, else the defaults.
LiquidStyle displayed_liquid_style(const AppState& state);
// The matter edits go to: the shown master's own matter when it has one,
// else the shared matter, created with the defaults when absent.
LiquidStyle& editable_liquid_style(AppState& state);

// The matter values a panel, the tool bar or a script may set by name.
enum class LiquidField : uint8_t { Mass, Melt, Tension, Wobble, Smooth, Step, Radius, PressureMin, PressureCurve, Spacing };
double& liquid_field_ref(LiquidStyle& style, LiquidField field);
// Sets one matter value of the editable matter with one undo step and a
// touch. Non-finite values would reach the tracer the preview runs every
// frame: they are refused (false, nothing recorded).
bool set_liquid_value(AppState& state, LiquidField field, double value);

// Before a first stroke is laid: takes the glyph's base drawing from its
// layers (empties it when no layer has contours or components); nothing
// when the glyph already has strokes.
void prepare_liquid_base(Font& font, std::size_t glyph_index);

// Whether a node is fit to be stored: finite coordinates, a finite radius not below 0.
bool liquid_node_valid(const LiquidNode& node);

// The view's mapping: scale s, origin x ox and baseline y by, in points.
struct LiquidFit {
  double s = 1, ox = 0, by = 0;
  double box_w = 400, box_h = 1000;
  Point to_font(double px, double py) const { return {(px - ox) / s, (by - py) / s}; }
  double sx(double x) const { return ox + s * x; }
  double sy(double y) const { return by - s * y; }
};
// The canvas rectangle C (x0, y0, x1, y1) fitted to a glyph box of
// max(advance, 400) by max(ascender − descender, 100), scale within 0.05 … 4.
LiquidFit liquid_fit(double x0, double y0, double x1, double y1, double advance, double ascender, double descender);

// The line above the canvas: "a · U+0061 · 2 trait(s) · 14 nœuds".
std::string liquid_header_text(const Glyph& glyph, Lang lang);
// The note shown while the glyph has strokes but its layer for the master no drawing.
bool liquid_note_due(const Glyph& glyph, std::string_view master_id);

// The advance of the glyph's layer for the master; 0 without one.
double liquid_advance(const Glyph& glyph, std::string_view master_id);

// The state report's line while the Liquid tool is current.
std::string liquid_report_line(const AppState& state);

// Keeps the view's glyph and the editor's active tab in step (before and
// after each frame of the view).
void sync_liquid_glyph(AppState& state);

}  // namespace quillora
