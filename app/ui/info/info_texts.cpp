/*
 * Turns values of the font model into the words and numbers the Font info window shows, reads
 * typed text back into such values, and makes the small model edits that go with them. A typed
 * axis map is first brought to ASCII spaces, then cut into pairs, then judged, and the caller acts
 * on the verdict. Kerning keys go through a display form and a typed form in the same way. The
 * functions that edit work directly on the Font they are given, and nothing is remembered between
 * calls. Texts come in French or English according to the Lang passed in.
 */
#include "app/ui/info/info_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "core/features/feature_assembly.h"
#include "core/common/ascii_case.h"
#include "core/formats/ufo/ascii_fold.h"
#include "core/formats/ufo/ufo_kept.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/location.h"
#include "core/common/text.h"
#include "app/shell/lang_text.h"

namespace quillora {
namespace {

// Written between a number and its word so that a line never breaks between the two.
constexpr const char* kNbsp = "\xC2\xA0";
constexpr const char* kMinus = "\xE2\x88\x92";

// Returns a view into the caller's buffer, so the buffer must outlive the result. Only single-byte
// blanks are cut; text that may hold wider spaces has to pass through spaces_to_ascii first, as
// judge_axis_map does.
std::string_view trim_ascii(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The text with every Unicode white space turned into one ASCII space.
std::string spaces_to_ascii(std::string_view text) {
  // No entry is the beginning of another, so the order of the table does not change which one
  // matches.
  static const char* wide[] = {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8", "\xE2\x80\xA9",
                               "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    for (const char* w : wide) {
      const std::string_view ws(w);
      // Near the end of the text substr returns fewer bytes, so a sequence that is cut short
      // compares unequal instead of being read past the end.
      if (text.substr(i, ws.size()) == ws) {
        out += ' ';
        i += ws.size();
        matched = true;
        break;
      }
    }
    // U+2000–U+200A
    if (!matched && i + 2 < text.size() && text[i] == '\xE2' && text[i + 1] == '\x80' &&
        static_cast<unsigned char>(text[i + 2]) >= 0x80 && static_cast<unsigned char>(text[i + 2]) <= 0x8A) {
      out += ' ';
      i += 3;
      matched = true;
    }
    // Other characters are copied byte by byte. A multi-byte character still arrives whole,
    // because its continuation bytes cannot start a match.
    if (!matched) out += text[i++];
  }
  return out;
}

// Reads a number only if the whole piece is one: "12" and "1e3" pass, "12px" and "" give none. The
// words inf, infinity and nan are accepted in any letter case, so callers that need finite values
// must test for that themselves.
std::optional<double> read_decimal(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool negative = false;
  // The sign is taken off by hand because std::from_chars does not accept a leading plus.
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // A second sign is turned away here; without this test "+-5" would pass, since from_chars reads
  // the minus itself.
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  std::string lower;
  for (char c : s) lower += ascii_lower(c);
  double v = 0;
  if (lower == "inf" || lower == "infinity") v = std::numeric_limits<double>::infinity();
  else if (lower == "nan") v = std::numeric_limits<double>::quiet_NaN();
  else {
    const auto* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, v, std::chars_format::general);
    // Both tests matter: the error code catches values out of range such as "1e999", the end
    // pointer catches text left over, as in "1.5x".
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    if (lower.find_first_of("in") != std::string::npos) return std::nullopt;  // "nan(…)", letters
  }
  return negative ? -v : v;
}

std::string shortest(double v) { return format_location_number(v); }

}  // namespace

std::string format_axis_number(double v) {
  // Large doubles have no fraction left and take this branch too, which is why the limits below
  // are needed. 99.9999999 gives "100", 350.5 goes on to the shortest form.
  if (std::isfinite(v) && std::fabs(v - std::round(v)) <= 1e-6) {
    const double r = std::round(v);
    // Casting a double outside the int64_t range is undefined behaviour. The literal rounds up to
    // 2^63 as a double, so >= stops the first value that would not fit.
    if (r >= 9223372036854775807.0) return "9223372036854775807";
    if (r <= -9223372036854775808.0) return "-9223372036854775808";
    return fmt::format("{}", static_cast<int64_t>(r));
  }
  return shortest(v);
}

