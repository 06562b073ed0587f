// Glyph: adding and duplicating glyphs, composites, accented letters,
// ligatures and alternates, anchors, the background, guides and metric keys.
#include <algorithm>
#include <set>

#include "app/commands/command_names.h"
#include "app/shell/app_state.h"
#include "app/commands/svg_import.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/ui/menu_bodies.h"
#include "core/glyphdata/composites.h"
#include "core/model/glyph_set.h"
#include "core/outline/decompose.h"

namespace quillora::ui {
namespace {

// Offers the glyph commands, some under labels that count the glyphs they would add. glyph_menu
// takes those lists from glyph_menu_counts, a cache in AppState that is rebuilt when the font, the
// edit generation or the current master changes. The ligature and doubled lists come from fixed
// name tables filtered against the font, and the accented letters from addable_accented_letters.
// The same list gives the number in the label and the argument of the command, so the two agree.
struct Ligature {
  const char* name;
  std::vector<const char*> parts;
};
// The names and parts are looked up as glyph names in the font, so a new row must spell them as
// the font does.
const Ligature kLigatures[] = {{"f_f", {"f", "f"}},
                               {"f_i", {"f", "i"}},
                               {"f_l", {"f", "l"}},
                               {"f_f_i", {"f", "f", "i"}},
                               {"f_f_l", {"f", "f", "l"}}};
// These are glyph names, not characters, hence "zero" and "period". Their order is kept in the
// list that glyph_menu_doubled returns.
constexpr const char* kDoubled[] = {
    "l",     "s",     "t",    "e",     "n",      "m",      "p",        "r",        "f",     "c",    "o",     "d",
    "g",     "z",     "L",    "S",     "T",      "E",      "N",        "M",        "P",     "R",    "F",     "C",
    "O",     "D",     "G",    "Z",     "zero",   "one",    "two",      "three",    "four",  "five", "six",   "seven",
    "eight", "nine",  "period", "hyphen", "exclam", "question", "asterisk", "equal", "underscore", "quotesingle",
    "quotedbl"};

// A glyph counts as drawn when its layer for this master holds at least one contour or component.
// A missing glyph, a missing layer or a layer with neither, such as that of a space, gives false.
bool drawn_in(const Font& font, std::string_view name, const std::string& master) {
  const auto g = glyph_index(font, name);
  if (!g) return false;
  const auto& layers = font.glyphs[*g]->layers;
  const auto it = layers.find(master);
  return it != layers.end() && (!it->second.contours.empty() || !it->second.components.empty());
}

std::string counted_label(std::string_view label, std::size_t n) {
  return std::string(label) + " (" + std::to_string(n) + ")";
}

}  // namespace

// The menu runs again each frame, so the font is scanned only when one of the three keys differs.
// The returned reference points into AppState, and a later call may rewrite the lists behind it.
const GlyphMenuCounts& glyph_menu_counts(AppState& s) {
  GlyphMenuCounts& c = s.glyph_menu_counts;
  // The font is compared by address only, so a change inside the same font is noticed through
  // edit_generation. An edit that adds or draws glyphs without moving that number would leave old
  // counts in the menu.
  if (c.font != doc(s).font.get() || c.generation != s.edit_generation || c.master != doc(s).current_master) {
    c.accented = glyph_menu_accented(s);
    c.ligatures = glyph_menu_ligatures(s);
    c.doubled = glyph_menu_doubled(s);
    // The keys are stored after the lists, so an exception while listing leaves them out of date
    // and the next call computes again.
    c.font = doc(s).font.get();
    c.generation = s.edit_generation;
    c.master = doc(s).current_master;
  }
  return c;
}

std::vector<uint32_t> glyph_menu_accented(const AppState& s) {
  return addable_accented_letters(*doc(s).font, doc(s).current_master);
}

std::vector<std::string> glyph_menu_ligatures(const AppState& s) {
  std::vector<std::string> out;
  for (const Ligature& l : kLigatures) {
    // An existing ligature glyph is left out even if it is empty, whereas the parts must be drawn
    // in the current master. With f and i drawn, l missing and no ligature present, the result is
    // f_f, f_i and f_f_i.
    if (glyph_index(*doc(s).font, l.name)) continue;
    if (std::all_of(l.parts.begin(), l.parts.end(), [&](const char* p) { return drawn_in(*doc(s).font, p, doc(s).current_master); }))
      out.push_back(l.name);
  }
  return out;
}

std::vector<std::string> glyph_menu_doubled(const AppState& s) {
  std::vector<std::string> out;
  std::string alternate;
  for (const char* name : kDoubled) {
    if (!drawn_in(*doc(s).font, name, doc(s).current_master)) continue;
    // The string is reused across the loop to avoid an allocation per name. The list receives the
    // base name, not the alternate: a drawn "l" without "l.alt1" adds "l".
    alternate.assign(name).append(".alt1");
    if (!glyph_index(*doc(s).font, alternate)) out.push_back(name);
  }
  return out;
}

// The layer key is read once beforehand, because the callback receives only the layer and its
// selection while the decomposition also needs the key. The callback must return a number, and 0
// is enough here since the total is not read.
void decompose_edited_layers(AppState& s) {
  const std::string key = edited_layer_key(s);
  const Font& font = *doc(s).font;
  apply_to_target_layers(s, LayerScope::Edited, false, [&](Layer& layer, const NodeSelection&) {
    decompose_layer_components(font, layer, key);
    return uint64_t(0);
  });
}

void glyph_menu(AppState& s, MenuCtx& ctx) {
  if (menu_item(ctx, tr(s.lang, "Ajouter des glyphes…", "Add glyphs…"), "Ctrl+Shift+G")) {
    doc(s).font_view.add_glyphs_open = true;
    doc(s).view = View::Font;
  }
  if (menu_item(ctx, tr(s.lang, "Dupliquer", "Duplicate"), "Ctrl+D")) duplicate_glyphs(s);
  // The shortcut texts are labels: the canvas handles End and Home itself.
  if (menu_item(ctx, tr(s.lang, "Glyphe suivant", "Next glyph"), "End") && doc(s).view == View::Edit)
    next_glyph(doc(s).editor, *doc(s).font, 1);
  // menu_item stands first in the condition so that the entry is declared in every view, and the
  // view test guards only the action. With the operands swapped, the entry would vanish outside
  // the Edit view.
  if (menu_item(ctx, tr(s.lang, "Glyphe précédent", "Previous glyph"), "Home") && doc(s).view == View::Edit)
    next_glyph(doc(s).editor, *doc(s).font, -1);
  menu_separator(ctx);
  if (menu_item(ctx, tr(s.lang, "Adopter le fantôme", "Adopt the ghost"), "Ctrl+Shift+A")) adopt_ghosts(s);
  if (menu_item(ctx, tr(s.lang, "Construire le composite", "Build composite"))) build_composites(s, false);
  if (menu_item(ctx, tr(s.lang, "Construire tous les composites vides", "Build all empty composites")))
    build_composites(s, true);
  // Fetched after the entries above, whose actions may already have changed the glyphs in this
  // run. The three lists below are references into this cache, not copies.
  const GlyphMenuCounts& counts = glyph_menu_counts(s);
  const std::vector<uint32_t>& accented = counts.accented;
  if (menu_item(ctx, counted_label(tr(s.lang, "Ajouter les lettres accentuées composables",
                                      "Add the composable accented letters"),
                                   accented.size())))
    compose_accented_letters(s, accented);
  const std::vector<std::string>& ligatures = counts.ligatures;
  if (menu_item(ctx, counted_label(tr(s.lang, "Ajouter les ligatures usuelles", "Add the usual ligatures"),
                                   ligatures.size())))
    create_ligatures(s, ligatures);
  if (menu_item(ctx, tr(s.lang, "Créer une alternative (.alt1, .alt2…)", "Create an alternate (.alt1, .alt2…)")))
    create_alternates_for_selection(s);
  const std::vector<std::string>& doubled = counts.doubled;
  if (menu_item(ctx,
                counted_label(tr(s.lang, "Alternatives pour les caractères doublés (lettres, chiffres, ponctuation)",
                                 "Alternates for doubled characters (letters, figures, punctuation)"),
                              doubled.size())))
    create_alternates(s, doubled);
  if (menu_item(ctx, tr(s.lang, "Poser les ancres", "Add anchors"), "Ctrl+U")) add_default_anchors(s);
  if (menu_item(ctx, tr(s.lang, "Décomposer les composants", "Decompose components"), "Ctrl+Shift+D"))
    decompose_edited_layers(s);
  menu_separator(ctx);
  // The number selects the background action: 0 copies, 1 swaps and 2 clears.
  if (menu_item(ctx, tr(s.lang, "Copier dans l’arrière-plan", "Copy to background"), "Ctrl+Shift+B"))
    set_backgrounds(s, 0);
  if (menu_item(ctx, tr(s.lang, "Échanger avec l’arrière-plan", "Swap with background"))) set_backgrounds(s, 1);
  if (menu_item(ctx, tr(s.lang, "Effacer l’arrière-plan", "Clear background"))) set_backgrounds(s, 2);
  submenu(ctx, tr(s.lang, "Image de fond", "Background image"), [&](MenuCtx& c) { place_image(s, c); });
  if (menu_item(
          ctx, tr(s.lang, "Importer un SVG dans le glyphe…", "Import an SVG into the glyph…"), {},
          tr(s.lang,
             "Fichier .svg d’Illustrator, Affinity ou Inkscape\u00a0: chemins, formes, groupes\u00a0; échelle "
             "au choix.",
             "An .svg file from Illustrator, Affinity or Inkscape: paths, shapes, groups; scale of your choice.")))
    import_svg_file_dialog(s);
  if (menu_item(ctx, tr(s.lang, "Coller un SVG", "Paste an SVG"), {},
                tr(s.lang, "Lit le SVG du presse-papiers système (Ctrl+V le fait aussi quand c’est du texte).",
                   "Reads the SVG in the system clipboard (Ctrl+V does it too when it is text).")))
    show_paste_hint(s);
  menu_separator(ctx);
  submenu(ctx, tr(s.lang, "Repères", "Guides"), [&](MenuCtx& c) { guides_menu(s, c); });
  if (menu_item(ctx, command_names::kUpdateMetrics.in(s.lang), "Ctrl+Alt+M"))
    apply_metric_keys_command(s, true);
}

}  // namespace quillora::ui
