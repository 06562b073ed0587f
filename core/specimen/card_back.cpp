/*
 * Lays out the back of a specimen card as one Poster: running text in several sizes on the left, a
 * waterfall of headlines in the middle, and the name, technical table, features, unit note and
 * footer on the right. The running text is cut into sentences and measured once; for each text
 * size, choose_block then tries the possible starts and takes the one with the best score.
 * Sentences used by earlier blocks count against a start, so the order of the sizes affects the
 * result. Blocks and headlines are measured before they are placed, because the height left over
 * is shared out as gaps between them.
 */
#include "core/specimen/card_back.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/binary/compiled_glyph.h"
#include "core/specimen/card_back_texts.h"
#include "core/specimen/card_facts.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

using card_text::kCapitals;
using card_text::kLowercase;

// One sentence of the running text, its words in their drawn sign forms.
struct BackSentence {
  std::vector<std::string> words;
  // Index of the source paragraph, which lets choose_block notice a block that runs across two
  // paragraphs.
  std::size_t paragraph = 0;
};

// The running text as one list of words, each knowing its sentence, and
// where each sentence starts in it.
struct RunningText {
  // words and sentence_of run in parallel, one entry per word; sentence_start and paragraph_of
  // have one entry per sentence.
  std::vector<std::string> words;
  std::vector<std::size_t> sentence_of;
  std::vector<std::size_t> sentence_start;
  std::vector<std::size_t> paragraph_of;  // per sentence
};

// offset counts words from the start of the sentence: 0 is the sentence itself, a larger value a
// word after a colon or semicolon inside it.
struct StartCandidate {
  std::size_t sentence = 0;
  std::size_t offset = 0;
};

// size and leading are in points; lines includes the closing line of capitals.
struct TextBlock {
  std::string caption;
  std::string text;
  double size = 0;
  double leading = 0;
  std::size_t lines = 0;
  Align align = Align::Left;
};

// Looking at the last byte is enough: in UTF-8 these ASCII signs cannot be part of a longer
// character.
bool ends_sentence_sign(const std::string& word) {
  return !word.empty() && (word.back() == '.' || word.back() == '?' || word.back() == '!');
}

// Whether the word, at its first letter or digit, begins with a lower-case
// letter; a word without either does not.
bool begins_lowercase(const std::string& word) {
  // next_utf8_char moves i past the character it reads, so the loop has no step of its own.
  // Opening quotes and brackets are passed over: "(see" counts as lower-case.
  for (std::size_t i = 0; i < word.size();) {
    const char32_t c = unicode::next_utf8_char(word, i);
    if (unicode::is_alphabetic(c) || unicode::is_numeric(c)) return unicode::is_lowercase(c);
  }
  return false;
}

bool letters_only(const std::string& word) {
  if (word.empty()) return false;
  for (std::size_t i = 0; i < word.size();) {
    const char32_t c = unicode::next_utf8_char(word, i);
    const bool ascii_letter = (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    // Non-ASCII letters start at U+00AA. A digit or a trailing comma makes the word fail, and an
    // empty word fails above.
    if (!ascii_letter && !(c >= 0xAA && unicode::is_alphabetic(c))) return false;
  }
  return true;
}

std::vector<BackSentence> running_sentences(const CardContext& context, const std::vector<std::string>& paragraphs) {
  std::vector<BackSentence> sentences;
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    std::vector<std::string> words;
    // Words without a drawable form drop out before sentences are formed, so sentence ends are
    // judged on the words that remain.
    for (const std::string& raw : split_white_space(paragraphs[p]))
      if (auto form = word_sign_form(context, raw)) words.push_back(std::move(*form));
    BackSentence current{{}, p};
    for (std::size_t k = 0; k < words.size(); ++k) {
      const bool last = k + 1 == words.size();
      // A stop before a lower-case word does not end the sentence: "etc. and" stays together,
      // "end. The" is split. The last word closes its sentence even without a stop, and testing it
      // first keeps words[k + 1] in range. The test must come before the word is moved out below.
      const bool ends = last || (ends_sentence_sign(words[k]) && !begins_lowercase(words[k + 1]));
      current.words.push_back(std::move(words[k]));
      if (ends) {
        sentences.push_back(std::move(current));
        current = BackSentence{{}, p};
      }
    }
  }
  return sentences;
}

