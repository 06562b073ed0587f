#include "core/specimen/specimen_page.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/binary/compiled_glyph.h"
#include "core/common/text.h"
#include "core/specimen/card_texts.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

constexpr std::string_view kPageSigns = "&?!«»“”@€$%§*";
constexpr std::string_view kPairs[] = {"Aa", "Gg", "Rr", "Ee", "Hh", "Nn", "Oo", "Ss"};

struct PageFrames {
  const CardContext& context;
  Poster& page;

  void add(Face face, double x, double y, double w, double h, double size, double leading, std::string text,
           bool with_location = true, std::vector<std::string> features = {}) {
    TextFrame frame;
    frame.x = x;
    frame.y = y;
    frame.w = w;
    frame.h = h;
    frame.text = std::move(text);
    frame.master = context.facts.master_id;
    if (with_location) frame.vars = context.facts.location;
    frame.size = size;
    frame.leading = leading;
    frame.align = Align::Left;
    frame.color = {0x11, 0x11, 0x11};
    frame.face = face;
    frame.features = std::move(features);
    page.items.emplace_back(std::move(frame));
  }

  // Characters set each in its own form, as the card's front sets them, so
  // that they read back under their names.
  void add_characters(double x, double y, double w, double h, double size, double leading, std::string text) {
    add(Face::Font, x, y, w, h, size, leading, std::move(text), true, frame_feature_strings(own_form_features()));
  }
};


// The words of the text in their drawable sign forms, the undrawable dropped.
std::string sign_forms_of_words(const CardContext& context, std::string_view text) {
  std::string out;
  for (const std::string& word : split_white_space(text)) {
    if (auto form = word_sign_form(context, word)) {
      if (!out.empty()) out += ' ';
      out += *form;
    }
  }
  return out;
}

// Left edge of column i and right edge of column j of the page's grid.
std::pair<double, double> column_span(const Poster& page, std::size_t i, std::size_t j) {
  const double left = page.margins[3];
  const double content = page.width - page.margins[1] - left;
  const double n = double(std::max<std::uint64_t>(page.grid.columns, 1));
  const double column = (content - (n - 1) * page.grid.gutter) / n;
  const double pitch = column + page.grid.gutter;
  return {left + double(i) * pitch, left + double(j) * pitch + column};
}

// The alphabets block: the capitals, the lowercase, then the figures and the
// first eight drawn signs, one row a line, the rows the font draws nothing of left out.
std::string page_alphabets(const CardContext& context) {
  const std::string figures = supported_text(context, card_text::kFigures);
  const std::string signs = without_spaces(supported_text(context, kPageSigns));
  std::size_t cut = 0;
  for (int n = 0; n < 8 && cut < signs.size(); ++n) unicode::next_utf8_char(signs, cut);
  std::string figures_line = figures + " " + signs.substr(0, cut);
  const auto first = figures_line.find_first_not_of(' ');
  figures_line = first == std::string::npos ? std::string() : figures_line.substr(first);
  while (!figures_line.empty() && figures_line.back() == ' ') figures_line.pop_back();
  std::string alphabets;
  for (const std::string& row : {supported_text(context, card_text::kCapitals), supported_text(context, card_text::kLowercase), figures_line})
    if (!row.empty()) alphabets += (alphabets.empty() ? "" : "\n") + row;
  return alphabets;
}

// A caption's stored size: 7 points, set smaller when its line would be
// wider than the frame, so that it stays on its one line.
double page_caption_size(const CardContext& context, const std::string& text, double width) {
  const double w = text_width_mm(context, Face::Label, text, 7);
  const double size = w > width && w > 0 ? finite_or(7 * width / w * 0.99, 7) : 7;
  return size * kCaptionScale;
}

// A display line's size: `size`, or smaller when the face's ascent and
// descent would not fit the frame's height (a CJK face's are tall).
double page_display_size(const LayoutFont& font, double size, double height) {
  const auto [ascent, descent] = face_extents_mm(font, Face::Font, size);
  const double tall = ascent + descent;
  return tall > height ? finite_or(size * height / tall * 0.99, size) : size;
}

}  // namespace

