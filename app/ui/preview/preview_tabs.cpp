#include "app/ui/preview/preview_tabs.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/services/export_run.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/preview/preview_bar.h"
#include "app/ui/preview/sample_editor.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "core/preview/script_sample.h"

namespace quillora::ui {
namespace {

// The standard panel frame: 10 px inside left and right, 8 px top and bottom.
void panel_frame(const char* id, const std::function<void()>& body) {
  // The padding is read when the child window begins, so it is popped before the body runs;
  // otherwise popups and tooltips opened inside would inherit it. A child without a border ignores
  // its padding unless AlwaysUseWindowPadding is set.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 8));
  ImGui::BeginChild(id, ImGui::GetContentRegionAvail(), false,
                    ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar();
  body();
  // EndChild has to follow BeginChild whatever that returned. A body that leaves early only
  // returns from its own function, so the pair stays balanced.
  ImGui::EndChild();
}

// Reads the rectangle, id and hover state of the last submitted item, so call it right after the
// widget it describes, before anything else is submitted.
void record_item(WidgetRole role, std::string label) {
  RecordedWidget w;
  w.role = role;
  w.label = std::move(label);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  w.rect = {{a.x, a.y}, {b.x, b.y}};
  w.id = ImGui::GetItemID();
  w.hovered = ImGui::IsItemHovered();
  record_widget(std::move(w));
}

// Measures with the font and size current at the call, so it must run under the same font as the
// field for the breaks to fall where the drawn lines end.
std::vector<std::size_t> wrap_sample(std::string_view text, float width) {
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  return sample_editor_layouter(text, width, [&](std::string_view piece) {
    return font->CalcTextSizeA(size, FLT_MAX, 0, piece.data(), piece.data() + piece.size()).x;
  });
}

// Each frame of an edit: the soft breaks the edit left are taken out of the
// edited text, and the text is wrapped again in place (its length unchanged,
// so the cursor and the selection stay where they are).
int sample_field_callback(ImGuiInputTextCallbackData* data) {
  SampleFieldState& f = *static_cast<SampleFieldState*>(data->UserData);
  const std::string_view now(data->Buf, std::size_t(data->BufTextLen));
  // The callback runs on every frame the field is active; this returns early unless the user typed
  // or the width changed.
  if (now == f.shown && !f.rewrap) return 0;
  // When only the width changed, the old breaks still match the buffer. After an edit they are
  // carried over by comparing the old shown text with the new one, so this must come before
  // f.shown is replaced.
  const auto kept = now == f.shown ? f.soft : soft_breaks_after_edit(f.shown, now, f.soft);
  std::string text = without_soft_breaks(std::string(now), kept);
  // Compares plain texts, so a mere rewrap moves breaks without counting as a change by the user.
  f.edited = f.edited || text != f.text;
  f.text = std::move(text);
  f.soft = wrap_sample(f.text, f.width);
  f.shown = with_soft_breaks(f.text, f.soft);
  f.rewrap = false;
  if (f.shown != now) {
    // Only the bytes are replaced and BufTextLen is left alone, which relies on the shown form
    // being as long as the text it came from. BufDirty makes the toolkit take up the new content.
    std::memcpy(data->Buf, f.shown.data(), f.shown.size());
    data->BufDirty = true;
  }
  return 0;
}

// A copy from the field gives the text, not the shown form: the clipboard
// is given the selection with its soft breaks spaces again. While the field
// is drawn the toolkit's clipboard data is the field's state, which holds
// the functions and data it stands in for.
void set_clipboard_as_text(void* user_data, const char* copied) {
  const SampleFieldState& f = *static_cast<const SampleFieldState*>(user_data);
  std::size_t from = 0;
  if (const ImGuiInputTextState* st = ImGui::GetInputTextState(f.field_id)) {
    // The selection's start in characters, as a byte offset of the shown text.
    const int start = st->HasSelection() ? std::min(st->Stb.select_start, st->Stb.select_end) : 0;
    // Steps over one UTF-8 character per turn by skipping continuation bytes (10xxxxxx). For "é a"
    // with the selection starting at character 2, the offset goes from 0 to 2, past the two bytes
    // of "é", then to 3.
    for (int n = 0; n < start && from < f.shown.size(); ++n) {
      ++from;
      while (from < f.shown.size() && (uint8_t(f.shown[from]) & 0xC0) == 0x80) ++from;
    }
  }
  f.set_clipboard(f.clipboard_data, shown_piece_as_text(copied, from, f.soft).c_str());
}

const char* get_clipboard_through(void* user_data) {
  const SampleFieldState& f = *static_cast<const SampleFieldState*>(user_data);
  return f.get_clipboard(f.clipboard_data);
}

// A multi-line field whose lines wrap at its width, its state in `f`. True
// when the user changed the text.
bool wrapping_text_field(SampleFieldState& f, const char* id, std::string& text, float height) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // Room for the scroll bar is always set aside, so the wrapping does not shift when it appears.
  // With 300 available, a padding of 4 and a bar of 14, lines wrap at 278.
  const float width = std::max(ImGui::GetContentRegionAvail().x - 2 * style.FramePadding.x - style.ScrollbarSize, 1.0f);
  const bool active = ImGui::GetActiveID() == ImGui::GetID(id);
  // While the field is inactive, text changed elsewhere, such as by the buttons under it, or a new
  // width lays it out again; otherwise nothing is measured.
  if (!active && (text != f.text || width != f.width)) {
    f.text = text;
    f.width = width;
    f.soft = wrap_sample(f.text, width);
    f.shown = f.buffer = with_soft_breaks(f.text, f.soft);
  } else if (active && width != f.width) {
    // An active field is edited in the toolkit's own copy, so changing f.buffer here would have no
    // effect. The flag leaves the rewrap to the callback.
    f.width = width;
    f.rewrap = true;
  }
  f.edited = false;
  ImGuiIO& io = ImGui::GetIO();
  f.set_clipboard = io.SetClipboardTextFn;
  f.get_clipboard = io.GetClipboardTextFn;
  f.clipboard_data = io.ClipboardUserData;
  f.field_id = ImGui::GetID(id);
  if (f.set_clipboard) {
    io.SetClipboardTextFn = set_clipboard_as_text;
    if (f.get_clipboard) io.GetClipboardTextFn = get_clipboard_through;
    io.ClipboardUserData = &f;
  }
  ImGui::InputTextMultiline(id, &f.buffer, ImVec2(-FLT_MIN, height), ImGuiInputTextFlags_CallbackAlways,
                            sample_field_callback, &f);
  // Put back right after the field, so that other widgets copy and paste through the original
  // functions with their own data.
  io.SetClipboardTextFn = f.set_clipboard;
  io.GetClipboardTextFn = f.get_clipboard;
  io.ClipboardUserData = f.clipboard_data;
  if (!f.edited) return false;
  text = f.text;
  return true;
}

void test_sentences_editor(AppState& s) {
  const bool editing_sample = !s.preview_text_override;
  // Refers into the override when there is one. The actions below may reset it, so this reference
  // must not be used after them.
  std::string& text = editing_sample ? s.settings.sample : *s.preview_text_override;
  const float height = 7 * 17.5f + 2 * ImGui::GetStyle().FramePadding.y;
  // The field is the left operand so that it is drawn in either case; only an edit of the stored
  // sample is written to the settings.
  if (wrapping_text_field(s.preview_sample_field, "##preview-sample", text, height) && editing_sample) save_settings(s.settings);
  record_item(WidgetRole::TextField, tr(s.lang, "Texte de l’aperçu", "Preview text"));
  ImGui::Dummy(ImVec2(0, 4));
  note_paragraph(s.palette, tr(s.lang, "Phrases d’essai\u00a0: l’histoire de la typographie",
                               "Test sentences: the history of typography"));
  ImGui::SetNextItemWidth(-FLT_MIN);
  const char* closed = tr(s.lang, "ajouter une phrase…", "add a sentence…");
  if (ImGui::BeginCombo("##preview-add-sentence", closed)) {
    for (const TestSentence& row : kTestSentences) {
      const std::string title(row.label.in(s.lang));
      if (ImGui::Selectable(title.c_str(), false)) {
        // Dropping the override makes the stored sample the shown text again, so the added
        // sentence is visible at once.
        s.preview_text_override.reset();
        s.settings.sample = sample_with_sentence(s.settings.sample, row.sentence.in(s.lang));
        save_settings(s.settings);
      }
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(row.sentence.in(s.lang)).c_str());
    }
    ImGui::EndCombo();
  }
  record_item(WidgetRole::Button, closed);
  if (text_button(s.palette, tr(s.lang, "Toutes les phrases", "All sentences")).clicked) {
    s.preview_text_override.reset();
    s.settings.sample = all_test_sentences(s.lang);
    save_settings(s.settings);
  }
  ImGui::SameLine();
  if (text_button(s.palette, tr(s.lang, "Pangramme", "Pangram")).clicked) {
    const std::string pangram = default_sample(s.lang);
    std::optional<std::string> replacement;
    // With a font loaded, a fallback sample may take the pangram's place. It goes into the
    // override, so the user's stored sample is neither changed nor saved.
    if (doc(s).font) replacement = script_sample_fallback(pangram, *doc(s).font);
    if (replacement) {
      s.preview_text_override = std::move(*replacement);
    } else {
      s.preview_text_override.reset();
      s.settings.sample = pangram;
      save_settings(s.settings);
    }
  }
}

// Buttons in rows that wrap at the panel's width.
void wrapped_choice(AppState& s, const std::string& text, bool selected, bool first, const std::function<void()>& on_click) {
  // An estimate of the button's width, needed before it is drawn to decide whether it still fits
  // on the row.
  const float w = text_size(proportional(kButtonTextSize), text).x + 2 * ImGui::GetStyle().FramePadding.x + 12;
  if (!first) {
    ImGui::SameLine();
    if (ImGui::GetContentRegionAvail().x < w) ImGui::NewLine();
  }
  if (choice_button(s.palette, text, selected).clicked) on_click();
}

}  // namespace