// Sentences of 3 and 2 words give sentence_start 0, 3 and sentence_of 0, 0, 0, 1, 1. The argument
// is a copy so that its words can be moved out.
RunningText flatten(std::vector<BackSentence> sentences) {
  RunningText text;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    text.sentence_start.push_back(text.words.size());
    text.paragraph_of.push_back(sentences[i].paragraph);
    for (std::string& word : sentences[i].words) {
      text.words.push_back(std::move(word));
      text.sentence_of.push_back(i);
    }
  }
  return text;
}

std::vector<StartCandidate> start_candidates(const RunningText& text) {
  std::vector<StartCandidate> out;
  const std::size_t n = text.sentence_start.size();
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back({i, 0});
    const std::size_t begin = text.sentence_start[i];
    const std::size_t end = i + 1 < n ? text.sentence_start[i + 1] : text.words.size();
    // Starting at the second word keeps the look back at w - 1 inside the sentence.
    for (std::size_t w = begin + 1; w < end; ++w) {
      const std::string& before = text.words[w - 1];
      if (!before.empty() && (before.back() == ':' || before.back() == ';') && letters_only(text.words[w]))
        out.push_back({i, w - begin});
    }
  }
  return out;
}

// The word with its first character in capitals, when the font draws them.
std::string capitalised(const CardContext& context, const std::string& word) {
  std::size_t i = 0;
  const char32_t first = unicode::next_utf8_char(word, i);
  const std::u32string upper = unicode::to_upper(first);
  // One letter can become several capitals, as "ß" becomes "SS", so the font has to draw each of
  // them or the word stays as it was.
  for (char32_t c : upper)
    if (!card_supports(context, c)) return word;
  // i now stands just after the first character, so substr(i) is the rest of the word.
  return unicode::utf32_to_utf8(upper) + word.substr(i);
}

std::string join_words(const std::vector<const std::string*>& words) {
  std::string out;
  for (const std::string* w : words) {
    if (!out.empty()) out += ' ';
    out += *w;
  }
  return out;
}

// The free width of a line per word space, in ems of the size.
double line_stretch(const WrappedLine& line, double width, double size) {
  const double free = width - line.width;
  const std::size_t words = line.end - line.first;
  // A line of one word has no space to widen, so its whole free width counts. With 6 mm free, four
  // words and an em of 4 mm, the result is 6 / 3 / 4 = 0.5 em.
  const double per_space = words >= 2 ? free / double(words - 1) : free;
  return finite_or(per_space / (size * kPointMm), 0);
}

struct BlockChoice {
  std::string text;
  // The default stands when no start fills the block; it lies above the 0.75 limit in
  // build_card_back, so such a block is set left.
  double stretch = 9;
  std::vector<std::size_t> sentences;
};

// The running text measured once for every block: the advances of each word
// and, when first asked for, its capitals form with theirs.
struct MeasuredRunning {
  struct Capitals {
    // Separates a word not yet looked up from one looked up and found to have no capitals form.
    bool known = false;
    std::optional<std::string> form;
    double units = 0;
  };
  // A reference, so the RunningText has to outlive this object.
  const RunningText& running;
  // Advances do not depend on the type size; choose_block scales them to millimetres for its own
  // size.
  std::vector<double> units;
  std::vector<Capitals> capitals;
  // Per start candidate: its first word, capitalised after a colon, and its advances.
  std::vector<std::pair<std::string, double>> firsts;

  MeasuredRunning(const CardContext& context, const RunningText& text, const std::vector<StartCandidate>& candidates)
      : running(text), capitals(text.words.size()) {
    units.reserve(text.words.size());
    for (const std::string& word : text.words) units.push_back(text_advance_units(context, Face::Font, word));
    // firsts follows the order of the candidates, so choose_block must be given the same list, as
    // it looks both up by one index.
    for (const StartCandidate& candidate : candidates) {
      const std::string& word = text.words[text.sentence_start[candidate.sentence] + candidate.offset];
      std::string first = candidate.offset > 0 ? capitalised(context, word) : word;
      const double first_units = text_advance_units(context, Face::Font, first);
      firsts.emplace_back(std::move(first), first_units);
    }
  }

