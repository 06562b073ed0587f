// View: the display switches of the glyph editor, side by side, boards, the
// interface size, snapping, the ghost reference font, the preview's test
// sentence, the theme and the language. Settings changed in one run are
// written once, at the end of the body.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include <imgui.h>

#include "app/board/board_items.h"
#include "app/shell/app_state.h"
#include "app/services/reference_fonts.h"
#include "app/commands/frame.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/theme/theme.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/widgets.h"
#include "core/glyphdata/proposals.h"

namespace quillora::ui {
namespace {

// Builds the View menu from tables of switches and a few submenus, and applies each choice at once
// to the settings, the active document or the application state. Plain on/off settings are rows
// that pair a label with a field of Settings; entries that also move the view or reset something
// have their own code. view_menu runs the entries from top to bottom, and a local flag gathers the
// changes to the settings that need saving, which a single write at the end stores. Zoom and
// document state leave that flag alone.
struct SettingSwitch {
  TextPair label;
  // A pointer to member names a field without tying it to an object, so the tables can be
  // constant. The bool is reached with s.settings.*sw.value, which reads as
  // (s.settings).*(sw.value), and the checkbox then works on the live setting.
  bool Settings::*value;
};

// Rows appear in this order at the top of the menu. A switch belongs here only if flipping and
// saving it is enough; "Proofs above the drawing" stays out because turning it on also changes the
// view.
const SettingSwitch kDisplaySwitches[] = {
    {{"Lignes de métriques", "Metric lines"}, &Settings::show_metrics},
    {{"Remplissage", "Fill"}, &Settings::show_fill},
    {{"Autres masters en fond", "Other masters in background"}, &Settings::show_masters},
    {{"Coordonnées des nœuds", "Node coordinates"}, &Settings::show_coords},
    {{"Morceau de scan en fond", "Scan piece behind"}, &Settings::show_scan},
    {{"Le fond suit les transformations", "Background follows transformations"}, &Settings::backdrop_follows},
    {{"Fantôme des glyphes vides", "Ghost of empty glyphs"}, &Settings::show_ghost},
    {{"Fantôme aussi pendant le dessin (Édition, Labo)", "Ghost also while drawing (Edit, Lab)"},
     &Settings::ghost_always},
    {{"Règles", "Rulers"}, &Settings::show_rulers},
};
// Kept apart from the first table because these rows come after the proofs and solid black
// entries, which need code of their own.
const SettingSwitch kLaterSwitches[] = {
    {{"Arrière-plan", "Background"}, &Settings::show_background},
    {{"Repères", "Guides"}, &Settings::show_guides},
    {{"Grille", "Grid"}, &Settings::show_grid},
};
// Shown inside the Snap submenu, whose callback sets the same change flag as the two tables above.
const SettingSwitch kSnapSwitches[] = {
    {{"Aimant", "Snap"}, &Settings::snap},
    {{"Aimant\u00a0: métriques", "Snap: metrics"}, &Settings::snap_metrics},
    {{"Aimant\u00a0: repères", "Snap: guides"}, &Settings::snap_guides},
    {{"Aimant\u00a0: nœuds", "Snap: nodes"}, &Settings::snap_nodes},
    {{"Aimant\u00a0: grille", "Snap: grid"}, &Settings::snap_grid},
    {{"Aimant\u00a0: suivre l’angle d’italique", "Snap: follow the italic angle"}, &Settings::snap_italic},
};

// The free collection: family, " — " and a description of its style.
constexpr TextPair kCollection[] = {
    {"Pinyon Script — script copperplate (anglaise des maîtres graveurs, XVIIIe) · référence pour une écriture liée",
     "Pinyon Script — copperplate script (the engravers’ English roundhand, 18th century) · a reference for joined writing"},
    {"Great Vibes — script de plume souple, plus libre que la copperplate",
     "Great Vibes — supple pen script, freer than copperplate"},
    {"Dancing Script — script casual au pinceau, graisse variable",
     "Dancing Script — casual brush script, variable weight"},
    {"Cardo — aldine vénitienne, pour les textes savants",
     "Cardo — Venetian Aldine, for scholarly texts"},
    {"EB Garamond — garalde parisienne d’après les fontes de Garamont",
     "EB Garamond — Parisian garalde after Garamont’s types"},
    {"Libre Rovoru Text — romain anglais de labeur",
     "Libre Rovoru Text — English book roman"},
    {"Libre Ruderurarer — réale de transition, contraste modéré",
     "Libre Ruderurarer — transitional serif, moderate contrast"},
    {"Vovoru Moda — didone aux déliés fins, taille optique",
     "Vovoru Moda — Didone with fine hairlines, optical size"},
    {"Rokkitt — égyptienne géométrique",
     "Rokkitt — geometric slab serif"},
    {"Libre Franklin — grotesque américaine",
     "Libre Franklin — American grotesque"},
    {"Jost — linéale géométrique",
     "Jost — geometric sans serif"},
    {"Source Sans 3 — humane contemporaine sans empattements",
     "Source Sans 3 — contemporary humanist sans serif"},
    {"UnifrakturMaguntia — fraktur",
     "UnifrakturMaguntia — fraktur"},
    {"Recursive — variable à cinq axes, de la chasse fixe au casual : la fonte du logotype",
     "Recursive — variable on five axes, from monospaced to casual: the logotype’s font"},
};

// Moves to the Edit view first, then stores an empty compare text, the same starting value that
// side_by_side_changed uses when there is nothing to set beside the glyph.
void open_compare_prompt(AppState& s) {
  doc(s).view = View::Edit;
  doc(s).editor.compare_text = std::string();
}

// Call it after the checkbox has flipped side_by_side, since it reads the new value. Turning the
// mode on has extra steps; the view change, the cleared selection and the new fit apply in both
// directions.
void side_by_side_changed(AppState& s) {
  doc(s).view = View::Edit;
  if (doc(s).editor.side_by_side) {
    // Turning side by side on switches the writing grid off; turning it off again does not bring
    // the grid back.
    doc(s).editor.writing_grid = false;
    // With no tab or a single one there is nothing to compare, so the compare text is started;
    // with two or more tabs it is left as it was.
    if (doc(s).editor.tabs.size() <= 1) doc(s).editor.compare_text = std::string();
  }
  clear_node_selection(doc(s).editor);
  doc(s).editor.fit_requested = true;
}

void board_submenu(AppState& s, MenuCtx& ctx) {
  // The board windows are drawn by the Board view, which the entries show.
  const auto on_board = [&] {
    // Each entry runs this pair before touching the board, so that ensure_board comes ahead of any
    // flag or staff. It is called only once an entry is chosen: merely showing the menu changes
    // nothing.
    doc(s).view = View::Board;
    ensure_board(s);
  };
  if (menu_item(ctx, tr(s.lang, "Envoyer vers le glyphe…", "Send to glyph…"))) {
    on_board();
    doc(s).board.board_send_open = true;
  }
  if (menu_item(ctx, tr(s.lang, "Poser un glyphe sur la planche…", "Place a glyph on the board…"))) {
    on_board();
    doc(s).board.board_place_open = true;
  }
  if (menu_item(ctx, tr(s.lang, "Portée depuis le master", "Staff from master"))) {
    on_board();
    // Unlike its neighbours, which raise a flag for a window, this entry acts immediately.
    add_staff(s, 0, 0);
  }
  if (menu_item(ctx, tr(s.lang, "Exporter…", "Export…"))) {
    on_board();
    doc(s).board.board_export_open = true;
  }
}

void interface_size_submenu(AppState& s, MenuCtx& ctx) {
  if (menu_item(ctx, tr(s.lang, "Agrandir l’interface", "Enlarge the interface"), "Ctrl+="))
    s.zoom_factor = zoom_step(s.zoom_factor, 1);
  if (menu_item(ctx, tr(s.lang, "Réduire l’interface", "Shrink the interface"), "Ctrl+-"))
    s.zoom_factor = zoom_step(s.zoom_factor, -1);
  if (menu_item(ctx, tr(s.lang, "Taille réelle de l’interface", "Actual size of the interface"))) s.zoom_factor = 1.0f;
}

// A colon as the language sets it, then the reference's name, " · " and its
// licence label; nothing while no reference is loaded.
std::string reference_title_tail(const AppState& s, Lang lang) {
  // A borrowed pointer, valid while the state keeps the profile; it is used only within this call.
  const ReferenceProfile* ref = s.reference_profile.get();
  if (!ref) return {};
  return std::string(tr(lang, "\u00a0:", ":")) + " " + ref->family + " · " + font_licence_label(*ref, lang);
}

// Designers, licence, specimen page, size and where the file comes from.
std::string collection_tooltip(const ReferenceFontEntry& e, Lang lang) {
  return std::string(e.designers) + " · OFL · " + e.page + " · " + std::to_string(e.size_kb) + "\u00a0" +
         tr(lang, "ko", "KB") + " · " +
         tr(lang, "fichier google/fonts, licence gardée à côté", "google/fonts file, licence kept alongside");
}

void ghost_reference_submenu(AppState& s, MenuCtx& ctx) {
  if (menu_item(ctx, tr(s.lang, "Choisir une fonte (TTF, OTF, WOFF)…", "Choose a font (TTF, OTF, WOFF)…")))
    choose_reference_font(s);
  if (menu_item(ctx, tr(s.lang, "Inter Variable (intégrée, OFL)", "Inter Variable (built in, OFL)")))
    load_reference_font(s, std::nullopt);
  submenu(ctx,
          tr(s.lang, "Collection libre (OFL, téléchargée à la demande)", "Free collection (OFL, downloaded on demand)"),
          [&](MenuCtx& c) {
            // The two tables are paired by index, labels here and font entries there. A row added
            // to only one stops the build, but a different order would not, so keep both in step.
            static_assert(std::size(kCollection) == std::tuple_size_v<decltype(kReferenceFonts)>);
            for (std::size_t i = 0; i < std::size(kCollection); ++i)
              if (menu_item(c, kCollection[i].in(s.lang), {}, collection_tooltip(kReferenceFonts[i], s.lang)))
                load_reference_font_by_index(s, i);
          });
  // What follows only draws text and has nothing to choose, so other modes stop once the entries
  // have been run.
  if (ctx.mode != MenuMode::Show) return;
  menu_separator(ctx);
  // A label of the kit: the line is read out with the menu's entries.
  coloured_label(proportional(kBodyTextSize), s.palette.text,
                 std::string(tr(s.lang, "Référence actuelle", "Current reference")) +
                     (s.reference_profile ? reference_title_tail(s, s.lang)
                                          : std::string(tr(s.lang, "\u00a0: aucune", ": none"))));
  muted_label(s.palette,
              tr(s.lang,
                 "Un fantôme adopté garde en note le nom et la licence de la référence\u00a0: à redessiner "
                 "avant de diffuser.",
                 "An adopted ghost keeps the reference’s name and licence in its note: redraw before releasing."));
}

void test_sentence_submenu(AppState& s, MenuCtx& ctx, bool& changed) {
  // Takes the text by value so it can be moved into the settings, and sets the caller's flag so
  // that view_menu saves it.
  auto show = [&](std::string sample) {
    s.settings.sample = std::move(sample);
    // Clears any earlier override, so that it does not outlive the sentence just chosen.
    s.preview_text_override.reset();
    doc(s).view = View::Preview;
    changed = true;
  };
  for (const TestSentence& t : kTestSentences)
    if (menu_item(ctx, t.label.in(s.lang), {}, t.sentence.in(s.lang))) show(std::string(t.sentence.in(s.lang)));
  menu_separator(ctx);
  if (menu_item(ctx, tr(s.lang, "Toutes les phrases", "All sentences"))) show(all_test_sentences(s.lang));
}

void switch_language(AppState& s) {
  const Lang lang = s.lang == Lang::En ? Lang::Fr : Lang::En;
  // Both copies of the language change together: one drives the labels, the other is what gets
  // saved.
  s.lang = s.settings.lang = lang;
  // Documents without a font are skipped, and a family name changes only when
  // translate_untitled_name returns a new one.
  for (auto& d : s.documents)
    if (d.font)
      if (auto name = translate_untitled_name(d.font->info.family, d.path, lang)) d.font->info.family = *name;
}

}  // namespace

float zoom_step(float zoom, int direction) {
  // Clamps after the step: 0.2 going down stays at 0.2, and 5.0 going up stays at 5.0.
  const float z = std::clamp(zoom + 0.1f * float(direction), 0.2f, 5.0f);
  // Rounds to a tenth so that float errors do not build up over repeated steps; 1.26 going up
  // becomes 1.36, then 1.4.
  return std::round(z * 10) / 10;
}

void view_menu(AppState& s, MenuCtx& ctx) {
  // The submenu callbacks capture this local by reference, so they must run before the final test.
  bool changed = false;
  // The checkbox call stands left of the || on purpose: the other way round, once changed is true
  // the remaining checkboxes would be skipped and not drawn.
  for (const SettingSwitch& sw : kDisplaySwitches)
    changed = menu_checkbox(ctx, sw.label.in(s.lang), s.settings.*sw.value) || changed;
  if (menu_checkbox(ctx, tr(s.lang, "Témoins au-dessus du dessin", "Proofs above the drawing"),
                    s.settings.show_witness)) {
    changed = true;
    // Only turning the proofs on moves to the Edit view, while the setting is saved either way.
    if (s.settings.show_witness) doc(s).view = View::Edit;
  }
  // The second test reads the value after the click, so releasing solid black leaves the view
  // alone.
  if (menu_checkbox(ctx, tr(s.lang, "Noir plein (X tenu)", "Solid black (hold X)"), doc(s).editor.solid_preview) &&
      doc(s).editor.solid_preview)
    doc(s).view = View::Edit;
  for (const SettingSwitch& sw : kLaterSwitches)
    changed = menu_checkbox(ctx, sw.label.in(s.lang), s.settings.*sw.value) || changed;
  menu_separator(ctx);
  if (menu_checkbox(ctx, tr(s.lang, "Côte à côte", "Side by side"), doc(s).editor.side_by_side)) side_by_side_changed(s);
  if (menu_checkbox(ctx, tr(s.lang, "Côte à côte en carré (dès 4 cases)", "Side by side as a square (from 4 cells)"),
                    doc(s).editor.square_grid))
    doc(s).editor.fit_requested = true;
  if (menu_item(ctx, tr(s.lang, "Comparer avec…", "Compare with…"), {},
                tr(s.lang,
                   "Pose d’autres glyphes à côté du glyphe actif, chacun dans sa case (le H à côté du N)\u00a0; un "
                   "clic dans une case la rend active.",
                   "Sets other glyphs beside the active glyph, each in its own cell (the H beside the N); click a "
                   "cell to make it active.")))
    open_compare_prompt(s);
  menu_separator(ctx);
  submenu(ctx, tr(s.lang, "Planche", "Board"), [&](MenuCtx& c) { board_submenu(s, c); });
  menu_separator(ctx);
  submenu(ctx, tr(s.lang, "Taille de l’interface", "Interface size"),
          [&](MenuCtx& c) { interface_size_submenu(s, c); });
  submenu(ctx, tr(s.lang, "Aimant", "Snap"), [&](MenuCtx& c) {
    for (const SettingSwitch& sw : kSnapSwitches)
      changed = menu_checkbox(c, sw.label.in(s.lang), s.settings.*sw.value) || changed;
  });
  menu_separator(ctx);
  submenu(
      ctx,
      std::string(tr(s.lang, "Fonte de référence des fantômes", "Ghost reference font")) + reference_title_tail(s, s.lang),
      [&](MenuCtx& c) { ghost_reference_submenu(s, c); });
  menu_separator(ctx);
  submenu(ctx, tr(s.lang, "Phrase d’essai dans l’aperçu", "Test sentence in the preview"),
          [&](MenuCtx& c) { test_sentence_submenu(s, c, changed); });
  menu_separator(ctx);
  if (menu_item(ctx, tr(s.lang, "Thème clair / sombre", "Light / dark theme"))) {
    // The new theme is stored first because the palette and the ImGui style below are both built
    // from it.
    s.settings.theme = s.settings.theme == Theme::Dark ? Theme::Light : Theme::Dark;
    s.palette = palette_for_theme(s.settings.theme);
    build_theme_visuals(ImGui::GetCurrentContext(), s.settings.theme);
    changed = true;
  }
  // The label names the language to switch to, in that language: "English" in the French
  // interface, "Français" in the English one. As the last entry, it leaves no later label in a
  // different language during the same run.
  if (menu_item(ctx, tr(s.lang, "English", "Français"))) {
    switch_language(s);
    changed = true;
  }
  if (changed) save_settings(s.settings);
}

}  // namespace quillora::ui
