#pragma once
// The Font info window: the font-wide data of the active document in six tabs
// (names and units, masters and axes, instances, features, kerning, colours),
// and the font card of the dock that opens it.
#include <memory>
#include <optional>
#include <string_view>

#include "app/ui/info/info_state.h"
#include "core/fontbuild/vertical_metrics.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

// Drawn every frame after the main panels; nothing while the window is closed.
void open_font_info_window(AppState& state);
// Opens the window (on the tab, when given) or, with `toggle`, closes it when open.
void show_font_info(AppState& state, std::optional<FontInfoTab> tab = std::nullopt, bool toggle = false);
// "general", "masters", "instances", "features", "kerning", "colours".
std::optional<FontInfoTab> font_info_tab_from_name(std::string_view name);
// The card of the active font in the dock's "Infos de fonte" tab.
void font_card(AppState& state);
// The export dialog's vertical-metrics line: the advice while the report of
// the family warns, with the apply button and a button that opens this window
// on MASTERS & AXES; nothing otherwise.
void vertical_metrics_summary(AppState& state);
// The report of the active font and the open styles of its family, measured
// again only when the edit generation, the document slots or the factor change.
std::shared_ptr<const VerticalMetricsAnalysis> family_vertical_metrics_report(AppState& state);

}  // namespace quillora::ui
