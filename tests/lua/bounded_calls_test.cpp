// The library functions a script's arguments can make endless inside one C
// call: the interpreter's own results and messages (compared with the
// library itself), and each attack ends at the time limit and at Stop.
#include <gtest/gtest.h>

#include "core/lua/bounded_calls.h"
#include "lua_support.h"

namespace quillora::lua {
namespace {

// Each case runs on fresh tables on both sides, called as a field so that
// the argument errors name the function alike; the results, the tables
// afterwards and the error messages must be equal.
constexpr const char* kCompareBounded = R"lua(
local function show(v)
  if type(v) ~= 'table' then return type(v) .. ':' .. tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  local out = {}
  for _, k in ipairs(keys) do out[#out + 1] = tostring(k) .. '=' .. tostring(v[k]) end
  return '{' .. table.concat(out, ',') .. '}'
end
local function shown(...)
  local out = {}
  for i = 1, select('#', ...) do out[i] = show((select(i, ...))) end
  return table.concat(out, ';')
end
local function proxy(t)  -- a userdata-like value: not a table, with the metamethods
  return setmetatable({}, {__index = t, __newindex = t, __len = function() return #t end})
end
local cases = {
  function(F) return F.rep('ab', 3) end, function(F) return F.rep('ab', 3, ', ') end,
  function(F) return F.rep('x', 0) end, function(F) return F.rep('x', -5, 'y') end, function(F) return F.rep('', 5, '-') end,
  function(F) return F.rep('abc', 1) end, function(F) return F.rep('', 1 << 20) end, function(F) return F.rep(12, 2) end,
  function(F) return F.rep('ab', 1 << 30) end, function(F) return F.rep('a', 3, 7) end, function(F) return F.rep('a') end,
  function(F) return F.rep({}, 2) end, function(F) return F.rep('a', 2.5) end, function(F) return F.rep('a', '3') end,
  function(F) return F.rep('\0z', 1000, '\0') end, function(F) return #F.rep('abcdefg', 2000000, '|') end,
  function(F) local t = {1, 2, 3, 4, 5} return F.move(t, 2, 4, 1), t end,
  function(F) local t = {1, 2, 3, 4, 5} return F.move(t, 1, 3, 3), t end,
  function(F) local t = {1, 2, 3} return F.move(t, 1, 3, 1, {}), t end,
  function(F) return F.move({1, 2}, 3, 1, 1) end, function(F) return F.move({}, -5, math.maxinteger, 1) end,
  function(F) return F.move({1}, 1, 2, math.maxinteger) end, function(F) return F.move(1, 1, 1, 1) end,
  function(F) return F.move({}, 1, 1, 1, 'x') end, function(F) return F.move({}, 'a', 1, 1) end,
  function(F) local t = {1, 2, 3} return F.move(proxy(t), 1, 3, 2), t end,
  function(F) local t = {1, 2, 3} F.insert(t, 'x') return t end,
  function(F) local t = {1, 2, 3} F.insert(t, 1, 'x') return t end,
  function(F) local t = {1, 2, 3} F.insert(t, 4, 'x') return t end,
  function(F) return F.insert({1, 2, 3}, 5, 'x') end, function(F) return F.insert({1, 2, 3}, 0, 'x') end,
  function(F) return F.insert({}, 1, 2, 3) end, function(F) return F.insert({}) end, function(F) return F.insert(nil, 1) end,
  function(F) local t = {1, 2, 3} F.insert(proxy(t), 2, 'p') return t end,
  function(F) local t = {1, 2, 3} return F.remove(t), t end, function(F) local t = {1, 2, 3} return F.remove(t, 1), t end,
  function(F) local t = {} return F.remove(t), t end, function(F) local t = {1} return F.remove(t, 2), t end,
  function(F) return F.remove({1, 2}, 4) end, function(F) return F.remove({}, 0) end, function(F) return F.remove('x') end,
  function(F) local t = {1, 2, 3} return F.remove(proxy(t), 1), t end,
  function(F) return F.concat({1, 'a', 2.5}) end, function(F) return F.concat({1, 2, 3}, ', ', 2) end,
  function(F) return F.concat({1, 2, 3}, '', 2, 3) end, function(F) return F.concat({1, 2}, '-', 3, 2) end,
  function(F) return F.concat({1, {}, 3}) end, function(F) return F.concat({}, '', 1, 3) end,
  function(F) return F.concat({true}) end, function(F) return F.concat({1}, {}) end, function(F) return F.concat(proxy({'p', 'q'}), '+') end,
  function(F) local t = {5, 2, 8, 1, 9, 3} F.sort(t) return t end,
  function(F) local t = {5, 2, 8, 1, 9, 3} F.sort(t, function(a, b) return a > b end) return t end,
  function(F) local t = {'b', 'a', 'c'} F.sort(t, nil) return t end, function(F) return F.sort({3, 1}, 5) end,
  function(F) return F.sort({1}, 5) end, function(F) return F.sort({3, 'a', 1}) end, function(F) return F.sort({{}, {}}) end,
  function(F) return F.sort('x') end, function(F) local t = {3, 1, 2} F.sort(proxy(t)) return t end,
  function(F) return F.sort({3, 2, 1}, function() error('mine') end) end,
  function(F) return F.sort(setmetatable({}, {__len = function() return math.maxinteger end})) end,
  function(F) local t = {} for i = 1, 300 do t[i] = (i * 7919) % 1000 end F.sort(t) return F.concat(t, ',') end,
}
local mismatches = {}
for i, case in ipairs(cases) do
  local a = shown(pcall(case, {rep = string.rep, move = table.move, insert = table.insert, remove = table.remove,
                              concat = table.concat, sort = table.sort}))
  local b = shown(pcall(case, ours))
  if a ~= b then mismatches[#mismatches + 1] = 'case ' .. i .. ': ' .. a .. ' ~= ' .. b end
end
if #mismatches == 0 then return 'same' end
return table.concat(mismatches, '\n')
)lua";

// The script calls each case twice under pcall, first with the library's functions and then with
// `ours`, and turns the outcome into text. F.rep('ab', 3) reads "boolean:true;string:ababab" on
// both sides. Because pcall's first result is part of that text, a call that fails on one side and
// succeeds on the other also counts as a mismatch.
TEST(BoundedCalls, GiveTheInterpretersOwnResultsAndMessages) {
  // The script returns "same" only when its list of mismatches stays empty. Otherwise it returns
  // one line per differing case, with the case's position counted from 1 and both texts, so a
  // failed comparison prints what to look for.
  EXPECT_EQ(run_beside_the_library(push_bounded_calls, kCompareBounded), "same");
}

// Calls whose loops ran for years inside C: an empty text repeated is made
// at once; each of the others ends at the time limit and at Stop, caught or
// not.
TEST(BoundedCalls, EndlessCallsEndAtTheLimitAndAtStop) {
  // An empty text repeated 2^62 times is still empty, with or without an empty separator, so the
  // length must be found without counting the rounds. The short limit of 0.3 s turns any loop over
  // the count into a failed run.
  auto made = run_script(R"(print(#string.rep("", 1 << 62), #string.rep("", math.maxinteger, "")))", "en", {}, {},
                         {0, 300'000'000});
  // The message is printed on failure because it tells a time limit from an ordinary Lua error.
  ASSERT_TRUE(made.ok()) << made.message;
  EXPECT_EQ(made.output, "0\t0\n");
  // Each call passes the library's argument checks, so the loop itself is reached. The move has
  // 2^62 elements to copy, and __len makes the empty tables look that long to insert and remove.
  // With __index = rawlen each missing element reads as 0, which concat and sort accept. The sort
  // length, 2^31 - 2, is just below the library's bound for an array too big, and __newindex =
  // rawequal takes each store without keeping it. In the last script pcall may catch the first
  // error, so the endless loop after it must end too.
  const char* scripts[] = {
      R"(table.move({}, 1, 1 << 62, 2))",
      R"(table.insert(setmetatable({}, {__len = function() return 1 << 62 end}), 1, 'x'))",
      R"(table.remove(setmetatable({}, {__len = function() return 1 << 62 end}), 1))",
      R"(table.concat(setmetatable({}, {__index = rawlen}), "", 1, 1 << 62))",
      R"(table.sort(setmetatable({}, {__len = function() return (1 << 31) - 2 end, __index = rawlen,
                                      __newindex = rawequal})))",
      R"(pcall(table.move, {}, 1, 1 << 62, 2) while true do end)",
  };
  // The helper gets the bare script, so each one has to run into the limit and the Stop by itself;
  // none of them prints or returns anything to compare.
  for (const char* script : scripts) expect_it_ends_at_the_limit_and_at_stop(script);
  // Large but finite work must still complete under the default limit. The count 3e6 is a float
  // with a whole value, which rep accepts. The move shifts elements 1 to 3 onto 2 to 4 of the same
  // table, so it must copy from the top down: copying upwards would overwrite 2 and 3 before they
  // are read and give 1 1 1 1.
  auto r = run_script("print(#string.rep('ab', 3e6, ','), table.concat(table.move({1, 2, 3}, 1, 3, 2), ' '))");
  ASSERT_TRUE(r.ok()) << r.message;
  // Three million times two letters plus 2,999,999 commas make 8,999,999 characters. The move
  // returns its destination table, whose first element is left as it was, hence 1 1 2 3.
  EXPECT_EQ(r.output, "8999999\t1 1 2 3\n");
}

}  // namespace
}  // namespace quillora::lua
