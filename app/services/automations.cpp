/*
 * Takes an automation from its dialog to its result. begin_automation fills the settings in the
 * application state and sets their kind; apply_automation copies them into parameters and either
 * sets the =auto keys at once or starts a computation. That computation calls run_automation,
 * which edits the font it is given and returns it with a message. The spacing values live in the
 * font as well as in the settings, and live_spacing_update changes the font's values directly.
 */
#include "app/services/automations.h"

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/common/text.h"
#include "core/interpolation/auto_spacing.h"
#include "core/interpolation/derived_glyphs.h"
#include "core/interpolation/master_creation.h"
#include "core/interpolation/master_generators.h"
#include "core/interpolation/weight_axis.h"
#include "core/model/em_scale.h"
#include "core/model/font.h"
#include "core/spacing/autokern.h"

namespace quillora {
namespace {

// The UTF-8 bytes of U+00A0. French puts this space before a colon and inside its quotation marks,
// where an ordinary space could break the line.
constexpr const char* kNbsp = "\xC2\xA0";

std::string sep(Lang lang) { return tr(lang, std::string(kNbsp) + ":", ":"); }
std::string quoted(const std::string& name, Lang lang) {
  return tr(lang, std::string("«") + kNbsp + name + kNbsp + "»", "\u201C" + name + "\u201D");
}
// Plain decimal form: 80, 112.5.
std::string number(double v) { return fmt::format("{}", v); }

// An unknown identifier gives an empty name, not an error.
std::string master_name(const Font& font, const std::string& id) {
  for (const Master& m : font.masters)
    if (m.id == id) return m.name;
  return {};
}

bool has_master(const Font& font, const std::string& id) {
  return std::any_of(font.masters.begin(), font.masters.end(), [&](const Master& m) { return m.id == id; });
}

}  // namespace

std::string automation_title(AutomationKind kind, Lang lang) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a kind is added. The empty text below is left for values outside the enumeration.
  switch (kind) {
    case AutomationKind::BolderOrLighter:
      return tr(lang, "Master plus gras ou plus maigre", "Bolder or lighter master");
    case AutomationKind::Italic:
      return tr(lang, "Master italique", "Italic master");
    case AutomationKind::Width:
      return tr(lang, "Master condensé ou étendu", "Condensed or extended master");
    case AutomationKind::SmallCaps:
      return tr(lang, "Petites capitales", "Small caps");
    case AutomationKind::TabularFigures:
      return tr(lang, "Chiffres tabulaires", "Tabular figures");
    case AutomationKind::SmallForms:
      return tr(lang, "Exposants, indices, fractions", "Superiors, inferiors, fractions");
    case AutomationKind::AutoSpacing:
      return tr(lang, "Espacement automatique", "Automatic spacing");
    case AutomationKind::AutoKerning:
      return tr(lang, "Crénage automatique", "Automatic kerning");
  }
  return {};
}

// No word is refused: "spacing", an empty word and a misspelt one all end in AutoSpacing, so a
// caller that wants an error has to test the word first.
AutomationKind automation_kind_from_word(const std::string& w) {
  if (w == "weight") return AutomationKind::BolderOrLighter;
  if (w == "italic") return AutomationKind::Italic;
  if (w == "width") return AutomationKind::Width;
  if (w == "smallcaps") return AutomationKind::SmallCaps;
  if (w == "tabular") return AutomationKind::TabularFigures;
  if (w == "smallforms") return AutomationKind::SmallForms;
  if (w == "kerning") return AutomationKind::AutoKerning;
  return AutomationKind::AutoSpacing;
}

// The document must have a font for the three master kinds and for automatic spacing, since their
// cases dereference it unchecked. The other kinds keep the settings as they were last left.
void begin_automation(AppState& s, AutomationKind kind) {
  AutomationSettings& a = s.automation;
  switch (kind) {
    case AutomationKind::BolderOrLighter:
    case AutomationKind::Italic:
    case AutomationKind::Width: {
      // The offsets are font units given for a 1000-unit em.
      const AutomationSettings start;
      const double em = em_scale(*doc(s).font);
      // The defaults come from a fresh settings object because the ones in the state may already
      // be changed. The em_offset entries let a value set by the user be told from one that was
      // merely scaled.
      follow_em(a.offset_x, a.em_offset_x, start.offset_x, em, 1);
      follow_em(a.offset_y, a.em_offset_y, start.offset_y, em, 1);
      a.source_master = default_master_id(*doc(s).font);
      // Chosen after the offsets are brought to the em, and replaces any earlier name. The limits
      // fall on the heavier and wider side: an offset of 0 gives "Bold", a width of 100
      // "Extended", the default 80 "Condensed".
      a.name = kind == AutomationKind::BolderOrLighter ? (a.offset_x >= 0 ? "Bold" : "Light")
               : kind == AutomationKind::Italic       ? "Italic"
                                                      : (a.width_percent >= 100 ? "Extended" : "Condensed");
      break;
    }
    case AutomationKind::AutoSpacing: {
      // The dialog starts from the font's own spacing, so values left from another font don't
      // carry over.
      const SpacingParams spacing = spacing_params(*doc(s).font);
      a.spacing_white = spacing.space;
      a.spacing_depth = spacing.depth;
      break;
    }
    default: break;
  }
  // A kind that is set means an open dialog, so this comes once the settings are ready.
  a.kind = kind;
}

