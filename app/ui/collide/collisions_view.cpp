/*
 * Draws the table of colliding glyph pairs anew each frame: it keeps the scan going, lays out the
 * rows in view and shows progress or an empty state when there are none. Rows change neither the
 * selection nor the fixes themselves; they leave requests in a RowActions, which collisions_view
 * carries out once the table is closed, so the lists the loop reads stay put while it runs. The
 * scan results are held by a shared pointer for the whole frame. Glyph fills are built by a
 * background task, taken into the mesh cache on a later frame, and reach the rows through that
 * cache.
 */
#include "app/ui/collide/collisions_view.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_set>

#include <fmt/format.h>
#include <imgui.h>

#include "app/collide/collision_table.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/cross/cross_view.h"
#include "app/ui/glyph_mesh.h"
#include "app/ui/progress.h"
#include "app/ui/status_line.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "core/model/glyph_set.h"
#include "core/spacing/collision_fixes.h"

namespace quillora::ui {
namespace {

// Height of a row without the gap below it: the table adds the style's item spacing to get the
// distance from one row to the next.
constexpr float kRowHeight = 40;
constexpr float kStripHeight = 24;
constexpr float kHeaderHeight = 26;

Rgba pal(const Palette& p, int n) { return palette_colour(p, n); }

// What the rows asked for in this frame.
struct RowActions {
  // One request of each kind is kept per frame. The names are copies, so they stay valid whatever
  // happens to the rows they came from.
  std::optional<std::pair<std::string, std::string>> select, open;
  // Two levels of optional: the outer one empty means no answer button was clicked, while a tuple
  // whose kind is empty asks for the pair's answer to be taken back.
  std::optional<std::tuple<std::string, std::string, std::optional<FixKind>>> answer;
};

// One glyph's fill at (x, baseline), `scale` points per unit.
void paint_collision_glyph(CanvasPainter& painter, AppState& s, std::string_view name, float x, float baseline,
                           float scale, Rgba colour) {
  // Rows carry glyph names, not indices, so the name is looked up in the font as it is now; a name
  // the font lacks draws nothing.
  const auto index = glyph_index(*doc(s).font, name);
  if (!index) return;
  if (const auto fill = cached_glyph_fill(s.glyph_meshes, *doc(s).font, s.edit_generation, *index, doc(s).current_master))
    painter.mesh(*fill, x, baseline, scale, colour);
}

// Lays out one pair. `position` counts within the filtered list and keeps widget ids apart,
// `largest` sets the scale of the overlap bar, and `visible` is the part of the screen the body
// covers. Columns sit at fixed offsets from the row's left edge (12, 190, 330, 420), which the
// header in collisions_view repeats, so both must change together.
void collision_row(AppState& s, const Collision& row, std::size_t position, float width, double largest,
                   const CollisionMetrics& metrics, Rect visible, RowActions& actions) {
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  const Font& font = *doc(s).font;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const Rect rect{{origin.x, origin.y}, {origin.x + width, origin.y + kRowHeight}};
  const bool selected = s.collisions.selected && s.collisions.selected->first == row.first &&
                        s.collisions.selected->second == row.second;
  CanvasPainter painter(ImGui::GetWindowDrawList(), visible);
  // 1. Ground and separator.
  if (selected) painter.filled_rect(rect, pal(p, 4), 3);
  // Half a point above the edge, a line one point thick stays inside the row instead of straddling
  // its border.
  painter.line({rect.min.x, rect.max.y - 0.5f}, {rect.max.x, rect.max.y - 0.5f}, {1, pal(p, 6)});
  const float centre = rect.min.y + kRowHeight / 2;
  // 2. Pair cell: the two glyphs, kerned, and their names.
  const Rect cell = rect_from_size({rect.min.x + 12, rect.min.y + 3}, 170, 34);
  // The clickable area comes before the painting because the label's colour depends on whether it
  // is hovered.
  ImGui::SetCursorScreenPos(ImVec2(cell.min.x, cell.min.y));
  const std::string name = fmt::format("{} · {}", row.first, row.second);
  Response r = clickable_area(fmt::format("cl-pair{}", position), cell.width(), cell.height());
  // ImGui reports a double click for the mouse as a whole, so the hover test ties it to this cell.
  const bool double_clicked = r.hovered && ImGui::IsMouseDoubleClicked(0);
  describe_response(r, selected, name);
  if (r.clicked) actions.select = std::pair{row.first, row.second};
  if (double_clicked) actions.open = std::pair{row.first, row.second};
  // Intersection of the cell and the visible body, so a row half scrolled out does not paint its
  // glyphs over the header. A cell starting at 90 in a body starting at 100 is clipped from 100.
  const Rect clip{{std::max(cell.min.x, visible.min.x), std::max(cell.min.y, visible.min.y)},
                  {std::min(cell.max.x, visible.max.x), std::min(cell.max.y, visible.max.y)}};
  painter.push_clip(clip);
  // The cell is 34 high; 2 above and 2 below leave 30 for the glyphs. The baseline lies ascender *
  // scale under the upper margin: an ascender of 800 at scale 0.03 puts it 2 + 24 = 26 below the
  // cell's top.
  const float scale = collision_glyph_scale(metrics.ascender, metrics.descender, 34 - 4);
  const float baseline = cell.min.y + 2 + float(metrics.ascender) * scale;
  const double first_advance = collision_advance(font, row.first, doc(s).current_master);
  const double second_advance = collision_advance(font, row.second, doc(s).current_master);
  const Rgba fill = pal(p, selected ? 10 : 11);
  paint_collision_glyph(painter, s, row.first, rect.min.x + 16, baseline, scale, fill);
  // The second glyph starts where kerned text would put it, so the overlap shows as it is. With an
  // advance of 600, a kern of -40 and a scale of 0.03, it starts 560 * 0.03 = 16.8 right of the
  // first.
  paint_collision_glyph(painter, s, row.second, rect.min.x + 16 + float(first_advance + row.kern_value) * scale,
                        baseline, scale, fill);
  // The names follow the drawn pair after a gap of 10, and the pair counts as at least 40 wide:
  // one only 25 wide still puts them 16 + 40 + 10 = 66 from the row's left edge.
  const float label_x =
      rect.min.x + 16 + std::max(float(first_advance + row.kern_value + second_advance) * scale, 40.0f) + 10;
  const float char_width = std::max(measure_text(proportional(11), "n").x, 1.0f);
  const float room = cell.max.x - label_x;
  // Estimates how many characters fit, taking "n" as the average: 62 of room at 6 each gives 10.
  // The test for positive room matters because converting a negative float to an unsigned type is
  // undefined. Under five characters, no name is drawn.
  const std::size_t fit = room > 0 ? std::size_t(std::floor(room / char_width)) : 0;
  if (fit >= 5)
    painter.text({label_x, centre}, TextAnchor::LeftCentre, proportional(11), pal(p, r.hovered ? 14 : 12),
                 shorten_middle(name, fit));
  painter.pop_clip();
  // 3. to 7. Overlap bar and value, kerning, contact, state.
  painter.filled_rect(rect_from_size({rect.min.x + 190, centre - 3}, overlap_bar_width(row.overlap, largest), 6),
                      pal(p, 20));
  painter.text({rect.min.x + 268, centre}, TextAnchor::LeftCentre, proportional(11), pal(p, 20),
               collision_units_text(row.overlap));
  painter.text({rect.min.x + 330, centre}, TextAnchor::LeftCentre, proportional(11), pal(p, 12),
               collision_kern_text(row.kern_value));
  // The header makes the same test, so heading and cells vanish together. When no metrics were
  // found, the zone is not computed and a fixed value is passed instead.
  if (contact_column_shown(width))
    painter.text({rect.min.x + 420, centre}, TextAnchor::LeftCentre, proportional(12), pal(p, 12),
                 contact_zone_text(metrics.found ? collision_zone(font, doc(s).current_master, row) : 3, lang));
  const CollisionStateText state = collision_state_text(font, row.first, row.second, lang);
  painter.text({rect.min.x + state_column_x(width), centre}, TextAnchor::LeftCentre, proportional(12),
               pal(p, state.drawn ? 18 : 12), state.text);
  // 8. Answers: a click gives the answer, a click on the current one takes it back.
  // A row in full view is a bar: its answers show whole.
  std::optional<BarScope> bar;
  // The optional lives to the end of the function, so the scope covers both answer buttons; a row
  // cut by an edge of the body has none.
  if (rect.min.y >= visible.min.y && rect.max.y <= visible.max.y) bar.emplace();
  const auto current = fix_for_pair(font.fixes, row.first, row.second);
  float x = rect.min.x + answer_column_x(width);
  // The answer texts repeat from row to row, so the position goes on the ID stack to tell the
  // buttons apart.
  ImGui::PushID(int(position));
  ImGui::PushFont(interface_font(proportional(12.5f)));
  // Makes each button 22 high whatever the font size, to match its top at centre - 11: at 12.5 the
  // padding is 11 - 6.25 = 4.75, and 12.5 + 2 * 4.75 = 22. It must follow PushFont, since
  // GetFontSize reads the current font.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(9, 11 - ImGui::GetFontSize() / 2));
  const std::pair<FixKind, std::string> answers[] = {{FixKind::Ligature, "Ligature"},
                                                     {FixKind::Alternate, short_variant_name(row.first)}};
  for (const auto& [kind, text] : answers) {
    // A pair without a fix has an empty optional here, which equals neither kind, so both buttons
    // are off.
    const bool on = current == kind;
    ImGui::SetCursorScreenPos(ImVec2(x, centre - 11));
    const Response b = on ? styled_button({text, pal(p, 16)}, pal(p, 14), pal(p, 14), pal(p, 14))
                          : styled_button({text, pal(p, 11)}, Rgba{0, 0, 0, 0}, pal(p, 7), pal(p, 17));
    describe_response(b, on, fmt::format("{} · {}", name, text));
    if (b.clicked)
      actions.answer = std::tuple{row.first, row.second, on ? std::nullopt : std::optional<FixKind>(kind)};
    // The next button starts from the real right edge of this one, as the width varies with the
    // text.
    x = b.rect.max.x + 4;
  }
  ImGui::PopStyleVar();
  ImGui::PopFont();
  ImGui::PopID();
}

// Once the scan's results are complete, the fills of their glyphs are made
// on a worker (those the cache lacks, in row order), and taken into the cache
// when they come back: a scroll through the table then draws fills already
// built instead of tessellating each glyph that comes into view.
void fill_row_glyphs(AppState& s) {
  // First takes in a finished batch, then starts one if needed; both can happen in one frame when
  // the results have moved on meanwhile. A pending batch returns early, so no second one starts
  // beside it.
  CollisionsState& c = s.collisions;
  if (c.fills) {
    auto outcome = take_task_outcome(*c.fills);
    if (outcome.kind == OutcomeKind::Pending) return;
    if (outcome.kind == OutcomeKind::Done && *outcome.value)
      adopt_glyph_fills(s.glyph_meshes, *doc(s).font, s.edit_generation, std::move(**outcome.value));
    c.fills.reset();
  }
  // Waits for the scan to end, and starts one batch at most for each revision of the results.
  if (c.task || !c.results || c.results->rows.empty() || c.fills_revision == c.revision) return;
  // Marked before the glyphs are gathered, so a revision whose fills are all cached, or whose
  // batch fails, is not gathered again every frame.
  c.fills_revision = c.revision;
  const std::string& master = c.results->master;
  std::vector<std::size_t> glyphs;
  // A glyph often occurs in several pairs but is queued once: the rows f · i and f · l give f, i,
  // l.
  std::unordered_set<std::size_t> seen;
  for (const Collision& row : c.results->rows)
    for (const std::string* name : {&row.first, &row.second})
      if (const auto index = glyph_index(*doc(s).font, *name);
          index && seen.insert(*index).second && !glyph_fill_cached(s.glyph_meshes, *doc(s).font, *index, master))
        glyphs.push_back(*index);
  if (glyphs.empty()) return;
  // The worker reads its own copy of the font, so edits made meanwhile do not touch it. `master`
  // is a reference into the results, but capturing it by value copies the string.
  auto font = std::make_shared<const Font>(*doc(s).font);
  c.fills.emplace(spawn_task<std::shared_ptr<GlyphFillBatch>>(
      s.edit_generation, s.active, "remplissages", [font, glyphs = std::move(glyphs), master](TaskProgress& progress) {
        return std::make_shared<GlyphFillBatch>(make_glyph_fills(*font, glyphs, master, progress.cancel));
      }));
}

void summary_strip(AppState& s, Rect strip, const ScanResults& results, std::size_t settled) {
  const Palette& p = s.palette;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(ImVec2(strip.min.x, strip.min.y), ImVec2(strip.max.x, strip.max.y), packed(pal(p, 0)));
  dl->AddLine(ImVec2(strip.min.x, strip.min.y + 0.5f), ImVec2(strip.max.x, strip.min.y + 0.5f), packed(pal(p, 7)));
  auto labels = collision_summary_labels(results.rows.size(), settled, results.cleared, s.lang);
  if (auto note = collision_listed_note(results.rows.size(), results.colliding, s.lang)) labels.push_back(std::move(*note));
  const float line = ImGui::GetTextLineHeight();
  float x = strip.min.x + 12;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    ImGui::SetCursorScreenPos(ImVec2(x, strip.min.y + (kStripHeight - line) / 2));
    const Response r = muted_label(p, labels[i]);
    x = r.rect.max.x + 18;
    // Tested after drawing, so the label that crosses the margin is still shown and the ones after
    // it are dropped.
    if (x > strip.max.x - 12) break;
  }
}

}  // namespace

