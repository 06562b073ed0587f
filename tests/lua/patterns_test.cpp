// The host's pattern functions: the interpreter's own results and messages
// (compared with the string library itself), and a match that runs long ends
// at the time limit and at Stop.
#include <gtest/gtest.h>

#include "core/lua/patterns.h"
#include "lua_support.h"

namespace quillora::lua {
namespace {

// Every call is made the same way on both sides, so that the argument errors
// name the function alike; results and error messages must be equal.
constexpr const char* kCompare = R"lua(
local function show(...)
  local out = {}
  for i = 1, select('#', ...) do local v = select(i, ...) out[i] = type(v) .. ':' .. tostring(v) end
  return table.concat(out, ',')
end
local function gathered(S, s, p, init)
  local out = {}
  for a, b, c in S.gmatch(s, p, init) do out[#out + 1] = show(a, b, c) end
  return table.concat(out, ';')
end
local replacements = {
  function(a, b) return b and (a .. '|' .. tostring(b)) or ('<' .. a .. '>') end,
  function() return false end,
  function() return {} end,
  {a = 'A', b = 1.5, ab = false}, '[%0%1]', '%%', '%2', '%x', 'x%', 7,
}
local function call(S, c)
  if c.f == 'gmatch' then return gathered(S, c[1], c[2], c[3]) end
  if c.f == 'gsub' then return S.gsub(c[1], c[2], replacements[c.r], c.n) end
  if c.f == 'find' then return S.find(c[1], c[2], c[3], c[4]) end
  return S.match(c[1], c[2], c[3])
end
local cases = {
  {f='find', 'hello world', 'o w'}, {f='find', 'hello', 'l+'}, {f='find', 'hello', 'l', -2},
  {f='find', 'hello', '', 10}, {f='find', 'hello', '', 6}, {f='find', 'a.b', '.', 1, true},
  {f='find', 'a+b', '+', 1, true}, {f='find', 'a\0b', '\0b'}, {f='find', 'a\0b', '%z'},
  {f='find', 'THE (quick) fox', '%((%a+)%)'}, {f='find', 'abc', '()b()'}, {f='find', 'aaa', 'a-$'},
  {f='find', 'x = 10', '^(%w+)%s*=%s*(%d+)$'}, {f='find', 'f(a(b)c)d', '%b()'}, {f='find', 'the cat', '%f[%w]%w+', 2},
  {f='find', 'abab', '(ab)%1'}, {f='find', 'abc', '[%a-]'}, {f='find', 'a]b', '[]]'}, {f='find', 'a-b', '[a%-]+'},
  {f='find', 'x', '%'}, {f='find', 'x', '[a'}, {f='find', 'x', '[a%'}, {f='find', 'x', '%b'}, {f='find', 'x', '%f'},
  {f='find', 'x', '(x'}, {f='find', 'x', 'x)'}, {f='find', 'x', '%1'}, {f='find', 'xx', '(x)%2'}, {f='find', 'x', '%0'},
  {f='find', 'x', string.rep('(', 33) .. 'x' .. string.rep(')', 33)}, {f='find', string.rep('a', 300), string.rep('a?', 250)},
  {f='find', nil, 'x'}, {f='find', 'x', {}}, {f='find', 'x', 'x', 'y'}, {f='find', 12345, 3}, {f='find', 'abc', 'b', -100},
  {f='match', 'key = value', '(%w+) = (%w+)'}, {f='match', '  trim  ', '^%s*(.-)%s*$'}, {f='match', 'abc', '()'},
  {f='match', 'abc', 'b', 3}, {f='match', 'abc', '^b', 2}, {f='match', 'ab$', 'b$'}, {f='match', 'a$b', '$b'},
  {f='match', 'ÀÉ', '[\128-\255]+'}, {f='match', '2024-01-05', '(%d+)-(%d+)-(%d+)'}, {f='match', 'a.b', '%.'},
  {f='match', 'x', '[%w_]'}, {f='match', 'UPPER lower', '%u+ %l+'}, {f='match', '\t\n x', '%S'}, {f='match', 'ff', '%x+'},
  {f='match', '!?', '%p+'}, {f='match', 'a\1b', '%c'}, {f='match', 'ab', '%g+'}, {f='match', 'a1_', '%W'},
  {f='gmatch', 'one two  three', '%a+'}, {f='gmatch', 'k=v, a=b', '(%w+)=(%w+)'}, {f='gmatch', 'abc', ''},
  {f='gmatch', 'abc', '.-'}, {f='gmatch', 'a^b', '^.'}, {f='gmatch', 'abcd', '.', 3}, {f='gmatch', 'abcd', '.', 10},
  {f='gmatch', 'abcd', '()', -2}, {f='gmatch', 'aXbX', 'X*'}, {f='gmatch', 'x', '(('},
  {f='gsub', 'hello world', '(o)', r=1}, {f='gsub', 'hello world', 'o', r=2}, {f='gsub', 'hello', 'l', r=3},
  {f='gsub', 'a b ab', '%w+', r=4}, {f='gsub', 'abc', '(b)', r=5}, {f='gsub', 'abc', 'b', r=5}, {f='gsub', 'a%b', '%%', r=6},
  {f='gsub', 'abc', '(a)', r=7}, {f='gsub', 'abc', 'a', r=8}, {f='gsub', 'abc', 'a', r=9}, {f='gsub', 'abc', 'a', r=10},
  {f='gsub', 'abc', '', r=10}, {f='gsub', 'abc', '.', r=10, n=2}, {f='gsub', 'abc', '^.', r=10}, {f='gsub', 'abc', 'x*', r=5},
  {f='gsub', 'abc', '()b', r=1}, {f='gsub', 'abc', 'b', r=10, n=-1}, {f='gsub', 'abc', 'b'}, {f='gsub', 'aaa', 'a', r=5, n=0},
}
local mismatches = {}
local function compare(label, c)
  local a = show(pcall(call, string, c))
  local b = show(pcall(call, ours, c))
  if a ~= b then mismatches[#mismatches + 1] = label .. ': ' .. a .. ' ~= ' .. b end
end
for i, c in ipairs(cases) do compare('case ' .. i, c) end
-- Random patterns over random texts.
math.randomseed(20240513)
local items = {'a', 'b', '.', '%a', '%d', '%s', '[ab]', '[^a]', '[a-c]', '%%', '(', ')', '()', '%1', '^', '$',
               '*', '+', '-', '?', '%b()', '%f[%a]', '%', '[', ']', '1', ' '}
local letters = {'a', 'b', 'c', '(', ')', '1', ' ', '%'}
for i = 1, 4000 do
  local p, s = {}, {}
  for j = 1, math.random(1, 6) do p[j] = items[math.random(#items)] end
  for j = 1, math.random(0, 10) do s[j] = letters[math.random(#letters)] end
  p, s = table.concat(p), table.concat(s)
  local f = ({'find', 'match', 'gmatch', 'gsub'})[i % 4 + 1]
  compare(string.format('%s(%q, %q)', f, s, p), {f = f, s, p, math.random(-3, 4), r = i % 10 + 1})
end
if #mismatches == 0 then return 'same' end
return table.concat(mismatches, '\n')
)lua";

// Each call runs under pcall, once on `string` and once on `ours`, and `show` flattens what comes
// back into types and values: find('hello', 'l+') gives "boolean:true,number:3,number:4" on both
// sides, and an error gives false with its message. The random part joins 1 to 6 pattern pieces,
// so many patterns are malformed and the error paths are compared too. Its fixed seed repeats the
// same cases at every run with the same interpreter. The index picks the function (i % 4) and the
// gsub replacement (i % 10). The script returns "same" or the list of differences, which the
// failed comparison then prints.
TEST(Patterns, GiveTheInterpretersOwnResultsAndMessages) { EXPECT_EQ(run_beside_the_library(push_pattern_functions, kCompare), "same"); }

// A match that backtracks for hours ends at the time limit and at Stop, in
// each pattern function; a long match that ends in time gives its result.
TEST(Patterns, ALongMatchEndsAtTheLimitAndAtStop) {
  // The subject is 200,000 letters "a" without a "b", so each pattern tries a huge number of ways
  // to share out the letters before it can fail. The whole match happens inside one library call,
  // where no Lua instruction runs, so an instruction hook alone would not get control: the matcher
  // itself has to look at the limit and at the stop flag. The last script wraps find in pcall and
  // then loops forever, so catching the interruption must not keep the script alive.
  const char* scripts[] = {
      R"(string.find(("a"):rep(2e5), ".-.-.-.-.-b"))",
      R"(local s = ("a"):rep(2e5) s:match("(.*)(.*)(.*)(.*)b"))",
      R"(for x in string.gmatch(("a"):rep(2e5), "a*a*a*a*b") do end)",
      R"(string.gsub(("a"):rep(2e5), ".-.-.-.-b", "x"))",
      R"(pcall(string.find, ("a"):rep(2e5), ".-.-.-.-.-b") while true do end)",
  };
  // Two runs per script, one cut at 0.3 s and one stopped after 0.2 s, so the five scripts take at
  // least 2.5 s together. The second run keeps the default limit of 120 s, which leaves Stop to
  // come first.
  for (const char* script : scripts) expect_it_ends_at_the_limit_and_at_stop(script);
  // The counterpart: checks made during a match must not change its result. From position 1 the
  // first ".-" stays empty, the second grows over the 3,000 letters, and "b" matches at 3001.
  auto r = run_script(R"(print(string.find(("a"):rep(3000) .. "b", ".-.-b")))");
  ASSERT_TRUE(r.ok()) << r.message;
  // The match covers the whole subject, from 1 to 3001; print puts a tab between the two positions
  // and a line break at the end.
  EXPECT_EQ(r.output, "1\t3001\n");
}

}  // namespace
}  // namespace quillora::lua
