/*
 * Runs typed commands on the liquid strokes and on their style, and opens the Edit view with the
 * Liquid tool on a suitable glyph. The first word picks the command and the second, when there is
 * one, is its value; a stroke takes the rest of the words as nodes. Commands that edit the font
 * directly record an undo step, change it, then touch the state, while the apply commands and the
 * style values go through functions that other code can call too. Input that does not parse is
 * dropped without a message.
 */
#include "app/liquid/liquid_console.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/liquid/liquid_apply.h"
#include "app/liquid/liquid_matter.h"
#include "app/shell/app_state.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/model/em_scale.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/stroke/liquid.h"

namespace quillora {
namespace {

// An unknown word gives no field, which lets the command function go on to its other names.
std::optional<LiquidField> matter_field(std::string_view w) {
  if (w == "mass") return LiquidField::Mass;
  if (w == "melt") return LiquidField::Melt;
  if (w == "tension") return LiquidField::Tension;
  if (w == "wobble") return LiquidField::Wobble;
  if (w == "smooth") return LiquidField::Smooth;
  if (w == "step") return LiquidField::Step;
  if (w == "radius") return LiquidField::Radius;
  if (w == "pmin") return LiquidField::PressureMin;
  if (w == "pcurve") return LiquidField::PressureCurve;
  if (w == "spacing") return LiquidField::Spacing;
  return std::nullopt;
}

// Keeps empty pieces: "10,,20" gives three, and an empty word gives one empty piece. The number
// reader rejects them later.
std::vector<std::string_view> comma_pieces(std::string_view w) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = w.find(',', start);
    out.push_back(w.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

}  // namespace

std::optional<double> liquid_console_number(std::string_view w) {
  // A leading plus sign reads too, once and before a digit or a point.
  if (w.size() > 1 && w.front() == '+' && w[1] != '-' && w[1] != '+') w.remove_prefix(1);
  if (w.empty()) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  // The whole word must be used up, so "12px" is refused instead of reading as 12. Words such as
  // "inf" and "nan" do parse, so callers that need finite values must check for them.
  if (ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
  return v;
}

// Turns each word into one node, x,y or x,y,radius, with the given radius as default. With a
// default of 12, "10,20" and "30,40,5" give nodes of radius 12 and 5.
std::vector<LiquidNode> parse_liquid_stroke_words(const std::vector<std::string>& words, double radius) {
  std::vector<LiquidNode> out;
  for (const std::string& w : words) {
    std::vector<double> nums;
    for (std::string_view piece : comma_pieces(w))
      if (auto v = liquid_console_number(piece)) nums.push_back(*v);
    // Pieces that are not numbers were left out above, so "10,x,20" still counts as two numbers
    // and makes a node at 10, 20. A word with fewer than two numbers is skipped, not treated as an
    // error.
    if (nums.size() < 2) continue;
    out.push_back({nums[0], nums[1], nums.size() >= 3 ? nums[2] : radius});
  }
  return out;
}

// The font must be present, as it is read without a check. The glyph is the one being edited, else
// the Lab glyph, else the first of the font view's selection, else the first glyph with contours
// in one of its layers.
void open_liquid_editing(AppState& s) {
  const auto& glyphs = doc(s).font->glyphs;
  std::optional<std::size_t> glyph = edited_glyph(s);
  if (!glyph && s.lab_glyph && *s.lab_glyph < glyphs.size()) glyph = s.lab_glyph;
  if (!glyph && !doc(s).font_view.selection.empty() && *doc(s).font_view.selection.begin() < glyphs.size())
    glyph = *doc(s).font_view.selection.begin();
  for (std::size_t i = 0; i < glyphs.size() && !glyph; ++i)
    for (const auto& [key, layer] : glyphs[i]->layers)
      if (!layer.contours.empty()) {
        glyph = i;
        break;
      }
  if (!glyph) return;
  // A tab is opened only when the chosen glyph is not already the edited one. The tool and view
  // are set in either case.
  if (edited_glyph(s) != glyph) open_glyph_tab(doc(s).editor, {glyphs[*glyph]->name});
  doc(s).editor.tool = Tool::Liquid;
  doc(s).view = View::Edit;
}

void liquid_console_command(AppState& s, const std::vector<std::string>& words) {
  // The bounds match the names below, from "own" with 3 letters to "applyall" with 8. A longer or
  // shorter new name would be dropped here before it is compared.
  if (!doc(s).font || words.empty() || words[0].size() < 3 || words[0].size() > 8) return;
  const std::string& sub = words[0];
  const std::optional<std::string> value = words.size() > 1 ? std::optional(words[1]) : std::nullopt;
  LiquidViewState& v = s.liquid;
  const bool has_glyph = v.glyph && *v.glyph < doc(s).font->glyphs.size();
  if (auto field = matter_field(sub)) {
    if (!value) return;
    if (auto n = liquid_console_number(*value)) set_liquid_value(s, *field, *n);
  } else if (sub == "mirror") {
    record_font_undo(s);
    // Only "off" turns the mirror off. With no value the comparison is also unequal, so "mirror"
    // alone turns it on.
    editable_liquid_style(s).mirror = value != "off";
    touch(s);
  } else if (sub == "tool") {
    v.tool = value == "move" ? LiquidTool::Move : LiquidTool::Draw;
  } else if (sub == "master") {
    // An unknown master id is ignored and the current master stays.
    if (value && master_by_id(*doc(s).font, *value)) doc(s).current_master = *value;
  } else if (sub == "own") {
    record_font_undo(s);
    Font& f = *doc(s).font;
    // "off" drops the current master's own style. Otherwise one is made from the font's style, or
    // from the default, but only if the master has none, so repeating the command does not
    // overwrite values already set.
    if (value == "off") f.liquid_masters.erase(doc(s).current_master);
    else if (!f.liquid_masters.count(doc(s).current_master))
      f.liquid_masters[doc(s).current_master] = f.liquid.value_or(default_liquid_style(f));
    touch(s);
  } else if (sub == "base" && has_glyph) {
    record_font_undo(s);
    if (value == "off") edit_glyph(*doc(s).font, *v.glyph).liquid_base.clear();
    else capture_liquid_base(*doc(s).font, *v.glyph);
    mark_glyph_edited(s, *v.glyph);
    touch(s);
  } else if (sub == "clear" && has_glyph) {
    record_font_undo(s);
    edit_glyph(*doc(s).font, *v.glyph).liquid.clear();
    mark_glyph_edited(s, *v.glyph);
    touch(s);
  } else if (sub == "apply" && has_glyph) {
    apply_liquid_to_glyph(s, *v.glyph);
  } else if (sub == "applyall") {
    apply_liquid_to_all(s);
  } else if (sub == "stroke" && has_glyph) {
    // Nodes typed without a radius take the one of the current master's style.
    const double R = liquid_style_for_master(*doc(s).font, doc(s).current_master).radius;
    const std::vector<LiquidNode> nodes =
        parse_liquid_stroke_words(std::vector<std::string>(words.begin() + 1, words.end()), R);
    // A node the tracer cannot use (non-finite, negative radius) refuses the stroke.
    if (nodes.empty() || !std::all_of(nodes.begin(), nodes.end(), liquid_node_valid)) return;
    record_font_undo_labelled(s, std::string(tr(s.lang, "Trait liquide", "Liquid stroke")));
    // Same order as for a drawn stroke: undo step, base, then the new stroke.
    prepare_liquid_base(*doc(s).font, *v.glyph);
    edit_glyph(*doc(s).font, *v.glyph).liquid.push_back(LiquidStroke{nodes});
    mark_glyph_edited(s, *v.glyph);
    touch(s);
  }
}

}  // namespace quillora
