/*
 * Lays out the front of a specimen card as a page of frames and rules, and writes out its
 * character set as plain text. build_card_front works from the title down to the footer, and
 * several steps hand a baseline to the next, so their order matters. Widths are measured at 1 pt
 * and scaled to find sizes; where line breaks matter, the size is lowered in half-point steps
 * until the text fits. card_front_transcription repeats the same row computation in the same kind
 * of context, so its text follows the printed rows.
 */
#include "core/specimen/card_front.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "core/binary/compiled_glyph.h"
#include "core/common/text.h"
#include "core/specimen/card_texts.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

using card_text::kCapitals;
using card_text::kFigures;
using card_text::kLigatures;
using card_text::kLowercase;
// The order here is the order of printing. The same list also keeps these signs out of the accents
// section further down.
constexpr std::u32string_view kSigns =
    U"&.\u00B7,:;\u2019'-\u2013\u2014()[]!?\u00A1\u00BF\u00A7\u00B6*\u2020\u2021\u00AB\u00BB\u2039\u203A\u201C\u201D"
    U"\u2018\"/@#%$\u20AC\u00A3\u00A5";
// Line lengths in mm, one per table column. The table loops run over exactly seven columns, so a
// change in the number of entries must be made there too.
constexpr double kLineLengths[] = {30, 40, 50, 60, 80, 100, 120};

bool has_feature(const CardFacts& facts, std::string_view tag) {
  return std::find(facts.features.begin(), facts.features.end(), tag) != facts.features.end();
}

// A whole number for counts shown on the card; 0 for what is not a number.
std::string whole(double value) {
  // The bound keeps the value well inside the range of long long; casting a larger or non-finite
  // double would be undefined.
  if (!std::isfinite(value) || std::fabs(value) > 1e15) return "0";
  return fmt::format("{}", static_cast<long long>(std::round(value)));
}

bool passes_ligature_test(const CardContext& context, std::string_view candidate) {
  if (!card_supports_all(context, candidate)) return false;
  // A candidate that is one encoded character needs only to be drawn. One made of several
  // characters must also shape into exactly one glyph, which shows that the font joins them.
  if (unicode::utf8_to_utf32(candidate).size() == 1) return true;
  return context.font->shape_run(candidate, {}, context.location).size() == 1;
}

// The character set of the card's front: the lowercase with the ligatures the
// font forms, the capitals, the figures and signs, and the largest size (pt)
// at which its rows fit the full width (mm).
struct CharacterSetRows {
  std::string first;             // the lowercase and the ligatures, as printed
  std::string first_transcribed;  // the same with each ligature of several letters in brackets
  std::u32string capitals;
  std::string tail;
  double size = 0;
};

CharacterSetRows character_set_rows(const CardContext& context, double full) {
  const double s = context.scale;
  CharacterSetRows rows;
  const std::string lower = supported_text(context, kLowercase);
  // Two parallel strings are built from the same candidates: one is measured and printed, the
  // other marks each multi-letter ligature with brackets so that a reader of plain text can tell
  // it from separate letters.
  std::string ligatures, bracketed;
  for (std::string_view candidate : kLigatures)
    if (passes_ligature_test(context, candidate)) {
      ligatures += candidate;
      const bool several = unicode::utf8_to_utf32(candidate).size() > 1;
      bracketed += several ? "[" + std::string(candidate) + "]" : std::string(candidate);
    }
  rows.first = ligatures.empty() ? lower : join_non_empty({lower, ligatures}, " ");
  rows.first_transcribed = bracketed.empty() ? lower : join_non_empty({lower, bracketed}, " ");
  rows.capitals = unicode::utf8_to_utf32(without_spaces(supported_text(context, kCapitals)));
  rows.tail = join_non_empty({without_spaces(supported_text(context, kFigures)),
                              without_spaces(supported_text(context, unicode::utf32_to_utf8(kSigns)))},
                             " ");
  // The width at 1 pt gives a first guess by division: at scale 1 the full width is 190 mm, so a
  // row 7.6 mm wide at 1 pt starts at 25 pt, and a narrow row is capped at 32 pt. The loop then
  // lowers the size because the other rows may be wider. It stops at 8 pt or below even if a row
  // is still too wide.
  const double w1 = text_width_mm(context, Face::Font, rows.first.empty() ? rows.tail : rows.first, 1);
  double z = w1 > 0 ? std::min(32 * s, finite_or(full / w1, 32 * s)) : 32 * s;
  while (z > 8 && !split_capitals_rows(context, rows.first, rows.capitals, rows.tail, z, full).fits) z -= 0.5;
  rows.size = z;
  return rows;
}

