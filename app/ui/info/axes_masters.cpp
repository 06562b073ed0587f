// The MASTERS & AXES tab: the variation axes with their maps, the masters
// with their positions and metrics, and the vertical-metrics report.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/dock/lent_rows.h"
#include "app/commands/commands.h"
#include "app/shell/saving.h"
#include "app/ui/info/font_info.h"
#include "app/ui/info/info_texts.h"
#include "app/ui/info/sections.h"
#include "app/ui/side_panel/sections.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "platform/file_dialog.h"
#include "core/common/text.h"

namespace quillora::ui {
namespace {

// Draws the axes, masters and vertical metrics of the active document's font anew on each frame,
// and writes edits back through field_edit or recorded_font_edit. Axis tags and mappings are typed
// freely, so their unfinished text waits in s.font_info, keyed by axis index, until the field
// loses focus. An index means nothing in another document or after an axis is deleted, so the text
// is thrown away in both cases, here and in axes_section. Deletions are noted inside the loops and
// carried out after them. The vertical-metrics section and the short summary share one cached
// report and the same apply button.
void drop_typed_texts_of_other_documents(AppState& s) {
  FontInfoState& fi = s.font_info;
  if (fi.typed_document == doc(s).id) return;
  fi.typed_document = doc(s).id;
  fi.typed_tags.clear();
  fi.typed_maps.clear();
}

// Draws one axis on one line. A click on the cross is only noted in deletion, because axes_section
// is still looping over the axes and draws the mapping row of this same axis next.
void axis_row(AppState& s, size_t i, std::optional<size_t>& deletion) {
  const Lang l = s.lang;
  const Palette& p = s.palette;
  FontInfoState& fi = s.font_info;
  const Axis& axis = doc(s).font->axes[i];
  // The tag: typed freely, committed when the field lets the focus go.
  std::string tag = fi.typed_tags.count(i) ? fi.typed_tags[i] : axis.tag;
  const Response tr_ = text_field(p, "tag", tr(l, "Étiquette de l’axe", "Axis tag"), tag, "", monospace(11), 44);
  // The local tag is rebuilt on each call, so typed text has to be stored to survive the frame.
  // The font keeps its old tag meanwhile.
  if (tr_.changed) fi.typed_tags[i] = tag;
  // Passing through the field without typing leaves no stored entry, so nothing is checked or
  // recorded.
  if (tr_.lost_focus && fi.typed_tags.count(i)) {
    const std::string typed = fi.typed_tags[i];
    // Erased before the verdict: whether the tag is refused or accepted, the field goes back to
    // showing the font's own tag. The copy taken above is needed because erasing destroys the
    // stored string.
    fi.typed_tags.erase(i);
    // Typing a tag and then restoring it ends here, without a check or an undo step.
    if (typed != axis.tag) {
      if (auto refusal = axis_tag_refusal(*doc(s).font, i, typed, l)) s.status_text = *refusal;
      else recorded_font_edit(s, [&](Font& f) { rename_axis_tag(f, i, typed); });
    }
  }
  ImGui::SameLine(0, 6);
  std::string name = axis.name;
  const Response nr = text_field(p, "name", tr(l, "Nom de l’axe", "Axis name"), name, "", proportional(kBodyTextSize), 110);
  // The lambda holds name and i by reference, so it has to be run before this call returns, not
  // kept for later.
  field_edit(s, nr, [&](Font& f) { f.axes[i].name = name; });
  // Pointers to members let one loop serve the three bounds. The prefixes end in a space and are
  // joined to %g, so a minimum of 100 reads as "min 100".
  struct Bound {
    double Axis::*field;
    const char* prefix_fr;
    const char* prefix_en;
    const char* fr;
    const char* en;
  };
  const Bound bounds[] = {{&Axis::min, "min ", "min ", "Minimum de l’axe", "Axis minimum"},
                          {&Axis::default_, "défaut ", "default ", "Défaut de l’axe", "Axis default"},
                          {&Axis::max, "max ", "max ", "Maximum de l’axe", "Axis maximum"}};
  for (const Bound& b : bounds) {
    ImGui::SameLine(0, 6);
    // Read from the font on each turn, because an edit to one bound clamps the whole axis and can
    // move the bounds drawn after it.
    double value = doc(s).font->axes[i].*(b.field);
    NumberStyle style{1, std::nullopt, std::nullopt, std::string(tr(l, b.prefix_fr, b.prefix_en)) + "%g"};
    // The French text is the widget id in both languages, so switching the language does not give
    // the field a new identity.
    const Response r = number_field(b.fr, tr(l, b.fr, b.en), value, 100, style);
    field_edit(s, r, [&](Font& f) {
      f.axes[i].*(b.field) = value;
      // The field is given no limits of its own. The bounds depend on one another, so the axis is
      // clamped as a whole inside the same recorded edit.
      clamp_axis_bounds(f.axes[i]);
    });
  }
  ImGui::SameLine(0, 6);
  const Response del =
      describe_response(text_button(p, "\xC3\x97"), std::nullopt,
                        std::string(tr(l, "Supprimer l’axe", "Delete the axis")) + " " + doc(s).font->axes[i].tag);
  if (del.clicked) deletion = i;
}

void axis_map_row(AppState& s, size_t i) {
  const Lang l = s.lang;
  const Palette& p = s.palette;
  FontInfoState& fi = s.font_info;
  ImGui::Dummy(ImVec2(50, 1));
  ImGui::SameLine(0, 0);
  small_coloured_label(tr(l, "correspondance", "mapping"), p.text_muted);
  ImGui::SameLine(0, 6);
  // Unfinished text wins over the font's map; otherwise a half-typed pair would be replaced by the
  // stored map on the next frame.
  std::string text = fi.typed_maps.count(i) ? fi.typed_maps[i] : axis_map_text(doc(s).font->axes[i].map);
  const Response r = with_tooltip(
      text_field(p, "map", tr(l, "Correspondance de l’axe", "Axis mapping"), text,
                 tr(l, "utilisateur:dessin … (vide = identité)", "user:design … (empty = identity)"), monospace(11), 220),
      tr(l,
         "Table avar : chaque paire relie une valeur affichée à l'utilisateur à une valeur de dessin. Les masters et "
         "les instances restent en valeurs utilisateur ; l'interpolation suit les valeurs de dessin, comme dans la "
         "fonte exportée.",
         "avar table: each pair links a value shown to the user to a design value. Masters and instances stay in "
         "user values; interpolation follows design values, as in the exported font."));
  if (r.changed) fi.typed_maps[i] = text;
  if (r.lost_focus) {
    // A field left without typing has no stored entry, so the text it was showing is judged
    // instead.
    const std::string typed = fi.typed_maps.count(i) ? fi.typed_maps[i] : text;
    fi.typed_maps.erase(i);
    // Refuse leaves the font alone and explains itself in the status text, Replace stores the
    // parsed map, and another verdict changes nothing. The typed text is already erased by now, so
    // the field returns to the font's map in each case.
    const MapJudgement j = judge_axis_map(typed);
    if (j.kind == MapJudgement::Refuse) s.status_text = map_refused_text(l);
    if (j.kind == MapJudgement::Replace)
      recorded_font_edit(s, [&](Font& f) { f.axes[i].map = j.map; });  // no step when the map is the same
  }
}

}  // namespace

void axes_section(AppState& s) {
  const Lang l = s.lang;
  const Palette& p = s.palette;
  // Has to run before the first row is drawn, or text typed for axis 0 of one document would be
  // offered for axis 0 of another.
  drop_typed_texts_of_other_documents(s);
  section_heading(p, tr(l, "AXES DE VARIATION", "VARIATION AXES"));
  std::optional<size_t> deletion;
  for (size_t i = 0; i < doc(s).font->axes.size(); ++i) {
    // Each row uses the same ids, such as tag, name and map, so the index is what keeps the rows
    // apart.
    ImGui::PushID(static_cast<int>(i));
    axis_row(s, i, deletion);
    axis_map_row(s, i);
    ImGui::PopID();
  }
  if (deletion && *deletion < doc(s).font->axes.size()) {
    // Copied now, because the message below needs the tag after the axis is gone.
    const std::string tag = doc(s).font->axes[*deletion].tag;
    std::pair<size_t, size_t> still{0, 0};
    recorded_font_edit(s, [&](Font& f) { still = delete_axis(f, *deletion); });
    // The two counts leave the lambda through still. One above zero is enough for the message;
    // with both at zero the status text stays as it was.
    if (still.first || still.second) s.status_text = axis_still_named_text(l, still.first, still.second, tag);
    // Later axes move down by one. After axis 1 is deleted, text stored under index 2 would land
    // on the axis that used to be number 3, so all unfinished text goes.
    s.font_info.typed_tags.clear();
    s.font_info.typed_maps.clear();
  }
  bool first = true;
  for (const AxisPreset& preset : axis_presets()) {
    const bool present = std::any_of(doc(s).font->axes.begin(), doc(s).font->axes.end(),
                                     [&](const Axis& a) { return a.tag == preset.tag; });
    // A preset leaves the row once some axis has its tag. Skipping it before the SameLine call
    // leaves no gap, and the first button shown starts the line.
    if (present) continue;
    if (!first) ImGui::SameLine(0, 6);
    first = false;
    if (text_button(p, std::string("+ ") + preset.tag).clicked)
      recorded_font_edit(s, [&](Font& f) { add_preset_axis(f, preset); });
  }
  // A wrap position of 0 means the right edge of the window's content.
  ImGui::PushTextWrapPos(0);
  small_coloured_label(tr(l,
                          "Un master doit se trouver à la valeur par défaut de chaque axe. Les autres se placent aux "
                          "extrémités ou à des positions intermédiaires.",
                          "One master must sit at the default value of every axis. The others go at the extremes or "
                          "at intermediate positions."),
                       p.text_muted);
  ImGui::PopTextWrapPos();
}

void masters_section(AppState& s) {
  const Lang l = s.lang;
  const Palette& p = s.palette;
  section_heading(p, "MASTERS");
  // Holds the master's id, not its index, since delete_master and the comparison with
  // current_master both work on ids.
  std::optional<std::string> deletion;
  for (size_t i = 0; i < doc(s).font->masters.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const Master& m = doc(s).font->masters[i];
    std::string name = m.name;
    const Response nr = text_field(p, "name", tr(l, "Nom du master", "Master name"), name, "", proportional(kBodyTextSize), 140);
    field_edit(s, nr, [&](Font& f) { f.masters[i].name = name; });
    for (const Axis& axis : doc(s).font->axes) {
      ImGui::SameLine(0, 6);
      const auto it = doc(s).font->masters[i].location.find(axis.tag);
      // A master without an entry for an axis is shown at the axis default: with a default of 400
      // it reads 400. The entry is created by an edit, not by drawing the field.
      double value = it != doc(s).font->masters[i].location.end() ? it->second : axis.default_;
      // Unlike the axis bounds above, a position is given limits, the minimum and maximum of its
      // axis.
      NumberStyle style{1, axis.min, axis.max, axis.tag + " %g"};
      const Response r = number_field("loc-" + axis.tag, axis.tag, value, 100, style);
      // The edit gets its own copy of the tag, because axis refers into the font that is being
      // changed.
      const std::string tag = axis.tag;
      field_edit(s, r, [&](Font& f) { f.masters[i].location[tag] = value; });
    }
    // A sole master gets no delete button. The deletion after the loop tests the count once more
    // inside the edit.
    if (doc(s).font->masters.size() > 1) {
      ImGui::SameLine(0, 6);
      const Response del = describe_response(
          text_button(p, "\xC3\x97"), std::nullopt,
          std::string(tr(l, "Supprimer le master", "Delete the master")) + " " + doc(s).font->masters[i].name);
      if (del.clicked) deletion = doc(s).font->masters[i].id;
    }
    // The metrics row.
    struct Metric {
      double Master::*field;
      const char* fr;
      const char* en;
    };
    const Metric metrics[] = {{&Master::ascender, "ascendante", "ascender"},
                              {&Master::cap_height, "capitales", "cap height"},
                              {&Master::x_height, "hauteur d'x", "x-height"},
                              {&Master::descender, "descendante", "descender"},
                              {&Master::line_gap, "interligne", "line gap"},
                              {&Master::italic_angle, "angle d'italique", "italic angle"}};
    // The left edge of the metrics, where each wrapped line starts again.
    float row_left = ImGui::GetCursorPosX();
    for (size_t k = 0; k < std::size(metrics); ++k) {
      const Metric& mt = metrics[k];
      const std::string label = tr(l, mt.fr, mt.en);
      const float width = 150;
      // Both sides are screen positions, hence the window position added to the content edge. With
      // that edge at 700, a field ending at 500 leaves room for the next one (500 + 6 + 150 =
      // 656). One ending at 560 does not (716), so the next goes to a new line. The first metric
      // takes neither branch.
      if (k && ImGui::GetItemRectMax().x + 6 + width < ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x)
        ImGui::SameLine(0, 6);
      else if (k)
        ImGui::SetCursorPosX(row_left);
      double value = doc(s).font->masters[i].*(mt.field);
      NumberStyle style{1, std::nullopt, std::nullopt, label + " %g"};
      // The English label is the id whatever the language, so the field keeps its identity when
      // the language changes.
      const Response r = number_field(mt.en, label, value, width, style);
      field_edit(s, r, [&](Font& f) { f.masters[i].*(mt.field) = value; });
    }
    vertical_space(8);
    ImGui::PopID();
  }
  if (deletion)
    recorded_font_edit(s, [&](Font& f) {
      // Keeps the font from losing its last master, and so ensures that masters.front() exists two
      // lines further down.
      if (f.masters.size() < 2) return;
      delete_master(f, *deletion);
      // Without this, current_master would keep an id that no longer names a master.
      if (doc(s).current_master == *deletion) doc(s).current_master = f.masters.front().id;
    });
  // Adding a master.
  if (text_button(p, tr(l, "Ajouter un master (copie du master courant)", "Add a master (copy of the current master)")).clicked) {
    // Taken before the edit, because current_master is moved to the new master below.
    const std::string source = doc(s).current_master;
    std::string source_name;
    for (const Master& m : doc(s).font->masters)
      if (m.id == source) source_name = m.name;
    std::string id;
    // The new id leaves the lambda through id and then becomes the current master, so work goes on
    // in the copy and not in its source.
    recorded_font_edit(s, [&](Font& f) { id = create_master(f, "Bold", source); });
    doc(s).current_master = id;
    // The copy shares its source's position until someone moves it, hence the reminder. A font
    // without axes has no position to set.
    if (!doc(s).font->axes.empty())
      s.status_text =
          fmt::format(fmt::runtime(tr(l,
                                      "Nouveau master à la même position d'axe que « {} »\xC2\xA0: donnez-lui sa "
                                      "position dans la liste ci-dessus avant de dessiner.",
                                      "New master at the same axis position as « {} »: set its position in the "
                                      "list above before drawing.")),
                      source_name);
  }
  ImGui::SameLine(0, 6);
  if (text_button(p, tr(l, "Importer un UFO comme master…", "Import a UFO as master…")).clicked) {
    auto chosen = folder_dialog(std::string(tr(l, "Choisir un dossier .ufo", "Choose a .ufo folder")));
    // There are three outcomes: an error is shown, a dialog closed without a choice gives an empty
    // value and does nothing, and a chosen folder is read.
    if (!chosen) show_error(s, chosen.error());
    else if (*chosen) {
      // Read into a copy: a failure leaves the font and both undo lists as they were.
      Font copy = *doc(s).font;
      auto added = add_master_from_ufo(copy, **chosen, s.lang);
      if (!added) show_error(s, added.error());
      else {
        // The finished copy goes in as one recorded edit. Moving it leaves copy emptied, so the
        // lambda may run just once. The current master is switched afterwards, when its id exists
        // in the font.
        recorded_font_edit(s, [&](Font& f) { f = std::move(copy); });
        doc(s).current_master = *added;
      }
    }
  }
  vertical_space(8);
}

// Recomputing builds a new object instead of changing the old one, so a caller that still holds
// the former report keeps it intact.
std::shared_ptr<const VerticalMetricsAnalysis> family_vertical_metrics_report(AppState& s) {
  FontInfoState& fi = s.font_info;
  // A target of zero or below counts as unset, and 1.25 is used in its place.
  const double factor = fi.target_line_height > 0 ? fi.target_line_height : 1.25;
  VerticalMetricsCache& c = fi.metrics_cache;
  if (c.report && c.generation == s.edit_generation && c.slots == s.documents.size() && c.factor == factor)
    return c.report;
  std::vector<const Font*> others;
  // Gathers the other open fonts whose family name equals the active one exactly. Slots without a
  // font are passed over, and the active font is left out because it is handed to the analysis
  // separately.
  for (size_t i = 0; i < s.documents.size(); ++i)
    if (i != s.active && s.documents[i].font && s.documents[i].font->info.family == doc(s).font->info.family)
      others.push_back(s.documents[i].font.get());
  c.report = std::make_shared<VerticalMetricsAnalysis>(analyze_vertical_metrics(*doc(s).font, others, factor));
  c.generation = s.edit_generation;
  c.slots = s.documents.size();
  c.factor = factor;
  return c.report;
}

void apply_vertical_metrics_buttons(AppState& s, const VerticalMetricsAnalysis& report) {
  const Lang l = s.lang;
  // Once the recommended values are in place the button stays visible but disabled.
  const bool applied = analysis_applied(report);
  const std::string text = report.other_masters.empty()
                               ? tr(l, "Appliquer aux masters", "Apply to the masters")
                               : tr(l, "Appliquer aux masters et aux styles ouverts", "Apply to the masters and the open styles");
  const Response r = with_tooltip(
      accent_button(s.palette, text, !applied),
      tr(l, "Écrit l'ascendante, la descendante et l'interligne recommandés dans chaque master (hhea et OS/2 typo à l'export)",
         "Writes the recommended ascender, descender and line gap into every master (hhea and OS/2 typo at export)"));
  // Tests applied again besides the disabled state, so values already in place do not lead to
  // another edit.
  if (r.clicked && !applied) {
    const size_t n = apply_vertical_metrics(
        s, {report.recommended_ascender, report.recommended_descender, report.recommended_line_gap});
    s.status_text = fmt::format("{} {}", tr(l, "Métriques verticales appliquées à", "Vertical metrics applied to"),
                                counted(n, {"fonte", "font"}, {"fontes", "fonts"}, l));
  }
}

// The short form, with its own way into the MASTERS & AXES tab. It draws nothing without a font,
// without masters in the report or without a warning.
void vertical_metrics_summary(AppState& s) {
  if (!doc(s).font) return;
  const auto report = family_vertical_metrics_report(s);
  if (report->masters.empty() || !analysis_warns(*report)) return;
  const Lang l = s.lang;
  // Gives the text at least 200 of width: with 120 left it still wraps 200 from the cursor instead
  // of in a very narrow column.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(ImGui::GetContentRegionAvail().x, 200.0f));
  small_coloured_label(tr(l, "Métriques verticales\xC2\xA0: ", "Vertical metrics: ") + vertical_metrics_check(*doc(s).font, *report, l),
                       s.palette.warning);
  ImGui::PopTextWrapPos();
  // vertical_metrics_section draws the same button, so this scope gives the one here an id of its
  // own.
  ImGui::PushID("export-vertical-metrics");
  apply_vertical_metrics_buttons(s, *report);
  ImGui::SameLine(0, 6);
  if (text_button(s.palette, tr(l, "Infos de fonte…", "Font info…")).clicked) show_font_info(s, FontInfoTab::MastersAxes);
  ImGui::PopID();
  vertical_space(6);
}

void vertical_metrics_section(AppState& s) {
  const Lang l = s.lang;
  const Palette& p = s.palette;
  section_heading(p, tr(l, "MÉTRIQUES VERTICALES", "VERTICAL METRICS"));
  ImGui::PushTextWrapPos(0);
  muted_label(p, tr(l,
                    "Une fonte doit tenir seule à son interligne par défaut\xC2\xA0: hhea et OS/2 typo (drapeau "
                    "USE_TYPO_METRICS levé à l'export) sont lus tels quels par TextEdit, Keynote et les navigateurs en "
                    "line-height: normal. L'ascendante couvre donc la plus haute capitale accentuée, la descendante la "
                    "plus basse descendante, et l'interligne ajoute l'air pour arriver vers 1,2 à 1,3 em. Les styles "
                    "d'une même famille partagent les mêmes valeurs.",
                    "A font must stand on its own at its default line height: hhea and OS/2 typo (USE_TYPO_METRICS "
                    "flag set at export) are read as they are by TextEdit, Keynote and browsers at line-height: "
                    "normal. So the ascender covers the tallest accented capital, the descender the lowest "
                    "descender, and the line gap adds the air to reach about 1.2 to 1.3 em. The styles of one family "
                    "share the same values."));
  vertical_space(4);
  const auto report = family_vertical_metrics_report(s);
  // A master's line takes the warning colour when its overlap is above zero; exactly zero stays
  // plain.
  for (const auto& m : report->masters)
    small_coloured_label(master_metrics_line(*doc(s).font, m, report->upm, l), master_overlap(m) > 0 ? p.warning : p.text);
  if (!report->other_masters.empty()) {
    std::string names;
    // The separator goes before each name but the first, so none is left at the end.
    for (const auto& n : report->other_masters) names += (names.empty() ? "" : ", ") + n;
    muted_label(p, tr(l, "Autres styles ouverts de la famille, pris en compte\xC2\xA0: ",
                      "Other open styles of the family, taken into account: ") + names);
  }
  vertical_space(4);
  // The report was fetched before this field is drawn, so a target changed here reaches the texts
  // and the recommended values on the next frame.
  target_line_height_field(l, p.text_muted, s.font_info.target_line_height);
  const bool warns = analysis_warns(*report);
  small_coloured_label(vertical_metrics_check(*doc(s).font, *report, l), warns ? p.warning : p.text);
  const bool applied = analysis_applied(*report);
  if (applied) small_coloured_label(tr(l, "Déjà appliqué.", "Already applied."), p.success);
  ImGui::PopTextWrapPos();
  apply_vertical_metrics_buttons(s, *report);
}

}  // namespace quillora::ui
