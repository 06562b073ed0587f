// The sandbox of the standard library: what a script may not do (end or steer
// the process, run programs, touch files outside its folders, load native
// code or bytecode, install finalizers), and the wrappers that hand caught
// errors to scripts as translated text.
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/common/text.h"
#include "core/lua/bounded_calls.h"
#include "core/lua/host_api.h"
#include "core/lua/patterns.h"

namespace quillora::lua {
namespace {

// The registry key of the io library's default input (liolib.c's IO_INPUT).
constexpr const char* kIoInputKey = "_IO_input";

void disabled_body(Call& call) {
  call.fail(bilingual(call.lang(), {"{} est désactivé dans Quillora", "{} is disabled in Quillora"}, call.name()));
}

void disabled_string_dump_body(Call& call) {
  call.fail(tr(call.lang(),
               "string.dump est désactivé dans Quillora (le bytecode Lua n'est pas accepté)",
               "string.dump is disabled in Quillora (Lua bytecode is not accepted)"));
}

void refuse_gc_body(Call& call) {
  call.fail(tr(call.lang(), "setmetatable : __gc est désactivé dans Quillora",
               "setmetatable: __gc is disabled in Quillora"));
}

// What pcall and xpcall hand to the script in place of a caught error. Once
// the run must end, it raises that error again instead.
void translate_caught_body(Call& call) {
  if (call.run().doomed) return call.fail_plain(call.run().doom);
  lua_State* L = call.L();
  ScriptError e;
  std::string text;
  if (read_host_error(L, 1, call.run(), &e)) {
    text = caught_error_text(e, call.lang());
  } else if (call.type(1) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    const std::string_view bytes(s, n);
    text = bytes == "not enough memory" ? caught_memory_message(call.lang()) : translate_error_text(string_text(bytes), call.lang());
  } else {
    lua_settop(L, 1);
    return call.returns(1);
  }
  if (!call.push_string(text)) return;
  call.returns(1);
}

// os.getenv answers the locale and time-zone variables only.
void getenv_body(Call& call) {
  std::string name;
  if (!call.text(1, name)) return;
  static constexpr const char* kAnswered[] = {"LANG", "LC_ALL", "LC_MESSAGES", "TZ"};
  const char* value = nullptr;
  for (const char* n : kAnswered)
    if (name == n) value = std::getenv(n);
  if (!value) {
    lua_pushnil(call.L());
    return call.returns(1);
  }
  if (!call.push_string(value)) return;
  call.returns(1);
}

void error_tostring_body(Call& call) {
  ScriptError e;
  if (!read_host_error(call.L(), 1, call.run(), &e)) {
    if (!call.push_string("error")) return;
    return call.returns(1);
  }
  if (!call.push_string(caught_error_text(e, call.lang()))) return;
  call.returns(1);
}

constexpr const char* kLoadWrapper = R"(local refusal, std_load, select, type, byte, translate = ...
return function(chunk, name, mode, ...)
  if type(chunk) == "string" and byte(chunk, 1) == 27 then return nil, refusal end
  local f, e
  if select("#", ...) > 0 then f, e = std_load(chunk, name, "t", ...) else f, e = std_load(chunk, name, "t") end
  if f == nil then return nil, translate(e) end
  return f
end
)";

constexpr const char* kPcallWrapper = R"(local translate, std_pcall, std_xpcall, pack, unpack = ...
local function pcall(f, ...)
  local r = pack(std_pcall(f, ...))
  if not r[1] then r[2] = translate(r[2]) end
  return unpack(r, 1, r.n)
end
local function xpcall(f, h, ...)
  local r = pack(std_xpcall(f, function(e) return h(translate(e)) end, ...))
  if not r[1] then translate(nil) end
  return unpack(r, 1, r.n)
end
return pcall, xpcall
)";

constexpr const char* kRequireWrapper = R"(local search = ...
return function(name)
  local loaded = package.loaded
  local value = loaded[name]
  if value ~= nil then return value end
  local chunk = search(name)
  value = chunk(name)
  if value == nil then value = true end
  package.loaded[name] = value
  return value
end
)";

constexpr const char* kDofileWrapper = R"(local find = ...
return function(path) return find(path)() end
)";