  // Fills the entry on first use and keeps it for later candidates and sizes. capitals gets its
  // full length in the constructor and is not resized afterwards, so returned references and
  // pointers to the forms stay valid.
  const Capitals& capitals_of(const CardContext& context, std::size_t word) {
    Capitals& entry = capitals[word];
    if (!entry.known) {
      entry.known = true;
      entry.form = fallback_text(context, running.words[word]);
      if (entry.form) entry.units = text_advance_units(context, Face::Font, *entry.form);
    }
    return entry;
  }
};

// The start candidate whose first lines fill the block best, with its
// capitals line and the sentences it touches.
BlockChoice choose_block(const CardContext& context, MeasuredRunning& measured,
                         const std::vector<StartCandidate>& candidates, const std::vector<std::size_t>& used,
                         double size, std::size_t running_lines, double width) {
  const RunningText& running = measured.running;
  std::optional<BlockChoice> best;
  double best_score = std::numeric_limits<double>::infinity();
  const std::size_t total = running.words.size();
  const double space = text_width_mm(context, Face::Font, " ", size);
  std::vector<double> widths;
  widths.reserve(total);
  for (double units : measured.units) widths.push_back(advance_width_mm(context, Face::Font, units, size));
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const StartCandidate& candidate = candidates[c];
    const std::size_t origin = running.sentence_start[candidate.sentence] + candidate.offset;
    // The text is read as a ring from the start word and stops before its own sentence comes round
    // again. With 100 words, a sentence at 90 and offset 4, reading starts at 94 and covers 96
    // words, ending at word 89.
    const std::size_t count = total - candidate.offset;
    const std::string& first = measured.firsts[c].first;
    const double first_width = advance_width_mm(context, Face::Font, measured.firsts[c].second, size);
    auto flat = [&](std::size_t k) { return (origin + k) % total; };
    // Word 0 may differ from the running text, since a start after a colon is capitalised; its
    // width comes from firsts for the same reason.
    auto word_at = [&](std::size_t k) -> const std::string* { return k == 0 ? &first : &running.words[flat(k)]; };
    const BoundedWrap body = wrap_widths_upto(
        [&](std::size_t k) -> std::optional<double> {
          if (k >= count) return std::nullopt;
          return k == 0 ? first_width : widths[flat(k)];
        },
        space, width, running_lines);
    // Starts whose wrap reports nothing more after the running lines are passed over. If none is
    // left, the function returns the default choice with empty text.
    if (!body.more) continue;

    // Capitals line: the following words in capitals, up to the first that
    // has no capital form (the body holds at least the first word).
    const std::size_t rest = body.lines.back().end;
    bool stopped = false;
    const BoundedWrap caps = wrap_widths_upto(
        [&](std::size_t k) -> std::optional<double> {
          if (stopped || rest + k >= count) return std::nullopt;
          const MeasuredRunning::Capitals& form = measured.capitals_of(context, flat(rest + k));
          if (!form.form) {
            // The flag makes later requests end here too, so the wrap cannot step over the word
            // and go on behind it.
            stopped = true;
            return std::nullopt;
          }
          return advance_width_mm(context, Face::Font, form.units, size);
        },
        space, width, 1);

    double stretch = 0;
    // The loosest line decides, the capitals line included, because one wide gap is enough to
    // spoil a justified block.
    for (const WrappedLine& line : body.lines) stretch = std::max(stretch, line_stretch(line, width, size));
    if (!caps.lines.empty()) stretch = std::max(stretch, line_stretch(caps.lines.front(), width, size));

    std::vector<std::size_t> touched;
    for (std::size_t k = 0; k < rest; ++k) touched.push_back(running.sentence_of[flat(k)]);
    const std::size_t caps_end = caps.lines.empty() ? 0 : caps.lines.front().end;
    for (std::size_t k = 0; k < caps_end; ++k) touched.push_back(running.sentence_of[flat(rest + k)]);
    // Sorting puts equal sentence numbers side by side, which std::unique needs to remove them.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    bool repeats = false;
    bool several_paragraphs = false;
    for (std::size_t sentence : touched) {
      repeats = repeats || std::find(used.begin(), used.end(), sentence) != used.end();
      // Comparing with the first sentence is enough: if two paragraphs are present, at least one
      // sentence differs from it.
      several_paragraphs =
          several_paragraphs || running.paragraph_of[sentence] != running.paragraph_of[touched.front()];
    }
    // Repeating a sentence costs more than crossing paragraphs: stretch 0.4 with a repeat scores
    // 10.4 and loses to 1.2 across two paragraphs, 6.2. The penalties stay out of stretch, which
    // later decides the alignment.
    const double score = stretch + (repeats ? 10 : 0) + (several_paragraphs ? 5 : 0);
    // On a tie the earlier candidate stays, so the result follows the text order. The text below
    // is joined just for a new best.
    if (best && !(score < best_score)) continue;

    std::vector<const std::string*> words;
    for (std::size_t k = 0; k < rest; ++k) words.push_back(word_at(k));
    std::string text = join_words(words);
    if (caps_end > 0) {
      words.clear();
      // The words before caps_end passed the form check during wrapping, so their form is present.
      for (std::size_t k = 0; k < caps_end; ++k) words.push_back(&*measured.capitals_of(context, flat(rest + k)).form);
      text += "\n" + join_words(words);
    }
    best = BlockChoice{std::move(text), stretch, std::move(touched)};
    best_score = score;
  }
  return best ? std::move(*best) : BlockChoice{};
}

