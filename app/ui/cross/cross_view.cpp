/*
 * Draws the list of crossed glyphs with their previews, plus the dock tab and the options bar that
 * steer it. Each of the three entry points calls refresh_cross_list before reading s.cross, where
 * they share the rows, the strain threshold and the filter. In a frame, cross_view collects the
 * worker's previews, filters the rows, then draws those in view through cross_row. The rows change
 * nothing themselves: they note clicks in a CrossRowActions, which cross_view carries out once the
 * list is drawn.
 */
#include "app/ui/cross/cross_view.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <fmt/format.h>
#include <imgui.h>

#include "app/cross/cross_list.h"
#include "app/edit/editor_state.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/undo.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/dock/lent_rows.h"
#include "app/ui/glyph_mesh.h"
#include "app/ui/progress.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "core/interpolation/morph_glyph.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/unicode/unicode.h"
#include "core/common/text.h"

namespace quillora {

// The previews of the crossed glyphs, in font units, with their advances, by
// glyph, pair of the plan (0 the morph, 1 and 2 the swap's two sides) and
// cell. A preview depends on its row's plan alone, which a list keeps for its
// life: the swap point only chooses among the pairs.
struct CrossPreviewCache {
  // A null mesh means that the fill is still being made on a thread; such an entry is handed to
  // the caller but not stored in the cache.
  struct Entry {
    SharedTessellation mesh;
    float advance = 0;
  };
  using Entries = std::map<std::tuple<std::string, int, int>, Entry>;
  // Touched by the drawing code only: the worker fills a map of its own, which cross_previews
  // merges in here.
  Entries entries;
  // Previews drawn before the worker made them whose outline is too large or
  // crosses itself too often to be filled by a frame: filled on threads.
  OutlineFillJobs jobs;
  // Every row's previews, made on a worker when the list arrives; until they
  // come back, a preview drawn is made on the spot.
  std::optional<Task<Entries>> filling;
  // Asks a running worker to stop when its list is dropped, since nobody will collect its
  // previews.
  ~CrossPreviewCache() {
    if (filling) filling->progress->cancel = true;
  }
};

namespace ui {
namespace {

// A preview box is inset by 4 at the top and the bottom, which leaves 96, and cross_row fits the
// ascender to descender span into 88 of that.
constexpr float kCrossRowHeight = 104;
// The boxes start 12 further on, at the 162 written out in cross_row and in the header, and the
// 150 in the column width is this same value. They change together.
constexpr float kNameColumn = 150;
// Five cells at steps of 0.25 cover the whole range from 0 to 1. The drawing code divides its
// boxes by 5 as well, so a change here has to reach it too.
constexpr int kPreviewPairs = 3, kPreviewCells = 5;
// The rows whose previews the worker makes ahead, from the top of the list:
// fifteen meshes a row, so a list of a whole font's glyphs is not made (and
// held) at once; the rows further down are made when drawn.
constexpr std::size_t kPreviewRowsAhead = 512;

// Short form for the palette's numbered colours, used all over this view.
Rgba cr_colour(const Palette& p, int n) { return palette_colour(p, n); }

// Used by the worker and by the drawing path alike, so a preview looks the same whichever of them
// made it.
constexpr double kCrossPreviewTolerance = 0.6;

// A plan holds its layers two by two, the ends of pair k at 2k and 2k + 1, so it needs six for the
// three pairs. Pair 2, cell 3 blends layers 4 and 5 at 0.75.
Layer cross_preview_layer(const CrossRow& row, int pair, int cell) {
  return interpolate_plan_layers(row.plan->layers[2 * pair], row.plan->layers[2 * pair + 1], cell * 0.25);
}

// Runs on the worker: it reads the row and its plan alone, and must stay clear of ImGui and the
// application state.
CrossPreviewCache::Entry make_cross_preview(const CrossRow& row, int pair, int cell) {
  const Layer layer = cross_preview_layer(row, pair, cell);
  return {std::make_shared<const Tessellation>(tessellate_outline(layer_outline_path(layer), kCrossPreviewTolerance)),
          float(layer.width)};
}

// The cache of the current list, its previews asked of a worker when it is
// new; what the worker made is taken once it comes back.
CrossPreviewCache& cross_previews(CrossViewState& c) {
  // A null cache marks a list whose previews have not been asked for yet, so the worker is started
  // once per cache.
  if (!c.previews) {
    c.previews = std::make_shared<CrossPreviewCache>();
    // The worker gets its own copies of the rows, as c.rows may change while it runs. Of 2000 rows
    // the first 512 go, which makes 7680 previews.
    std::vector<CrossRow> ahead(c.rows.begin(), c.rows.begin() + long(std::min(c.rows.size(), kPreviewRowsAhead)));
    // An empty list starts no task, and so never counts as pending.
    if (!ahead.empty())
      c.previews->filling.emplace(spawn_task<CrossPreviewCache::Entries>(
          0, 0, "apercus-croisement", [rows = std::move(ahead)](TaskProgress& progress) {
            // The result is local to the task and reaches the shared cache only through its
            // outcome, so the map needs no lock.
            CrossPreviewCache::Entries made;
            // Cancelling is looked at before each pair, so at most the five cells in hand are
            // finished, and the map returned is then partial.
            for (const CrossRow& row : rows)
              for (int pair = 0; pair < kPreviewPairs && !progress.cancelled(); ++pair)
                for (int cell = 0; cell < kPreviewCells; ++cell)
                  made.emplace(std::tuple{row.glyph, pair, cell}, make_cross_preview(row, pair, cell));
            return made;
          }));
  }
  CrossPreviewCache& cache = *c.previews;
  // Polled once a frame without waiting. A merge keeps the entries already there, so a preview
  // made on the spot in the meantime stays. A task that ends in another way than Done is dropped,
  // and its rows are made when drawn.
  if (cache.filling) {
    auto outcome = take_task_outcome(*cache.filling);
    if (outcome.kind != OutcomeKind::Pending) {
      if (outcome.kind == OutcomeKind::Done) cache.entries.merge(*outcome.value);
      cache.filling.reset();
    }
  }
  return cache;
}

// The preview of the cell; one without a mesh while its fill is made on a thread.
CrossPreviewCache::Entry cross_preview(CrossViewState& c, const CrossRow& row, int column, int cell, double swap) {
  // Needs cross_previews to have run earlier in the frame, as the cache is used here without a
  // null check.
  CrossPreviewCache& cache = *c.previews;
  // The morph column always shows pair 0. In the swap column each cell asks for its own side, so
  // moving the swap point picks other cached meshes and makes no new geometry once they exist.
  const int pair = column == 0 ? 0 : swap_preview_pair(swap, cell * 0.25);
  const auto key = std::tuple{row.glyph, pair, cell};
  // Entries are returned by value; the copy shares the mesh and keeps it alive while it is
  // painted.
  auto found = cache.entries.find(key);
  if (found != cache.entries.end()) return found->second;
  const Layer layer = cross_preview_layer(row, pair, cell);
  // The job is named by glyph, pair and cell, as in "A 1 3", the same three parts as the cache
  // key, so that asking again in a later frame finds the same job.
  CrossPreviewCache::Entry made{outline_fill_off_thread(cache.jobs, fmt::format("{} {} {}", row.glyph, pair, cell),
                                                        layer_outline_path(layer), kCrossPreviewTolerance),
                                float(layer.width)};
  // Left out of the cache on purpose: a stored null mesh would be found next frame and the
  // finished fill never fetched.
  if (!made.mesh) return made;
  // Counts the previews made on this path, not those that came from the worker.
  ++c.previews_built;
  return cache.entries.emplace(key, std::move(made)).first->second;
}

// What the user asked for while the rows were drawn. `choose` holds an index into c.rows, not into
// the filtered list, and the column clicked, 1 being the swap.
struct CrossRowActions {
  std::optional<std::pair<std::size_t, int>> choose;
  std::optional<std::string> open;
};

// Draws one row and reports its clicks. `index` is the row's place in the full list, so its widget
// names stay the same when the filter hides the rows above it.
void cross_row(AppState& s, std::size_t index, const CrossRow& row, bool swapped, float width, float column_w,
               double ascender, double descender, double swap, Rect visible, CrossRowActions& actions) {
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  CrossViewState& c = s.cross;
  const ImVec2 o = ImGui::GetCursorScreenPos();
  const Rect rect{{o.x, o.y}, {o.x + width, o.y + kCrossRowHeight}};
  // The row senses hover and the double click that opens the glyph.
  ImGui::SetCursorScreenPos(o);
  // Covers the name column up to where the first box begins, so a double click on a box chooses a
  // mode and does not open the glyph.
  Response r = clickable_area(fmt::format("cross-name{}", index), kNameColumn + 12, kCrossRowHeight);
  const bool hovered = r.hovered;
  if (hovered && ImGui::IsMouseDoubleClicked(0)) actions.open = row.glyph;
  describe_response(r, std::nullopt, row.glyph);
  if (hovered)
    ImGui::SetTooltip("%s", tr(lang, "Double-clic : ouvrir le glyphe dans la vue Édition",
                               "Double-click: open the glyph in the Edit view"));
  // Clips to the visible part of the list, since the first and last rows drawn may stick out of
  // it.
  CanvasPainter painter(ImGui::GetWindowDrawList(), visible);
  const float inset_top = rect.min.y + 4, inset_bottom = rect.max.y - 4, left = rect.min.x + 12;
  painter.text({left, inset_top + 8}, TextAnchor::LeftCentre, monospace(12), cr_colour(p, hovered ? 14 : 10),
               row.glyph);
  // The character itself is shown under the name when the glyph exists in the current font and its
  // first code point is not white space, which would paint nothing.
  if (const Glyph* g = glyph_by_name(*doc(s).font, row.glyph); g && !g->unicodes.empty() &&
                                                          !unicode::is_white_space(char32_t(g->unicodes.front()))) {
    painter.text({left, inset_top + 28}, TextAnchor::LeftCentre, proportional(13), cr_colour(p, 12),
                 unicode::utf32_to_utf8(std::u32string(1, char32_t(g->unicodes.front()))));
  }
  // The strain is printed for every row; the threshold only decides whether it takes the warning
  // colour.
  const bool check = cross_needs_check(*row.plan, c.threshold);
  painter.text({left, inset_bottom - 22}, TextAnchor::LeftCentre, monospace(10), cr_colour(p, check ? 20 : 12),
               fmt::format("{} {:.3f}", tr(lang, "tension", "strain"), row.plan->strain));
  // A row that is already swapped has followed the advice, so it does not repeat it.
  if (!swapped && cross_swap_advised(*row.plan, c.threshold))
    painter.text({left, inset_bottom - 8}, TextAnchor::LeftCentre, monospace(10), cr_colour(p, 20),
                 tr(lang, "échange conseillé", "swap advised"));
  // The two boxes: morph, then swap.
  const float scale = std::min(float(88 / std::max(ascender - descender, 1.0)), column_w / 5 / 900);
  // Both boxes use one scale, the smaller of the height fit and the width fit, where a cell counts
  // as 900 font units wide. With a span of 1000 and columns of 200, height allows 0.088 and width
  // 0.044, so 0.044 is taken.
  for (int column = 0; column < 2; ++column) {
    const Rect box{{rect.min.x + 162 + column * (column_w + 12), rect.min.y + 4},
                   {rect.min.x + 162 + column * (column_w + 12) + column_w, rect.max.y - 4}};
    ImGui::SetCursorScreenPos(ImVec2(box.min.x, box.min.y));
    // Column 0 is current when the glyph morphs and column 1 when it is swapped, so exactly one
    // box is highlighted.
    const bool current = (column == 1) == swapped;
    Response b = clickable_area(fmt::format("cross-box{}-{}", index, column), box.width(), box.height());
    describe_response(b, current,
                      fmt::format("{} · {}", row.glyph,
                                  column == 0 ? tr(lang, "transformer", "morph") : tr(lang, "échanger", "swap")));
    // Only noted here: changing the mode now could alter the list while cross_view is still going
    // through it.
    if (b.clicked) actions.choose = std::pair{index, column};
    if (current) painter.framed_rect(box, cr_colour(p, 4), {1.5f, cr_colour(p, 14)});
    else painter.framed_rect(box, cr_colour(p, 2), {1, cr_colour(p, b.hovered ? 9 : 7)});
    const float cell_w = column_w / 5;
    // Centres the ascender to descender span in the box. With 800 and -200 at a scale of 0.088 the
    // baseline lies 26.4 below the centre, which leaves 44 on either side of it.
    const float baseline = box.centre().y + float((ascender + descender) / 2) * scale;
    bool pending = false;
    for (int cell = 0; cell < 5; ++cell) {
      const CrossPreviewCache::Entry preview = cross_preview(c, row, column, cell, swap);
      // Centres the glyph by its advance, not by its ink: an advance of 600 at 0.05 starts 15 left
      // of the cell's centre.
      const float x = box.min.x + (cell + 0.5f) * cell_w - preview.advance * scale / 2;
      if (preview.mesh) painter.mesh(*preview.mesh, x, baseline, scale, cr_colour(p, current ? 10 : 12));
      // One missing mesh is enough for the waiting text, written once per box while the other
      // cells are already painted.
      pending = pending || !preview.mesh;
    }
    if (pending)
      painter.text({box.min.x + 8, box.max.y - 10}, TextAnchor::LeftCentre, proportional(10), p.text_muted,
                   fill_pending_text(lang));
    if (column == 1) {
      // The marker of the swap point is held 2 inside the box, so that it does not run into the
      // frame at either end.
      const float mx = std::clamp(box.min.x + cell_w * float(swap_marker_index(swap)), box.min.x + 2, box.max.x - 2);
      painter.line({mx, box.min.y + 3}, {mx, box.max.y - 3}, {1, cr_colour(p, current ? 14 : 9)});
    }
  }
  painter.line({rect.min.x, rect.max.y - 0.5f}, {rect.max.x, rect.max.y - 0.5f}, {1, cr_colour(p, 6)});
}

}  // namespace

// The area both centres and clips the text. Painted text is not a widget, so the label is recorded
// by hand.
void centred_text_label(const Palette& p, Rect area, std::string_view text) {
  CanvasPainter painter(ImGui::GetWindowDrawList(), area);
  painter.text(area.centre(), TextAnchor::CentreCentre, proportional(kBodyTextSize), cr_colour(p, 12), text);
  RecordedWidget w;
  w.role = WidgetRole::Label;
  w.label = std::string(text);
  w.rect = area;
  record_widget(std::move(w));
}

// Turns false when cross_previews takes the worker's outcome, which happens as cross_view is
// drawn, not at the moment the worker ends.
bool cross_previews_pending(const AppState& s) { return s.cross.previews && s.cross.previews->filling; }

// The order matters: refresh, the two waiting states, the previews, the filter, the drawing, and
// last the clicked actions.
void cross_view(AppState& s, Rect area) {
  const Palette p = s.palette;
  const Lang lang = s.lang;
  CrossViewState& c = s.cross;
  // 1. The rows, analysed in the background when the sources changed.
  refresh_cross_list(s);
  if (!doc(s).font || !doc(s).font->cross) {
    centred_text_label(
        p, area,
        tr(lang, "Cette fonte n'est pas issue d'un croisement (Fichier › Croiser avec une autre fonte…).",
           "This font does not come from a crossing (File › Cross with another font…)."));
    return;
  }
  // Waits only while the rows belong to another crossing than the font's. When the source is the
  // same, the present rows stay on screen even if a task is running.
  if (c.task && c.source != doc(s).font->cross) {
    // Without this the count would stand still until the next input event.
    if (s.gui) s.gui->request_repaint_after(0.1);
    const TaskProgress& progress = *c.task->progress;
    centred_text_label(p, area,
                        counted_format("{}… {} / {}", lang, cross_analysis_label(lang), progress.done.load(), progress.total.load()));
    return;
  }
  // 3. The previews, which the swap point chooses among.
  const double swap = swap_point(*doc(s).font);
  // Called for its effect: it creates the cache that cross_preview uses, so it has to come before
  // the first row.
  cross_previews(c);
  // 4. and 5. Swap states and the filtered rows.
  std::vector<std::size_t> kept;
  // Holds a state for every row, while `kept` holds the indices that pass the filter. If rows 0, 3
  // and 7 pass, kept[1] is 3 and its state is swapped[3].
  std::vector<uint8_t> swapped(c.rows.size());
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    swapped[i] = is_swapped(*doc(s).font, c.rows[i].glyph);
    if (cross_row_shown(*c.rows[i].plan, swapped[i], c.filter, c.threshold)) kept.push_back(i);
  }
  const float width = area.width();
  // The 36 is three gaps of 12: before, between and after the boxes. A width of 1086 gives columns
  // of 450, at 162 to 612 and 624 to 1074. Below a width of 586 they stay at 200.
  const float column_w = std::max((width - 150 - 36) / 2, 200.0f);
  // Fallback metrics for a font without masters; otherwise the first master's are used for all
  // rows.
  double ascender = 800, descender = -200;
  if (!doc(s).font->masters.empty()) {
    ascender = doc(s).font->masters.front().ascender;
    descender = doc(s).font->masters.front().descender;
  }
  // 6. Header.
  const Rect header = rect_from_size(area.min, width, 26);
  {
    CanvasPainter painter(ImGui::GetWindowDrawList(), area);
    painter.filled_rect(header, cr_colour(p, 2));
    painter.line({header.min.x, header.max.y - 0.5f}, {header.max.x, header.max.y - 0.5f}, {1, cr_colour(p, 7)});
    const float y = header.centre().y;
    painter.text({header.min.x + 12, y}, TextAnchor::LeftCentre, semibold(11.5f), cr_colour(p, 12),
                 tr(lang, "Glyphe", "Glyph"));
    painter.text({header.min.x + 162, y}, TextAnchor::LeftCentre, semibold(11.5f), cr_colour(p, 12),
                 tr(lang, "Transformer · 0 25 50 75 100", "Morph · 0 25 50 75 100"));
    painter.text({header.min.x + 162 + column_w + 12, y}, TextAnchor::LeftCentre, semibold(11.5f), cr_colour(p, 12),
                 fmt::format("{} {}", tr(lang, "Échanger à", "Swap at"), swap_point_text(swap)));
  }
  // 7. The rows in view.
  CrossRowActions actions;
  // Painting the header did not move ImGui's cursor, so it is placed under it by hand.
  ImGui::SetCursorScreenPos(ImVec2(area.min.x, header.max.y));
  // ImGui reads a child size of zero or less as relative to the space left, so a tiny panel still
  // needs a positive size.
  const ImVec2 body(std::max(width, 64.0f), std::max(area.max.y - header.max.y, 64.0f));
  // The rows lie over the central panel's fill (a fill of the scroll area
  // would paint the whole list a second time each frame).
  if (ImGui::BeginChild("cross-rows", body, false, ImGuiWindowFlags_NoBackground)) {
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float pitch = kCrossRowHeight + spacing;
    const std::size_t n = kept.size();
    // Reserves the height of the whole list, so that the scroll bar is right although few rows are
    // drawn. With no rows the sum would be negative, hence the lower bound.
    ImGui::Dummy(ImVec2(1, std::max(float(n) * pitch - spacing, 0.0f)));
    const float top = ImGui::GetScrollY();
    // With a pitch of 108, a scroll of 250 and a body 400 high, first is 2 and last is 8: rows 2
    // to 7 are drawn, one more than the view reaches. Both ends are held to n for short or empty
    // lists.
    const std::size_t first = std::min(n, std::size_t(std::max(0.0f, std::floor(top / pitch))));
    const std::size_t last = std::min(n, std::size_t(std::max(0.0f, std::ceil((top + body.y) / pitch))) + 1);
    const ImVec2 window = ImGui::GetWindowPos();
    const Rect visible{{window.x, window.y}, {window.x + body.x, window.y + body.y}};
    const float row_width = ImGui::GetContentRegionMax().x;
    for (std::size_t k = first; k < last; ++k) {
      // Each row is placed from its own index, so skipping the rows above does not shift it.
      ImGui::SetCursorPos(ImVec2(0, float(k) * pitch));
      const std::size_t i = kept[k];
      cross_row(s, i, c.rows[i], swapped[i], row_width, column_w, ascender, descender, swap, visible, actions);
    }
  }
  // ImGui wants this call even when BeginChild returned false.
  ImGui::EndChild();
  // 8. and 9. The choice and the glyph to open.
  if (actions.choose && actions.choose->first < c.rows.size()) {
    // A copy, so that the row handed over stays valid whatever choose_cross_mode does to the list
    // inside `s`.
    const CrossRow row = c.rows[actions.choose->first];
    choose_cross_mode(s, row, actions.choose->second == 1);
  }
  // The list names glyphs of the crossing; one that the current font no longer has is not opened.
  if (actions.open && glyph_index(*doc(s).font, *actions.open)) {
    open_glyph_tab(doc(s).editor, {*actions.open});
    doc(s).view = View::Edit;
  }
}

// Refreshes the list itself, so its counts do not depend on cross_view having been drawn first.
// Both branches run down to the closing calls, as the group and the wrap position must be undone
// in each case.
void crossing_tab(AppState& s, const Palette& p) {
  refresh_cross_list(s);
  const Lang lang = s.lang;
  // The dock's crossing frame gives the margins.
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetContentRegionMax().x);
  if (!doc(s).font || !doc(s).font->cross) {
    muted_label(p,
                tr(lang, "Cette fonte n'est pas issue d'un croisement.", "This font does not come from a crossing."));
  } else {
    CrossViewState& c = s.cross;
    strong_label(p, fmt::format("{} × {}", doc(s).font->cross->a.info.family, doc(s).font->cross->b.info.family));
    muted_label(p, tr(lang,
                      "Chaque glyphe se transforme en continu de la première fonte à la seconde, ou échange une "
                      "forme contre l'autre au point d'échange. Les plus tendus sont en tête de liste.",
                      "Each glyph either morphs continuously from the first font to the second, or swaps one "
                      "shape for the other at the swap point. The most strained come first."));
    const char* heading = tr(lang, "Seuil de tension", "Strain threshold");
    section_heading(p, heading);
    // The slider works on a float while the state keeps a double, so the result is clamped again
    // after the conversion.
    float threshold = float(c.threshold);
    if (slider_field("cross-threshold", heading, threshold, 0.02f, 0.2f, 160).changed)
      c.threshold = std::clamp(double(threshold), 0.02, 0.2);
    ImGui::SameLine();
    caption_label(p, fmt::format("{:.3f}", c.threshold));
    // Counted after the slider, so a threshold moved in this frame already shows in the number of
    // advised swaps.
    const CrossCounts counts = cross_counts(s);
    caption_label(p, counted(counts.advised_not_applied, {"échange conseillé non appliqué", "advised swap not applied"},
                             {"échanges conseillés non appliqués", "advised swaps not applied"}, lang));
    const Response apply = accent_button(p, tr(lang, "Échanger au-delà du seuil", "Swap above threshold"));
    with_hover_text(apply, tr(lang,
                              "Applique le choix automatique à tous les glyphes : échange au-delà du seuil de "
                              "tension, transformation en deçà.",
                              "Applies the automatic choice to every glyph: swap above the strain threshold, morph "
                              "below."));
    if (apply.clicked) apply_swap_advice(s);
    // The verb changes with the number in both languages, so the whole sentence is chosen by the
    // count and not just the noun.
    if (c.missing > 0) {
      ImGui::Dummy(ImVec2(0, 6));
      muted_label(p, fmt::format("{} {}", counted(c.missing, {"glyphe", "glyph"}, {"glyphes", "glyphs"}, lang),
                                 counted_word(c.missing,
                                              {"de la première fonte n'a pas d'équivalent dans la seconde et n'est "
                                               "pas repris.",
                                               "of the first font has no counterpart in the second and is left out."},
                                              {"de la première fonte n'ont pas d'équivalent dans la seconde et ne "
                                               "sont pas repris.",
                                               "of the first font have no counterpart in the second and are left "
                                               "out."},
                                              lang)));
    }
  }
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
}

