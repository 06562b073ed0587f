/*
 * Turns the parsed entries of a layer into KeptValue trees with other keys and shapes.
 * glyphs3_layer walks the layer's entries in file order, folds paths and components into one
 * `shapes` list and passes the rest to glyphs3_layer_entry, which picks a converter by key and
 * calls glyphs3_layer again for a background. Entries without a rule of their own end in
 * kept_from_glyphs, so they survive under their old key. The functions share no state and leave
 * their input unchanged. Numbers are mostly carried as the text that spelled them, and are parsed
 * where a component's matrix has to be split.
 */
#include "core/formats/glyphs/glyphs2_keys.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/glyphs/glyphs_source.h"
#include "core/formats/glyphs/plist_text.h"

namespace quillora::glyphs {
namespace {

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// The comma-separated words of "{a, b, …}", blanks and braces left out.
std::vector<std::string_view> brace_words(std::string_view text) {
  // Blanks go first so that the braces are found at the very ends. Empty words are dropped, so
  // "{1, , 2}" gives two words and a caller that needs positions must check the count. The words
  // are views into the caller's text and must not outlive it.
  text = trim_blanks(text);
  if (!text.empty() && text.front() == '{') text.remove_prefix(1);
  if (!text.empty() && text.back() == '}') text.remove_suffix(1);
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view word = trim_blanks(text.substr(0, comma));
    if (!word.empty()) out.push_back(word);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

// The whole word must read as a finite number: "12x" and "inf" both give 0. The copy is there
// because strtod needs a terminated string, which a view does not promise.
double word_number(std::string_view word) {
  const std::string copy(word);
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size() && std::isfinite(v) ? v : 0.0;
}

// The opening brace alone decides; the closing one is not looked for.
bool is_point_text(const PlistValue& v) {
  auto text = v.as_text();
  return text && trim_blanks(*text).starts_with('{');
}

// The entry as it stands, or with a "{x, y}" text as a list.
KeptValue point_or_kept(const PlistValue& v, std::string key) {
  if (is_point_text(v)) return glyphs3_point(*v.as_text(), std::move(key));
  return kept_from_glyphs(v, std::move(key));
}

// "x y LINE SMOOTH" as (x,y,ls), and "x y LINE {name = a;}" as
// (x,y,l,{name = a;}): the node's own data follows its type.
KeptValue glyphs3_node(std::string_view text) {
  // Splits at spaces and stops at a word that begins with '{', so blanks inside the node's data
  // never make words. "10 20 LINE SMOOTH" gives four words. For the last word find returns npos,
  // which min cuts to the text's length.
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (text[i] == '{') break;
    const std::size_t end = std::min(text.find(' ', i), text.size());
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  KeptValue node = KeptValue::array();
  // The empty array tells glyphs3_path to leave this node out.
  if (words.size() < 3) return node;
  node.items.push_back(KeptValue::bare(std::string(words[0])));
  node.items.push_back(KeptValue::bare(std::string(words[1])));
  const std::string_view type = words[2];
  // A type that is none of the three named here becomes "l". SMOOTH adds an 's' to on-curve types
  // only: "CURVE SMOOTH" gives "cs", while an OFFCURVE node stays "o".
  std::string t = type == "OFFCURVE" ? "o" : type == "CURVE" ? "c" : type == "QCURVE" ? "q" : "l";
  if (words.size() > 3 && words[3] == "SMOOTH" && t != "o") t += 's';
  node.items.push_back(KeptValue::bare(std::move(t)));
  if (auto data = glyphs2_node_data(text)) node.items.push_back(std::move(*data));
  return node;
}

KeptValue glyphs3_path(const PlistValue& path) {
  KeptValue out = KeptValue::dict();
  for (const PlistValue& e : path.dict()) {
    // Only `nodes` changes form; the path's other keys are copied in their place.
    if (e.key == "nodes") {
      KeptValue nodes = KeptValue::array("nodes");
      for (const PlistValue& n : e.array())
        if (auto text = n.as_text())
          if (KeptValue node = glyphs3_node(*text); !node.items.empty()) nodes.items.push_back(std::move(node));
      out.items.push_back(std::move(nodes));
    } else {
      out.items.push_back(kept_from_glyphs(e, std::string(e.key)));
    }
  }
  return out;
}

// An entry whose position "{x, y}" is `pos` in format 3 (anchors,
// annotations, guides); its other keys as they stand.
KeptValue glyphs3_positioned(const PlistValue& owner) {
  KeptValue out = KeptValue::dict();
  for (const PlistValue& e : owner.dict()) {
    // A position that is not a brace text is still renamed to `pos`, with its value untouched.
    if (e.key == "position") out.items.push_back(point_or_kept(e, "pos"));
    else out.items.push_back(kept_from_glyphs(e, std::string(e.key)));
  }
  return out;
}

// Hints give their nodes and scales as "{a, b}" texts in format 2.
KeptValue glyphs3_hint(const PlistValue& hint) {
  KeptValue out = KeptValue::dict();
  // The test is on the value, not the key: "{3, 1}" becomes (3,1) under any key, and other values
  // pass through.
  for (const PlistValue& e : hint.dict()) out.items.push_back(point_or_kept(e, std::string(e.key)));
  return out;
}

// The converters read their argument as a dictionary, so items of another kind go round them and
// are kept as they stand.
KeptValue converted_list(const PlistValue& list, std::string key, KeptValue (*convert)(const PlistValue&)) {
  KeptValue out = KeptValue::array(std::move(key));
  for (const PlistValue& item : list.array())
    out.items.push_back(item.is_dict() ? convert(item) : kept_from_glyphs(item));
  return out;
}

// Paths and components of a format-2 layer or background as format-3 shapes:
// the components first, as the writer lays out a layer's own.
KeptValue glyphs3_shapes(const PlistValue& owner) {
  // Items that are not dictionaries are skipped. The result may be empty, and the caller decides
  // whether to write the key.
  KeptValue shapes = KeptValue::array("shapes");
  if (const PlistValue* components = owner.get_array("components"))
    for (const PlistValue& c : components->array())
      if (c.is_dict()) shapes.items.push_back(glyphs3_component(c));
  if (const PlistValue* paths = owner.get_array("paths"))
    for (const PlistValue& p : paths->array())
      if (p.is_dict()) shapes.items.push_back(glyphs3_path(p));
  return shapes;
}

}  // namespace

std::optional<KeptValue> glyphs2_node_data(std::string_view node) {
  const std::size_t open = node.find('{');
  if (open == std::string_view::npos) return std::nullopt;
  // The parse result is local, but kept_from_glyphs copies its texts, so the returned value stands
  // on its own. Text that fails to parse and an empty dictionary both give none, and the node then
  // gets no fourth item.
  auto parsed = parse_plist_text(std::string(node.substr(open)), Lang::En);
  if (!parsed || !parsed->is_dict() || parsed->dict().empty()) return std::nullopt;
  return kept_from_glyphs(*parsed);
}

KeptValue glyphs3_point(std::string_view text, std::string key) {
  KeptValue out = KeptValue::array(std::move(key));
  for (std::string_view word : brace_words(text)) out.items.push_back(KeptValue::bare(std::string(word)));
  return out;
}

KeptValue glyphs3_component(const PlistValue& c) {
  KeptValue out = KeptValue::dict();
  // An `alignment` the component states itself wins. It is copied by the general branch below, so
  // adding -1 as well would give the key twice.
  const bool disabled = c.get_int("disableAlignment") == 1 && !c.get("alignment");
  for (const PlistValue& e : c.dict()) {
    if (e.key == "name") {
      out.items.push_back(kept_from_glyphs(e, "ref"));
    } else if (e.key == "transform") {
      const std::vector<std::string_view> words = brace_words(e.as_text().value_or(""));
      // The terms are read by position, so any other count of words yields no entry at all.
      if (words.size() != 6) continue;
      std::array<double, 6> t{};
      for (std::size_t i = 0; i < 6; ++i) t[i] = word_number(words[i]);
      auto pair = [](std::string key, KeptValue a, KeptValue b) {
        KeptValue p = KeptValue::array(std::move(key));
        p.items.push_back(std::move(a));
        p.items.push_back(std::move(b));
        return p;
      };
      // A zero offset is left unsaid: "{1, 0, 0, 1, 30, 0}" gives pos (30,0) and nothing else.
      if (t[4] != 0 || t[5] != 0)
        out.items.push_back(pair("pos", KeptValue::bare(std::string(words[4])), KeptValue::bare(std::string(words[5]))));
      // With both cross terms zero no angle is needed, and mirroring stays a negative scale: "{-1,
      // 0, 0, 1, 0, 0}" gives scale (-1,1). A unit scale is left out.
      if (t[1] == 0 && t[2] == 0) {
        // Scale alone: its numbers as the file spells them.
        if (t[0] != 1 || t[3] != 1)
          out.items.push_back(pair("scale", KeptValue::bare(std::string(words[0])), KeptValue::bare(std::string(words[3]))));
        continue;
      }
      // A scale then a rotation, when the part does not slant and those
      // terms, as written, give its numbers back to the last digit; else the
      // matrix as the file spells it.
      const double angle = std::atan2(t[1], t[0]);
      // Turning the matrix back by the angle leaves the scales and the slant. hypot makes sx
      // non-negative, so a mirrored part shows as a negative sy. For a quarter turn, "{0, 1, -1,
      // 0, 0, 0}", the angle is 90, both scales are 1 and the slant is zero but for rounding.
      const double cos = std::cos(angle), sin = std::sin(angle);
      const double slant = cos * t[2] + sin * t[3];
      const double sx = std::hypot(t[0], t[1]), sy = -sin * t[2] + cos * t[3];
      // Takes a number through its written form and back, so the comparison below sees the rounded
      // values a reader of the file would get.
      auto written = [](double v) { return std::strtod(format_glyphs_number(v).c_str(), nullptr); };
      const auto m = glyphs3_component_matrix({0, 0}, written(angle * 180 / std::numbers::pi), {written(sx), written(sy)});
      // The slant is allowed 1e-9, growing with sy once that exceeds 1: at sy = 500 the limit is
      // 5e-7. The four terms must then match exactly.
      if (std::abs(slant) > 1e-9 * std::max(1.0, std::abs(sy)) || m[0] != t[0] || m[1] != t[1] || m[2] != t[2] ||
          m[3] != t[3]) {
        // The full transform holds the offset too, so the `pos` added above has to go or the part
        // would be moved twice.
        out.erase("pos");
        out.items.push_back(kept_from_glyphs(e, "transform"));
        continue;
      }
      out.items.push_back(KeptValue::number(angle * 180 / std::numbers::pi, "angle"));
      out.items.push_back(pair("scale", KeptValue::number(sx), KeptValue::number(sy)));
    } else if (e.key == "disableAlignment") {
      // The old key itself is never copied; a value other than 1 leaves nothing behind.
      if (disabled) out.items.push_back(KeptValue::number(std::int64_t(-1), "alignment"));
    } else {
      out.items.push_back(kept_from_glyphs(e, std::string(e.key)));
    }
  }
  return out;
}

KeptValue glyphs3_layer_entry(const PlistValue& e) {
  // The kind is tested along with the key, so an entry of an unexpected kind falls through to the
  // last line and keeps its old key and value.
  if (e.key == "anchors" && e.is_array()) return converted_list(e, "anchors", glyphs3_positioned);
  if (e.key == "annotations" && e.is_array()) return converted_list(e, "annotations", glyphs3_positioned);
  if (e.key == "guideLines" && e.is_array()) return converted_list(e, "guides", glyphs3_positioned);
  if (e.key == "hints" && e.is_array()) return converted_list(e, "hints", glyphs3_hint);
  if (e.key == "background" && e.is_dict()) {
    // A background nests the same entries as a layer. glyphs3_layer returns a dictionary without a
    // key, so the key is set afterwards.
    KeptValue background = glyphs3_layer(e);
    background.key = "background";
    return background;
  }
  if (e.key == "leftMetricsKey") return kept_from_glyphs(e, "metricLeft");
  if (e.key == "rightMetricsKey") return kept_from_glyphs(e, "metricRight");
  if (e.key == "widthMetricsKey") return kept_from_glyphs(e, "metricWidth");
  if (e.key == "vertWidthMetricsKey") return kept_from_glyphs(e, "metricVertWidth");
  return kept_from_glyphs(e, std::string(e.key));
}

namespace {

// What Glyphs 2 says in a layer's name, Glyphs 3 says in its attributes: a
// bracket layer "Bold [120]" (or "]120]", below the value) on the first axis,
// a colour layer "Color 2".
std::optional<KeptValue> layer_attributes(std::string_view name) {
  // Reads backwards from the last ']': digits, then an opening '[' or ']', with blanks allowed
  // between. In "Bold [120]" close is 9, the digits span 6 to 9 and the bracket at 5 is '[',
  // giving min = 120; "Bold ]120]" gives max = 120.
  const std::size_t close = name.rfind(']');
  if (close != std::string_view::npos && close > 0) {
    std::size_t digits = close;
    while (digits > 0 && name[digits - 1] == ' ') --digits;
    std::size_t first = digits;
    while (first > 0 && name[first - 1] >= '0' && name[first - 1] <= '9') --first;
    std::size_t open = first;
    while (open > 0 && name[open - 1] == ' ') --open;
    // Plain digits only: "[]" and "[-5]" fail here and go on to the colour test. A name with both
    // forms, such as "Color 2 [120]", yields the axis rule alone.
    if (first < digits && open > 0 && (name[open - 1] == '[' || name[open - 1] == ']')) {
      KeptValue rule = KeptValue::dict();
      rule.items.push_back(KeptValue::bare(std::string(name.substr(first, digits - first)), name[open - 1] == '[' ? "min" : "max"));
      KeptValue rules = KeptValue::array("axisRules");
      rules.items.push_back(std::move(rule));
      KeptValue attr = KeptValue::dict("attr");
      attr.items.push_back(std::move(rules));
      return attr;
    }
  }
  const std::string_view trimmed = trim_blanks(name);
  if (trimmed.starts_with("Color ")) {
    const std::string_view index = trimmed.substr(6);
    // The whole remainder must be digits or a single "*", so "Color 2b" gives no attribute.
    const bool number = !index.empty() && index.find_first_not_of("0123456789") == std::string_view::npos;
    if (number || index == "*") {
      KeptValue attr = KeptValue::dict("attr");
      attr.items.push_back(number ? KeptValue::bare(std::string(index), "colorPalette")
                                  : KeptValue::string("*", "colorPalette"));
      return attr;
    }
  }
  return std::nullopt;
}

}  // namespace

// A layer or a background.
KeptValue glyphs3_layer(const PlistValue& layer) {
  KeptValue out = KeptValue::dict();
  // Only a layer tied to a master has its name interpreted, and an `attr` of its own is never
  // doubled by a derived one.
  if (layer.get_text("associatedMasterId") && !layer.get("attr"))
    if (auto attr = layer_attributes(layer.get_text("name").value_or(""))) out.items.push_back(std::move(*attr));
  bool shapes_done = false;
  for (const PlistValue& e : layer.dict()) {
    if (e.key == "paths" || e.key == "components") {
      // Whichever of the two keys comes first writes the shapes of both, at its own place; the
      // second is skipped, or every shape would appear twice.
      if (std::exchange(shapes_done, true)) continue;
      KeptValue shapes = glyphs3_shapes(layer);
      if (!shapes.items.empty()) out.items.push_back(std::move(shapes));
    } else {
      out.items.push_back(glyphs3_layer_entry(e));
    }
  }
  return out;
}

}  // namespace quillora::glyphs