// At least two letters a–z drawn, all equally wide.
bool monospaced(const CardContext& context) {
  std::vector<double> widths;
  for (char c = 'a'; c <= 'z'; ++c)
    if (card_supports(context, char32_t(c)))
      widths.push_back(text_width_mm(context, Face::Font, std::string(1, c), 1));
  // A single letter would trivially equal itself and says nothing about the font.
  if (widths.size() < 2) return false;
  const auto [low, high] = std::minmax_element(widths.begin(), widths.end());
  return *high - *low <= 1e-6;
}

std::string with_minus_sign(std::string text) {
  std::string out;
  // Working on bytes is fine here, since the ASCII hyphen cannot occur inside a longer UTF-8
  // character.
  for (char c : text) {
    if (c == '-')
      out += "\u2212";
    else
      out += c;
  }
  return out;
}

std::string shortest(double value) { return fmt::format("{}", value); }

std::string whole_count(std::uint64_t value) { return fmt::format("{}", value); }

}  // namespace

// Leading is 1.3 times the size, rounded to half points: 9 pt gives 11.7, doubled 23.4, rounded
// 23, so 11.5 pt.
double card_block_leading(double size) { return std::round(1.3 * size * 2) / 2; }

bool card_back_uses_german(const CardContext& context) {
  for (char32_t c : {U'ä', U'ö', U'ü', U'ß'}) {
    if (card_supports(context, c)) continue;
    // A font with capitals alone still qualifies: "ä" is accepted through "Ä", and "ß" through
    // "SS", where both letters are checked.
    for (char32_t u : unicode::to_upper(c))
      if (!card_supports(context, u)) return false;
  }
  return true;
}