// The full width of the front's text, from its page.
double card_front_full_width(const CardContext& context, const Poster& page) {
  // The printed page and the transcription both take their width from here; if they differed, the
  // capitals could break at different letters. On a 210 mm page at scale 1 it runs from 10 to 200
  // mm, so 190 mm.
  const CardColumns col(context.scale, page.width);
  return col.r(11) - col.x(0);
}

// How many lines of a caption frame with its first baseline at `baseline`
// fit above `bottom` (at least one).
std::size_t colophon_lines_above(const CardContext& context, double x, double baseline, double width, double size,
                                 double leading, double bottom) {
  // A one-line trial frame supplies the bottom edge and the stored leading, so the count follows
  // whatever adjustments card_text_frame makes to its arguments.
  const TextFrame one = card_text_frame(context, Face::Label, x, baseline, width, 1, size, leading, {}, Align::Left);
  const double step = one.leading * kPointMm;
  const double spare = bottom - (one.y + one.h);
  // Written as negated comparisons so that a NaN also ends here with one line.
  if (!(step > 0) || !(spare > 0)) return 1;
  // The small addend keeps an exact multiple from being rounded down: 9 mm to spare at a 3 mm step
  // gives three further lines, four in all.
  return 1 + std::size_t(std::floor(spare / step + 1e-9));
}

// The colophon in at most `lines` lines: the rights whole when they fit,
// else their longest run of first words that fits with an ellipsis, the
// card's own sentences after them; when not even those fit, the first words
// of the whole that do.
std::string fitted_colophon(const CardContext& context, const std::string& rights, const std::string& tail,
                            double width, double size, std::size_t lines) {
  auto fits = [&](const std::string& t) { return count_lines(context, Face::Label, t, width, size) <= lines; };
  const std::string whole = join_non_empty({rights, tail}, " ");
  if (fits(whole)) return whole;
  // The longest prefix of `words` (k of them, with the ellipsis and `after`)
  // that fits; nothing when none does.
  auto longest = [&](const std::vector<std::string>& words, const std::string& after) -> std::optional<std::string> {
    // With k at 0 there is no ellipsis and only `after` remains, which makes it the smallest text
    // this search can offer.
    auto compose = [&](std::size_t k) {
      std::string cut;
      for (std::size_t i = 0; i < k; ++i) cut += (i ? " " : "") + words[i];
      return join_non_empty({k > 0 ? cut + "\u2026" : std::string(), after}, " ");
    };
    if (!fits(compose(0))) return std::nullopt;
    std::size_t lo = 0, hi = words.size();  // compose(lo) fits; compose(hi) does not (the whole did not)
    // Bisection relies on added words never reducing the line count. With ten words of which six
    // fit, it tries 5, 7 and 6 and ends with `lo` at 6. An empty word list skips the loop, as both
    // bounds are 0.
    while (hi - lo > 1) {
      const std::size_t mid = lo + (hi - lo) / 2;
      (fits(compose(mid)) ? lo : hi) = mid;
    }
    return compose(lo);
  };
  if (auto cut = longest(split_white_space(rights), tail)) return *cut;
  // Here the tail is no longer protected: it is cut like the rest. The result is empty when even
  // an empty text does not fit.
  return longest(split_white_space(whole), {}).value_or(std::string());
}

}  // namespace

std::optional<std::string> copyright_year(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    // The whole run of digits is judged, not a part of it: "20190101" is passed over because it
    // has eight digits, while "2019-2021" gives "2019", the first year found.
    const std::string_view run = text.substr(i, j - i);
    if (run.size() == 4 && (run.substr(0, 2) == "19" || run.substr(0, 2) == "20")) return std::string(run);
    i = j;
  }
  return std::nullopt;
}

