#pragma once
// The tabs of the Font info window, each drawn by its own file, and the edit
// rule they share. Only the window's files include this.
#include <functional>
#include <memory>

#include "app/ui/widgets.h"
#include "core/fontbuild/vertical_metrics.h"

namespace quillora {
struct AppState;
struct Font;
}  // namespace quillora

namespace quillora::ui {

// One gesture on a field, one undo step: the copy is taken when the field
// gains the focus or a drag begins, pushed by the first frame that really
// changes the font, dropped when the gesture ends without a change. A change
// outside a gesture is a step of its own.
void field_edit(AppState& state, const Response& response, const std::function<void(Font&)>& write);

// "Apply to the masters" (and the open styles): enabled until the report's
// recommendation is in every master; a click writes it and says how many fonts changed.
void apply_vertical_metrics_buttons(AppState& state, const VerticalMetricsAnalysis& report);

// The response, with its tooltip shown on hover; the widget keeps its label.
Response with_tooltip(Response response, std::string_view tooltip);

void general_tab(AppState& state);
void axes_section(AppState& state);
void masters_section(AppState& state);
void vertical_metrics_section(AppState& state);
void instances_tab(AppState& state);
void features_tab(AppState& state);
void kerning_tab(AppState& state);

}  // namespace quillora::ui
