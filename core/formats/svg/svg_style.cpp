/*
 * Works out whether an element is filled, stroked or hidden, and parses transform lists.
 * collect_svg_defs has to run before styles are resolved: it fills the context with the style
 * sheet rules, keyed by selector text, and with the elements by id. cascade_svg_style then starts
 * from the style handed down by the parent and applies the element's declarations on top, through
 * apply_style_declaration. Style sheets and style attributes share parse_svg_declarations.
 */
#include "core/formats/svg/svg_style.h"

#include <cmath>
#include <cstdlib>

#include "core/unicode/unicode.h"

namespace quillora {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_svg_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_svg_space(s.back())) s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Works in three steps: comments are cut out, the rest is split at the closing braces, and a
// block's declarations are stored under each usable selector of its comma list. "a,.b{fill:none}"
// adds one declaration to "a" and one to ".b".
void read_style_sheet(std::string_view sheet, SvgWalkContext& context) {
  std::string text;
  for (size_t i = 0; i < sheet.size();) {
    size_t open = sheet.find("/*", i);
    if (open == std::string_view::npos) {
      text.append(sheet.substr(i));
      break;
    }
    text.append(sheet.substr(i, open - i));
    size_t close = sheet.find("*/", open + 2);
    if (close == std::string_view::npos) break;
    i = close + 2;
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t close = rest.find('}');
    std::string_view piece = rest.substr(0, close);
    rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
    size_t brace = piece.find('{');
    if (brace == std::string_view::npos) continue;
    auto decls = parse_svg_declarations(piece.substr(brace + 1));
    std::string_view selectors = piece.substr(0, brace);
    while (true) {
      size_t comma = selectors.find(',');
      std::string_view sel = trim(selectors.substr(0, comma));
      // Rules are looked up by their whole text, as "*", a name, ".class" or "#id", so selectors
      // such as "g path" or "a:hover" could not be found that way and are dropped.
      bool ignored = sel.empty();
      for (char c : sel)
        if (is_svg_space(c) || c == ':') ignored = true;
      if (!ignored) {
        auto& list = context.style_rules[std::string(sel)];
        // Appended, so a later block for the same selector is applied after the earlier one.
        list.insert(list.end(), decls.begin(), decls.end());
      }
      // Has to leave before the next line: npos + 1 wraps to 0, which would remove nothing and
      // repeat the last selector for ever.
      if (comma == std::string_view::npos) break;
      selectors.remove_prefix(comma + 1);
    }
  }
}

void apply_rules(SvgStyle& style, const SvgWalkContext& context, std::string_view selector) {
  auto it = context.style_rules.find(selector);
  if (it == context.style_rules.end()) return;
  for (const auto& [p, v] : it->second) apply_style_declaration(style, p, v);
}

