#include "app/ui/status_line.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/ui/progress.h"
#include "app/specimen/specimen_jobs.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "model/font.h"
#include "common/text.h"
#include "app/services/font_facts.h"

namespace quillora::ui {
namespace {

// The specimen job's or card batch's line: label, bar, counts and Cancel.
void specimen_progress_line(const Palette& p, AppState& s, const SpecimenProgressText& line) {
  small_coloured_label(line.label, p.text);
  ImGui::SameLine();
  const float base = ImGui::GetCursorPosY();
  ImGui::SetCursorPosY(base + 8);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(120, 6));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(at, ImVec2(at.x + 120, at.y + 6), packed(p.raised), 3);
  dl->AddRectFilled(at, ImVec2(at.x + 120 * line.fraction, at.y + 6), packed(p.accent), 3);
  ImGui::SameLine();
  ImGui::SetCursorPosY(base);
  small_coloured_label(line.text, p.text_muted);
  ImGui::SameLine();
  const std::string cancel = s.lang == Lang::En ? "Cancel" : "Annuler";
  Response b = text_button(p, cancel);
  if (RecordedWidget* w = recorded_widget(b.record)) w->label = cancel + " " + line.label;
  if (b.clicked) cancel_specimen_work(s);
}

}  // namespace
namespace {

constexpr float kStatusTextSize = 11;

size_t char_count(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

// Byte offset of character `k`.
size_t char_offset(std::string_view s, size_t k) {
  size_t i = 0;
  while (i < s.size() && k > 0) {
    ++i;
    while (i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80) ++i;
    --k;
  }
  return i;
}

}  // namespace

std::string shorten_middle(std::string_view text, size_t max_chars) {
  const size_t n = char_count(text);
  if (n <= max_chars) return std::string(text);
  // As many characters on each side of the ellipsis.
  const size_t h = max_chars == 0 ? 0 : (max_chars - 1) / 2;
  return std::string(text.substr(0, char_offset(text, h))) + "\xE2\x80\xA6" +
         std::string(text.substr(char_offset(text, n - h)));
}

std::string font_summary(const Font& f, size_t hidden, Lang lang) {
  const bool en = lang == Lang::En;
  const size_t all = glyph_count(f);
  const size_t g = all > hidden ? all - hidden : 0;
  return counted(g, {"glyphe", "glyph"}, {"glyphes", "glyphs"}, en) + " · " +
         counted(master_count(f), {"master", "master"}, {"masters", "masters"}, en) +
         fmt::format(" · UPM {}", units_per_em(f));
}

std::string glyph_counts_text(const AppState& s) {
  const auto g = edited_glyph(s);
  if (!g) return {};
  const auto& layers = s.font->glyphs[*g]->layers;
  const auto it = layers.find(edited_layer_key(s));
  if (it == layers.end()) return {};
  size_t nodes = 0;
  for (const Contour& c : it->second.contours) nodes += c.nodes.size();
  const bool en = s.lang == Lang::En;
  return counted(it->second.contours.size(), {"contour", "contour"}, {"contours", "contours"}, en) + " · " +
         counted(nodes, {"nœud", "node"}, {"nœuds", "nodes"}, en);
}

std::string slow_frame_text(double peak_ms) {
  if (!(peak_ms > 25)) return {};
  return fmt::format("{}{}ms", std::lround(peak_ms), kNoBreakSpace);
}

void glyph_status_line(AppState& s) {
  const Palette& p = s.palette;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(18, ImGui::GetStyle().ItemSpacing.y));
  const float row_h = ImGui::GetContentRegionAvail().y;
  const float left = ImGui::GetCursorScreenPos().x;
  const float right = left + ImGui::GetContentRegionAvail().x;
  auto centred = [&](float text_h) {
    ImGui::SetCursorPosY(std::max(0.0f, (row_h - text_h) / 2));
  };
  const float text_h = text_size(monospace(kStatusTextSize), "Ag").y;
  bool first = true;
  auto next_item = [&] {
    if (!first) ImGui::SameLine();
    first = false;
    centred(text_h);
  };
  // The edited glyph's counts, in the Edit view.
  if (s.view == View::Edit) {
    if (const auto text = glyph_counts_text(s); !text.empty()) {
      next_item();
      small_coloured_label(text, p.text_muted);
    }
  }
  // A progress line is as high as its Cancel button.
  auto next_progress = [&] {
    if (!first) ImGui::SameLine();
    first = false;
    ImGui::SetCursorPosY(std::max(0.0f, (row_h - 22) / 2));
  };
  if (s.computation) {
    next_progress();
    const Task<ComputationResult>& t = s.computation->task;
    if (progress_with_cancel(p, s.lang, t.name, t.progress->done, t.progress->total, t.started)) cancel_computation(s);
  } else if (s.opening) {
    next_progress();
    const Task<Result<Font>>& t = s.opening->task;
    if (progress_with_cancel(p, s.lang, t.name, t.progress->done, t.progress->total, t.started))
      t.progress->cancel = true;
  } else if (const auto specimen = specimen_progress(s)) {
    next_progress();
    specimen_progress_line(p, s, *specimen);
  } else if (!s.status_text.empty()) {
    const float w = std::max(ImGui::GetContentRegionAvail().x - 300, 80.0f);
    const size_t max_chars = std::max<size_t>(12, size_t(std::floor(w / 6.82f)));
    next_item();
    small_coloured_label(shorten_middle(s.status_text, max_chars), p.text_muted);
  }
  // A film shows no slow-frame warning.
  const bool recording = s.recorder && !s.recorder->done;
  if (const std::string slow = slow_frame_text(s.frame_peak_ms); !slow.empty() && !recording) {
    next_item();
    small_coloured_label(slow, p.warning);
  }
  if (s.font) {
    const std::string summary = font_summary(*s.font, 0, s.lang);
    const float w = text_size(monospace(kStatusTextSize), summary).x;
    if (!first) ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, right - w - 2),
                                     ImGui::GetCursorScreenPos().y));
    centred(text_h);
    small_coloured_label(summary, p.text_muted);
  }
  ImGui::PopStyleVar();
}

}  // namespace quillora::ui
