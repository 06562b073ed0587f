// The runner: languages, outcomes, limits, output, dialogs and the context.
#include <gtest/gtest.h>

#include <thread>

#include "core/lua/script_error.h"
#include "lua_support.h"

namespace quillora::lua {
namespace {

// Runs short Lua scripts through run_script or run_lua_script and compares the message, output,
// flags and font of the outcome with exact expected values, in English and in French. Limits and
// context go in with the call: the limits set the clock and the bounds on memory, output and
// allocations, while the context carries the Stop flag, the dialog callback, the selection and the
// current master. Time limits are tried on a stepping clock, which needs no real waiting, and on
// the real clock, where a watchdog thread interrupts. Scripts that catch errors with pcall or
// coroutine.resume recur, because a limit that such a call could swallow would not end the run.
TEST(ScriptRun, LanguageFollowsTheTwoLetterCodeEnOnly) {
  struct Case {
    const char* lang;
    const char* message;
  } cases[] = {
      {"en", "the script stopped on an error: os.exit is disabled in Quillora"},
      {"EN", "the script stopped on an error: os.exit is disabled in Quillora"},
      {"eN", "the script stopped on an error: os.exit is disabled in Quillora"},
      {"english", "le script s'est arrêté sur une erreur : os.exit est désactivé dans Quillora"},
      {"", "le script s'est arrêté sur une erreur : os.exit est désactivé dans Quillora"},
      {"de", "le script s'est arrêté sur une erreur : os.exit est désactivé dans Quillora"},
  };
  // "en" selects English in any mix of upper and lower case. "english" starts with the same
  // letters but is longer than two, so it gets French, as "de" and the empty code do.
  for (const auto& c : cases) {
    auto r = run_script("os.exit(0)", c.lang);
    ASSERT_FALSE(r.ok());
    // Only the first line is compared, since the list of calls follows it. When a message has no
    // newline, find returns npos and substr keeps the whole text, so the same expression serves
    // both shapes.
    EXPECT_EQ(r.message.substr(0, r.message.find('\n')), c.message) << c.lang;
    // The calls that led there follow, headed in the same language.
    const bool english = std::string_view(c.message).starts_with("the ");
    EXPECT_NE(r.message.find(english ? "\nstack traceback:\n" : "\npile des appels :\n"), std::string::npos) << r.message;
  }
  // The script's global lang holds the code exactly as it was passed: "EN" selects English
  // messages but is not lowered to "en" for the script.
  auto r = run_script("print(lang)", "EN");
  EXPECT_EQ(r.output, "EN\n");
}

// Values returned by the chunk are dropped: they neither count as a change nor appear in the
// output.
TEST(ScriptRun, UnchangedRunReturnsAnEqualCopy) {
  Font font;
  font.info.family = "Essai";
  // The time limit is a pair of seconds and nanoseconds, so {120, 0} is two minutes.
  auto r = run_lua_script(font, "return 1, 2", "en", {120, 0}, {});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.font->info.family, "Essai");
  EXPECT_EQ(r.output, "");
}

TEST(ScriptRun, OutputBeforeAnErrorIsKept) {
  auto r = run_script("print('one') print('two') error('boom')");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.output, "one\ntwo\n");
  // rfind with position 0 can match only at the start, which makes this a prefix test; the calls
  // listed after "stack traceback:" are left unchecked.
  EXPECT_EQ(r.message.rfind("the script stopped on an error: [string \"script\"]:1: boom\nstack traceback:", 0), 0u)
      << r.message;
}

