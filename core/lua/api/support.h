#pragma once
// What the API functions share: the run's changed flag and generation, the
// argument conversions beyond the binding's own, contour and node numbers,
// the "not available" refusal and small result writers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "lua/binding/run_state.h"
#include "lua/checks.h"
#include "lua/records.h"

namespace quillora::lua {

// Nothing but white space.
inline bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

inline bool english() { return core_messages_english; }

// A changing call changed the font: the flag, and a new generation.
inline void mark_changed(RunState& run) {
  run.changed = true;
  ++run.generation;
}

// Realigns the aligned components of the whole font when it changed since the
// last realignment; the changed flag is left alone (the result is the same as
// aligning at the end of the run).
void realign_if_stale(RunState& run);

// The glyph limit of an OpenType font, and its refusal for a function that
// would add `adding` glyphs past it.
inline constexpr std::size_t kMaxGlyphs = 65535;
Status check_glyph_room(const Font& font, std::string_view fn, std::size_t adding);

// The refusal of a function whose engine comes with a later version.
void not_available(Call& call);
std::string not_available_text(std::string_view name);

// nil or absent: none; otherwise the binding's conversion.
bool optional_number(Call& call, int i, std::optional<double>& out);
bool optional_integer(Call& call, int i, std::optional<std::int64_t>& out);
// A whole number of 0 or more (an integer, or a float with an integral value).
bool whole_number_arg(Call& call, int i, std::uint64_t& out);
// A script's contour or node number (from 1; 0 is the first too) as a position.
inline std::size_t position_of(std::uint64_t number) { return number > 0 ? static_cast<std::size_t>(number - 1) : 0; }

// The glyph's layer under the key, none when it has no such layer.
const Layer* find_layer(const Glyph& glyph, std::string_view key);

// The glyph name and the layer key, the first two arguments of the layer functions.
bool glyph_and_key_args(Call& call, std::string& name, std::string& key);
// The glyph's position (unknown-glyph error) and the layer key's check.
bool layer_lookup(Call& call, std::string_view name, std::string_view key, std::size_t& index);
// The glyph's layer for writing: none when it has no such layer.
Layer* editable_layer(Font& font, std::size_t index, std::string_view key);
// The glyph's layer for writing, created with the defaults when missing.
Layer& layer_for_writing(Font& font, std::size_t index, std::string_view key);

// Pushes a new list of texts.
bool push_text_list(Call& call, const std::vector<std::string>& items);

}  // namespace quillora::lua
