// Any text given to the Glyphs property-list reader and the source conversion
// must give a value or a message, never a crash.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/formats/glyphs/glyphs_source.h"
#include "core/formats/glyphs/plist_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = quillora::glyphs::parse_plist_text(std::string(text), quillora::Lang::Fr);
  if (value) (void)quillora::glyphs::source_font_from_plist(*value, quillora::Lang::Fr);
  // The glyph entries left unread, then read one at a time.
  auto deferred = quillora::glyphs::parse_plist_text(std::string(text), quillora::Lang::Fr, "glyphs");
  if (deferred)
    if (const auto* glyphs = deferred->get_array("glyphs"))
      for (const auto& entry : glyphs->array()) (void)quillora::glyphs::parse_deferred(*deferred, entry, quillora::Lang::Fr);
  return 0;
}