std::vector<std::string> format_axis_map(const std::vector<AxisMapPair>& map) {
  std::vector<std::string> out;
  for (const auto& [user, design] : map) out.push_back(format_axis_number(user) + ":" + format_axis_number(design));
  return out;
}

std::string axis_map_text(const std::vector<AxisMapPair>& map) {
  std::string out;
  // Pairs are joined by one space, the separator parse_axis_map splits on, so the written text can
  // be read back: {100, 20} and {400, 80} give "100:20 400:80".
  for (const auto& piece : format_axis_map(map)) out += (out.empty() ? "" : " ") + piece;
  return out;
}

std::vector<AxisMapPair> parse_axis_map(std::string_view text) {
  std::vector<AxisMapPair> out;
  // The pieces below are views into this string, so it has to live until the loop ends.
  const std::string plain = spaces_to_ascii(text);
  size_t i = 0;
  while (i < plain.size()) {
    while (i < plain.size() && std::string_view(" \t\n\r\f\v").find(plain[i]) != std::string_view::npos) ++i;
    size_t j = i;
    while (j < plain.size() && std::string_view(" \t\n\r\f\v").find(plain[j]) == std::string_view::npos) ++j;
    // Trailing blanks leave an empty piece here; it has no colon, is skipped, and the loop ends
    // because i has reached the end.
    const std::string_view piece(plain.data() + i, j - i);
    i = j;
    // Splits at the first colon only. "1:2:3" leaves "2:3" on the right, which is no number, so
    // the piece is skipped; "100: 120" falls into two pieces and neither makes a pair.
    const size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    const auto left = read_decimal(piece.substr(0, colon));
    const auto right = read_decimal(piece.substr(colon + 1));
    // Infinite and NaN values are kept on purpose at this stage, so that judge_axis_map can tell a
    // refused map from an unreadable one.
    if (left && right) out.emplace_back(*left, *right);
  }
  return out;
}

// The order of the tests decides the verdict. A text without pairs is settled first, then a single
// pair, and only maps of two or more pairs are checked for finite and rising values.
MapJudgement judge_axis_map(std::string_view text) {
  MapJudgement j;
  auto pairs = parse_axis_map(text);
  if (pairs.empty()) {
    // Blank text returns Replace with an empty map, which clears the stored one. Text that has
    // characters but no pair falls through with the default Keep.
    if (trim_ascii(spaces_to_ascii(text)).empty()) j.kind = MapJudgement::Replace;
    return j;
  }
  // This comes before the finite test, so a lone "inf:3" keeps the stored map rather than being
  // refused.
  if (pairs.size() == 1) return j;
  // Must run before the sort: a NaN user value would break the strict ordering that
  // std::stable_sort relies on.
  for (const auto& [u, d] : pairs)
    if (!std::isfinite(u) || !std::isfinite(d)) {
      j.kind = MapJudgement::Refuse;
      return j;
    }
  // Pairs may be typed in any order: "400:80 100:20" is judged and stored as 100:20, 400:80.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // After sorting, equal user values are neighbours, so comparing each pair with the one before
  // finds them. Equal design values are allowed: "100:50 200:50" passes, "100:50 200:40" is
  // refused.
  for (size_t i = 1; i < pairs.size(); ++i)
    if (pairs[i].first == pairs[i - 1].first || pairs[i].second < pairs[i - 1].second) {
      j.kind = MapJudgement::Refuse;
      return j;
    }
  j.kind = MapJudgement::Replace;
  j.map = std::move(pairs);
  return j;
}

std::string map_refused_text(Lang lang) {
  return tr(lang, "Correspondance refusée\xC2\xA0: valeurs croissantes et finies attendues.",
            "Mapping refused: rising, finite values expected.");
}

std::optional<std::string> axis_tag_refusal(const Font& font, size_t axis_index, std::string_view tag, Lang lang) {
  bool ok = !tag.empty() && tag.size() <= 4;
  // Bytes of a non-ASCII character fail this range whether char is signed or not, so the size test
  // above ends up counting characters. A space is accepted.
  for (char c : tag) ok = ok && c >= 0x20 && c <= 0x7E;
  // The axis being edited is skipped, so typing its present tag again is not a clash.
  for (size_t i = 0; ok && i < font.axes.size(); ++i) ok = i == axis_index || font.axes[i].tag != tag;
  if (ok) return std::nullopt;
  return tr(lang, "Étiquette vide ou déjà prise.", "Empty or taken tag.");
}

