#pragma once
// Finding, adding, renaming and deleting glyphs; adding and deleting masters;
// component cycles.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/font.h"

namespace quillora {

// The position of the first glyph with that name. The name index answers when
// it is current; a miss or a stale entry falls back to a scan, so the answer is
// the same either way.
std::optional<std::size_t> glyph_index(const Font& font, std::string_view name);
const Glyph* glyph_by_name(const Font& font, std::string_view name);
// The first glyph, in glyph order, that encodes the code point. One scan of
// the glyphs: a run of lookups on an unchanging font takes a CodePointIndex.
std::optional<std::size_t> glyph_index_by_unicode(const Font& font, std::uint32_t code_point);

// The answers of glyph_index_by_unicode for the font as it was when the index
// was built, each in logarithmic time. Glyph code points are edited in place
// everywhere, so the index is a snapshot for one pass of lookups, never kept
// across a change of the font.
class CodePointIndex {
 public:
  explicit CodePointIndex(const Font& font);
  std::optional<std::size_t> find(std::uint32_t code_point) const;

 private:
  // Open addressing: (code point, glyph position + 1), the position 0 for an
  // empty slot; a power of two long, at most half full.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> slots_;
  std::size_t slot_of(std::uint32_t code_point) const;
};

// Rebuilds the name index (the first glyph of a name wins, as in the scan), and
// gives every layer of a glyph that has a scanned sign with an image an
// identity `scan_xform` where it has none.
void reindex_glyphs(Font& font);

// Names carried by more than one glyph, each once, in order of first
// appearance: what opening reports, since only the first of them is reachable
// by name.
std::vector<std::string> duplicate_glyph_names(const Font& font);

// Appends the glyph with an empty layer (width 0.6 × upm) under every master it
// lacks, unless a glyph of that name exists: then nothing changes and that
// glyph's position is returned.
std::size_t insert_glyph(Font& font, Glyph glyph);

// Renames the glyph and every reference to it (components, colour layers, group
// members, scans, fixes, kerning keys). False, with nothing changed, when the
// new name is empty or taken or no glyph has the old name.
bool rename_glyph_and_refs(Font& font, std::string_view old_name, std::string_view new_name);

// Removes the glyphs and the components, colour layers, group members, fixes
// and scans that name them; kerning pairs stay.
void delete_glyphs(Font& font, const std::vector<std::string>& names);

// The two glyph counts every view of a font shows: all its glyphs, as the
// Font view lists them, and those whose export flag is set (".notdef"
// included when it is one of them), which the built font holds.
struct GlyphCounts {
  std::size_t glyphs = 0;
  std::size_t exported = 0;
  friend bool operator==(const GlyphCounts&, const GlyphCounts&) = default;
};
GlyphCounts count_glyphs(const Font& font);

const Master* master_by_id(const Font& font, std::string_view id);
// The name a user knows the master by: its name, else (no such master or an
// empty name) its identifier.
std::string_view master_display_name(const Font& font, std::string_view id);
// The first master at the default of every axis, else the first master.
const Master& default_location_master(const Font& font);
// "m" + n with at least two digits, from n = the number of masters + 1 up to
// the first identifier no master has.
std::string fresh_master_id(const Font& font);
// Adds a copy of the source master (or a default master) under a fresh id
// "m" + n (at least two digits) and gives every glyph a layer under it.
std::string create_master(Font& font, std::string_view name, std::string_view source_id);
// Removes the first master with that id, never the last master. Glyphs lose
// their layer under the id unless another master still carries it.
void delete_master(Font& font, std::string_view id);

// The distinct base names of the glyph's components, in order of first
// appearance (layers in key order).
std::vector<std::string> component_bases(const Font& font, std::string_view glyph_name);
// A cycle through `start` whose first step is one of `bases`: [start, …, start].
std::optional<std::vector<std::string>> component_cycle_through(
    const Font& font, std::string_view start, const std::vector<std::string>& bases);
std::optional<std::vector<std::string>> find_component_cycle(const Font& font);
// The names of a cycle joined by " → ", such as "A → B → A".
std::string component_cycle_text(const std::vector<std::string>& cycle);
// Breaks up to 1000 cycles, each by removing the components of the cycle's last
// step; returns one text per cycle, such as "A → B → A".
std::vector<std::string> break_component_cycles(Font& font);

}  // namespace quillora
