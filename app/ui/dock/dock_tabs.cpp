#include "app/ui/dock/dock_tabs.h"

#include <array>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/ui/collide/collisions_view.h"
#include "app/ui/cross/cross_view.h"
#include "app/ui/board/board_dock_tabs.h"
#include "app/ui/board/board_object_panel.h"
#include "app/ui/dock/dock_panels.h"
#include "app/ui/liquid/liquid_panels.h"
#include "app/ui/lab/lab_view.h"
#include "app/ui/poster/poster_dock_tabs.h"
#include "app/ui/poster/poster_panels.h"
#include "app/ui/preview/preview_tabs.h"

namespace quillora::ui {
namespace {

// Upper and lower lists per view, labels French first, in tab order.
constexpr std::array<DockTab, 2> kFontTop = {{
    {{"Glyphe", "Glyph"}, dock_glyph_body, DockFrame::None},
    {{"Infos de fonte", "Font info"}, font_info_tab, DockFrame::None},
}};
constexpr std::array<DockTab, 2> kFontBottom = {{
    {{"Catégories", "Categories"}, glyph_filter_panel, DockFrame::None},
    {{"Masters", "Masters"}, masters_panel, DockFrame::None},
}};
constexpr std::array<DockTab, 3> kEditTop = {{
    {{"Propriétés", "Properties"}, dock_properties_body, DockFrame::None},
    {{"Glyphe", "Glyph"}, dock_glyph_body, DockFrame::None},
    {{"Masters", "Masters"}, masters_panel, DockFrame::None},
}};
constexpr std::array<DockTab, 3> kEditLiquidTop = {{
    {{"Résultat", "Result"}, liquid_result_tab, DockFrame::Standard},
    {{"Glyphes", "Glyphs"}, liquid_glyphs_tab, DockFrame::Standard},
    {{"Masters", "Masters"}, masters_panel, DockFrame::None},
}};
constexpr std::array<DockTab, 2> kEditBottom = {{
    {{"Calques", "Layers"}, dock_layers_body, DockFrame::None},
    {{"Historique", "History"}, dock_history_body, DockFrame::None},
}};
constexpr std::array<DockTab, 2> kPreviewTop = {{
    {{"Texte", "Text"}, preview_text_tab, DockFrame::None},
    {{"Axes et features", "Axes and features"}, preview_axes_features_tab, DockFrame::None},
}};
constexpr std::array<DockTab, 1> kPreviewBottom = {{
    {{"Compilation", "Build"}, preview_build_tab, DockFrame::None},
}};
constexpr std::array<DockTab, 1> kCrossTop = {{
    {{"Croisement", "Crossing"}, crossing_tab, DockFrame::Crossing},
}};
constexpr std::array<DockTab, 1> kMastersOnly = {{
    {{"Masters", "Masters"}, masters_panel, DockFrame::None},
}};
constexpr std::array<DockTab, 2> kCollisionsTop = {{
    {{"Paire", "Pair"}, pair_tab_panel, DockFrame::None},
    {{"Langues", "Languages"}, languages_tab, DockFrame::None},
}};
constexpr std::array<DockTab, 2> kCollisionsBottom = {{
    {{"Features", "Features"}, features_block_tab, DockFrame::None},
    {{"Journal", "Log"}, log_tab, DockFrame::None},
}};
constexpr std::array<DockTab, 2> kLabTop = {{
    {{"Résultat", "Result"}, lab_before_after_forward, DockFrame::Standard},
    {{"Glyphes", "Glyphs"}, lab_glyph_list_forward, DockFrame::Standard},
}};
constexpr std::array<DockTab, 2> kPosterTop = {{
    {{"Élément", "Element"}, poster_element_body, DockFrame::None},
    {{"Page", "Page"}, poster_page_tab, DockFrame::None},
}};
constexpr std::array<DockTab, 2> kPosterBottom = {{
    {{"Calques", "Layers"}, poster_layers_body, DockFrame::None},
    {{"Export", "Export"}, poster_export_tab, DockFrame::None},
}};
constexpr std::array<DockTab, 2> kBoardTop = {{
    {{"Objet", "Object"}, board_object_panel, DockFrame::Board},
    {{"Planche", "Board"}, board_tab, DockFrame::Board},
}};
constexpr std::array<DockTab, 2> kBoardBottom = {{
    {{"Objets", "Objects"}, board_objects_list, DockFrame::None},
    {{"Export", "Export"}, board_export_tab, DockFrame::Board},
}};

}  // namespace

DockMargins dock_frame_margins(DockFrame frame) {
  switch (frame) {
    case DockFrame::None: return {};
    case DockFrame::Standard: return {10, 10, 0, 12};
    case DockFrame::Board: return {14, 14, 0, 12};
    case DockFrame::Crossing: return {10, 10, 8, 8};
  }
  return {};
}

std::span<const DockTab> dock_tabs(View view, bool liquid, DockPanel panel) {
  const bool top = panel == DockPanel::Top;
  switch (view) {
    case View::Font: break;
    case View::Edit: return top ? (liquid ? std::span<const DockTab>(kEditLiquidTop) : kEditTop) : kEditBottom;
    case View::Preview: return top ? std::span<const DockTab>(kPreviewTop) : kPreviewBottom;
    case View::Cross: return top ? std::span<const DockTab>(kCrossTop) : kMastersOnly;
    case View::Collisions: return top ? kCollisionsTop : kCollisionsBottom;
    case View::Lab: return top ? std::span<const DockTab>(kLabTop) : kMastersOnly;
    case View::Poster: return top ? kPosterTop : kPosterBottom;
    case View::Board: return top ? kBoardTop : kBoardBottom;
  }
  return top ? kFontTop : kFontBottom;
}

bool dock_liquid_mode(const AppState& s) { return s.editor.tool == Tool::Liquid && !s.editor.board_drawing; }

std::span<const DockTab> dock_tabs(const AppState& s, DockPanel panel) {
  return dock_tabs(s.view, s.view == View::Edit && dock_liquid_mode(s), panel);
}

void clamp_dock_tabs(AppState& s) {
  const std::size_t slot = dock_slot(s.view);
  auto clamp = [&](uint32_t& index, DockPanel panel) {
    const std::size_t n = dock_tabs(s, panel).size();
    if (n > 0 && index > n - 1) index = uint32_t(n - 1);
  };
  clamp(s.dock_top_tab[slot], DockPanel::Top);
  clamp(s.dock_bottom_tab[slot], DockPanel::Bottom);
}

std::string dock_report_line(const AppState& s) {
  const std::size_t slot = dock_slot(s.view);
  const bool english = s.lang == Lang::En;
  auto part = [&](uint32_t index, DockPanel panel) {
    const auto tabs = dock_tabs(s, panel);
    const std::string_view label = index < tabs.size() ? tabs[index].label.pick(english) : std::string_view();
    return fmt::format("{} « {} »", index, label);
  };
  return fmt::format("dock {} haut {} · bas {}", slot, part(s.dock_top_tab[slot], DockPanel::Top),
                     part(s.dock_bottom_tab[slot], DockPanel::Bottom));
}

}  // namespace quillora::ui
