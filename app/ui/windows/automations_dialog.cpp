#include "app/ui/windows/automations_dialog.h"

#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/app_state.h"
#include "app/automations.h"
#include "app/documents.h"
#include "app/ui/widgets.h"
#include "interpolation/master_creation.h"
#include "model/font.h"

namespace quillora::ui {
namespace {

// A caption above a slider that keeps the value in its range on its step;
// true while it changed this frame, `dragging` while it is held.
bool slider(const Palette& p, const char* id, const std::string& caption, double& value, double lo, double hi,
            double step, bool* started = nullptr, bool* held = nullptr) {
  caption_label(p, caption);
  float v = float(value);
  const Response r = slider_field(id, caption, v, float(lo), float(hi), 260);
  ImGui::SameLine(0, 8);
  ImGui::TextUnformatted(fmt::format("{}", value).c_str());
  if (started) *started = *started || r.started;
  if (held) *held = *held || r.active;
  if (!r.changed) return false;
  value = std::clamp(std::round(double(v) / step) * step, lo, hi);
  return true;
}

}  // namespace

void automations_dialog(AppState& s) {
  AutomationSettings& a = s.automation;
  if (!a.kind || !s.font) return;
  const Palette& p = s.palette;
  const bool en = s.lang == Lang::En;
  auto t = [en](const char* fr, const char* e) { return std::string(en ? e : fr); };
  const AutomationKind kind = *a.kind;
  bool open = true, apply = false;
  std::optional<std::pair<bool, bool>> spacing_moved;  // record undo, held
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(360, 0), ImVec2(360, FLT_MAX));
  const std::string title = automation_title(kind, en) + "###automations";
  if (ImGui::Begin(title.c_str(), &open,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
    if (kind <= AutomationKind::Width) {
      if (std::none_of(s.font->masters.begin(), s.font->masters.end(),
                       [&](const Master& m) { return m.id == a.source_master; }))
        a.source_master = default_master_id(*s.font);
      std::string name;
      for (const Master& m : s.font->masters)
        if (m.id == a.source_master) name = m.name;
      muted_label(p, t("Dérivé de", "Derived from") + " " + quoted_name(name, s.lang));
      if (s.font->masters.size() >= 2) {
        caption_label(p, t("Master source", "Source master"));
        ImGui::SetNextItemWidth(200);
        if (ImGui::BeginCombo("##auto-source", name.c_str())) {
          for (const Master& m : s.font->masters)
            if (ImGui::Selectable(m.name.c_str(), m.id == a.source_master)) a.source_master = m.id;
          ImGui::EndCombo();
        }
      }
      ImGui::Dummy(ImVec2(1, 4));
      labelled_text_field(p, t("Nom du nouveau master", "New master name"), a.name);
    }
    switch (kind) {
      case AutomationKind::BolderOrLighter:
        slider(p, "##wght", t("Position sur l'axe wght (créé au besoin)", "Position on the wght axis (created if needed)"), a.wght, 100, 900, 1);
        slider(p, "##dx", t("Décalage horizontal (négatif : plus maigre)", "Horizontal offset (negative: lighter)"), a.offset_x, -100, 150, 1);
        slider(p, "##dy", t("Décalage vertical", "Vertical offset"), a.offset_y, 0, 150, 1);
        check_box(p, t("Conserver la hauteur des dessins", "Keep the drawings' height"), a.keep_height);
        if (check_box(p, t("Garder la structure des contours (master interpolable)", "Keep the outline structure (interpolable master)"), a.keep_structure).changed && a.keep_structure)
          a.round_corners = false;
        ImGui::BeginDisabled(a.keep_structure);
        check_box(p, t("Angles ronds", "Round corners"), a.round_corners);
        ImGui::EndDisabled();
        muted_label(p, t("Le master copié reçoit chaque dessin décalé ; les composants suivent leur base. Un point de départ : les jonctions et les contreformes sont à reprendre.",
                         "The copied master gets every drawing offset; components follow their base. A starting point: joins and counters need rework."));
        break;
      case AutomationKind::Italic:
        slider(p, "##slant", t("Pente (°)", "Slant (°)"), a.slant, -30, 30, 0.5);
        muted_label(p, t("Inclinaison autour de la ligne de base, la mi-hauteur d'x reste en place ; axe ital 0 → 1 créé au besoin.",
                         "Slant around the baseline, mid x-height stays put; ital axis 0 → 1 created if needed."));
        break;
      case AutomationKind::Width:
        slider(p, "##width", t("Chasse (%)", "Width (%)"), a.width_percent, 50, 150, 1);
        check_box(p, t("Conserver l'épaisseur des fûts", "Keep stem thickness"), a.keep_stems);
        muted_label(p, t("Dessins, chasses et crénage à l'échelle ; axe wdth créé au besoin.", "Drawings, widths and kerning scaled; wdth axis created if needed."));
        break;
      case AutomationKind::SmallCaps:
        slider(p, "##sc", t("Hauteur (% de la hauteur de capitales, 0 : hauteur d'x + 5 %)", "Height (% of cap height, 0: x-height + 5%)"), a.small_caps_height, 0, 95, 1);
        check_box(p, t("Compenser la graisse (retrouver le fût)", "Compensate weight (recover the stem)"), a.compensate_weight);
        muted_label(p, t("Crée a.sc, b.sc… depuis chaque capitale, dans tous les masters ; les features smcp et c2sc suivent.",
                         "Creates a.sc, b.sc… from each capital, in all masters; the smcp and c2sc features follow."));
        break;
      case AutomationKind::TabularFigures:
        muted_label(p, t("Crée zero.tf… nine.tf à la chasse du chiffre le plus large, dessins centrés ; la feature tnum suit.",
                         "Creates zero.tf… nine.tf at the widest figure's width, drawings centred; the tnum feature follows."));
        break;
      case AutomationKind::SmallForms:
        check_box(p, t("Exposants (.sups)", "Superiors (.sups)"), a.superiors);
        check_box(p, t("Indices (.subs)", "Inferiors (.subs)"), a.inferiors);
        check_box(p, t("Numérateurs, dénominateurs et barre de fraction (.numr, .dnom, fraction)", "Numerators, denominators and fraction bar (.numr, .dnom, fraction)"), a.fractions);
        slider(p, "##sf", t("Échelle (%)", "Scale (%)"), a.small_forms_scale, 40, 80, 1);
        check_box(p, t("Compenser la graisse", "Compensate weight"), a.compensate_weight);
        muted_label(p, t("Depuis les chiffres, dans tous les masters ; les features sups, subs, numr, dnom et frac suivent.",
                         "From the figures, in all masters; the sups, subs, numr, dnom and frac features follow."));
        break;
      case AutomationKind::AutoSpacing: {
        bool started = false, held = false;
        bool moved = slider(p, "##white", t("Blanc moyen visé de chaque côté (unités)", "Target average white on each side (units)"), a.spacing_white, 10, 200, 1, &started, &held);
        moved = slider(p, "##depth", t("Profondeur des creux comptée (% de la bande)", "Counted depth of counters (% of the band)"), a.spacing_depth, 0, 50, 1, &started, &held) || moved;
        if (moved) spacing_moved = std::pair{started || !held, held};
        check_box(p, t("Garder à jour (clé =auto)", "Keep up to date (=auto key)"), a.keep_updated);
        muted_label(p, t("À la manière des outils d’espacement par surfaces : sur la hauteur d'x (bas de casse) ou de capitales, le blanc entre la ligne d'approche et le dessin, creux compris jusqu'à la profondeur donnée, vaut en moyenne le blanc visé. Le crénage n'est pas touché.",
                         "In the manner of area-based spacing tools: over the x-height (lowercase) or cap height, the white between the sidebearing line and the drawing, counters included up to the given depth, averages the target. Kerning is untouched."));
        break;
      }
      case AutomationKind::AutoKerning:
        slider(p, "##ks", t("Force (%)", "Strength (%)"), a.kern_strength, 10, 150, 5);
        slider(p, "##km", t("Ne pas écrire en dessous de (unités)", "Do not write below (units)"), a.kern_min, 0, 40, 1);
        check_box(p, t("Capitale puis capitale (AV, TA)", "Capital then capital (AV, TA)"), a.pairs_capital_capital);
        check_box(p, t("Bas de casse puis bas de casse (rv, ky)", "Lowercase then lowercase (rv, ky)"), a.pairs_lower_lower);
        check_box(p, t("Capitale puis bas de casse (To, Yo)", "Capital then lowercase (To, Yo)"), a.pairs_capital_lower);
        check_box(p, t("Lettres accentuées comprises", "Include accented letters"), a.include_accented);
        check_box(p, t("Remplacer le crénage déjà posé sur ces paires", "Replace kerning already set on these pairs"), a.replace_kerning);
        break;
    }
    ImGui::Dummy(ImVec2(1, 8));
    apply = styled_button({t("Appliquer", "Apply"), p.on_accent}, p.accent, p.accent, p.accent).clicked;
    ImGui::SameLine(0, 8);
    if (text_button(p, t("Fermer", "Close")).clicked) a.kind.reset();
  }
  ImGui::End();
  if (!open) a.kind.reset();
  if (spacing_moved) live_spacing_update(s, a.spacing_white, a.spacing_depth, spacing_moved->first);
  if (apply) {
    const auto keep = a.kind;
    a.kind = kind;
    apply_automation(s);
    a.kind = keep;
  }
}

}  // namespace quillora::ui