void preview_text_tab(AppState& s, const Palette&) { panel_frame("preview-text-tab", [&] { test_sentences_editor(s); }); }

void preview_axes_features_tab(AppState& s, const Palette& p) {
  panel_frame("preview-axes-tab", [&] {
    if (!doc(s).preview.preview_font) {
      muted_label(p, tr(s.lang, "Disponible après la compilation.", "Available after the build."));
      return;
    }
    // Copies: the sliders below must not hold on to the build result.
    const std::vector<AxisRange> axes = doc(s).preview.preview_font->axis_ranges;
    const std::vector<std::string> tags = doc(s).preview.preview_font->feature_tags;
    if (!axes.empty()) {
      section_heading(p, tr(s.lang, "Axes de variation", "Variation axes"));
      for (const AxisRange& axis : axes) {
        auto entry = std::find_if(doc(s).preview.axis_values.begin(), doc(s).preview.axis_values.end(),
                                  [&](const auto& e) { return e.first == axis.tag; });
        // An axis without a stored value gets no slider, as the slider edits the stored entry in
        // place.
        if (entry == doc(s).preview.axis_values.end()) continue;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // Reserves a fixed 40 by 22 cell so that the sliders line up, then paints the tag over it,
        // centred vertically: a text 12 high starts 5 below the top.
        ImGui::Dummy(ImVec2(40, 22));
        const Point2 ts = text_size(monospace(11), axis.tag);
        paint_text(ImGui::GetWindowDrawList(), monospace(11), {at.x, at.y + (22 - ts.y) / 2}, p.text_muted, axis.tag, ts);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(-FLT_MIN);
        ImGui::SliderFloat(("##axis-" + axis.tag).c_str(), &entry->second, axis.minimum, axis.maximum);
        record_item(WidgetRole::TextField, axis.tag);
      }
    } else {
      note_paragraph(p,
                     tr(s.lang, "Fonte statique\u00a0: aucun axe de variation. Les axes se créent dans Infos de fonte.",
                        "Static font: no variation axis. Axes are created in Font info."));
    }
    if (!tags.empty()) {
      section_heading(p, tr(s.lang, "Fonctionnalités OpenType", "OpenType features"));
      auto& features = doc(s).preview.features;
      for (size_t i = 0; i < tags.size(); ++i) {
        const std::string& tag = tags[i];
        auto it = std::find_if(features.begin(), features.end(), [&](const auto& f) { return f.first == tag; });
        // A feature with no entry counts as on. The first click on such a tag therefore stores it
        // as false, and later clicks flip the stored value.
        const bool on = it == features.end() || it->second;
        wrapped_choice(s, tag, on, i == 0, [&] {
          // Adding an entry can move the list's storage and invalidate `it`, which is why the
          // search is repeated for each tag.
          if (it == features.end()) features.emplace_back(tag, !on);
          else it->second = !on;
        });
      }
    }
  });
}

