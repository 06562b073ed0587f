// The Lab's lines of the state report.
#include <fmt/format.h>

#include "app/lab/lab.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "base/number_text.h"

namespace quillora {

// Builds the report in a fixed order: mode and effect, module grid, previews, the chosen glyph's
// layer, then the status text. With a font there are four lines, or five when a Lab glyph is set;
// without one the list is empty, with no status line either.
std::vector<std::string> lab_report_lines(const AppState& s) {
  std::vector<std::string> out;
  if (!doc(s).font) return out;
  const Font& font = *doc(s).font;
  const Lang l = s.lang;
  // The stored index can outlive the glyph it pointed at, so it is checked against the list before
  // any lookup. The lines below test this flag and not the optional itself.
  const bool has_glyph = s.lab_glyph && *s.lab_glyph < font.glyphs.size();
  // The template is chosen by language while running, hence fmt::runtime, which gives up the
  // compile-time check. Both languages must keep the same placeholders in the same order, because
  // they share one argument list.
  out.push_back(fmt::format(fmt::runtime(tr(l, "labo {} glyphe {} effet {} graine {}", "lab {} glyph {} effect {} seed {}")),
                            s.lab.mode == LabMode::Modules ? "modules" : tr(l, "génératif", "generative"),
                            has_glyph ? font.glyphs[*s.lab_glyph]->name : std::string(tr(l, "aucun", "none")),
                            tr(l, effect_display_name(s.gen_params.kind).fr, effect_kind_name(s.gen_params.kind)),
                            s.gen_params.seed));
  const ModuleGrid grid = shown_module_grid(font);
  out.push_back(fmt::format(fmt::runtime(tr(l, "labo grille {}×{}+{} cellule {} pont {} diagonales {} congé {}",
                                            "lab grid {}×{}+{} cell {} bridge {} diagonals {} fillet {}")),
                            grid.cols, grid.rows, grid.below, number_text(lab_cell_units(s)), number_text(grid.bridge),
                            grid.diagonals ? tr(l, "oui", "yes") : tr(l, "non", "no"), number_text(grid.fillet)));
  const std::vector<PreviewKey> keys = lab_work_list(s, drawn_glyphs(s));
  std::size_t fresh = 0;
  // Counts the previews that are still up to date among those the work list asks for, so 3 fresh
  // of 12 wanted reads 3/12 whether or not a job is running.
  for (const PreviewKey& k : keys)
    if (preview_fresh(s, k)) ++fresh;
  const std::string work =
      s.lab.job ? fmt::format("{}/{}", s.lab.job->done(), s.lab.job->items) : std::string(tr(l, "aucun", "none"));
  out.push_back(fmt::format(fmt::runtime(tr(l, "labo aperçus {}/{} travail {}", "lab previews {}/{} work {}")), fresh,
                            keys.size(), work));
  if (has_glyph) {
    const Glyph& g = *font.glyphs[*s.lab_glyph];
    // A glyph may have no layer for the current master. The three layer counts then read 0, while
    // the cell count still shows the glyph's modules, which are held by the glyph and not by a
    // layer.
    const auto layer = g.layers.find(doc(s).current_master);
    const std::size_t contours = layer != g.layers.end() ? layer->second.contours.size() : 0;
    const std::size_t background = layer != g.layers.end() ? layer->second.background.size() : 0;
    const std::size_t components = layer != g.layers.end() ? layer->second.components.size() : 0;
    out.push_back(fmt::format(fmt::runtime(tr(l, "labo calque {} cellules {} contours {} arrière-plan {} composants {}",
                                              "lab layer {} cells {} contours {} background {} components {}")),
                              g.name, g.modules.size(), contours, background, components));
  }
  out.push_back(fmt::format("{} {}", tr(l, "statut", "status"), s.status_text));
  return out;
}

}  // namespace quillora