// Three shapes of first line are told apart: a chunk that does not compile, an error raised while
// running, and a wrong argument to an API function. The last carries neither the "script stopped"
// prefix nor a position in the script.
TEST(ScriptRun, FailuresAreWordedByKind) {
  struct Case {
    const char* script;
    const char* lang;
    const char* first_line;
  } cases[] = {
      {"x = = 1", "en", "syntax error in the script: [string \"script\"]:1: unexpected symbol near '='"},
      {"local t = nil; t.x = 1", "fr",
       "le script s'est arrêté sur une erreur : [string \"script\"]:1: indexation d'une valeur nil (variable ou champ "
       "absent ?) (locale « t »)"},
      {"ui.choose('a', nil)", "en", "argument #2: wrong type: nil given, table expected"},
      {"ui.choose('a', nil)", "fr", "argument n° 2 : mauvais type : nil reçu, table attendue"},
      {"list_files({})", "fr", "argument n° 1 : mauvais type : table reçue, chaîne ou nombre attendu"},
      {"list_files('\\xff')", "en", "argument #1: text that is not valid UTF-8 (byte #1 is invalid)"},
      {"error({})", "en", "the script stopped on an error: (error object is a table value)"},
      {"\x1bLua", "en", "syntax error in the script: attempt to load a binary chunk (mode is 't')"},
      // The library's own refusals in a French run.
      {"string.rep('x', 1 << 40)", "fr",
       "le script s'est arrêté sur une erreur : [string \"script\"]:1: chaîne résultante trop longue"},
      {"table.concat({{}})", "fr",
       "le script s'est arrêté sur une erreur : [string \"script\"]:1: valeur invalide (une table) à l'indice 1 dans "
       "la table pour « concat »"},
      {"string.find('a', '%')", "fr",
       "le script s'est arrêté sur une erreur : [string \"script\"]:1: motif mal formé (il finit par « % »)"},
      {"string.gsub('a', 'a', {a = {}})", "fr",
       "le script s'est arrêté sur une erreur : [string \"script\"]:1: valeur de remplacement invalide (une table)"},
      {"table.move({}, -1, math.maxinteger, 1)", "fr",
       "le script s'est arrêté sur une erreur : [string \"script\"]:1: mauvais argument n° 3 de « move » (trop "
       "d'éléments à déplacer)"},
      {"error({})", "fr", "le script s'est arrêté sur une erreur : (l'objet d'erreur est une table)"},
      {"\x1bLua", "fr", "erreur de syntaxe dans le script : bloc binaire refusé (mode 't' : texte seulement)"},
  };
  // The cases mix two levels of escapes. In '\\xff' C++ leaves the backslash for Lua, which then
  // builds the invalid byte, while "\x1b" is already the escape byte in the source handed over,
  // and that byte followed by Lua marks a precompiled chunk.
  for (const auto& c : cases) {
    auto r = run_script(c.script, c.lang);
    ASSERT_FALSE(r.ok()) << c.script;
    EXPECT_EQ(r.message.substr(0, r.message.find('\n')), c.first_line) << c.script;
  }
}

// A chunk that does not load gives its reason in the run's language.
TEST(ScriptRun, LoadGivesItsReasonInTheRunsLanguage) {
  // load reports a bad chunk through its return values, nil and the reason, so the run itself must
  // succeed and the text is found in the output rather than in the message.
  const std::pair<const char*, const char*> cases[] = {
      {"en", "nil\t[string \"x =\"]:1: unexpected symbol near <eof>\n"},
      {"fr", "nil\t[string \"x =\"]:1: symbole inattendu près de <eof>\n"},
  };
  for (const auto& [lang, printed] : cases) {
    auto r = run_script("print(load('x ='))", lang);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.output, printed);
  }
  // A chunk that does load still comes back as a callable function.
  auto loaded = run_script("print(load('return 1')())", "fr");
  EXPECT_EQ(loaded.output, "1\n");
}

// A caught error must keep its type where the script can tell: the table passed to error comes
// back as the same object, not as text made from it. Messages raised by the program or by Lua are
// translated before pcall hands them over, without the "script stopped" prefix.
TEST(ScriptRun, CaughtErrorsReachTheScriptAsTranslatedText) {
  auto r = run_script(R"(
    print(pcall(error, "x"))
    local t = {code = 1}
    local ok, e = pcall(error, t) print(ok, e == t)
    print(pcall(error, 42))
    print(pcall(os.remove, "x"))
    print(pcall(ui.choose, "a"))
    print(xpcall(function() error("y", 0) end, function(m) return "handled " .. m end))
    print(select("#", pcall(function() return 1, nil, nil end)))
    print(pcall(function() local a = nil; return a.b end))
  )", "fr");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output,
            "false\tx\n"
            "false\ttrue\n"
            "false\t42\n"
            "false\tos.remove est désactivé dans Quillora\n"
            "false\targument n° 2 : mauvais type : nil reçu, table attendue\n"
            "false\thandled y\n"
            "4\n"
            "false\t[string \"script\"]:10: indexation d'une valeur nil (variable ou champ absent ?) (locale « a »)\n");
}

