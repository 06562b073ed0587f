#pragma once
// What the API functions share: the run's changed flag and generation, the
// argument conversions beyond the binding's own, contour and node numbers,
// and small result writers.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/text.h"
#include "core/lua/binding/run_state.h"
#include "core/lua/checks.h"
#include "core/lua/records.h"

namespace quillora::lua {

// Nothing but white space.
inline bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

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
Status check_glyph_room(const Font& font, std::string_view fn, std::size_t adding, Lang lang);

// Raises the flag once the run must end (Stop or the time limit), from a
// thread that polls the run while a long computation works on the script's
// thread; a run that must already end raises it at once.
class CancelBridge {
 public:
  CancelBridge(const ScriptCancel& run, std::atomic<bool>& flag);
  ~CancelBridge();
  CancelBridge(const CancelBridge&) = delete;
  CancelBridge& operator=(const CancelBridge&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

// Fails the call with the message the run ends with: the Stop or the time limit.
void fail_cancelled(Call& call);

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

// The layer of the glyph of that name under the key; none when either is missing.
const Layer* layer_of(const Font& font, std::string_view name, std::string_view key);

// Runs `change` (Layer& → bool: whether it changed the layer) on a copy of the
// glyph's layer under the key, and writes the copy back with the changed flag
// raised when it did; false when the glyph has no such layer.
template <class Change>
bool change_layer(RunState& run, std::size_t index, std::string_view key, Change&& change) {
  const Layer* layer = find_layer(*run.font.glyphs[index], key);
  if (!layer) return false;
  Layer copy = *layer;
  if (change(copy)) {
    *editable_layer(run.font, index, key) = std::move(copy);
    mark_changed(run);
  }
  return true;
}

// Pushes a new list of texts.
bool push_text_list(Call& call, const std::vector<std::string>& items);

}  // namespace quillora::lua
