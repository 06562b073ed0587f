/*
 * Renders the proofs band as plain text, from the class of the edited glyph's reference character
 * down to its metrics. The class picks the proof texts, which are parsed into rows and printed one
 * line per row, an asterisk marking the edited glyph and a middle dot a gap. With the spacing
 * table switched on, a line of side bearings and width follows for the glyphs gathered from those
 * rows.
 */
#include "app/proofs/proof_report.h"

#include <fmt/format.h>

#include "app/proofs/spacing_cells.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "core/model/font.h"
#include "core/common/text.h"

namespace quillora {

std::vector<std::string> proof_report_lines(const AppState& s) {
  std::vector<std::string> out;
  if (!doc(s).font || doc(s).view != View::Edit || !s.settings.show_witness) return out;
  const auto edited = edited_glyph(s);
  if (!edited) return out;
  const Font& f = *doc(s).font;
  const auto reference = reference_code_point(f, *edited);
  const ProofClass klass = proof_class(reference);
  const Lang l = s.lang;
  // Indexed by the numeric value of ProofClass, so the order here has to follow that enum.
  static const TextPair kClassWords[] = {
      {"capitales", "capitals"}, {"minuscules", "lowercase"}, {"chiffres", "figures"}, {"autres signes", "other signs"}};
  std::vector<ProofRow> rows = proof_rows(f, proof_texts(s.settings, klass), *edited);
  out.push_back(counted_format_plain(tr(l, "témoins {} : {} {ligne|lignes}", "proofs {}: {} {line|lines}"), l,
                                     kClassWords[size_t(klass)].in(l), rows.size()));
  // Gathered before the reversal below, so the glyph list is built from the rows in text order
  // even when they print right to left.
  const std::vector<std::size_t> glyphs = spacing_glyph_list(f, rows, *edited);
  if (proof_is_right_to_left(reference)) reverse_proof_rows(rows);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string line = fmt::format(fmt::runtime(tr(l, "témoins ligne {} :", "proofs line {}:")), i + 1);
    for (const ProofItem& item : rows[i])
      line += item.gap ? std::string(" \xC2\xB7") : " " + std::string(item.edited ? "*" : "") + f.glyphs[item.glyph]->name;
    out.push_back(line);
  }
  if (!s.settings.witness_table) return out;
  const std::string edited_key = edited_layer_key(s);
  for (std::size_t g : glyphs) {
    // The edited glyph is measured on the layer being edited, the others on the current master; a
    // missing layer or metric prints as "-".
    const std::string& key = g == *edited ? edited_key : doc(s).current_master;
    const Layer* layer = spacing_layer(f, g, key);
    auto value = [&](MetricRow row) {
      const auto v = layer ? metric_value(f, *layer, key, row) : std::nullopt;
      return v ? std::to_string(shown_metric(*v)) : std::string("-");
    };
    out.push_back(fmt::format(fmt::runtime(tr(l, "approches {} gauche {} droite {} chasse {}",
                                              "sidebearings {} left {} right {} width {}")),
                              f.glyphs[g]->name,
                              value(MetricRow::LeftSide), value(MetricRow::RightSide), value(MetricRow::AdvanceWidth)));
  }
  return out;
}

}  // namespace quillora
