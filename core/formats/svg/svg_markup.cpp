/*
 * Reads SVG markup into a tree of elements and works out the matrix that takes the drawing's units
 * to y-up coordinates. open_svg_frame drives it: MarkupReader builds the tree, find_svg_element
 * locates the svg element, and the number and length scanners read its view box and size. The
 * reader is lenient, keeping what it has read when markup is unfinished. Deep nesting is cut
 * rather than followed, and both the tree search and the element destructor use explicit lists
 * instead of recursion.
 */
#include "core/formats/svg/svg_markup.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/lang_text.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// Empty text counts as space only, which open_svg_frame relies on to tell an empty document from
// one without tags.
bool unicode_space_only(std::string_view s) {
  for (char32_t c : unicode::utf8_to_utf32(s))
    if (!unicode::is_white_space(c)) return false;
  return true;
}

// Standard decimal conversion of a whole text; strtod accepts the forms the
// scanners let through (a trailing point included).
std::optional<double> to_double(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // strtod needs a terminated string, which a view does not promise.
  std::string copy(s);
  char* end = nullptr;
  double v = std::strtod(copy.c_str(), &end);
  // The whole text must be consumed, so "1.5px" gives nothing. A number too large, such as 1e999,
  // does pass, as infinity.
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return v;
}

}  // namespace

bool is_svg_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

SvgElement::~SvgElement() {
  // Move grandchildren up into a flat work list so no destructor recurses deeply.
  std::vector<SvgElement> pending = std::move(children);
  while (!pending.empty()) {
    // Taken out of the list before its children are added, because push_back may move the list's
    // storage.
    SvgElement last = std::move(pending.back());
    pending.pop_back();
    for (auto& c : last.children) pending.push_back(std::move(c));
    // With its children gone, `last` is destroyed without further descent, however deep the tree
    // was.
    last.children.clear();
  }
}

// The pointer leads into this element and lasts only as long as its attributes are unchanged. Null
// means absent, as distinct from an empty value, and the first of duplicate names wins.
const std::string* SvgElement::attribute(std::string_view attr_name) const {
  for (const auto& [k, v] : attributes)
    if (k == attr_name) return &v;
  return nullptr;
}

// Decodes in a single pass, so "&amp;lt;" becomes "&lt;" and not "<". References it does not know
// stay in the text as written.
std::string decode_xml_entities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    size_t semi = text.find(';', amp + 1);
    // No semicolon remains, so no later reference can be complete either and the rest is copied
    // unchanged.
    if (semi == std::string_view::npos) {
      out.append(text.substr(amp));
      break;
    }
    std::string_view ref = text.substr(amp + 1, semi - amp - 1);
    std::optional<std::string> replacement;
    if (ref == "lt") replacement = "<";
    else if (ref == "gt") replacement = ">";
    else if (ref == "amp") replacement = "&";
    else if (ref == "quot") replacement = "\"";
    else if (ref == "apos") replacement = "'";
    else if (ref.size() >= 2 && ref[0] == '#') {
      std::string_view digits = ref.substr(1);
      int base = 10;
      // "&#x41;" and "&#65;" both give "A"; only a lower-case x marks hexadecimal.
      if (!digits.empty() && digits[0] == 'x') {
        base = 16;
        digits.remove_prefix(1);
      }
      // from_chars does not accept a plus sign, so one is removed first.
      if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
      uint32_t cp = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, base);
      // The digits must be used up, without overflow, and must name a code point up to U+10FFFF
      // that is not a surrogate. Otherwise the reference is left as text.
      if (!digits.empty() && ec == std::errc() && p == digits.data() + digits.size() && cp <= 0x10FFFF &&
          !(cp >= 0xD800 && cp < 0xE000)) {
        std::string s;
        unicode::append_utf8(s, cp);
        replacement = s;
      }
    }
    if (replacement) {
      out += *replacement;
      i = semi + 1;
    } else {
      // Only the ampersand is consumed, because the semicolon found may belong to a later
      // reference: "a & b &lt;" must still end in "<".
      out += '&';
      i = amp + 1;
    }
  }
  return out;
}

