// Adding, copying and removing whole glyphs: composites, accented letters,
// ligatures, alternates, duplicates, deletion, initial and final forms, marks.
// Each is one whole-font step, pushed only when the font changed.
#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "core/glyphdata/categories.h"
#include "core/glyphdata/composites.h"
#include "core/glyphdata/cursive.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/ligatures.h"
#include "core/model/align.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

constexpr TextPair kDeleteGlyphs{"Supprimer", "Delete"};
constexpr TextPair kCompositeBuilt{"composite construit", "composite built"};
constexpr TextPair kCompositesBuilt{"composites construits", "composites built"};
constexpr TextPair kAccentedComposed{"lettre accentuée composée", "accented letter composed"};
constexpr TextPair kAccentedsComposed{"lettres accentuées composées", "accented letters composed"};
constexpr TextPair kLigatureAdded{"ligature ajoutée", "ligature added"};
constexpr TextPair kLigaturesAdded{"ligatures ajoutées", "ligatures added"};
constexpr TextPair kLigatureHint{"lettres côte à côte, la jonction reste à dessiner",
                                 "letters side by side, the join is still to draw"};
constexpr TextPair kAlternateCreated{"alternative créée, à modifier pour qu’elle diffère",
                                     "alternate created, to be modified so that it differs"};
constexpr TextPair kAlternatesCreated{"alternatives créées, à modifier pour qu’elles diffèrent",
                                      "alternates created, to be modified so that they differ"};
constexpr TextPair kFormCreated{
    "forme initiale ou finale créée, branchée en calt par les features automatiques",
    "initial or final form created, wired into calt by the automatic features"};
constexpr TextPair kFormsCreated{
    "formes initiales et finales créées, branchées en calt par les features automatiques",
    "initial and final forms created, wired into calt by the automatic features"};
constexpr TextPair kDrawTheMarks{
    "Dessinez les signes (ou adoptez leurs fantômes)\u00a0: les lettres accentuées seront proposées ensuite.",
    "Draw the marks (or adopt their ghosts): the accented letters will be proposed next."};
constexpr TextPair kColon{"\u00a0:", ":"};

// "name.001", "name.002", …: the first free one.
std::string duplicate_name(const Font& font, const std::string& name) {
  // With "A.001" taken, "A" gives "A.002". Three digits are a minimum width, so the number simply
  // grows to "A.1000" after "A.999".
  for (std::size_t k = 1;; ++k) {
    std::string candidate = fmt::format("{}.{:03}", name, k);
    if (!glyph_index(font, candidate)) return candidate;
  }
}

// Looks through all the layers, and at contours only: a glyph made purely of components has none.
bool has_contour(const Glyph& glyph) {
  for (const auto& entry : glyph.layers)
    if (!entry.second.contours.empty()) return true;
  return false;
}

}  // namespace

// Candidates come from the whole font when `all_empty` is set, else from the target glyphs. The
// two cases also differ in what happens to drawn glyphs, as the loop below shows.
void build_composites(AppState& s, bool all_empty) {
  if (!doc(s).font) return;
  std::vector<std::size_t> candidates;
  if (all_empty) {
    for (std::size_t g = 0; g < doc(s).font->glyphs.size(); ++g) candidates.push_back(g);
  } else {
    candidates = target_glyphs(s);
  }
  // Leaves before the status is set, so the previous message stays when there is nothing to work
  // on.
  if (candidates.empty()) return;
  std::size_t built = 0;
  recorded_font_edit(s, [&](Font& font) {
    for (std::size_t g : candidates) {
      // Only the whole-font run passes over drawn glyphs. Glyphs the user targeted go to
      // build_composite whether drawn or not.
      if (all_empty && glyph_is_drawn(*font.glyphs[g])) continue;
      if (build_composite(font, g)) {
        // Alignment is marked only after a successful build, so a glyph for which build_composite
        // declines keeps its components as they were.
        mark_components_aligned(font, g);
        ++built;
      }
    }
  });
  set_status(s, counted(built, kCompositeBuilt, kCompositesBuilt, s.lang));
}

void compose_accented_letters(AppState& s, const std::vector<uint32_t>& code_points) {
  if (code_points.empty() || !doc(s).font) return;
  // Declared outside the edit because the lambda fills it in and the status line reads it once the
  // step is closed.
  std::size_t composed = 0;
  recorded_font_edit(s, [&](Font& font) {
    composed = compose_letters_for_code_points(font, code_points);
    // Goes over all the requested code points, so a letter that was already in the font is marked
    // too if it has no contour. A letter with a contour in any layer is left alone, and a code
    // point that still has no glyph is skipped.
    for (uint32_t cp : code_points)
      if (auto g = glyph_index_by_unicode(font, cp); g && !has_contour(*font.glyphs[*g]))
        mark_components_aligned(font, *g);
    // Composing may have added glyphs, so the editor's tabs are matched to the font before the
    // edit ends.
    sync_tabs_with_font(doc(s).editor, font);
  }, std::string(tr(s.lang, "Composer les lettres accentuées", "Compose accented letters")));
  set_status(s, counted(composed, kAccentedComposed, kAccentedsComposed, s.lang));
}

void create_ligatures(AppState& s, const std::vector<std::string>& names) {
  if (names.empty() || !doc(s).font) return;
  std::size_t added = 0;
  recorded_font_edit(
      s,
      [&](Font& font) {
        added = build_f_ligatures(font, names);
        sync_tabs_with_font(doc(s).editor, font);
      },
      frame_action_label(s).value_or(std::string(tr(s.lang, "Composer", "Compose"))));
  // The count is followed by a reminder that the letters are only placed side by side, so the
  // message reads as one sentence around the translated colon.
  set_status(s, counted(added, kLigatureAdded, kLigaturesAdded, s.lang) + std::string(kColon.in(s.lang)) +
                    " " + std::string(kLigatureHint.in(s.lang)));
}