Poster build_specimen_page(const CardFacts& facts, const LayoutFont& font) {
  // Each character's support test asks for an outline: the font is opened once.
  const GlyphFaceScope faces;
  CardContext context = new_card_font(font, facts.location);
  context.facts = facts;
  context.scale = 1;
  const Lang lang = facts.lang();

  Poster page;
  page.name = std::string(card_text::kSpecimen.in(lang)) + " " + facts.family;
  page.width = 210;
  page.height = 297;
  page.margins = {15, 15, 15, 15};
  page.grid = PageGrid{6, 5, 0, 5, 14, true};
  page.background = {255, 255, 255};
  PageFrames frames{context, page};

  const double top = page.margins[0];
  const double bottom = page.height - page.margins[2];
  const auto [left, right_all] = column_span(page, 0, 5);
  const auto [left_half_x, left_half_r] = column_span(page, 0, 2);
  const auto [right_half_x, right_half_r] = column_span(page, 3, 5);
  const double full = right_all - left;

  // 1. Title, as large as the width allows, capped.
  const Face title_face = card_supports_all(context, facts.family) ? Face::Font : Face::LabelBold;
  const double w1 = text_width_mm(context, title_face, facts.family, 1);
  const double size = w1 > 0 ? std::min(finite_or(180 / w1, 118), 118.0) : 118;
  const double stored = title_face == Face::Font ? size : size * kCaptionScale;
  const auto [ascent, descent] = face_extents_mm(font, title_face, size);
  frames.add(title_face, left, top, full + 1, std::max(ascent + descent, 48.0), stored, 0.95 * stored, facts.family,
             title_face == Face::Font);

  // 2. Facts line, in capitals.
  std::string line = facts.style + " · " + grouped_count(facts.glyph_count, lang) + " " + std::string(card_text::kGlyphs.in(lang));
  if (!facts.designer.empty())
    line += " · " + facts.designer;
  else if (!facts.manufacturer.empty())
    line += " · " + facts.manufacturer;
  const std::string facts_line = unicode::to_upper_text(line);
  frames.add(Face::Label, left, top + 52, full, 6, page_caption_size(context, facts_line, full), 9, facts_line);

  // 3. Alphabets, then figures and the first eight drawn signs.
  const std::string figures = supported_text(context, card_text::kFigures);
  frames.add_characters(left, top + 62, full, 32, 21, 23, page_alphabets(context));

  // 4–5. The sample sentences and the frame note, word by word.
  std::string sample = sign_forms_of_words(context, std::string(card_text::kSampleSentences.in(lang)));
  if (!facts.description.empty()) {
    const std::string more = sign_forms_of_words(context, facts.description);
    if (!more.empty()) sample += (sample.empty() ? "" : " ") + more;
  }
  frames.add(Face::Font, left_half_x, top + 100, left_half_r - left_half_x, 40, 10, 0, sample);
  frames.add(Face::Font, right_half_x, top + 100, right_half_r - right_half_x, 40, 10, 0,
             sign_forms_of_words(context, std::string(card_text::kFrameNote.in(lang))));

  // 6. Letter pairs.
  std::string pairs;
  int taken = 0;
  for (std::string_view pair : kPairs) {
    if (taken == 3) break;
    if (!card_supports_all(context, pair)) continue;
    pairs += (pairs.empty() ? "" : " ") + std::string(pair);
    ++taken;
  }
  if (taken == 0) pairs = supported_text(context, "A G R");
  const double pair_size = page_display_size(font, 92, 44);
  frames.add_characters(left, top + 146, full, 44, pair_size, 84 * pair_size / 92, pairs);

  // 7. Figures at display size.
  if (const std::string digits = without_spaces(figures); !digits.empty()) {
    const double figure_size = page_display_size(font, 44, 24);
    frames.add_characters(left, top + 196, full, 24, figure_size, figure_size, digits);
  }

  // 8. Rule, 9. footer.
  ShapeItem rule;
  rule.kind = ShapeKind::Line;
  rule.x = left;
  rule.y = bottom - 12;
  rule.w = full;
  rule.h = 0;
  rule.fill = std::nullopt;
  rule.stroke = Rgb{0x11, 0x11, 0x11};
  rule.stroke_width = 0.3;
  page.items.emplace_back(rule);
  const std::string footer = std::string("Quillora · ") + std::string(card_text::kPosterView.in(lang)) + " · " + facts.family +
                             " " + facts.style + " · " + std::string(card_text::kSpecimenLower.in(lang));
  frames.add(Face::Label, left, bottom - 9, full, 6, page_caption_size(context, footer, full), 9, footer);
  return page;
}

std::string specimen_page_transcription(const CardFacts& facts, const LayoutFont& font) {
  const GlyphFaceScope faces;
  CardContext context = new_card_font(font, facts.location);
  context.facts = facts;
  context.scale = 1;
  const std::string alphabets = page_alphabets(context);
  return alphabets.empty() ? std::string() : alphabets + "\n";
}

}  // namespace quillora
