/*
 * Reads facts from the font model and turns them into numbers, names and report lines. Apart from
 * new_untitled_font, which makes a font, the functions take the font as const and keep nothing
 * between calls. instance_shown_names relies on instance_families giving its list in the
 * instances' order, and rule_report_lines writes its bounds through number_text.
 */
#include "app/shell/font_facts.h"
#include "app/shell/lang_text.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/formats/ufo/ufo_kept.h"
#include "core/model/font.h"
#include "core/common/text.h"

namespace quillora {
namespace {

// Values within 1e-9 of a whole number print as that number: 399.9999999999 gives "400", while
// 62.5 stays "62.5".
std::string number_text(double v) {
  if (std::fabs(v - std::round(v)) < 1e-9) return fmt::format("{}", std::llround(v));
  return fmt::format("{}", v);
}

}  // namespace

std::vector<std::string> instance_families(const Font& font) {
  std::vector<std::string> out;
  for (const Instance& i : font.instances) out.push_back(instance_family_name(font, i));
  return out;
}

std::vector<std::string> instance_shown_names(const Font& font) {
  const std::vector<std::string> families = instance_families(font);
  // Without instances the predicate is not called, so front() is not reached on an empty list.
  const bool several = std::any_of(families.begin(), families.end(),
                                   [&](const std::string& f) { return f != families.front(); });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < font.instances.size(); ++i)
    out.push_back(several ? families[i] + " " + font.instances[i].name : font.instances[i].name);
  return out;
}

std::shared_ptr<Font> new_untitled_font(Lang lang) {
  auto f = std::make_shared<Font>(new_font());
  f->info.family = tr(lang, "Sans titre", "Untitled");
  return f;
}

std::string font_family(const Font& f) { return f.info.family; }
size_t master_count(const Font& f) { return f.masters.size(); }
size_t glyph_count(const Font& f) { return f.glyphs.size(); }
unsigned units_per_em(const Font& f) { return f.info.upm; }
bool has_cross_sources(const Font& f) { return f.cross != nullptr; }
std::string only_master_name(const Font& f) { return f.masters.size() == 1 ? f.masters.front().name : std::string(); }

bool has_drawn_glyph(const Font& f) {
  for (const auto& g : f.glyphs)
    for (const auto& [key, layer] : g->layers)
      if (!layer.contours.empty() || !layer.components.empty()) return true;
  return false;
}

std::vector<std::string> master_location_text(const Font& f, const std::string& master_id) {
  std::vector<std::string> out;
  const Master* m = nullptr;
  for (const auto& candidate : f.masters)
    if (candidate.id == master_id) m = &candidate;
  // An unknown id gives an empty list, the same answer as a master whose location names none of
  // the font's axes.
  if (!m) return out;
  // Walking the font's axes, not the location, gives the lines the axis order and leaves out tags
  // the font has no axis for. Values are rounded to whole numbers, so 62.5 reads 63.
  for (const auto& a : f.axes) {
    auto it = m->location.find(a.tag);
    if (it == m->location.end()) continue;
    out.push_back(fmt::format("{} {}", a.tag, std::lround(it->second)));
  }
  return out;
}

std::vector<std::string> rule_report_lines(const Font& f, Lang lang) {
  std::vector<std::string> out;
  for (const auto& rule : f.rules) {
    std::string names;
    for (const auto& sub : rule.subs) {
      if (!names.empty()) names += ' ';
      names += sub.first;
    }
    // The further conditions of the first set, then each other set.
    std::string more;
    // The format depends on the language and on the condition's place, so it is known only at run
    // time and goes through fmt::runtime.
    auto add = [&](std::string_view format, const RuleCondition& c) {
      more += fmt::format(fmt::runtime(format), c.axis, number_text(c.min), number_text(c.max));
    };
    const std::string_view also = tr(lang, " et {} de {} à {}", " and {} from {} to {}");
    for (const RuleCondition& c : rule.conditions) add(also, c);
    // The first condition of each further set starts with "or", the rest with "and". For wght 600
    // to 900, a further condition wdth 75 to 100 and another set with opsz 8 to 12, the line reads
    // "wght from 600 to 900 and wdth from 75 to 100 or opsz from 8 to 12". An empty set adds
    // nothing.
    for (const auto& set : rule.other_sets)
      for (size_t i = 0; i < set.size(); ++i) add(i == 0 ? tr(lang, " ou {} de {} à {}", " or {} from {} to {}") : also, set[i]);
    out.push_back(counted_format_plain(tr(lang, "règle {} : {} de {} à {}{}, {} {substitution|substitutions} : {}",
                                          "rule {}: {} from {} to {}{}, {} {substitution|substitutions}: {}"),
                                       lang, rule.name, rule.axis, number_text(rule.min), number_text(rule.max), more, rule.subs.size(),
                              names));
  }
  return out;
}

}  // namespace quillora
