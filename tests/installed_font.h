#pragma once
// Fonts installed by Debian packages as test fixtures: read through the
// compiled-font reader, absent ones reported so the test can skip.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/formats/load_font_file.h"
#include "core/model/glyph_set.h"
#include "core/outline/decompose.h"

namespace quillora::test {

inline constexpr const char* kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDejaVuSerifPath = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline constexpr const char* kNotoSansPath = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
inline constexpr const char* kNotoSerifPath = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf";

// The font at the path, or none when it is not installed or does not read.
inline std::optional<Font> installed_font(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  Result<Font> font = load_font_file(path, Lang::Fr);
  if (!font) return std::nullopt;
  return std::move(font).value();
}

// The font cut down to the glyphs of the letters A–Z and a–z, their components
// decomposed first so that nothing refers to a glyph that is gone.
inline Font latin_letters(const Font& font) {
  Font out = font;
  std::vector<std::string> others;
  for (std::size_t i = 0; i < out.glyphs.size(); ++i) {
    const auto& unicodes = out.glyphs[i]->unicodes;
    const bool letter = std::any_of(unicodes.begin(), unicodes.end(), [](std::uint32_t c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (!letter) {
      others.push_back(out.glyphs[i]->name);
      continue;
    }
    Glyph& glyph = edit_glyph(out, i);
    for (auto& [key, layer] : glyph.layers) decompose_layer_components(font, layer, key);
  }
  delete_glyphs(out, others);
  reindex_glyphs(out);
  return out;
}

}  // namespace quillora::test