std::vector<std::string> split_unicode_space(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (char32_t c : unicode::utf8_to_utf32(s)) {
    if (unicode::is_white_space(c)) {
      if (!cur.empty()) out.push_back(std::move(cur));
      // A moved-from string holds an unspecified value, so it is cleared before reuse.
      cur.clear();
    } else {
      unicode::append_utf8(cur, c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

constexpr double kDegree = 0.017453292519943295;

}  // namespace

std::vector<SvgDeclaration> parse_svg_declarations(std::string_view text) {
  std::vector<SvgDeclaration> out;
  while (true) {
    size_t semi = text.find(';');
    std::string_view piece = text.substr(0, semi);
    // The first colon splits, so "fill:url(a:b)" keeps "url(a:b)" as its value.
    size_t colon = piece.find(':');
    if (colon != std::string_view::npos)
      out.emplace_back(lower_ascii(trim(piece.substr(0, colon))), std::string(trim(piece.substr(colon + 1))));
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return out;
}

void apply_style_declaration(SvgStyle& style, std::string_view property, std::string_view value) {
  value = trim(value);
  while (value.size() >= 10 && iequals(value.substr(value.size() - 10), "!important")) value.remove_suffix(10);
  // "none !important" has become "none " by now and would match nothing without this second trim.
  value = trim(value);
  if (property == "fill") style.fill = !(iequals(value, "none") || iequals(value, "transparent"));
  else if (property == "stroke") style.stroke = !(iequals(value, "none") || iequals(value, "transparent"));
  else if (property == "display") {
    if (iequals(value, "none")) style.hidden = true;
  } else if (property == "visibility") {
    if (iequals(value, "hidden") || iequals(value, "collapse")) style.hidden = true;
  } else if (property == "opacity") {
    std::string v(value);
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    // The whole value has to be a number: "0" hides the element, "0 abc" does not.
    if (!v.empty() && end == v.c_str() + v.size() && d <= 0) style.hidden = true;
  }
}

void collect_svg_defs(const SvgElement& svg, SvgWalkContext& context) {
  std::vector<const SvgElement*> stack{&svg};
  while (!stack.empty()) {
    const SvgElement* e = stack.back();
    stack.pop_back();
    if (e->name == "style") read_style_sheet(e->text, context);
    const std::string* id = e->attribute("id");
    // emplace keeps the first element when an id occurs twice. The pointers lead into the tree,
    // which has to outlive their use.
    if (id) context.ids.emplace(*id, e);
    if (e->name == "mask" || e->name == "filter" || e->name == "pattern" || e->name == "clipPath" ||
        e->name == "linearGradient" || e->name == "radialGradient")
      context.issues.push_back(SvgIssueUnsupported{e->name, id ? std::optional(*id) : std::nullopt});
    // Pushed in reverse so that elements are popped in source order; the order of the style rules
    // and the choice of the first id depend on it.
    for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(&*it);
  }
}

SvgStyle cascade_svg_style(const SvgElement& element, const SvgWalkContext& context, SvgStyle style) {
  // From the general selector to the specific one, so that "#id" has the last word among the
  // rules.
  if (!context.style_rules.empty()) {
    apply_rules(style, context, "*");
    apply_rules(style, context, element.name);
    if (const std::string* cls = element.attribute("class"))
      for (const auto& c : split_unicode_space(*cls)) apply_rules(style, context, "." + c);
    if (const std::string* id = element.attribute("id")) apply_rules(style, context, "#" + *id);
  }
  for (const auto& [name, value] : element.attributes)
    if (name == "fill" || name == "stroke" || name == "display" || name == "opacity" || name == "visibility")
      apply_style_declaration(style, name, value);
  if (const std::string* s = element.attribute("style"))
    for (const auto& [p, v] : parse_svg_declarations(*s)) apply_style_declaration(style, p, v);
  return style;
}

Affine parse_svg_transform(std::string_view text) {
  Affine total;
  while (true) {
    size_t open = text.find('(');
    if (open == std::string_view::npos) break;
    std::string_view name = trim(text.substr(0, open));
    while (!name.empty() && name.front() == ',') name.remove_prefix(1);
    name = trim(name);
    size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos) break;
    auto a = parse_number_list(text.substr(open + 1, close - open - 1));
    text.remove_prefix(close + 1);
    Affine t;
    if (name == "matrix" && a.size() == 6) t = {a[0], a[1], a[2], a[3], a[4], a[5]};
    else if (name == "translate" && (a.size() == 1 || a.size() == 2)) t = {1, 0, 0, 1, a[0], a.size() == 2 ? a[1] : 0};
    else if (name == "scale" && (a.size() == 1 || a.size() == 2)) t = {a[0], 0, 0, a.size() == 2 ? a[1] : a[0], 0, 0};
    else if (name == "rotate" && (a.size() == 1 || a.size() == 3)) {
      double r = a[0] * kDegree, c = std::cos(r), s = std::sin(r);
      t = {c, s, -s, c, 0, 0};
      if (a.size() == 3) {
        // The shift keeps the given centre in place. For "rotate(90 10 0)" c is 0 and s is 1, so
        // dx is 10 and dy is -10, and the point (10,0) lands on itself.
        t.dx = a[1] - a[1] * c + a[2] * s;
        t.dy = a[2] - a[1] * s - a[2] * c;
      }
    } else if (name == "skewX" && a.size() == 1) t = {1, 0, std::tan(a[0] * kDegree), 1, 0, 0};
    else if (name == "skewY" && a.size() == 1) t = {1, std::tan(a[0] * kDegree), 0, 1, 0, 0};
    // A new function goes to the right of those before it, so the last in the list acts on a point
    // first: "translate(10) scale(2)" takes x 1 to 12.
    total = compose(total, t);
  }
  return total;
}

}  // namespace quillora