// Expects a tag no other axis holds, which axis_tag_refusal tests; otherwise the moved location
// entries would overwrite those of the other axis. An index out of range or an unchanged tag does
// nothing.
void rename_axis_tag(Font& font, size_t axis_index, const std::string& tag) {
  if (axis_index >= font.axes.size()) return;
  // A copy, not a reference: the next assignment overwrites the tag, while the old one is still
  // searched for in the steps below.
  const std::string old = font.axes[axis_index].tag;
  if (old == tag) return;
  font.axes[axis_index].tag = tag;
  const auto move_entry = [&](Location& loc) {
    const auto it = loc.find(old);
    if (it == loc.end()) return;
    // The value is read before erase, which invalidates the iterator. A location without the old
    // tag is left as it is.
    const double v = it->second;
    loc.erase(it);
    loc[tag] = v;
  };
  for (Master& m : font.masters) move_entry(m.location);
  for (Instance& inst : font.instances) move_entry(inst.location);
  // A rule can name the axis in three places: its own field, its conditions and the further
  // condition sets.
  for (Rule& r : font.rules) {
    if (r.axis == old) r.axis = tag;
    for (RuleCondition& c : r.conditions)
      if (c.axis == old) c.axis = tag;
    for (auto& set : r.other_sets)
      for (RuleCondition& c : set)
        if (c.axis == old) c.axis = tag;
  }
  // Each glyph is first read without asking for write access; edit_glyph is called only if one of
  // its layer keys names the old tag, so the others stay untouched.
  for (size_t g = 0; g < font.glyphs.size(); ++g) {
    bool names = false;
    for (const auto& [key, layer] : font.glyphs[g]->layers) {
      const auto loc = is_location_key(key) ? parse_location_key(key) : std::nullopt;
      names = names || (loc && loc->count(old));
    }
    if (!names) continue;
    Glyph& glyph = edit_glyph(font, g);
    // The tag is part of the layer's key, so the layers are moved into a new container under their
    // new keys instead of being changed while the loop runs over them.
    decltype(glyph.layers) layers;
    for (auto& [key, layer] : glyph.layers) {
      auto loc = is_location_key(key) ? parse_location_key(key) : std::nullopt;
      if (loc && loc->count(old)) {
        move_entry(*loc);
        layers[format_location_key(*loc)] = std::move(layer);
      } else {
        // Keys that are no location, or that do not name the axis, are taken over letter for
        // letter.
        layers[key] = std::move(layer);
      }
    }
    glyph.layers = std::move(layers);
  }
}

std::pair<size_t, size_t> delete_axis(Font& font, size_t axis_index) {
  if (axis_index >= font.axes.size()) return {0, 0};
  // Copied before the erase, since the tag is needed afterwards to clean the locations and to
  // count.
  const std::string tag = font.axes[axis_index].tag;
  font.axes.erase(font.axes.begin() + static_cast<std::ptrdiff_t>(axis_index));
  for (Master& m : font.masters) m.location.erase(tag);
  for (Instance& inst : font.instances) inst.location.erase(tag);
  // A glyph's layers count one by one, but a rule counts once however many of its conditions name
  // the tag.
  size_t layers = 0, rules = 0;
  for (const auto& g : font.glyphs)
    for (const auto& [key, layer] : g->layers) {
      const auto loc = is_location_key(key) ? parse_location_key(key) : std::nullopt;
      if (loc && loc->count(tag)) ++layers;
    }
  for (const Rule& r : font.rules) {
    bool names = false;
    for (const auto& set : rule_condition_sets(r))
      for (const RuleCondition& c : set) names = names || c.axis == tag;
    if (names) ++rules;
  }
  return {layers, rules};
}

