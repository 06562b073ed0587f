/*
 * Runs host functions for the Lua interpreter while keeping C++ exceptions and Lua's error jumps
 * apart. A script's call enters host_trampoline, and run_body builds a Call and runs the body. A
 * failure waits in the RunState's pending error, or as a value on the stack, until the C++ frames
 * are gone. Stack operations that may raise inside a body go through Call::protect. Host errors
 * travel as userdata blobs, can gain a traceback in the message handler and become a ScriptError
 * again in error_from_value. The allocator at the end counts memory and refuses growth past the
 * limit.
 */
#include "core/lua/binding/binding.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/lua/binding/run_state.h"
#include "core/unicode/unicode.h"

namespace quillora::lua {
namespace {

constexpr std::uint64_t kErrorMagic = 0x51554c4c4f524552ull;  // "QULLORER"

// A host error as the interpreter carries it: a header, then the bytes of
// text, from, to, detail and traceback. Trivially destructible, so it needs
// no finalizer.
struct ErrorBlob {
  std::uint64_t magic;
  std::uint8_t kind;
  std::uint8_t cause;
  std::uint8_t callback;
  std::int32_t position;
  // A text's place is the sum of the lengths before it: lengths of 5 and 3 put the third text 8
  // bytes past the header.
  std::uint32_t lengths[5];
};

struct Field {
  const char* data;
  size_t size;
};

// Copies the error into a new userdata with the host error metatable.
// Frames here hold only trivially destructible values: the allocation may
// raise a memory error.
void push_error_blob(lua_State* L, const RunState& run, std::uint8_t kind, std::uint8_t cause, bool callback,
                     std::int32_t position, const Field (&fields)[5]) noexcept {
  size_t size = sizeof(ErrorBlob);
  for (const Field& f : fields) size += f.size;
  auto* blob = static_cast<ErrorBlob*>(lua_newuserdatauv(L, size, 0));
  blob->magic = kErrorMagic;
  blob->kind = kind;
  blob->cause = cause;
  blob->callback = callback;
  blob->position = position;
  char* at = reinterpret_cast<char*>(blob + 1);
  for (int i = 0; i < 5; ++i) {
    blob->lengths[i] = static_cast<std::uint32_t>(fields[i].size);
    if (fields[i].size) std::memcpy(at, fields[i].data, fields[i].size);
    at += fields[i].size;
  }
  // Set once the header and bytes are filled, since host_error_blob knows a blob by this
  // metatable.
  lua_rawgeti(L, LUA_REGISTRYINDEX, run.error_metatable_ref);
  lua_setmetatable(L, -2);
}

const ErrorBlob* host_error_blob(lua_State* L, int index, const RunState& run) {
  if (lua_type(L, index) != LUA_TUSERDATA || run.error_metatable_ref == LUA_NOREF) return nullptr;
  // The size is tested before the magic is read, as another userdata may be shorter than the
  // header.
  if (lua_rawlen(L, index) < sizeof(ErrorBlob) || !lua_checkstack(L, 2)) return nullptr;
  if (!lua_getmetatable(L, index)) return nullptr;
  lua_rawgeti(L, LUA_REGISTRYINDEX, run.error_metatable_ref);
  const bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  if (!same) return nullptr;
  const auto* blob = static_cast<const ErrorBlob*>(lua_touserdata(L, index));
  return blob->magic == kErrorMagic ? blob : nullptr;
}

// The interpreter's own text of a number, without allocating.
std::string number_text(lua_State* L, int i) {
  if (lua_isinteger(L, i)) return std::to_string(lua_tointeger(L, i));
  return lua_float_text(lua_tonumber(L, i));
}

// What the conversion of a text argument says about bytes that are not UTF-8.
std::string utf8_fault(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t before = i;
    const char32_t c = unicode::next_utf8_char(bytes, i);
    // A faulty byte decodes to U+FFFD too, so the character's own three-byte form has to be told
    // apart from a fault. For the bytes 61 62 FF the message names index 2.
    if (c == 0xFFFD && !(i - before == 3 && bytes.substr(before, 3) == "\xEF\xBF\xBD")) {
      return "invalid utf-8 sequence of 1 bytes from index " + std::to_string(before);
    }
  }
  return "invalid utf-8";
}

// Runs the body of a host function; the C++ frames end here, before the
// trampoline raises anything. Returns the number of results, or -1 when the
// pending error is to be raised, -2 when the value on the top is.
int run_body(lua_State* L, HostFunction* fn) noexcept {
  try {
    Call call(L, *fn);
    fn->body(call);
    switch (call.outcome()) {
      case Call::Outcome::Return:
        // Checked once the body is done, so a body that succeeded can still end in a memory error,
        // and its results are then not returned.
        if (!fn->run->font_memory_within_limit(L)) {
          fn->run->pending = ScriptError{ErrorKind::Memory};
          return -1;
        }
        return call.results();
      case Call::Outcome::Raise: return -1;
      case Call::Outcome::Rethrow: return -2;
    }
  } catch (const std::bad_alloc&) {
    fn->run->pending = ScriptError{};
    fn->run->pending.kind = ErrorKind::Memory;
  } catch (const std::exception& e) {
    // Copying the message can itself run out of memory. The inner handler then sets just the kind,
    // because an exception leaving this noexcept function would end the process.
    try {
      fn->run->pending = ScriptError{};
      fn->run->pending.kind = ErrorKind::Internal;
      fn->run->pending.text = e.what();
    } catch (...) {
      fn->run->pending.kind = ErrorKind::Memory;
    }
  } catch (...) {
    fn->run->pending.kind = ErrorKind::Internal;
  }
  return -1;
}

// Protected operations: each a C function over data owned by the caller's frame.
struct Bytes {
  const char* data;
  size_t size;
};

// Finds its data as a light userdata at index 1, like the other op_ functions. The pointer stays
// valid because protect returns before the caller's frame ends.
int op_push_string(lua_State* L) noexcept {
  const auto* b = static_cast<const Bytes*>(lua_touserdata(L, 1));
  lua_pushlstring(L, b->data, b->size);
  return 1;
}

struct TableSize {
  int array, record;
};
int op_new_table(lua_State* L) noexcept {
  const auto* s = static_cast<const TableSize*>(lua_touserdata(L, 1));
  lua_createtable(L, s->array, s->record);
  return 1;
}

struct UserdataRequest {
  size_t size;
  const char* metatable;
  void* block;
};
// A zeroed block first, then the metatable: a collection in between finds a
// block that owns nothing.
int op_new_userdata(lua_State* L) noexcept {
  auto* r = static_cast<UserdataRequest*>(lua_touserdata(L, 1));
  r->block = lua_newuserdatauv(L, r->size, 0);
  std::memset(r->block, 0, r->size);
  luaL_setmetatable(L, r->metatable);
  return 1;
}

int op_set_index(lua_State* L) noexcept {  // (data, table, value)
  lua_rawseti(L, 2, *static_cast<const std::int64_t*>(lua_touserdata(L, 1)));
  return 0;
}

int op_set_field(lua_State* L) noexcept {  // (data, table, value)
  const auto* b = static_cast<const Bytes*>(lua_touserdata(L, 1));
  lua_pushlstring(L, b->data, b->size);
  // Moves the key below the value, giving (data, table, key, value), the order lua_rawset expects.
  lua_insert(L, 3);
  lua_rawset(L, 2);
  return 0;
}

int op_get_global_by_name(lua_State* L) noexcept {
  const auto* b = static_cast<const Bytes*>(lua_touserdata(L, 1));
  lua_pushglobaltable(L);
  lua_pushlstring(L, b->data, b->size);
  lua_gettable(L, -2);
  return 1;
}

int op_get_field(lua_State* L) noexcept {  // (data, table)
  const auto* b = static_cast<const Bytes*>(lua_touserdata(L, 1));
  lua_pushlstring(L, b->data, b->size);
  // Unlike the raw store in op_set_field, this honours __index, so script code may run and raise
  // here.
  lua_gettable(L, 2);
  return 1;
}

int op_call(lua_State* L) noexcept {  // (data, f, args...)
  // The top counts the data and the function too: (data, f, a, b) is 4, which leaves 2 arguments.
  lua_call(L, lua_gettop(L) - 2, 1);
  return 1;
}

struct LoadRequest {
  Bytes text;
  Bytes name;
  int status;
};
int op_load(lua_State* L) noexcept {
  auto* r = static_cast<LoadRequest*>(lua_touserdata(L, 1));
  // The chunk name is a plain text: lua quotes it as a string chunk.
  lua_pushlstring(L, r->name.data, r->name.size);
  const char* chunkname = lua_tostring(L, -1);
  // Mode "t" refuses precompiled chunks. A syntax error is not raised: status records it, and the
  // message takes the place of the compiled function as the result.
  r->status = luaL_loadbufferx(L, r->text.data, r->text.size, chunkname, "t");
  return 1;
}

}  // namespace

