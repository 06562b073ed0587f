/*
 * Bodies of the editor's submenus, plus a section of buttons for the selected glyphs, each handing
 * a chosen entry to the function that does the work. A body is run with a MenuCtx whose mode says
 * whether it is being shown: menu_item handles the entries in every mode and returns true for the
 * chosen one, while separators and notes are drawn only in Show mode. Labels are French and
 * English pairs, resolved when the body runs, so they follow the current language. The tables
 * below set the order of the entries, and some are matched by index with an array of functions.
 */
#include "app/ui/command_menus.h"

#include <imgui.h>

#include "app/commands/command_names.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/filters/filters_dialog.h"
#include "app/shell/app_state.h"
#include "app/shell/last_action.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/shell/opening.h"
#include "app/ui/menus.h"
#include "app/ui/widgets.h"

namespace quillora {
namespace {

constexpr TextPair kFlipHorizontal{"Miroir horizontal", "Flip horizontal"};
constexpr TextPair kFlipVertical{"Miroir vertical", "Flip vertical"};

// Keeps the mode beside its label, so the entries can be reordered without touching
// align_contours_submenu.
struct AlignEntry {
  TextPair label;
  AlignMode mode;
};
constexpr AlignEntry kAlignEntries[] = {
    {{"À gauche", "Left"}, AlignMode::Left},
    {{"Centrés en largeur", "Centred horizontally"}, AlignMode::CenterX},
    {{"À droite", "Right"}, AlignMode::Right},
    {{"En haut", "Top"}, AlignMode::Top},
    {{"Centrés en hauteur", "Centred vertically"}, AlignMode::CenterY},
    {{"En bas", "Bottom"}, AlignMode::Bottom},
};
constexpr TextPair kDistributeX{"Répartir en largeur", "Distribute horizontally"};
constexpr TextPair kDistributeY{"Répartir en hauteur", "Distribute vertically"};
// Explains the rule to the user at the foot of the submenu; it is text only, not an entry.
constexpr TextPair kAlignNote{
    "Chaque contour touché par la sélection est un objet. Un seul contour s’aligne sur le cadre du glyphe "
    "(chasse, ligne de base, capitales).",
    "Each contour touched by the selection is one object. A single contour aligns on the glyph frame "
    "(width, baseline, cap height)."};

// An empty shortcut marks an entry that shows none.
struct StrokeEntry {
  TextPair label;
  const char* shortcut;
  TextPair tooltip;
};
// The order is tied to the array of functions in stroke_commands, which picks its action by the
// same index. An entry added or moved here needs the same change there, or a label would run
// another command, or the index would run past the array.
constexpr StrokeEntry kStrokeEntries[] = {
    {{"Fusionner les traits qui se touchent", "Join touching strokes"},
     "Ctrl+J",
     {"Deux squelettes dont les bouts se touchent deviennent un seul trait\u00a0; un trait dont les deux bouts se "
      "touchent devient une boucle.",
      "Two skeletons whose ends touch become one stroke; a stroke whose two ends touch becomes a loop."}},
    {{"Joindre les deux bouts sélectionnés", "Join the two selected ends"},
     "Ctrl+J",
     {"Deux bouts de traits ouverts sélectionnés sont reliés par un segment droit\u00a0; les deux bouts d’un même "
      "trait le ferment.",
      "Two selected open ends are joined by a straight segment; both ends of one stroke close it."}},
    {{"Ouvrir le contour au nœud sélectionné", "Open the contour at the selected node"},
     "",
     {"Ciseaux\u00a0: un contour fermé s’ouvre là, un trait ouvert est coupé en deux.",
      "Scissors: a closed contour opens there, an open stroke is cut in two."}},
    {{"Ouvrir les coins sélectionnés", "Open the selected corners"},
     "",
     {"Les deux segments du coin sont prolongés de 30\u00a0unités et reliés par une droite (chevauchement à "
      "retoucher, fusionné à l’export).",
      "Both segments of the corner are extended by 30 units and joined by a straight line (an overlap to tweak, "
      "merged on export)."}},
    {{"Reconnecter les deux nœuds sélectionnés", "Reconnect the two selected nodes"},
     "",
     {"Inverse d’ouvrir le coin\u00a0: la droite entre les deux nœuds disparaît, les segments voisins se "
      "prolongent jusqu’à leur croisement.",
      "Inverse of opening a corner: the line between the two nodes vanishes, the neighbouring segments extend "
      "to where they cross."}},
};

// The angle is in degrees, 0 for a horizontal guide and 90 for a vertical one; a global guide
// belongs to all glyphs, a local one to a single glyph.
struct GuideEntry {
  TextPair label;
  bool global;
  double angle;
};
// Used both to build the menu and, in guide_entry_label, to find an entry's name again from its
// two values.
constexpr GuideEntry kGuideEntries[] = {
    {{"Horizontal, local", "Horizontal, local"}, false, 0},
    {{"Vertical, local", "Vertical, local"}, false, 90},
    {{"Horizontal, global (tous les glyphes)", "Horizontal, global (all glyphs)"}, true, 0},
    {{"Vertical, global", "Vertical, global"}, true, 90},
};
// Kept out of the table because its angle comes from the selected nodes and is not a fixed value.
constexpr TextPair kThroughTwoNodes{"Par deux nœuds sélectionnés", "Through two selected nodes"};

constexpr TextPair kGlyphsSelected{"glyphes sélectionnés", "glyphs selected"};
constexpr TextPair kBuildComposites{"Construire les composites", "Build composites"};
constexpr TextPair kAdoptGhosts{"Adopter les fantômes", "Adopt the ghosts"};
constexpr TextPair kRoundCoordinates{"Arrondir les coordonnées", "Round coordinates"};

}  // namespace

void flip_submenu(AppState& s, ui::MenuCtx& ctx) {
  // The flag is true for a horizontal flip and false for a vertical one.
  if (ui::menu_item(ctx, kFlipHorizontal.in(s.lang))) flip_selection(s, true);
  if (ui::menu_item(ctx, kFlipVertical.in(s.lang))) flip_selection(s, false);
}


void align_contours_submenu(AppState& s, ui::MenuCtx& ctx) {
  for (const AlignEntry& e : kAlignEntries)
    if (ui::menu_item(ctx, e.label.in(s.lang))) align_selected_contours(s, e.mode);
  // Drawing belongs to Show mode alone; in the other modes the body only goes through its entries.
  if (ctx.mode == ui::MenuMode::Show) ImGui::Separator();
  // As with the flips, true means horizontally and false vertically.
  if (ui::menu_item(ctx, kDistributeX.in(s.lang))) distribute_selected_contours(s, true);
  if (ui::menu_item(ctx, kDistributeY.in(s.lang))) distribute_selected_contours(s, false);
  if (ctx.mode == ui::MenuMode::Show) {
    ImGui::Separator();
    ui::muted_label(s.palette, kAlignNote.in(s.lang));
  }
}


void stroke_commands(AppState& s, ui::MenuCtx& ctx) {
  // One function for each entry of kStrokeEntries, in the same order; all share one signature so
  // that the loop can call them by index.
  void (*const actions[])(AppState&) = {join_touching_strokes, join_selected_ends, open_at_selected_node,
                                        open_selected_corners, reconnect_selected_corner};
  for (std::size_t i = 0; i < std::size(kStrokeEntries); ++i) {
    const StrokeEntry& e = kStrokeEntries[i];
    if (ui::menu_item(ctx, e.label.in(s.lang), e.shortcut, e.tooltip.in(s.lang))) actions[i](s);
  }
}


void guides_menu(AppState& s, ui::MenuCtx& ctx) {
  // Each entry passes its own two values on, so a new fixed guide takes only a new line in the
  // table.
  for (const GuideEntry& e : kGuideEntries)
    if (ui::menu_item(ctx, e.label.in(s.lang))) add_guide(s, e.global, e.angle);
  if (ui::menu_item(ctx, kThroughTwoNodes.in(s.lang))) add_guide_through_two_nodes(s);
}

// Finds the label by exact comparison, which works for the table's whole angles: (true, 90) gives
// "Vertical, global". A pair of values not in the table, such as (false, 45), falls back to the
// first label, "Horizontal, local".
TextPair guide_entry_label(bool global, double angle) {
  for (const GuideEntry& e : kGuideEntries)
    if (e.global == global && e.angle == angle) return e.label;
  return kGuideEntries[0].label;
}


// Unlike the submenus, this draws real buttons straight into the current window and needs no
// MenuCtx. The count comes from the caller and is only displayed; the actions work from the
// application state.
void selected_glyphs_section(AppState& s, const SelectedGlyphsContext& ctx) {
  const TextPair pairs[] = {kBuildComposites, kAdoptGhosts, command_names::kCorrectDirection, kRoundCoordinates};
  // Functions in the order of the labels above. The first is wrapped in a lambda because
  // build_composites takes a second argument; having no captures, the lambda converts to the plain
  // function pointer the array holds.
  void (*const actions[])(AppState&) = {[](AppState& st) { build_composites(st, false); }, adopt_ghosts,
                                        correct_direction_in_all_masters, round_coordinates_in_all_masters};
  ui::strong_label(s.palette, std::to_string(ctx.selected) + " " + std::string(kGlyphsSelected.in(ctx.lang)));
  ImGui::Dummy(ImVec2(0, 6));
  for (std::size_t i = 0; i < std::size(pairs); ++i)
    if (ui::text_button(s.palette, pairs[i].in(ctx.lang)).clicked) {
      // The step takes the button's name.
      set_panel_action(pairs[i].in(s.lang));
      // Runs after the name has been set, because the step this action makes takes that name.
      actions[i](s);
    }
}


// The number given to fit_background_image picks the operation: 1 fits to the cap height, 2 fits
// between descender and ascender, 3 resets the transformation and 0 removes the image. The values
// are not in menu order, so moving an entry must keep its number.
void place_image(AppState& s, ui::MenuCtx& ctx) {
  if (ui::menu_item(
          ctx, tr(s.lang, "Placer une image…", "Place an image…"), {},
          tr(s.lang,
             "PNG, JPEG, TIFF ou BMP, affichée derrière le dessin pour être décalquée ou "
             "vectorisée\u00a0; jamais exportée.",
             "PNG, JPEG, TIFF or BMP, shown behind the drawing to trace over or vectorise; never exported."))) {
    place_image_from_file(s);
  }
  if (ui::menu_item(ctx, tr(s.lang, "Ajuster aux capitales", "Fit to cap height"))) fit_background_image(s, 1);
  if (ui::menu_item(ctx, tr(s.lang, "Ajuster entre descendante et ascendante", "Fit between descender and ascender")))
    fit_background_image(s, 2);
  // Only opens the filter's dialog; the tracing is not started from here.
  if (ui::menu_item(ctx, tr(s.lang, "Vectoriser l’image…", "Trace the image…")))
    open_filter_dialog(s, FilterKind::BgVectorize);
  if (ui::menu_item(ctx, tr(s.lang, "Recaler sur le dessin", "Realign to the drawing"), {},
                    tr(s.lang,
                       "Pour un dessin penché, déplacé ou mis à l’échelle hors de Quillora (script)\u00a0: le fond est "
                       "penché, déplacé et mis à l’échelle pour que son encre tombe au mieux sous le tracé. Glyphe "
                       "actif, ou glyphes sélectionnés dans la vue Fonte.",
                       "For a drawing slanted, moved or scaled outside Quillora (script): the background is slanted, "
                       "moved and scaled so its ink lies under the outline as well as possible. Active glyph, or the "
                       "glyphs selected in the Font view.")))
    realign_backgrounds(s);
  if (ui::menu_item(ctx, tr(s.lang, "Réinitialiser le fond", "Reset the background"), {},
                    tr(s.lang,
                       "L’image et le morceau de spécimen quittent le penchement, la rotation ou l’échelle suivis "
                       "avec le dessin.",
                       "The image and the specimen piece drop the slant, rotation or scale they followed with the "
                       "drawing.")))
    fit_background_image(s, 3);
  // Zero removes the image, while the reset above keeps it and drops only the slant, rotation or
  // scale it had followed.
  if (ui::menu_item(ctx, tr(s.lang, "Retirer l’image", "Remove the image"))) fit_background_image(s, 0);
}


// Takes its arguments in the opposite order to the other submenus. An empty list gives an empty
// menu.
void open_recent_menu(ui::MenuCtx& ctx, AppState& s) {
  // The loop goes over this copy, so a change to the settings cannot invalidate the string being
  // opened or the index.
  const std::vector<std::string> recent = s.settings.recent;  // opening may change the list
  for (size_t i = 0; i < recent.size(); ++i) {
    // Only the label goes through lossy_text. The path opened is the stored string itself, so a
    // name that cannot be displayed exactly is still passed on unchanged.
    if (ui::menu_item(ctx, lossy_text(recent[i]))) open_path(s, recent[i]);
  }
}

}  // namespace quillora
