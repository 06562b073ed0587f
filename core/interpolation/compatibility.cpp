/*
 * Finds the first structural difference between layers and words it in the requested language. The
 * glyph-level check takes the first master's layer as the reference, runs the layer comparison
 * against the others and puts the name of the offending layer in front of the message. Each
 * comparison stops at its first mismatch, and counts are compared before elements, which also
 * keeps the indexed loops within both lists.
 */
#include "core/interpolation/compatibility.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/common/text.h"

namespace quillora {
namespace {

// French puts a no-break space before a colon and between a number and its noun.
std::string_view colon(Lang lang) { return tr(lang, "\xC2\xA0:", ":"); }

// "12 contours against 14", "1 contour against 0": the noun in the number of
// the first count, French with a no-break space after it.
std::string counts_differ(std::size_t a, std::size_t b, TextPair pattern, Lang lang) {
  return counted_format(pattern.in(lang), lang, a, b);
}

// The number is the contour's place counted from 1, used only in the message. Equal node counts
// must be established first, since the loop below indexes both contours with one counter.
std::optional<std::string> compare_contours(const Contour& a, const Contour& b, std::size_t number, Lang lang) {
  if (a.nodes.size() != b.nodes.size())
    return fmt::format("contour {}{} {}", number, colon(lang),
                       counts_differ(a.nodes.size(), b.nodes.size(),
                                     {"{}\u00A0{nœud|nœuds} contre {}", "{} {node|nodes} against {}"}, lang));
  if (a.closed != b.closed)
    return fmt::format(
        "contour {}{} {}", number, colon(lang),
        tr(lang, "ouvert d\u2019un côté, fermé de l\u2019autre", "open on one side, closed on the other"));
  for (std::size_t k = 0; k < a.nodes.size(); ++k) {
    const NodeKind ka = a.nodes[k].kind;
    const NodeKind kb = b.nodes[k].kind;
    // Two handles always match; an on-curve node must meet one of its own kind.
    if (ka == kb) continue;
    // Nodes are also reported from 1: a mismatch at index 2 of the first contour reads "contour 1,
    // node 3: different types".
    return fmt::format("contour {}, {} {}{} {}", number, tr(lang, "nœud", "node"), k + 1, colon(lang),
                       tr(lang, "types différents", "different types"));
  }
  return std::nullopt;
}

// For example, "Bold" and "missing layer" give "Bold: missing layer" in English.
std::string line(std::string_view prefix, const std::string& problem, Lang lang) {
  return fmt::format("{}{} {}", prefix, colon(lang), problem);
}

}  // namespace

// The views borrow the anchors' text, so the result must not outlive the anchors or be kept across
// a change to them.
std::vector<std::string_view> sorted_anchor_names(const std::vector<Anchor>& anchors) {
  std::vector<std::string_view> names;
  names.reserve(anchors.size());
  for (const Anchor& a : anchors) names.push_back(a.name);
  std::stable_sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> compare_layers(const Layer& a, const Layer& b, Lang lang) {
  if (a.contours.size() != b.contours.size())
    return counts_differ(a.contours.size(), b.contours.size(),
                         {"{}\u00A0{contour|contours} contre {}", "{} {contour|contours} against {}"}, lang);
  for (std::size_t i = 0; i < a.contours.size(); ++i)
    if (auto problem = compare_contours(a.contours[i], b.contours[i], i + 1, lang)) return problem;
  if (a.components.size() != b.components.size())
    return counts_differ(a.components.size(), b.components.size(),
                         {"{}\u00A0{composant|composants} contre {}", "{} {component|components} against {}"}, lang);
  // Components are compared position by position, so the same bases in another order count as
  // different, whereas the order of anchors does not matter.
  for (std::size_t i = 0; i < a.components.size(); ++i)
    if (a.components[i].base != b.components[i].base)
      return fmt::format("{}{}{}{}{}", tr(lang, "composants différents", "different components"),
                         tr(lang, "\xC2\xA0: ", ": "), a.components[i].base, tr(lang, " et ", " and "),
                         b.components[i].base);
  // Comparing the counts first avoids building and sorting the names when they cannot match.
  // Duplicates count: top, top differs from top, bottom.
  if (a.anchors.size() != b.anchors.size() || sorted_anchor_names(a.anchors) != sorted_anchor_names(b.anchors))
    return std::string(tr(lang, "ancres différentes", "different anchors"));
  return std::nullopt;
}

std::optional<std::string> check_compatibility(const Font& font, const Glyph& glyph, Lang lang) {
  if (font.masters.empty()) return std::nullopt;
  const auto reference = glyph.layers.find(font.masters.front().id);
  // A missing reference layer ends the check without a problem, while a layer missing from a later
  // master is reported as one.
  if (reference == glyph.layers.end()) return std::nullopt;
  for (std::size_t m = 1; m < font.masters.size(); ++m) {
    const Master& master = font.masters[m];
    const auto other = glyph.layers.find(master.id);
    if (other == glyph.layers.end()) return line(master.name, tr(lang, "calque absent", "missing layer"), lang);
    if (auto problem = compare_layers(reference->second, other->second, lang))
      return line(master.name, *problem, lang);
  }
  // The layer map is ordered by key, so intermediate layers come in key order.
  for (const auto& [key, layer] : glyph.layers) {
    // An opening brace at the start of the key marks an intermediate layer. Layers under other
    // keys that are not masters take no part in the check.
    if (key.empty() || key.front() != '{') continue;
    if (auto problem = compare_layers(reference->second, layer, lang)) return line(key, *problem, lang);
  }
  return std::nullopt;
}

}  // namespace quillora