// No object with a destructor may live in this frame, because lua_error leaves by a jump that
// would skip it. raise_pending_error does not return, so the last line is reached for -2.
extern "C" int host_trampoline(lua_State* L) {
  auto* fn = static_cast<HostFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int n = run_body(L, fn);
  if (n >= 0) return n;
  if (n == -1) raise_pending_error(L, *fn->run, !fn->run->pending_plain);
  return lua_error(L);
}

void push_host_function(lua_State* L, HostFunction* fn) {
  // The closure holds a bare pointer, so fn must stay alive as long as the script can call the
  // function.
  lua_pushlightuserdata(L, fn);
  lua_pushcclosure(L, host_trampoline, 1);
}

void raise_pending_error(lua_State* L, RunState& run, bool from_host_function) {
  // Cleared before the jump, so that one fail_plain does not mark the next error as well. The
  // trampoline has already read it for from_host_function.
  run.pending_plain = false;
  if (run.pending.kind == ErrorKind::Memory) {
    lua_pushliteral(L, "not enough memory");
  } else {
    const ScriptError& e = run.pending;
    // These point into run.pending, which outlives the jump; local strings here would be leaked by
    // it.
    const Field fields[5] = {{e.text.data(), e.text.size()},
                             {e.from.data(), e.from.size()},
                             {e.to.data(), e.to.size()},
                             {e.detail.data(), e.detail.size()},
                             {e.traceback.data(), e.traceback.size()}};
    push_error_blob(L, run, static_cast<std::uint8_t>(e.kind), static_cast<std::uint8_t>(e.cause),
                    from_host_function, e.position, fields);
  }
  lua_error(L);
  std::abort();  // lua_error does not return
}

