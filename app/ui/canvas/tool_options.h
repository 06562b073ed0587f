#pragma once
// The one-line options bar above the glyph canvas: the current tool's name,
// then its group of widgets (read-outs, display toggles, snapping, fields and
// buttons) and, for most tools, a usage hint. Everything is immediate: each
// frame reads the editor state, the settings and the font, draws, and applies
// what the user did.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/edit/editor_state.h"
#include "app/shell/settings.h"
#include "app/theme/theme.h"
#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

// The height of the bar's row at the top of the Edit view's central area.
inline constexpr float kToolBarHeight = 36;

// A key name as shortcut texts write it ("Alt", "Shift", "Ctrl").
std::string key_label(std::string_view key);
// "{alt}", "{shift}", "{cmd}" and "{ctrl}" replaced, at every occurrence, by
// the key names.
std::string replace_key_placeholders(std::string_view text);

// The usage hint of a tool with its keys named; empty for the tools without
// one (Select, Brush, Liquid). The Seam hint has a second form once a first
// point is chosen; the Measure hint is the one shown without a measurement.
std::string tool_hint(Tool tool, Lang lang, bool seam_first_point = false);

// Small texts of the bar's read-outs.
// A value with no decimals, left-aligned and padded with spaces to 5 characters.
std::string padded_readout(double value);
// A cut angle reduced modulo 180 into [0, 180).
double cut_angle_degrees(double degrees);
// "+12.5°", "-90.0°": one decimal, the sign always shown.
std::string rotation_readout(double degrees);
// "120.0 % × 120.0 %" (no-break spaces in French), "120.0% × 120.0%".
std::string scale_readout(double x_factor, double y_factor, Lang lang);
// The star ratio's caption: "45 %" or "non" / "off" at 0.
std::string star_caption(double ratio, Lang lang);
// The Measure tool's read-out of a line, empty when it is 0.5 units or shorter.
std::string measure_readout(Point start, Point end);
// Whether the align buttons fit inline for that many selected on-curve nodes.
bool align_buttons_inline(float available_width, std::size_t on_curve_nodes);

// The writer of the settings file; tests count its calls.
using SettingsWriter = std::function<void(const Settings&)>;

// The snapping toggle and its targets menu (Select, Pen and Spiro groups).
void snap_options(AppState& state, const SettingsWriter& write);
// The bar for the current tool, in the current window's row.
void edit_tool_panel(AppState& state, const SettingsWriter& write);
void edit_tool_panel(AppState& state);

// The Edit view's central area: the options bar on top, the canvas below.
void edit_view_central(AppState& state, Rect area);

}  // namespace quillora::ui
