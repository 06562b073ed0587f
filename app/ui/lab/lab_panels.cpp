// The Lab bar in the strip under the view tabs, and the bodies of the Lab's
// dock tabs: the before/after view and the glyph list.
#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/lab/lab.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/liquid/liquid_panels.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/lab/lab_view.h"
#include "app/ui/lab/lab_widgets.h"
#include "app/ui/widgets.h"
#include "core/modules/modules.h"
#include "core/common/text.h"

namespace quillora::ui {
namespace {

// Measures a text button without drawing it, so that lab_apply_group can align its row to the
// right. CalcTextSize uses the current font, hence the push; text 80 wide with a frame padding of
// 8 gives 80 + 2 × 8 = 96.
float lab_button_width(std::string_view text) {
  ImGui::PushFont(interface_font(proportional(kButtonTextSize)));
  const float w = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x + 2 * ImGui::GetStyle().FramePadding.x;
  ImGui::PopFont();
  return w;
}

// Adds up a check box's parts: its square, as wide as a frame is high, the inner gap and the text.
// GetFrameHeight follows the font size, so it too must be read before PopFont.
float lab_check_width(std::string_view text) {
  ImGui::PushFont(interface_font(proportional(kBodyTextSize)));
  const float w = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x + ImGui::GetFrameHeight() +
                  ImGui::GetStyle().ItemInnerSpacing.x;
  ImGui::PopFont();
  return w;
}

// "−", the value, "+": the new value when a click moves it within the range.
std::optional<std::uint64_t> module_stepper(AppState& s, const char* label, std::uint64_t value, std::uint64_t lo,
                                            std::uint64_t hi) {
  const Palette& p = s.palette;
  std::optional<std::uint64_t> out;
  // The "−" and "+" buttons have the same text in each stepper, so the label scopes their ImGui
  // ids; without it the steppers on the bar would clash.
  ImGui::PushID(label);
  muted_label(p, label);
  ImGui::SameLine(0, 4);
  if (describe_response(text_button(p, "\u2212"), std::nullopt, fmt::format("{} \u22121", label)).clicked)
    out = stepped_value(value, -1, lo, hi);
  ImGui::SameLine(0, 4);
  caption_label(p, std::to_string(value));
  ImGui::SameLine(0, 4);
  if (describe_response(text_button(p, "+"), std::nullopt, fmt::format("{} +1", label)).clicked)
    out = stepped_value(value, +1, lo, hi);
  ImGui::PopID();
  return out;
}

void lab_master_choice(AppState& s) {
  const Palette& p = s.palette;
  muted_label(p, "Master");
  ImGui::SameLine();
  // Read before the combo opens, so on the frame of a choice the record below still carries the
  // former name. Stays empty if no master has the current id.
  std::string shown;
  for (const Master& m : doc(s).font->masters)
    if (m.id == doc(s).current_master) shown = m.name;
  ImGui::SetNextItemWidth(combo_width_for(shown, 110, 220));
  if (ImGui::BeginCombo("##lab-master", shown.c_str())) {
    // The id after ## is not displayed; it keeps two masters of the same name apart as ImGui
    // items.
    for (const Master& m : doc(s).font->masters)
      if (ImGui::Selectable(fmt::format("{}##{}", m.name, m.id).c_str(), m.id == doc(s).current_master))
        doc(s).current_master = m.id;
    ImGui::EndCombo();
  }
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = "Master";
  w.value = shown;
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  w.rect = {{a.x, a.y}, {b.x, b.y}};
  w.id = ImGui::GetItemID();
  // The name has the box's width less the padding on both sides and the square arrow button. In a
  // box 160 wide with a padding of 8 and a frame height of 24 that leaves 120, so a name wider
  // than 120.5 counts as cut and gets the tooltip.
  w.cut = ImGui::CalcTextSize(shown.c_str()).x >
          b.x - a.x - 2 * ImGui::GetStyle().FramePadding.x - ImGui::GetFrameHeight() + 0.5f;
  if (w.cut && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", shown.c_str());
  record_widget(std::move(w));
}

void lab_generative_controls(AppState& s) {
  const Palette& p = s.palette;
  muted_label(p, tr(s.lang, "Graine", "Seed"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(70);
  // At a speed of 0.2, five pixels of drag move the seed by one.
  ImGui::DragScalar("##lab-seed", ImGuiDataType_U64, &s.gen_params.seed, 0.2f);
  {
    RecordedWidget w;
    w.role = WidgetRole::TextField;
    w.label = tr(s.lang, "Graine", "Seed");
    w.value = std::to_string(s.gen_params.seed);
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    w.rect = {{a.x, a.y}, {b.x, b.y}};
    w.id = ImGui::GetItemID();
    record_widget(std::move(w));
  }
  ImGui::SameLine();
  if (with_hover_text(text_button(p, tr(s.lang, "Au hasard", "Shuffle")),
                      tr(s.lang, "Nouvelle graine : même modèle, autre tirage", "New seed: same model, another draw"))
          .clicked)
    s.gen_params.seed = shuffled_seed(std::chrono::system_clock::now());
  // A running job, a started debounce and an apply job each count as busy. When none is set the
  // row ends here, without spinner, bar or count.
  if (!s.lab.job && !s.lab.debounce_start && !s.lab.apply_job) return;
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Painting into the draw list takes no layout space, so a Dummy reserves the spinner's place;
  // the bar below does the same.
  ImGui::Dummy(ImVec2(18, 22));
  CanvasPainter painter(ImGui::GetWindowDrawList(), {{at.x, at.y}, {at.x + 200, at.y + 22}});
  lab_spinner(painter, {at.x + 8, at.y + 11}, 14, p.accent);
  std::size_t done = 0, items = 0;
  // The apply job takes precedence when both jobs exist, so one bar serves for either. During the
  // debounce alone neither branch runs and items stays 0, which gives an empty bar and an ellipsis
  // in place of the count.
  if (s.lab.apply_job) {
    items = s.lab.apply_job->items;
    done = std::min(s.lab.apply_job->results.size(), items);
  } else if (s.lab.job) {
    // Glyphs are counted, as the font's glyph count and the apply button
    // count them; the effects' vignettes are not.
    items = s.lab.job->glyph_items;
    done = std::min(s.lab.job->glyphs_taken, items);
  }
  ImGui::SameLine();
  const ImVec2 bar = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(120, 22));
  // 30 of 120 items gives 0.25, which fills 30 of the bar's 120 pixels. The test keeps a zero
  // count out of the division.
  const float fraction = items > 0 ? std::min(1.0f, float(done) / float(items)) : 0.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled({bar.x, bar.y + 8}, {bar.x + 120, bar.y + 14}, packed(p.raised), 3);
  dl->AddRectFilled({bar.x, bar.y + 8}, {bar.x + 120 * fraction, bar.y + 14}, packed(p.accent), 3);
  ImGui::SameLine();
  caption_label(p, items > 0 ? counted_format("{} / {}", s.lang, done, items) : std::string("\u2026"));
  if (s.lab.apply_when_done) {
    ImGui::SameLine();
    muted_label(p, tr(s.lang, "application à la fin du calcul", "applying when done"));
  }
}

void lab_module_controls(AppState& s) {
  const Palette& p = s.palette;
  // A copy for this frame: the steppers and toggles show its values while clicks go through the
  // set and toggle calls, so a step appears in them on the next frame.
  const ModuleGrid grid = shown_module_grid(*doc(s).font);
  if (const auto v = module_stepper(s, tr(s.lang, "Colonnes", "Columns"), grid.cols, 1, 64))
    set_grid_count(s, GridField::Cols, *v);
  ImGui::SameLine();
  if (const auto v = module_stepper(s, tr(s.lang, "Lignes", "Rows"), grid.rows, 1, 64))
    set_grid_count(s, GridField::Rows, *v);
  ImGui::SameLine();
  // Rows below the base may go down to 0, while columns and rows stop at 1 so that the steppers
  // leave at least one cell.
  if (const auto v = module_stepper(s, tr(s.lang, "Sous la base", "Below base"), grid.below, 0, 32))
    set_grid_count(s, GridField::Below, *v);
  ImGui::SameLine();
  with_hover_text(
      caption_label(p, fmt::format("{} {} u", tr(s.lang, "cellule", "cell"), std::llround(lab_cell_units(s)))),
      fmt::format("{} {}", tr(s.lang, "Hauteur de capitales", "Cap height"),
                  std::llround(lab_cap_height(*doc(s).font, doc(s).current_master))));
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  if (with_hover_text(choice_button(p, tr(s.lang, "Diagonales", "Diagonals"), grid.diagonals),
                      tr(s.lang, "Un pont entre deux cellules qui ne se touchent que par un coin",
                         "A bridge between two cells touching only at a corner"))
          .clicked)
    toggle_grid_diagonals(s);
  ImGui::SameLine();
  // Lit for any bridge value under 0.99: 0.5 counts as thin, 1.0 does not, and a value a rounding
  // error below 1 still reads as full.
  if (with_hover_text(
          choice_button(p, tr(s.lang, "Ponts fins", "Thin bridges"), grid.bridge < 0.99),
          tr(s.lang, "Les ponts font la moitié de la largeur des modules", "Bridges half as wide as the modules"))
          .clicked)
    toggle_thin_bridges(s);
}

// The apply group's width, laid out from the bar's right edge.
float lab_apply_group(AppState& s, float right, float y, bool draw) {
  // lab_apply_panel calls this twice a frame, first to learn the width, then to draw. Both passes
  // share the text and width code, and the measuring one returns before a widget is made, so no
  // click is handled twice.
  const Palette& p = s.palette;
  const bool gen = s.lab.mode == LabMode::Generative;
  const std::string glyph_text = tr(s.lang, "Appliquer au glyphe", "Apply to glyph");
  std::string all_text;
  bool all_enabled = true;
  // While an apply waits for the computation or runs, the button for all glyphs becomes the cancel
  // button, and the glyphs need not be counted.
  if (gen && (s.lab.apply_when_done || s.lab.apply_job)) {
    all_text = tr(s.lang, "Annuler l'application", "Cancel apply");
  } else {
    // The count goes into the label and, at 0, disables the button. The two modes count different
    // sets: drawn glyphs to reshape, or glyphs with modules.
    const std::size_t n = gen ? drawn_glyphs_to_reshape(s).size() : module_glyph_indices(doc(s).font->glyphs).size();
    all_text = apply_to_all_drawn_label(s.lang, n);
    all_enabled = n > 0;
  }
  const bool masters = gen && doc(s).font->masters.size() >= 2;
  const std::string check_text = tr(s.lang, "Tous les masters", "All masters");
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // The terms have to mirror the widgets drawn below. A button added there without its width and
  // spacing here would run past the right edge and take room from the settings.
  const float width = lab_button_width(glyph_text) + spacing + lab_button_width(all_text) +
                      (masters ? spacing + lab_check_width(check_text) : 0);
  if (!draw) return width;
  ImGui::SetCursorScreenPos({right - width, y});
  if (masters) {
    with_hover_text(check_box(p, check_text, s.lab.gen_all_masters),
                    tr(s.lang,
                       "Appliquer aux dessinés traite aussi les autres masters avec le même modèle et les mêmes "
                       "réglages, pour que la fonte reste interpolable",
                       "Apply to all also treats the other masters with the same model and settings, so the font "
                       "stays interpolable"));
    ImGui::SameLine();
  }
  if (gen) {
    if (s.lab.apply_when_done || s.lab.apply_job) {
      if (text_button(p, all_text).clicked) cancel_apply(s);
    } else if (with_hover_text(text_button_if(p, all_text, all_enabled),
                               tr(s.lang,
                                  "Si le calcul n'est pas fini, l'application part dès qu'il l'est, sans bloquer "
                                  "l'interface",
                                  "If the computation is still running, applying starts as soon as it ends, without "
                                  "blocking the interface"))
                   .clicked) {
      request_apply_to_drawn(s);
    }
    ImGui::SameLine();
    if (with_hover_text(accent_button(p, glyph_text),
                        tr(s.lang, "Le résultat devient le dessin du master ; l'original passe en arrière-plan",
                           "The result becomes the master drawing; the original goes to the background"))
            .clicked &&
        s.lab_glyph)
      apply_effect_to_glyph(s, *s.lab_glyph);
    return width;
  }
  if (text_button_if(p, all_text, all_enabled).clicked) apply_modules_to_all(s);
  ImGui::SameLine();
  // True only for a chosen glyph with at least one module. The flag is tested again with the
  // click, because the call below dereferences the optional.
  const bool can = s.lab_glyph && !doc(s).font->glyphs[*s.lab_glyph]->modules.empty();
  if (with_hover_text(accent_button(p, glyph_text, can),
                      tr(s.lang, "Pose le contour dans le calque du master ; les cellules restent",
                         "Writes the outline into the master layer; the cells stay"))
          .clicked &&
      can)
    apply_modules_to_glyph(s, *s.lab_glyph);
  return width;
}

// ---- dock tabs ----

void before_after_view(AppState& s) {
  // The code below dereferences s.lab_glyph, so a false return leaves the tab empty.
  if (!ensure_lab_glyph(s)) return;
  const Palette& p = s.palette;
  const std::size_t g = *s.lab_glyph;
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::Dummy(ImVec2(1, 8));
  if (s.lab.mode == LabMode::Generative) {
    strong_label(p, doc(s).font->glyphs[g]->name);
    ImGui::SameLine();
    caption_label(p, effect_display_name(s.gen_params.kind).in(s.lang));
    muted_label(p, tr(s.lang, "Avant", "Before"));
    {
      auto [r, painter_box] = framed_box(p, width, 130);
      CanvasPainter painter(painter_box.list, r.rect);
      const LabGlyphFit f = lab_glyph_fit(s, g, r.rect, 12);
      lab_paint_mesh(s, painter,
                     lab_cached_mesh(s, LabMeshPlace::Before, PreviewKey::glyph(g), current_base_key(s),
                                     fill_tolerance(f.scale), [&] { return cached_filled_contours(s, g); }),
                     f.ox, f.baseline, f.scale, p.text_strong, r.rect);
    }
    ImGui::Dummy(ImVec2(1, 6));
    muted_label(p, tr(s.lang, "Après", "After"));
    const PreviewKey key = PreviewKey::glyph(g);
    // The iterator serves the After box, the spinner test and the node count, so nothing between
    // here and there may erase this entry from the preview cache.
    const auto it = s.lab.preview_cache.find(key);
    {
      auto [r, painter_box] = framed_box(p, width, 130);
      CanvasPainter painter(painter_box.list, r.rect);
      const LabGlyphFit f = lab_glyph_fit(s, g, r.rect, 12);
      if (it != s.lab.preview_cache.end()) {
        const PreviewEntry& entry = it->second;
        // Keyed by the preview's own hash, not by the base key as in the Before box, so that a new
        // result is not mistaken for the former one.
        lab_paint_mesh(s, painter,
                       lab_cached_mesh(s, LabMeshPlace::After, key, entry.hash, fill_tolerance(f.scale),
                                       [&] { return entry.path; }),
                       f.ox, f.baseline, f.scale, p.text_strong, r.rect);
      } else {
        // With no preview yet, the unchanged drawing stands in, faded so that it is not taken for
        // a result. Place, glyph and base key are those of the Before box, so both can use one
        // mesh.
        lab_paint_mesh(s, painter,
                       lab_cached_mesh(s, LabMeshPlace::Before, key, current_base_key(s), fill_tolerance(f.scale),
                                       [&] { return cached_filled_contours(s, g); }),
                       f.ox, f.baseline, f.scale, faded(p.text_faint, 0.5f), r.rect);
      }
      // Covers a missing preview and a stale one; in the second case the old result stays visible
      // under the spinner.
      if (it == s.lab.preview_cache.end() || !preview_fresh(s, key))
        lab_spinner(painter, {r.rect.max.x - 11, r.rect.min.y + 11}, 10, p.text_muted);
    }
    ImGui::Dummy(ImVec2(1, 6));
    if (it != s.lab.preview_cache.end()) {
      // Each Move opens a contour, and every verb but Close counts as a node: Move, Line, Line,
      // Close gives 1 contour and 3 nodes. A path that draws its last segment back to the start
      // counts that point twice, hence the "~" in the caption.
      std::size_t moves = 0, nodes = 0;
      for (const PathElement& e : it->second.path.elements) {
        if (e.verb == PathVerb::Move) ++moves;
        if (e.verb != PathVerb::Close) ++nodes;
      }
      caption_label(p, fmt::format("{} \u00b7 ~{}", counted(moves, {"contour", "contour"}, {"contours", "contours"}, s.lang),
                                   counted(nodes, {"nœud", "node"}, {"nœuds", "nodes"}, s.lang)));
    }
    return;
  }
  std::optional<std::size_t> next;
  // The bound is tested with the click, so the arrows do nothing at either end of the font instead
  // of wrapping round.
  if (with_hover_text(text_button(p, "\u25c0"), tr(s.lang, "Glyphe précédent", "Previous glyph")).clicked && g > 0)
    next = g - 1;
  ImGui::SameLine();
  strong_label(p, doc(s).font->glyphs[g]->name);
  ImGui::SameLine();
  if (with_hover_text(text_button(p, "\u25b6"), tr(s.lang, "Glyphe suivant", "Next glyph")).clicked &&
      g + 1 < doc(s).font->glyphs.size())
    next = g + 1;
  const auto outline = module_outline_preview(s, g);
  {
    auto [r, painter_box] = framed_box(p, width, 190);
    CanvasPainter painter(painter_box.list, r.rect);
    if (!outline) {
      painter.text(r.rect.centre(), TextAnchor::CentreCentre, proportional(12), p.text_faint,
                   tr(s.lang, "Allumez des cellules sur la grille.", "Light up cells on the grid."));
    } else {
      const ModuleGrid grid = shown_module_grid(*doc(s).font);
      const double cell = lab_cell_units(s);
      // Fits the advance and the full grid height inside a margin of 12 on each side, taking the
      // tighter of the two. In a box 190 high, 10 rows of 100 units give 166 / 1000 = 0.166 unless
      // the width asks for less. An advance under 1 counts as 1, which avoids a division by zero.
      const float scale = float(std::min((r.rect.width() - 24) / std::max(outline->advance, 1.0),
                                         (r.rect.height() - 24) / (double(grid.rows + grid.below) * cell)));
      const float ox = r.rect.centre().x - float(outline->advance) * scale / 2;
      // The base sits above the bottom margin by the height of the rows below it: 2 rows of 100
      // units at 0.166 lift it by 33.2 pixels.
      const float baseline = r.rect.max.y - 12 - float(double(grid.below) * cell) * scale;
      painter.fill_path(outline->path, ox, baseline, scale, p.text_strong);
    }
  }
  if (outline)
    caption_label(p, fmt::format("{} \u00b7 {} \u00b7 {} {}",
                                 counted(outline->contour_count, {"contour", "contour"}, {"contours", "contours"}, s.lang),
                                 counted(outline->point_count, {"nœud", "node"}, {"nœuds", "nodes"}, s.lang),
                                 tr(s.lang, "chasse", "width"), std::llround(outline->advance)));
  note_paragraph(p, tr(s.lang,
                       "Union des modules et des ponts, courbes ajustées, nœuds aux extrêmes. Appliquer pose ce "
                       "contour dans le calque du master ; les cellules restent dans le glyphe pour y revenir.",
                       "Union of modules and bridges, fitted curves, nodes at extremes. Apply writes this outline into "
                       "the master layer; the cells stay in the glyph."));
  // Stored last: everything above draws the glyph in g, and this view shows the new one the next
  // time it is drawn.
  if (next) s.lab_glyph = next;
}

void lab_glyph_list(AppState& s) {
  // The result can be ignored here: with no glyph chosen, the empty optional equals no index and
  // no cell is marked as current.
  ensure_lab_glyph(s);
  const Palette& p = s.palette;
  ImGui::Dummy(ImVec2(1, 8));
  if (s.lab.mode == LabMode::Generative) {
    // A position of 0 wraps at the window's edge. The pop has to come before the early return, or
    // ImGui's wrap stack is left unbalanced.
    ImGui::PushTextWrapPos(0);
    muted_label(p, fmt::format("{} {}",
                               counted(drawn_glyphs(s).size(), {"glyphe dessiné", "drawn glyph"},
                                       {"glyphes dessinés", "drawn glyphs"}, s.lang),
                               tr(s.lang,
                                  "dans ce master ; le centre les montre tous avec le modèle courant, un clic en "
                                  "choisit un.",
                                  "in this master; the centre shows them all with the current model, a click picks "
                                  "one.")));
    ImGui::PopTextWrapPos();
    return;
  }
  muted_label(p, counted(module_glyph_indices(doc(s).font->glyphs).size(), {"glyphe en modules", "module glyph"},
                         {"glyphes en modules", "module glyphs"}, s.lang));
  const ModuleGrid grid = shown_module_grid(*doc(s).font);
  const double c = lab_cell_units(s);
  // Height of the whole grid, shared by all the cells: 8 rows plus 2 below, with cells of 100
  // units, give 1000.
  const double H = double(grid.rows + grid.below) * c;
  ImGui::Dummy(ImVec2(1, 4));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
  const float avail = ImGui::GetContentRegionAvail().x;
  // A cell is 54 wide plus a gap of 6, and the last one in a row needs no gap, hence the added 6:
  // 234 pixels hold (234 + 6) / 60 = 4 cells. The minimum of 1 also keeps the modulo below from
  // dividing by zero in a very narrow dock.
  const int per_row = std::max(1, int((avail + 6) / 60));
  std::optional<std::size_t> picked;
  for (std::size_t g = 0; g < doc(s).font->glyphs.size(); ++g) {
    if (g % std::size_t(per_row) != 0) ImGui::SameLine();
    // The clickable areas share one name, so the glyph index makes their ids distinct.
    ImGui::PushID(int(g));
    const Response r = clickable_area("lab-cell", 54, 64);
    ImGui::PopID();
    const Glyph& glyph = *doc(s).font->glyphs[g];
    const bool current = s.lab_glyph == g;
    describe_response(r, current, glyph.name);
    // A cell scrolled out of view keeps its clickable area and description, so the list's height
    // does not change, but its outline is not asked for.
    if (ImGui::IsRectVisible(ImVec2(r.rect.min.x, r.rect.min.y), ImVec2(r.rect.max.x, r.rect.max.y))) {
      CanvasPainter painter(ImGui::GetWindowDrawList(), r.rect);
      const bool has = !glyph.modules.empty();
      if (has) painter.filled_rect(r.rect, p.paper, 3);
      painter.rect({{r.rect.min.x + 0.5f, r.rect.min.y + 0.5f}, {r.rect.max.x - 0.5f, r.rect.max.y - 0.5f}},
                   {1, current ? p.accent : has ? p.hairline : p.border}, 3);
      if (!has) {
        painter.text(r.rect.centre(), TextAnchor::CentreCentre, proportional(13), p.text_faint, glyph.name);
      } else if (const auto outline = module_outline_preview(s, g)) {
        const double A = outline->advance;
        // Leaves 50 by 44 pixels of the cell for the drawing. A height of 1000 and an advance of
        // 600 give min(0.05, 0.073) = 0.05; a wide glyph is limited by its advance and comes out
        // smaller.
        const float z = float(std::min((64 - 14) / std::max(H, 1.0), (54 - 10) / std::max(A, 1.0)));
        painter.fill_path(outline->path, r.rect.centre().x - float(A) * z / 2,
                          r.rect.max.y - 7 - float(c * double(grid.below)) * z, z, current ? p.text_strong : p.text);
      }
    }
    if (r.clicked) picked = g;
  }
  ImGui::PopStyleVar();
  // Applied after the loop so that all cells are compared with the same selection; set inside it,
  // a pick before the current glyph would leave neither cell marked for a frame.
  if (picked) s.lab_glyph = picked;
}

// The mode, master and model settings, in as many rows as they need up to `right`.
void lab_settings_row(AppState& s, float right) {
  // The name must match the one lab_apply_panel gives to BarRows::extra_height. That call comes
  // before these rows are laid out, so the height it returns cannot depend on this frame's rows.
  const BarRows rows("lab-settings", right);
  const Palette& p = s.palette;
  if (accent_choice_button(p, "Modules", s.lab.mode == LabMode::Modules).clicked) s.lab.mode = LabMode::Modules;
  ImGui::SameLine();
  if (accent_choice_button(p, tr(s.lang, "Génératif", "Generative"), s.lab.mode == LabMode::Generative).clicked)
    s.lab.mode = LabMode::Generative;
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  lab_master_choice(s);
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  // The mode is read after its buttons, so a click swaps the controls within the same frame.
  if (s.lab.mode == LabMode::Generative) lab_generative_controls(s);
  else lab_module_controls(s);
}

}  // namespace

// Measures the apply group first, since the settings get only the width it leaves, then draws the
// settings in a child window and the apply group last. The helpers take a loaded font for granted,
// so the check here must come before them.
void lab_apply_panel(AppState& s) {
  if (!doc(s).font) return;
  lab_frame_start(s);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float right = origin.x + ImGui::GetContentRegionAvail().x;
  const float y = origin.y + 5;
  // The settings group keeps to the width the apply group leaves, less 16.
  const float apply_width = lab_apply_group(s, right, y, false);
  // In a bar 900 wide, an apply group of 300 leaves 900 − 300 − 16 = 584. The floor of 1 matters
  // because BeginChild takes a zero or negative width as relative to the space available, not as
  // an empty child.
  const float settings_width = std::max(right - origin.x - apply_width - 16, 1.0f);
  ImGui::SetCursorScreenPos({origin.x, origin.y});
  // The settings take more rows where their groups do not hold in one.
  ImGui::BeginChild("lab-settings", ImVec2(settings_width, 32 + BarRows::extra_height("lab-settings")), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::SetCursorScreenPos({origin.x, y});
  lab_settings_row(s, origin.x + settings_width);
  ImGui::EndChild();
  // Drawn after EndChild, since the child would clip it. The width is worked out again inside, as
  // a click in the settings may have just changed the mode and with it the labels.
  lab_apply_group(s, right, y, true);
}


// The palette argument goes unused in both forwards: the views read s.palette themselves.
void lab_before_after_forward(AppState& s, const Palette&) { before_after_view(s); }
void lab_glyph_list_forward(AppState& s, const Palette&) { lab_glyph_list(s); }

}  // namespace quillora::ui
