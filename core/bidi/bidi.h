#pragma once
// Bidirectional text for one line: a reduced set of character classes, the
// paragraph level, weak and neutral resolution without explicit embeddings or
// brackets, the visual order, and runs of one level and one script group.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quillora {

// Every Unicode class not listed (separators, terminators, white space,
// explicit formatting characters) is ON.
enum class BidiClass : uint8_t { L = 0, R = 1, AL = 2, EN = 3, AN = 4, NSM = 5, ON = 6 };

enum class TextDirection : uint8_t { Auto = 0, Ltr = 1, Rtl = 2 };

// The script group of a run; Common is only held by neutral characters while
// the runs are being formed.
enum class RunScript : uint8_t { Arabic = 0, Hebrew = 1, Other = 2, Common = 3 };

struct BidiRun {
  size_t start = 0;  // byte offsets into the UTF-8 text, end exclusive
  size_t end = 0;
  uint8_t level = 0;
  RunScript script = RunScript::Other;
  bool rtl = false;  // the level is odd

  bool operator==(const BidiRun&) const = default;
};

struct BidiLine {
  bool rtl = false;            // the paragraph level is 1
  std::vector<BidiRun> runs;   // in visual order, leftmost first
};

bool is_arabic_range(uint32_t cp);
BidiClass bidi_class(uint32_t cp);

uint8_t paragraph_level(std::span<const BidiClass> classes, TextDirection direction);

// One embedding level (0, 1 or 2) per character.
std::vector<uint8_t> resolve_weak_neutral(std::span<const BidiClass> classes, uint8_t paragraph_level);

// The indices in display order: entry i is the index shown i-th from the left.
std::vector<size_t> visual_order(std::span<const uint8_t> levels);

BidiLine bidi_runs(std::string_view text, TextDirection direction);

}  // namespace quillora