// Works on the font it receives and reads nothing from the application state, only the copied
// parameters. Success is assumed from the start; master_failure turns it off and puts the error in
// place of the message.
ComputationResult run_automation(std::shared_ptr<Font> font, const AutomationParams& p, TaskProgress& progress) {
  const Lang lang = p.lang;
  const AutomationSettings& a = p.settings;
  const std::string tail = tr(lang, "(le master courant reste affiché)", "(the current master stays displayed)");
  ComputationResult out{font, true, {}};
  Font& f = *font;
  auto master_failure = [&](const std::string& error) {
    out.succeeded = false;
    out.text = error;
    return out;
  };
  switch (p.kind) {
    case AutomationKind::BolderOrLighter: {
      // Counts the source master's layers that hold ink. The number has no effect on the new
      // master; it decides whether the message gains its sentence about the brush.
      size_t inked = 0;
      for (const auto& g : f.glyphs) {
        auto it = g->layers.find(p.master);
        if (it != g->layers.end() && it->second.ink) ++inked;
      }
      WeightChange change{a.offset_x, a.offset_y, a.keep_height, a.round_corners, a.keep_structure};
      auto made = make_weight_master(f, p.master, a.name, a.wght, change, progress, lang);
      if (!made) return master_failure(made.error());
      // In English this reads: Master “Bold” created at wght 700 (from “Regular”) (the current
      // master stays displayed).
      out.text = fmt::format("Master {} {} wght {} ({} {}) {}", quoted(a.name, lang), tr(lang, "créé à", "created at"),
                             number(a.wght), tr(lang, "depuis", "from"), quoted(master_name(f, p.master), lang), tail);
      if (inked)
        out.text += counted_format(tr(lang, " · {} {calque encré|calques encrés} : pinceau élargi, squelette inchangé",
                                      " · {} inked {layer|layers}: brush widened, skeleton unchanged"),
                                   p.lang, inked);
      // A warning is not a failure: the new master stays and the result still counts as succeeded.
      // The text just gains "! " in front and the warning at its end.
      if (auto warning = check_weight_master(f, made->id, lang))
        out.text = fmt::format("! {} · {}{} {}", out.text, tr(lang, "Attention", "Warning"), sep(lang), *warning);
      return out;
    }
    case AutomationKind::Italic: {
      auto made = make_italic_master(f, p.master, a.name, a.slant, progress, lang);
      if (!made) return master_failure(made.error());
      out.text = fmt::format("Master {} {} {}° {}", quoted(a.name, lang), tr(lang, "créé, pente", "created, slant"),
                             number(a.slant), tail);
      return out;
    }
    case AutomationKind::Width: {
      // The dialog speaks in percent and the generator takes a factor: 80 becomes 0.8. The message
      // below shows the percentage again, as "80 %" in French and "80%" in English.
      auto made = make_width_master(f, p.master, a.name, a.width_percent / 100, a.keep_stems, progress, lang);
      if (!made) return master_failure(made.error());
      out.text = fmt::format("Master {} {} {}{}% {}", quoted(a.name, lang), tr(lang, "créé à", "created at"),
                             number(a.width_percent), tr(lang, kNbsp, ""), tail);
      return out;
    }
    case AutomationKind::SmallCaps: {
      const auto made = make_small_caps(f, {a.small_caps_height / 100, a.compensate_weight}, progress);
      out.text =
          counted_format(tr(lang, "{} {petite capitale créée|petites capitales créées}", "{} small {cap|caps} created"),
                         p.lang, made.created);
      return out;
    }
    case AutomationKind::TabularFigures: {
      const auto made = make_tabular_figures(f, progress);
      out.text = counted_format(
          tr(lang, "{} {chiffre tabulaire créé|chiffres tabulaires créés}", "{} tabular {figure|figures} created"), p.lang,
          made.created);
      return out;
    }
    case AutomationKind::SmallForms: {
      std::vector<SmallFormKind> kinds;
      if (a.superiors) kinds.push_back(SmallFormKind::Superior);
      if (a.inferiors) kinds.push_back(SmallFormKind::Inferior);
      // One checkbox stands for two kinds, because a fraction needs both its upper and its lower
      // figures. With every box off the list is empty and the call is still made.
      if (a.fractions) kinds.insert(kinds.end(), {SmallFormKind::Numerator, SmallFormKind::Denominator});
      const auto made = make_small_forms(f, kinds, {a.small_forms_scale / 100, a.compensate_weight}, progress);
      out.text =
          counted_format(tr(lang, "{} {glyphe créé|glyphes créés}", "{} {glyph|glyphs} created"), p.lang, made.created);
      return out;
    }
    case AutomationKind::AutoSpacing: {
      // Stored in the font before the glyphs are spaced, so the values outlast the computation and
      // begin_automation finds them the next time.
      f.spacing = SpacingParams{a.spacing_white, a.spacing_depth};
      const size_t n = auto_space(f, p.master, p.targets, *f.spacing, progress);
      out.text = counted_format(tr(lang, "{} {glyphe espacé|glyphes espacés}", "{} {glyph|glyphs} spaced"), p.lang, n);
      return out;
    }
    case AutomationKind::AutoKerning: {
      // Depth, touch gap and the largest value are fixed here; the rest comes from the dialog.
      // Strength goes from percent to a factor, 70 to 0.7.
      AutokernParams k;
      k.depth_percent = 15;
      k.strength = a.kern_strength / 100;
      k.touch_gap = 25;
      k.min_value = a.kern_min;
      k.max_value = 200;
      k.caps_caps = a.pairs_capital_capital;
      k.lower_lower = a.pairs_lower_lower;
      k.caps_lower = a.pairs_capital_lower;
      k.accented = a.include_accented;
      k.replace = a.replace_kerning;
      k.lang = lang;
      auto counts = autokern_master(f, p.master, k, &progress);
      if (!counts) return master_failure(counts.error());
      // Placeholders take the counts by position, so both languages must name them in the order
      // measured, written, kept.
      out.text =
          counted_format(tr(lang, "{} {paire mesurée|paires mesurées} · {} {écrite|écrites} · {} {laissée|laissées}",
                            "{} {pair|pairs} measured · {} written · {} kept"),
                         p.lang, counts->measured, counts->written, counts->kept);
      return out;
    }
  }
  return out;
}

