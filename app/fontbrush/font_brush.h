#pragma once
// The font brush's operations: the width rules, opening with its snapshot,
// the live rewrite of the master, Apply across the masters, Cancel, the
// console command, and the sample line its window shows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/fontbrush/font_brush_state.h"
#include "core/model/layer.h"

namespace quillora {

struct AppState;
struct Font;

// The brush with its widths times `scale`: min round(max(min·s, 1)), max
// round(max(max·s, new min + 1)) (new min + 1 when not a number).
Brush scaled_brush(const Brush& brush, double scale);
// The widths of `x` measured against `reference` and carried onto `target`,
// every other field taken from `draft`.
Brush proportional_brush(const Brush& x, const Brush& reference, const Brush& target, const Brush& draft);
// The brush most layers use, grouped by profile; ties go to the first met.
// Without inked layers, the default brush with its lengths scaled by `em`
// (the font's units per em / 1000).
Brush proposed_brush(const std::vector<InkedLayer>& inked, double em = 1);

// Snapshots the inked layers of the edited layer key and opens the window
// with the proposed brush (one whole-font undo step); false, with the status
// line's message and nothing else, when there is none.
bool open_font_brush(AppState& state);
// Rewrites the snapshotted layers from the snapshot with the draft.
void restyle_font_brush(AppState& state);
// Whether the draft, its scale or the stroke flag differ from what was last
// written; when they do the three are stored and the master rewritten.
bool follow_font_brush_draft(AppState& state);
// Apply: the master, the other masters in proportion when asked, the
// status line's summary; the window closes.
void commit_font_brush(AppState& state);
// Cancel: the snapshot's brushes come back. The opening step is undone when
// it is still the newest; otherwise the restoration is a step of its own, so
// that no other edit is undone. The window closes.
void cancel_font_brush(AppState& state);
// The console command `fontbrush [name words] [scale] [apply]`.
void font_brush_command(AppState& state, const std::vector<std::string>& words);

// The sample's glyphs as the window shows them: for each character, in order,
// its glyph's layer under the key, when inked and drawn, with its ink set to
// `brush`; characters without one take no room; at most 14.
std::vector<Layer> sample_layers(const Font& font, const std::string& layer_key, std::string_view sample,
                                 const Brush& brush);
// One of those inked: exactly when it can be, otherwise stamped.
Layer ink_sample_layer(const Layer& layer);

// How the sample line sits in its box: z points per unit, the pen's start.
struct SampleFit {
  double scale = 0;
  double x = 0, baseline = 0;
};
// The advances' sum (at least 1) fits the width less 20, the ascender to the
// descender (at least 1 unit apart) the height less 16.
SampleFit fit_sample_line(double left, double top, double width, double height, double advances,
                          double ascender, double descender);
// The ascender and descender of the current master, 800 and −200 without one.
std::pair<double, double> sample_metrics(const Font& font, const std::string& master_id);

// The report line of the font brush: open or closed, the draft's name, its
// scaled widths, the scale and the snapshot's count.
std::string font_brush_report_line(const AppState& state);

}  // namespace quillora