std::string axis_still_named_text(Lang lang, size_t layers, size_t rules, std::string_view tag) {
  return fmt::format("{} {} {} {} {}", counted(layers, {"calque", "layer"}, {"calques", "layers"}, lang),
                     tr(lang, "et", "and"), counted(rules, {"règle", "rule"}, {"règles", "rules"}, lang),
                     tr(lang, "nomment encore", "still name"), tag);
}

// The NaN tests are needed because std::min and std::max would return a NaN given as first
// argument. Min 500, default 400, max 300 becomes 400, 400, 400.
void clamp_axis_bounds(Axis& a) {
  a.min = std::isnan(a.min) ? a.default_ : std::min(a.min, a.default_);
  a.max = std::isnan(a.max) ? a.default_ : std::max(a.max, a.default_);
}

const std::vector<AxisPreset>& axis_presets() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid. The
  // rows keep min ≤ default ≤ max, as clamp_axis_bounds does for edited axes.
  static const std::vector<AxisPreset> presets = {{"wght", "Weight", 100, 400, 900},
                                                  {"wdth", "Width", 75, 100, 125},
                                                  {"opsz", "Optical Size", 8, 14, 144},
                                                  {"slnt", "Slant", -12, 0, 0}};
  return presets;
}

void add_preset_axis(Font& font, const AxisPreset& p) {
  font.axes.push_back(new_axis(p.tag, p.name, p.min, p.default_, p.max));
  for (Master& m : font.masters) m.location[p.tag] = p.default_;
}

// The side is lost in this form, since groups of both sides get the same "@". It has to be known
// from the place in the pair, which is what typed_kerning_key takes as first_side.
std::string kerning_key_display(std::string_view key) {
  if (is_side_group(key, kKern1Prefix) || is_side_group(key, kKern2Prefix)) return "@" + short_group_name(key);
  return std::string(key);
}

std::string typed_kerning_key(std::string_view text, bool first_side) {
  const std::string_view t = trim_ascii(text);
  // Only a leading "@" asks for a group; other text is taken as the key itself, and blank text
  // gives an empty key that the caller must check.
  if (!t.empty() && t.front() == '@') return std::string(first_side ? kKern1Prefix : kKern2Prefix) + std::string(t.substr(1));
  return std::string(t);
}

std::string normalized_filter(std::string_view filter) {
  std::string out;
  for (char c : trim_ascii(filter)) out += ascii_lower(c);
  return out;
}

// Expects a filter that already went through normalized_filter; only the keys are lowered here.
// The search runs over stored keys, not their "@" form, so "kern1" finds pairs whose first side is
// a group.
bool pair_passes_filter(std::string_view filter, std::string_view first, std::string_view second) {
  if (filter.empty()) return true;
  const auto contains = [&](std::string_view key) {
    std::string lower;
    for (char c : key) lower += ascii_lower(c);
    return lower.find(filter) != std::string::npos;
  };
  return contains(first) || contains(second);
}

std::string clean_up_message(Lang lang, const KernCleanCounts& c) {
  // The leading figure is the sum of the four reasons: 2 zero, 1 missing, 3 below the threshold
  // and 0 redundant make 6.
  const uint64_t sum = c.zero + c.missing + c.below_threshold + c.redundant;
  if (lang == Lang::En)
    return fmt::format("{}: {} zero, {} missing, {} redundant, {} below threshold",
                       counted(sum, {"pair removed", "pair removed"}, {"pairs removed", "pairs removed"}, Lang::En), c.zero,
                       c.missing, c.redundant, c.below_threshold);
  return fmt::format("{}\u00a0: {} à zéro, {} sans glyphe, {}, {} sous le seuil",
                     counted(sum, {"paire retirée", ""}, {"paires retirées", ""}, Lang::Fr), c.zero, c.missing,
                     counted(c.redundant, {"redondante", ""}, {"redondantes", ""}, Lang::Fr), c.below_threshold);
}

// Members the group already has come first and carry a star, which the kerning tab explains under
// the list.
std::vector<std::string> proposal_member_labels(const KernGroupProposal& g) {
  std::vector<std::string> out;
  for (const auto& m : g.existing_members) out.push_back(m + "*");
  for (const auto& m : g.members) out.push_back(m);
  return out;
}