// coroutine.resume gives its refusals back as values, worded as a raised
// error would be.
TEST(ScriptRun, RefusedResumesAreWordedInTheRunsLanguage) {
  // Three refusals are covered: resuming a finished coroutine, resuming the one that is running,
  // and calling a finished wrap function. The first two return false and a text; the third raises,
  // so pcall is what turns it into the same pair.
  const char* script = R"(
    local co = coroutine.create(function() return 1 end)
    coroutine.resume(co)
    print(coroutine.resume(co))
    print(coroutine.resume(coroutine.running()))
    local f = coroutine.wrap(function() end) f()
    print(pcall(f))
  )";
  const std::pair<const char*, const char*> cases[] = {
      {"en",
       "false\tcannot resume dead coroutine\nfalse\tcannot resume non-suspended coroutine\n"
       "false\tcannot resume dead coroutine\n"},
      {"fr",
       "false\timpossible de reprendre une coroutine terminée\n"
       "false\timpossible de reprendre une coroutine qui n'est pas suspendue\n"
       "false\timpossible de reprendre une coroutine terminée\n"},
  };
  for (const auto& [lang, printed] : cases) {
    auto r = run_script(script, lang);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.output, printed) << lang;
  }
}

// Values are written by the program's own rules, not Lua's: whole floats lose their ".0", large
// and small numbers are written without an exponent, 2.0000000001 is rounded to 2 and -0.0 loses
// its sign. A bad __tostring must not stop the run, and clearing the global tostring must not
// affect print.
TEST(ScriptRun, PrintWritesEachValueItsOwnWay) {
  auto r = run_script(R"(
    print()
    print(1, nil, true)
    print(3.0, 0.5, 2^63, -2^53, 0/0, -math.huge, 1e-7, 1e20, 2.0000000001, -0.0)
    print("caf\xe9")
    local t = setmetatable({}, {__tostring = function() return {} end}) print(t)
    local u = setmetatable({}, {__tostring = function() return 42 end}) print(u)
    local v = setmetatable({}, {__tostring = function() print("inner") return "outer" end}) print(v)
    local w = setmetatable({}, {__tostring = function() error("bad") end}) print(w)
    tostring = nil print({})
  )");
  ASSERT_TRUE(r.ok()) << r.message;
  // The lone byte e9 is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD. A __tostring that
  // fails or returns a table falls back to the type name, while a returned number is accepted.
  // "inner" comes first because the outer line is written only once its value has its text.
  EXPECT_EQ(r.output,
            "\n"
            "1\tnil\ttrue\n"
            "3\t0.5\t9223372036854775808\t-9007199254740992\tNaN\t-inf\t0.0000001\t100000000000000000000\t2\t0\n"
            "caf\xEF\xBF\xBD\n"
            "table\n"
            "42\n"
            "inner\nouter\n"
            "table\n"
            "table\n");
}

// With a pcall or coroutine.resume inside an endless loop, catching the interruption once would
// just start the next round. The run has to end even though the script keeps catching, and also
// when the busy code is inside a coroutine.
TEST(ScriptRun, WatchdogStopsRunawayLoopsEvenWhenCaught) {
  SteppingClock clock;
  ScriptLimits limits;
  limits.clock = clock.function();
  const char* scripts[] = {
      "while true do end",
      "while true do pcall(function() while true do end end) end",
      "local co = coroutine.wrap(function() while true do end end) co()",
      "while true do local ok = coroutine.resume(coroutine.create(function() while true do end end)) end",
  };
  for (const char* s : scripts) {
    auto r = run_script(s, "en", {}, limits);
    ASSERT_FALSE(r.ok()) << s;
    EXPECT_EQ(r.message.substr(0, r.message.find('\n')),
              "the script stopped on an error: script interrupted after 120 s (endless loop?)")
        << s;
    EXPECT_FALSE(r.stopped) << s;  // the time limit, not the Stop button
  }
  // 90 seconds plus 500,000,000 nanoseconds is reported as 90.5 s. The whole message is compared
  // here, so a list of calls after it would fail the test.
  auto r = run_script("while true do end", "fr", {}, limits, {90, 500'000'000});
  EXPECT_EQ(r.message, "le script s'est arrêté sur une erreur : script interrompu après 90.5 s (boucle sans fin ?)");
}