// Reads one number and moves `pos` past it. On failure `pos` has still moved over leading spaces
// and commas, but not over the text that is no number. Numbers need no separator: "10-5" gives 10
// then -5, and "1.5.5" gives 1.5 then .5.
std::optional<double> scan_svg_number(std::string_view t, size_t& pos) {
  while (pos < t.size() && (is_svg_space(t[pos]) || t[pos] == ',')) ++pos;
  if (pos >= t.size()) return std::nullopt;
  size_t p = pos;
  if (t[p] == '+' || t[p] == '-') ++p;
  size_t digits = 0;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p, ++digits;
  if (p < t.size() && t[p] == '.') {
    ++p;
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p, ++digits;
  }
  // Digits before and after the point are counted together, so "5." and ".5" are numbers while "."
  // and "-" are not.
  if (digits == 0) return std::nullopt;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
    // The exponent is looked at ahead and taken only if it has digits: "2em" gives 2 and leaves
    // `pos` at the "e".
    size_t q = p + 1;
    if (q < t.size() && (t[q] == '+' || t[q] == '-')) ++q;
    size_t exp_digits = 0;
    while (q < t.size() && t[q] >= '0' && t[q] <= '9') ++q, ++exp_digits;
    if (exp_digits > 0) p = q;
  }
  auto v = to_double(t.substr(pos, p - pos));
  if (!v) return std::nullopt;
  pos = p;
  return v;
}

// Stops at the first thing that is not a number and keeps what came before: "0 0 100 x 50" gives
// three values.
std::vector<double> parse_number_list(std::string_view text) {
  std::vector<double> out;
  size_t pos = 0;
  while (auto v = scan_svg_number(text, pos)) out.push_back(*v);
  return out;
}

// Gives the length in px, or nothing for a unit outside the list: "72pt" is 96, while "100%" and
// "2em" have no value here.
std::optional<double> parse_svg_length(std::string_view text) {
  while (!text.empty() && is_svg_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_svg_space(text.back())) text.remove_suffix(1);
  size_t n = 0;
  while (n < text.size() && ((text[n] >= '0' && text[n] <= '9') || text[n] == '+' || text[n] == '-' ||
                             text[n] == '.' || text[n] == 'e' || text[n] == 'E'))
    ++n;
  // In "2em" the scan above also takes the "e", which belongs to the unit, so it is given back:
  // the number is "2" and the unit "em".
  if (n > 0 && n < text.size() && (text[n - 1] == 'e' || text[n - 1] == 'E')) --n;
  auto number = to_double(text.substr(0, n));
  if (!number) return std::nullopt;
  std::string_view unit = text.substr(n);
  while (!unit.empty() && is_svg_space(unit.front())) unit.remove_prefix(1);
  double factor;
  if (unit.empty() || unit == "px") factor = 1;
  else if (unit == "pt") factor = 1.3333333333333333;
  else if (unit == "pc") factor = 16;
  else if (unit == "mm") factor = 3.7795275590551185;
  else if (unit == "cm") factor = 37.79527559055118;
  else if (unit == "in") factor = 96;
  else return std::nullopt;
  return *number * factor;
}

