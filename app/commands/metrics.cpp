// Font-wide metric commands: metric keys, vertical metrics over the open
// documents of a family, and the weight axis.
#include <cmath>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/shell/saving.h"
#include "core/interpolation/weight_axis.h"
#include "core/model/glyph_set.h"
#include "core/outline/metric_keys.h"

namespace quillora {
namespace {

constexpr TextPair kNoMetricKey{
    "Aucune clé de métrique\u00a0: tapez =H, =|H ou =H+10 dans les champs Clés du panneau Propriétés.",
    "No metric key: type =H, =|H or =H+10 in the Keys fields of the Properties panel."};
constexpr TextPair kMetricUpdated{"métrique mise à jour d’après les clés", "metric updated from keys"};
constexpr TextPair kMetricsUpdated{"métriques mises à jour d’après les clés", "metrics updated from keys"};
constexpr TextPair kVerticalMetrics{"Métriques verticales", "Vertical metrics"};
constexpr TextPair kWeightAxis{"Axe de graisse\u00a0: masters", "Weight axis: masters"};
constexpr TextPair kWeightAxisTail{
    "la fonte se compile en variable\u00a0; Aperçu › Axes et features pour la graisse",
    "the font compiles as variable; Preview › Axes and features for the weight"};

constexpr double kLightFactor = 0.6;
constexpr double kBoldFactor = 1.6;

// Stops at the first left, right or width key in any layer, so a font without keys is recognised
// before any update or undo step is started.
bool has_metric_key(const Font& font) {
  for (const GlyphHandle& g : font.glyphs)
    for (const auto& entry : g->layers)
      if (entry.second.lsb_key || entry.second.rsb_key || entry.second.width_key) return true;
  return false;
}

// Sets the three values in every master that differs; whether one did.
bool set_vertical_metrics(Font& font, const VerticalMetrics& v) {
  bool changed = false;
  for (Master& m : font.masters) {
    // Masters that already hold the three values are passed over, so the result is false when
    // nothing differs. The loop over the other documents relies on that to leave them untouched.
    if (m.ascender == v.ascender && m.descender == v.descender && m.line_gap == v.line_gap) continue;
    m.ascender = v.ascender;
    m.descender = v.descender;
    m.line_gap = v.line_gap;
    changed = true;
  }
  return changed;
}

}  // namespace

// The two modes share the same update but not its surroundings. Verbose runs it as a recorded edit
// and reports the total; quiet runs it directly on the font, with no step opened here and no
// message.
void apply_metric_keys_command(AppState& s, bool verbose) {
  if (!doc(s).font) return;
  if (!has_metric_key(*doc(s).font)) {
    if (verbose) set_status(s, std::string(kNoMetricKey.in(s.lang)));
    return;
  }
  const std::vector<std::string> ids = master_ids(*doc(s).font);
  uint64_t total = 0;
  const auto update = [&](Font& font) {
    // The counts of all masters are added up, so the number reported is a total over masters.
    for (const std::string& id : ids) total += update_metrics_from_keys(font, id);
  };
  if (!verbose) return update(*doc(s).font);
  recorded_font_edit(s, update);
  set_status(s, counted(total, kMetricUpdated, kMetricsUpdated, s.lang));
}

std::size_t apply_vertical_metrics(AppState& s, const VerticalMetrics& v) {
  // Infinite and NaN values are refused before anything is written. NaN differs even from itself,
  // so each master would look changed on every call.
  if (!doc(s).font || !std::isfinite(v.ascender) || !std::isfinite(v.descender) || !std::isfinite(v.line_gap)) return 0;
  std::size_t changed = 0;
  // The active document goes through the usual recorded edit and adds one to the result if it
  // changed. With two other documents of the family also changed, the function returns 3.
  if (recorded_font_edit(s, [&](Font& font) { set_vertical_metrics(font, v); })) ++changed;
  // Taken after the edit above. The loop skips the active document, so it does not replace the
  // font this reference points into.
  const std::string& family = doc(s).font->info.family;
  for (size_t i = 0; i < s.documents.size(); ++i) {
    Document& other = s.documents[i];
    if (i == s.active || !other.font || other.font->info.family != family) continue;
    // The values are tried on a copy, which is simply dropped when no master differs. It must be
    // made before the font pointer is moved into the history below, since that leaves `other.font`
    // null until the copy is installed.
    auto edited = std::make_shared<Font>(*other.font);
    if (!set_vertical_metrics(*edited, v)) continue;
    push_history(other.undo, other.redo, std::string(kVerticalMetrics.in(s.lang)),
                 WholeFontChange{std::move(other.font)});
    other.font = std::move(edited);
    // Set by hand, because this document is changed without recorded_font_edit.
    other.modified = true;
    ++changed;
  }
  return changed;
}

void create_weight_axis(AppState& s) {
  // Adapts make_weight_axis to the maker's signature: it returns master identifiers, which are
  // turned into names for the status line.
  create_weight_axis_with(s, [lang = s.lang](Font& font, std::string_view master, double light, double bold)
                                 -> Result<std::vector<std::string>> {
    auto ids = make_weight_axis(font, master, true, light, true, bold, lang);
    if (!ids) return fail(ids.error());
    std::vector<std::string> names;
    for (const std::string& id : ids.value()) {
      const Master* m = master_by_id(font, id);
      // An identifier with no matching master is shown as it is.
      names.push_back(m ? m->name : id);
    }
    return names;
  });
}

void create_weight_axis_with(AppState& s, const WeightAxisMaker& make) {
  if (!doc(s).font) return;
  // Built on a copy and installed only on success: a failure changes nothing.
  Font copy = *doc(s).font;
  auto made = make(copy, doc(s).current_master, kLightFactor, kBoldFactor);
  if (!made) return show_error(s, made.error());
  // The step is opened before the new font is installed, so that it starts from the old one, and
  // closed afterwards.
  PendingStep step = begin_font_step(s);
  doc(s).font = std::make_shared<Font>(std::move(copy));
  end_step(s, std::move(step));
  std::string names;
  for (const std::string& n : made.value()) names += (names.empty() ? "" : ", ") + n;
  set_status(s, std::string(kWeightAxis.in(s.lang)) + " " + names + " \u00b7 " +
                    std::string(kWeightAxisTail.in(s.lang)));
}

}  // namespace quillora