// On the real clock no hook is set until the watchdog thread interrupts the
// script: then every thread that runs code stops, whichever started it.
TEST(ScriptRun, RealClockWatchdogReachesEveryExecutingThread) {
  // 50,000,000 nanoseconds, reported below as 0.05 s.
  const ScriptLimit limit{0, 50'000'000};
  // The loops run at different depths: in the main chunk, in a coroutine, in one resumed by
  // another, and in __close handlers that run while a coroutine is closed or unwinds after an
  // error. Interrupting only the main thread would leave the others spinning.
  const char* scripts[] = {
      "while true do end",
      "while true do pcall(function() while true do end end) end",
      "local co = coroutine.wrap(function() while true do end end) co()",
      "while true do local ok = coroutine.resume(coroutine.create(function() while true do end end)) end",
      "local inner = coroutine.create(function() while true do end end) "
      "coroutine.wrap(function() print(coroutine.resume(inner)) while true do end end)()",
      // Code that runs on a coroutine while it is closed.
      "local co = coroutine.create(function() local x <close> = setmetatable({}, {__close = function() while true do end "
      "end}) coroutine.yield() end) coroutine.resume(co) coroutine.close(co)",
      "coroutine.wrap(function() local x <close> = setmetatable({}, {__close = function() while true do end end}) "
      "error('e') end)()",
  };
  for (const char* s : scripts) {
    auto r = run_script(s, "en", {}, {}, limit);
    ASSERT_FALSE(r.ok()) << s;
    EXPECT_EQ(r.message.substr(0, r.message.find('\n')),
              "the script stopped on an error: script interrupted after 0.05 s (endless loop?)")
        << s;
    // One script prints the result of resuming its inner coroutine. Empty output shows that the
    // interruption did not come back to it as an ordinary resume result, after which it would have
    // gone on.
    EXPECT_EQ(r.output, "") << s;
  }

  ScriptContext context;
  context.stop_flag = std::make_shared<std::atomic<bool>>(false);
  // The thread holds its own shared pointer to the flag and sets it from outside while the script
  // loops, as a button press in another thread would.
  std::thread press([flag = context.stop_flag] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    flag->store(true);
  });
  auto r = run_script("coroutine.wrap(function() while true do end end)()", "en", context);
  // Joining is required before the thread object goes out of scope: destroying a joinable
  // std::thread terminates the program.
  press.join();
  EXPECT_EQ(r.message.substr(0, r.message.find('\n')), "the script stopped on an error: script stopped (Stop button)");

  // A dialog longer than the limit does not count, and nothing fires while it is open.
  ScriptContext dialog;
  // The dialog stays open for 300 ms against a limit of 100 ms, so the run can succeed only if
  // that time is left out. The loop after it gives an interruption fired during the dialog a place
  // to show.
  dialog.dialog = std::make_shared<DialogCallback>([](UiRequest, const ScriptCancel&) -> UiAnswer {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return UiOk{};
  });
  r = run_script("ui.ask('q') for i = 1, 1000 do end print('done')", "en", dialog, {}, {0, 100'000'000});
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "done\n");
}

// The callback moves the clock by 100 s, which stands for a user who is slow to answer. The two
// runs differ only in the length of the loop, one below the 120 s limit and one above it.
TEST(ScriptRun, TimeSpentInDialogsDoesNotCount) {
  SteppingClock clock;
  ScriptLimits limits;
  limits.clock = clock.function();
  ScriptContext context;
  context.dialog = std::make_shared<DialogCallback>([clock](UiRequest, const ScriptCancel&) -> UiAnswer {
    clock.advance(std::chrono::seconds(100));
    return UiOk{};
  });
  // One second passes at each hook call (every 10,000 instructions).
  auto r = run_script("ui.ask('q') for i = 1, 300000 do end", "en", context, limits);
  // An empty for loop costs about one instruction per turn, so 300,000 turns make some 30 hook
  // calls, or 30 s. Were the 100 s of the dialog counted, the total of 130 s would pass the limit.
  EXPECT_TRUE(r.ok()) << r.message;
  // 1,300,000 turns make about 130 s of script time, over the limit without any help from the
  // dialog.
  r = run_script("ui.ask('q') for i = 1, 1300000 do end", "en", context, limits);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message.find("script interrupted after 120 s"), std::string::npos);
}

