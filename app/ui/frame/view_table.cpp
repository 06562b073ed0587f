/*
 * Holds the constant table that ties each view to its names, painting functions, dock tabs and
 * scenario word. The dock lists come first, because the lines of kViews refer to them through
 * spans. Readers get a line by its View value from view_entry, go through them all with
 * view_table, or start from a script name with view_from_name. view_entry uses the View value as
 * an index, so the lines must follow the order of the enum, and a compile-time check enforces
 * this.
 */
#include "app/ui/frame/view_table.h"

#include <array>
#include <cstddef>
#include <iostream>

#include "app/board/board_command.h"
#include "app/lab/lab.h"
#include "app/poster/poster_ops.h"
#include "app/ui/board/board_dock_tabs.h"
#include "app/ui/board/board_object_panel.h"
#include "app/ui/board/board_view.h"
#include "app/ui/canvas/tool_options.h"
#include "app/ui/canvas/tool_rail.h"
#include "app/ui/collide/collisions_view.h"
#include "app/ui/cross/cross_view.h"
#include "app/ui/dock/dock_panels.h"
#include "app/ui/fontview/font_grid.h"
#include "app/ui/lab/lab_view.h"
#include "app/ui/liquid/liquid_panels.h"
#include "app/ui/poster/poster_dock_tabs.h"
#include "app/ui/poster/poster_panels.h"
#include "app/ui/poster/poster_view.h"
#include "app/ui/preview/preview_tabs.h"
#include "app/ui/preview/preview_view.h"

namespace quillora::ui {
namespace {

// Upper and lower dock lists per view, labels French first, in tab order.
constexpr std::array<DockTab, 2> kFontTop = {{
    {{"Glyphe", "Glyph"}, dock_glyph_body, DockFrame::None},
    {{"Infos de fonte", "Font info"}, font_info_tab, DockFrame::None},
}};
// The array length is written by hand. Raise it together with the lines: a length that is too
// large compiles and leaves an empty tab at the end.
constexpr std::array<DockTab, 2> kFontBottom = {{
    {{"Catégories", "Categories"}, glyph_filter_panel, DockFrame::None},
    {{"Masters", "Masters"}, masters_panel, DockFrame::None},
}};
// The order of the lines matters beyond looks: the scenario word "dock n" chooses a tab by its
// place, so moving one changes what existing scripts open.
constexpr std::array<DockTab, 3> kEditTop = {{
    {{"Propriétés", "Properties"}, dock_properties_body, DockFrame::None},
    {{"Glyphe", "Glyph"}, dock_glyph_body, DockFrame::None},
    {{"Masters", "Masters"}, masters_panel, DockFrame::None},
}};
// Stands in for kEditTop while the Liquid tool is in use. Masters is third in both lists, so that
// place means the same panel before and after the change.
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
// Shared as the lower list by the Cross and Lab views; a tab added here shows up in both.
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
// Has the labels and frames of the first two Liquid tabs in the Edit view, but its own painting
// functions.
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
// The object list is the one board tab without the Board frame.
constexpr std::array<DockTab, 2> kBoardBottom = {{
    {{"Objets", "Objects"}, board_objects_list, DockFrame::None},
    {{"Export", "Export"}, board_export_tab, DockFrame::Board},
}};

// The Font view's grid takes the whole central window.
void font_view_central(AppState& s, Rect) { font_view_body(s); }

// The board's scenario word reports on standard error.
void board_scenario_word(AppState& s, const std::vector<std::string>& words) {
  // The table's function pointer has no place for a stream, so this wrapper supplies it.
  run_board_scenario_command(s, words, std::cerr);
}

// The line order is that of View, while the number after the label is the tab's place in the top
// bar: Poster is the seventh line but has place 3, right after Preview. After the flag come
// central area, strip and left rail, so font_view_action_strip fills the rail despite its name. A
// scenario word is reached only if run_scenario_command has no word of that name itself: "font"
// there goes to font_list_command, so a new view with its own word needs an unused name.
constexpr std::array<ViewEntry, 8> kViews = {{
    {View::Font, "font", nullptr, {"Fonte", "Font"}, 0, false,
     font_view_central, nullptr, font_view_action_strip, kFontTop, kFontBottom, {}, nullptr},
    {View::Edit, "edit", nullptr, {"Édition", "Edit"}, 1, false,
     edit_view_central, nullptr, tool_rail, kEditTop, kEditBottom, kEditLiquidTop, nullptr},
    {View::Preview, "preview", nullptr, {"Aperçu", "Preview"}, 2, false,
     preview_view, nullptr, nullptr, kPreviewTop, kPreviewBottom, {}, nullptr},
    {View::Cross, "cross", nullptr, {"Croisement", "Crossing"}, 6, true,
     cross_view, view_options_bar, nullptr, kCrossTop, kMastersOnly, {}, nullptr},
    {View::Collisions, "collisions", nullptr, {"Collisions", "Collisions"}, 5, false,
     collisions_view, view_options_bar, nullptr, kCollisionsTop, kCollisionsBottom, {}, nullptr},
    {View::Lab, "lab", nullptr, {"Labo", "Lab"}, 7, false,
     lab_view, lab_apply_panel, nullptr, kLabTop, kMastersOnly, {}, lab_console_command},
    {View::Poster, "poster", nullptr, {"Affiche", "Poster"}, 3, false,
     poster_view, view_options_bar, nullptr, kPosterTop, kPosterBottom, {}, poster_scenario_command},
    {View::Board, "board", "planche", {"Planche", "Board"}, 4, false,
     board_view, view_options_bar, nullptr, kBoardTop, kBoardBottom, {}, board_scenario_word},
}};

// Runs at compile time through the static_assert below. Swapping the Lab and Poster lines, for
// instance, stops the build instead of making view_entry return the wrong view.
constexpr bool in_view_order() {
  for (std::size_t i = 0; i < kViews.size(); ++i)
    if (kViews[i].view != View(i)) return false;
  return true;
}
static_assert(in_view_order(), "the table lists the views in the order of View");

}  // namespace

// The span refers to a constant with static lifetime, so callers may keep it, and pointers to its
// entries, for as long as they like.
std::span<const ViewEntry> view_table() { return kViews; }

const ViewEntry& view_entry(View view) {
  const auto i = std::size_t(view);
  // A value beyond the table gets the Font line, so the reference is valid for any argument.
  return i < kViews.size() ? kViews[i] : kViews[0];
}

}  // namespace quillora::ui

namespace quillora {

// French reports use the tab's label, the others the script name: the Edit view is "Édition" or
// "edit", not "Edit". data() passes no length on, which works because the labels are whole string
// literals and so end in a null character.
const char* view_report_name(View view, Lang lang) {
  const ui::ViewEntry& e = ui::view_entry(view);
  return tr(lang, e.tab.fr.data(), e.name);
}

// The match is exact and case-sensitive: "board" and "planche" give View::Board, "Board" gives
// nothing. The alias is tested for null first, as comparing a string_view with a null pointer is
// undefined. An unknown name gives an empty optional, so the caller picks the default; word_view
// takes Edit.
std::optional<View> view_from_name(std::string_view name) {
  for (const ui::ViewEntry& e : ui::view_table())
    if (name == e.name || (e.alias && name == e.alias)) return e.view;
  return std::nullopt;
}

}  // namespace quillora
