// The Metrics section (sidebearings, width, groups, metric keys) and the
// Kerning section (the pairs the active glyph forms with its neighbours).
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/ui/dock/lent_rows.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"
#include "app/fontview/visible.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"
#include "core/outline/metric_keys.h"

namespace quillora::ui {
namespace {

// The glyph's stored layer under the key, for writing; none when missing.
Layer* stored_layer(AppState& s, std::size_t g, const std::string& key) {
  if (!doc(s).font->glyphs[g]->layers.count(key)) return nullptr;
  return &edit_glyph(*doc(s).font, g).layers.at(key);
}

void layer_edited(AppState& s, std::size_t g) {
  mark_glyph_edited(s, g);
  touch(s);
}

// The width left for each of `n` fields after their label columns.
float field_width(int n) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float w = (ImGui::GetContentRegionAvail().x - float(n) * (kLabelColumn + spacing) - float(n - 1) * spacing) / float(n);
  return std::max(w, 40.0f);
}

// One number row: label column, then the field.
Response number_row(AppState& s, std::string_view label, double& value, float width) {
  return labelled_number_field(s.palette, label, value, 1, width);
}

void lsb_changed(AppState& s, std::size_t g, const std::string& key, double v) {
  Layer* layer = stored_layer(s, g, key);
  if (!layer) return;
  Layer copy = *layer;
  const auto box = decomposed_bounds(*doc(s).font, copy, key);
  if (!box) return;
  const double dx = v - box->x_min;
  transform_layer(copy, Affine{1, 0, 0, 1, dx, 0});
  copy.width += dx;
  *stored_layer(s, g, key) = std::move(copy);
  layer_edited(s, g);
}

void rsb_changed(AppState& s, std::size_t g, const std::string& key, double v) {
  Layer* layer = stored_layer(s, g, key);
  if (!layer) return;
  const auto box = decomposed_bounds(*doc(s).font, *layer, key);
  if (!box) return;
  layer->width = box->x_max + v;
  layer_edited(s, g);
}

struct KeyField {
  StatedKey Layer::*member;
  const char* word;     // the word of the key check (French, as the check names the side)
  const char* english;  // the field's name in an English run
  const char* examples;  // shown on hover: the field itself hints only "=…"
};

void metric_keys_row(AppState& s, std::size_t g, const std::string& key, const std::vector<MetricKeyMismatch>& mismatches) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  const std::string label = tr(l, "Clés", "Keys");
  const int label_index = form_row(p, label, kLabelColumn);
  const KeyField fields[] = {{&Layer::lsb_key, "gauche", "left", "=H \xC2\xB7 =auto"},
                             {&Layer::rsb_key, "droite", "right", "=|H"},
                             {&Layer::width_key, "chasse", "width", "=H+10"}};
  const Glyph& glyph = *doc(s).font->glyphs[g];
  const auto it = glyph.layers.find(key);
  if (it == glyph.layers.end()) return;
  const Layer stored = it->second;
  bool first = true;
  for (const KeyField& f : fields) {
    if (!first) ImGui::SameLine();
    first = false;
    const bool mismatch = std::any_of(mismatches.begin(), mismatches.end(), [&](const MetricKeyMismatch& m) {
      return m.glyph == glyph.name && m.side == f.word;
    });
    std::string text = (stored.*f.member).value_or("");
    // An empty field shows "=…", which no key reads as, so that a hint is
    // never taken for a key; the examples come on hover.
    Response r = text_field(p, std::string("key-") + f.word, label + " " + tr(l, f.word, f.english), text,
                            "=\xE2\x80\xA6", proportional(kBodyTextSize), 52, mismatch ? p.warning : p.text_strong);
    if (!mismatch && text.empty())
      r = with_hover_text(r, std::string(tr(l, "Par exemple\xC2\xA0: ", "For example: ")) + f.examples);
    if (RecordedWidget* w = recorded_widget(r.record)) w->labelled_by = label_index;
    if (r.changed) {
      // The step comes with the first change, so a click in and out keeps the
      // redo list and the modified flag.
      record_field_undo(s, r.id, r, g, key, tr(l, "Clé de métrique", "Metric key"));
      const std::string trimmed(trim_white_space(text));
      if (Layer* layer = stored_layer(s, g, key)) {
        if (trimmed.empty()) (layer->*f.member).reset();
        else layer->*f.member = trimmed;
        layer_edited(s, g);
      }
    }
    release_field_undo(s, r);
    if (mismatch && r.hovered)
      ImGui::SetTooltip("%s",
                        tr(l, "La valeur ne suit pas la clé\xC2\xA0: Glyphe \xE2\x80\xBA Mettre à jour les métriques.",
                           "The value does not follow the key: Glyph \xE2\x80\xBA Update metrics."));
  }
}

}  // namespace

