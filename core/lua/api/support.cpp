/*
 * Gives the API bodies their shared steps for reading arguments, finding or creating layers,
 * returning text lists and stopping long work. The argument readers answer false once the call has
 * failed, so a body chains them with && and returns at the first false. Layer access is split in
 * two: lookups go through a const glyph, writers through edit_glyph. Realignment follows the
 * generation counter that mark_changed raises.
 */
#include "core/lua/api/support.h"

#include "core/model/align.h"
#include "core/model/glyph_set.h"

namespace quillora::lua {

void realign_if_stale(RunState& run) {
  if (run.aligned_generation == run.generation) return;
  realign_components(run.font);
  // Copied after the realignment, so later calls return at once until mark_changed raises the
  // generation again.
  run.aligned_generation = run.generation;
}

CancelBridge::CancelBridge(const ScriptCancel& run, std::atomic<bool>& flag) {
  if (run.cancelled()) flag.store(true);
  thread_ = std::thread([this, &run, &flag] {
    // The lock is released only while waiting, so done_ is read under the mutex and the
    // destructor's notice cannot fall between the test and the wait.
    std::unique_lock lock(mutex_);
    while (!done_ && !flag.load()) {
      if (run.cancelled()) flag.store(true);
      else wake_.wait_for(lock, std::chrono::milliseconds(20));
    }
  });
}

CancelBridge::~CancelBridge() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_all();
  // The thread uses run and flag by reference, so both must outlive the bridge; joining ends the
  // thread before either can go.
  thread_.join();
}

void fail_cancelled(Call& call) {
  const RunState& run = call.run();
  call.fail(run.stop_requested() ? stopped_message(call.lang()) : time_limit_message(run.limit, call.lang()));
}

bool optional_number(Call& call, int i, std::optional<double>& out) {
  out.reset();
  if (call.is_none_or_nil(i)) return true;
  double v = 0;
  if (!call.number(i, v)) return false;
  out = v;
  return true;
}

bool optional_integer(Call& call, int i, std::optional<std::int64_t>& out) {
  out.reset();
  if (call.is_none_or_nil(i)) return true;
  std::int64_t v = 0;
  if (!call.integer(i, v)) return false;
  out = v;
  return true;
}

bool whole_number_arg(Call& call, int i, std::uint64_t& out) {
  std::int64_t v = 0;
  if (!call.integer(i, v)) return false;
  // Tested before the cast: -1 would otherwise become 2^64 - 1.
  if (v < 0) {
    call.fail(argument_error(i, conversion_error("integer", "usize", "out of range")));
    return false;
  }
  out = static_cast<std::uint64_t>(v);
  return true;
}

const Layer* find_layer(const Glyph& glyph, std::string_view key) {
  const auto it = glyph.layers.find(key);
  return it == glyph.layers.end() ? nullptr : &it->second;
}

const Layer* layer_of(const Font& font, std::string_view name, std::string_view key) {
  const Glyph* g = glyph_by_name(font, name);
  return g ? find_layer(*g, key) : nullptr;
}

bool layer_lookup(Call& call, std::string_view name, std::string_view key, std::size_t& index) {
  const Font& font = call.run().font;
  return take(call, lua_glyph_index(font, name, call.lang()), index) && take(call, lua_master_index(font, key, call.lang()));
}

bool glyph_and_key_args(Call& call, std::string& name, std::string& key) {
  return call.text(1, name) && call.text(2, key);
}

Layer* editable_layer(Font& font, std::size_t index, std::string_view key) {
  // A missing layer is noticed on the const glyph, before edit_glyph is called at all.
  if (!find_layer(*font.glyphs[index], key)) return nullptr;
  return &edit_glyph(font, index).layers.find(key)->second;
}

Layer& layer_for_writing(Font& font, std::size_t index, std::string_view key) {
  Glyph& g = edit_glyph(font, index);
  auto it = g.layers.find(key);
  if (it == g.layers.end()) it = g.layers.emplace(std::string(key), Layer{}).first;
  return it->second;
}

bool push_text_list(Call& call, const std::vector<std::string>& items) {
  if (!call.new_table(static_cast<int>(items.size()), 0)) return false;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!call.push_string(items[i]) || !call.set_index(-2, static_cast<std::int64_t>(i + 1))) return false;
  return true;
}

}  // namespace quillora::lua