CapitalRows split_capitals_rows(const CardContext& context, const std::string& first, const std::u32string& capitals,
                                const std::string& tail, double size, double width) {
  const std::size_t n = capitals.size();
  // Finds the longest prefix of the capitals that fits by removing letters from the end. It may
  // reach 0, and then all capitals go to the third row.
  std::size_t k = n;
  while (k > 0 && text_width_mm(context, Face::Font, unicode::utf32_to_utf8(capitals.substr(0, k)), size) > width) --k;
  // Avoids leaving only one or two capitals at the start of the third row. With 26 capitals of
  // which 25 fit, k becomes 23 and three letters move down. Since k only shrinks here, the second
  // row still fits.
  if ((n - k == 1 || n - k == 2) && n >= 4) k = n - 3;
  const std::string second = unicode::utf32_to_utf8(capitals.substr(0, k));
  const std::string third = join_non_empty({unicode::utf32_to_utf8(capitals.substr(k)), tail}, " ");
  CapitalRows rows;
  // Empty rows are dropped by the join, so the text may have fewer than three lines and its first
  // line is not necessarily `first`.
  rows.text = join_non_empty({first, second, third}, "\n");
  rows.fits = true;
  // The third row gains the capitals left over as well as the tail, so it must be measured again
  // after the split; the first row is not shortened at all and can also be what forces a smaller
  // size.
  for (const std::string* row : {&first, &second, &third})
    if (!row->empty() && text_width_mm(context, Face::Font, *row, size) > width) rows.fits = false;
  return rows;
}

