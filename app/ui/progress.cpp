/*
 * Formats a long job's progress as text and draws it with ImGui beside a title and a Cancel
 * button. The caller passes the counts and the start time every frame; nothing is stored here. The
 * drawing function turns them into text through format_progress, then branches on the total: a
 * known one gives a bar and the text in a steady column, zero gives a turning arc. Cancelling is
 * only reported through the return value, so the caller has to stop the job.
 */
#include "app/ui/progress.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/lang_text.h"
#include "app/ui/widgets.h"
#include "core/common/text.h"

namespace quillora::ui {
namespace {

constexpr const char* kProgressNbsp = "\xC2\xA0";
constexpr float kRowHeight = 22;  // the height of interactive widgets

// Seconds take two digits after a minute count: 187 gives 3 min 07 s, while 59 stays 59 s and 60
// becomes 1 min 00 s.
std::string remaining_text(uint64_t seconds) {
  if (seconds <= 59) return fmt::format("{}{}s", seconds, kProgressNbsp);
  return fmt::format("{}{}min {:02}{}s", seconds / 60, kProgressNbsp, seconds % 60, kProgressNbsp);
}

std::string separator(Lang lang) { return tr(lang, "\xC2\xA0:", ":"); }

}  // namespace

std::string format_progress(Lang lang, uint64_t done, uint64_t total, double elapsed) {
  if (total == 0) return "\xE2\x80\xA6";
  // A count past the total is cut to it, which also keeps the unsigned total - shown below from
  // wrapping.
  const uint64_t shown = std::min(done, total);
  const float fraction = float(std::min(1.0, double(shown) / double(total)));
  // Rounded down, so 299 of 300 reads 99 rather than 100.
  const auto percent = uint64_t(std::floor(fraction * 100.0f));
  std::string t = fmt::format("{}{}% · {} / {}", percent, tr(lang, kProgressNbsp, ""), grouped_count(shown, lang),
                              grouped_count(total, lang));
  // The pace so far is carried on: 126 of 300 in 63 s leaves 174 × 63 / 126 = 87 s, shown as 1 min
  // 27 s. A zero count is kept out because it would divide by zero.
  if (elapsed > 5 && shown > 0 && shown < total) {
    const double r = std::round(double(total - shown) * elapsed / double(shown));
    t += fmt::format(" · {} {}", tr(lang, "reste", "left"), remaining_text(uint64_t(std::max(1.0, r))));
  }
  return t;
}

std::string format_progress(Lang lang, uint64_t done, uint64_t total, std::chrono::steady_clock::time_point started) {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return format_progress(lang, done, total, std::max(0.0, elapsed));
}

void progress_bar_line(const Palette& p, Lang lang, const std::string& text) {
  // Measuring a long sample keeps the column steady while digits change, so that the button after
  // it does not shift; a text wider than the sample widens the column.
  const std::string sample = fmt::format("100{}% · 9999 / 9999 · {} 99{}min 59{}s", tr(lang, kProgressNbsp, ""),
                                         tr(lang, "reste", "left"), kProgressNbsp, kProgressNbsp);
  const float width =
      std::ceil(std::max(text_size(monospace(11), sample).x, text_size(monospace(11), text).x));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Painting through the draw list takes no layout space, so Dummy reserves it; the position is
  // read first because Dummy moves the cursor.
  ImGui::Dummy(ImVec2(width, kRowHeight));
  const float h = text_size(monospace(11), text).y;
  paint_text(ImGui::GetWindowDrawList(), monospace(11), {at.x, at.y + (kRowHeight - h) / 2}, p.text_muted, text);
}

bool progress_with_cancel(const Palette& p, Lang lang, const std::string& title, uint64_t done, uint64_t total,
                          std::chrono::steady_clock::time_point started) {
  const std::string text = format_progress(lang, done, total, started);
  // Every part is centred on the 22-point height of the Cancel button.
  const float base = ImGui::GetCursorPosY();
  auto centred = [&](float h) { ImGui::SetCursorPosY(base + std::max(0.0f, (kRowHeight - h) / 2)); };
  const float text_h = text_size(monospace(11), "Ag").y;
  centred(text_h);
  if (total > 0) {
    Response r = small_coloured_label(title, p.text);
    if (RecordedWidget* w = recorded_widget(r.record)) w->label = title + separator(lang) + " " + text;
    ImGui::SameLine();
    centred(6);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(120, 6));
    const float fraction = float(std::min(1.0, double(std::min(done, total)) / double(total)));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(at, ImVec2(at.x + 120, at.y + 6), packed(p.raised), 3);
    dl->AddRectFilled(at, ImVec2(at.x + 120 * fraction, at.y + 6), packed(p.accent), 3);
    ImGui::SameLine();
    ImGui::SetCursorPosY(base);
    progress_bar_line(p, lang, text);
  } else {
    small_coloured_label(title + "\xE2\x80\xA6", p.text);
    ImGui::SameLine();
    centred(12);
    // A spinner: an arc turning with the clock.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(12, 12));
    const float t = float(ImGui::GetTime()) * 6.0f;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The arc spans 4.2 radians, about two thirds of a circle, and t grows by 6 radians a second,
    // nearly one turn.
    dl->PathArcTo(ImVec2(at.x + 6, at.y + 6), 5, t, t + 4.2f, 16);
    dl->PathStroke(packed(p.accent), 0, 2);
  }
  ImGui::SameLine();
  ImGui::SetCursorPosY(base);
  // No frame padding: texts later on this line keep their own height.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, 0));
  const std::string cancel = tr(lang, "Annuler", "Cancel");
  Response b = text_button(p, cancel);
  ImGui::PopStyleVar();
  if (RecordedWidget* w = recorded_widget(b.record)) w->label = cancel + " " + title;
  return b.clicked;
}

}  // namespace quillora::ui