void preview_build_tab(AppState& s, const Palette& p) {
  panel_frame("preview-build-tab", [&] {
    const PreviewState& b = doc(s).preview;
    // The order sets the priority: a running build hides an earlier error, and an error hides the
    // summary of a font still held. With none of the three, only the note and the button show.
    if (b.building()) {
      busy_spinner(s);
      ImGui::SameLine();
      muted_label(p, tr(s.lang, "Compilation en cours…", "Compiling…"));
    } else if (b.build_error) {
      coloured_label(proportional(kBodyTextSize), p.error,
                     tr(s.lang, "Échec de la compilation\u00a0:", "Build failed:"));
      coloured_label(proportional(11.5f), p.error, *b.build_error);
    } else if (b.preview_font) {
      muted_label(p, preview_build_summary(s));
    }
    ImGui::Dummy(ImVec2(0, 4));
    note_paragraph(p, tr(s.lang,
                         "Le crénage (kern) et le placement des signes (mark, mkmk) sont générés à la compilation à "
                         "partir des paires de crénage et des ancres. La fonte est recompilée à chaque modification.",
                         "Kerning (kern) and mark positioning (mark, mkmk) are generated at build time from the "
                         "kerning pairs and the anchors. The font is rebuilt after every change."));
    ImGui::Dummy(ImVec2(0, 4));
    if (with_hover_text(text_button(p, tr(s.lang, "Exporter…", "Export…")), "Ctrl+E").clicked) open_export_window(s);
  });
}

}  // namespace quillora::ui