std::optional<quillora::Rect> KeptLayerBounds::of(const Font& font, const Layer& layer, const std::string& key) {
  if (layer.ink) {
    entries_.clear();
    measured_ = layer.contours.size();
    return decomposed_bounds(font, layer, key);
  }
  // The outline is the contours' paths one after the other, then the
  // components': its bounds are the union of theirs, in the same order, so
  // the same numbers to the last bit.
  std::optional<quillora::Rect> box;
  auto add = [&box](const std::optional<quillora::Rect>& r) {
    if (!r) return;
    if (!box) {
      box = r;
      return;
    }
    box->x_min = std::min(box->x_min, r->x_min);
    box->y_min = std::min(box->y_min, r->y_min);
    box->x_max = std::max(box->x_max, r->x_max);
    box->y_max = std::max(box->y_max, r->y_max);
  };
  entries_.resize(layer.contours.size());
  measured_ = 0;
  for (std::size_t i = 0; i < layer.contours.size(); ++i) {
    const Contour& ct = layer.contours[i];
    std::optional<Entry>& e = entries_[i];
    if (!e || !(e->contour == ct)) {
      e = Entry{ct, path_bounds(contour_path(ct))};
      ++measured_;
    }
    add(e->box);
  }
  if (!layer.components.empty()) {
    Layer parts;
    parts.components = layer.components;
    add(decomposed_bounds(font, parts, key));
  }
  return box;
}

void metrics_rows(AppState& s, std::size_t g, const Layer& shown, const std::string& key) {
  const Lang l = s.lang;
  const auto bounds = s.side_panel.layer_bounds.of(*doc(s).font, shown, key);
  const float w2 = field_width(2);
  if (bounds) {
    double lsb = std::round(bounds->x_min);
    Response r = number_row(s, tr(l, "Gauche", "Left"), lsb, w2);
    record_field_undo(s, r.id, r, g, key, tr(l, "Approche gauche", "Left sidebearing"));
    if (r.changed) lsb_changed(s, g, key, lsb);
    release_field_undo(s, r);
    ImGui::SameLine();
  }
  double width = shown.width;
  Response r = number_row(s, tr(l, "Chasse", "Width"), width, w2);
  record_field_undo(s, r.id, r, g, key, tr(l, "Chasse", "Width"));
  if (r.changed)
    if (Layer* layer = stored_layer(s, g, key)) {
      layer->width = std::round(std::max(width, 0.0));
      layer_edited(s, g);
    }
  release_field_undo(s, r);
  if (bounds) {
    double rsb = std::round(shown.width - bounds->x_max);
    Response rr = number_row(s, tr(l, "Droite", "Right"), rsb, w2);
    record_field_undo(s, rr.id, rr, g, key, tr(l, "Approche droite", "Right sidebearing"));
    if (rr.changed) rsb_changed(s, g, key, rsb);
    release_field_undo(s, rr);
  }
  kerning_groups_row(s, g);
  metric_keys_row(s, g, key, evaluate_metric_keys(*doc(s).font, key, doc(s).font->glyphs[g]->name));
}

void kerning_groups_row(AppState& s, std::size_t g) {
  const Lang l = s.lang;
  SidePanelState& sp = s.side_panel;
  const std::string label = tr(l, "Groupes", "Groups");
  form_row(s.palette, label, kLabelColumn);
  const ImGuiStyle& st = ImGui::GetStyle();
  const float w = std::max(64.0f, (ImGui::GetContentRegionAvail().x - 2 * st.ItemSpacing.x - 4 * st.FramePadding.x) / 2);
  group_field(s, g, kKern2Prefix, sp.left_group_text, label + " " + tr(l, "gauche", "left"), tr(l, "gauche", "left"), w,
              true);
  ImGui::SameLine();
  group_field(s, g, kKern1Prefix, sp.right_group_text, label + " " + tr(l, "droit", "right"), tr(l, "droit", "right"), w,
              true);
}