// The flag is already set when the run starts, and "x = 1" ends long before 10,000 instructions.
// The run must still report the stop, so a check made only at intervals would not be enough.
TEST(ScriptRun, StopFlagEndsTheRun) {
  ScriptContext context;
  context.stop_flag = std::make_shared<std::atomic<bool>>(true);
  auto r = run_script("x = 1", "en", context);
  EXPECT_EQ(r.message, "the script stopped on an error: script stopped (Stop button)");
  EXPECT_TRUE(r.stopped);
  // The run does not clear the flag, so the same context stops this run as well, whatever its
  // pcall loop would catch.
  r = run_script("for i = 1, 10 do pcall(function() while true do end end) end", "fr", context);
  EXPECT_EQ(r.message, "le script s'est arrêté sur une erreur : script arrêté (bouton Arrêter)");
  EXPECT_TRUE(r.stopped);

  // A Stop pressed while a dialog is open ends the call when it closes.
  ScriptContext dialog;
  dialog.stop_flag = std::make_shared<std::atomic<bool>>(false);
  auto flag = dialog.stop_flag;
  // The callback sees the stop through its cancel argument, yet still returns an answer. That
  // answer must be dropped: ui.ask raises instead of returning "typed", so print never runs and
  // the output stays empty.
  dialog.dialog = std::make_shared<DialogCallback>([flag](UiRequest, const ScriptCancel& cancel) -> UiAnswer {
    flag->store(true);
    EXPECT_TRUE(cancel.cancelled());
    return UiText{"typed"};
  });
  r = run_script("print(ui.ask('q'))", "en", dialog);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.message.substr(0, r.message.find('\n')), "the script stopped on an error: script stopped (Stop button)");
}

TEST(ScriptRun, DialogsWithACallback) {
  std::vector<UiRequest> seen;
  // One answer for each ui call of the script below, in order. UiChoice counts from 0 and the
  // script sees it from 1, so 2 prints as 3. Choice 3 is past the three items and gives nil, as
  // does a text given to ui.choose.
  std::vector<UiAnswer> answers = {UiText{""}, UiCancel{}, UiChoice{2}, UiChoice{3}, UiText{"x"}, UiOk{}};
  size_t next = 0;
  ScriptContext context;
  // Answers are taken by position with next, so a ui call added to the script needs an answer
  // added to the list. The locals captured by reference are declared before the context and
  // outlive it.
  context.dialog = std::make_shared<DialogCallback>([&](UiRequest request, const ScriptCancel&) -> UiAnswer {
    seen.push_back(std::move(request));
    return answers[next++];
  });
  auto r = run_script(R"(
    print(ui.ask("p", false) == "")
    print(ui.ask(nil, "d"))
    print(ui.choose("c", {"a", 2, true}))
    print(ui.choose("c", {"a", 2, true}))
    print(ui.choose("c", {"a"}))
    ui.message("shown")
  )", "en", context);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "true\nnil\n3\nnil\nnil\n");
  // ASSERT leaves the test on a mismatch, which keeps the indexing below within the six recorded
  // requests.
  ASSERT_EQ(seen.size(), 6u);
  const auto& first = std::get<UiAsk>(seen[0]);
  EXPECT_EQ(first.prompt, "p");
  // false is a given value and becomes the text "false"; it is not taken for a missing default. A
  // nil prompt becomes an empty one, and list items are turned into text.
  EXPECT_EQ(first.default_text, "false");
  EXPECT_EQ(std::get<UiAsk>(seen[1]).prompt, "");
  EXPECT_EQ(std::get<UiChoose>(seen[2]).items, (std::vector<std::string>{"a", "2", "true"}));
  EXPECT_EQ(std::get<UiMessage>(seen[5]).text, "shown");

  // A list whose first item is nil counts as empty even though 'b' follows. The refusal comes
  // before the callback is reached, which matters because the six answers are used up.
  r = run_script("ui.choose('c', {nil, 'b'})", "en", context);
  EXPECT_EQ(r.message.substr(0, r.message.find('\n')), "the script stopped on an error: ui.choose: empty list");
}