extern "C" int script_message_handler(lua_State* L) {
  // The state's extra space must hold the RunState pointer before this handler can run.
  RunState& run = **static_cast<RunState**>(lua_getextraspace(L));
  if (lua_type(L, 1) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    // Returned as it is, since building a traceback would ask for more memory. 17 is the length of
    // the text.
    if (n == 17 && std::memcmp(s, "not enough memory", 17) == 0) return 1;
    luaL_traceback(L, L, s, 1);
    return 1;
  }
  const ErrorBlob* blob = host_error_blob(L, 1, run);
  // A blob that already has a traceback keeps it, so passing through an outer handler does not
  // replace the first one. Errors from fail_plain have callback unset and get none.
  if (blob && blob->callback && blob->lengths[4] == 0) {
    luaL_traceback(L, L, nullptr, 1);
    size_t n = 0;
    const char* trace = lua_tolstring(L, -1, &n);
    // A new object with the old one's fields and the traceback.
    Field fields[5];
    // The old blob at index 1 and the trace above it stay on the stack while their bytes are
    // copied, so the collector cannot free them.
    const char* at = reinterpret_cast<const char*>(blob + 1);
    for (int i = 0; i < 4; ++i) {
      fields[i] = {at, blob->lengths[i]};
      at += blob->lengths[i];
    }
    fields[4] = {trace, n};
    push_error_blob(L, run, blob->kind, blob->cause, true, blob->position, fields);
    return 1;
  }
  lua_settop(L, 1);
  return 1;
}

