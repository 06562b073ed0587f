/*
 * Runs one script on a copy of the font held in a RunState and returns either the edited font or a
 * failure message. run_lua_script fills the RunState, prepares the interpreter in one protected
 * call, runs the chunk under a RunWatch, chooses the outcome, then closes the interpreter, whose
 * finalizers can still add output or turn success into failure. The RunState methods account for
 * time, output, files and font memory. A breached output, file or memory limit stores its error in
 * doom, sets doomed and arms the hook at every instruction, so catching the error does not keep
 * the script alive.
 */
#include "core/lua/script_run.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/common/text.h"
#include "core/lua/host_api.h"
#include "core/lua/watchdog.h"
#include "core/model/align.h"

namespace quillora::lua {
namespace {

Clock::duration limit_duration(ScriptLimit limit) {
  constexpr std::uint64_t kMaxSeconds = 9'000'000'000ull;  // about 285 years: no overflow
  const auto seconds = std::chrono::seconds(std::min(limit.seconds, kMaxSeconds));
  return std::chrono::duration_cast<Clock::duration>(seconds + std::chrono::nanoseconds(limit.nanoseconds));
}

void open_library(lua_State* L, const char* name, lua_CFunction open) {
  // The final 1 also makes the library a global; luaL_requiref leaves the module on the stack,
  // hence the pop.
  luaL_requiref(L, name, open, 1);
  lua_pop(L, 1);
}

// Everything between the creation of the interpreter and the script, in one
// protected call: the libraries, the sandbox and the API.
extern "C" int prepare_state(lua_State* L) {
  RunState& run = *static_cast<RunState*>(lua_touserdata(L, 1));
  open_library(L, LUA_GNAME, luaopen_base);
  open_library(L, LUA_LOADLIBNAME, luaopen_package);
  open_library(L, LUA_COLIBNAME, luaopen_coroutine);
  open_library(L, LUA_TABLIBNAME, luaopen_table);
  open_library(L, LUA_IOLIBNAME, luaopen_io);
  open_library(L, LUA_OSLIBNAME, luaopen_os);
  open_library(L, LUA_STRLIBNAME, luaopen_string);
  open_library(L, LUA_MATHLIBNAME, luaopen_math);
  open_library(L, LUA_UTF8LIBNAME, luaopen_utf8);
  // Needs the coroutine library already open: it reads create and status from the global table and
  // replaces resume, wrap and close there.
  install_coroutine_tracking(L, run);
  create_error_metatable(L, run);
  install_sandbox(L, run);
  register_api(L, run);
  return 0;
}

// An unknown wanted id falls back to the first master, and a font without masters gives an empty
// id.
std::string initial_master(const Font& font, const std::optional<std::string>& wanted) {
  if (wanted) {
    for (const Master& m : font.masters)
      if (m.id == *wanted) return m.id;
  }
  return font.masters.empty() ? std::string() : font.masters.front().id;
}

bool is_english(std::string_view language) {
  // Setting bit 0x20 folds ASCII case: 'E' (0x45) becomes 'e' (0x65). The length must be exactly
  // two, so "en-US" counts as French.
  return language.size() == 2 && (language[0] | 0x20) == 'e' && (language[1] | 0x20) == 'n';
}

}  // namespace

// Both subtractions stop at zero. With 130 s elapsed and 15 s paused, 115 s are active, still
// within a 120 s limit.
Clock::duration RunState::active_time() const {
  const auto t = now();
  const auto elapsed = t > start ? t - start : Clock::duration::zero();
  return elapsed > paused ? elapsed - paused : Clock::duration::zero();
}

Clock::duration RunState::limit_time() const { return limit_duration(limit); }

bool RunState::time_is_up() const { return active_time() > limit_time(); }

// The stored instant doubles as the "dialog open" mark: while it is not 0, the watchdog measures
// up to it instead of up to the present, and sends no interrupt.
void RunState::begin_dialog(Clock::time_point at) {
  dialog_since_ns.store(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count());
}

void RunState::end_dialog(Clock::time_point began, Clock::time_point ended) {
  // paused is the total active_time subtracts; paused_ns is its atomic copy for the watchdog
  // thread. An end not after the beginning adds nothing.
  if (ended > began) paused += ended - began;
  // The pause before the dialog's end: the watchdog never sees the time without both.
  paused_ns.store(std::chrono::duration_cast<std::chrono::nanoseconds>(paused).count());
  dialog_since_ns.store(0);
}

bool RunState::append_output(std::string_view text) {
  // The 1 is the newline. With a cap of 10 and nothing written, 9 bytes fit and 10 are refused
  // whole, never cut. After one overflow even a short text is refused.
  if (output_overflow || output.size() + stream_output + text.size() + 1 > output_cap) {
    overflow_output();
    return false;
  }
  output += text;
  output += '\n';
  return true;
}

// Counts bytes without storing them; they share one cap with the text kept in output. No newline
// is added here, so the caller's count must include its own.
bool RunState::count_stream_output(std::size_t bytes) {
  if (output_overflow || output.size() + stream_output + bytes > output_cap) {
    overflow_output();
    return false;
  }
  stream_output += bytes;
  return true;
}

void RunState::overflow_output() {
  output_overflow = true;
  doomed = true;
  doom = host_error(output_limit_message(lang));
  // Every executing thread raises it at its next instruction, so a script
  // cannot go on after catching it (coroutine.resume catches errors too).
  arm_hook(*this, HookMode::EveryInstruction);
}

void RunState::overflow_file(FileCap cap) noexcept {
  // The first file cap reached decides the message; later ones change nothing.
  if (file_overflow) return;
  file_overflow = true;
  try {
    switch (cap) {
      case FileCap::OneFile: file_overflow_message = file_limit_message(file_cap, lang); break;
      case FileCap::Total: file_overflow_message = files_total_limit_message(files_cap, lang); break;
      case FileCap::Created: file_overflow_message = files_created_message(created_cap, lang); break;
    }
  } catch (...) {
  }
  // A run already doomed keeps its first error, yet file_overflow and its message are set, and
  // run_lua_script reports them ahead of that error.
  if (doomed) return;
  doomed = true;
  try {
    doom = host_error(file_overflow_message);
  } catch (...) {
    // Reached when wording the error fails; this kind carries no text to build.
    doom = ScriptError{ErrorKind::Memory};
  }
  arm_hook(*this, HookMode::EveryInstruction);
}

namespace {

template <class T>
std::size_t vector_bytes(const std::vector<T>& v) {
  // Capacity, not size: spare room takes memory too.
  return v.capacity() * sizeof(T);
}

std::size_t contours_bytes(const std::vector<Contour>& contours) {
  std::size_t n = vector_bytes(contours);
  for (const Contour& c : contours) n += vector_bytes(c.nodes);
  return n;
}

std::size_t layer_bytes(const Layer& layer) {
  // Counts the Layer object itself as well as what it owns, because font_heap_bytes adds only the
  // key of each layer entry.
  std::size_t n = sizeof(Layer) + contours_bytes(layer.contours) + contours_bytes(layer.background) +
                  vector_bytes(layer.components) + vector_bytes(layer.anchors) + vector_bytes(layer.guides) +
                  vector_bytes(layer.notes) + vector_bytes(layer.seams);
  for (const Component& c : layer.components) n += c.base.capacity();
  for (const Anchor& a : layer.anchors) n += a.name.capacity();
  for (const Note& note : layer.notes) n += note.text.capacity();
  return n;
}

}  // namespace

// An estimate that visits every glyph, layer and contour, so its cost grows with the font;
// font_memory_within_limit spaces its calls for that reason.
std::size_t font_heap_bytes(const Font& font) {
  std::size_t n = font.features.capacity() + vector_bytes(font.glyphs);
  for (const GlyphHandle& handle : font.glyphs) {
    const Glyph& g = *handle;
    n += sizeof(Glyph) + g.name.capacity() + g.note.capacity() + g.category.capacity() + vector_bytes(g.unicodes) +
         vector_bytes(g.modules) + vector_bytes(g.liquid) + vector_bytes(g.color_layers);
    for (const auto& [key, layer] : g.layers) n += key.capacity() + layer_bytes(layer);
  }
  for (const auto& [name, members] : font.groups) {
    n += name.capacity() + vector_bytes(members);
    for (const std::string& m : members) n += m.capacity();
  }
  return n;
}

bool RunState::font_memory_within_limit(lua_State* L) noexcept {
  if (!allocator) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_font_count) return true;  // the interpreter's allocator counts the last growth seen
  const std::size_t bytes = font_heap_bytes(font);
  const auto done = std::chrono::steady_clock::now();
  // Counting takes at most about a twenty-first of the time: after a count of 5 ms, the next waits
  // at least 100 ms.
  next_font_count = done + 20 * (done - now);
  // Only growth since the start is charged to the script, not the size of the font it was given.
  allocator->outside = bytes > font_bytes_at_start ? bytes - font_bytes_at_start : 0;
  if (allocator->used + allocator->outside <= allocator->limit) return true;
  // A full collection can lower used, while outside keeps the value just counted; only a run still
  // over the limit afterwards is doomed.
  lua_gc(L, LUA_GCCOLLECT);
  if (allocator->used + allocator->outside <= allocator->limit) return true;
  if (!doomed) {
    doomed = true;
    doom = ScriptError{ErrorKind::Memory};
    // Caught or not, the run ends: every thread raises it at its next instruction.
    arm_hook(*this, HookMode::EveryInstruction);
  }
  return false;
}