// With no callback nothing waits for a user: ui.ask returns its default or nil, ui.choose returns
// nil, and ui.message writes its text as a line of output, an empty one when called without text.
// Without a selection the script gets a new empty table at each call.
TEST(ScriptRun, HeadlessDialogsFallBack) {
  auto r = run_script(R"(
    print(ui.ask("p", "A"), ui.ask("p"), ui.choose("c", {"a", "b"}))
    ui.message("done") ui.message()
    local a, b = selection(), selection()
    print(#a, a ~= b, current_master())
  )");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "A\tnil\tnil\ndone\n\n0\ttrue\tm01\n");
}

TEST(ScriptRun, ContextSelectionAndCurrentMaster) {
  Font font;
  font.masters.push_back(Master{});
  font.masters.back().id = "m02";
  ScriptContext context;
  context.selection = {"a", "b"};
  context.current_master = "m02";
  // Writing to the table from selection() changes only that table: the next call still starts with
  // 'a'.
  auto r = run_lua_script(font, "local s = selection() s[1] = 'z' print(selection()[1], #s, current_master())", "en",
                          {120, 0}, context);
  EXPECT_EQ(r.output, "a\t2\tm02\n");
  // Ids are matched with case, so "M02" names no master and the first one, m01, is used instead.
  // With no masters at all the result is an empty string, not nil.
  context.current_master = "M02";
  r = run_lua_script(font, "print(current_master())", "en", {120, 0}, context);
  EXPECT_EQ(r.output, "m01\n");
  font.masters.clear();
  r = run_lua_script(font, "print(current_master() == '', #font.masters)", "en", {120, 0}, {});
  EXPECT_EQ(r.output, "true\t0\n");
}

TEST(ScriptRun, FontTableIsASnapshot) {
  Font font;
  font.info.family = "Fam";
  font.axes.push_back(Axis{"wght", "Weight", 100, 400, 900, {}});
  font.masters.front().location["wght"] = 400;
  // The numbers of an axis reach Lua as floats even when whole, yet print writes them without
  // ".0". The globals font and glyph are ordinary variables that a script may clear.
  auto r = run_lua_script(font, R"(
    print(font.family, font.upm, #font.glyphs, #font.axes, font.axes[1].tag, math.type(font.axes[1].min))
    local m = font.masters[1]
    print(m.id, m.name, m.ascender, m.location.wght)
    font = nil glyph = nil print(font, glyph)
  )", "en", {120, 0}, {});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "Fam\t1000\t0\t1\twght\tfloat\nm01\tRegular\t800\t400\nnil\tnil\n");
}

TEST(ScriptRun, OutputIsCappedCaughtOrNot) {
  ScriptLimits limits;
  // 65,536 bytes. A line of 1000 characters and its newline takes 1001, so 65 lines fit (65,065)
  // and the 66th does not; the loops of 200 go well past that.
  limits.output_bytes = 1 << 16;
  for (const char* s : {"while true do print(('x'):rep(1000)) end",
                        "for i = 1, 200 do pcall(print, ('x'):rep(1000)) end",
                        "for i = 1, 200 do pcall(ui.message, ('x'):rep(1000)) end",
                        "while true do coroutine.resume(coroutine.create(function() print(('x'):rep(1000)) end)) end"}) {
    auto r = run_script(s, "fr", {}, limits);
    ASSERT_FALSE(r.ok()) << s;
    // The text names 8 Mo whatever limit the run was given. It stands alone, without the "script
    // stopped on an error" prefix or a list of calls, even when pcall caught the refusal.
    EXPECT_EQ(r.message, "script arrêté : plus de 8 Mo de sortie");
    EXPECT_LE(r.output.size(), limits.output_bytes);
  }
  auto r = run_script("print(('x'):rep(100))", "en", {}, limits);
  EXPECT_TRUE(r.ok());
}

TEST(ScriptRun, MemoryBombFailsAndTheNextRunWorks) {
  ScriptLimits limits;
  // 32 MiB. The scripts reach it in different ways: many strings kept in a table, one request for
  // 1 GiB, and an endless chain of small tables.
  limits.memory_bytes = 32u << 20;
  for (const char* s : {"local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(100) .. i end",
                        "local s = ('x'):rep(2^30)",
                        "local t = {} while true do t = {t, t} end"}) {
    auto r = run_script(s, "en", {}, limits);
    ASSERT_FALSE(r.ok()) << s;
    EXPECT_EQ(r.message, "script stopped: more than 1 GB of memory") << s;
  }
  // A single oversized request that is caught leaves the script running: pcall returns false with
  // the reason, and print still has memory to write it.
  auto caught = run_script("print(pcall(string.rep, 'x', 2^30))", "fr", {}, limits);
  EXPECT_EQ(caught.output, "false\tmémoire insuffisante (plus de 1 Go)\n");
  // A fresh run with default limits shows that the failed ones left nothing behind that blocks the
  // next.
  auto next = run_script("print('still here')", "en");
  EXPECT_EQ(next.output, "still here\n");
}

// What the script makes the program hold through the API counts with the
// interpreter's memory: glyphs, their notes and their outlines, whose Lua
// values are freed as soon as the call returns. Caught, the refusal still ends
// the run; a run that stays below the limit is untouched.
TEST(ScriptRun, TheFontAScriptBuildsCountsTowardsTheMemoryLimit) {
  ScriptLimits limits;
  limits.memory_bytes = 48u << 20;
  // One Lua string of 1 MiB is shared by the calls, so the interpreter's own memory stays small
  // and it is the notes held by the glyphs that add up: 200 would need 200 MiB against the limit
  // of 48.
  const std::string note = "local s = ('x'):rep(1 << 20) ";
  // Two doubles per node are at least 16 bytes, so 200 outlines of 20,000 nodes need 64,000,000
  // bytes or more, above the limit of 50,331,648.
  const std::string outline =
      "local function square(n) local c = {closed = true} "
      "  c.nodes = {} for k = 1, n do c.nodes[k] = {x = k, y = k % 7, kind = 'line'} end return {c} end ";
  for (const std::string s :
       {note + "for i = 1, 200 do add_glyph('g' .. i) set_note('g' .. i, s) end",
        note + "for i = 1, 200 do pcall(function() add_glyph('g' .. i) set_note('g' .. i, s) end) end",
        outline + "for i = 1, 200 do add_glyph('g' .. i) set_contours('g' .. i, 'm01', square(20000)) end"}) {
    auto r = run_script(s, "en", {}, limits);
    ASSERT_FALSE(r.ok()) << s;
    EXPECT_EQ(r.message.substr(0, r.message.find('\n')), "script stopped: more than 1 GB of memory") << s;
  }
  // Twenty notes of 1 MiB stay well under 48 MiB, so this run must finish with its 20 glyphs.
  auto within = run_script(note + "for i = 1, 20 do add_glyph('g' .. i) set_note('g' .. i, s) end print('done')", "en",
                           {}, limits);
  ASSERT_TRUE(within.ok()) << within.message;
  EXPECT_EQ(within.font->glyphs.size(), 20u);
}

// The script first runs with a counter to learn how many allocations it makes, then once more for
// each of them with that one refused. This reaches failure paths that a plain memory limit would
// seldom hit.
TEST(ScriptRun, EveryRefusedAllocationEndsCleanly) {
  const std::string script = R"(
    local t = {}
    for i = 1, 20 do t[i] = tostring(i) .. "x" end
    print(table.concat(t, ","), pcall(error, "e"), selection(), ui.ask("a", "b"))
    print(pcall(require, "nothing"), list_files("."))
    local co = coroutine.wrap(function() coroutine.yield(1) end) co()
    print(coroutine.close(coroutine.create(print)), pcall(coroutine.wrap(error), "w"))
  )";
  std::uint64_t total = 0;
  ScriptLimits counting;
  counting.allocation_count = &total;
  auto full = run_script(script, "en", {}, counting);
  ASSERT_TRUE(full.ok()) << full.message;
  // Guards the loop below: if the counter stayed near zero, the test would pass while trying next
  // to nothing.
  ASSERT_GT(total, 100u);
  for (std::uint64_t n = 1; n <= total; ++n) {
    ScriptLimits limits;
    limits.refuse_allocation = n;
    auto r = run_script(script, "en", {}, limits);
    // Success is accepted too: Lua collects garbage and retries after a failed allocation, and the
    // script catches some errors itself. What is required is that the run returns, and that a
    // failure comes with a message.
    if (!r.ok()) {
      EXPECT_FALSE(r.message.empty()) << n;
    }
  }
}

}  // namespace
}  // namespace quillora::lua