// Sets the filter and the swap point that cross_view reads. For a font without a crossing it shows
// only the menu hint and returns before anything uses the crossing.
void cross_options(AppState& s) {
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  refresh_cross_list(s);
  ImGui::SetCursorPosY(5);
  if (!doc(s).font || !doc(s).font->cross) {
    muted_label(p, tr(lang, "Fichier › Croiser avec une autre fonte…", "File › Cross with another font…"));
    return;
  }
  CrossViewState& c = s.cross;
  const CrossCounts n = cross_counts(s);
  // The texts are rebuilt each frame with the current counts, which do not depend on the filter
  // chosen.
  const std::pair<CrossFilter, std::string> filters[] = {
      {CrossFilter::All, fmt::format("{} {}", tr(lang, "Tous", "All"), n.all)},
      {CrossFilter::Morphed, fmt::format("{} {}", tr(lang, "Transformés", "Morphed"), n.morphed)},
      {CrossFilter::Swapped, fmt::format("{} {}", tr(lang, "Échangés", "Swapped"), n.swapped)},
      {CrossFilter::ToCheck, fmt::format("{} {}", tr(lang, "À vérifier", "To check"), n.to_check)},
  };
  bool first = true;
  for (const auto& [filter, text] : filters) {
    if (!first) ImGui::SameLine();
    first = false;
    if (choice_button(p, text, c.filter == filter).clicked) c.filter = filter;
  }
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  const char* label = tr(lang, "Point d'échange", "Swap point");
  muted_label(p, label);
  ImGui::SameLine();
  // The slider moves a local copy; the font itself changes only through set_cross_swap_point.
  float value = float(swap_point(*doc(s).font));
  // With no glyph swapped, the swap point has nothing to act on.
  ImGui::BeginDisabled(n.swapped == 0);
  const Response slider = slider_field("cross-swap-point", label, value, 5, 95, 140);
  ImGui::EndDisabled();
  // Asks about the last item, so no widget may come between it and the slider. It is true only in
  // the frame the slider is grabbed, and it runs before the change below, so a whole drag becomes
  // one undo step holding the old value.
  if (ImGui::IsItemActivated()) record_font_undo(s);
  // Kept to whole numbers: 42.6 is stored as 43.
  if (slider.changed) set_cross_swap_point(s, std::round(value));
  ImGui::SameLine();
  // Read again from the font, so that a change made just above shows in the same frame.
  caption_label(p, swap_point_text(swap_point(*doc(s).font)));
  // The counts apart from the swap point's value, not read as one number with it.
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  crossing_counts_line(p, lang, n.all, n.swapped, c.missing);
}

}  // namespace ui
}  // namespace quillora
