#pragma once
// The string library's pattern functions (find, match, gmatch, gsub) for
// scripts. They give the interpreter's own results and messages, but one
// call can take very long (a pattern with many "-" or "*" over a long text
// backtracks without end), and time spent inside a C function escapes the
// watchdog's hook. So the matching loop is the host's: it checks the run's
// time limit and Stop as it goes and ends the call with the watchdog's error.
#include <lua.hpp>

namespace quillora::lua {

// Pushes a table holding find, match, gmatch and gsub. They read the run of
// the interpreter (its extra space) for their checks.
void push_pattern_functions(lua_State* L);

}  // namespace quillora::lua
