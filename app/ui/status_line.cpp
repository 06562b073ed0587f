/*
 * Builds the texts of the status line and draws them on one row. When the line is drawn,
 * status_line_texts gathers the strings from the open font, glyph and editor, and
 * glyph_status_line keeps them in the state and lays them out. The report line reads those kept
 * texts instead of computing them anew, so it is empty until a first drawing. The left holds the
 * Edit view's items, the middle one progress line or message, the right the compatibility verdict
 * or font summary.
 */
#include "app/ui/status_line.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/text_fit.h"
#include "app/ui/progress.h"
#include "app/specimen/specimen_jobs.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "core/model/font.h"
#include "core/common/text.h"
#include "app/shell/font_facts.h"
#include "app/fontview/filters.h"
#include "core/interpolation/compatibility.h"

namespace quillora::ui {
namespace {

// The specimen job's or card batch's line: label, bar, counts and Cancel.
void specimen_progress_line(const Palette& p, AppState& s, const SpecimenProgressText& line) {
  small_coloured_label(line.label, p.text);
  ImGui::SameLine();
  // The row's height is kept because the bar is drawn 8 points lower: 8 + 6 + 8 makes 22, the
  // height glyph_status_line centres a progress line by. The counts and the button then return to
  // this height.
  const float base = ImGui::GetCursorPosY();
  ImGui::SetCursorPosY(base + 8);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Drawing through the draw list does not move the cursor, so this reserves the bar's 120 by 6
  // points in the layout. A fraction of 0.25 fills 30 of the 120.
  ImGui::Dummy(ImVec2(120, 6));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(at, ImVec2(at.x + 120, at.y + 6), packed(p.raised), 3);
  dl->AddRectFilled(at, ImVec2(at.x + 120 * line.fraction, at.y + 6), packed(p.accent), 3);
  ImGui::SameLine();
  ImGui::SetCursorPosY(base);
  small_coloured_label(line.text, p.text_muted);
  ImGui::SameLine();
  const std::string cancel = tr(s.lang, "Annuler", "Cancel");
  Response b = text_button(p, cancel);
  if (RecordedWidget* w = recorded_widget(b.record)) w->label = cancel + " " + line.label;
  if (b.clicked) cancel_specimen_work(s);
}

}  // namespace
namespace {

constexpr float kStatusTextSize = 11;

}  // namespace

std::string font_summary(const Font& f, size_t hidden, Lang lang, size_t not_interpolable) {
  const size_t all = glyph_count(f);
  // Guards an unsigned subtraction: with no glyphs and one hidden, 0 - 1 would wrap round to a
  // huge count.
  const size_t g = all > hidden ? all - hidden : 0;
  std::string out = counted(g, {"glyphe", "glyph"}, {"glyphes", "glyphs"}, lang) + " · " +
                    counted(master_count(f), {"master", "master"}, {"masters", "masters"}, lang) +
                    fmt::format(" · UPM {}", units_per_em(f));
  if (not_interpolable > 0) {
    const std::string_view word =
        tr(lang, not_interpolable == 1 ? "non interpolable" : "non interpolables", "not interpolable");
    out += fmt::format(" · {}{}{}", not_interpolable, kNoBreakSpace, word);
  }
  return out;
}

std::string zoom_text(float zoom, Lang lang) {
  // The figure is padded to four characters, so that in a fixed-width font the items after it stay
  // put while zooming: 0.5 gives "  50%" and 12.5 gives "1250%" in English.
  return fmt::format("{:>4.0f}{}%", double(zoom) * 100, tr(lang, kNoBreakSpace, ""));
}

// An unknown master id leaves the name empty and does not fail. The layer key is added when it
// differs from the master's id, the same test that gives the item its accent colour.
std::string master_text(const Font& f, const std::string& master_id, const std::string& layer_key, Lang lang) {
  std::string out;
  for (const Master& m : f.masters)
    if (m.id == master_id) {
      out = m.name;
      break;
    }
  std::string location;
  for (const std::string& item : master_location_text(f, master_id)) location += (location.empty() ? "" : " ") + item;
  if (!location.empty()) out += " · " + location;
  if (layer_key != master_id) out += tr(lang, " · calque ", " · layer ") + layer_key;
  return out;
}

std::string pointer_text(std::optional<Point> pointer) {
  // Padded by characters: the en dash is one character of three bytes.
  auto padded = [](std::string v) {
    // Filling to five characters keeps "y" from shifting as the pointer moves: 12 gets three
    // spaces, -1200 none, and the dash shown without a pointer four. Longer numbers are not cut.
    for (size_t n = character_count(v); n < 5; ++n) v += ' ';
    return v;
  };
  auto coordinate = [&](double v) { return padded(pointer ? std::to_string(std::lround(v)) : "\xE2\x80\x93"); };
  return "x " + coordinate(pointer ? pointer->x : 0) + " · y " + coordinate(pointer ? pointer->y : 0);
}

std::string compatible_text(size_t masters, Lang lang) {
  return fmt::format("{} {}{}masters", tr(lang, "compatible avec les", "compatible with the"), masters, kNoBreakSpace);
}

// Empty when no glyph is edited or the glyph lacks the edited layer, and an empty text is left off
// the row.
std::string glyph_counts_text(const AppState& s) {
  const auto g = edited_glyph(s);
  if (!g) return {};
  const auto& layers = doc(s).font->glyphs[*g]->layers;
  const auto it = layers.find(edited_layer_key(s));
  if (it == layers.end()) return {};
  size_t nodes = 0;
  for (const Contour& c : it->second.contours) nodes += c.nodes.size();
  return counted(it->second.contours.size(), {"contour", "contour"}, {"contours", "contours"}, s.lang) + " · " +
         counted(nodes, {"nœud", "node"}, {"nœuds", "nodes"}, s.lang);
}

std::string slow_frame_text(double peak_ms) {
  // Written as a negated comparison so that a NaN peak also gives no text; exactly 25 gives none
  // either.
  if (!(peak_ms > 25)) return {};
  return fmt::format("{}{}ms", std::lround(peak_ms), kNoBreakSpace);
}

namespace {

// The exported glyphs whose masters cannot be interpolated. The verdicts come
// from the Font view's filter memberships, which the dock's counts share;
// the count is made again only when the document, the edit generation, the
// master or the glyph and master lists change, never in every frame.
size_t not_interpolable_count(AppState& s) {
  NotInterpolableMemo& m = s.status_line.not_interpolable;
  const Font& f = *doc(s).font;
  if (m.valid && m.document == doc(s).id && m.generation == s.edit_generation && m.master == doc(s).current_master &&
      m.glyph_count == f.glyphs.size() && m.master_count == f.masters.size())
    return m.count;
  // The memberships must be brought up to date before the filter below reads them.
  refresh_filter_memberships(doc(s).font_view.memberships, f, s.edit_generation, doc(s).id, doc(s).current_master);
  const FilterContext ctx{f, doc(s).current_master, doc(s).font_view.memberships};
  const GlyphFilter filter{uint8_t(GlyphFilterKind::NotInterpolable), 0};
  size_t count = 0;
  for (size_t i = 0; i < f.glyphs.size(); ++i)
    if (f.glyphs[i]->export_ && glyph_matches_filter(ctx, i, filter)) ++count;
  m = NotInterpolableMemo{true, doc(s).id, s.edit_generation, doc(s).current_master, f.glyphs.size(), f.masters.size(), count};
  return count;
}

}  // namespace

// Without a font all texts stay empty. The right end holds a verdict on one glyph in the Edit view
// when the font has at least two masters and a glyph is open; in other cases, the Edit view
// without a glyph included, it holds the font summary.
StatusLineTexts status_line_texts(AppState& s) {
  StatusLineTexts t;
  if (!doc(s).font) return t;
  const Font& f = *doc(s).font;
  const auto glyph = edited_glyph(s);
  if (doc(s).view == View::Edit) {
    const std::string key = edited_layer_key(s);
    t.zoom = zoom_text(doc(s).editor.zoom, s.lang);
    t.master = master_text(f, doc(s).current_master, key, s.lang);
    t.master_layer = key != doc(s).current_master;
    t.pointer = pointer_text(doc(s).editor.hover_pos);
    t.counts = glyph_counts_text(s);
  }
  const bool several = f.masters.size() >= 2;
  if (several && doc(s).view == View::Edit && glyph) {
    // One glyph: checked in every frame, as cheap as the glyph is small.
    if (auto problem = check_compatibility(f, *f.glyphs[*glyph], s.lang)) {
      t.right = std::move(*problem);
      t.right_warning = true;
    } else {
      t.right = compatible_text(f.masters.size(), s.lang);
    }
    return t;
  }
  // Counted only where the summary shows it: a drag in the Edit view raises
  // the edit generation every frame, and the count reads the whole font.
  const size_t k = several ? not_interpolable_count(s) : 0;
  // A board drawing staged as a hidden glyph for this frame is not counted.
  t.right = font_summary(f, doc(s).board.staged_board ? 1 : 0, s.lang, k);
  t.right_warning = k > 0;
  return t;
}

std::string status_line_report_line(const AppState& s) {
  if (!s.status_line.shown) return {};
  const StatusLineTexts& t = *s.status_line.shown;
  const Lang l = s.lang;
  std::string out = tr(l, "ligne d'état ·", "status line ·");
  auto item = [&](std::string_view name, const std::string& text, bool marked, std::string_view mark) {
    if (text.empty()) return;
    // The format depends on the language, so it is known only at run time and fmt must be told to
    // skip its compile-time check.
    out += fmt::format(fmt::runtime(tr(l, " {} « {} »{}", " {} \u201C{}\u201D{}")), name, text, marked ? mark : "");
  };
  item("zoom", t.zoom, false, "");
  item("master", t.master, t.master_layer, " [accent]");
  item(tr(l, "pointeur", "pointer"), t.pointer, false, "");
  item(tr(l, "compte", "counts"), t.counts, false, "");
  item(tr(l, "droite", "right"), t.right, t.right_warning, tr(l, " [alerte]", " [warning]"));
  return out;
}

void glyph_status_line(AppState& s) {
  const Palette& p = s.palette;
  const StatusLineTexts texts = status_line_texts(s);
  s.status_line.shown = texts;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(18, ImGui::GetStyle().ItemSpacing.y));
  const float row_h = ImGui::GetContentRegionAvail().y;
  const float left = ImGui::GetCursorScreenPos().x;
  const float right = left + ImGui::GetContentRegionAvail().x;
  auto centred = [&](float text_h) {
    ImGui::SetCursorPosY(std::max(0.0f, (row_h - text_h) / 2));
  };
  const float text_h = text_size(monospace(kStatusTextSize), "Ag").y;
  bool first = true;
  // SameLine puts the cursor back at the row's own height, so the centring has to come after it.
  auto next_item = [&] {
    if (!first) ImGui::SameLine();
    first = false;
    centred(text_h);
  };
  // The Edit view's items: zoom, master and layer, pointer, counts.
  auto edit_item = [&](const std::string& text, Rgba colour) {
    if (text.empty()) return;
    next_item();
    small_coloured_label(text, colour);
  };
  edit_item(texts.zoom, p.text_muted);
  edit_item(texts.master, texts.master_layer ? p.accent : p.text_muted);
  edit_item(texts.pointer, p.text_muted);
  edit_item(texts.counts, p.text_muted);
  // A progress line is as high as its Cancel button.
  auto next_progress = [&] {
    if (!first) ImGui::SameLine();
    first = false;
    ImGui::SetCursorPosY(std::max(0.0f, (row_h - 22) / 2));
  };
  // One of these shows at a time, in this order: a computation hides a font being opened, which
  // hides specimen work, and the status message waits until none of them runs.
  if (s.computation) {
    next_progress();
    const Task<ComputationResult>& t = s.computation->task;
    if (progress_with_cancel(p, s.lang, t.name, t.progress->done, t.progress->total, t.started)) cancel_computation(s);
  } else if (s.opening) {
    next_progress();
    const Task<Result<Font>>& t = s.opening->task;
    // Cancelling an opening just raises a flag in the task's progress; the line stays until
    // s.opening is cleared.
    if (progress_with_cancel(p, s.lang, t.name, t.progress->done, t.progress->total, t.started))
      t.progress->cancel = true;
  } else if (const auto specimen = specimen_progress(s)) {
    next_progress();
    specimen_progress_line(p, s, *specimen);
  } else if (!s.status_text.empty()) {
    // The room left of the right end's text once the Edit view's items stand
    // on the row: the message is cut to it, so that the summary is not
    // pushed past the window's edge.
    next_item();
    const float right_text = texts.right.empty() ? 0 : text_size(monospace(kStatusTextSize), texts.right).x;
    // At least 282 points are kept for the right end, or its text and two gaps of 18 if wider.
    // With 1000 points left and a right text of 200, 236 is below 282, so the message gets 718.
    const float room = ImGui::GetContentRegionAvail().x - std::max(300.0f - 18, right_text + 2 * 18);
    const float w = std::max(room, 80.0f);
    // Turns the width into a character count: 718 / 6.82 gives 105. The least width, 80, would
    // give 11, so the floor of 12 characters applies.
    const size_t max_chars = std::max<size_t>(12, size_t(std::floor(w / 6.82f)));
    small_coloured_label(shorten_middle(s.status_text, max_chars), p.text_muted);
  }
  // A film shows no slow-frame warning.
  const bool recording = s.recorder && !s.recorder->done;
  if (const std::string slow = slow_frame_text(s.frame_peak_ms); !slow.empty() && !recording) {
    next_item();
    small_coloured_label(slow, p.warning);
  }
  if (!texts.right.empty()) {
    const float w = text_size(monospace(kStatusTextSize), texts.right).x;
    if (!first) ImGui::SameLine();
    // Aligned to the right edge less 2 points, but never moved left of the cursor, so on a crowded
    // row the text follows the other items instead of covering them.
    ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, right - w - 2),
                                     ImGui::GetCursorScreenPos().y));
    centred(text_h);
    small_coloured_label(texts.right, texts.right_warning ? p.warning : p.text_muted);
  }
  ImGui::PopStyleVar();
}

}  // namespace quillora::ui