namespace {

Master* master_for_writing(Font& font, std::string_view id) {
  for (Master& m : font.masters)
    if (m.id == id) return &m;
  return nullptr;
}

// Where a change of the pair's value goes: the glyph pair when the master
// holds it as an exception, else the pair of the glyphs' groups (or names).
std::pair<std::string, std::string> pair_target(const Font& font, const Master& m, const std::string& left,
                                                const std::string& right) {
  if (const auto a = m.kerning.find(left); a != m.kerning.end() && a->second.count(right)) return {left, right};
  return {kerning_group_of(font, left, kKern1Prefix).value_or(left),
          kerning_group_of(font, right, kKern2Prefix).value_or(right)};
}

void pair_row(AppState& s, std::size_t index, const std::string& left, const std::string& right,
              const std::string& master_id, bool enabled) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  SidePanelState& sp = s.side_panel;
  const std::string text = left + kDot + right;
  {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(70, 22));
    const FontId font = proportional(11);
    const Point2 ts = text_size(font, text);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(at, ImVec2(at.x + 70, at.y + 22), true);
    paint_text(dl, font, {at.x, at.y + (22 - ts.y) / 2}, p.text, text);
    dl->PopClipRect();
    ImGui::SameLine();
  }
  const std::string id = fmt::format("pair{}", index);
  const uint32_t field = ImGui::GetID(("##" + id).c_str());
  const bool in_gesture = sp.pair_gesture && sp.pair_gesture->field == field;
  double value = in_gesture ? sp.pair_gesture->value : pair_kerning(*doc(s).font, master_id, left, right);
  ImGui::BeginDisabled(!enabled);
  Response r = number_field(id, tr(l, "Crénage ", "Kerning ") + text, value, -1);
  ImGui::EndDisabled();
  if (r.changed && enabled) {
    Master* m = master_for_writing(*doc(s).font, master_id);
    if (m && !in_gesture) {
      record_font_undo_labelled(s, tr(l, "Crénage ", "Kerning ") + left + right);
      sp.undo_field = field;
      const auto [first, second] = pair_target(*doc(s).font, *m, left, right);
      sp.pair_gesture = PairGesture{field, master_id, first, second, 0};
      m = master_for_writing(*doc(s).font, master_id);
    }
    if (m && sp.pair_gesture) {
      sp.pair_gesture->value = std::round(value);
      // An explicit entry while the gesture lasts, even at 0: the gesture's
      // keys keep their meaning until it ends.
      m->kerning[sp.pair_gesture->first][sp.pair_gesture->second] = sp.pair_gesture->value;
      mark_font_edited(s);
      touch(s);
    }
  }
  if (sp.pair_gesture && sp.pair_gesture->field == field && !r.active) {
    const PairGesture ended = *sp.pair_gesture;
    sp.pair_gesture.reset();
    if (sp.undo_field == field) sp.undo_field.reset();
    if (ended.value == 0) {
      set_kerning_pair(*doc(s).font, ended.master, ended.first, ended.second, 0);
      mark_font_edited(s);
      touch(s);
    }
  }
}

}  // namespace

void kerning_pairs_section(AppState& s, std::size_t g, const std::string& key) {
  const Lang l = s.lang;
  const std::string& name = doc(s).font->glyphs[g]->name;
  const auto& tabs = doc(s).editor.tabs;
  const std::size_t at = doc(s).editor.active_tab;
  // On an intermediate layer the rows show the current master's kerning and
  // cannot be changed: kerning belongs to masters.
  const bool master_layer = master_by_id(*doc(s).font, key) != nullptr;
  const std::string master_id = master_layer ? key : doc(s).current_master;
  std::size_t rows = 0;
  if (at > 0 && at < tabs.size() && glyph_index(*doc(s).font, tabs[at - 1])) pair_row(s, rows++, tabs[at - 1], name, master_id, master_layer);
  if (at + 1 < tabs.size() && glyph_index(*doc(s).font, tabs[at + 1])) pair_row(s, rows++, name, tabs[at + 1], master_id, master_layer);
  if (!master_layer) note_paragraph(s.palette, tr(l, "Le crénage se règle dans un master.", "Kerning is set in a master."));
  if (rows > 0)
    note_paragraph(s.palette, tr(l, "Outil Texte\xC2\xA0: Alt+flèches crènent la paire au curseur.",
                                 "Text tool: Alt+arrows kern the pair at the caret."));
  else
    note_paragraph(s.palette, tr(l, "Placez le glyphe entre d\xE2\x80\x99" "autres (outil Texte) pour créner ses paires.",
                                 "Put the glyph between others (Text tool) to kern its pairs."));
}

}  // namespace quillora::ui