void create_error_metatable(lua_State* L, RunState& run) {
  lua_createtable(L, 0, 2);
  lua_pushliteral(L, "error");
  lua_setfield(L, -2, "__name");
  // luaL_ref pops this copy, so the metatable itself stays on the stack for the caller.
  lua_pushvalue(L, -1);
  run.error_metatable_ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

bool read_host_error(lua_State* L, int index, const RunState& run, ScriptError* out) {
  const ErrorBlob* blob = host_error_blob(L, index, run);
  if (!blob) return false;
  // With a null out the function just tells whether the value is a host error.
  if (!out) return true;
  out->kind = static_cast<ErrorKind>(blob->kind);
  out->cause = static_cast<ErrorKind>(blob->cause);
  out->callback = blob->callback;
  out->position = blob->position;
  const char* at = reinterpret_cast<const char*>(blob + 1);
  std::string* fields[5] = {&out->text, &out->from, &out->to, &out->detail, &out->traceback};
  for (int i = 0; i < 5; ++i) {
    fields[i]->assign(at, blob->lengths[i]);
    at += blob->lengths[i];
  }
  return true;
}

const char* value_kind_name(lua_State* L, int index, const RunState& run) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return "boolean";
    case LUA_TLIGHTUSERDATA: return "lightuserdata";
    case LUA_TNUMBER: return lua_isinteger(L, index) ? "integer" : "number";
    case LUA_TSTRING: return "string";
    case LUA_TTABLE: return "table";
    case LUA_TFUNCTION: return "function";
    case LUA_TTHREAD: return "thread";
    case LUA_TUSERDATA: return host_error_blob(L, index, run) ? "error" : "userdata";
    default: return "other";
  }
}

ScriptError error_from_value(lua_State* L, int index, int status, const RunState& run) {
  ScriptError e;
  // Running out of memory is settled by the status, without reading the value.
  if (status == LUA_ERRMEM) {
    e.kind = ErrorKind::Memory;
    return e;
  }
  if (read_host_error(L, index, run, &e)) return e;
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    e.text.assign(s, n);
    // Compared before string_text is applied. The memory text can come with another status,
    // because raise_pending_error raises it as an ordinary string.
    if (e.text == "not enough memory") e.kind = ErrorKind::Memory;
    else e.kind = status == LUA_ERRSYNTAX ? ErrorKind::Syntax : ErrorKind::Runtime;
    e.text = string_text(e.text);
    return e;
  }
  e.kind = ErrorKind::Runtime;
  e.text = std::string("(error object is a ") + value_kind_name(L, index, run) + " value)";
  return e;
}

// The argument count is fixed at entry, before the body pushes values of its own.
Call::Call(lua_State* L, HostFunction& fn) : L_(L), fn_(fn), args_(lua_gettop(L)) {}

Lang Call::lang() const { return fn_.run->lang; }

void Call::fail_plain(ScriptError error) {
  fail(std::move(error));
  run().pending_plain = true;
}

void Call::fail(ScriptError error) {
  run().pending = std::move(error);
  outcome_ = Outcome::Raise;
}

bool Call::convert_failed(int i, ScriptError cause) {
  fail(argument_error(i, std::move(cause)));
  return false;
}

bool Call::text(int i, std::string& out) {
  const int t = type(i);
  if (t == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L_, i, &n);
    const std::string_view bytes(s, n);
    if (!unicode::is_valid_utf8(bytes)) return convert_failed(i, conversion_error("string", "string", utf8_fault(bytes)));
    out.assign(bytes);
    return true;
  }
  if (t == LUA_TNUMBER) {
    // lua_tolstring would turn the number into a string in its stack slot, and could raise a
    // memory error through this C++ frame.
    out = number_text(L_, i);
    return true;
  }
  return convert_failed(i, conversion_error(value_kind_name(L_, i, run()), "string", "expected string or number"));
}

bool Call::optional_text(int i, std::optional<std::string>& out) {
  if (is_none_or_nil(i)) {
    out.reset();
    return true;
  }
  std::string s;
  if (!text(i, s)) return false;
  out = std::move(s);
  return true;
}

bool Call::number(int i, double& out) {
  int ok = 0;
  // Nothing past args_ is converted, because that slot may hold a value the body has pushed.
  if (i <= args_) out = lua_tonumberx(L_, i, &ok);
  if (ok && (type(i) == LUA_TNUMBER || type(i) == LUA_TSTRING)) return true;
  return convert_failed(i, conversion_error(value_kind_name(L_, i, run()), "number",
                                            "expected number or string coercible to number"));
}

bool Call::integer(int i, std::int64_t& out) {
  int ok = 0;
  if (i <= args_ && (type(i) == LUA_TNUMBER || type(i) == LUA_TSTRING)) {
    out = lua_tointegerx(L_, i, &ok);
    if (ok) return true;
    // The second conversion separates two causes: 3.5 is a number without an integer value and is
    // reported as out of range, while "abc" is no number and gets the general message. A string
    // such as "10" has already passed above.
    lua_tonumberx(L_, i, &ok);
    if (ok) return convert_failed(i, conversion_error("number", "integer", "out of range"));
  }
  return convert_failed(i, conversion_error(value_kind_name(L_, i, run()), "integer",
                                            "expected number or string coercible to number"));
}