Poster build_card_front(const CardContext& given, bool large) {
  // Thousands of single outlines are asked for: each font is opened once.
  const GlyphFaceScope faces;
  // Everything below measures and draws through this context, not the one passed in, so that
  // measured widths and printed text use the same font features.
  const CardContext front = card_front_context(given);
  const CardContext& context = front;
  const CardFacts& facts = context.facts;
  const Lang lang = facts.lang();
  const double s = context.scale;
  auto text = [lang](const TextPair& t) { return std::string(t.in(lang)); };

  Poster page = card_page(context, text(card_text::kFrontName));
  auto& items = page.items;

  const CardColumns col(s, page.width);
  const double upm = std::max(finite_or(facts.units_per_em, 1), 1.0);
  // Capital height as a fraction of the em, such as 0.7 for 700 units of 1000. It turns a point
  // size into the distance from the top of the capitals to the baseline; 0.73 stands in when the
  // font gives no usable height.
  const double q = facts.cap_height > 0 && std::isfinite(facts.cap_height) ? facts.cap_height / upm : 0.73;
  auto frame = [&](Face face, double x, double baseline, double width, std::size_t lines, double size, double leading,
                   std::string t, Align align = Align::Left) {
    return card_text_frame(context, face, x, baseline, width, lines, size, leading, std::move(t), align);
  };
  auto add = [&](TextFrame f) { items.emplace_back(std::move(f)); };
  auto width_of = [&](Face face, std::string_view t, double size) { return text_width_mm(context, face, t, size); };
  const double caption = 6.5 * s;

  // 1–2. Title and style, their capitals on the top margin.
  const Face family_face = card_supports_all(context, facts.family) ? Face::Font : Face::LabelBold;
  const Face style_face = card_supports_all(context, facts.style) ? Face::Font : Face::Label;
  const double room = col.r(4) - col.x(0) - 2.5 * s;
  // Widths grow in proportion to size, so the combined width at 1 pt, with the style at 0.48 of
  // the title, gives the title size by one division. At scale 1 the room is about 74.3 mm, so a
  // combined width of 3 mm gives about 24.8 pt.
  const double d = width_of(family_face, facts.family, 1) + 0.48 * width_of(style_face, facts.style, 1);
  const double title = d > 0 ? std::min(30 * s, finite_or(room / d, 30 * s)) : 30 * s;
  // Caption faces are drawn smaller than their nominal size, so the baseline must be worked out
  // from the drawn size or the capitals would miss the margin. A 30 pt title in the font itself
  // with q at 0.7 has its baseline about 7.4 mm below the margin.
  const double title_drawn = family_face == Face::Font ? title : title * kCaptionScale;
  const double y_title = 10 * s + title_drawn * kPointMm * (family_face == Face::Font ? q : 0.73);
  const double family_width = width_of(family_face, facts.family, title);
  add(frame(family_face, col.x(0), y_title, family_width + s, 1, title, 0, facts.family));
  if (!facts.style.empty())
    add(frame(style_face, col.x(0) + family_width + 2.5 * s, y_title, width_of(style_face, facts.style, 0.48 * title) + s,
              1, 0.48 * title, 0, facts.style));

  // 3. Origin lines.
  std::vector<std::string> origin;
  // The trim removes the two separating spaces when there is no URL.
  if (!facts.manufacturer.empty())
    origin.push_back(trim_white_space(unicode::to_upper_text(facts.manufacturer) + "  " + facts.manufacturer_url));
  if (!facts.designer.empty()) origin.push_back(text(card_text::kDesignerPrefix) + " " + facts.designer);
  // After the loop this holds the baseline of the last origin line, from which the description is
  // placed.
  double baseline = y_title + 6.3 * s;
  for (std::size_t i = 0; i < origin.size(); ++i) {
    if (i > 0) baseline += 3.3 * s;
    add(frame(Face::LabelBold, col.x(0), baseline, col.r(4) - col.x(0), 1, caption, 9 * s, origin[i]));
  }

  // 4. Description, cut to the lines left under the origin.
  if (!facts.description.empty()) {
    const double y = origin.empty() ? y_title + 6.3 * s : baseline + 3.3 * s;
    // Origin and description share four lines: two origin lines leave two for the description,
    // none leaves all four. The test for three or more keeps the unsigned subtraction from
    // wrapping.
    const std::size_t room_lines = origin.size() >= 3 ? 1 : 4 - origin.size();
    const std::size_t k =
        std::min(room_lines, count_lines(context, Face::Label, facts.description, col.r(4) - col.x(0), caption));
    add(frame(Face::Label, col.x(0), y, col.r(4) - col.x(0), k, caption, 9.4 * s, facts.description));
  }

  // 5. The sizes the back is set in.
  const CardTypeSizes sizes = card_type_sizes(large);
  std::vector<std::string> size_texts;
  for (const auto& [size, lines] : sizes.text) size_texts.push_back(format_measure(context, size));
  for (double size : sizes.display) size_texts.push_back(format_measure(context, size));
  add(frame(Face::LabelBold, col.x(0), 38.3 * s, col.r(4) - col.x(0) + 30 * s, 1, caption, 9 * s,
            text(card_text::kOverleaf) + " " + join_non_empty(size_texts, "  ") + " pt"));

  // 6–7. Other styles.
  TextFrame heading = frame(Face::LabelBold, col.x(5), 14.8 * s, col.r(6) - col.x(5) + 4 * s, 1, caption, 9 * s,
                            text(card_text::kOtherStyles));
  heading.tracking = 60;
  add(std::move(heading));
  std::vector<std::string> styles(facts.other_styles.begin(),
                                  facts.other_styles.begin() + std::min<std::size_t>(5, facts.other_styles.size()));
  // A dash keeps the column from standing empty under its heading when the font has no other
  // style.
  const std::string style_list = styles.empty() ? "—" : join_non_empty(styles, "\n");
  add(frame(Face::Label, col.x(5), 20 * s, col.r(6) - col.x(5),
            count_lines(context, Face::Label, style_list, col.r(6) - col.x(5), caption), caption, 8.5 * s, style_list));

  // 8. Facts column.
  std::vector<std::string> lines;
  std::string version = "Version " + facts.version;
  if (auto year = copyright_year(facts.copyright)) version += ", " + *year;
  lines.push_back(version);
  lines.push_back(grouped_count(facts.glyph_count, lang) + text(card_text::kGlyphCount) + whole(facts.units_per_em) +
                  text(card_text::kUnits));
  lines.push_back(facts.kerning_pairs > 0
                      ? grouped_count(facts.kerning_pairs, lang) + " " + text(card_text::kKerningPairs)
                      : text(card_text::kNoKerning));
  lines.push_back(has_feature(facts, "smcp") || has_feature(facts, "c2sc") ? text(card_text::kSmallCaps)
                                                                            : text(card_text::kNoSmallCaps));
  // Only drawn figures are measured, so a missing one does not distort the comparison.
  std::vector<double> figure_widths;
  for (char c : kFigures)
    if (card_supports(context, char32_t(c))) figure_widths.push_back(width_of(Face::Font, std::string(1, c), 1));
  if (!figure_widths.empty()) {
    const auto [low, high] = std::minmax_element(figure_widths.begin(), figure_widths.end());
    // The widths are floating-point sums, so equality is tested with a tolerance.
    if (*high - *low < 1e-6) {
      // A width in mm at 1 pt divided by the mm in a point is a fraction of the em: a figure 600
      // units wide in a 1000-unit em prints as 60.
      lines.push_back(text(card_text::kTabularFigures) + " " + format_measure(context, *high / kPointMm * 100) + " " +
                      text(card_text::kOfTheEm));
    } else {
      lines.push_back(text(card_text::kProportionalFigures));
      if (has_feature(facts, "tnum")) lines.push_back(text(card_text::kOptionalTabular));
    }
  }
  const std::string facts_text = join_non_empty(lines, "\n");
  add(frame(Face::Label, col.x(7), 14.8 * s, col.r(9) - col.x(7),
            count_lines(context, Face::Label, facts_text, col.r(9) - col.x(7), caption), caption, 8.5 * s, facts_text));

  // 9. Figure height.
  if (card_supports_all(context, "H123")) {
    add(frame(Face::LabelBold, col.x(7), 35.1 * s, col.r(9) - col.x(7), 1, caption, 9 * s,
              text(card_text::kFigureHeight)));
    const double w = width_of(Face::Font, "H123H", 9 * s);
    TextFrame sample = frame(Face::Font, col.x(7), 38.6 * s, w + 4 * s, 1, 9 * s, 0, "H123H");
    sample.tracking = 80;
    // Added as a copy, because the same frame is then moved to the right and given old-style
    // figures for the second sample.
    add(sample);
    if (has_feature(facts, "onum")) {
      sample.x = col.x(7) + w + 6 * s;
      sample.features = {"onum"};
      add(std::move(sample));
    }
  }

  // 10. Classification box.
  items.emplace_back(card_shape(ShapeKind::Rect, col.x(10), 9 * s, col.r(11) - col.x(10), 17 * s, 0.3 * s));
  TextFrame classification = frame(Face::LabelBold, col.x(10) + 2.5 * s, 13.5 * s, col.r(11) - col.x(10) - 5 * s, 1,
                                   5.5 * s, 0, "CLASSIFICATION");
  classification.tracking = 80;
  add(std::move(classification));

  // 11. The rule under the band.
  items.emplace_back(card_shape(ShapeKind::Line, col.x(0), 43.2 * s, col.r(11) - col.x(0), 0, 0.25 * s));

  // 12–13. Character set at the largest size that fits.
  const double full = card_front_full_width(context, page);
  add(frame(Face::LabelBold, col.x(0), 48.7 * s, 80 * s, 1, caption, 9 * s, text(card_text::kCharacterSet)));
  const CharacterSetRows rows = character_set_rows(context, full);
  const double z = rows.size;
  // The split is repeated at the size the search settled on, so the breaks are the ones that were
  // tested. The first baseline lies one capital height below a fixed gap under the label.
  add(frame(Face::Font, col.x(0), 48.7 * s + 3.9 * s + z * kPointMm * q, full, 3, z, 1.2 * z,
            split_capitals_rows(context, rows.first, rows.capitals, rows.tail, z, full).text));

  // 14. Accents and signs beyond the fixed sets.
  std::u32string base = unicode::utf8_to_utf32(kLowercase);
  base += unicode::utf8_to_utf32(kCapitals);
  base += unicode::utf8_to_utf32(kFigures);
  base += kSigns;
  // The space is excluded because it separates the groups below.
  base += U"ß ";
  std::u32string lower_extra, upper_extra, other_extra;
  std::vector<std::uint32_t> chars = facts.chars;
  std::sort(chars.begin(), chars.end());
  for (std::uint32_t code : chars) {
    const char32_t c = code;
    // Control characters, U+0000 to U+001F and U+007F to U+009F, have nothing to show.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || base.find(c) != std::u32string::npos) continue;
    if (!card_supports(context, c)) continue;
    (unicode::is_lowercase(c) ? lower_extra : unicode::is_uppercase(c) ? upper_extra : other_extra) += c;
  }
  // Stays 0 when there are no extra characters, which lets the table below fall back to its fixed
  // position.
  double last_baseline = 0;
  if (!lower_extra.empty() || !upper_extra.empty() || !other_extra.empty()) {
    std::u32string accents = unicode::utf8_to_utf32(join_non_empty(
        {unicode::utf32_to_utf8(lower_extra), unicode::utf32_to_utf8(upper_extra), unicode::utf32_to_utf8(other_extra)},
        " "));
    // Reads `accents` by reference, so the dropping loop below sees each shortened text.
    auto lines_at = [&](double size) {
      return count_lines(context, Face::Font, unicode::utf32_to_utf8(accents), full, size);
    };
    // A single line is tried first, from 16 pt down to about 12 pt at scale 1. If that fails, two
    // lines are allowed, from 10.5 pt down to about 6.5 pt.
    double az = 16 * s;
    while (az > 12 * s && lines_at(az) >= 2) az -= 0.5;
    std::size_t m = 1;
    if (lines_at(az) >= 2) {
      az = std::min(10.5 * s, az);
      m = 2;
      while (az > 6.5 * s && lines_at(az) >= 3) az -= 0.5;
    }
    std::size_t dropped = 0;
    // Whatever still overflows is taken from the end, so other signs go first, then capitals, then
    // lowercase. Group separators are not counted, and the label reports the number of characters
    // lost, as in "(+ 12)".
    while (!accents.empty() && lines_at(az) > m) {
      if (accents.back() != U' ') ++dropped;
      accents.pop_back();
    }
    std::string label = text(card_text::kAccents);
    if (dropped > 0) label += " (+ " + std::to_string(dropped) + ")";
    add(frame(Face::LabelBold, col.x(0), 94.2 * s, 80 * s, 1, caption, 9 * s, label));
    const double y_accents = 94.2 * s + 2 * s + az * kPointMm * q;
    add(frame(Face::Font, col.x(0), y_accents, full, m, az, 1.15 * az, unicode::utf32_to_utf8(accents)));
    last_baseline = y_accents + double(m - 1) * 1.15 * az * kPointMm;
  }

  // 15. Characters per line, from the mean lowercase width.
  std::vector<double> lowercase_widths;
  for (char c : kLowercase)
    if (card_supports(context, char32_t(c))) lowercase_widths.push_back(width_of(Face::Font, std::string(1, c), 1));
  if (!lowercase_widths.empty()) {
    double mean = 0;
    // A plain average of the drawn letters at 1 pt, with no weighting by how often a letter occurs
    // in running text.
    for (double w : lowercase_widths) mean += w;
    mean /= double(lowercase_widths.size());
    // The table keeps its usual place unless the accents reach so low that the gap of 8 mm,
    // scaled, pushes it down.
    const double y1 = std::max(last_baseline + 8 * s, 108.4 * s);
    const double right = col.r(6) + 4 * s;
    // Right edges lie 34, 45.33, 56.66 mm and so on from the left margin at scale 1. The frames
    // are 10 mm wide, so neighbouring columns stay 1.33 mm apart.
    auto column_right = [&](int k) { return col.x(0) + 34 * s + 11.33 * s * k; };
    add(frame(Face::LabelBold, col.x(0), y1, 26 * s, 1, caption, 9 * s, text(card_text::kPerLine)));
    for (int k = 0; k < 7; ++k)
      add(frame(Face::LabelBold, column_right(k) - 10 * s, y1, 10 * s, 1, caption, 0,
                format_measure(context, kLineLengths[k]), Align::Right));
    add(frame(Face::LabelBold, right - 7 * s, y1, 8 * s, 1, caption, 0, "mm"));
    items.emplace_back(card_shape(ShapeKind::Line, col.x(0), y1 + 1.9 * s, right - col.x(0), 0, 0.25 * s));
    const double y2 = y1 + 4.4 * s;
    add(frame(Face::LabelBold, col.x(0), y2, 14.6 * s, 1, caption, 0, "pt", Align::Center));
    add(frame(Face::LabelBold, col.x(0) + 14.6 * s, y2, right - col.x(0) - 14.6 * s, 1, caption, 0,
              text(card_text::kLowercaseCount), Align::Center));
    items.emplace_back(card_shape(ShapeKind::Line, col.x(0), y2 + 2.4 * s, right - col.x(0), 0, 0.25 * s));
    const double y3 = y2 + 7.5 * s;
    // Frames take leading in points, so the 3.33 mm row step is converted, to about 9.44 pt. Size
    // and count columns share it and line up row by row, and the vertical rule's length uses the
    // same step in mm.
    const double row_leading = 3.33 * s / kPointMm;
    const std::size_t n = sizes.text.size();
    std::vector<std::string> size_column;
    for (const auto& [size, count] : sizes.text) size_column.push_back(format_measure(context, size));
    add(frame(Face::Label, col.x(0), y3, 14.6 * s, n, caption, row_leading, join_non_empty(size_column, "\n"),
              Align::Center));
    for (int k = 0; k < 7; ++k) {
      std::vector<std::string> counts;
      for (const auto& [size, count] : sizes.text) {
        // Size times the 1 pt mean is the width of an average letter. At scale 1, a mean of 0.17
        // mm at 10 pt gives 1.7 mm, so a 60 mm line holds 35 whole letters.
        const double per_line = std::floor(kLineLengths[k] * s / (size * mean));
        counts.push_back(std::isfinite(per_line) ? whole(per_line) : "0");
      }
      add(frame(Face::Label, column_right(k) - 10 * s, y3, 10 * s, n, caption, row_leading,
                join_non_empty(counts, "\n"), Align::Right));
    }
    const double top = y1 + 1.9 * s;
    items.emplace_back(
        card_shape(ShapeKind::Line, col.x(0) + 14.6 * s, top, 0, y3 + double(n - 1) * 3.33 * s + 4 * s - top, 0.25 * s));
  }

  // 16. Colophon, above the footer: a licence too long for the room left is
  // cut at a word and ends in an ellipsis, the card's own lines kept.
  std::string rights = join_non_empty({trim_white_space(facts.copyright), trim_white_space(facts.license)}, " ");
  // Closes the rights text as a sentence, because the card's own sentences follow it on the same
  // line.
  if (!rights.empty() && rights.back() != '.' && rights.back() != '!' && rights.back() != '?') rights += '.';
  const std::string tail = join_non_empty({text(card_text::kStandard), text(card_text::kMaker)}, " ");
  const double colophon_width = col.r(11) - col.x(8);
  // Built before the colophon, whose room ends just above the footer's top edge, but added to the
  // page last.
  TextFrame footer = card_name_footer(context, col.r(11));
  const std::size_t room_lines = colophon_lines_above(context, col.x(8), 118 * s, colophon_width, caption, 8.5 * s,
                                                      footer.y - 0.5 * s);
  const std::string colophon = fitted_colophon(context, rights, tail, colophon_width, caption, room_lines);
  add(frame(Face::Label, col.x(8), 118 * s, colophon_width,
            std::min(room_lines, count_lines(context, Face::Label, colophon, colophon_width, caption)), caption,
            8.5 * s, colophon));

  // 17. Footer.
  add(std::move(footer));
  return page;
}

