#pragma once
// Glyphs sources to the font model and back: opening a .glyphs file or
// .glyphspackage folder, and writing a font as a Glyphs 3 file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/font.h"

namespace quillora {

namespace glyphs {
struct PlistValue;
struct SourceLayer;
}  // namespace glyphs

// Opens a Glyphs file (format 2 or 3) or package folder as a font; its
// messages are in `lang`.
Result<Font> read_glyphs_file(const std::filesystem::path& path, Lang lang);
// With `default_master_only`, the other masters' own layers are skimmed, not
// read: those masters stay in the font with empty layers, for a build of the
// default master alone.
struct GlyphsReading {
  bool default_master_only = false;
};
Result<Font> read_glyphs_file(const std::filesystem::path& path, Lang lang, const GlyphsReading& reading);

// Writes the font as one Glyphs 3 file. The font is not changed; on failure the
// file keeps its previous contents.
Result<void> write_glyphs_file(const Font& font, const std::filesystem::path& path, Lang lang);
// The whole text of the Glyphs 3 file.
std::string glyphs_file_text(const Font& font);

// How the raw file places a component: by hand (`alignment = -1`, the old
// `disableAlignment = 1`, or no key in a layer that also draws paths, where
// Glyphs aligns nothing on its own), automatically (no key in a layer of
// components only; the font's `disablesAutomaticAlignment` setting turns it
// off), or aligned whatever the settings (`alignment = 1`).
enum class ComponentAlignment : std::uint8_t { Off, Automatic, Forced };

// (glyph name, layer id) → the components of that layer in order, each with
// its alignment as the raw file states it.
struct AlignmentKey {
  std::string glyph;
  std::string layer;
  bool operator==(const AlignmentKey&) const = default;
};
struct AlignmentKeyHash {
  size_t operator()(const AlignmentKey& k) const;
};
using ComponentAlignmentTable =
    std::unordered_map<AlignmentKey, std::vector<std::pair<std::string, ComponentAlignment>>, AlignmentKeyHash>;

void collect_component_alignment(const glyphs::PlistValue& glyph, ComponentAlignmentTable& table);
Layer convert_glyphs_layer(const glyphs::SourceLayer& layer);

// Every composite layer without an anchor of some name takes it from its
// components, as Glyphs shows them: the anchors of its base components moved
// by their transforms (numbered "_1", "_2", … when several bases carry one,
// as in ligatures), the base's anchor replaced by a mark component's own
// where the mark pairs it with a "_" anchor. Anchors the layer draws itself
// stay. Components are completed first.
void propagate_component_anchors(Font& font);

// The Glyphs category and subcategory ("Mark", "Nonspacing") that the glyph's
// name or first code point gives, for a file that states none.
struct GlyphsCategory {
  std::string category, subcategory;
};
GlyphsCategory glyph_data_category(const Glyph& glyph);

std::string quote_glyphs_string(std::string_view text);
std::string format_glyphs_number(double value);

}  // namespace quillora