// Does nothing while no kind is set or the document has no font.
void apply_automation(AppState& s) {
  const AutomationSettings& a = s.automation;
  if (!a.kind || !doc(s).font) return;
  const AutomationKind kind = *a.kind;
  // Relies on the order of the enumeration: BolderOrLighter, Italic and Width are 0 to 2. A new
  // kind that makes a master must be numbered among them, or it would ignore the chosen source
  // master.
  const bool master_kind = kind <= AutomationKind::Width;
  // The chosen source may no longer be in the font by the time Apply is pressed; the current
  // master then takes its place. Kinds that make no master use the current one in any case.
  AutomationParams p{a, kind, master_kind && has_master(*doc(s).font, a.source_master) ? a.source_master : doc(s).current_master,
                     s.lang, {}};
  // Outside the font view the list stays empty, which stands for every letter and figure.
  if (kind == AutomationKind::AutoSpacing && doc(s).view == View::Font) p.targets = target_glyphs(s);
  if (kind == AutomationKind::AutoSpacing && a.keep_updated) {
    // The undo record comes before the first change, so that undoing brings back the old spacing
    // values along with the old keys.
    record_font_undo(s);
    doc(s).font->spacing = SpacingParams{a.spacing_white, a.spacing_depth};
    const size_t n = set_auto_metric_keys(*doc(s).font, p.targets);
    doc(s).editor.node_selection.clear();
    mark_font_edited(s);
    touch(s);
    s.status_text = counted_format(tr(s.lang, "{} {glyphe gardé|glyphes gardés} à jour par la clé =auto",
                                      "{} {glyph|glyphs} kept up to date by the =auto key"),
                                   s.lang, n);
    return;
  }
  std::string name = automation_title(kind, s.lang);
  // The parameters are captured by value, so the computation keeps the settings and language of
  // the moment Apply was pressed, whatever the dialog does to the state afterwards.
  start_computation(s, name, true, [p](std::shared_ptr<Font> font, TaskProgress& progress) {
    return run_automation(std::move(font), p, progress);
  });
}

void live_spacing_update(AppState& s, double space, double depth, bool record_undo) {
  if (!doc(s).font || !doc(s).font->spacing) return;
  bool keyed = false;
  // One =auto key on either side of a single layer is enough. Without one, no glyph follows the
  // spacing values, and a slider move must not mark the font as edited or record an undo step.
  for (const auto& g : doc(s).font->glyphs) {
    for (const auto& entry : g->layers)
      if (entry.second.lsb_key == std::string("=auto") || entry.second.rsb_key == std::string("=auto")) keyed = true;
    if (keyed) break;
  }
  if (!keyed) return;
  // With record_undo false the change is made without an undo step of its own, so the caller
  // decides which slider move opens one.
  if (record_undo) record_font_undo(s);
  doc(s).font->spacing = SpacingParams{space, depth};
  mark_font_edited(s);
  touch(s);
}

}  // namespace quillora
