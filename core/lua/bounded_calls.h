#pragma once
// The library functions whose work a script's arguments alone can make
// endless inside one call: string.rep of an empty text a huge number of times,
// table.move, table.insert, table.remove and table.concat over huge ranges (a
// __len or __index answering from C), table.sort of a huge array compared in
// C. Time spent inside a C function escapes the watchdog's hook, so these
// versions check the run's time limit and Stop as they go, as the pattern
// functions do, and end the call with the watchdog's error. They give the
// library's own results and messages.
//
// The others are bounded already: by the interpreter's stack (table.unpack,
// string.byte, utf8.codepoint, string.char, utf8.char, select), by the length
// of a text given (string.format, whose widths have two digits at most,
// string.pack, os.date) or by the memory limit.
#include <lua.hpp>

namespace quillora::lua {

// Puts the bounded versions in place of the string and table library's own.
// They read the run of the interpreter (its extra space) for their checks.
void install_bounded_calls(lua_State* L);

// Pushes a table holding rep, move, insert, remove, concat and sort, as
// install_bounded_calls puts them in place, for comparing them with the
// library's own. The library must be open (sort calls the library's own).
void push_bounded_calls(lua_State* L);

}  // namespace quillora::lua
