/*
 * Turns the text of an XML property list into a tree of PlistValue and back, and provides lookup,
 * editing and comparison for that tree. Reading parses the XML, checks for a single value under
 * the root, then descends recursively through convert, which stops at the first fault and passes
 * it up. Writing goes through append_value, which appends to one shared string and mirrors the
 * same recursion. The functions in the detail namespace are entry points to both recursions for
 * callers that embed a value in a larger document.
 */
#include "ufo/plist.h"

#include <cmath>
#include <unordered_map>

#include "ufo/xml_detail.h"
#include "ufo/wording.h"

namespace quillora::ufo {

// A linear scan that gives null for an absent key. The pointer goes into the entries vector, so
// adding or erasing an entry can leave it dangling.
const PlistValue* PlistDict::find(std::string_view key) const {
  for (const auto& e : entries)
    if (e.key == key) return &e.value;
  return nullptr;
}

PlistValue* PlistDict::find(std::string_view key) {
  for (auto& e : entries)
    if (e.key == key) return &e.value;
  return nullptr;
}

// Looking the key up first keeps keys unique and leaves a replaced entry in its place. Each call
// scans the dictionary, so filling a large one this way takes quadratic time.
void PlistDict::set(std::string key, PlistValue value) {
  if (auto* v = find(key)) {
    *v = std::move(value);
    return;
  }
  entries.push_back({std::move(key), std::move(value)});
}

bool PlistDict::erase(std::string_view key) {
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (it->key == key) {
      // Erasing invalidates the iterator, so the loop must end here; only the first match goes.
      entries.erase(it);
      return true;
    }
  return false;
}

// The tests are on the pointers, not the numbers, so a stored 0 gives 0.0 rather than nothing.
// Integers beyond 2^53 in size may be rounded.
std::optional<double> PlistValue::number() const {
  if (auto* i = integer()) return static_cast<double>(*i);
  if (auto* d = real()) return *d;
  return std::nullopt;
}

// Variants compare the held type first: the integer 1 and the real 1.0 are unequal.
bool operator==(const PlistValue& a, const PlistValue& b) { return a.v == b.v; }
// Order counts: the same keys and values in another order make unequal dictionaries.
bool operator==(const PlistDict& a, const PlistDict& b) { return a.entries == b.entries; }
bool operator==(const PlistEntry& a, const PlistEntry& b) { return a.key == b.key && a.value == b.value; }

namespace detail {
namespace {

// Tests single characters only; the length of the text and the place of '=' are not checked.
bool is_base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

// `depth` is the number of containers already around `node`. `source` is the XML text handed to
// node_fault with the faulty node.
Result<PlistValue> convert(const pugi::xml_node& node, int depth, std::string_view source, Lang lang) {
  const std::string_view name = node.name();
  if (name == "string") return PlistValue(element_text(node));
  if (name == "integer") {
    if (auto i = parse_integer(element_text(node))) return PlistValue(*i);
    return node_fault(node, source, said(lang, {"<integer> ne contient pas d’entier dans les limites", "<integer> holds no integer in range"}), lang);
  }
  if (name == "real") {
    auto d = parse_double(element_text(node));
    // NaN and the infinities have no place in a font's values, nor a spelling in the project file.
    if (d && !std::isfinite(*d))
      return node_fault(node, source, said(lang, {"<real> ne contient pas de nombre fini", "<real> holds no finite number"}), lang);
    if (d) return PlistValue(*d);
    return node_fault(node, source, said(lang, {"<real> ne contient pas de nombre", "<real> holds no number"}), lang);
  }
  if (name == "true") return PlistValue(true);
  if (name == "false") return PlistValue(false);
  if (name == "date") return PlistValue(PlistDate{element_text(node)});
  if (name == "data") {
    PlistData d;
    for (char c : element_text(node)) {
      // Text wrapped over lines is joined: "QUJD", a line break and "REVG" give "QUJDREVG".
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
      if (!is_base64_char(c)) return node_fault(node, source, said(lang, {"<data> contient un caractère qui n’est pas du Base64", "<data> holds a character that is not Base64"}), lang);
      d.base64 += c;
    }
    return PlistValue(std::move(d));
  }
  if (name != "array" && name != "dict") return node_fault(node, source, said(lang, {"élément inconnu <{}>", "unknown element <{}>"}, name), lang);
  // Only containers reach this test, before recursing. Starting from depth 0, the hundredth nested
  // container (depth 99) is accepted and the next refused, while a plain value at depth 100 still
  // passes.
  if (depth >= kMaxPlistDepth) return node_fault(node, source, said(lang, {"liste de propriétés trop imbriquée", "property list nested too deeply"}), lang);
  if (name == "array") {
    PlistArray a;
    for (auto child : node.children()) {
      // Comments and text between the elements are passed over.
      if (child.type() != pugi::node_element) continue;
      auto v = convert(child, depth + 1, source, lang);
      if (!v) return fail(v.take_error());
      a.push_back(std::move(v).value());
    }
    return PlistValue(std::move(a));
  }
  PlistDict d;
  // A repeated key keeps its first place and takes the later value; the index
  // keeps large dictionaries (contents.plist, kerning) linear to read.
  std::unordered_map<std::string, size_t> index;
  // Holds the key still waiting for its value, so the loop alternates between the two. A second
  // <key> in a row is taken as the value and refused by convert as an unknown element.
  std::optional<std::string> key;
  for (auto child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    if (!key) {
      if (std::string_view(child.name()) != "key") return node_fault(child, source, said(lang, {"une valeur de <dict> n’a pas de <key>", "a <dict> value has no <key>"}), lang);
      key = element_text(child);
      continue;
    }
    auto v = convert(child, depth + 1, source, lang);
    if (!v) return fail(v.take_error());
    // The key is copied into the index because the entry needs it too. The size before the append
    // is the new entry's position: a=1, b=2, a=3 stores a at 0 and b at 1, then overwrites
    // position 0, giving a=3, b=2.
    auto [it, fresh] = index.emplace(*key, d.entries.size());
    if (fresh) d.entries.push_back({std::move(*key), std::move(v).value()});
    else d.entries[it->second].value = std::move(v).value();
    key.reset();
  }
  // The loop ended with a key still waiting.
  if (key) return node_fault(node, source, said(lang, {"la <key> {} n’a pas de valeur", "the <key> {} has no value"}, *key), lang);
  return PlistValue(std::move(d));
}

// Keeps a whole number recognisable as a real: where format_number gives "2", the result is "2.0".
// Texts with a point or an exponent stay as they are.
std::string real_text(double v) {
  std::string s = format_number(v);
  if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// `level` is both the indentation and the recursion guard, and it starts at the caller's own
// level, hence a limit above the reader's: 108 passes, 109 fails. A failure leaves the text
// appended so far in `out`, so the caller must discard it.
Status append_value(std::string& out, const PlistValue& value, std::string_view indent, int level, Lang lang) {
  if (level > kMaxPlistDepth + 8) return fail(said(lang, {"liste de propriétés trop imbriquée", "property list nested too deeply"}));
  auto pad = [&](int n) {
    for (int i = 0; i < n; ++i) out += indent;
  };
  // `escape` is set for strings and dates, whose text is free; the other callers pass digits or
  // checked Base64.
  auto simple = [&](std::string_view tag, std::string_view text, bool escape) -> Status {
    pad(level);
    out += '<';
    out += tag;
    out += '>';
    if (escape) {
      if (auto s = append_escaped(out, text, false, lang); !s) return s;
    } else {
      out += text;
    }
    out += "</";
    out += tag;
    out += ">\n";
    return {};
  };
  return std::visit(
      [&](const auto& x) -> Status {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return simple("string", x, true);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          return simple("integer", std::to_string(x), false);
        } else if constexpr (std::is_same_v<T, double>) {
          return simple("real", real_text(x), false);
        } else if constexpr (std::is_same_v<T, bool>) {
          pad(level);
          out += x ? "<true/>\n" : "<false/>\n";
          return {};
        } else if constexpr (std::is_same_v<T, PlistData>) {
          // The text is written unescaped and may come from code rather than from convert, so it
          // is checked before anything is appended. Blanks are refused here too.
          for (char c : x.base64)
            if (!is_base64_char(c)) return fail(said(lang, {"<data> contient un caractère qui n’est pas du Base64", "<data> holds a character that is not Base64"}));
          return simple("data", x.base64, false);
        } else if constexpr (std::is_same_v<T, PlistDate>) {
          return simple("date", x.text, true);
        } else if constexpr (std::is_same_v<T, PlistArray>) {
          pad(level);
          if (x.empty()) {
            out += "<array/>\n";
            return {};
          }
          out += "<array>\n";
          for (const auto& v : x)
            if (auto s = append_value(out, v, indent, level + 1, lang); !s) return s;
          pad(level);
          out += "</array>\n";
          return {};
        } else {
          // The branch left for PlistDict. A new alternative in the variant needs its own branch
          // above, or it lands here.
          pad(level);
          if (x.empty()) {
            out += "<dict/>\n";
            return {};
          }
          out += "<dict>\n";
          for (const auto& e : x.entries) {
            // Key and value are siblings in the XML, so both take the same level.
            if (auto s = append_plist_key(out, e.key, indent, level + 1, lang); !s) return s;
            if (auto s = append_value(out, e.value, indent, level + 1, lang); !s) return s;
          }
          pad(level);
          out += "</dict>\n";
          return {};
        }
      },
      value.v);
}

}  // namespace

Status append_plist_key(std::string& out, std::string_view key, std::string_view indent, int level, Lang lang) {
  for (int i = 0; i < level; ++i) out += indent;
  out += "<key>";
  if (auto s = append_escaped(out, key, false, lang); !s) return s;
  out += "</key>\n";
  return {};
}

// A caller whose element already sits inside other containers passes their number as `depth`, so
// that the nesting limit covers the whole.
Result<PlistValue> plist_from_element(const pugi::xml_node& node, std::string_view source, Lang lang, int depth) {
  return convert(node, depth, source, lang);
}

Status append_plist_value(std::string& out, const PlistValue& value, std::string_view indent, int level, Lang lang) {
  return append_value(out, value, indent, level, lang);
}

}  // namespace detail

Result<PlistValue> read_plist(std::string_view xml, Lang lang) {
  pugi::xml_document doc;
  // `doc` owns the nodes and ends with this call; the returned tree holds its own strings.
  if (auto s = detail::parse_xml(doc, xml, lang); !s) return fail(s.error());
  auto root = doc.document_element();
  if (std::string_view(root.name()) != "plist") return fail(said(lang, {"l’élément racine est <{}> et non <plist>", "the root element is <{}>, not <plist>"}, root.name()));
  pugi::xml_node value;
  // The scan goes on after the first element so that a second one is refused rather than ignored.
  for (auto child : root.children())
    if (child.type() == pugi::node_element) {
      if (value) return fail(said(lang, {"<plist> contient plus d’une valeur", "<plist> holds more than one value"}));
      value = child;
    }
  if (!value) return fail(said(lang, {"<plist> ne contient aucune valeur", "<plist> holds no value"}));
  return detail::plist_from_element(value, xml, lang, 0);
}

Result<std::string> write_plist(const PlistValue& value, Lang lang) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  // On failure the partial text is dropped with `out`, and only the message is returned.
  if (auto s = detail::append_plist_value(out, value, "\t", 0, lang); !s) return fail(s.error());
  out += "</plist>\n";
  return out;
}

}  // namespace quillora::ufo
