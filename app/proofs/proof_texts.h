#pragma once
// The proofs of the Edit view, without drawing: the edited glyph's reference
// character and proof class, the proof texts (from the settings or built in),
// the small text language that turns a text into a row of glyphs ("/?" the
// edited glyph, "/name" a glyph by name), and the layout of the rows in font
// units. The band and the spacing table call these every frame; nothing here
// is kept between frames.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

struct Font;
struct Settings;

// Indexes the settings array `witness` and the built-in texts.
enum class ProofClass : uint8_t { Capitals = 0, Lowercase = 1, Figures = 2, Other = 3 };

extern const std::array<const char*, 4> builtin_proof_texts;

// One position of a proof row.
struct ProofItem {
  bool gap = false;     // a word space the font cannot show: no glyph, a quarter em
  bool edited = false;  // the item's glyph is the edited glyph
  std::size_t glyph = 0;
  bool operator==(const ProofItem&) const = default;
};
using ProofRow = std::vector<ProofItem>;

struct ProofTexts {
  std::string class_text;
  std::string word_text;
};

// The character the glyph stands for: its first code point, else the first
// code point of the glyph named by the part of its name before the first ".".
std::optional<char32_t> reference_code_point(const Font& font, std::size_t glyph);
ProofClass proof_class(std::optional<char32_t> reference);
bool proof_is_right_to_left(std::optional<char32_t> reference);
// The class's `witness` entry trimmed (its built-in text when blank), and
// `witness_word` trimmed.
ProofTexts proof_texts(const Settings& settings, ProofClass klass);
std::vector<ProofItem> parse_proof_text(const Font& font, std::string_view text, std::optional<std::size_t> edited);
// The rows of the class text and of the word text, those without items left out.
std::vector<ProofRow> proof_rows(const Font& font, const ProofTexts& texts, std::optional<std::size_t> edited);

// Pen positions of a row in font units, kerning included, and its total advance.
struct RowAdvances {
  std::vector<double> positions;
  double total = 0;
};
// The layer key an item is drawn and measured from: the edited layer for an
// edited item when the glyph has it, otherwise the current master.
const std::string& proof_item_layer_key(const Font& font, const ProofItem& item, const std::string& master_id,
                                        const std::string& edited_key);
RowAdvances proof_row_advances(const Font& font, const ProofRow& row, const std::string& master_id,
                               const std::string& edited_key);

// The vertical room of a row in font units: `top` above the baseline and the
// whole extent, from the current master's metrics.
struct ProofExtent {
  double top = 875;
  double extent = 1075;
};
ProofExtent proof_extent(const Font& font, const std::string& master_id);

// Where the rows go in an area (pixels): one common scale, and each row's
// baseline and left start. `drawn` is false when the area has no room (a
// zero or negative scale would mirror the glyphs): nothing is placed then.
struct ProofPlacement {
  bool drawn = false;
  double scale = 0;
  std::vector<double> baselines;
  std::vector<double> starts;
};
ProofPlacement place_proof_rows(const std::vector<RowAdvances>& rows, const ProofExtent& extent, bool right_to_left,
                                double left, double top, double right, double bottom);

// The rows reversed for a right-to-left proof (rows of two items or more).
void reverse_proof_rows(std::vector<ProofRow>& rows);

}  // namespace quillora
