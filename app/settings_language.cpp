/*
 * Picks French or English from the environment afresh on each call, storing nothing.
 */
#include "app/settings_language.h"

#include <cstdlib>
#include <string_view>

#include "unicode/unicode.h"

namespace quillora {
namespace {

// The pointer belongs to the environment; a later setenv may invalidate it.
const char* env_text(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !unicode::is_valid_utf8(v)) return nullptr;
  return v;
}

}  // namespace

Lang default_language() {
  const char* value = env_text("LANG");
  // LANG=C with LC_ALL=en_US gives Fr: LC_ALL is not read.
  if (!value) value = env_text("LC_ALL");
  if (value && std::string_view(value).substr(0, 2) == "en") return Lang::En;
  return Lang::Fr;
}

std::string settings_language_code() { return default_language() == Lang::En ? "en" : "fr"; }

}  // namespace quillora
