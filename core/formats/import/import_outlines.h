#pragma once
// The layers of an imported compiled font: each glyph drawn by the outline
// loader at every master's location, turned into cubic contours that keep the
// node counts of the default master, its advance widths, and the components of
// composite TrueType glyphs with their offsets measured at every master.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/formats/import/import_axes.h"
#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/layer.h"
#include "core/model/path.h"

namespace quillora {

// One closing flag per closed contour: whether the drawn outline's last point
// repeated its first point and the two were merged.
using ClosingFlags = std::vector<bool>;

struct ConvertedOutline {
  std::vector<Contour> contours;
  ClosingFlags flags;
};

// Drawing commands to contours. Without flags the repeats are judged (within
// 1e-6) and returned; with flags (another master) they are taken from them.
ConvertedOutline contours_from_outline(const Path& drawing, const ClosingFlags* flags = nullptr);

// One glyph as the outline loader draws it at one location.
struct GlyphDrawing {
  std::optional<Path> path;  // none: the glyph cannot be drawn
  double advance = 0;
};

// The outline loader over the first font of the bytes (which must outlive it):
// one per thread, used and destroyed on the thread that opened it (its face
// lives in that thread's FreeType library).
class OutlineLoader {
 public:
  static Result<std::unique_ptr<OutlineLoader>> open(ByteView font, Lang lang);
  ~OutlineLoader();
  // A normalised location, 2.14 values in fvar axis order (empty: the default).
  void set_location(const std::vector<int16_t>& coords);
  // outline_at_location with the advance width that goes with it.
  GlyphDrawing draw(uint32_t glyph_id);
  // The same into a drawing whose path storage is reused.
  void draw_into(uint32_t glyph_id, GlyphDrawing& out);
  // The names the font stores (post 1 and 2, the CFF charset); nothing when it
  // stores none.
  std::optional<std::string> stored_name(uint32_t glyph_id);
  // Every (code point, glyph id) of the best Unicode character map.
  std::vector<std::pair<uint32_t, uint32_t>> character_map();

 private:
  OutlineLoader() = default;
  struct State;
  std::unique_ptr<State> state_;
};

// The layers of one glyph, one per master (drawings in master order), and
// whether a master was incompatible with a non-empty default.
struct GlyphLayers {
  std::vector<Layer> layers;
  bool incompatible = false;
};
GlyphLayers glyph_layers(const std::vector<GlyphDrawing>& drawings, size_t default_index, bool reverse);

// One component of a composite glyf record.
struct ComponentRecord {
  uint32_t glyph_id = 0;
  double xx = 1, xy = 0, yx = 0, yy = 1, dx = 0, dy = 0;
};

// The glyf and loca tables with head's offset format, when they can give
// composite records.
struct GlyfComposites {
  ByteView glyf, loca;
  bool long_offsets = false;
  uint32_t num_glyphs = 0;
};
std::optional<GlyfComposites> glyf_composites(ByteView glyf, ByteView loca, ByteView head, uint32_t num_glyphs);

// How many glyphs the outline tables hold: the glyphs loca locates (its
// entries less one), else the charstrings of CFF or CFF2; nothing for a font
// without those tables or with unreadable ones.
std::optional<uint32_t> outline_glyph_count(std::optional<ByteView> glyf, ByteView loca, ByteView head,
                                            std::optional<ByteView> cff, std::optional<ByteView> cff2);
// The hint values a CFF table's (first) private dictionary states; empty
// lists and no standard widths where it states none, nothing when the table
// does not read as far.
struct PostScriptHints {
  std::vector<double> blue_values, other_blues, family_blues, family_other_blues, stem_snap_h, stem_snap_v;
  std::optional<double> std_hw, std_vw;
};
std::optional<PostScriptHints> cff_postscript_hints(ByteView cff);
// What is damaged in a CFF or CFF2 table on the way to its charstrings, named
// ("table CFF endommagée : CharStrings INDEX illisible …"); nothing when the
// charstrings are found or the font has neither table.
std::optional<std::string> damaged_cff_text(std::optional<ByteView> cff, std::optional<ByteView> cff2, Lang lang);

// The component records of a composite glyph; nothing for a simple, empty or
// damaged glyph, and for one whose components are placed by matching points
// or name a glyph id at or above numGlyphs (it keeps its outline).
std::optional<std::vector<ComponentRecord>> composite_records(const GlyfComposites& glyf, uint32_t glyph_id);

// The offsets of the components at one master, measured on the drawings of
// the composite and of each base glyph at that master; the records' own
// offsets where they cannot be measured.
std::vector<std::pair<double, double>> measured_offsets(const std::vector<ComponentRecord>& records,
                                                        const std::optional<Path>& composite,
                                                        const std::vector<const Path*>& bases);

std::vector<Component> build_components(const std::vector<ComponentRecord>& records,
                                        const std::vector<std::pair<double, double>>& offsets,
                                        const std::vector<std::string>& names);

}  // namespace quillora
