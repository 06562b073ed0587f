#pragma once
// The font project: every record an open document holds, plus the transient
// members that opening and lookups use. Copying a Font copies its glyph list
// as handles (see GlyphHandle) and shares the name index and the crossing
// sources, so whole-font copies are cheap.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/board.h"
#include "core/model/glyph.h"
#include "core/model/records.h"

namespace quillora {

struct CrossSource;
// The report of an import of a compiled font; defined by that import.
struct ImportReport;

// Glyph name → position in `glyphs`, an accelerator of glyph_index only: every
// answer is checked against the glyph list by the caller. Copies share one map
// until one of them adds an entry. The hash is seeded afresh each time the map
// is rebuilt.
class NameIndex {
 public:
  bool empty() const;
  std::size_t size() const;
  std::optional<std::size_t> find(std::string_view name) const;
  // Maps the name to the position unless the name is already mapped.
  void add(std::string_view name, std::size_t position);
  void clear() { map_.reset(); }
  // A fresh map of the glyph names, each to its first position.
  static NameIndex build(const std::vector<std::string_view>& names);

  struct Map;

 private:
  std::shared_ptr<const Map> map_;
};

// Default-constructed it is new_font(): one default master and nothing else.
struct Font {
  std::string format = "quillora/1";
  Info info;
  std::vector<Axis> axes;
  std::vector<Master> masters = {Master{}};
  std::vector<Instance> instances;
  std::vector<GlyphHandle> glyphs;  // the glyph order of the font
  // Kerning groups: "public.kern1." first sides, "public.kern2." second sides.
  OrderedMap<std::vector<std::string>> groups;
  std::string features;
  std::vector<Rule> rules;
  std::vector<Fix> fixes;
  std::vector<ScanGlyph> scans;
  bool auto_features = false;
  // The two source fonts of a crossing: shared by copies, never changed in place.
  std::shared_ptr<const CrossSource> cross;
  std::optional<ModuleGrid> modules;
  std::optional<LiquidStyle> liquid;
  std::optional<SpacingParams> spacing;
  OrderedMap<LiquidStyle> liquid_masters;
  std::vector<Poster> posters;
  SharedBoards boards;
  std::vector<Palette> palettes;
  Kept kept;  // what the source file held for the font beyond these fields

  // Never saved.
  NameIndex name_index;
  std::uint64_t repaired_count = 0;
  std::vector<std::string> broken_cycles;
  // The values opening changed by name (a glyph renamed, a code point
  // removed, a master added), each told in French then in English.
  std::vector<std::pair<std::string, std::string>> opening_repairs;
  std::shared_ptr<const ImportReport> import_report;
};

// The two sources of a crossing, each kept without its own `cross`.
struct CrossSource {
  Font a;
  Font b;
};

// The shared crossing sources of two fonts, their own `cross` dropped so that
// crossing a crossed font does not nest the older sources.
std::shared_ptr<const CrossSource> make_cross_source(Font a, Font b);

// Whether two fonts hold the same saved fields (the transient members are not
// compared; crossing sources are compared by content).
bool same_saved_fields(const Font& a, const Font& b);
// The same for every saved field but the glyph list.
bool same_fields_besides_glyphs(const Font& a, const Font& b);

// A new font: one default master, no glyphs, an empty name index.
Font new_font();
Master default_master();
Axis new_axis(std::string tag, std::string name, double min, double default_value, double max);

// The glyph at that position for writing (cloned first when shared with a copy).
inline Glyph& edit_glyph(Font& font, std::size_t index) { return font.glyphs[index].edit(); }

// The master's own liquid style, else the font's, else the liquid defaults.
LiquidStyle liquid_style_for_master(const Font& font, std::string_view master_id);

}  // namespace quillora