std::string proposal_line(Lang lang, const KernGroupProposal& g) {
  const bool first = is_side_group(g.name, kKern1Prefix);
  std::string out =
      std::string(first ? tr(lang, "D", "R") : tr(lang, "G", "L")) + " @" + short_group_name(g.name) + "  ";
  const auto labels = proposal_member_labels(g);
  // Long groups stop at 24 labels. With 30 members the line ends in an ellipsis and "(30)", the
  // full count and not the number left out.
  for (size_t i = 0; i < labels.size() && i < 24; ++i) out += (i ? " " : "") + labels[i];
  if (labels.size() > 24) out += fmt::format(" \xE2\x80\xA6 ({})", labels.size());
  return out;
}

// The minor part is padded to three digits, so 1 and 5 read "1.005", not "1.5".
std::string card_version_text(uint16_t major, uint16_t minor) { return fmt::format("{}.{:03}", major, minor); }

std::string card_axes_text(const std::vector<Axis>& axes) {
  std::string out;
  for (const Axis& a : axes)
    out += fmt::format("{}{} {:.0f}\xE2\x80\x93{:.0f}", out.empty() ? "" : ", ", a.tag, a.min, a.max);
  return out;
}

std::string card_glyphs_text(Lang lang, const Font& font) {
  const GlyphCounts counts = count_glyphs(font);
  return fmt::format("{} \xC2\xB7 {}", grouped_count(counts.glyphs, lang),
                     counted(counts.exported, {"exporté", "exported"}, {"exportés", "exported"}, lang));
}

// The sign is written apart so that negative numbers carry the typographic minus instead of a
// hyphen.
std::string metrics_number(double v) {
  if (v < 0) return kMinus + shortest(-v);
  return shortest(v);
}

std::string format_em_value(double line_height, uint16_t upm, Lang lang) {
  // An upm of 0 gives "0.00" instead of a division by zero. A line height of 1200 at 1000 units
  // gives "1.20 em", or "1,20 em" in French.
  std::string s = fmt::format("{:.2f}", upm ? line_height / upm : 0.0);
  if (lang == Lang::Fr) std::replace(s.begin(), s.end(), '.', ',');
  return s + " em";
}

std::string glyph_display_label(const Font& font, std::string_view label) {
  // A label may carry a remark in brackets after the glyph name; without " (" find returns npos
  // and the whole label is the name.
  const std::string_view name = label.substr(0, label.find(" ("));
  const auto index = glyph_index(font, name);
  if (!index || font.glyphs[*index]->unicodes.empty()) return std::string(label);
  const uint32_t c = font.glyphs[*index]->unicodes.front();
  const bool scalar = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
  const bool blank = c == 0x85 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
                     c == 0x202F || c == 0x205F;
  // Characters are put before the label only below U+0530 and in U+2000 to U+20FF, less controls
  // and blanks. Others keep the plain label.
  const bool shown = scalar && c > 0x20 && !(c >= 0x7F && c <= 0x9F) && !blank &&
                     (c < 0x530 || (c >= 0x2000 && c <= 0x20FF));
  if (!shown) return std::string(label);
  std::string ch;
  // Three bytes are enough because the test above lets nothing past U+20FF through. U+00E9 takes
  // the second branch and becomes C3 A9.
  if (c < 0x80) ch += char(c);
  else if (c < 0x800) ch += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
  else ch += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
  return ch + " (" + std::string(label) + ")";
}

