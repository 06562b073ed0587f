// Against Debian's lua5.4 and Python: the standard library behaves as the
// reference interpreter, the French table rows translate the interpreter's
// real messages, and printed numbers match Python's decimal texts.
#include <cinttypes>
#include <cstring>
#include <random>
#include <regex>

#include <gtest/gtest.h>

#include "lua_support.h"
#include "platform/process.h"
#include "python_oracle.h"

namespace quillora::lua {
namespace {

// Runs the chunk in a fresh process of the installed interpreter, so what one chunk changes, such
// as the string metatable, cannot reach the next. An empty result means that the interpreter was
// not found or the process gave no outcome. A chunk that ends in a Lua error still has an outcome,
// with its message in err, and callers that need success must ask for it.
std::optional<ProcessOutcome> reference_lua(const std::string& chunk) {
  if (!find_program("lua5.4")) return std::nullopt;
  auto r = run_process({.program = "lua5.4", .args = {"-e", chunk}, .time_limit = std::chrono::seconds(20)});
  if (!r) return std::nullopt;
  return *r;
}

// Integral floats print as 2.0 in lua5.4 and as 2 here.
std::string normalise_floats(const std::string& text) {
  // The lookahead keeps real decimals whole: "1024.0" becomes "1024", while "3.05" stays because a
  // digit follows its zero. The expression is static so that it is built once for all the
  // snippets.
  static const std::regex integral_float(R"((-?\d+)\.0(?![0-9]))");
  return std::regex_replace(text, integral_float, "$1");
}

// Compares only what is printed, so the snippets send errors through pcall or coroutine.resume and
// print the result. They avoid what differs between two processes: a table is compared with == and
// never printed, since its text holds an address, and error('x', 0) leaves out the chunk's name
// and line.
TEST(LuaOracle, LibrarySnippetsPrintWhatTheReferencePrints) {
  // Skipping has to come first: without the interpreter reference_lua returns nothing, and the
  // assertion in the loop would report a failure.
  if (!find_program("lua5.4")) GTEST_SKIP() << "lua5.4 is not installed";
  // The os.time snippet prints a difference, 12 hours or 43200 seconds, because the two times
  // themselves depend on the time zone.
  const char* snippets[] = {
      "print(string.format('%5.2f|%d|%s|%q', 3.14159, 42, 'x', 'a\\nb'))",
      "print(('hello world'):gsub('o', '0'))",
      "print(string.find('abc', 'b', 1, true), ('x'):rep(3, ','), ('%d'):format(7))",
      "local t = {5, 2, 8, 1} table.sort(t) print(table.concat(t, ' '), #t, select('#', table.unpack(t)))",
      "print(math.floor(3.7), math.ceil(-3.2), 7 // 2, 7 % 3, 2^10, math.maxinteger, math.tointeger(3.0))",
      "print(utf8.char(233, 8364), utf8.len('é€'), #utf8.char(233))",
      "local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end) "
      "print(coroutine.resume(co, 1)) print(coroutine.resume(co, 5)) print(coroutine.status(co))",
      "print(string.pack('>I2', 258):byte(1, -1))",
      "print(os.time({year = 2020, month = 1, day = 1, hour = 12}) - os.time({year = 2020, month = 1, day = 1, hour = 0}))",
      "print(tostring(nil), tostring(true), tonumber('0x10'), tonumber('  12  '), tonumber('z', 36))",
      "print(math.type(1), math.type(1.0), math.type('1'), 1 == 1.0, 3 / 2)",
      "print(string.byte('A'), string.char(72, 105), ('abc'):upper(), ('ABC'):lower(), ('abc'):reverse())",
      "print(next({}), type(next), rawequal('a', 'a'), rawlen({1, 2}), select(-1, 1, 2, 3))",
      "print(pcall(error))",
      "print(string.format('%g %g %g', 1e15, 0.1, 100))",
      // The host's own resume, wrap and close (they track the executing threads).
      "local co = coroutine.create(function() return 1 end) print(coroutine.resume(co)) print(coroutine.resume(co))",
      "print(pcall(coroutine.resume, 1)) print(pcall(coroutine.wrap, 1)) print(pcall(coroutine.close, 1))",
      // Resumes refused: a coroutine that failed, the running one, a normal one, a finished wrap.
      "local co = coroutine.create(function() error('x', 0) end) coroutine.resume(co) print(coroutine.resume(co, 1))",
      "print(coroutine.resume(coroutine.running())) "
      "local co co = coroutine.create(function() return coroutine.resume(co) end) print(coroutine.resume(co))",
      "local outer outer = coroutine.create(function() "
      "return coroutine.resume(coroutine.create(function() return coroutine.resume(outer) end)) end) "
      "print(coroutine.resume(outer))",
      "local f = coroutine.wrap(function() end) f() print(pcall(f))",
      "local co = coroutine.wrap(function(...) local a, b = coroutine.yield(...) return a + b end) "
      "print(co(1, 2, 3)) print(co(4, 5)) print(pcall(co))",
      "local e = {} local ok, r = pcall(coroutine.wrap(function() error(e) end)) print(ok, r == e)",
      "print(coroutine.resume(coroutine.create(function() error('x', 0) end)))",
      "print(coroutine.resume(coroutine.create(function() return pcall(coroutine.yield, 7) end)))",
      "local co = coroutine.create(function() coroutine.yield() end) coroutine.resume(co) "
      "print(coroutine.close(co), coroutine.status(co)) print(pcall(coroutine.close, coroutine.running()))",
      "local co = coroutine.create(function() local x <close> = setmetatable({}, {__close = function() error('c', 0) end}) "
      "coroutine.yield() end) coroutine.resume(co) print(coroutine.close(co))",
      "local co = coroutine.wrap(function() local x <close> = setmetatable({}, {__close = function() print('closed') end}) "
      "error('w', 0) end) print(pcall(co))",
  };
  for (const char* s : snippets) {
    auto reference = reference_lua(s);
    // The reference must also exit cleanly. A snippet that stopped halfway would leave partial
    // output, and comparing that would prove little.
    ASSERT_TRUE(reference && reference->succeeded()) << s;
    auto ours = run_script(s);
    ASSERT_TRUE(ours.ok()) << s << "\n" << ours.message;
    // Both sides are normalised, so 2^10 compares as 1024 whether it was printed as 1024.0 or
    // 1024. The price is that this test cannot see a difference in how whole floats are printed.
    EXPECT_EQ(normalise_floats(ours.output), normalise_floats(reference->out)) << s;
  }
}

// Each row is checked three ways: the English text must occur in the reference interpreter's
// error, in the English run and, translated, in the French run. The first check ties the table to
// wording the interpreter really produces, so a message that changes there shows up here.
TEST(LuaOracle, FrenchRowsTranslateRealInterpreterMessages) {
  if (!find_program("lua5.4")) GTEST_SKIP() << "lua5.4 is not installed";
  // Some chunks need preparation to reach the wanted message. Strings carry an __add and an
  // __index through their metatable, so these are removed before the arithmetic and indexing rows;
  // otherwise s.y would simply give nil. The stack overflow row returns 1 + f() because a plain
  // return f() is a tail call, which uses no stack and would never end.
  struct Row {
    const char* chunk;
    const char* english;
    const char* french;
  } rows[] = {
      {"local x; x()", "attempt to call a nil value (local 'x')", "appel d'une valeur nil (fonction inconnue ?) (locale « x »)"},
      {"local t; t.x = 1", "attempt to index a nil value (local 't')",
       "indexation d'une valeur nil (variable ou champ absent ?) (locale « t »)"},
      {"local a; return a + 1", "attempt to perform arithmetic on a nil value (local 'a')",
       "calcul sur une valeur nil (locale « a »)"},
      {"getmetatable('').__add = nil; local s = 'a'; return s + 1", "attempt to perform arithmetic on a string value (local 's')",
       "calcul sur une chaîne (locale « s »)"},
      {"local t = {}; return t + 1", "attempt to perform arithmetic on a table value (local 't')",
       "calcul sur une table (locale « t »)"},
      {"local a; return 'x' .. a", "attempt to concatenate a nil value (local 'a')",
       "concaténation d'une valeur nil (locale « a »)"},
      {"local t = {}; return 'x' .. t", "attempt to concatenate a table value (local 't')",
       "concaténation d'une table (locale « t »)"},
      {"local b = true; return 'x' .. b", "attempt to concatenate a boolean value (local 'b')",
       "concaténation d'un booléen (locale « b »)"},
      {"return 1 < nil", "attempt to compare number with nil", "comparaison impossible : un nombre avec nil"},
      {"return {} < 1", "attempt to compare table with number", "comparaison impossible : une table avec un nombre"},
      {"return 1 < 'x'", "attempt to compare number with string", "comparaison impossible : un nombre avec une chaîne"},
      {"return 1 < {}", "attempt to compare number with table", "comparaison impossible : un nombre avec une table"},
      {"local t = {}; t()", "attempt to call a table value (local 't')", "appel d'une table (locale « t »)"},
      {"local s = 'x'; s()", "attempt to call a string value (local 's')", "appel d'une chaîne (locale « s »)"},
      {"local n = 1; n()", "attempt to call a number value (local 'n')", "appel d'un nombre (locale « n »)"},
      {"local n = 1; return n.x", "attempt to index a number value (local 'n')", "indexation d'un nombre (locale « n »)"},
      {"getmetatable('').__index = nil; local s = 'x'; return s.y", "attempt to index a string value (local 's')",
       "indexation d'une chaîne (locale « s »)"},
      {"local b = true; return b.x", "attempt to index a boolean value (local 'b')",
       "indexation d'un booléen (locale « b »)"},
      {"string.rep()", "bad argument #1 to 'rep' (string expected, got no value)",
       "mauvais argument n° 1 de « rep » (chaîne attendue, reçu aucune valeur)"},
      {"math.floor('x')", "bad argument #1 to 'floor' (number expected, got string)",
       "mauvais argument n° 1 de « floor » (nombre attendu, reçu une chaîne)"},
      {"table.insert(1, 2)", "bad argument #1 to 'insert' (table expected, got number)",
       "mauvais argument n° 1 de « insert » (table attendue, reçu un nombre)"},
      {"table.insert({}, 1, 2, 3)", "wrong number of arguments to 'insert'", "mauvais nombre d'arguments pour « insert »"},
      {"table.insert({}, 5, 1)", "bad argument #2 to 'insert' (position out of bounds)",
       "mauvais argument n° 2 de « insert » (position hors limites)"},
      {"return {} < {}", "attempt to compare two table values",
       "comparaison impossible entre deux valeurs de type table"},
      {"local f = function() end; return f.x", "attempt to index a function value (local 'f')",
       "indexation d'une fonction (locale « f »)"},
      {"return 1.5 | 0", "number has no integer representation", "le nombre n'est pas un entier"},
      {"local function f() return 1 + f() end f()", "stack overflow", "pile d'appels saturée (récursion sans fin ?)"},
      {"undefined_function()", "attempt to call a nil value (global 'undefined_function')",
       "appel d'une valeur nil (fonction inconnue ?) (globale « undefined_function »)"},
      {"local t = {} t.a.b = 1", "attempt to index a nil value (field 'a')",
       "indexation d'une valeur nil (variable ou champ absent ?) (champ « a »)"},
      {"local t = {} t:m()", "attempt to call a nil value (method 'm')",
       "appel d'une valeur nil (fonction inconnue ?) (méthode « m »)"},
  };
  for (const auto& row : rows) {
    auto reference = reference_lua(row.chunk);
    // Only the presence of an outcome is required here, not success, since these chunks are meant
    // to fail.
    ASSERT_TRUE(reference) << row.chunk;
    // A search rather than an equality, because the interpreter puts its own name and the position
    // before the message and a traceback after it.
    EXPECT_NE(reference->err.find(row.english), std::string::npos) << row.chunk << "\n" << reference->err;
    auto english = run_script(row.chunk, "en");
    EXPECT_NE(english.message.find(row.english), std::string::npos) << row.chunk << "\n" << english.message;
    // The chunk runs again from the start, with only the language changed, so the French text is
    // checked for the same error as the English one.
    auto french = run_script(row.chunk, "fr");
    EXPECT_NE(french.message.find(row.french), std::string::npos) << row.chunk << "\n" << french.message;
  }
}

// Builds 500 doubles, prints them through a script and through Python, and compares the two
// outputs whole. Python applies the printing rule independently: whole numbers without a decimal
// part, others in plain decimal notation.
TEST(LuaOracle, PrintedNumbersMatchPythonDecimalTexts) {
  auto python = python_with("decimal");
  if (!python) GTEST_SKIP() << "python3 is not installed";
  // The fixed seed gives the same numbers on every run, so a failure can be repeated.
  std::mt19937_64 random(20261215);
  std::vector<double> values;
  // The size of the list drives the loop, so a rejected value is replaced by a new draw and the
  // count still reaches 500.
  while (values.size() < 500) {
    double v;
    const std::uint64_t bits = random();
    // Copying the random bits can give any double, including infinities and NaN, which are dropped
    // further down.
    std::memcpy(&v, &bits, sizeof v);
    // Spread the exponents over what fonts and scripts meet, keep the mantissa random.
    const int exponent = static_cast<int>(random() % 60) - 30;
    int ignored = 0;
    // frexp leaves a magnitude from 0.5 up to 1, and doubling it gives 1 up to 2. With exponents
    // from -30 to 29 the values therefore lie between about 9.3e-10 and 2^30, with their sign
    // kept.
    v = std::ldexp(std::frexp(v, &ignored) * 2, exponent);
    if (!std::isfinite(v)) continue;
    // Every tenth value is made whole, and every second of those is moved by 1e-12 to test the
    // tolerance: 5 + 1e-12 must still print as 5. On large values such as a million the addition
    // is lost in rounding, which leaves a plain whole number.
    if (values.size() % 10 == 0) v = std::round(v) + (values.size() % 20 == 0 ? 1e-12 : 0);
    values.push_back(v);
  }
  std::string script = "local v = {";
  std::string hex_list;
  for (double v : values) {
    char buffer[64];
    // Hexadecimal notation carries a double exactly, so Lua and Python start from identical values
    // and a difference can only come from printing. The longest text here has about 22 characters,
    // well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%a", v);
    script += std::string(buffer) + ",";
    hex_list += std::string(buffer) + "\n";
  }
  // The comma after the last number is allowed in a Lua table. ipairs keeps the order, so line n
  // of the output belongs to value n.
  script += "} for _, x in ipairs(v) do print(x) end";
  auto ours = run_script(script);
  ASSERT_TRUE(ours.ok()) << ours.message;
  // A value within 1e-9 of a whole number prints as that number, so 9.5e-10 gives 0. For the rest,
  // repr finds the shortest digits that read back as the same double, and the 'f' format writes
  // them without an exponent: 1e-05 becomes 0.00001.
  const std::string program = R"(
import sys, math
from decimal import Decimal
for line in sys.stdin.read().split():
    x = float.fromhex(line)
    r = math.floor(abs(x) + 0.5) * (1 if x >= 0 else -1)
    if abs(x - r) <= 1e-9 and abs(r) < 2**63:
        print(int(r))
    else:
        print(format(Decimal(repr(x)), 'f'))
)";
  // The numbers go in through standard input in the order of the script's table, which lets the
  // outputs be compared as whole texts.
  auto reference = run_process({.program = *python, .args = {"-c", program}, .stdin_data = hex_list,
                                .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(reference && reference->succeeded());
  EXPECT_EQ(ours.output, reference->out);
}

}  // namespace
}  // namespace quillora::lua