constexpr const char* kSetmetatableWrapper = R"(local std_setmetatable, rawget, type, refuse = ...
return function(t, mt)
  if type(mt) == "table" and rawget(mt, "__gc") ~= nil then refuse() end
  return std_setmetatable(t, mt)
end
)";

// The io functions that take a file name open it through the host: inside the
// permitted folders only, beneath the folder that holds it, never through a
// link. Without a name they work on the current files. What is written to the
// process's standard output and error counts against the output cap.
constexpr const char* kIoWrapper = R"lua(local open_file, count, io, getmetatable, type, error, format = ...
local lines, input, output, write = io.lines, io.input, io.output, io.write
local stdout, stderr = io.stdout, io.stderr
local function named(file) return type(file) == "string" or type(file) == "number" end
local function opened(fn, path, mode)
  local f, _, _, reason = open_file(fn, path, mode)
  if f then return f end
  error(format("cannot open file '%s' (%s)", path, reason), 0)
end
local function closing(f, first, ...)
  if first == nil then f:close() end
  return first, ...
end
io.open = function(path, mode)
  if mode == nil then mode = "r" end
  if not named(mode) or not (mode .. ""):match("^[rwa]%+?b*$") then
    error("bad argument #2 to 'open' (invalid mode)", 2)
  end
  local f, message, code = open_file("io.open", path, mode)
  if f then return f end
  return nil, message, code
end
io.lines = function(path, ...)
  if path == nil then return lines(path, ...) end
  local f = opened("io.lines", path, "r")
  local read = f:lines(...)
  return function() return closing(f, read()) end, nil, nil, f
end
io.input = function(file)
  if named(file) then file = opened("io.input", file, "r") end
  return input(file)
end
io.output = function(file)
  if named(file) then file = opened("io.output", file, "w") end
  return output(file)
end
io.write = function(...)
  local out = output()
  if out == stdout or out == stderr then count(...) end
  return write(...)
end
local methods = getmetatable(stdout).__index
local file_write = methods.write
methods.write = function(f, ...)
  if f == stdout or f == stderr then count(...) end
  return file_write(f, ...)
end
)lua";

// Compiles a wrapper chunk and calls it with the `nargs` values on the top.
void call_wrapper(lua_State* L, const char* source, const char* chunk_name, int nargs, int nresults) {
  if (luaL_loadbufferx(L, source, std::strlen(source), chunk_name, "t") != LUA_OK) lua_error(L);
  lua_insert(L, -(nargs + 1));
  lua_call(L, nargs, nresults);
}

void push_function(lua_State* L, RunState& run, const char* name, Body body) {
  push_host_function(L, add_host_function(L, run, name, body));
}

void set_library_function(lua_State* L, RunState& run, const char* library, const char* field,
                          const char* qualified, Body body) {
  lua_getglobal(L, library);
  push_function(L, run, qualified, body);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

}  // namespace

HostFunction* add_host_function(lua_State* L, RunState& run, const char* name, Body body) {
  if (run.functions.size() >= run.functions.capacity()) luaL_error(L, "too many host functions");
  run.functions.push_back(HostFunction{name, body, &run});
  return &run.functions.back();
}