std::string master_metrics_line(const Font& font, const MasterVerticalMetrics& m, uint16_t upm, Lang lang) {
  if (m.top_glyph.empty()) return m.name + " : " + tr(lang, "aucun glyphe de texte dessiné", "no text glyph drawn");
  const double overlap = master_overlap(m);
  const std::string em = format_em_value(master_leading(m), upm, lang);
  const std::string top = glyph_display_label(font, m.top_glyph), bottom = glyph_display_label(font, m.bottom_glyph);
  std::string gap;
  // Positive means the lines overlap, otherwise the amount is the air between them. Zero is passed
  // as 0.0 because negating it would give minus zero.
  if (overlap > 0)
    gap = fmt::format(
        fmt::runtime(tr(lang, "chevauchement de {} unités entre deux lignes", "{} units of overlap between two lines")),
        shortest(overlap));
  else
    gap = fmt::format(fmt::runtime(tr(lang, "{} unités d'air entre deux lignes", "{} units of air between two lines")),
                      shortest(overlap == 0 ? 0.0 : -overlap));
  // The format is picked at run time by language, so fmt cannot check it while compiling. Both
  // texts must keep the same ten placeholders in the same order.
  return fmt::format(fmt::runtime(tr(lang,
                                     "{}\xC2\xA0: ascendante {}, descendante {}, interligne {} → {}\xC2\xA0; sommet {} "
                                     "{}, bas {} {}\xC2\xA0; {}",
                                     "{}: ascender {}, descender {}, line gap {} → {}; top {} {}, bottom {} {}; {}")),
                     m.name, metrics_number(m.ascender), metrics_number(m.descender), metrics_number(m.line_gap), em,
                     metrics_number(m.top), top, metrics_number(m.bottom), bottom, gap);
}

std::string vertical_metrics_check(const Font& font, const VerticalMetricsAnalysis& r, Lang lang) {
  std::string out;
  const MasterVerticalMetrics* worst = nullptr;
  // Finds the master with the largest overlap; on a tie the later one wins, because the test only
  // rejects a smaller value.
  for (const auto& m : r.masters)
    if (!worst || !(master_overlap(m) < master_overlap(*worst))) worst = &m;
  if (worst && !worst->top_glyph.empty() && master_overlap(*worst) > 0) {
    const std::string em = format_em_value(master_leading(*worst), r.upm, lang);
    const std::string suffix = font.masters.size() > 1 ? " (master " + worst->name + ")" : "";
    const std::string top = glyph_display_label(font, worst->top_glyph);
    const std::string bottom = glyph_display_label(font, worst->bottom_glyph);
    const std::string overlap = shortest(master_overlap(*worst));
    // Each optional sentence ends in a space so that the recommendation, which is always added
    // last, can follow directly.
    out += fmt::format(
        fmt::runtime(tr(lang,
                        "À l'interligne par défaut ({}), {} d'une ligne chevauche {} de la ligne du dessus de {} "
                        "unités{}\xC2\xA0: l'ascendante déclarée ({}) est sous le sommet du dessin ({}). ",
                        "At the default line height ({}), {} on one line overlaps {} on the line above by {} "
                        "units{}: the declared ascender ({}) is below the top of the drawing ({}). ")),
        em, top, bottom, overlap, suffix, metrics_number(worst->ascender), metrics_number(worst->top));
  }
  if (r.masters.size() >= 2 && !analysis_uniform(r))
    out += tr(lang,
              "Les masters ne déclarent pas les mêmes valeurs\xC2\xA0: les styles sautent quand ils se mélangent sur "
              "une ligne. ",
              "The masters do not declare the same values: the styles jump when mixed on a line. ");
  // The descender is subtracted, so a negative one adds to the height: 950 - (-250) + 0 gives
  // 1200.
  const std::string em = format_em_value(
      r.recommended_ascender - r.recommended_descender + r.recommended_line_gap, r.upm, lang);
  const bool family = !r.other_masters.empty();
  out += fmt::format(
      fmt::runtime(tr(lang, "Recommandé pour {}\xC2\xA0: ascendante {}, descendante {}, interligne {} ({}).",
                      "Recommended for {}: ascender {}, descender {}, line gap {} ({}).")),
      family ? tr(lang, "tous les masters et styles de la famille", "every master and style of the family")
             : tr(lang, "tous les masters", "every master"),
                     metrics_number(r.recommended_ascender), metrics_number(r.recommended_descender),
                     metrics_number(r.recommended_line_gap), em);
  return out;
}

Location axis_default_location(const std::vector<Axis>& axes) {
  Location loc;
  for (const Axis& a : axes) loc[a.tag] = a.default_;
  return loc;
}

void add_default_instance(Font& font) { font.instances.push_back({"Regular", axis_default_location(font.axes)}); }

