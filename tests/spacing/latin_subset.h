#pragma once
// The Latin letters of an installed font with no kerning nor groups, as the
// spacing chain starts from them.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/formats/load_font_file.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora::testing {

// The glyphs of U+0020 to U+017F and the combining accents, with the glyphs
// their components name.
inline std::optional<Font> latin_subset(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  auto loaded = load_font_file(path, Lang::Fr);
  if (!loaded) return std::nullopt;
  Font font = std::move(*loaded);
  std::set<std::string> keep;
  for (const GlyphHandle& g : font.glyphs)
    if (!g->unicodes.empty() && ((g->unicodes[0] >= 0x20 && g->unicodes[0] < 0x180) ||
                                 (g->unicodes[0] >= 0x300 && g->unicodes[0] < 0x370)))
      keep.insert(g->name);
  for (int pass = 0; pass < 4; ++pass)
    for (const GlyphHandle& g : font.glyphs)
      if (keep.contains(g->name))
        for (const auto& entry : g->layers)
          for (const Component& c : entry.second.components) keep.insert(c.base);
  std::vector<GlyphHandle> glyphs;
  for (const GlyphHandle& g : font.glyphs)
    if (keep.contains(g->name)) glyphs.push_back(g);
  font.glyphs = std::move(glyphs);
  font.groups.clear();
  for (Master& m : font.masters) m.kerning.clear();
  reindex_glyphs(font);
  return font;
}

}  // namespace quillora::testing