// Runs once per frame. The order counts: the scan is started or continued before its results are
// read, and the selection is repaired before the rows compare themselves with it.
void collisions_view(AppState& s, Rect area) {
  const Palette p = s.palette;
  const Lang lang = s.lang;
  // 1. to 4. The scan, kept going while it runs; the results held for the frame.
  start_pair_scan(s);
  CollisionsState& c = s.collisions;
  // Asks for another frame while the scan runs, so the progress moves on without any input.
  if (c.task && s.gui) s.gui->request_repaint_after(0.1);
  // The steps below dereference the font, so a document without one leaves the area blank.
  if (!doc(s).font) return;
  fill_row_glyphs(s);
  // An empty result stands in before the first scan ends, which spares the strip and the empty
  // state a null test.
  const std::shared_ptr<const ScanResults> results =
      c.results ? std::shared_ptr<const ScanResults>(c.results) : std::make_shared<ScanResults>();
  // 5. to 7. Settled rows, the selection kept valid, the filter.
  const std::size_t settled = settled_rows(c, doc(s).font->fixes).settled_count;
  repair_collision_selection(c);
  // Indices into results->rows, in display order, rather than copies of the rows.
  const std::vector<std::size_t>& kept = kept_collision_rows(c, doc(s).font->fixes, c.filter);
  const CollisionMetrics metrics = collision_metrics(*doc(s).font, doc(s).current_master);
  // 8. The summary strip along the bottom.
  const Rect strip{{area.min.x, area.max.y - kStripHeight}, area.max};
  summary_strip(s, strip, *results, settled);
  const Rect above{area.min, {area.max.x, strip.min.y}};
  // Tests the unfiltered rows: a filter that hides them all still shows the header over an empty
  // body.
  if (results->rows.empty()) {
    // 10. Progress or the empty state.
    if (c.task) {
      const TaskProgress& progress = *c.task->progress;
      // Before the total is known the progress is an ellipsis of its own: the
      // name takes it alone.
      const uint64_t total = progress.total.load();
      // The total is loaded once above, so the test and the text agree even if the worker changes
      // it in between.
      centred_text_label(p, above,
                         total == 0 ? c.task->name + "\u2026"
                                    : fmt::format("{}… {}", c.task->name,
                                                  format_progress(lang, progress.done.load(), total, c.task->started)));
    } else {
      centred_text_label(p, above, collision_empty_text(results->scanned, lang));
    }
    return;
  }
  // 9.1 Header.
  const float width = above.width();
  const Rect header = rect_from_size(above.min, width, kHeaderHeight);
  {
    CanvasPainter painter(ImGui::GetWindowDrawList(), above);
    painter.filled_rect(header, pal(p, 2));
    painter.line({header.min.x, header.max.y - 0.5f}, {header.max.x, header.max.y - 0.5f}, {1, pal(p, 7)});
    // An offset of -1 marks a column hidden at this width; the loop below skips negative offsets.
    const std::pair<float, const char*> columns[] = {
        {12, tr(lang, "Paire", "Pair")},    {190, tr(lang, "Chevauchement", "Overlap")},
        {330, tr(lang, "Crénage", "Kern")}, {contact_column_shown(width) ? 420 : -1, "Contact"},
        {state_column_x(width), tr(lang, "État", "State")},   {answer_column_x(width), tr(lang, "Réponse", "Answer")},
    };
    for (const auto& [x, text] : columns)
      if (x >= 0)
      painter.text({header.min.x + x, header.centre().y}, TextAnchor::LeftCentre, semibold(11.5f), pal(p, 12), text);
  }
  // 9.2 Body: only the rows in view are laid out.
  RowActions actions;
  ImGui::SetCursorScreenPos(ImVec2(above.min.x, header.max.y));
  // Kept at 1 or more because ImGui reads a child height of zero or less as a request for the
  // remaining space.
  const ImVec2 body_size(width, std::max(above.max.y - header.max.y, 1.0f));
  // The scroll area lays the rows over the central panel's own fill: a fill of
  // its own would paint every pixel of the table a second time, which the
  // software renderers pay for in full each frame.
  if (ImGui::BeginChild("cl-table", body_size, false, ImGuiWindowFlags_NoBackground)) {
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float pitch = kRowHeight + spacing;
    const std::size_t n = kept.size();
    const float top = ImGui::GetScrollY(), bottom = top + body_size.y;
    // Reserves the height of all rows so the scrollbar covers the full list although few are laid
    // out. The last row has no gap after it: 100 rows at a spacing of 4 take 100 * 44 - 4 = 4396.
    // An empty list would give -4, hence the floor at zero.
    ImGui::Dummy(ImVec2(1, std::max(float(n) * pitch - spacing, 0.0f)));
    const float table_width = ImGui::GetContentRegionMax().x;
    // With a pitch of 44, a scroll of 440 and a body 300 high, first is 10 and last is ceil(740 /
    // 44) + 1 = 18, so rows 10 to 17 are laid out, the last as a spare. Both are capped at n to
    // stay within `kept`.
    const std::size_t first = std::min(n, std::size_t(std::max(0.0f, std::floor(top / pitch))));
    const std::size_t last = std::min(n, std::size_t(std::max(0.0f, std::ceil(bottom / pitch))) + 1);
    const ImVec2 window = ImGui::GetWindowPos();
    const Rect visible{{window.x, window.y}, {window.x + body_size.x, window.y + body_size.y}};
    // Taken over all rows, not just the filtered ones, so the bars keep their scale when the
    // filter changes.
    const double largest = largest_overlap(results->rows);
    for (std::size_t k = first; k < last; ++k) {
      // Each row is placed from its index, since the row before it has moved the cursor about for
      // its own widgets.
      ImGui::SetCursorPos(ImVec2(0, float(k) * pitch));
      collision_row(s, results->rows[kept[k]], k, table_width, largest, metrics, visible, actions);
    }
  }
  // ImGui wants EndChild after BeginChild even when that returned false.
  ImGui::EndChild();
  // 9.3 What the rows asked for.
  if (actions.select) c.selected = actions.select;
  // Applied only now because an answer bears on the fixes, from which the filtered list read by
  // the loop was made.
  if (actions.answer) {
    const auto& [first, second, kind] = *actions.answer;
    answer_collision_pair(s, first, second, kind);
  }
  if (actions.open) open_pair_in_edit(s, actions.open->first, actions.open->second);
}

}  // namespace quillora::ui
