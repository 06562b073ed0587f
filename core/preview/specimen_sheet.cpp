/*
 * Composes a specimen page as a flat list of glyphs, captions and rules with absolute positions. A
 * single `y` runs down the page: the builder adds the gaps, and layout_specimen_text moves it by
 * the lines it sets, so the order of the calls is the order on the page. Whether
 * script_sample_text finds a sample decides the headline, the alphabets, the blocks, the paragraph
 * and the line metrics together. The page height is known only once the last paragraph is set.
 */
#include "core/preview/specimen_sheet.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/common/text.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// The sentence blocks index this table modulo 6, so its length and that number must change
// together.
constexpr float kSheetSizes[] = {64, 48, 38, 30, 24, 19};
constexpr const char* kCaptionFamily = "mono-bold";
constexpr float kCaptionSize = 9.5f;
// The caption counts the glyphs count_glyphs calls exported, in the words
// the specimen card uses for them.
constexpr TextPair kSheetExportedGlyphs = {"glyphes exportés", "exported glyphs"};

// Tracking is in font units, like the advance, and is scaled with it.
float glyph_width(const ShapedGlyph& g, float tracking, float scale) {
  return (float(g.x_advance) + tracking) * scale;
}

struct SheetLine {
  std::vector<ShapedGlyph> glyphs;
  float width = 0;
};

}  // namespace

// Appends to `items` and moves `y` down by one line height per line set. When nothing can be
// drawn, both stay as they were. `fit` allows the size to shrink so that the run fits on one line.
void layout_specimen_text(const SheetContext& c, std::string_view text, float size, std::vector<SheetItem>& items,
                          float& y, bool fit) {
  if (!std::isfinite(c.units_per_em) || c.units_per_em <= 0 || !c.shape) return;
  std::vector<ShapedGlyph> glyphs = c.shape(text);
  // Glyph 0 is the font's missing-glyph box. Removing it makes unsupported characters vanish
  // instead of showing boxes.
  std::erase_if(glyphs, [](const ShapedGlyph& g) { return g.glyph_id == 0; });
  if (glyphs.empty()) return;
  float total = 0;
  for (const ShapedGlyph& g : glyphs) total += float(g.x_advance) + c.tracking;
  // A run whose advances and tracking sum to nothing or less has no width to fit.
  if (fit && total > 0 && size * total / c.units_per_em > c.content_width)
    size = std::max(c.content_width * c.units_per_em / total, kSheetFitFloor);
  // The scale must follow the fitting step. At size 112, a run of 8000 units with 1000 per em is
  // 896 wide; for a content width of 600 the size drops to 75. If the floor is larger than that,
  // the run can still be too wide and wraps below.
  const float scale = size / c.units_per_em;
  // A right-to-left run comes from the shaper in visual order, with clusters descending. It is
  // reversed into reading order so that words fill the lines from the start of the text, and each
  // line is turned back before placing.
  const bool rtl = glyphs.front().cluster > glyphs.back().cluster;
  if (rtl) std::reverse(glyphs.begin(), glyphs.end());

  auto is_space = [&](const ShapedGlyph& g) { return g.cluster < text.size() && text[g.cluster] == ' '; };
  std::vector<SheetLine> lines(1);
  SheetLine word;
  auto place_word = [&] {
    if (word.glyphs.empty()) return;
    // Lines break only between words: a word wider than the content gets a line of its own and
    // runs past the edge.
    if (!lines.back().glyphs.empty() && lines.back().width + word.width > c.content_width) lines.emplace_back();
    SheetLine& line = lines.back();
    line.glyphs.insert(line.glyphs.end(), word.glyphs.begin(), word.glyphs.end());
    line.width += word.width;
    word = {};
  };
  for (const ShapedGlyph& g : glyphs) {
    const float w = glyph_width(g, c.tracking, scale);
    if (is_space(g)) {
      place_word();
      // Spaces are dropped at the start of a line. Elsewhere they join the line without a width
      // test, and their width counts when the next word is tried.
      if (!lines.back().glyphs.empty()) {
        lines.back().glyphs.push_back(g);
        lines.back().width += w;
      }
    } else {
      word.glyphs.push_back(g);
      word.width += w;
    }
  }
  place_word();

  for (SheetLine& line : lines) {
    const float baseline = y + c.ascent_factor * size;
    float x = c.margin;
    if (rtl) {
      while (!line.glyphs.empty() && is_space(line.glyphs.back())) line.glyphs.pop_back();
      // The width is summed again because `line.width` still includes the trailing spaces just
      // removed.
      float width = 0;
      for (const ShapedGlyph& g : line.glyphs) width += glyph_width(g, c.tracking, scale);
      std::reverse(line.glyphs.begin(), line.glyphs.end());
      // The line is set against the right edge; one that is too wide starts at the left margin
      // instead of left of it.
      x = c.margin + std::max(c.content_width - width, 0.0f);
    }
    for (const ShapedGlyph& g : line.glyphs) {
      // Font offsets point upwards and sheet coordinates downwards, hence the subtraction for y.
      items.push_back(SheetGlyph{g.glyph_id, x + float(g.x_offset) * scale, baseline - float(g.y_offset) * scale, size});
      x += glyph_width(g, c.tracking, scale);
    }
    y += c.line_factor * size;
  }
}