void create_alternates(AppState& s, const std::vector<std::string>& names) {
  if (names.empty() || !doc(s).font) return;
  std::vector<std::string> created;
  // Named as the menu entry that asked for it, else as the Font view's button.
  recorded_font_edit(
      s,
      [&](Font& font) {
        created = create_glyph_alternates(font, names);
        sync_tabs_with_font(doc(s).editor, font);
      },
      frame_action_label(s).value_or(std::string(tr(s.lang, "Créer les alternatives", "Create alternates"))));
  std::string joined;
  // The separator goes before each name but the first, so "a.x" and "b.x" give "a.x b.x" with no
  // trailing space.
  for (const std::string& n : created) joined += (joined.empty() ? "" : " ") + n;
  set_status(s, counted(created.size(), kAlternateCreated, kAlternatesCreated, s.lang) +
                    std::string(kColon.in(s.lang)) + " " + joined);
}

void create_alternates_for_selection(AppState& s) {
  if (!doc(s).font) return;
  std::vector<std::string> names;
  // A dot marks a name that already has a suffix: "a" is kept while "a.001" is dropped, and so is
  // ".notdef". If no name is left, create_alternates returns without a message.
  for (std::size_t g : target_glyphs(s))
    if (doc(s).font->glyphs[g]->name.find('.') == std::string::npos) names.push_back(doc(s).font->glyphs[g]->name);
  create_alternates(s, names);
}

void duplicate_glyphs(AppState& s) {
  if (!doc(s).font) return;
  const std::vector<std::size_t> targets = target_glyphs(s);
  if (targets.empty()) return;
  // Each target is found as it was when the command started: every insertion
  // shifts the glyphs after it.
  const std::vector<std::string> names = glyph_names_at(targets, *doc(s).font);
  recorded_font_edit(s, [&](Font& font) {
    for (const std::string& name : names) {
      // Looked up again on each pass. With A, B, C and targets A and B, the first pass gives A,
      // A.001, B, C, so B has moved from index 1 to index 2.
      const auto at = glyph_index(font, name);
      if (!at) continue;
      Glyph copy = *font.glyphs[*at];
      copy.name = duplicate_name(font, name);
      // The duplicate gives up its code points, otherwise two glyphs would claim the same
      // character.
      copy.unicodes.clear();
      font.glyphs.insert(font.glyphs.begin() + std::ptrdiff_t(*at + 1), GlyphHandle(std::move(copy)));
      // Must follow each insertion: the next pass finds its source, and duplicate_name tests its
      // candidates, through glyph_index.
      reindex_glyphs(font);
    }
  });
  // The selection holds glyph indices, which the insertions have shifted, so keeping it would
  // select other glyphs.
  doc(s).font_view.selection.clear();
}

// Works from the Font view's selection, not from target_glyphs, so a glyph that is merely active
// in the editor is not deleted by this command.
void delete_glyphs_command(AppState& s) {
  if (!doc(s).font) return;
  std::vector<std::string> names;
  // Indices beyond the end of the font are ignored. The rest are turned into names, which stay
  // valid while deletion shifts the glyphs.
  for (std::size_t g : doc(s).font_view.selection)
    if (g < doc(s).font->glyphs.size()) names.push_back(doc(s).font->glyphs[g]->name);
  if (names.empty()) return;
  // Named as the canvas names its steps: the action and the glyph, or the count.
  const std::string action(kDeleteGlyphs.in(s.lang));
  // A single glyph gives a label such as "Delete · A"; with more, font_undo_label builds it from
  // the action and the count.
  recorded_font_edit(s, [&](Font& font) { delete_glyphs(font, names); },
                     names.size() == 1 ? action + " \xC2\xB7 " + names.front()
                                       : font_undo_label(action, names.size(), s.lang));
  doc(s).font_view.selection.clear();
  // Comes after the deletion so that the tabs are checked against the glyphs that remain.
  sync_tabs_with_font(doc(s).editor, *doc(s).font);
}

void create_initial_final_forms(AppState& s) {
  if (!doc(s).font) return;
  std::size_t made = 0;
  recorded_font_edit(s, [&](Font& font) {
    made = make_initial_final_forms(font, {"init", "fina"});
    // The new forms are wired into calt by the automatic features, so the flag is turned on in the
    // same step as the glyphs and one undo takes back both.
    font.auto_features = true;
  });
  set_status(s, counted(made, kFormCreated, kFormsCreated, s.lang));
}

void add_mark_glyphs(AppState& s, const std::vector<std::string>& names) {
  if (!doc(s).font) return;
  std::vector<uint32_t> code_points;
  for (const std::string& name : names)
    if (!glyph_index(*doc(s).font, name))
      if (auto cp = char_of_glyph_name(name)) code_points.push_back(*cp);
  // With nothing to add, no edit is recorded, but the view below still switches to the marks and
  // the message still shows.
  if (!code_points.empty())
    recorded_font_edit(s, [&](Font& font) { add_glyphs_for_code_points(font, code_points); });
  // Narrows the Font view to the mark category, so the glyphs the message asks the user to draw
  // are the ones on screen.
  doc(s).font_view.filter = GlyphFilter{uint8_t(GlyphFilterKind::Category), uint8_t(GlyphCategory::Mark)};
  s.dock_bottom_tab[dock_slot(View::Font)] = 0;  // Categories, where the marks filter shows
  doc(s).font_view.selection.clear();
  set_status(s, std::string(kDrawTheMarks.in(s.lang)));
}

}  // namespace quillora
