#pragma once
// The binding between the C interpreter and the host's C++ functions.
//
// Debian's liblua5.4 is C: lua_error and every memory error longjmp over C++
// destructors. So every host function is entered through one trampoline whose
// frame holds only trivially destructible values; it runs the C++ body (in
// try/catch) in a nested call, so the body's locals are gone before lua_error.
// A body never calls a Lua function that can raise: it reads arguments with
// the non-raising calls and does everything that allocates or may run script
// code (pushing strings, building tables, metamethods) in a protected section,
// a lua_pcall of a small C function over data owned by the body's frame.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "core/lua/script_error.h"

namespace quillora::lua {

struct RunState;
class Call;

using Body = void (*)(Call& call);

// One registered host function: the closure's only upvalue points at it. It
// lives in the run state, which outlives the interpreter.
struct HostFunction {
  const char* name = "";
  Body body = nullptr;
  RunState* run = nullptr;
};

// The trampoline of every host function.
extern "C" int host_trampoline(lua_State* L);

// Pushes a host function as a closure; the record must stay where it is.
void push_host_function(lua_State* L, HostFunction* fn);

// The message handler of the script's protected call: a string error gets the
// traceback appended, a host error raised by a host function gets its
// traceback recorded, every other value passes unchanged.
extern "C" int script_message_handler(lua_State* L);

// Raises the run's pending error as a host error object (never returns).
[[noreturn]] void raise_pending_error(lua_State* L, RunState& run, bool from_host_function);

// Creates the metatable of host error objects (in a protected context) and
// records it in the registry.
void create_error_metatable(lua_State* L, RunState& run);

// Whether the value is a host error object; when it is, `out` receives it.
bool read_host_error(lua_State* L, int index, const RunState& run, ScriptError* out);

// The kind name of a value as messages use it: nil, boolean, lightuserdata,
// integer, number, string, table, function, thread, userdata, error.
const char* value_kind_name(lua_State* L, int index, const RunState& run);

// The text of the error value at the top of the stack after a failed call.
ScriptError error_from_value(lua_State* L, int index, int status, const RunState& run);

// The view of one host call a body works with.
class Call {
 public:
  enum class Outcome { Return, Raise, Rethrow };

  Call(lua_State* L, HostFunction& fn);

  lua_State* L() const { return L_; }
  RunState& run() const { return *fn_.run; }
  // The language of the run's messages.
  Lang lang() const;
  const char* name() const { return fn_.name; }
  int arg_count() const { return args_; }
  int type(int i) const { return i <= args_ ? lua_type(L_, i) : LUA_TNONE; }
  bool is_none_or_nil(int i) const { return type(i) <= LUA_TNIL; }

  // Argument conversions. On failure the argument error is pending and they
  // return false: the body returns at once.
  bool text(int i, std::string& out);
  bool optional_text(int i, std::optional<std::string>& out);
  bool number(int i, double& out);
  bool integer(int i, std::int64_t& out);
  bool table(int i);

  // The text of a value for dialogs and lists (any value, any stack position).
  std::string value_text(int i) const;

  // Protected sections; false when one failed (the error is then pending).
  bool push_string(std::string_view text);
  bool new_table(int array_size, int record_size);
  // Pushes a new zeroed userdata of `size` bytes with the metatable the
  // registry holds under `metatable`; `block` receives its memory.
  bool new_userdata(size_t size, const char* metatable, void*& block);
  bool set_index(int table, std::int64_t index);        // pops the value
  bool set_field(int table, std::string_view key);      // pops the value
  bool get_global(std::string_view name);
  // Pushes table[key], honouring an __index metamethod.
  bool get_field(int table, std::string_view key);
  // Calls the function below `nargs` arguments on the top; leaves one result.
  bool call(int nargs);
  // Compiles source text (mode "t") under the chunk name; on a compile error
  // the message is left on the stack and `compile_failed` is set.
  bool load(std::string_view text, std::string_view chunk_name, bool& compile_failed);

  // Results and failures.
  void returns(int n) { outcome_ = Outcome::Return; results_ = n; }
  void fail(ScriptError error);
  void fail(std::string host_text) { fail(host_error(std::move(host_text))); }
  void rethrow_top() { outcome_ = Outcome::Rethrow; }
  // Fails without the traceback, as the watchdog's own errors do.
  void fail_plain(ScriptError error);

  Outcome outcome() const { return outcome_; }
  int results() const { return results_; }

 private:
  bool protect(lua_CFunction f, void* data, int nargs, int nresults);
  bool convert_failed(int i, ScriptError cause);

  lua_State* L_;
  HostFunction& fn_;
  int args_;
  Outcome outcome_ = Outcome::Return;
  int results_ = 0;
};

}  // namespace quillora::lua