bool Call::table(int i) {
  if (type(i) == LUA_TTABLE) return true;
  return convert_failed(i, conversion_error(value_kind_name(L_, i, run()), "table"));
}

std::string Call::value_text(int i) const {
  switch (lua_type(L_, i)) {
    case LUA_TNONE:
    case LUA_TNIL: return "";
    case LUA_TBOOLEAN: return lua_toboolean(L_, i) ? "true" : "false";
    case LUA_TNUMBER:
      return lua_isinteger(L_, i) ? std::to_string(lua_tointeger(L_, i)) : near_whole_number(lua_tonumber(L_, i));
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L_, i, &n);
      return string_text(std::string_view(s, n));
    }
    default: return value_kind_name(L_, i, run());
  }
}

// Runs f under lua_pcall and takes the nargs values off the stack whether it succeeds or not. On
// success nresults values replace them. On an error the raised value is left on the top to be
// rethrown, so the body should return without pushing anything over it.
bool Call::protect(lua_CFunction f, void* data, int nargs, int nresults) {
  if (!lua_checkstack(L_, nargs + 4 + (nresults > 0 ? nresults : 0))) {
    lua_pop(L_, nargs);
    fail(ScriptError{ErrorKind::Memory});
    return false;
  }
  lua_pushcfunction(L_, f);
  lua_pushlightuserdata(L_, data);
  // Brings the function and its data below the arguments: (a, b, f, data) becomes (f, data, a, b),
  // so f sees data at index 1.
  lua_rotate(L_, -(nargs + 2), 2);
  const int status = lua_pcall(L_, nargs + 1, nresults, 0);
  if (status == LUA_OK) return true;
  rethrow_top();
  return false;
}

bool Call::push_string(std::string_view text) {
  Bytes b{text.data(), text.size()};
  return protect(op_push_string, &b, 0, 1);
}

bool Call::new_table(int array_size, int record_size) {
  TableSize s{array_size, record_size};
  return protect(op_new_table, &s, 0, 1);
}

bool Call::new_userdata(size_t size, const char* metatable, void*& block) {
  UserdataRequest r{size, metatable, nullptr};
  if (!protect(op_new_userdata, &r, 0, 1)) return false;
  // The interpreter owns the block; the userdata left on the stack keeps it from being collected.
  block = r.block;
  return true;
}

bool Call::set_index(int table, std::int64_t index) {
  // Made absolute before the push below shifts relative indices. The value on the top is consumed
  // and the table stays where it was.
  const int abs = lua_absindex(L_, table);
  lua_pushvalue(L_, abs);
  lua_insert(L_, -2);
  return protect(op_set_index, &index, 2, 0);
}

bool Call::set_field(int table, std::string_view key) {
  const int abs = lua_absindex(L_, table);
  Bytes b{key.data(), key.size()};
  lua_pushvalue(L_, abs);
  lua_insert(L_, -2);
  return protect(op_set_field, &b, 2, 0);
}

bool Call::get_global(std::string_view name) {
  Bytes b{name.data(), name.size()};
  return protect(op_get_global_by_name, &b, 0, 1);
}

bool Call::get_field(int table, std::string_view key) {
  Bytes b{key.data(), key.size()};
  lua_pushvalue(L_, table);
  return protect(op_get_field, &b, 1, 1);
}

// The function is one of the values protect moves, hence nargs + 1.
bool Call::call(int nargs) { return protect(op_call, nullptr, nargs + 1, 1); }

bool Call::load(std::string_view text, std::string_view chunk_name, bool& compile_failed) {
  LoadRequest r{{text.data(), text.size()}, {chunk_name.data(), chunk_name.size()}, LUA_OK};
  if (!protect(op_load, &r, 0, 1)) return false;
  // A compile error still returns true, with its message on the top instead of the function, while
  // running out of memory fails the call.
  compile_failed = r.status != LUA_OK;
  if (r.status == LUA_ERRMEM) {
    lua_pop(L_, 1);
    fail(ScriptError{ErrorKind::Memory});
    return false;
  }
  return true;
}

