#pragma once
// What a specimen card or page shows about one font in one master, gathered
// once per request, and the text tools that pick, among several forms of a
// text, one the font can draw.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/board.h"
#include "base/lang_text.h"

namespace quillora {

struct Font;
struct CardContext;

struct CardFacts {
  std::string family;
  std::string style;      // the chosen master's name
  std::string master_id;  // goes into every frame's master field
  std::vector<FrameVar> location;  // ascending axis tags
  std::string designer;
  std::string manufacturer;
  std::string manufacturer_url;
  std::string description;
  std::string copyright;
  std::string license;
  std::string vendor_id;  // trimmed; empty for a stored "NONE"
  std::string version;    // "1.005"
  std::vector<std::string> other_styles;
  std::vector<std::string> features;
  std::vector<std::uint32_t> chars;  // ascending, unique
  std::uint64_t glyph_count = 0;
  std::uint64_t kerning_pairs = 0;
  std::uint64_t master_count = 0;
  double units_per_em = 1000;
  double x_height = 0;
  double cap_height = 0;
  double ascender = 0;
  double descender = 0;
  double italic_angle = 0;
  std::uint8_t english = 0;  // 1 English, 0 French

  Lang lang() const { return english ? Lang::En : Lang::Fr; }
};

// Never fails: an unknown master gives the first one, a font without masters
// the default master.
CardFacts collect_card_facts(const Font& font, std::string_view master_id, const std::vector<std::string>& features,
                             Lang lang);

// The text, with "ß" as "ss", its lower case (with and without that), its
// upper case: the first form whose every character the card draws.
std::optional<std::string> first_supported_form(const CardContext& context, std::string_view text);

// Of the candidates not already used, the widest one set in the font at the
// size that stays within 0.995 of the width; the later of equal ones.
std::optional<std::string> widest_fitting_line(const std::vector<std::string>& candidates,
                                               const std::vector<std::string>& used, const CardContext& context,
                                               double size, double width);

// The text with unsupported punctuation replaced by a drawn stand-in or left
// out; none when a letter or digit is missing or nothing is left.
std::optional<std::string> supported_signs(const CardContext& context, std::string_view text);

// supported_signs of the word, else of its upper case, else of its lower case.
std::optional<std::string> word_sign_form(const CardContext& context, std::string_view word);

}  // namespace quillora
