#pragma once
// Names given in several languages, added to a font's name table as records
// of Windows and of the Macintosh, as the variable fonts' axes and instances
// are named.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/ttf/static_font.h"

namespace quillora::compiler {

// Mac OS Roman: the characters of bytes 0x80 to 0xFF (the name table's
// reader decodes the same records).
extern const char16_t kMacRoman[128];

// (BCP 47 language tag, text) pairs.
using LocalizedNames = std::vector<std::pair<std::string, std::string>>;

// The Windows record of a text in a language (name ID 0), or none for a
// language Windows has no ID for.
std::optional<PlatformName> windows_name(std::string_view language, std::string_view text);
// The Macintosh record, in the encoding of the language's script, or none for
// a language the Macintosh has no ID for or a text that encoding cannot hold.
std::optional<PlatformName> macintosh_name(std::string_view language, std::string_view text);

// Records added from the first free name ID on.
class LocalizedNameTable {
 public:
  explicit LocalizedNameTable(uint16_t first_free_id) : next_id_(first_free_id) {}
  // The ID of the name: that of one added before, from `min_id` on, which
  // holds every record these texts make, else a new ID with a record for each
  // language in Windows and in the Macintosh's encoding. With
  // `unicode_fallback`, a text no Macintosh encoding holds is written as a
  // Unicode record whose language the ltag table names.
  uint16_t add(const LocalizedNames& names, uint16_t min_id, bool unicode_fallback);
  // A new ID for an English text, in Mac Roman and in Windows' English.
  uint16_t add_english(std::string_view text);
  std::vector<PlatformName>& records() { return records_; }
  // The ltag table, once a Unicode record names a language by it.
  std::optional<std::vector<uint8_t>> ltag() const;

 private:
  std::vector<PlatformName> records_;
  std::vector<std::string> tags_;
  uint16_t next_id_;
};

}  // namespace quillora::compiler