Poster build_card_back(const CardContext& context, bool large) {
  // Thousands of single outlines are asked for: each font is opened once.
  const GlyphFaceScope faces;
  const CardFacts& facts = context.facts;
  const Lang lang = facts.lang();
  const double s = context.scale;

  // 1. Page and grid.
  Poster page = card_page(context, std::string(card_text::kBackName.in(lang)));
  const double m = 10 * s;
  // Refers into page, so items must be added before page is returned.
  auto& items = page.items;
  const CardColumns col(s, page.width);
  // Height of a caption's capitals in millimetres, taking 0.73 em, the ratio that cap_ratio also
  // falls back to.
  const double cap_unit = 6 * s * kCaptionScale * kPointMm * 0.73;
  const double zone_height = 126 * s;
  // Kept at 1 or more, so the division below cannot be by zero.
  const double upm = std::max(finite_or(facts.units_per_em, 1), 1.0);
  const double cap_ratio = facts.cap_height > 0 && std::isfinite(facts.cap_height) ? facts.cap_height / upm : 0.73;
  auto frame = [&](Face face, double x, double baseline, double width, std::size_t lines, double size, double leading,
                   std::string t, Align align = Align::Left) {
    items.emplace_back(card_text_frame(context, face, x, baseline, width, lines, size, leading, std::move(t), align));
  };
  const CardTypeSizes sizes = card_type_sizes(large);

  // 2–4. The running text, its sentences and where a block may start.
  std::vector<std::string> paragraphs;
  // The choice rests on the font alone; captions and labels still follow lang.
  if (card_back_uses_german(context)) {
    for (std::string_view passage : card_text::kGermanPassages) paragraphs.emplace_back(passage);
  } else {
    for (const TextPair& paragraph : card_text::kBackParagraphs) paragraphs.push_back(std::string(paragraph.in(lang)));
  }
  const RunningText running = flatten(running_sentences(context, paragraphs));
  // Without words there are no candidates, so choose_block does not enter its loop, where it takes
  // remainders by the word count.
  const std::vector<StartCandidate> candidates = running.words.empty() ? std::vector<StartCandidate>{}
                                                                       : start_candidates(running);

  // 5. One block per running-text size.
  const double block_width = col.r(3) - col.x(0);
  const bool mono = monospaced(context);
  const bool trace = std::getenv("QUILLORA_CARD_TRACE") != nullptr;
  std::vector<std::size_t> used_sentences;
  std::vector<TextBlock> blocks;
  // Built once before the loop, so that the words are measured once and the capitals forms found
  // for one size serve the next.
  MeasuredRunning measured(context, running, candidates);
  for (const auto& [size, lines] : sizes.text) {
    const double leading = card_block_leading(size);
    // One line is kept back for the capitals: a 5-line block gets 4 running lines. The minimum of
    // 2 leaves at least one running line.
    const std::size_t running_lines = std::max<std::size_t>(lines, 2) - 1;
    BlockChoice choice = choose_block(context, measured, candidates, used_sentences, size, running_lines, block_width);
    // Remembered for the following sizes, where reusing one of these sentences costs 10 points of
    // score.
    used_sentences.insert(used_sentences.end(), choice.sentences.begin(), choice.sentences.end());
    // Monospaced fonts stay left-aligned, since stretched spaces would break their even columns.
    const Align align = choice.stretch <= 0.75 && !mono ? Align::JustifyAll : Align::Left;
    if (trace)
      fmt::print(stderr, "bloc {} pt : étirement {:.2f} cadratin, {}\n", shortest(size), choice.stretch,
                 align == Align::JustifyAll ? "JustifyAll" : "Left");
    blocks.push_back({format_measure(context, size) + " pt   " + std::string(card_text::kLeading.in(lang)) + " " +
                          format_measure(context, leading) + " pt",
                      std::move(choice.text), size, leading, lines, align});
  }

  // 6. The blocks down the left zone, the free space shared between them.
  std::vector<double> firsts, totals;
  double sum_totals = 0;
  for (const TextBlock& block : blocks) {
    const double em = block.size * kPointMm;
    // From the caption's baseline to the first text baseline: the height of the capitals plus a
    // gap.
    const double first = cap_ratio * em + 1.8 * s;
    const double descent = face_extents_mm(*context.font, Face::Font, block.size).second;
    // Height below the caption's baseline. n lines have n - 1 leadings between them, and the
    // descent counts for a quarter em at most, so a deep descender does not take room from the
    // gaps.
    const double total = first + double(block.lines - 1) * block.leading * kPointMm + std::min(descent, 0.25 * em);
    firsts.push_back(first);
    totals.push_back(total);
    sum_totals += total;
  }
  const double k = double(blocks.size());
  // For three blocks at scale 1, with captions of 4 mm together and totals of 100 mm, 126 - (8 + 4
  // + 100) leaves 14 mm, or 7 mm for each of the two gaps. The lower limit of 0 keeps blocks from
  // being pulled together when they are too tall.
  const double block_free =
      std::max(0.0, finite_or(zone_height - (4 * s * (k - 1) + cap_unit * k + sum_totals), 0));
  double y = m + cap_unit;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const TextBlock& block = blocks[i];
    frame(Face::LabelBold, col.x(0), y, block_width, 1, 6 * s, 0, block.caption);
    frame(Face::Font, col.x(0), y + firsts[i], block_width, block.lines, block.size, block.leading, block.text,
          block.align);
    // y goes from one caption's baseline to the next. The divisor is at least 1, so a single block
    // does not divide by zero.
    y += 4 * s + totals[i] + block_free / std::max(k - 1, 1.0) + cap_unit;
  }

  // 7. Waterfall: one headline per display size, none used twice.
  const double x_w = (col.x(4) + col.r(4)) / 2;
  const double w_w = col.r(9) - x_w - 2 * s;
  // german_forms keeps an empty entry for a headline the font cannot draw, so index i still
  // belongs to display size i. german_present holds the drawable ones without gaps, for the wider
  // search.
  std::vector<std::optional<std::string>> german_forms;
  std::vector<std::string> german_present, local_present;
  for (std::string_view headline : card_text::kGermanHeadlines) {
    german_forms.push_back(first_supported_form(context, headline));
    if (german_forms.back()) german_present.push_back(*german_forms.back());
  }
  auto local_headlines = [&](auto const& list) {
    for (std::string_view headline : list)
      if (auto form = first_supported_form(context, headline)) local_present.push_back(std::move(*form));
  };
  if (lang == Lang::En)
    local_headlines(card_text::kEnglishHeadlines);
  else
    local_headlines(card_text::kFrenchHeadlines);
  std::vector<std::string> used_headlines;
  std::vector<std::string> headlines;
  for (std::size_t i = 0; i < sizes.display.size(); ++i) {
    const double size = sizes.display[i];
    std::optional<std::string> chosen;
    // First choice is the headline in the same place in the list as the size, if it is unused and
    // fits in 99.5% of the width.
    if (i < german_forms.size() && german_forms[i] &&
        std::find(used_headlines.begin(), used_headlines.end(), *german_forms[i]) == used_headlines.end() &&
        text_width_mm(context, Face::Font, *german_forms[i], size) <= 0.995 * w_w)
      chosen = german_forms[i];
    // Next comes another unused German headline, and after that one in the card's language.
    if (!chosen) chosen = widest_fitting_line(german_present, used_headlines, context, size, w_w);
    if (!chosen) chosen = widest_fitting_line(local_present, used_headlines, context, size, w_w);
    if (chosen) {
      used_headlines.push_back(*chosen);
      headlines.push_back(std::move(*chosen));
      continue;
    }
    // Last resort: a row of the capitals the font draws, or of its small letters if it draws no
    // capitals. It is not added to used_headlines, so several sizes may show such a row.
    std::string letters = without_spaces(supported_text(context, kCapitals));
    if (letters.empty()) letters = without_spaces(supported_text(context, kLowercase));
    std::u32string wide = unicode::utf8_to_utf32(letters);
    // Trimmed as UTF-32, so that pop_back removes a whole character.
    while (!wide.empty() && text_width_mm(context, Face::Font, unicode::utf32_to_utf8(wide), size) > w_w)
      wide.pop_back();
    // Either path adds one entry per display size, so headlines[i], sizes.display[i] and later
    // extents[i] belong together.
    headlines.push_back(unicode::utf32_to_utf8(wide));
  }
  std::vector<std::pair<double, double>> extents;
  double above = 0, below = 0;
  for (std::size_t i = 0; i < headlines.size(); ++i) {
    extents.push_back(face_extents_mm(*context.font, Face::Font, sizes.display[i]));
    above += extents[i].first + 1.2 * s + cap_unit;
    // The last headline's descent and gap are left out, as nothing follows it; its descenders may
    // reach below the zone.
    if (i + 1 < headlines.size()) below += extents[i].second + 2 * s;
  }
  const double q = double(headlines.size());
  const double waterfall_free = std::max(0.0, finite_or(zone_height - (above + below), 0));
  y = m + cap_unit;
  for (std::size_t i = 0; i < headlines.size(); ++i) {
    const double size = sizes.display[i];
    frame(Face::LabelBold, x_w, y, w_w, 1, 6 * s, 0, format_measure(context, size) + " pt");
    // y moves from the caption's baseline down to the headline's, which needs room for its ascent.
    y += 1.2 * s + extents[i].first;
    frame(Face::Font, x_w, y, w_w, 1, size, 0, headlines[i]);
    y += extents[i].second + 2 * s + waterfall_free / std::max(q - 1, 1.0) + cap_unit;
  }

  // 8.1 The name, its capitals on the top margin.
  const double x_r = col.x(10);
  const double w_r = col.r(11) - col.x(10);
  const std::string name = facts.family + " " + facts.style;
  const Face name_face = card_supports_all(context, name) ? Face::Font : Face::LabelBold;
  const double unit_width = text_width_mm(context, name_face, name, 1);
  // Fits the name to the column, 9 pt at most at scale 1: a width of 42 mm and 6 mm per point give
  // 7 pt, while 4 mm per point would give 10.5 and is held at 9.
  const double name_size = unit_width > 0 ? std::min(finite_or(w_r / unit_width, 9 * s), 9 * s) : 9 * s;
  // The label face is drawn at kCaptionScale times the given size, so the baseline is worked out
  // from the drawn size; otherwise the capitals would miss the top margin.
  const double drawn_size = name_face == Face::Font ? name_size : name_size * kCaptionScale;
  const double name_ratio = name_face == Face::Font ? cap_ratio : 0.73;
  frame(name_face, x_r, m + drawn_size * kPointMm * name_ratio, w_r + s, 1, name_size, 0, name);

  // 8.2 Technical data.
  const double p = 5.6 * s;
  const double t = m + 4.5 * s;
  const double x_d = x_r + 0.62 * w_r;
  auto metric = [&](double value) { return with_minus_sign(format_measure(context, value)); };
  // The order has to match card_text::kTechnicalRows, whose index picks the value below. A new row
  // also needs the fixed counts of 10 rows and 9 inner lines changed.
  const std::string values[] = {whole_count(facts.glyph_count),
                                whole_count(facts.kerning_pairs),
                                metric(facts.units_per_em),
                                metric(facts.x_height),
                                metric(facts.cap_height),
                                metric(facts.ascender),
                                metric(facts.descender),
                                format_measure(context, facts.italic_angle) + "°",
                                whole_count(facts.master_count),
                                facts.version};
  std::string labels_text, values_text;
  for (std::size_t i = 0; i < card_text::kTechnicalRows.size(); ++i) {
    labels_text += (i ? "\n" : "") + std::string(card_text::kTechnicalRows[i].in(lang));
    values_text += (i ? "\n" : "") + values[i];
  }
  items.emplace_back(card_shape(ShapeKind::Rect, x_r, t, w_r, 10 * p, 0.3 * s));
  for (int row = 1; row <= 9; ++row) items.emplace_back(card_shape(ShapeKind::Line, x_r, t + row * p, w_r, 0, 0.25 * s));
  items.emplace_back(card_shape(ShapeKind::Line, x_d, t, 0, 10 * p, 0.25 * s));
  // Sets the baseline so that the capitals stand in the middle of the first row. The frames below
  // use the row height, turned into points, as leading, so each following line lands in its own
  // row.
  const double table_y = t + p / 2 + cap_unit / 2;
  frame(Face::Label, x_r + 1.2 * s, table_y, (x_d - x_r) - 1.6 * s, 10, 6 * s, p / kPointMm, labels_text);
  frame(Face::Label, x_d + 0.4 * s, table_y, (col.r(11) - x_d) - 1.6 * s, 10, 6 * s, p / kPointMm, values_text,
        Align::Right);

  // 8.3 OpenType features.
  if (!facts.features.empty()) {
    const double heading_y = t + 10 * p + 5 * s;
    frame(Face::LabelBold, x_r, heading_y, w_r, 1, 6.5 * s, 9 * s, std::string(card_text::kOpenTypeFeatures.in(lang)));
    const std::string tags = join_non_empty(facts.features, " · ");
    // The frame needs its line count in advance, so the tags are counted with the same face, width
    // and size they are drawn with.
    frame(Face::Label, x_r, heading_y + 3.2 * s, w_r, count_lines(context, Face::Label, tags, w_r, 6 * s), 6 * s,
          8 * s, tags);
  }

  // 8.4 The note on units, its last line near the foot of the zone.
  const std::string note = std::string(card_text::kUnitsNote.in(lang)) + " " + metric(facts.units_per_em) + ".";
  const std::size_t r = count_lines(context, Face::Label, note, w_r, 6 * s);
  // The note grows upwards: each line beyond the first lifts the start by 2.9 mm at scale 1, so
  // three lines start at 125.2 and the last stays near 131. A count of 0 is placed like one line.
  frame(Face::Label, x_r, 131 * s - 2.9 * s * (double(std::max<std::size_t>(r, 1)) - 1), w_r, r, 6 * s, 8 * s, note);

  // 8.5 Footer.
  items.emplace_back(card_name_footer(context, col.r(11)));
  return page;
}

}  // namespace quillora