namespace {

constexpr std::size_t kSmallBytes = AllocatorState::kClassBytes * AllocatorState::kClasses;

// The class of a small block; its blocks all have the class's whole size.
std::size_t size_class(std::size_t size) { return (size - 1) / AllocatorState::kClassBytes; }
// With K for kClassBytes, sizes 1 to K give K and K + 1 gives 2K. Size 0 must be kept out, since
// size - 1 would wrap.
std::size_t class_bytes(std::size_t size) { return (size_class(size) + 1) * AllocatorState::kClassBytes; }

// What a block of that size takes from the C library's allocator: the block
// rounded up as it is asked for, with the allocator's header, in its units of
// 16 bytes, 32 at least. The limit counts these, not the bytes asked for: a
// script of small tables would otherwise hold half as much again as it counts.
std::size_t charged_bytes(std::size_t size) {
  if (size == 0) return 0;
  const std::size_t asked = size <= kSmallBytes ? class_bytes(size) : size;
  if (asked > SIZE_MAX - 32) return SIZE_MAX;
  // With an 8-byte size_t, 48 gives 48 + 8 + 15 = 71, cut to 64; 8 gives 31, cut to 16 and raised
  // to 32. The test above keeps the sum from overflowing.
  return std::max<std::size_t>(32, (asked + sizeof(std::size_t) + 15) & ~std::size_t(15));
}

void* new_block(AllocatorState& a, std::size_t size) {
  if (size > kSmallBytes) return std::malloc(size);
  const std::size_t c = size_class(size);
  if (AllocatorState::FreeBlock* b = a.kept[c]) {
    a.kept[c] = b->next;
    --a.kept_count[c];
    return b;
  }
  return std::malloc(class_bytes(size));
}

void free_block(AllocatorState& a, void* p, std::size_t size) {
  if (!p) return;
  if (size <= kSmallBytes) {
    const std::size_t c = size_class(size);
    // The list is limited by bytes, so larger classes keep fewer blocks. The link is stored in the
    // freed block itself.
    if (a.kept_count[c] < AllocatorState::kKeptBytes / class_bytes(size)) {
      auto* b = static_cast<AllocatorState::FreeBlock*>(p);
      b->next = a.kept[c];
      a.kept[c] = b;
      ++a.kept_count[c];
      return;
    }
  }
  std::free(p);
}

}  // namespace

AllocatorState::~AllocatorState() {
  // Frees the kept blocks. The interpreter must be closed before this, because it gives its own
  // blocks back through this state.
  for (FreeBlock*& list : kept) {
    while (FreeBlock* b = list) {
      list = b->next;
      std::free(b);
    }
  }
}

void* counting_alloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) noexcept {
  auto* a = static_cast<AllocatorState*>(ud);
  // Without a block, osize tells the kind of object, not a size.
  const std::size_t old = ptr ? osize : 0;
  const std::size_t old_charged = charged_bytes(old), new_charged = charged_bytes(nsize);
  if (nsize == 0) {
    a->used -= old_charged;
    free_block(*a, ptr, old);
    return nullptr;
  }
  if (nsize > old) {
    // Only growth may be refused: the interpreter counts on shrinking to succeed.
    ++a->count;
    // refuse_at picks one growth request by its number, counting from 1; with 0 none is refused
    // this way.
    if (a->refuse_at != 0 && a->count == a->refuse_at) return nullptr;
    // The room left is held at 0 once the total has passed the limit: a limit of 100 and a total
    // of 120 give 0, not a wrapped huge number. Growth that does not raise the charge passes even
    // then.
    if (new_charged > old_charged &&
        new_charged - old_charged > a->limit - std::min(a->limit, a->used + a->outside))
      return nullptr;
  }
  void* p;
  // A small block has its class's whole size, so a change within the class keeps the pointer, and
  // realloc rounds up again when the class changes. free_block relies on this when it files a
  // block by size.
  if (!ptr) p = new_block(*a, nsize);
  else if (old <= kSmallBytes && nsize <= kSmallBytes && size_class(old) == size_class(nsize)) p = ptr;
  else p = std::realloc(ptr, nsize <= kSmallBytes ? class_bytes(nsize) : nsize);
  if (!p) return nullptr;
  // Updated after the allocation has succeeded, so a refused request leaves the count as it was.
  a->used = a->used - old_charged + new_charged;
  return p;
}

}  // namespace quillora::lua