std::string time_limit_message(ScriptLimit limit, Lang lang) {
  // 1 s and 500,000,000 ns give 1.5.
  const double seconds = static_cast<double>(limit.seconds) + limit.nanoseconds / 1e9;
  return bilingual(lang, {"script interrompu après {} s (boucle sans fin ?)", "script interrupted after {} s (endless loop?)"},
                     plain_number(seconds));
}

ScriptOutcome run_lua_script(const Font& font, std::string_view script, std::string_view language,
                             ScriptLimit limit, ScriptContext context, const ScriptLimits& limits) {
  const Lang lang = lang_of(is_english(language));
  ScriptOutcome outcome;

  auto run = std::make_unique<RunState>();
  run->language = std::string(language);
  run->lang = lang;
  run->clock = limits.clock;
  run->limit = limit;
  run->output_cap = limits.output_bytes;
  run->stop = context.stop_flag;

  // The interpreter keeps this address for each allocation, so the state must be closed before the
  // function returns.
  AllocatorState allocator;
  allocator.limit = limits.memory_bytes;
  allocator.refuse_at = limits.refuse_allocation;
  lua_State* L = lua_newstate(counting_alloc, &allocator);
  run->allocator = &allocator;
  if (!L) {
    outcome.message = tr(lang, "impossible de créer l'interpréteur Lua",
                         "cannot create the Lua interpreter");
    if (limits.allocation_count) *limits.allocation_count = allocator.count;
    return outcome;
  }
  // The run's address goes into the main thread's extra space before any coroutine exists: Lua
  // copies that space into each new coroutine, so the hook finds the run from whichever thread it
  // interrupts.
  run->L = L;
  *static_cast<RunState**>(lua_getextraspace(L)) = run.get();
  // The stand-alone interpreter's collector mode: allocation-heavy scripts run
  // markedly faster than with the incremental one.
  lua_gc(L, LUA_GCGEN, 0, 0);
  // The main thread takes position 0 before any arm_hook call, because arm_hook sets the hook only
  // on listed threads.
  run->executing.states[0] = L;
  run->executing.depth.store(1);
  // The limit counts from here: copying the font and installing the API count.
  run->start = run->now();
  // An injected clock is read by the hook itself, every 10,000 instructions;
  // otherwise the watchdog sets the hook only once the run must end.
  if (run->clock) arm_hook(*run, HookMode::Periodic);

  run->selection = std::move(context.selection);
  run->current_master = initial_master(font, context.current_master);
  run->allowed = context.allowed_folders;
  run->allowed_text = allowed_folders_text(run->allowed, lang);
  run->package_path = package_path_text(run->allowed);
  run->readable = folder_set({context.allowed_folders, context.write_folders, context.read_folders}, lang,
                             /*first_list_trusted=*/true);
  run->writable = folder_set({context.write_folders}, lang);
  run->file_cap = limits.file_bytes;
  run->files_cap = limits.files_bytes;
  run->created_cap = limits.created_files;
  if (!context.project_folder.empty()) {
    // Relies on run->readable, built just above. A project folder outside it is only flagged, and
    // read_from is then not consulted.
    if (auto inside = confined_path(context.project_folder.string(), run->readable)) run->include_folder = *inside;
    else run->include_folder_outside = true;
  } else if (context.read_from) {
    run->font_read_from = *context.read_from;
  }
  run->dialog = context.dialog;
  run->font = font;
  // Measured on the copy, whose capacities may differ from the caller's font, so that later growth
  // is compared with the same object.
  run->font_bytes_at_start = font_heap_bytes(run->font);
  run->functions.reserve(kHostFunctionCapacity);

  ScriptError error;
  bool failed = false;
  // Neither push allocates, so a refused allocation during preparation surfaces inside the
  // protected call and comes back as a status.
  lua_pushcfunction(L, prepare_state);
  lua_pushlightuserdata(L, run.get());
  int status = lua_pcall(L, 1, 0, 0);
  if (status != LUA_OK) {
    // A failure of the preparation is shown with its own text.
    const ScriptError e = error_from_value(L, -1, status, *run);
    outcome.message = e.kind == ErrorKind::Memory ? memory_message(lang) : e.text;
    lua_close(L);
    outcome.output = std::move(run->output);
    if (limits.allocation_count) *limits.allocation_count = allocator.count;
    return outcome;
  }

  // Emptying the stack puts the message handler at index 1, the index the last argument of
  // lua_pcall below names.
  lua_settop(L, 0);
  lua_pushcfunction(L, script_message_handler);
  const std::string chunk = context.script_name.empty() ? "script" : "@" + context.script_name;
  // Mode "t" accepts source text only; a precompiled chunk fails to load.
  status = luaL_loadbufferx(L, script.data(), script.size(), chunk.c_str(), "t");
  if (status == LUA_OK) {
    // The watch lives for this block only: its destructor joins the watchdog thread before the
    // status is examined.
    RunWatch watch(*run);
    status = lua_pcall(L, 0, 0, 1);
  }
  if (status != LUA_OK) {
    failed = true;
    error = error_from_value(L, -1, status, *run);
  }

  // The flags come before the error, since a script may have caught the overflow error and ended
  // normally or failed with another one.
  if (run->output_overflow) {
    outcome.message = output_limit_message(lang);
  } else if (run->file_overflow) {
    outcome.message = run->file_overflow_message;
  } else if (failed) {
    // A Stop raised just as the script succeeded still counts as a failure: no font is returned.
    outcome.message = error_to_message(error, lang);
  } else if (run->stop_requested()) {
    outcome.message = std::string(error_introduction(lang)) + stopped_message(lang);
  } else {
    // A copy rather than a move: finalizers run by lua_close may still use run->font, and what
    // they do to it must not reach the outcome.
    Font copy = run->font;
    if (run->changed) realign_components(copy);
    outcome.font = std::move(copy);
    outcome.changed = run->changed;
  }
  // Closing the interpreter runs the finalizers still pending: under the
  // hook, which reads the clock and the Stop flag by itself from here on, so
  // no code of the run outlasts its limits.
  arm_hook(*run, run->doomed ? HookMode::EveryInstruction : HookMode::Periodic);
  lua_close(L);
  // A stream left open reaches the file cap as the interpreter closes it.
  if (run->file_overflow && outcome.ok()) {
    // ok() means that a font is present, so dropping it turns the success into a failure. An
    // outcome that had already failed keeps its first message.
    outcome.font.reset();
    outcome.changed = false;
    outcome.message = run->file_overflow_message;
  }
  // Judged after the close, when success is final. A Stop raised during the finalizers of a
  // successful run leaves stopped false.
  outcome.stopped = !outcome.ok() && run->stop_requested() && !run->output_overflow && !run->file_overflow;
  // Taken after lua_close so that text printed by finalizers is included, as are their allocations
  // in the count below.
  outcome.output = std::move(run->output);
  if (limits.allocation_count) *limits.allocation_count = allocator.count;
  return outcome;
}

}  // namespace quillora::lua