void install_sandbox(lua_State* L, RunState& run) {
  static constexpr const char* kDisabled[][3] = {
      {"os", "exit", "os.exit"},         {"os", "execute", "os.execute"}, {"os", "remove", "os.remove"},
      {"os", "rename", "os.rename"},     {"os", "tmpname", "os.tmpname"}, {"os", "setlocale", "os.setlocale"},
      {"io", "popen", "io.popen"},       {"package", "loadlib", "package.loadlib"},
  };
  for (const auto& row : kDisabled) set_library_function(L, run, row[0], row[1], row[2], disabled_body);

  lua_getglobal(L, "package");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pushlstring(L, run.package_path.data(), run.package_path.size());
  lua_setfield(L, -2, "path");
  // Only the preload searcher stays: the others would load files (Lua ones
  // as bytecode too, and native ones) from any path a script sets.
  lua_getfield(L, -1, "searchers");
  for (lua_Integer i = luaL_len(L, -1); i >= 2; --i) {
    lua_pushnil(L);
    lua_rawseti(L, -2, i);
  }
  lua_pop(L, 2);

  push_function(L, run, "require", require_search_body);
  call_wrapper(L, kRequireWrapper, "=require", 1, 1);
  lua_setglobal(L, "require");
  push_function(L, run, "loadfile", loadfile_body);
  lua_setglobal(L, "loadfile");
  push_function(L, run, "dofile", dofile_load_body);
  call_wrapper(L, kDofileWrapper, "=dofile", 1, 1);
  lua_setglobal(L, "dofile");

  set_library_function(L, run, "string", "dump", "string.dump", disabled_string_dump_body);
  // The pattern functions match in the host, where the run's limits reach.
  lua_getglobal(L, "string");
  push_pattern_functions(L);
  for (const char* name : {"find", "match", "gmatch", "gsub"}) {
    lua_getfield(L, -1, name);
    lua_setfield(L, -3, name);
  }
  lua_pop(L, 2);
  // So do the functions whose loops a script's arguments can make endless.
  install_bounded_calls(L);

  lua_pushstring(L, tr(run.lang, "load : Quillora n'accepte que du texte Lua, pas du bytecode",
                       "load: Quillora only accepts Lua source text, not bytecode"));
  lua_getglobal(L, "load");
  lua_getglobal(L, "select");
  lua_getglobal(L, "type");
  lua_getglobal(L, "string");
  lua_getfield(L, -1, "byte");
  lua_remove(L, -2);
  // The reader's message of a chunk that does not load is worded as a caught error is.
  push_function(L, run, "load", translate_caught_body);
  call_wrapper(L, kLoadWrapper, "=load", 6, 1);
  lua_setglobal(L, "load");
  lua_pushnil(L);
  lua_setglobal(L, "loadstring");

  push_function(L, run, "pcall", translate_caught_body);
  lua_getglobal(L, "pcall");
  lua_getglobal(L, "xpcall");
  lua_getglobal(L, "table");
  lua_getfield(L, -1, "pack");
  lua_getfield(L, -2, "unpack");
  lua_remove(L, -3);
  call_wrapper(L, kPcallWrapper, "=pcall", 5, 2);
  lua_setglobal(L, "xpcall");
  lua_setglobal(L, "pcall");

  lua_getglobal(L, "setmetatable");
  lua_getglobal(L, "rawget");
  lua_getglobal(L, "type");
  push_function(L, run, "setmetatable", refuse_gc_body);
  call_wrapper(L, kSetmetatableWrapper, "=setmetatable", 4, 1);
  lua_setglobal(L, "setmetatable");

  push_function(L, run, "io.open", open_file_body);
  push_function(L, run, "io.write", count_output_body);
  lua_getglobal(L, "io");
  lua_getglobal(L, "getmetatable");
  lua_getglobal(L, "type");
  lua_getglobal(L, "error");
  lua_getglobal(L, "string");
  lua_getfield(L, -1, "format");
  lua_remove(L, -2);
  call_wrapper(L, kIoWrapper, "=io", 7, 0);
  set_library_function(L, run, "package", "searchpath", "package.searchpath", searchpath_body);
  set_library_function(L, run, "io", "tmpfile", "io.tmpfile", tmpfile_body);
  set_library_function(L, run, "os", "getenv", "os.getenv", getenv_body);

  // Host error objects say their message through tostring.
  lua_rawgeti(L, LUA_REGISTRYINDEX, run.error_metatable_ref);
  push_function(L, run, "tostring", error_tostring_body);
  lua_setfield(L, -2, "__tostring");
  lua_pop(L, 1);

  // Standard input is closed for scripts: a read from it would block the run
  // where neither Stop nor the time limit reaches. The closed handle takes the
  // place of io.stdin and of the default input.
  auto* closed = static_cast<luaL_Stream*>(lua_newuserdatauv(L, sizeof(luaL_Stream), 0));
  closed->f = nullptr;
  closed->closef = nullptr;  // what the io library reads as a closed file
  luaL_setmetatable(L, LUA_FILEHANDLE);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kIoInputKey);
  lua_getglobal(L, "io");
  lua_insert(L, -2);
  lua_setfield(L, -2, "stdin");
  lua_pop(L, 1);

  // The metatables of the host's objects (files, errors) are out of the
  // script's reach: replacing their __gc would install a finalizer that runs
  // script code after the run, and their other fields steer the host's code.
  luaL_getmetatable(L, LUA_FILEHANDLE);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
  lua_rawgeti(L, LUA_REGISTRYINDEX, run.error_metatable_ref);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
}

}  // namespace quillora::lua