// The starting element can itself be the match. The pointer returned leads into the given tree and
// must not outlive it.
const SvgElement* find_svg_element(const SvgElement& element, std::string_view name) {
  // Depth first, parents before children, without recursion.
  std::vector<const SvgElement*> stack{&element};
  while (!stack.empty()) {
    const SvgElement* e = stack.back();
    stack.pop_back();
    if (e->name == name) return e;
    // Pushed in reverse so that the first child is popped first, which makes the match the first
    // in document order.
    for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

// The last line answers for SvgErrorNoSvgElement, and would also answer for an error type added
// without a test. An I/O message was worded when the error was made, so only the separator follows
// `lang` here.
std::string svg_error_text(const SvgError& error, Lang lang) {
  if (const auto* io = std::get_if<SvgErrorIo>(&error)) return io->path + tr(lang, "\u00A0: ", ": ") + io->message;
  if (std::holds_alternative<SvgErrorNoTags>(error))
    return tr(lang, "ce n'est pas un document SVG (aucune balise)", "this is not an SVG document (no tags)");
  if (std::holds_alternative<SvgErrorEmpty>(error)) return tr(lang, "document SVG vide", "empty SVG document");
  if (std::holds_alternative<SvgErrorStopped>(error)) return tr(lang, "lecture du SVG arrêtée", "SVG reading stopped");
  return tr(lang, "pas d'élément <svg>", "no <svg> element");
}

namespace {

// Builds the tree with a stack of open elements whose bottom entry is a nameless root holding the
// top level. An element joins its parent when it is closed. The text is only viewed, so it must
// outlive the reader, and read() moves the root out, so it serves once.
class MarkupReader {
 public:
  explicit MarkupReader(std::string_view t) : t_(t) { stack_.emplace_back(); }

  SvgElement read(bool& nesting_cut) {
    size_t p = 0;
    while (p < t_.size()) {
      size_t lt = t_.find('<', p);
      if (lt == std::string_view::npos) {
        add_text(t_.substr(p), true);
        break;
      }
      std::string_view between = t_.substr(p, lt - p);
      // White space between tags is dropped, but text with anything else in it keeps its
      // surrounding spaces.
      if (!between.empty() && !unicode_space_only(between)) add_text(between, true);
      std::string_view rest = t_.substr(lt);
      if (rest.substr(0, 4) == "<!--") {
        size_t end = t_.find("-->", lt + 4);
        // An unfinished comment ends the reading; the elements met so far are still returned.
        if (end == std::string_view::npos) break;
        p = end + 3;
      } else if (rest.substr(0, 9) == "<![CDATA[") {
        size_t end = t_.find("]]>", lt + 9);
        size_t stop = end == std::string_view::npos ? t_.size() : end;
        // CDATA is taken literally, so "&lt;" inside it stays four characters. Without an end mark
        // it runs to the end of the text.
        add_text(t_.substr(lt + 9, stop - lt - 9), false);
        p = end == std::string_view::npos ? t_.size() : end + 3;
      } else if (rest.substr(0, 2) == "<?") {
        size_t end = t_.find("?>", lt + 2);
        if (end == std::string_view::npos) break;
        p = end + 2;
      } else if (rest.substr(0, 2) == "<!") {
        size_t gt = t_.find('>', lt + 2);
        size_t bracket = t_.find('[', lt + 2);
        if (gt == std::string_view::npos) gt = t_.size();
        // A bracket before the first ">" opens an internal subset, whose declarations contain ">"
        // themselves. The skip must then go to "]>", or the rest of the subset would be read as
        // markup.
        if (bracket != std::string_view::npos && bracket < gt) {
          size_t end = t_.find("]>", bracket);
          if (end == std::string_view::npos) break;
          p = end + 2;
        } else {
          p = gt < t_.size() ? gt + 1 : t_.size();
        }
      } else if (rest.substr(0, 2) == "</") {
        size_t gt = t_.find('>', lt + 2);
        // The end tag's name is not compared: it closes the innermost open element, so in
        // "<g><path></g>" it is path that closes, and g closes at the end of the text.
        close_top();
        p = gt == std::string_view::npos ? t_.size() : gt + 1;
      } else {
        p = start_tag(lt + 1);
      }
    }
    while (stack_.size() > 1 || skipped_ > 0) close_top();
    // Elements still open have been closed into their parents by now, so the root holds the whole
    // tree.
    nesting_cut = nesting_cut_;
    return std::move(stack_.front());
  }

 private:
  void add_text(std::string_view s, bool decode) {
    if (skipped_ > 0) return;
    // Pieces of text around child elements are joined into one string, without their positions
    // among the children.
    stack_.back().text += decode ? decode_xml_entities(s) : std::string(s);
  }

  void close_top() {
    // Skipped elements are the innermost, so end tags are counted against them before any element
    // on the stack is closed.
    if (skipped_ > 0) {
      --skipped_;
      return;
    }
    // A stray end tag with nothing open is ignored, and the root stays in place for read() to
    // return.
    if (stack_.size() <= 1) return;
    SvgElement done = std::move(stack_.back());
    stack_.pop_back();
    stack_.back().children.push_back(std::move(done));
  }

  // Takes the position just after "<" and returns the one after the closing ">", or the end of the
  // text. The tag is scanned in full even when the element will be left out, because the scan
  // finds where it ends.
  size_t start_tag(size_t p) {
    auto stop_name = [](char c) { return is_svg_space(c) || c == '/' || c == '>'; };
    size_t s = p;
    while (p < t_.size() && !stop_name(t_[p])) ++p;
    SvgElement e;
    std::string_view full = t_.substr(s, p - s);
    // The prefix is dropped from element names, so "svg:path" is "path". Attribute names keep
    // theirs, as in "xlink:href".
    size_t colon = full.rfind(':');
    e.name = std::string(colon == std::string_view::npos ? full : full.substr(colon + 1));
    bool self_closing = false;
    while (p < t_.size()) {
      char c = t_[p];
      if (is_svg_space(c)) {
        ++p;
      } else if (c == '/') {
        self_closing = true;
        ++p;
      } else if (c == '>') {
        ++p;
        break;
      } else {
        // An attribute without "=" gets an empty value. A lone "=" gives an empty name but is
        // still consumed, so the loop advances.
        size_t ns = p;
        while (p < t_.size() && !is_svg_space(t_[p]) && t_[p] != '/' && t_[p] != '=' && t_[p] != '>') ++p;
        std::string name(t_.substr(ns, p - ns));
        while (p < t_.size() && is_svg_space(t_[p])) ++p;
        std::string value;
        if (p < t_.size() && t_[p] == '=') {
          ++p;
          while (p < t_.size() && is_svg_space(t_[p])) ++p;
          if (p < t_.size() && (t_[p] == '"' || t_[p] == '\'')) {
            char q = t_[p++];
            size_t end = t_.find(q, p);
            // An unclosed quote takes the rest of the text as the value.
            if (end == std::string_view::npos) end = t_.size();
            value = decode_xml_entities(t_.substr(p, end - p));
            p = end < t_.size() ? end + 1 : end;
          } else {
            // An unquoted value ends at a space or ">", but not at a slash, so href=a/b is kept
            // whole.
            size_t vs = p;
            while (p < t_.size() && !is_svg_space(t_[p]) && t_[p] != '>') ++p;
            value = decode_xml_entities(t_.substr(vs, p - vs));
          }
        }
        e.attributes.emplace_back(std::move(name), std::move(value));
      }
    }
    // The root takes one place on the stack, so exactly kMaxSvgNesting elements can be open; the
    // next one down is left out with everything inside it.
    if (skipped_ > 0 || stack_.size() > kMaxSvgNesting) {
      // Too deep: left out, but still counted so end tags keep matching.
      nesting_cut_ = true;
      if (!self_closing) ++skipped_;
      return p;
    }
    // A self-closing element has no end tag to wait for and joins its parent at once; others stay
    // on the stack until close_top.
    if (self_closing) stack_.back().children.push_back(std::move(e));
    else stack_.push_back(std::move(e));
    return p;
  }

  std::string_view t_;
  std::vector<SvgElement> stack_;
  // How many left-out elements are still open. While it is above zero, text and new elements are
  // dropped.
  size_t skipped_ = 0;
  bool nesting_cut_ = false;
};

}  // namespace

std::variant<SvgFrame, SvgError> open_svg_frame(std::string_view text) {
  // "hello" is refused as having no tags; empty or blank text passes on and is reported as empty
  // below.
  if (text.find('<') == std::string_view::npos && !unicode_space_only(text)) return SvgErrorNoTags{};
  SvgFrame frame;
  SvgElement root = MarkupReader(text).read(frame.nesting_cut);
  if (root.children.empty()) return SvgErrorEmpty{};
  // The frame shares ownership of the tree because frame.svg points into it: the heap allocation
  // keeps that address valid when the frame is moved or copied.
  auto tree = std::make_shared<SvgElement>();
  // A single top-level element becomes the tree itself. Several stay under the nameless root, so
  // the search below can reach them all.
  if (root.children.size() == 1) {
    *tree = std::move(root.children.front());
    root.children.clear();
  } else {
    *tree = std::move(root);
  }
  frame.tree = tree;
  frame.svg = find_svg_element(*tree, "svg");
  if (!frame.svg) return SvgErrorNoSvgElement{};

  const SvgElement& svg = *frame.svg;
  std::optional<std::vector<double>> view_box;
  if (const std::string* vb = svg.attribute("viewBox")) {
    auto n = parse_number_list(*vb);
    // A view box without exactly four numbers, or without a positive width and height, is treated
    // as absent.
    if (n.size() == 4 && n[2] > 0 && n[3] > 0) view_box = n;
  }
  const std::string* w = svg.attribute("width");
  const std::string* h = svg.attribute("height");
  std::optional<double> width = w ? parse_svg_length(*w) : std::nullopt;
  std::optional<double> height = h ? parse_svg_length(*h) : std::nullopt;
  // Both dimensions must be readable and positive; a width alone gives no size.
  if (width && height && *width > 0 && *height > 0) frame.size = std::pair{*width, *height};
  if (view_box && frame.size) {
    const auto& vb = *view_box;
    double sx = frame.size->first / vb[2], sy = frame.size->second / vb[3];
    // Infinite lengths can make a ratio NaN, which std::min would not handle predictably, so the
    // other ratio is taken.
    double s = std::isnan(sx) ? sy : std::isnan(sy) ? sx : std::min(sx, sy);
    double tx = -vb[0] * s + (frame.size->first - vb[2] * s) * 0.5;
    double ty = -vb[1] * s + (frame.size->second - vb[3] * s) * 0.5;
    // The view box is scaled evenly to fit and centred, then flipped. For view box 0 0 100 50 in a
    // size of 200 by 200, the ratios are 2 and 4, s is 2, tx is 0 and ty is 50, so y = 0 lands at
    // -50 and y = 50 at -150.
    frame.base = {s, 0, 0, -s, tx, -ty};
  } else if (view_box) {
    // Without a size the scale is 1 and the view box's corner moves to the origin: with a corner
    // at (10, 20), that point becomes (0, 0).
    frame.base = {1, 0, 0, -1, -(*view_box)[0], (*view_box)[1]};
  } else {
    frame.base = {1, 0, 0, -1, 0, 0};
  }
  return frame;
}

}  // namespace quillora
