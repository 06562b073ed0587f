// The bounded library functions. They are written as the library's C
// functions are: their frames hold only pointers and numbers, so the
// interpreter's errors (luaL_error, the watchdog's error) may unwind them.
#include "core/lua/bounded_calls.h"

#include <climits>
#include <cstring>

#include "core/lua/watchdog.h"

namespace quillora::lua {
namespace {

// Table elements moved between two checks of the run's limits, and bytes
// copied by string.rep: a few hundred microseconds of work.
constexpr unsigned kBoundedCheckMask = (1u << 12) - 1;
constexpr size_t kBoundedCopyChunk = size_t{1} << 22;
// The longest text string.rep makes, as the library's own.
constexpr size_t kBoundedRepMax = static_cast<size_t>(INT_MAX);

inline void bounded_tick(lua_State* L, unsigned& steps) {
  if ((++steps & kBoundedCheckMask) == 0) check_run_limits(L);
}

// What the table functions ask of a value that is not a table: a metatable
// with the fields of the access they make (reading, writing, the length).
constexpr int kBoundedRead = 1, kBoundedWrite = 2, kBoundedLength = 4;

bool bounded_has_raw_field(lua_State* L, int metatable, const char* key) {
  lua_pushstring(L, key);
  const bool present = lua_rawget(L, metatable) != LUA_TNIL;
  lua_pop(L, 1);
  return present;
}

void bounded_check_table(lua_State* L, int arg, int what) {
  if (lua_type(L, arg) == LUA_TTABLE) return;
  if (lua_getmetatable(L, arg)) {
    const int metatable = lua_gettop(L);
    const bool usable = (!(what & kBoundedRead) || bounded_has_raw_field(L, metatable, "__index")) &&
                        (!(what & kBoundedWrite) || bounded_has_raw_field(L, metatable, "__newindex")) &&
                        (!(what & kBoundedLength) || bounded_has_raw_field(L, metatable, "__len"));
    lua_settop(L, metatable - 1);
    if (usable) return;
  }
  luaL_checktype(L, arg, LUA_TTABLE);  // raises the library's error
}

lua_Integer bounded_length(lua_State* L, int arg, int what) {
  bounded_check_table(L, arg, what | kBoundedLength);
  return luaL_len(L, arg);
}

// string.rep(s, n [, sep]): the text is written once, then doubled by copies
// of what is already written, each at most kBoundedCopyChunk bytes.
int bounded_rep(lua_State* L) {
  size_t length = 0, sep_length = 0;
  const char* s = luaL_checklstring(L, 1, &length);
  const lua_Integer n = luaL_checkinteger(L, 2);
  const char* sep = luaL_optlstring(L, 3, "", &sep_length);
  const size_t unit = length + sep_length;
  // An empty result however many times it is repeated.
  if (n <= 0 || unit == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  if (unit < length || unit > kBoundedRepMax / static_cast<lua_Unsigned>(n))
    return luaL_error(L, "resulting string too large");
  const size_t total = static_cast<size_t>(n) * length + static_cast<size_t>(n - 1) * sep_length;
  luaL_Buffer buffer;
  char* out = luaL_buffinitsize(L, &buffer, total);
  // (s sep) n - 1 times, then s.
  const size_t body = total - length;
  if (body > 0) {
    std::memcpy(out, s, length);
    std::memcpy(out + length, sep, sep_length);
    size_t filled = unit;
    while (filled < body) {
      size_t chunk = filled < body - filled ? filled : body - filled;
      if (chunk > kBoundedCopyChunk) chunk = kBoundedCopyChunk;
      // `filled` is a whole number of units, so the start repeats there.
      std::memcpy(out + filled, out, chunk);
      filled += chunk;
      check_run_limits(L);
    }
  }
  std::memcpy(out + body, s, length);
  luaL_pushresultsize(&buffer, total);
  return 1;
}

// table.move(a1, f, e, t [, a2])
int bounded_move(lua_State* L) {
  const lua_Integer f = luaL_checkinteger(L, 2);
  const lua_Integer e = luaL_checkinteger(L, 3);
  const lua_Integer t = luaL_checkinteger(L, 4);
  const int destination = !lua_isnoneornil(L, 5) ? 5 : 1;
  bounded_check_table(L, 1, kBoundedRead);
  bounded_check_table(L, destination, kBoundedWrite);
  if (e >= f) {
    luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3, "too many elements to move");
    const lua_Integer n = e - f + 1;
    luaL_argcheck(L, t <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
    unsigned steps = 0;
    // Forwards unless the ranges overlap with the destination after the source.
    if (t > e || t <= f || (destination != 1 && !lua_compare(L, 1, destination, LUA_OPEQ))) {
      for (lua_Integer i = 0; i < n; ++i) {
        lua_geti(L, 1, f + i);
        lua_seti(L, destination, t + i);
        bounded_tick(L, steps);
      }
    } else {
      for (lua_Integer i = n - 1; i >= 0; --i) {
        lua_geti(L, 1, f + i);
        lua_seti(L, destination, t + i);
        bounded_tick(L, steps);
      }
    }
  }
  lua_pushvalue(L, destination);
  return 1;
}

// table.insert(t, [pos,] v)
int bounded_insert(lua_State* L) {
  const lua_Integer end = luaL_intop(+, bounded_length(L, 1, kBoundedRead | kBoundedWrite), 1);
  lua_Integer pos = end;
  switch (lua_gettop(L)) {
    case 2: break;
    case 3: {
      pos = luaL_checkinteger(L, 2);
      luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u < static_cast<lua_Unsigned>(end), 2,
                    "position out of bounds");
      unsigned steps = 0;
      for (lua_Integer i = end; i > pos; --i) {
        lua_geti(L, 1, i - 1);
        lua_seti(L, 1, i);
        bounded_tick(L, steps);
      }
      break;
    }
    default: return luaL_error(L, "wrong number of arguments to 'insert'");
  }
  lua_seti(L, 1, pos);
  return 0;
}

// table.remove(t [, pos])
int bounded_remove(lua_State* L) {
  const lua_Integer size = bounded_length(L, 1, kBoundedRead | kBoundedWrite);
  lua_Integer pos = luaL_optinteger(L, 2, size);
  // The library names the table (argument 1) when the position is out of bounds.
  if (pos != size)
    luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u <= static_cast<lua_Unsigned>(size), 1,
                  "position out of bounds");
  lua_geti(L, 1, pos);
  unsigned steps = 0;
  for (; pos < size; ++pos) {
    lua_geti(L, 1, pos + 1);
    lua_seti(L, 1, pos);
    bounded_tick(L, steps);
  }
  lua_pushnil(L);
  lua_seti(L, 1, pos);
  return 1;
}

void bounded_add_element(lua_State* L, luaL_Buffer* buffer, lua_Integer i) {
  lua_geti(L, 1, i);
  if (!lua_isstring(L, -1))
    luaL_error(L, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(L, -1),
               static_cast<LUAI_UACINT>(i));
  luaL_addvalue(buffer);
}

// table.concat(list [, sep [, i [, j]]])
int bounded_concat(lua_State* L) {
  lua_Integer last = bounded_length(L, 1, kBoundedRead);
  size_t sep_length = 0;
  const char* sep = luaL_optlstring(L, 2, "", &sep_length);
  lua_Integer i = luaL_optinteger(L, 3, 1);
  last = luaL_optinteger(L, 4, last);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  unsigned steps = 0;
  for (; i < last; ++i) {
    bounded_add_element(L, &buffer, i);
    luaL_addlstring(&buffer, sep, sep_length);
    bounded_tick(L, steps);
  }
  if (i == last) bounded_add_element(L, &buffer, i);
  luaL_pushresult(&buffer);
  return 1;
}

// The order table.sort is given: the script's function (upvalue 1) or "<"
// when there is none, counted (upvalue 2) so that every so many comparisons
// the run's limits are checked. The library's sort does a bounded amount of
// work per comparison.
int bounded_sort_order(lua_State* L) {
  auto* steps = static_cast<unsigned*>(lua_touserdata(L, lua_upvalueindex(2)));
  bounded_tick(L, *steps);
  if (lua_isnil(L, lua_upvalueindex(1))) {
    lua_pushboolean(L, lua_compare(L, 1, 2, LUA_OPLT));
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

// table.sort(list [, comp]): the arguments checked here, so that their errors
// name this function; the library's sort (upvalue 1) then sorts by the
// counted order.
int bounded_sort(lua_State* L) {
  const lua_Integer n = bounded_length(L, 1, kBoundedRead | kBoundedWrite);
  if (n > 1) {
    luaL_argcheck(L, n < INT_MAX, 1, "array too big");
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    *static_cast<unsigned*>(lua_newuserdatauv(L, sizeof(unsigned), 0)) = 0;
    lua_pushcclosure(L, bounded_sort_order, 2);
    lua_call(L, 2, 0);
  }
  return 0;
}

}  // namespace

void push_bounded_calls(lua_State* L) {
  static constexpr luaL_Reg kBounded[] = {{"rep", bounded_rep},       {"move", bounded_move},
                                          {"insert", bounded_insert}, {"remove", bounded_remove},
                                          {"concat", bounded_concat}, {nullptr, nullptr}};
  luaL_newlib(L, kBounded);
  lua_getglobal(L, LUA_TABLIBNAME);
  lua_getfield(L, -1, "sort");
  lua_remove(L, -2);
  lua_pushcclosure(L, bounded_sort, 1);
  lua_setfield(L, -2, "sort");
}

void install_bounded_calls(lua_State* L) {
  push_bounded_calls(L);
  lua_getglobal(L, LUA_STRLIBNAME);
  lua_getfield(L, -2, "rep");
  lua_setfield(L, -2, "rep");
  lua_pop(L, 1);
  lua_getglobal(L, LUA_TABLIBNAME);
  for (const char* name : {"move", "insert", "remove", "concat", "sort"}) {
    lua_getfield(L, -2, name);
    lua_setfield(L, -2, name);
  }
  lua_pop(L, 2);
}

}  // namespace quillora::lua
