// Opening arbitrary text must never crash and fails only with the opening
// messages; a text that opens saves to a text that opens again, and (unless
// realigning components may still move them) saves to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/project/project_file.h"
#include "project_round_trip.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto font = parse_project(text, Lang::Fr);
  if (!font) {
    const std::string& e = font.error();
    if (!e.starts_with("fichier vide") && !e.starts_with("fichier tronqu\xC3\xA9 ou invalide (") &&
        !e.starts_with("le fichier n\xE2\x80\x99" "est pas du texte"))
      std::abort();
    return 0;
  }
  if (!fuzz::saves_and_reopens(*font)) std::abort();
  return 0;
}