float sheet_page_width(float available) { return std::clamp(available, kSheetMinWidth, kSheetMaxWidth); }

// When the page is wider than the space available, it starts at 0 rather than at a negative
// offset.
float sheet_page_left(float available, float page_width) { return std::max((available - page_width) / 2, 0.0f); }

std::string keep_drawn_characters(std::string_view text, const Font& font) {
  const CodePointIndex index(font);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = unicode::next_utf8_char(text, i);
    // Spaces pass without a lookup, so the result may consist of spaces alone; the caller tests
    // for that with `blank`.
    if (c == U' ' || index.find(uint32_t(c))) unicode::append_utf8(out, c);
  }
  return out;
}

// Takes the first `n` words and joins them with single spaces, whatever whitespace stood between
// them. The cast to unsigned char is needed because std::isspace is undefined for negative values,
// which UTF-8 bytes can be in a plain char.
std::string first_words(std::string_view text, size_t n) {
  std::string out;
  size_t count = 0, i = 0;
  while (i < text.size() && count < n) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j > i) {
      if (!out.empty()) out += ' ';
      out.append(text.substr(i, j - i));
      ++count;
    }
    i = j;
  }
  return out;
}

namespace {

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return ch == ' '; });
}

}  // namespace

SpecimenSheet build_specimen_sheet(const SheetInputs& in) {
  SpecimenSheet sheet;
  // The width is set before the font test, so a sheet without a font still has a page width.
  sheet.width = sheet_page_width(in.available_width);
  if (!in.font) return sheet;
  const Font& font = *in.font;
  sheet.sample = script_sample_text(font.glyphs);
  const bool sampled = sheet.sample.has_value();
  const Lang lang = in.lang;
  // A sampled script gets taller lines and a lower first baseline than Latin text.
  SheetContext c{.shape = in.shape,
                 .tracking = in.tracking,
                 .units_per_em = in.units_per_em,
                 .content_width = sheet.width - 2 * kSheetMargin,
                 .line_factor = sampled ? 1.5f : 1.22f,
                 .ascent_factor = sampled ? 1.0f : 0.82f,
                 .margin = kSheetMargin};
  std::vector<SheetItem>& items = sheet.items;
  // Places a caption at a given height and leaves `y` alone, so the callers add the space it
  // takes.
  auto caption = [&](float at, std::string text) {
    items.push_back(SheetText{unicode::to_upper_text(text), kCaptionFamily, kCaptionSize, kSheetMargin, at, true});
  };
  float y = kSheetMargin;

  layout_specimen_text(c, sampled ? first_words(sheet.sample->text, 3) : font.info.family, 112, items, y, true);
  y += 6;

  // The glyphs the built font holds, counted and named as the poster's
  // specimen page counts them.
  caption(y, fmt::format("{} · {} · {} {} · {}", font.info.family, in.style_name,
                         grouped_count(count_glyphs(font).exported, lang),
                         kSheetExportedGlyphs.in(lang),
                         tr(lang, "spécimen composé par Quillora", "specimen set by Quillora")));
  items.push_back(SheetRule{y + 22});
  // The rule sits 22 below the caption and the next text starts 28 below the rule.
  y += 22 + 28;

  std::vector<std::string> alphabets;
  if (sampled) {
    // At most three lines of 24 letters, so larger scripts show their first 72.
    alphabets = letter_groups(sheet.sample->letters, 24, 3);
    alphabets.push_back("0123456789 .,;:!?()");
  } else {
    alphabets = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                 "0123456789 ÀÉÈÊÇŒ àéèêçœ .,;:!?«»()&@€$%"};
  }
  for (const std::string& line : alphabets) {
    const std::string kept = keep_drawn_characters(line, font);
    // An alphabet line the font cannot draw at all is skipped together with its gap.
    if (blank(kept)) continue;
    layout_specimen_text(c, kept, 42, items, y, true);
    y += 6;
  }
  items.push_back(SheetRule{y + 18});
  y += 18 + 26;

  auto block = [&](const std::string& title, float size, std::string_view text) {
    caption(y + 8, fmt::format("{} · {:.0f} px", title, size));
    y += 20;
    // Text is not fitted here, because the block must show the size its caption names; long text
    // wraps instead.
    layout_specimen_text(c, text, size, items, y, false);
    y += 22;
  };
  std::string paragraph;
  if (sampled) {
    for (float size : kSheetSizes) block(sheet.sample->name(in.lang), size, sheet.sample->text);
    // The sample is set four times over to give the running paragraph several lines' worth of
    // text.
    for (int i = 0; i < 4; ++i) paragraph += (i ? " " : "") + sheet.sample->text;
  } else {
    for (size_t i = 0; i < in.sentences.size(); ++i) {
      // The sizes repeat after six sentences, so a seventh is set at 64 again.
      block(in.sentences[i].title, kSheetSizes[i % 6], in.sentences[i].sentence);
      paragraph += (i ? " " : "") + in.sentences[i].sentence;
    }
  }

  items.push_back(SheetRule{y});
  caption(y + 26 + 8, tr(lang, "Paragraphe courant · 15 px", "Running paragraph · 15 px"));
  y += 26 + 20;
  layout_specimen_text(c, paragraph, 15, items, y, false);
  sheet.height = y + kSheetMargin;
  return sheet;
}

}  // namespace quillora
