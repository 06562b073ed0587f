// The Collisions view's settings strip and its dock tabs: Pair, Languages,
// Features and Log. They read the pair scan and the font's answers; only the
// Pair tab's answer buttons change the font.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/collide/collision_table.h"
#include "app/edit/editor_state.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/collide/collisions_view.h"
#include "app/ui/glyph_mesh.h"
#include "app/ui/progress.h"
#include "app/ui/widgets.h"
#include "core/features/auto_features.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/spacing/collision_fixes.h"
#include "core/common/text.h"

namespace quillora::ui {
namespace {

// A whole font can have thousands of names in these lists: one label of them
// all would outgrow what a draw list can index, and nobody reads it. The
// counts stay whole.
constexpr std::size_t kListedNames = 24;
// Bound for the cleared pairs in the Log tab, which ends the list with the number left out.
constexpr std::size_t kListedPairs = 120;

Rgba tab_colour(const Palette& p, int n) { return palette_colour(p, n); }
// Alpha is scaled like the three colour channels, so callers get the fainter fill from one factor:
// a channel of 200 at 0.18 becomes 36. The clamp keeps a factor above 1 from wrapping round the
// byte.
Rgba scaled_colour(Rgba c, float f) {
  auto ch = [f](uint8_t v) { return uint8_t(std::clamp(std::lround(float(v) * f), 0l, 255l)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// The standard panel frame: inner margins left and right, top and bottom.
struct PanelFrame {
  // The cursor moves before the group opens, because a group makes its starting x the left edge of
  // every line inside it. The wrap position is set `side` short of the content's right edge to
  // give the matching margin.
  PanelFrame(float side, float top) {
    ImGui::SetCursorPos(ImVec2(ImGui::GetCursorPosX() + side, ImGui::GetCursorPosY() + top));
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetContentRegionMax().x - side);
  }
  // Undoes the constructor's pushes in reverse order. Being a destructor, it also runs on the
  // early returns of the tabs, which keeps ImGui's group and wrap stacks balanced.
  ~PanelFrame() {
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
  }
};

// Adds no wrapping of its own: the text breaks at the wrap position the enclosing PanelFrame
// pushed, so call it inside one.
void wrapped_label(FontId font, Rgba colour, std::string_view text) { coloured_label(font, colour, text); }

// A row of the pair detail: its label in an 86-point cell, then the value.
void detail_row(const Palette& p, std::string_view label, std::string_view value, Rgba colour) {
  const ImVec2 at = ImGui::GetCursorPos();
  muted_label(p, label);
  ImGui::SetCursorPos(ImVec2(at.x + 86, at.y));
  // The group keeps the second and later lines of a wrapped value in the value column instead of
  // back under the label.
  ImGui::BeginGroup();
  wrapped_label(proportional(kBodyTextSize), colour, value);
  ImGui::EndGroup();
  // A row is at least 18 points high; a value that wraps past that pushes the next row further
  // down.
  ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(), at.y + 18));
}

// Clicking the answer the pair already has sends no answer, so each button works as a toggle;
// clicking the other kind replaces it.
void give_answer(AppState& s, const Collision& pair, std::optional<FixKind> current, FixKind clicked) {
  answer_collision_pair(s, pair.first, pair.second, current == clicked ? std::nullopt : std::optional(clicked));
}

// Draws the whole Pair tab for one collision, top to bottom, and applies at most one click. The
// active document must have a font, since it is dereferenced at once; pair_tab_panel checks that
// first. `answer` is the value read before drawing, so a changed answer shows on the next frame.
void collision_pair_detail(AppState& s, const Collision& pair, std::optional<FixKind> answer) {
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  const Font& font = *doc(s).font;
  const CollisionMetrics m = collision_metrics(font, doc(s).current_master);
  const std::string ligature = ligature_name(pair.first, pair.second);
  const std::string alternate = short_variant_name(pair.first);
  // 1. Header.
  strong_label(p, fmt::format("{} · {}", pair.first, pair.second));
  if (answer == FixKind::Ligature)
    coloured_label(proportional(11), tab_colour(p, 18), fmt::format("ligature {}", ligature));
  else if (answer == FixKind::Alternate)
    coloured_label(proportional(11), tab_colour(p, 18),
                   fmt::format("{} {}", tr(lang, "remplacement", "alternate"), alternate));
  else
    coloured_label(proportional(11), tab_colour(p, 20),
                   fmt::format("{} · {}", tr(lang, "à traiter", "to do"), collision_units_text(pair.overlap)));
  // 2. The drawing: both glyphs kerned, the baseline, the x-height, the contact band.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
  auto [box, frame] = framed_box(p, width, 150);
  {
    // The painter draws straight into the box's draw list and is clipped to it, so it moves no
    // layout cursor; the scope ends it before the rows below are laid out.
    CanvasPainter painter(frame.list, frame.clip);
    const Rect r = box.rect;
    // The kerning is added to the first advance, which places the second glyph where the kerned
    // text would. With advances of 300 and 260 and a kern of -40, a is 260 and the pair is 520
    // units wide.
    const double a = collision_advance(font, pair.first, doc(s).current_master) + pair.kern_value;
    const double b = collision_advance(font, pair.second, doc(s).current_master);
    // The floor of 1 keeps the division below valid when both advances are zero or the kerning
    // outweighs them.
    const double total = std::max(a + b, 1.0);
    // The smaller of the height fit and the width fit wins, so the pair fits both ways. For 520
    // units in a box 290 points wide, the width allows (290 - 30) / 520 = 0.5 points a unit.
    const float f = std::min(collision_glyph_scale(m.ascender, m.descender, r.height() - 20),
                             float((r.width() - 30) / total));
    // Screen y grows downwards while font y grows upwards, so the baseline sits one scaled
    // ascender below the top margin and heights are subtracted from it.
    const float baseline = r.min.y + 10 + float(m.ascender) * f;
    const float left = r.min.x + (r.width() - float(total) * f) / 2;
    painter.line({r.min.x, baseline}, {r.max.x, baseline}, {1, tab_colour(p, 7)});
    const float x_line = baseline - float(m.x_height) * f;
    painter.line({r.min.x, x_line}, {r.max.x, x_line}, {1, tab_colour(p, 7)});
    // A pair without finite zone limits gets no contact band, as an infinite limit would give the
    // rectangle no usable coordinates.
    if (std::isfinite(pair.zone_top) && std::isfinite(pair.zone_bottom)) {
      const float y0 = baseline - float(pair.zone_top) * f, y1 = baseline - float(pair.zone_bottom) * f;
      painter.filled_rect({{r.min.x, std::min(y0, y1)}, {r.max.x, std::max(y0, y1)}},
                          scaled_colour(tab_colour(p, 20), 0.18f));
    }
    // A name absent from the font draws nothing, and a glyph without a fill mesh still gets its
    // outline. The mesh is looked up by edit generation and master, so both must follow what the
    // font currently shows.
    auto glyph = [&](std::string_view name, float x, Rgba fill, Rgba edge) {
      const auto index = glyph_index(font, name);
      if (!index) return;
      if (const auto mesh = cached_glyph_fill(s.glyph_meshes, font, s.edit_generation, *index, doc(s).current_master))
        painter.mesh(*mesh, x, baseline, f, fill);
      painter.stroke_path(glyph_outline(font, name, doc(s).current_master), x, baseline, f, {1, edge});
    };
    glyph(pair.first, left, scaled_colour(tab_colour(p, 20), 0.35f), tab_colour(p, 20));
    // The second origin lies the kerned advance to the right of the first, so an overlap in the
    // font shows as overlapping fills here.
    glyph(pair.second, left + float(a) * f, scaled_colour(tab_colour(p, 11), 0.25f), tab_colour(p, 12));
    painter.text(
        {r.min.x + 8, r.max.y - 6}, TextAnchor::LeftBottom, proportional(10), tab_colour(p, 12),
        fmt::format("{} · {} {:+.0f}", tr(lang, "fantômes", "ghosts"), tr(lang, "crénage", "kern"), pair.kern_value));
  }
  ImGui::Dummy(ImVec2(0, 6));
  // 3. What the answer is, the contact, and what each answer would make.
  if (answer == FixKind::Ligature) {
    // The Fix is a temporary used just to ask the question; nothing is added to the font's own
    // list.
    if (fix_needs_drawing(font, Fix{pair.first, pair.second, FixKind::Ligature}))
      detail_row(p, tr(lang, "État", "State"),
                 tr(lang, "La ligature n'est encore que ses deux composants : la jonction reste à dessiner.",
                    "The ligature is still just its two components: the join remains to be drawn."),
                 tab_colour(p, 20));
    else
      detail_row(p, tr(lang, "État", "State"), tr(lang, "Ligature dessinée.", "Ligature drawn."), tab_colour(p, 18));
  } else if (answer == FixKind::Alternate) {
    // An alternate needs two checks: whether its shape has been drawn at all, then whether the
    // drawn shape really clears the second glyph.
    if (fix_needs_drawing(font, Fix{pair.first, pair.second, FixKind::Alternate})) {
      detail_row(p, tr(lang, "État", "State"),
                 fmt::format("{} {}", alternate,
                             tr(lang, "est encore une copie : raccourcir sa crosse pour libérer le passage.",
                                "is still a copy: shorten its hook to clear the way.")),
                 tab_colour(p, 20));
    } else {
      // The overlap is measured again with the alternate in place of the first glyph, and no
      // measurement counts as 0. The comparison is strict: with a tolerance of 5, an overlap of 5
      // passes and one of 8 is reported as 8 u.
      const double still = pair_overlap(font, doc(s).current_master, alternate, pair.second).value_or(0);
      const std::string text =
          still > s.collisions.tolerance
              ? fmt::format("{} {} {:.0f} u.", alternate,
                            tr(lang, "dessinée, mais elle cogne encore de", "drawn, but it still touches by"), still)
              : fmt::format("{} {}", alternate, tr(lang, "dessinée : la paire passe.", "drawn: the pair clears."));
      detail_row(p, tr(lang, "État", "State"), text, tab_colour(p, 18));
    }
  }
  // The zone is computed from the font only when its metrics were found; otherwise the fixed index
  // 3 goes to the label.
  const int zone = m.found ? collision_zone(font, doc(s).current_master, pair) : 3;
  // The format is picked by language at run time, hence fmt::runtime, which skips the compile-time
  // check. Both strings must take the same arguments in the same order: zone, bottom, top.
  detail_row(p, "Contact",
             fmt::format(fmt::runtime(tr(lang, "{} · y {:.0f} à {:.0f}", "{} · y {:.0f} to {:.0f}")),
                         contact_zone_text(zone, lang), pair.zone_bottom, pair.zone_top),
             tab_colour(p, 11));
  detail_row(p, tr(lang, "Sans crénage", "Without kern"), collision_units_text(pair.overlap_unkerned),
             tab_colour(p, 11));
  detail_row(p, "Ligature",
             fmt::format("{}{} {}", ligature, name_separator(lang),
                         tr(lang, "les deux composants, un caret à la jonction. Ne vaut que pour cette paire.",
                            "both components, a caret at the join. Serves this pair only.")),
             tab_colour(p, 11));
  // One pass over the rows for each pair and results, not one a frame.
  CollisionTableCache& memo = s.collisions.table;
  // The list depends on the results and the first glyph alone, so moving between pairs that share
  // a first glyph reuses it. Whatever replaces the result rows has to change the revision too, or
  // the old names stay on screen.
  if (memo.seconds_revision != s.collisions.revision || memo.seconds_first != pair.first) {
    memo.seconds_revision = s.collisions.revision;
    memo.seconds_first = pair.first;
    // Both are reset before the results are tested, so a font without results shows an empty list
    // and a count of 0, not the previous glyph's.
    memo.seconds_listed.clear();
    memo.seconds_served = 0;
    if (s.collisions.results)
      for (const Collision& row : s.collisions.results->rows)
        if (row.first == pair.first) {
          // The count doubles as the position in the list. With 30 matching rows, the first 24 add
          // their names, the 25th adds the ellipsis once, the rest add no text, and the count
          // still ends at 30.
          if (memo.seconds_served < kListedNames) memo.seconds_listed += (memo.seconds_served ? ", " : "") + row.second;
          else if (memo.seconds_served == kListedNames) memo.seconds_listed += ", …";
          ++memo.seconds_served;
        }
  }
  const std::string& seconds = memo.seconds_listed;
  const std::size_t served = memo.seconds_served;
  detail_row(p, tr(lang, "Remplacement", "Alternate"),
             fmt::format(
                 "{} {} calt {} {}{} {} {}", alternate, tr(lang, "posé par", "placed by"), tr(lang, "devant", "before"),
                 seconds, tr(lang, "\u00a0:", ":"),
                 counted(served, {"paire servie", "pair served"}, {"paires servies", "pairs served"}, lang),
                 tr(lang, "par une seule forme à dessiner.", "by one shape to draw.")),
             tab_colour(p, 11));
  // 4. Open, and the two answers.
  ImGui::Dummy(ImVec2(0, 4));
  // A click ends the drawing here and after the Ligature button. The call may change the state
  // while `font` and `answer` were read before it, so nothing further is drawn from them in this
  // frame.
  if (text_button(p, tr(lang, "Ouvrir en édition", "Open in edit")).clicked) {
    open_pair_in_edit(s, pair.first, pair.second);
    return;
  }
  ImGui::SameLine();
  if (accent_choice_button(p, "Ligature", answer == FixKind::Ligature).clicked) {
    give_answer(s, pair, answer, FixKind::Ligature);
    return;
  }
  ImGui::SameLine();
  if (accent_choice_button(p, alternate, answer == FixKind::Alternate).clicked) give_answer(s, pair, answer, FixKind::Alternate);
}

}  // namespace

void collisions_dock_panel(AppState& s) {
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  CollisionsState& c = s.collisions;
  // Started before the widgets, so the strip has a scan to report even when no tab below it is
  // showing.
  start_pair_scan(s);
  ImGui::SetCursorPosY(5);
  ImGui::AlignTextToFramePadding();  // the title on the line of the fields beside it
  muted_label(p, "Master");
  ImGui::SameLine();
  std::string current_name;
  if (doc(s).font)
    if (const Master* m = master_by_id(*doc(s).font, doc(s).current_master)) current_name = m->name;
  // The label before it says "Master": the combo shows the name alone, as wide
  // as it needs up to a bound.
  const bool open = begin_fitted_combo("##cl-master", "Master", current_name, 110, 220);
  // An opened combo has to be closed even when there is no font to list masters from.
  if (open && !doc(s).font) ImGui::EndCombo();
  if (open && doc(s).font) {
    // The choice is kept aside and applied after the loop, so every row is compared with the same
    // current master while the list is drawn.
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < doc(s).font->masters.size(); ++i)
      if (ImGui::Selectable(fmt::format("{}##{}", doc(s).font->masters[i].name, i).c_str(),
                            doc(s).font->masters[i].id == doc(s).current_master))
        chosen = i;
    ImGui::EndCombo();
    // Choosing the master already shown changes nothing and keeps the node selection. A real
    // change drops the selection, which was made on the previous master's outlines.
    if (chosen && doc(s).font->masters[*chosen].id != doc(s).current_master) {
      doc(s).current_master = doc(s).font->masters[*chosen].id;
      clear_node_selection(doc(s).editor);
    }
  }
  ImGui::SameLine();
  muted_label(p, tr(lang, "Tolérance", "Tolerance"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(64);
  const std::string tolerance = collision_units_text(c.tolerance);
  if (ImGui::BeginCombo("##cl-tolerance", tolerance.c_str())) {
    // The comparison is exact, which suits values assigned from this same list. A tolerance from
    // elsewhere still appears in the closed field but highlights no row.
    for (const double value : {0.0, 5.0, 10.0, 20.0})
      if (ImGui::Selectable(collision_units_text(value).c_str(), value == c.tolerance)) c.tolerance = value;
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  toolbar_divider(p);
  // A master or tolerance chosen in this frame restarts the scan before the counts are read.
  start_pair_scan(s);
  const CollisionSummary summary = collision_scan_summary(s);
  // Settled pairs are counted among the colliding ones, so the rest are still to do: 12 colliding
  // with 5 settled give All 12, To do 7 and Settled 5.
  const std::pair<CollisionFilter, std::string> filters[] = {
      {CollisionFilter::All,
       fmt::format("{} {}", tr(lang, "Toutes", "All"), grouped_count(summary.colliding, lang))},
      {CollisionFilter::ToDo, fmt::format("{} {}", tr(lang, "À traiter", "To do"),
                                          grouped_count(summary.colliding - summary.settled, lang))},
      {CollisionFilter::Settled,
       fmt::format("{} {}", tr(lang, "Réglées", "Settled"), grouped_count(summary.settled, lang))},
  };
  for (const auto& [filter, text] : filters) {
    ImGui::SameLine();
    if (choice_button(p, text, c.filter == filter).clicked) c.filter = filter;
  }
  ImGui::SameLine();
  // No task means no scan is running, so the last figures are shown; during a scan the progress
  // bar and its cancel button take their place.
  if (!c.task) {
    caption_label(p, fmt::format("{} · {} · {} ms",
                                 counted(summary.scanned, {"paire balayée", "pair scanned"},
                                         {"paires balayées", "pairs scanned"}, lang),
                                 tr(lang, "crénage compris", "kerning applied"), c.last_scan_ms));
  } else {
    // The interface has no input to redraw for while the scan works, so a repaint is asked for
    // every tenth of a second to keep the bar moving.
    if (s.gui) s.gui->request_repaint_after(0.1);
    const TaskProgress& progress = *c.task->progress;
    // The group makes the bar and its button a single item on the toolbar row.
    ImGui::BeginGroup();
    const bool cancel = progress_with_cancel(p, lang, pair_scan_label(lang), progress.done.load(),
                                             progress.total.load(), c.task->started);
    ImGui::EndGroup();
    // Cancelling waits until the group is closed and `progress` is no longer read, since that
    // reference points into the task being cancelled.
    if (cancel) cancel_pair_scan(s);
  }
}

void pair_tab_panel(AppState& s, const Palette& p) {
  start_pair_scan(s);
  PanelFrame frame(10, 8);
  // The selection is read after the scan call and may be empty, for instance when nothing
  // collides; the same message covers a document without a font.
  const auto pair = selected_collision(s);
  if (!pair || !doc(s).font) {
    muted_label(p, tr(s.lang, "Aucune collision.", "No collision."));
    return;
  }
  collision_pair_detail(s, *pair, fix_for_pair(doc(s).font->fixes, pair->first, pair->second));
}

void languages_tab(AppState& s, const Palette& p) {
  start_pair_scan(s);
  const Lang lang = s.lang;
  PanelFrame frame(10, 8);
  // The pair's own verdict needs a selection, but the general rule below is shown with or without
  // one.
  if (const auto pair = selected_collision(s)) {
    const bool affected = ligature_meets_dotted_i(pair->first, pair->second);
    strong_label(p, fmt::format("{} · {}", pair->first, pair->second));
    if (affected)
      wrapped_label(proportional(kBodyTextSize), tab_colour(p, 20),
                    tr(lang,
                       "Turc, azéri, tatar de Crimée, kazakh, tatar : la ligature avec i y est exclue d'office, "
                       "parce que l'ı sans point et le i pointé y sont deux lettres.",
                       "Turkish, Azeri, Crimean Tatar, Kazakh, Tatar: the ligature with i is excluded there, "
                       "because dotless ı and dotted i are two letters."));
    else
      wrapped_label(proportional(kBodyTextSize), tab_colour(p, 12),
                    tr(lang, "Aucune exception connue pour cette paire.", "No known exception for this pair."));
    ImGui::Dummy(ImVec2(0, 6));
  }
  section_heading(p, tr(lang, "Règle appliquée", "Applied rule"));
  muted_label(p, tr(lang,
                    "Chaque ligature de la fonte reçoit une clause par langue à i sans point : language TRK "
                    "exclude_dflt, et de même pour AZE, CRT, KAZ, TAT. Les remplacements par calt ne touchent pas "
                    "le i et restent valables partout.",
                    "Every ligature in the font gets one clause per dotless-i language: language TRK exclude_dflt, "
                    "and the same for AZE, CRT, KAZ, TAT. Alternates via calt do not touch the i and stay valid "
                    "everywhere."));
  ImGui::Dummy(ImVec2(0, 4));
  caption_label(p, "TRK · AZE · CRT · KAZ · TAT");
}

void features_block_tab(AppState& s, const Palette& p) {
  const Lang lang = s.lang;
  // No font and no answers both end as an empty block, so one test handles them, before the draw
  // list is split.
  const std::string block = doc(s).font ? collision_feature_block(*doc(s).font) : std::string();
  if (block.empty()) {
    PanelFrame frame(10, 0);
    muted_label(
        p, tr(lang, "Rien encore : choisissez une réponse pour une paire.", "Nothing yet: pick an answer for a pair."));
    return;
  }
  {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The background's height is known only after the text is laid out. The text therefore goes to
    // channel 1 first and the rectangle to channel 0 afterwards; the merge puts channel 0
    // underneath. Drawn in plain order, the rectangle would cover the text.
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos(ImVec2(start.x + 10, start.y + 10));
    ImGui::BeginGroup();
    // The cursor is already 10 points in, so taking 20 off the width leaves 10 on the right: in a
    // width of 300 the text runs from 10 to 290.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - 20);
    coloured_label(monospace(11), tab_colour(p, 11), block);
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    // The last item is the group just closed, so its lower edge is the end of the wrapped text,
    // plus the same 10-point margin.
    const float bottom = ImGui::GetItemRectMax().y + 10;
    dl->ChannelsSetCurrent(0);
    dl->AddRectFilled(start, ImVec2(start.x + width, bottom), packed(tab_colour(p, 5)));
    dl->ChannelsMerge();
    ImGui::SetCursorScreenPos(ImVec2(start.x, bottom));
    // Moving the cursor alone does not reserve space in ImGui; this empty item makes the window's
    // content reach the bottom of the box.
    ImGui::Dummy(ImVec2(width, 0));
  }
  // Created after the box, so its margins start from the cursor below it and do not narrow the box
  // itself.
  PanelFrame frame(10, 0);
  muted_label(p, tr(lang,
                    "Bloc écrit en tête du code de features (Infos de fonte) et recompilé pour l'aperçu ; le reste "
                    "du code est conservé. Les carets ne sont pas encore écrits dans la table GDEF.",
                    "Block written at the top of the feature code (Font info) and rebuilt for the preview; the "
                    "rest of the code is kept. Carets are not written to the GDEF table yet."));
}

void log_tab(AppState& s, const Palette& p) {
  start_pair_scan(s);
  const Lang lang = s.lang;
  const CollisionSummary summary = collision_scan_summary(s);
  PanelFrame frame(10, 0);
  caption_label(p, fmt::format("{} · {} · {} · {} ms", counted(summary.scanned, {"paire", "pair"}, {"paires", "pairs"}, lang),
                               counted(summary.colliding, {"collision", "collision"}, {"collisions", "collisions"}, lang),
                               counted(summary.settled, {"réglée", "settled"}, {"réglées", "settled"}, lang),
                               s.collisions.last_scan_ms));
  section_heading(p, tr(lang, "Réponses", "Answers"));
  if (!doc(s).font || doc(s).font->fixes.empty()) {
    muted_label(p, tr(lang, "Aucune pour l'instant.", "None yet."));
  } else {
    for (const Fix& f : doc(s).font->fixes) {
      caption_label(p, fmt::format("{} · {}", f.first, f.second));
      ImGui::SameLine();
      // The glyph name is derived from the pair each time, with the same functions the Pair tab
      // uses, so both tabs show the same name for an answer.
      coloured_label(proportional(kBodyTextSize), tab_colour(p, 11),
                     f.kind == FixKind::Ligature ? ligature_name(f.first, f.second) : short_variant_name(f.first));
    }
  }
  section_heading(p, tr(lang, "Passent grâce au crénage", "Clear thanks to kerning"));
  std::string cleared;
  // Until a scan has left results, the list stays empty and reads the same as a scan that cleared
  // no pair.
  if (s.collisions.results) {
    const auto& pairs = s.collisions.results->cleared;
    for (std::size_t i = 0; i < pairs.size() && i < kListedPairs; ++i)
      cleared += (i ? ", " : "") + kerned_pair_label(pairs[i]);
    // With 150 cleared pairs, 120 are named and the line ends with (+30); exactly 120 get no
    // suffix.
    if (pairs.size() > kListedPairs) cleared += fmt::format(", … (+{})", pairs.size() - kListedPairs);
  }
  muted_label(p, cleared.empty() ? std::string(tr(lang, "Aucune paire.", "No pair.")) : cleared);
}

}  // namespace quillora::ui
