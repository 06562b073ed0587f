// Project texts whose values are swapped for values of other types or out of
// their range. The input is a project text, then optionally a NUL byte and a
// script of byte pairs: each pair picks the k-th member value of the text and
// the replacement put in its place. Opening either fails with an opening
// message that names a line and column inside the text, or gives a font whose
// units per em and glyph coordinates are in range and which saves to a text
// that opens to the same text again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/records/glyph_json.h"
#include "core/project/project_file.h"
#include "project_round_trip.h"

using namespace quillora;

namespace {

constexpr std::string_view kReplacements[] = {
    "[]", "{}", "null", "0", "-1", "1e308", "-1e308", "1.5", "70000", "16385", "\"x\"", "true", "[[]]", "[{}]",
    "[0,0]", "{\"a\":[]}", "32768", "-32767",
};

// The end of the JSON value starting at `at` (strings and nesting followed;
// a broken value simply ends at the text's end).
size_t value_end(std::string_view text, size_t at) {
  int depth = 0;
  for (size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      if (depth == 0) return i + 1;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0) return i;
      if (--depth == 0) return i + 1;
    } else if (c == ',' && depth == 0) {
      return i;
    }
  }
  return text.size();
}

// Offsets of the values of object members: each follows a ':' outside strings.
std::vector<size_t> member_values(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (text[i] == ':') {
      starts.push_back(i + 1);
    }
  }
  return starts;
}

bool opening_message(const std::string& e, size_t text_size) {
  if (e.starts_with("fichier vide") || e.starts_with("le fichier n\xE2\x80\x99" "est pas du texte")) return true;
  if (!e.starts_with("fichier tronqu\xC3\xA9 ou invalide (") || !e.ends_with(")")) return false;
  const size_t at = e.rfind(", colonne ");
  if (at == std::string::npos || e.find(", ligne ") == std::string::npos) return false;
  return std::strtoull(e.c_str() + at + 10, nullptr, 10) <= text_size;
}

bool glyph_coordinates_in_range(const Font& font) {
  auto in_range = [](const std::vector<Contour>& contours) {
    for (const Contour& contour : contours)
      for (const Node& node : contour.nodes)
        if (std::fabs(node.x) > kGlyphCoordinateLimit || std::fabs(node.y) > kGlyphCoordinateLimit) return false;
    return true;
  };
  for (const GlyphHandle& glyph : font.glyphs)
    for (const auto& [key, layer] : glyph->layers)
      if (!in_range(layer.contours) || !in_range(layer.background)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  std::string text(input.substr(0, nul));
  if (nul != std::string_view::npos) {
    std::string_view script = input.substr(nul + 1);
    for (size_t i = 0; i + 1 < script.size(); i += 2) {
      const std::vector<size_t> starts = member_values(text);
      if (starts.empty()) break;
      const size_t at = starts[uint8_t(script[i]) % starts.size()];
      const std::string_view with = kReplacements[uint8_t(script[i + 1]) % std::size(kReplacements)];
      text.replace(at, value_end(text, at) - at, with);
    }
  }
  auto font = parse_project(text, Lang::Fr);
  if (!font) {
    if (!opening_message(font.error(), text.size())) std::abort();
    return 0;
  }
  if (font->info.upm < kMinUnitsPerEm || font->info.upm > kMaxUnitsPerEm) std::abort();
  if (!glyph_coordinates_in_range(*font)) std::abort();
  if (!fuzz::saves_and_reopens(*font)) std::abort();
  return 0;
}