void add_instance_per_master(Font& font) {
  for (const Master& m : font.masters) {
    // The search includes instances added earlier in this loop, so two masters of the same name
    // yield one instance.
    const bool taken = std::any_of(font.instances.begin(), font.instances.end(),
                                   [&](const Instance& i) { return i.name == m.name; });
    if (!taken) font.instances.push_back({m.name, m.location});
  }
}

std::vector<std::string> masters_named_like_instances(const Font& font) {
  // Only an instance of the font's own family writes the file a master would.
  std::set<std::string> stems;
  for (const Instance& i : font.instances)
    if (instance_family_name(font, i) == font.info.family) stems.insert(ascii_file_stem(i.name));
  std::vector<std::string> out;
  // File stems are compared rather than names, so two names that differ but lead to the same stem
  // are still reported.
  for (const Master& m : font.masters)
    if (stems.count(ascii_file_stem(m.name))) out.push_back(m.name);
  return out;
}

std::string same_name_warning(Lang lang, const std::vector<std::string>& masters) {
  std::string names;
  for (const auto& n : masters) names += (names.empty() ? "" : ", ") + n;
  return fmt::format(
      fmt::runtime(tr(lang,
                      "Instance et master de même nom {}\xC2\xA0: si vous exportez les deux, le fichier du master "
                      "prend le suffixe -Master.",
                      "Instance and master with the same name {}: if you export both, the master's file gets the "
                      "-Master suffix.")),
      names);
}

std::pair<std::string, std::string> split_feature_code(const Font& font) {
  std::string user = user_feature_code(font);
  std::string generated;
  const std::string& code = font.features;
  // The stored code is taken as the generated part followed by the user's. If the user's part is
  // empty the test holds and the whole code counts as generated; if the code ends otherwise, the
  // generated part stays empty.
  if (code.size() >= user.size() && code.compare(code.size() - user.size(), user.size(), user) == 0) {
    generated = code.substr(0, code.size() - user.size());
    while (!generated.empty() && std::string_view(" \t\r\n").find(generated.back()) != std::string_view::npos)
      generated.pop_back();
  }
  return {std::move(user), std::move(generated)};
}

std::string generated_block_title(Lang lang, const std::string& block) {
  // The last line has no newline of its own because split_feature_code trims it, hence the + 1.
  const size_t lines = static_cast<size_t>(std::count(block.begin(), block.end(), '\n')) + 1;
  const char* word = tr(lang, lines <= 1 ? "ligne" : "lignes", lines == 1 ? "line" : "lines");
  return fmt::format("{} ({}{}{})", tr(lang, "Bloc généré", "Generated block"), lines, kNbsp, word);
}

void append_feature_example(std::string& code, std::string_view tag) {
  std::string_view body = tag == "liga" ? "sub f i by fi;" : tag == "ss01" ? "sub a by a.ss01;" : "sub a by a.sc;";
  // Keeps the new block from starting on the tail of an unfinished last line. Doubled braces in
  // the format below stand for single ones.
  if (!code.empty() && code.back() != '\n') code += '\n';
  code += fmt::format("feature {0} {{\n    {1}\n}} {0};\n", tag, body);
}

std::string first_error_lines(std::string_view text) {
  std::string out;
  int kept = 0;
  size_t i = 0;
  while (i <= text.size() && kept < 4) {
    size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    const std::string_view line = text.substr(i, j - i);
    // Blank lines do not use up the limit of four. Kept lines are copied untrimmed, so their
    // indentation survives.
    if (!trim_ascii(line).empty()) {
      out += (kept ? "\n" : "") + std::string(line);
      ++kept;
    }
    if (j == text.size()) break;
    i = j + 1;
  }
  return out;
}

FeaturePreviewLine feature_preview_line(Lang lang, const std::optional<std::string>& build_error,
                                        bool has_preview_font, bool building) {
  // An error takes precedence over the other states, so it stays visible while a new build runs.
  if (build_error)
    return {FeaturePreviewLine::Error, std::string(tr(lang, "Erreur de compilation\xC2\xA0: ", "Build error: ")) +
                                           first_error_lines(*build_error)};
  if (has_preview_font && !building)
    return {FeaturePreviewLine::Builds, tr(lang, "Le code compile.", "The code builds.")};
  return {};
}

}  // namespace quillora