std::string card_front_transcription(const CardContext& given) {
  const GlyphFaceScope faces;
  const CardContext front = card_front_context(given);
  const CardContext& context = front;
  const Lang lang = context.facts.lang();
  const Poster page = card_page(context, std::string(card_text::kFrontName.in(lang)));
  const double full = card_front_full_width(context, page);
  const CharacterSetRows rows = character_set_rows(context, full);
  const std::string printed = split_capitals_rows(context, rows.first, rows.capitals, rows.tail, rows.size, full).text;
  // The rows as printed, the first written with its ligatures in brackets.
  std::string out;
  std::size_t start = 0;
  // The bound includes the end position so that the last row, which has no line break after it, is
  // handled too; `start` then moves past the end and the loop stops.
  for (std::size_t row = 0; start <= printed.size(); ++row) {
    std::size_t end = printed.find('\n', start);
    if (end == std::string::npos) end = printed.size();
    std::string line = printed.substr(start, end - start);
    // Comparing the text matters because an empty first row is dropped when the rows are joined,
    // and row 0 would then be the capitals. A first row "abc fi" whose ligature is two letters
    // comes out as "abc [fi]".
    if (row == 0 && !rows.first.empty() && line == rows.first) line = rows.first_transcribed;
    if (!line.empty()) out += line + "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace quillora
