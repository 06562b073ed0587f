// The settings body of the Automations dialog, kind by kind.
#include "app/ui/info/automation_settings.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/app_state.h"
#include "app/services/automations.h"
#include "app/shell/documents.h"
#include "app/ui/info/sections.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"
#include "core/interpolation/master_creation.h"
#include "core/model/em_scale.h"
#include "core/model/font.h"

namespace quillora::ui {
namespace {

// Draws the settings of one automation, chosen by s.automation.kind, as immediate-mode controls
// rebuilt on every frame. automation_settings_body checks that there is a kind and a font, lets
// source_block settle the source master, hands over to the controls of the kind and ends with the
// Apply and Close row. The controls write straight into s.automation, and several kinds share some
// of its values, such as the new master's name. What the dialog must act on travels back in
// AutomationRequests, which starts empty each frame. Captions and controls are tied together by
// their index in the widget record.
constexpr float kBodyWidth = 340;

// The caption of the control drawn right below it, which it labels.
int automation_field_label(const Palette& p, std::string_view text) {
  // The returned record index is what label_control later stores in the control's labelled_by, so
  // the caption has to be drawn before its control.
  return tinted_label_info(p.text_muted, text).record;
}

// Links the two through a record index, and does nothing when the control has no record of its
// own.
void label_control(int label_index, const Response& r) {
  if (RecordedWidget* w = recorded_widget(r.record)) w->labelled_by = label_index;
}

// What a slider did in one frame. changed compares stepped values, so a drag that stays within one
// step leaves it false, while started and held are copied from the control's response and can be
// true without a change.
struct SliderMove {
  bool changed = false, started = false, held = false;
};

// A slider under its caption, its value shown beside it; the value stays in
// its range on its step.
SliderMove slider(const Palette& p, const char* id, const std::string& caption, double& value, double lo, double hi,
                  double step) {
  const int label = automation_field_label(p, caption);
  // The control works on a float copy. The stored double is written back only when the control
  // reports a change, so drawing alone does not round a value that a float cannot hold exactly.
  float v = float(value);
  const Response r = slider_field(id, caption, v, float(lo), float(hi), 260);
  label_control(label, r);
  ImGui::SameLine(0, 8);
  // Prints the value as it stood before this frame's move, since the stepping runs below; the new
  // number shows on the next frame.
  ImGui::TextUnformatted(fmt::format("{}", value).c_str());
  SliderMove m{false, r.started, r.active};
  if (r.changed) {
    // Steps count from zero, not from lo, so lo and hi have to be multiples of the step
    // themselves. With step 5 over 10 to 150, 87.4 gives 17.48, rounds to 17 and becomes 85. The
    // clamp comes last, so rounding cannot carry the value out of its range.
    const double stepped = std::clamp(std::round(double(v) / step) * step, lo, hi);
    // Has to be computed before value is overwritten on the next line, or it would come out false
    // each time.
    m.changed = stepped != value;
    value = stepped;
  }
  return m;
}

// Edits the name in place. The three kinds that derive a master pass the same a.name, so a name
// typed for one also appears in the other two.
void name_field(AppState& s, std::string& name) {
  const Palette& p = s.palette;
  const std::string caption = tr(s.lang, "Nom du nouveau master", "New master name");
  const int label = automation_field_label(p, caption);
  const Response r =
      text_field(p, "auto-name", caption, name, "", proportional(kBodyTextSize), kBodyWidth - 20);
  label_control(label, r);
}

// Returns a pointer into the font's master list, or null when no master has the id. The pointer
// holds only until that list changes, which is why source_block looks it up again on each frame
// instead of keeping it.
const Master* master_by_id(const Font& font, const std::string& id) {
  for (const Master& m : font.masters)
    if (m.id == id) return &m;
  return nullptr;
}

// The entries of the source drop-down: every master, in list order.
void source_master_list(AppState& s, std::string& source) {
  for (const Master& m : doc(s).font->masters) {
    // Selectable builds its id from the visible name, so two masters with the same name would
    // clash without the master's own id in the scope.
    ImGui::PushID(m.id.c_str());
    if (ImGui::Selectable(m.name.c_str(), m.id == source)) source = m.id;
    RecordedWidget w;
    w.role = WidgetRole::Button;
    w.label = m.name;
    // Read after the click has been handled, so the record marks the newly chosen entry in the
    // very frame of the click.
    w.selected = m.id == source;
    // The GetItem calls describe the last item submitted, so nothing may be drawn between the
    // Selectable and these lines.
    w.id = ImGui::GetItemID();
    w.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
              {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
    record_widget(std::move(w));
    ImGui::PopID();
  }
}

// Settles a.source_master before the other controls read it: weight_controls, drawn later in the
// same frame, uses that id to decide on its note about inked layers.
void source_block(AppState& s) {
  AutomationSettings& a = s.automation;
  const Palette& p = s.palette;
  const Lang l = s.lang;
  // A master deleted while the dialog is open is replaced at once.
  if (!master_by_id(*doc(s).font, a.source_master)) a.source_master = default_master_id(*doc(s).font);
  // May still be null if the font has no master with the default id. The caption then quotes an
  // empty name instead of reading through the pointer.
  const Master* source = master_by_id(*doc(s).font, a.source_master);
  const std::string name = source ? source->name : std::string();
  muted_label(p, std::string(tr(l, "Dérivé de", "Derived from")) + " " + quoted_name(name, l));
  // With a single master there is nothing to choose, so the caption above is all that is shown.
  if (doc(s).font->masters.size() >= 2) {
    const std::string caption = tr(l, "Master source", "Source master");
    const int label = automation_field_label(p, caption);
    ImGui::SetNextItemWidth(200);
    const bool open = ImGui::BeginCombo("##auto-source", name.c_str());
    RecordedWidget w;
    w.role = WidgetRole::Button;
    w.label = caption;
    w.labelled_by = label;
    w.id = ImGui::GetItemID();
    w.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
              {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
    record_widget(std::move(w));
    // EndCombo belongs only to a BeginCombo that returned true. The widget record is made before
    // this test, so the closed drop-down is recorded too.
    if (open) {
      source_master_list(s, a.source_master);
      ImGui::EndCombo();
    }
  }
  vertical_space(4);
}

void wrapped_note(const Palette& p, std::string_view text) {
  // The wrap position is measured from the window's left edge, not from the cursor, so the
  // cursor's offset is added: text that starts at x = 16 wraps at 356.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kBodyWidth);
  muted_label(p, text);
  ImGui::PopTextWrapPos();
}

// The moves returned by these sliders are ignored. Unlike spacing_controls, this kind sends no
// live update, and its settings are just left in s.automation.
void weight_controls(AppState& s) {
  AutomationSettings& a = s.automation;
  const Palette& p = s.palette;
  const Lang l = s.lang;
  name_field(s, a.name);
  slider(p, "##wght", tr(l, "Position sur l'axe wght (créé au besoin)", "Position on the wght axis (created if needed)"),
         a.wght, 100, 900, 1);
  slider(p, "##dx", tr(l, "Décalage horizontal (négatif\xC2\xA0: plus maigre)", "Horizontal offset (negative: lighter)"),
         a.offset_x, -100, 150, 1);
  slider(p, "##dy", tr(l, "Décalage vertical", "Vertical offset"), a.offset_y, 0, 150, 1);
  check_box(p, tr(l, "Conserver la hauteur des dessins", "Keep the drawings' height"), a.keep_height);
  check_box(p, tr(l, "Garder la structure des contours (master interpolable)",
                  "Keep the outline structure (interpolable master)"),
            a.keep_structure);
  // Greyed while the structure is kept; its value stays for when it is not.
  ImGui::BeginDisabled(a.keep_structure);
  check_box(p, tr(l, "Angles ronds", "Round corners"), a.round_corners);
  ImGui::EndDisabled();
  // Asked for the source master, so the note comes and goes with the choice in the drop-down. The
  // test walks the glyphs on each frame until it meets an inked layer.
  if (master_has_inked_layers(*doc(s).font, a.source_master))
    wrapped_note(p, tr(l,
                       "Calques encrés\xC2\xA0: le pinceau s'élargit de deux fois le décalage horizontal, le squelette "
                       "garde ses nœuds (master interpolable).",
                       "Inked layers: the brush widens by twice the horizontal offset, the skeleton keeps its nodes "
                       "(interpolable master)."));
  wrapped_note(p, tr(l,
                     "Le master copié reçoit chaque dessin décalé\xC2\xA0; les composants suivent leur base. Un point de "
                     "départ\xC2\xA0: les jonctions et les contreformes sont à reprendre.",
                     "The copied master gets every drawing offset; components follow their base. A starting point: "
                     "joins and counters need rework."));
}

// The one kind that reports while a slider moves: it fills out.live_spacing, which the other kinds
// leave empty.
void spacing_controls(AppState& s, AutomationRequests& out) {
  AutomationSettings& a = s.automation;
  const Palette& p = s.palette;
  const Lang l = s.lang;
  // The white's range is that of a 1000-unit em scaled to the font's, as its default is.
  const double em = doc(s).font ? em_scale(*doc(s).font) : 1.0;
  // The bounds are rounded so that they fall on the slider's step of 1. At scale 1 the range is 10
  // to 200, at scale 2 it is 20 to 400, and at 1.024 the raw 10.24 and 204.8 become 10 and 205.
  const SliderMove white = slider(p, "##white",
                                  tr(l, "Blanc moyen visé de chaque côté (unités)",
                                     "Target average white on each side (units)"),
                                  a.spacing_white, std::round(10 * em), std::round(200 * em), 1);
  const SliderMove depth = slider(p, "##depth",
                                  tr(l, "Profondeur des creux comptée (% de la bande)",
                                     "Counted depth of counters (% of the band)"),
                                  a.spacing_depth, 0, 50, 1);
  // Both values are sent even when one slider moved, so the dialog receives a complete pair. A
  // slider held still changes nothing and leaves live_spacing empty.
  if (white.changed || depth.changed) {
    // A drag is one step: its first frame records, the frames after it do not.
    const SliderMove& moved = white.changed ? white : depth;
    out.live_spacing = LiveSpacingUpdate{a.spacing_white, a.spacing_depth, moved.started || !moved.held};
  }
  // This box sets a flag in the settings and sends no live update by itself.
  with_tooltip(check_box(p, tr(l, "Garder à jour (clé =auto)", "Keep up to date (=auto key)"), a.keep_updated),
               tr(l,
                  "Pose la clé =auto aux deux approches\xC2\xA0: elles suivent chaque modification du dessin, avec ces "
                  "réglages. Pour un glyphe seul, tapez =auto dans les champs Clés du panneau Propriétés.",
                  "Sets the =auto key on both sidebearings: they follow every drawing change, with these settings. "
                  "For a single glyph, type =auto in the Keys fields of the Properties panel."));
  wrapped_note(p, tr(l,
                     "Dans l'esprit de HT Letterspacer\xC2\xA0: sur la hauteur d'x (bas de casse) ou de capitales, le "
                     "blanc entre la ligne d'approche et le dessin, creux compris jusqu'à la profondeur donnée, vaut "
                     "en moyenne le blanc visé. Vise les glyphes sélectionnés dans la vue Fonte, sinon toutes les "
                     "lettres et tous les chiffres du master courant. Le crénage n'est pas touché.",
                     "In the spirit of HT Letterspacer: over the x-height (lowercase) or cap height, the white between "
                     "the sidebearing line and the drawing, counters included up to the given depth, averages the "
                     "target. Targets the glyphs selected in the Font view, else every letter and figure of the "
                     "current master. Kerning is untouched."));
}

// The three pair boxes are separate flags, so classes of pairs can be combined freely. As with
// weight_controls, the slider moves are ignored and no live update is sent.
void kerning_controls(AppState& s) {
  AutomationSettings& a = s.automation;
  const Palette& p = s.palette;
  const Lang l = s.lang;
  slider(p, "##ks", tr(l, "Force (%)", "Strength (%)"), a.kern_strength, 10, 150, 5);
  slider(p, "##km", tr(l, "Ne pas écrire en dessous de (unités)", "Do not write below (units)"), a.kern_min, 0, 40, 1);
  check_box(p, tr(l, "Capitale puis capitale (AV, TA)", "Capital then capital (AV, TA)"), a.pairs_capital_capital);
  check_box(p, tr(l, "Bas de casse puis bas de casse (rv, ky)", "Lowercase then lowercase (rv, ky)"),
            a.pairs_lower_lower);
  check_box(p, tr(l, "Capitale puis bas de casse (To, Yo)", "Capital then lowercase (To, Yo)"), a.pairs_capital_lower);
  check_box(p, tr(l, "Lettres accentuées comprises", "Include accented letters"), a.include_accented);
  check_box(p, tr(l, "Remplacer le crénage déjà posé sur ces paires", "Replace kerning already set on these pairs"),
            a.replace_kerning);
  wrapped_note(
      p, tr(l,
            "Pour chaque paire, mesure le blanc que l'espacement ne voit pas (un A devant un V, un T devant un o) et le "
            "retire\xC2\xA0; deux fûts ou deux courbes ne reçoivent rien, et deux glyphes qui se touchent sont "
            "desserrés. Écrit des paires de groupes quand les deux lettres en ont. À lancer après l'espacement, dans "
            "le master courant. Un point de départ à retravailler\xC2\xA0: sur des polices libres, un peu plus de la "
            "moitié des paires crénées à la main sont retrouvées, avec des paires en trop.",
            "For each pair, measures the white that spacing does not see (an A before a V, a T before an o) and "
            "removes it; two stems or two curves get nothing, and touching glyphs are loosened. Writes group pairs "
            "when both letters have one. Run it after spacing, in the current master. A starting point to rework: on "
            "free fonts, a little over half of the hand-kerned pairs are found, with extra pairs."));
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without controls. Such a kind would show just the button row.
void kind_controls(AppState& s, AutomationKind kind, AutomationRequests& out) {
  AutomationSettings& a = s.automation;
  const Palette& p = s.palette;
  const Lang l = s.lang;
  switch (kind) {
    case AutomationKind::BolderOrLighter: weight_controls(s); break;
    case AutomationKind::Italic:
      name_field(s, a.name);
      // Moves by half degrees: 7.3 divided by 0.5 is 14.6, which rounds to 15 and gives 7.5.
      slider(p, "##slant", tr(l, "Pente (°)", "Slant (°)"), a.slant, -30, 30, 0.5);
      wrapped_note(p, tr(l,
                         "Inclinaison autour de la ligne de base, la mi-hauteur d'x reste en place\xC2\xA0; axe ital 0 "
                         "→ 1 créé au besoin. Les ronds et les diagonales demandent une correction à la main (une "
                         "vraie italique n'est pas une oblique).",
                         "Slant around the baseline, mid x-height stays put; ital axis 0 → 1 created if needed. "
                         "Rounds and diagonals need manual correction (a true italic is not an oblique)."));
      break;
    case AutomationKind::Width:
      name_field(s, a.name);
      slider(p, "##width", tr(l, "Chasse (%)", "Width (%)"), a.width_percent, 50, 150, 1);
      check_box(p, tr(l, "Conserver l'épaisseur des fûts", "Keep stem thickness"), a.keep_stems);
      wrapped_note(p, tr(l, "Dessins, chasses et crénage à l'échelle\xC2\xA0; axe wdth créé au besoin.",
                         "Drawings, widths and kerning scaled; wdth axis created if needed."));
      break;
    case AutomationKind::SmallCaps:
      slider(p, "##sc",
             tr(l, "Hauteur (% de la hauteur de capitales, 0\xC2\xA0: hauteur d'x + 5 %)",
                "Height (% of cap height, 0: x-height + 5%)"),
             a.small_caps_height, 0, 95, 1);
      // The same flag as in the SmallForms case, so ticking it here ticks it there as well.
      check_box(p, tr(l, "Compenser la graisse (retrouver le fût)", "Compensate weight (recover the stem)"),
                a.compensate_weight);
      wrapped_note(p, tr(l,
                         "Crée a.sc, b.sc… depuis chaque capitale, dans tous les masters\xC2\xA0; les features smcp "
                         "et c2sc suivent.",
                         "Creates a.sc, b.sc… from each capital, in all masters; the smcp and c2sc features follow."));
      break;
    // This kind has nothing to set, so the explanation stands alone above the buttons.
    case AutomationKind::TabularFigures:
      wrapped_note(p, tr(l,
                         "Crée zero.tf… nine.tf à la chasse du chiffre le plus large, dessins centrés\xC2\xA0; la "
                         "feature tnum suit.",
                         "Creates zero.tf… nine.tf at the widest figure's width, drawings centred; the tnum feature "
                         "follows."));
      break;
    case AutomationKind::SmallForms:
      check_box(p, tr(l, "Exposants (.sups)", "Superiors (.sups)"), a.superiors);
      check_box(p, tr(l, "Indices (.subs)", "Inferiors (.subs)"), a.inferiors);
      check_box(p, tr(l, "Numérateurs, dénominateurs et barre de fraction (.numr, .dnom, fraction)",
                      "Numerators, denominators and fraction bar (.numr, .dnom, fraction)"),
                a.fractions);
      slider(p, "##sf", tr(l, "Échelle (%)", "Scale (%)"), a.small_forms_scale, 40, 80, 1);
      check_box(p, tr(l, "Compenser la graisse", "Compensate weight"), a.compensate_weight);
      wrapped_note(p, tr(l,
                         "Depuis les chiffres, dans tous les masters\xC2\xA0; les features sups, subs, numr, dnom et "
                         "frac suivent.",
                         "From the figures, in all masters; the sups, subs, numr, dnom and frac features follow."));
      break;
    case AutomationKind::AutoSpacing: spacing_controls(s, out); break;
    case AutomationKind::AutoKerning: kerning_controls(s); break;
  }
}

// Apply on the accent green, Close as a plain text button.
void automation_buttons_row(AppState& s, AutomationRequests& out) {
  const Palette& p = s.palette;
  const std::string apply = tr(s.lang, "Appliquer", "Apply");
  // Assigned on each frame from the click, so the request lasts for one frame and needs no
  // clearing.
  out.apply = styled_button({apply, p.on_accent}, p.accent, p.accent, p.accent).clicked;
  ImGui::SameLine(0, 8);
  // Takes effect on the next frame, when automation_settings_body finds no kind and returns at its
  // first test. This frame still finishes drawing and returns its requests.
  if (text_button(p, tr(s.lang, "Fermer", "Close")).clicked) s.automation.kind.reset();
}

}  // namespace

bool master_has_inked_layers(const Font& font, const std::string& master_id) {
  // Stops at the first inked layer. A glyph without a layer for the master counts as not inked, so
  // an unknown id or a font without glyphs gives false.
  return std::any_of(font.glyphs.begin(), font.glyphs.end(), [&](const GlyphHandle& g) {
    const auto it = g->layers.find(master_id);
    return it != g->layers.end() && it->second.ink;
  });
}

AutomationRequests automation_settings_body(AppState& s) {
  AutomationRequests out;
  // The code below dereferences both the kind and the font without asking again, so this test has
  // to come first. The requests returned here are empty and ask nothing of the dialog.
  if (!s.automation.kind || !doc(s).font) return out;
  // A copy, because the Close button resets s.automation.kind while this frame is still being
  // drawn.
  const AutomationKind kind = *s.automation.kind;
  ImGui::BeginGroup();
  // An item without height that holds the group at the body's width, so a kind with narrow
  // controls does not make it narrower.
  ImGui::Dummy(ImVec2(kBodyWidth, 0));
  // Relies on the declaration order of AutomationKind: the kinds up to and including Width get a
  // source master. Where a new kind is inserted in the enum decides whether it gets this block.
  if (kind <= AutomationKind::Width) source_block(s);
  kind_controls(s, kind, out);
  vertical_space(8);
  automation_buttons_row(s, out);
  ImGui::EndGroup();
  return out;
}

}  // namespace quillora::ui
