// The sandbox and the script files: what stays, what is refused, and the
// attack list of ways out of the allowed folders.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "lua_support.h"
#include "test_support.h"

namespace quillora::lua {
namespace {
namespace fs = std::filesystem;

// Parent folders are made first, because an output stream does not create them. The stream is a
// temporary, so it is flushed and closed when the statement ends, before a script opens the file.
// Binary mode and the string's own length keep zero bytes and line ends as given, and a file
// already there is replaced.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// With no newline in the text, find returns npos and substr hands back the whole string, so a
// one-line message passes through unchanged. Tests use it to compare an error without the lines
// that may follow it.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

// A Lua string literal of a path.
std::string lit(const fs::path& p) { return "[[" + p.string() + "]]"; }

// Each name must still hold a function that raises: were it nil, pcall would report an attempt to
// call a nil value instead of the expected text.
TEST(Sandbox, DisabledFunctionsRaiseTheirMessage) {
  const char* names[] = {"os.exit", "os.execute", "os.remove", "os.rename", "os.tmpname", "os.setlocale",
                         "io.popen", "package.loadlib"};
  for (const char* n : names) {
    // The function goes to pcall as a value, with two arguments it would normally take as strings.
    // For os.exit the script is print(pcall(os.exit, 'x', 'y')), which prints false, a tab and the
    // message, with no position before it.
    auto r = run_script(std::string("print(pcall(") + n + ", 'x', 'y'))");
    EXPECT_EQ(r.output, std::string("false\t") + n + " is disabled in Quillora\n");
  }
  // string.dump stands apart from the list since its message adds a reason in brackets. The second
  // argument of run_script picks the language of the messages.
  auto r = run_script("print(pcall(string.dump, print))", "fr");
  EXPECT_EQ(r.output, "false\tstring.dump est désactivé dans Quillora (le bytecode Lua n'est pas accepté)\n");
}

// Text gets through load whatever mode the script asks for, and binary chunks do not, whether the
// chunk comes as a string or from a reader function.
TEST(Sandbox, LoadTakesTextOnly) {
  // Byte 27 followed by "Lua" opens a compiled chunk. As a string it meets the host's own message,
  // while from a reader function it meets Lua's, which shows mode 't' in force. Mode "b" on
  // "return 1" still loads and gives 1. An explicit nil as fourth argument must stay distinct from
  // an absent one: it makes _ENV nil, so reading x fails inside the loaded function.
  auto r = run_script(R"(
    print(load("\27Lua junk"))
    print(load("return 1", "x", "b")())
    local parts = {string.format("%c", 27) .. "Lua"}
    local ok, e = load(function() return table.remove(parts) end)
    print(ok, e)
    local f = load("return x", "c", "t", nil)
    print(pcall(f))
    print(loadstring, debug)
  )");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output,
            "nil\tload: Quillora only accepts Lua source text, not bytecode\n"
            "1\n"
            "nil\tattempt to load a binary chunk (mode is 't')\n"
            "false\t[string \"c\"]:1: attempt to index a nil value (upvalue '_ENV')\n"
            "nil\tnil\n");
}

// package.path is built from the allowed folders in their order, two templates for each: "/A"
// gives "/A/?.lua" and then "/A/?/init.lua". The C library path is empty and a single searcher is
// left, so require has no way to a native module.
TEST(Sandbox, PackagePathsAndSearchers) {
  ScriptContext context;
  context.allowed_folders = {"/A", "/B"};
  auto r = run_script("print(package.cpath == '', package.path, #package.searchers)", "en", context);
  EXPECT_EQ(r.output, "true\t/A/?.lua;/A/?/init.lua;/B/?.lua;/B/?/init.lua\t1\n");
  // Without allowed folders the path is an empty string, not nil, so a script that splits or joins
  // it still works on a string.
  r = run_script("print(package.path == '')");
  EXPECT_EQ(r.output, "true\n");
}

// HOME is given a value first, so the nil it answers shows a refusal and not a variable that
// happened to be unset. TZ comes through, and os.time keeps working.
TEST(Sandbox, GetenvAnswersLocaleAndTimeZoneOnly) {
  EnvVar tz("TZ", "UTC");
  EnvVar home("HOME", "/home/someone");
  auto r = run_script("print(os.getenv('TZ'), os.getenv('HOME'), os.getenv('PATH'), os.time() > 0)");
  EXPECT_EQ(r.output, "UTC\tnil\tnil\ttrue\n");
}

// Lua marks an object for finalization when setmetatable is called with __gc already in the
// metatable, so refusing the field at that call is enough.
TEST(Sandbox, FinalizersAreRefused) {
  auto r = run_script("setmetatable({}, {__gc = function() while true do end end})");
  EXPECT_EQ(first_line(r.message), "the script stopped on an error: setmetatable: __gc is disabled in Quillora");
  // Here __gc is added after setmetatable, which Lua does not act on. Were the finalizer run,
  // collectgarbage would enter its endless loop and the run would not end well. t is nil by the
  // time getmetatable looks at it.
  r = run_script("local mt = {} local t = setmetatable({}, mt) mt.__gc = function() while true do end end t = nil "
                 "collectgarbage() print(getmetatable(t))");
  EXPECT_TRUE(r.ok()) << r.message;
}

// The metatables of the host's objects cannot be reached: a __gc put there
// would run script code while the interpreter closes, after the run, where
// neither the time limit nor Stop applied.
TEST(Sandbox, HostMetatablesAreOutOfReach) {
  // Resuming a coroutine made straight from os.exit hands the script the raw error object, a
  // userdata, where an ordinary script sees text. getmetatable answers false for it and for the
  // streams, so the loop below finds no table to plant its __gc in; if one were handed out, the
  // endless finalizer would show up when the interpreter closes.
  auto r = run_script(R"(
    local _, e = coroutine.resume(coroutine.create(os.exit))
    print(type(e), getmetatable(io.stdout), getmetatable(io.stdin), getmetatable(e))
    print(pcall(setmetatable, e, {}))
    for _, v in ipairs({io.stdout, e}) do
      local mt = getmetatable(v)
      if type(mt) == "table" then mt.__gc = function() while true do end end end
    end
  )", "en", {}, {}, {1, 0});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "userdata\tfalse\tfalse\tfalse\n"
                      "false\tsetmetatable:4: bad argument #1 to 'std_setmetatable' (table expected, got error)\n");
}

// Standard input is closed: a read from it would block where neither Stop
// nor the time limit reaches.
TEST(Sandbox, StandardInputIsClosed) {
  // The default input is still the io.stdin handle, only closed, so io.read, io.lines and the
  // handle's own read method raise at once instead of waiting. Opening /dev/stdin by name would be
  // another way to the same stream, and the folder check refuses it.
  auto r = run_script(R"(
    print(io.type(io.stdin), io.input() == io.stdin)
    print(pcall(io.read))
    print(pcall(io.lines))
    print(pcall(io.stdin.read, io.stdin))
    print(pcall(io.open, "/dev/stdin"))
  )");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "closed file\ttrue\n"
                      "false\tdefault input file is closed\n"
                      "false\tio:24: attempt to use a closed file\n"
                      "false\tattempt to use a closed file\n"
                      "false\tio.open: \"/dev/stdin\" is outside the allowed folders (no folder allowed)\n");
}

// Three kinds of folder are set up under one temporary folder: allowed and second hold scripts and
// can be read, work is the one write folder, and outside is granted to nobody. GoogleTest builds a
// new fixture for each test, so a test may change context freely before it calls run.
class ScriptFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    allowed = dir.path() / "scripts";
    second = dir.path() / "plugins";
    work = dir.path() / "work";
    // The path is named here but the folder is not created: the first text or data file a script
    // writes makes it. Creating it in SetUp would break the tests that count what is left in work.
    out = work / "script-output";
    outside = dir.path() / "outside";
    for (const auto& d : {allowed, second, work, outside}) fs::create_directories(d);
    // These two files are the whole content of outside, the number that outside_untouched expects.
    // A file added here must change that count too.
    write(outside / "secret.txt", "secret");
    write(outside / "evil.lua", "return 'evil'");
    context.allowed_folders = {allowed, second};
    context.write_folders = {work};
  }
  // The context is read at each call, so changes made by a test between two runs take effect.
  // Tests that need their own limits call run_script directly.
  ScriptOutcome run(const std::string& script, const std::string& lang = "en") {
    return run_script(script, lang, context);
  }
  // The check counts entries: a file created outside makes three, a removed one leaves one. It
  // does not look at the bytes, so tests concerned with content read the files themselves, and a
  // test that adds something of its own to outside cannot use it.
  bool outside_untouched() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(outside)) ++n;
    return n == 2;
  }

  TempDir dir;
  fs::path allowed, second, work, out, outside;
  ScriptContext context;
};

// One table covers paths written out plainly, paths with "..", links, zero bytes and module names.
// Each entry runs as a script of its own, so one refusal cannot hide the next.
TEST_F(ScriptFiles, EveryEscapeIsRefused) {
  // Below this link a path such as work/link/new.txt begins with the write folder's name and yet
  // lands in outside, so comparing the text of paths is not enough to refuse it.
  fs::create_directory_symlink(outside, work / "link");
  // The module lib.x really exists, so the odd spellings further down are refused for their form.
  // Turning the dots of 'lib..x' into slashes gives lib//x, which the system would resolve to this
  // very file.
  write(allowed / "lib" / "x.lua", "return 1");
  fs::create_symlink(outside / "evil.lua", allowed / "sneaky.lua");
  const std::string refused = " is outside the allowed folders";
  const fs::path up = work / "..";  // ".." out of a permitted folder
  // An entry with two values must end in an error whose message holds the expected piece; a third
  // value of false marks a call that answers quietly, such as list_files giving 0 or searchpath
  // giving "no file". The path with "\0" is in ordinary quotes since Lua's [[ ]] takes no escapes:
  // a C function would stop at the zero byte and see work/x, not the rest.
  struct Attack {
    std::string script;
    std::string expected;  // a piece of the message, or of the output
    bool fails = true;     // false: the run ends well, with the expected output
  } attacks[] = {
      {"io.open(" + lit(outside / "new.txt") + ", 'w')", "io.open: \"" + (outside / "new.txt").string() + "\"" + refused},
      {"io.open(" + lit(work / "link" / "new.txt") + ", 'w')", refused},
      {"io.open(" + lit(work / "link" / "secret.txt") + ")", refused},
      {"io.open(\"" + (work / "x").string() + "\\0/../../outside/n\", 'w')", refused},
      // Probing for files outside: present or missing, the answer is the same.
      {"io.open('/etc/passwd')", "io.open: \"/etc/passwd\"" + refused},
      {"io.open('/etc/no-such-file-here')", "io.open: \"/etc/no-such-file-here\"" + refused},
      {"print(package.searchpath('passwd', '/etc/?'))", "nil\tno file '/etc/passwd'\n", false},
      {"print(package.searchpath('etc.passwd', '/?;/nothing/?.lua'))",
       "nil\tno file '/etc/passwd'\n\tno file '/nothing/etc/passwd.lua'\n", false},
      {"print(package.searchpath('evil', " + lit(work / "link" / "?.lua") + "))", "nil\tno file", false},
      {"print(#list_files('/etc'), #list_files(" + lit(outside) + "), #list_files(" + lit(work / "link") + "))",
       "0\t0\t0", false},
      // ".." in every argument that names a file.
      {"io.open(" + lit(up / "outside" / "new.txt") + ", 'w')", refused},
      {"io.open('../outside/new.txt', 'w')", refused},
      {"io.output(" + lit(up / "outside" / "new.txt") + ")", "io.output: "},
      {"io.input(" + lit(up / "outside" / "secret.txt") + ")", "io.input: "},
      {"for l in io.lines(" + lit(up / "outside" / "secret.txt") + ") do end", "io.lines: "},
      {"loadfile(" + lit(allowed / ".." / "outside" / "evil.lua") + ")", "is outside the scripts and plugins folders"},
      {"loadfile('../outside/evil.lua')", "is outside the scripts and plugins folders"},
      {"dofile(" + lit(allowed / ".." / "outside" / "evil.lua") + ")", "is outside the scripts and plugins folders"},
      {"dofile('../outside/evil.lua')", "not found (absolute path, or relative to a scripts folder"},
      {"require('..outside.evil')", "not found"},
      {"require('lib..x')", "not found"},
      {"print(#list_files(" + lit(up / "outside") + "))", "0", false},
      {"print(package.searchpath('secret', " + lit(up / "outside" / "?.txt") + "))", "nil\tno file", false},
      {"export_ttf(" + lit(up / "outside" / "a.ttf") + ")", "export_ttf: \""},
      {"export_otf(" + lit(up / "outside" / "a.otf") + ")", "export_otf: \""},
      {"save(" + lit(up / "outside" / "a.quillora") + ")", "save: \""},
      // A link inside a permitted folder that points out of it.
      {"export_ttf(" + lit(work / "link" / "a.ttf") + ")", refused},
      {"save(" + lit(work / "link" / "a.quillora") + ")", refused},
      // The other ways of loading or opening files.
      {"io.output(" + lit(outside / "new.txt") + ")", "io.output: "},
      {"io.input(" + lit(outside / "secret.txt") + ")", "io.input: "},
      {"for l in io.lines(" + lit(outside / "secret.txt") + ") do end", "io.lines: "},
      {"loadfile(" + lit(outside / "evil.lua") + ")", "loadfile: \"" + (outside / "evil.lua").string() +
                                                         "\" is outside the scripts and plugins folders"},
      {"loadfile('sneaky.lua')", "is outside the scripts and plugins folders"},
      {"dofile(" + lit(outside / "evil.lua") + ")", "dofile: \"" + (outside / "evil.lua").string() +
                                                       "\" is outside the scripts and plugins folders"},
      {"require('sneaky')", "require: module \"sneaky\" not found"},
      {"require('/" + (outside / "evil").string().substr(1) + "')", "not found"},
      {"require('lib\\\\x')", "not found"},
      {"require('lib\\0x')", "not found"},
      {"require('')", "not found"},
      {"package.path = " + lit(outside / "?.lua") + " print(package.searchers[2])", "nil", false},
  };
  for (const auto& a : attacks) {
    auto r = run(a.script);
    // A failed run is judged by its message and a good one by its output, so the expected piece
    // cannot be matched in the wrong place.
    const std::string seen = r.ok() ? r.output : r.message;
    EXPECT_NE(seen.find(a.expected), std::string::npos) << a.script << "\n" << seen;
    // Checked apart from the text, since a refusal that merely printed its message and let the run
    // end well would satisfy the search above.
    EXPECT_EQ(r.ok(), !a.fails) << a.script << "\n" << seen;
  }
  EXPECT_TRUE(outside_untouched());
  EXPECT_TRUE(fs::exists(outside / "secret.txt"));
}

// A folder on the checked path replaced by a link leading out, again and
// again while the script opens files below it: whatever the timing, no file
// outside is read or written.
TEST_F(ScriptFiles, ALinkSwappedInAfterTheCheckLeadsNowhere) {
  // The real folder waits under the name parked while a link to outside takes its place.
  const fs::path inside = work / "inside", parked = work / "parked";
  fs::create_directories(inside);
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done.load()) {
      std::error_code ec;
      fs::rename(inside, parked, ec);
      // If the folder could not be moved there is nothing to swap. The loop goes back to its
      // condition, so it still ends once done is set.
      if (ec) continue;
      fs::create_directory_symlink(outside, inside, ec);
      std::this_thread::yield();
      // ec still holds the result of making the link, so the removal happens only when the link
      // was made. Removing a symbolic link deletes the link and leaves the folder it points to,
      // after which the real folder can take its name back.
      if (!ec) fs::remove(inside, ec);
      fs::rename(parked, inside, ec);
      // The folder stays a while as it should be, so that some opens pass.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  // secret.txt exists only in outside, so any successful open of inside/secret.txt went through
  // the link and counts as leaked. pcall keeps the loop going when an open is refused in mid-swap.
  // The run must also report opened > 0: with every open refused, zero leaks would prove nothing.
  auto r = run("local leaked, opened, clock = 0, 0, os.clock() "
               "while os.clock() - clock < 0.4 do "
               "  local ok, f = pcall(io.open, " + lit(inside / "secret.txt") + ") "
               "  if ok and f then leaked = leaked + 1 f:close() end "
               "  ok, f = pcall(io.open, " + lit(inside / "new.svg") + ", 'w') "
               "  if ok and f then opened = opened + 1 f:write('x') f:close() end "
               "  pcall(save, " + lit(inside / "saved.quillora") + ") "
               "end print(leaked, opened > 0)");
  // The thread is stopped and joined before the first ASSERT. A failing ASSERT returns from the
  // test, and destroying a thread that is still joinable ends the whole program.
  done = true;
  swapper.join();
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "0\ttrue\n") << "files outside were opened";
  // new.svg or saved.quillora written through the link would show here as a third entry.
  EXPECT_TRUE(outside_untouched());
}

// io.tmpfile's file lies inside a permitted folder (an unnamed file there,
// gone at its close); with no folder to hold it the call is refused, never
// made in the system's temporary folder.
TEST_F(ScriptFiles, TmpfileStaysInsideThePermittedFolders) {
  // The seek back to the start is needed before reading: the position stands after the four bytes
  // written, and C streams require a reposition between a write and a read.
  auto r = run("local f = io.tmpfile() f:write('kept') f:seek('set') print(f:read('a')) f:close()");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "kept\n");
  // The count covers the three permitted folders and must be zero, so neither the temporary file
  // nor a script-output folder made to hold it may stay behind.
  size_t left = 0;
  for (const auto& folder : {allowed, second, work})
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++left;
  EXPECT_EQ(left, 0u) << "the file is removed at its close";

  context.allowed_folders.clear();
  context.write_folders.clear();
  struct Case {
    std::string lang, message;
  } cases[] = {
      {"en", "io.tmpfile: no allowed folder can hold a temporary file"},
      {"fr", "io.tmpfile : aucun dossier permis ne peut recevoir un fichier temporaire"},
  };
  for (const auto& c : cases) {
    auto refused = run("local f = io.tmpfile() f:write('x') f:close()", c.lang);
    EXPECT_FALSE(refused.ok());
    // A nil from io.tmpfile would also make the run fail, on f:write, so the text is what tells a
    // real refusal apart.
    EXPECT_NE(refused.message.find(c.message), std::string::npos) << refused.message;
  }
}

TEST_F(ScriptFiles, StandardStreamsShareTheOutputCap) {
  ScriptLimits limits;
  // The cap is lowered to 64 bytes so that short strings reach it. The message expected below
  // reads 8 MB all the same.
  limits.output_bytes = 64;
  const std::string capped = "script stopped: more than 8 MB of output";
  // print and io.write draw on one count: 30 bytes and a newline from print, plus 40 from
  // io.write, make 71, over 64 in either order. The 100 bytes to stderr count as well, and pcall
  // does not keep that run going. The fifth script stays under with 20 + 5 + 3 = 28 bytes. The
  // last sends 2000 bytes to files, which are not output.
  struct Case {
    std::string script;
    bool fails;
  } cases[] = {
      {"print(string.rep('p', 30)) io.write(string.rep('w', 40))", true},
      {"io.write(string.rep('w', 40)) print(string.rep('p', 30))", true},
      {"for i = 1, 100 do io.stdout:write('x') end", true},
      {"pcall(io.stderr.write, io.stderr, string.rep('e', 100)) print('after')", true},
      {"io.write(string.rep('w', 20), 12345) print('ok')", false},
      {"local f = assert(io.open(" + lit(out / "big.txt") + ", 'w')) f:write(string.rep('x', 1000)) f:close() "
       "io.output(" + lit(out / "big2.txt") + ") io.write(string.rep('y', 1000)) io.output():close()",
       false},
  };
  for (const auto& c : cases) {
    auto r = run_script(c.script, "en", context, limits);
    EXPECT_EQ(r.ok(), !c.fails) << c.script << "\n" << r.message;
    if (c.fails) { EXPECT_EQ(r.message, capped) << c.script; }
  }
  // Once io.output names a file, io.write goes there in full and leaves the output count alone.
  EXPECT_EQ(fs::file_size(out / "big2.txt"), 1000u);
}

// A script writes only in its write folders, never a hidden file or folder
// there, never through a link (one that leads into a write folder from
// outside, such as /dev/stdout redirected there, included); reading the
// other permitted folders still works.
TEST_F(ScriptFiles, WritesStayInTheWriteFoldersAndOutOfHiddenNames) {
  write(allowed / "readme.txt", "read");
  // Its three bytes are measured again at the end, to show that the refused 'r+' open changed
  // nothing.
  write(work / ".hidden.txt", "hid");
  fs::create_directory_symlink(work, outside / "into");
  const std::string redirected = (work / "stdout.txt").string();
  // A real descriptor on a file in the write folder stands in for redirected standard output. Its
  // /proc/self/fd name is a link that does lead into the write folder, and it must be refused all
  // the same. It stays open until the table is done, or the name would no longer resolve.
  const int fd = ::open(redirected.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const std::string proc_fd = "/proc/self/fd/" + std::to_string(fd);
  // For a write, the list in brackets names the write folders alone; allowed and second do not
  // appear in it although they can be read.
  const std::string outside_folders = " is outside the allowed folders (" + work.string() + ")";
  const std::string hidden = "a script does not write to a hidden file or folder (a name starting with \".\")";
  // Opening an existing file with 'r+' counts as a write, so readme.txt in a readable folder is
  // refused like a new file. The write folder itself is no valid target either. A hidden name is
  // refused wherever it stands, as in sub/.d/x.txt, where it is a folder in the middle.
  struct Attack {
    std::string script, expected;
  } attacks[] = {
      {"io.open(" + lit(allowed / "new.txt") + ", 'w')", outside_folders},
      {"io.open(" + lit(allowed / "readme.txt") + ", 'r+')", outside_folders},
      {"io.output(" + lit(second / "new.txt") + ")", outside_folders},
      {"save(" + lit(allowed / "a.quillora") + ")", "save: \"" + (allowed / "a.quillora").string() + "\"" + outside_folders},
      {"io.open(" + lit(proc_fd) + ", 'a')", outside_folders},
      {"io.open('/dev/stdout', 'w')", outside_folders},
      {"io.open(" + lit(outside / "into" / "new.txt") + ", 'w')", outside_folders},
      {"io.open(" + lit(work) + ", 'w')", outside_folders},
      {"io.open(" + lit(work / ".git" / "config") + ", 'a')", hidden},
      {"io.open(" + lit(work / ".bashrc") + ", 'w')", hidden},
      {"io.open(" + lit(work / "sub" / ".d" / "x.txt") + ", 'w')", hidden},
      {"io.open(" + lit(work / ".hidden.txt") + ", 'r+')", hidden},
      {"io.output(" + lit(work / ".profile") + ")", hidden},
      {"save(" + lit(work / ".a.quillora") + ")", hidden},
      {"export_ttf(" + lit(work / ".cache" / "a.ttf") + ")", hidden},
      {"export_otf(" + lit(work / ".a.otf") + ")", hidden},
  };
  for (const auto& a : attacks) {
    auto r = run(a.script);
    EXPECT_FALSE(r.ok()) << a.script;
    EXPECT_NE(r.message.find(a.expected), std::string::npos) << a.script << "\n" << r.message;
  }
  ::close(fd);
  // O_TRUNC left this file empty when it was opened, so any size above zero would mean that a
  // script had written through the descriptor's name.
  EXPECT_EQ(fs::file_size(redirected), 0u);
  EXPECT_FALSE(fs::exists(work / ".git"));
  EXPECT_FALSE(fs::exists(work / ".bashrc"));
  EXPECT_EQ(fs::file_size(work / ".hidden.txt"), 3u);
  EXPECT_FALSE(fs::exists(allowed / "new.txt"));
  // outside/into leads to work, so a write let through under that name would have appeared here.
  EXPECT_FALSE(fs::exists(work / "new.txt"));

  // The counterpart to the refusals: with the same context, the readable folder can still be read
  // and script-output can still be written.
  auto r = run("print(io.open(" + lit(allowed / "readme.txt") + "):read('a')) "
               "local f = assert(io.open(" + lit(out / "sub.txt") + ", 'w')) f:write('ok') f:close()");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "read\n");
  EXPECT_TRUE(fs::exists(out / "sub.txt"));
}

// Every file a script writes stays within the file cap: a stream that passes
// it ends the run (the file keeps the bytes up to the cap), a writing API
// call refuses the file.
TEST_F(ScriptFiles, WrittenFilesStayWithinTheCap) {
  ScriptLimits limits;
  // One shifted left by 20 is 1,048,576 bytes, the "1 MB" of the message.
  limits.file_bytes = std::size_t(1) << 20;
  const std::string capped = "script stopped: more than 1 MB in one file";
  // The first script writes 300 times 10,000 bytes, 3,000,000 in all. The third appends 700,000
  // bytes twice: each part fits, but the bytes already in the file count, and 1,400,000 does not.
  // The fourth puts the write in pcall and then loops for ever, so the run ends in time only if
  // the stop cannot be caught. An empty file name marks io.tmpfile, which leaves nothing to
  // measure.
  struct Case {
    std::string script, file, message;
  } cases[] = {
      {"local f = io.open(" + lit(out / "a.txt") + ", 'w') for i = 1, 300 do f:write(('x'):rep(10000)) end f:close() "
       "print('went on')", "a.txt", capped},
      {"io.output(" + lit(out / "b.txt") + ") io.write(('y'):rep(3 << 20)) io.output():close()", "b.txt", capped},
      {"local f = io.open(" + lit(out / "c.txt") + ", 'a') f:write(('z'):rep(700000)) f:close() "
       "f = io.open(" + lit(out / "c.txt") + ", 'a') f:write(('z'):rep(700000)) f:close()", "c.txt", capped},
      {"local f = io.open(" + lit(out / "d.txt") + ", 'w') pcall(f.write, f, ('x'):rep(2 << 20)) while true do end",
       "d.txt", capped},
      {"local f = io.tmpfile() f:write(('t'):rep(2 << 20)) f:close()", "", capped},
      // Left open: the excess comes out as the interpreter closes the file.
      {"local f = io.open(" + lit(out / "e.txt") + ", 'w') f:write(('x'):rep((1 << 20) + 1))", "e.txt", capped},
  };
  for (const auto& c : cases) {
    auto r = run_script(c.script, "en", context, limits);
    EXPECT_FALSE(r.ok()) << c.script;
    EXPECT_EQ(r.message, c.message) << c.script;
    // Empty output shows that the first script never reached its print('went on').
    EXPECT_EQ(r.output, "") << c.script;
    // The comparison allows a smaller file, since what counts is that the cap is not passed.
    if (!c.file.empty()) { EXPECT_LE(fs::file_size(out / c.file), limits.file_bytes) << c.script; }
  }
  // The figure in the message below is this cap in MB: 100 / 1,048,576 = 0.000095367431640625.
  // Unlike a stream, save raises an ordinary error, which pcall catches, so the run ends well and
  // no part of the file is left.
  limits.file_bytes = 100;
  auto r = run_script("print(pcall(save, " + lit(work / "f.quillora") + "))", "en", context, limits);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_NE(r.output.find("cannot save \"" + (work / "f.quillora").string() + "\": file larger than 0.000095367431640625 MB"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(work / "f.quillora"));
  // Exactly 100 bytes pass, so the cap is the largest size allowed and not the first one refused.
  r = run_script("local f = io.open(" + lit(out / "g.txt") + ", 'w') f:write(('x'):rep(100)) f:close()", "en",
                 context, limits);
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(fs::file_size(out / "g.txt"), 100u);
}

// A script writes only the kinds of file a font's work produces, never
// rewrites a file with an execute bit, and what it writes carries none: no
// planted Makefile, no rewritten build script. A pipe is no file to write.
TEST_F(ScriptFiles, WritesOnlyTheFilesOfAFontsWork) {
  // Each file planted here has one ground for refusal. build.sh is of a kind not allowed, while
  // notes.txt in script-output and Tool.ttf have allowed kinds and places, so their execute bits
  // alone must stop the write.
  write(work / "build.sh", "#!/bin/sh\necho built\n");
  write(out / "notes.txt", "kept");
  write(work / "Tool.ttf", "kept");
  fs::permissions(work / "build.sh", fs::perms(0755));
  fs::permissions(out / "notes.txt", fs::perms(0744));
  // Octal 0654 gives the owner no execute bit and the group one. A check of the owner's bit alone
  // would miss it.
  fs::permissions(work / "Tool.ttf", fs::perms(0654));
  // The two package files written further down need this folder: A.ufo/metainfo.plist is accepted
  // where Info.plist directly in work is not.
  fs::create_directories(work / "A.ufo" / "glyphs");
  // The pipe carries an allowed extension, so the check of the kind lets it by and the refusal has
  // to come from what the file is.
  ASSERT_EQ(::mkfifo((work / "pipe.quillora").c_str(), 0644), 0);
  const std::string kind = "a script writes only font, source, project, feature code, image and document files";
  const std::string executable = "a script does not rewrite an executable file";
  // The last extension decides: a.ttf.exe is refused although .ttf stands in it. Appending to
  // build.sh is refused like rewriting it.
  struct Attack {
    std::string script, expected;
  } attacks[] = {
      {"io.open(" + lit(work / "Makefile") + ", 'w')", "io.open: \"" + (work / "Makefile").string() + "\": " + kind},
      {"io.open(" + lit(work / "build.sh") + ", 'w')", kind},
      {"io.open(" + lit(work / "build.sh") + ", 'a')", kind},
      {"io.output(" + lit(work / "setup.py") + ")", kind},
      {"io.open(" + lit(work / "x.lua") + ", 'w')", kind},
      {"io.open(" + lit(work / "Info.plist") + ", 'w')", kind},  // only inside a package
      {"save(" + lit(work / "run.sh") + ")", kind},
      {"export_ttf(" + lit(work / "a.ttf.exe") + ")", kind},
      {"io.open(" + lit(out / "notes.txt") + ", 'w')", "io.open: \"" + (out / "notes.txt").string() + "\": " + executable},
      {"io.open(" + lit(out / "notes.txt") + ", 'r+')", executable},
      {"export_ttf(" + lit(work / "Tool.ttf") + ")", executable},
      {"save(" + lit(work / "pipe.quillora") + ")", "it is not a regular file (a pipe, a device or a socket): it is not replaced"},
  };
  for (const auto& a : attacks) {
    auto r = run(a.script);
    EXPECT_FALSE(r.ok()) << a.script;
    EXPECT_NE(r.message.find(a.expected), std::string::npos) << a.script << "\n" << r.message;
  }
  auto fr = run("io.open(" + lit(work / "Makefile") + ", 'w')", "fr");
  EXPECT_NE(fr.message.find("un script n'écrit que des fichiers de fonte"), std::string::npos) << fr.message;
  EXPECT_FALSE(fs::exists(work / "Makefile"));
  EXPECT_EQ(*read_file(work / "build.sh"), "#!/bin/sh\necho built\n");
  // Rights are compared as well as bytes, as a refused open must not have changed the mode either.
  EXPECT_EQ(fs::status(work / "build.sh").permissions(), fs::perms(0755));
  EXPECT_EQ(*read_file(out / "notes.txt"), "kept");
  EXPECT_EQ(*read_file(work / "Tool.ttf"), "kept");
  // symlink_status looks at the entry itself. A save that replaced the name would have left a
  // regular file here.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(work / "pipe.quillora")));

  // Every kind on the list, in any case, and a package's own files.
  std::string script;
  // Text and data kinds are listed under script-output, the rest directly in the write folder.
  // Mixed case such as .OTF and .CSV shows that extensions are compared without regard to case.
  const std::vector<std::string> written = {"a.ttf", "a.OTF", "a.woff", "a.woff2", "a.ttc", "a.designspace",
                                            "a.glyphs", "a.quillora", "a.fea", "script-output/a.txt",
                                            "script-output/a.md", "script-output/a.CSV", "script-output/a.json",
                                            "a.svg", "a.png", "a.pdf", "A.ufo/metainfo.plist",
                                            "A.ufo/glyphs/a.glif"};
  for (const auto& name : written)
    script += "assert(io.open(" + lit(work / name) + ", 'w')):close() ";
  // All the opens are joined into one script. Each assert raises on a nil result, so the first
  // file refused fails the run with its own message.
  auto r = run(script + "save(" + lit(work / "saved.quillora") + ")");
  ASSERT_TRUE(r.ok()) << r.message;
  for (const auto& name : written) {
    ASSERT_TRUE(fs::exists(work / name)) << name;
    // The mask 0111 covers the execute bits of owner, group and others: a mode of 0644 leaves
    // nothing, 0755 would leave 0111.
    EXPECT_EQ(fs::status(work / name).permissions() & fs::perms(0111), fs::perms::none) << name;
  }
}

// The hidden-name rule holds for every folder on the way, the write folder's
// own path included: with the font in repo/.git/, nothing of git's is written.
TEST_F(ScriptFiles, NoFolderOnTheWayIsHidden) {
  const fs::path repo = dir.path() / "repo", git = repo / ".git";
  fs::create_directories(git / "hooks");
  write(git / "config", "[core]\n");
  // The .git folder is itself named as a write folder, and that grant does not lift the rule. work
  // stays second, for the check at the end.
  context.write_folders = {git, work};
  const std::string hidden = "a script does not write to a hidden file or folder (a name starting with \".\")";
  // Neither config nor x.txt here would pass the rule on kinds and places, yet the hidden-name
  // message is the one expected, so that rule has to be reported first.
  for (const std::string& script : {"io.open(" + lit(git / "config") + ", 'w')", "io.open(" + lit(git / "hooks" / "x.txt") + ", 'w')",
                                   "io.open(" + lit(git / "notes.md") + ", 'a')", "export_ttf(" + lit(git / "hooks" / "a.ttf") + ")",
                                   "save(" + lit(git / "a.quillora") + ")"}) {
    auto r = run(script);
    EXPECT_FALSE(r.ok()) << script;
    EXPECT_NE(r.message.find(hidden), std::string::npos) << script << "\n" << r.message;
  }
  EXPECT_EQ(*read_file(git / "config"), "[core]\n");
  // An empty hooks folder shows that neither the script's text file nor the exported font landed
  // there.
  EXPECT_TRUE(fs::is_empty(git / "hooks"));
  // One unusable write folder does not spoil the other: work still takes files in the same
  // context.
  auto r = run("assert(io.open(" + lit(out / "a.txt") + ", 'w')):close()");
  EXPECT_TRUE(r.ok()) << r.message;
}

// All the files of a run together stay within the total cap: a writing API
// call past it is refused, a stream past it ends the run.
TEST_F(ScriptFiles, TheFilesOfARunStayWithinATotal) {
  // The two loop files hold 1,048,576 bytes each, exactly the cap for one file, and together
  // exactly the total of 2,097,152. Both limits are therefore reached and not passed, and a single
  // further byte is too many.
  ScriptLimits limits;
  limits.file_bytes = std::size_t(1) << 20;
  limits.files_bytes = std::size_t(2) << 20;
  // At the full total, save fails with an error that pcall catches, and the script goes on to
  // print it. The one byte to c.txt then ends the run, so 'went on' is missing from the output
  // while the earlier line is kept.
  auto r = run_script("for _, n in ipairs({'a', 'b'}) do "
                      "  local f = assert(io.open(" + lit(out) + " .. '/' .. n .. '.txt', 'w')) "
                      "  f:write(('x'):rep(1 << 20)) f:close() end "
                      "print(pcall(save, " + lit(work / "f.quillora") + ")) "
                      "local f = io.open(" + lit(out / "c.txt") + ", 'w') f:write('x') f:close() print('went on')",
                      "en", context, limits);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.message, "script stopped: more than 2 MB written to files in all");
  EXPECT_EQ(r.output, "false\tcannot save \"" + (work / "f.quillora").string() +
                          "\": more than 2 MB written to files in all\n");
  EXPECT_EQ(fs::file_size(out / "a.txt"), 1u << 20);
  EXPECT_EQ(fs::file_size(out / "b.txt"), 1u << 20);
  EXPECT_FALSE(fs::exists(work / "f.quillora"));
  // Opening c.txt created it, but the refused byte did not reach it.
  EXPECT_EQ(fs::file_size(out / "c.txt"), 0u);
  auto fr = run_script("for i = 1, 3 do local f = io.open(" + lit(out) + " .. '/' .. i .. '.txt', 'w') "
                       "f:write(('x'):rep(1 << 20)) f:close() end", "fr", context, limits);
  EXPECT_EQ(fr.message, "script arrêté : plus de 2 Mo écrits dans des fichiers en tout");
}

TEST_F(ScriptFiles, SearchpathFindsPermittedFilesOnly) {
  write(second / "lib" / "y.lua", "return 2");
  // The dot in 'lib.y' becomes a slash by default. The second call names '_' as the separator, so
  // 'lib_y' gives the same file. An empty path still returns two values, nil and a message, which
  // is why select counts 2.
  auto r = run("print(package.searchpath('lib.y', package.path)) "
               "print(package.searchpath('lib_y', " + lit(second / "?.lua") + ", '_', '/')) "
               "print(select('#', package.searchpath('none', '')))");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, (second / "lib" / "y.lua").string() + "\n" + (second / "lib" / "y.lua").string() + "\n2\n");
}

TEST_F(ScriptFiles, FilesInsideThePermittedFoldersWork) {
  auto r = run("local f = assert(io.open(" + lit(out / "out.txt") + ", 'w')) f:write('made') f:close() "
               "for l in io.lines(" + lit(out / "out.txt") + ") do print(l) end "
               "io.output(" + lit(out / "o2.txt") + ") io.write('w') io.output():close() "
               "print(io.open(" + lit(allowed / "missing.txt") + "))");
  ASSERT_TRUE(r.ok()) << r.message;
  // The first five characters are the line read back through io.lines; the result for the missing
  // file follows them.
  EXPECT_EQ(r.output.substr(0, 5), "made\n");
  EXPECT_NE(r.output.find("missing.txt: folder or file not found"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(out / "o2.txt"));
}

// What a file that cannot be opened or searched for returns is worded in the
// run's language, the system's own text left out.
TEST_F(ScriptFiles, MissingFilesAreWordedInTheRunsLanguage) {
  const std::string missing = lit(allowed / "missing.txt");
  // The opened text ends with a tab and 2, the error number that io.open returns as its third
  // result. It stays the same in each language while the words before it change.
  struct Case {
    const char* lang;
    const char* opened;
    const char* searched;
  };
  const Case cases[] = {
      {"en", "missing.txt: folder or file not found\t2", "no file '"},
      {"fr", "missing.txt : dossier ou fichier introuvable\t2", "aucun fichier « "},
  };
  for (const Case& c : cases) {
    auto r = run("print(io.open(" + missing + ")) print(package.searchpath('none', " + missing + "))", c.lang);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_NE(r.output.find(c.opened), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(std::string(c.searched) + (allowed / "missing.txt").string()), std::string::npos) << r.output;
    // The system's own wording must not slip through, in the English run either.
    EXPECT_EQ(r.output.find("No such file"), std::string::npos) << r.output;
  }
  // io.lines has no second result to return, so it raises, and the words are found in the run's
  // message.
  auto lines = run("for l in io.lines(" + missing + ") do end", "fr");
  EXPECT_NE(lines.message.find("impossible d'ouvrir le fichier « " + (allowed / "missing.txt").string() +
                               " » (dossier ou fichier introuvable)"),
            std::string::npos)
      << lines.message;
}

TEST_F(ScriptFiles, RequireSearchesTheFoldersInOrder) {
  // The same module lies in both folders. The first folder listed wins, so the copy in second is
  // not the one loaded.
  write(allowed / "a" / "b.lua", "return 'first a.b'");
  write(second / "a" / "b.lua", "return 'second a.b'");
  // The chunk receives its module name as "...", so this returns 'pkg init pkg'.
  write(second / "pkg" / "init.lua", "return 'pkg init ' .. ...");
  // A dot in a module name stands for a folder step: require("util.lua") looks for util/lua.lua
  // and does not read ".lua" as an extension.
  write(allowed / "util" / "lua.lua", "return 'util/lua'");
  write(allowed / "none.lua", "count = (count or 0) + 1");
  write(allowed / "no.lua", "count = (count or 0) + 1 return false");
  write(allowed / "bad.lua", "return = 1");
  // Both counting modules share one global. none returns nothing, so require gives true, and two
  // calls leave count at 1. no returns false, and two calls take count from 1 to 2: false is kept
  // as the module's result and the file is not run again. bad fails the same way twice, so a
  // failed load does not leave the module marked as loaded.
  auto r = run(R"(
    print(require("a.b"), require("pkg"), require("util.lua"))
    print(require("none"), require("none"), count)
    print(require("no"), require("no"), count)
    print(require("string") == string)
    print(pcall(require, "bad"))
    print(pcall(require, "bad"))
  )");
  ASSERT_TRUE(r.ok()) << r.message;
  const std::string bad = (allowed / "bad.lua").string();
  EXPECT_EQ(r.output, "first a.b\tpkg init pkg\tutil/lua\n"
                      "true\ttrue\t1\n"
                      "false\tfalse\t2\n"
                      "true\n"
                      "false\t[string \"" + bad + "\"]:1: unexpected symbol near '='\n"
                      "false\t[string \"" + bad + "\"]:1: unexpected symbol near '='\n");
  context.allowed_folders.clear();
  r = run("require('x')");
  EXPECT_EQ(first_line(r.message),
            "the script stopped on an error: require: module \"x\" not found in the scripts and plugins folders "
            "(no folder allowed)");
}

TEST_F(ScriptFiles, LoadfileAndDofile) {
  // Placed in the second folder, so the bare name 'two.lua' is found only if all the scripts
  // folders are searched.
  write(second / "two.lua", "return 2, 3");
  write(allowed / "syntax.lua", "x = = 1");
  // The length is given because the literal contains zero bytes; without it the string would end
  // at the first of them. The file is then refused as not UTF-8 text.
  write(allowed / "utf16.lua", std::string("\xFF\xFE r\0e\0", 6));
  // A byte order mark is not skipped: its first byte, 0xEF or 239, is the symbol the syntax error
  // names.
  write(allowed / "bom.lua", "\xEF\xBB\xBFreturn 1");
  // loadfile returns nil and a message for a bad file, while dofile raises, so the dofile calls
  // expected to fail are wrapped in pcall.
  auto r = run("print(loadfile('two.lua')()) print(select(2, loadfile('syntax.lua'))) "
               "print(loadfile(" + lit(allowed / "missing.lua") + ")) print(loadfile('utf16.lua')) "
               "print(dofile('two.lua')) print(pcall(dofile, " + lit(allowed / "missing.lua") + ")) "
               "print(pcall(dofile, 'bom.lua'))");
  ASSERT_TRUE(r.ok()) << r.message;
  const std::string missing = (allowed / "missing.lua").string();
  EXPECT_EQ(r.output,
            "2\t3\n"
            "syntax error in the script: [string \"" + (allowed / "syntax.lua").string() +
                "\"]:1: unexpected symbol near '='\n"
            "nil\tcannot read \"" + missing + "\": folder or file not found\n"
            "nil\tcannot read \"utf16.lua\": not a text file (UTF-8)\n"
            "2\t3\n"
            "false\tcannot read \"" + missing + "\": folder or file not found\n"
            "false\t[string \"" + (allowed / "bom.lua").string() + "\"]:1: unexpected symbol near '<\\239>'\n");
}

TEST_F(ScriptFiles, ListFiles) {
  // These names try the edges of the extension filter: capital letters, a bare ".lua" that is a
  // hidden name, a file called "lua" with no extension, and a folder ending in .lua. Only A.Lua
  // and B.lua count as .lua files.
  write(work / "A.Lua", "");
  write(work / ".lua", "");
  write(work / "lua", "");
  write(work / "b.txt", "");
  fs::create_directories(work / "sub.lua");
  const auto t = fs::last_write_time(work / "A.Lua");
  // All the files get one modification time, so time cannot decide their order and the names
  // expected below come out the same on each run.
  for (const char* n : {"A.Lua", ".lua", "lua", "b.txt"}) fs::last_write_time(work / n, t);
  write(work / "B.lua", "");
  fs::last_write_time(work / "B.lua", t);
  // '.LUA', 'lua' and '...lua' must select the same files, so leading dots and case do not matter.
  // Without a filter the list has four entries: A.Lua, B.lua, b.txt and lua, leaving out the
  // hidden file and the folder. A missing folder gives an empty list and no error.
  auto r = run("for _, e in ipairs({'.LUA', 'lua', '...lua'}) do local l = list_files(" + lit(work) +
               ", e) local n = {} for i, f in ipairs(l) do n[i] = f.name end print(table.concat(n, ',')) end "
               "local all = list_files(" + lit(work) + ") print(#all, all[1].path == " + lit(work / "A.Lua") +
               ", math.type(all[1].modified)) print(#list_files(" + lit(work / "missing") + "))");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "A.Lua,B.lua\nA.Lua,B.lua\nA.Lua,B.lua\n4\ttrue\tinteger\n0\n");
}


// The files that build and package tools read as commands are never planted
// beside the font, nor rewritten there: text and data files go into the
// scripts' own folder only, which the first such write makes.
TEST_F(ScriptFiles, NoBuildOrPackageFileIsPlanted) {
  write(work / "requirements.txt", "fonttools\n");
  const std::string kind = "a script writes only font, source, project, feature code, image and document files";
  // Nine names times four ways of writing make 36 runs. Extensions such as .txt, .json and .md are
  // allowed in script-output, so these names are refused for where they lie.
  for (const char* name : {"CMakeLists.txt", "package.json", "requirements.txt", "CMakeCache.txt", "composer.json",
                           "deno.json", "Makefile.txt", "AGENTS.md", "sub/tasks.json"}) {
    for (const char* how : {"io.open({}, 'w')", "io.open({}, 'a')", "io.output({})", "save({})"}) {
      // The call template is chosen at run time, so fmt::runtime is needed: fmt otherwise wants a
      // format string known when compiling. {} receives the quoted path.
      const std::string script = fmt::format(fmt::runtime(how), lit(work / name));
      auto r = run(script);
      EXPECT_FALSE(r.ok()) << script;
      EXPECT_NE(r.message.find("\"" + (work / name).string() + "\": " + kind), std::string::npos) << script << "\n" << r.message;
    }
  }
  auto fr = run("io.open(" + lit(work / "package.json") + ", 'w')", "fr");
  EXPECT_NE(fr.message.find("« " + (work / "package.json").string() + " » : un script n'écrit que des fichiers de fonte"),
            std::string::npos) << fr.message;
  EXPECT_NE(fr.message.find("dans le dossier script-output d'un dossier d'écriture seulement"), std::string::npos) << fr.message;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(work)) left.push_back(e.path().filename().string());
  // Only the file planted at the start remains. The folder sub of "sub/tasks.json" must be missing
  // too, so a refused write makes no folder on its way.
  EXPECT_EQ(left, std::vector<std::string>{"requirements.txt"});
  EXPECT_EQ(*read_file(work / "requirements.txt"), "fonttools\n");

  // Inside its own folder a script writes any of them: no tool looks there.
  CurrentDir here(work);
  auto r = run("local f = assert(io.open('script-output/report.csv', 'w')) f:write('a,1') f:close() "
               "assert(io.open(" + lit(out / "package.json") + ", 'w')):close() "
               "print(io.open('script-output/report.csv'):read('a'))");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "a,1\n");
  EXPECT_TRUE(fs::is_regular_file(out / "package.json"));
  // A link in its place is refused as any link is.
  fs::remove_all(out);
  fs::create_directory_symlink(outside, out);
  r = run("io.open(" + lit(out / "x.txt") + ", 'w')");
  EXPECT_NE(r.message.find("is outside the allowed folders"), std::string::npos) << r.message;
  EXPECT_TRUE(outside_untouched());
}

// A file with a second name (a hard link) is never written through: its
// other name may lie anywhere. Nor is one with an execute bit. The checks are
// made on the opened file, before a byte changes, "w" included.
TEST_F(ScriptFiles, AHardLinkCarriesNoWriteOut) {
  write(outside / "Other.ttf", "OTTO-outside");
  // Made by hand because a hard link needs its folder to exist, and here no script has written
  // yet.
  fs::create_directories(out);
  // A hard link is a second name for the same file, and the path shows nothing of it: notes.txt
  // lies fully inside script-output while its bytes are those of secret.txt. The checks on folders
  // and symbolic links cannot see this.
  fs::create_hard_link(outside / "secret.txt", out / "notes.txt");
  fs::create_hard_link(outside / "Other.ttf", work / "Font.ttf");
  const std::string linked = "the file has other names (a hard link): a script does not write to it";
  struct Attack {
    std::string script, expected;
  } attacks[] = {
      {"io.open(" + lit(out / "notes.txt") + ", 'a')", "io.open: \"" + (out / "notes.txt").string() + "\": " + linked},
      {"io.open(" + lit(out / "notes.txt") + ", 'w')", linked},
      {"io.open(" + lit(work / "Font.ttf") + ", 'r+b')", linked},
      {"io.open(" + lit(work / "Font.ttf") + ", 'w+')", linked},
      {"io.output(" + lit(out / "notes.txt") + ")", linked},
  };
  for (const auto& a : attacks) {
    auto r = run(a.script);
    EXPECT_FALSE(r.ok()) << a.script;
    EXPECT_NE(r.message.find(a.expected), std::string::npos) << a.script << "\n" << r.message;
  }
  auto fr = run("io.open(" + lit(out / "notes.txt") + ", 'a')", "fr");
  EXPECT_NE(fr.message.find("io.open : « " + (out / "notes.txt").string() +
                            " » : le fichier porte d'autres noms (lien physique) : un script n'y écrit pas"),
            std::string::npos) << fr.message;
  // Modes 'w' and 'w+' normally empty a file as it is opened, so the outside bytes surviving shows
  // that the refusal came before that.
  EXPECT_EQ(*read_file(outside / "secret.txt"), "secret");
  EXPECT_EQ(*read_file(outside / "Other.ttf"), "OTTO-outside");
  // Nor a read: the second name may carry a file from anywhere into a folder
  // the script may read, scripts and modules included.
  fs::create_hard_link(outside / "evil.lua", allowed / "evil.lua");
  const std::string unread = "the file has other names (a hard link): a script does not read it";
  // loadfile returns its message instead of raising, so its script prints the message and then
  // calls error('stop'). This way all the entries end in a failed run and share one loop.
  const std::pair<std::string, std::string> reads[] = {
      {"io.open(" + lit(work / "Font.ttf") + ")", "io.open: \"" + (work / "Font.ttf").string() + "\": " + unread},
      {"for l in io.lines(" + lit(out / "notes.txt") + ") do print(l) end", unread},
      {"io.input(" + lit(out / "notes.txt") + ")", unread},
      {"dofile('evil.lua')", "dofile: \"evil.lua\": " + unread},
      {"require('evil')", unread},
      {"print(select(2, loadfile('evil.lua'))) error('stop')", "loadfile: \"evil.lua\": " + unread},
  };
  for (const auto& [script, expected] : reads) {
    auto r = run(script);
    EXPECT_FALSE(r.ok()) << script;
    // The expected text may be in the output, as for loadfile, or in the message, as for the
    // others, so the two are searched together.
    const std::string seen = r.output + r.message;
    EXPECT_NE(seen.find(expected), std::string::npos) << script << "\n" << seen;
    EXPECT_EQ(seen.find("OTTO-outside"), std::string::npos) << script;
    // The first "evil" seen must be the start of "evil.lua". Had the module run and shown its
    // value, a bare "evil" could come first and the two positions would differ; when neither
    // occurs, both are npos and equal.
    EXPECT_EQ(seen.find("evil"), seen.find("evil.lua")) << script;  // never "return 'evil'" run
  }
  auto fr_read = run("io.open(" + lit(work / "Font.ttf") + ")", "fr");
  EXPECT_NE(fr_read.message.find("io.open : « " + (work / "Font.ttf").string() +
                                 " » : le fichier porte d'autres noms (lien physique) : un script ne le lit pas"),
            std::string::npos) << fr_read.message;
  // A safe write replaces the name rather than writing through it.
  auto r = run("print(pcall(save, " + lit(work / "Font.ttf") + "))");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(*read_file(outside / "Other.ttf"), "OTTO-outside");
}

// A run killed while it appends leaves the copy it was writing beside the
// file; the next rewrite of that file removes the copies whose writer has
// ended, not those of a writer still running.
TEST_F(ScriptFiles, AnAppendRemovesTheCopiesOfAKilledAppend) {
  const fs::path target = work / "x.fea";
  write(target, "feature a {} a;\n");
  // A real process is needed, as the leftover copy belongs to a process that has ended. The script
  // flushes its write, so the new bytes are in the copy, and then loops until it is killed.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The append's copy is made and half written; the run goes on until it is killed.
    run_script("local f = io.open(" + lit(target) + ", 'a') f:write('feature b') f:flush() while true do end", "en",
               context);
    ::_exit(1);
  }
  // A copy's name is a dot, the file's name, the writer's process number and a random-looking
  // tail, as in ".x.fea.1234.". The number is what lets a later run ask whether the writer still
  // lives.
  const std::string dead_head = "." + target.filename().string() + "." + std::to_string(child) + ".";
  auto copy_written = [&] {
    for (const auto& e : fs::directory_iterator(work))
      if (e.path().filename().string().starts_with(dead_head) && fs::file_size(e.path()) > 16) return true;
    return false;
  };
  // Waits at most 2000 times 5 ms, about ten seconds, so a child that never makes its copy cannot
  // hang the test.
  for (int i = 0; i < 2000 && !copy_written(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(child, SIGKILL);
  int status = 0;
  // A killed child keeps its process number until its parent collects it. Without this wait the
  // writer could still look alive and its copy would rightly be kept.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the script ended before it was killed";
  // The parent of the test process serves as a writer that is still running, so a copy carrying
  // its number has to stay.
  const std::string live = "." + target.filename().string() + "." + std::to_string(::getppid()) + ".k3j9x0aa.tmp";
  write(work / live, "a running writer's copy");
  auto copies = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work))
      if (e.path().filename().string().starts_with(".x.fea.")) names.push_back(e.path().filename().string());
    // The order in which a folder lists its entries is not specified, so the names are sorted to
    // make the comparison below steady.
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = copies();
  ASSERT_EQ(before.size(), 2u);
  EXPECT_TRUE(std::find(before.begin(), before.end(), live) != before.end());
  // The killed append worked on its copy, so the file itself still has its old content.
  EXPECT_EQ(*read_file(target), "feature a {} a;\n");

  auto r = run("local f = io.open(" + lit(target) + ", 'a') f:write('feature c {} c;\\n') f:close()");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(*read_file(target), "feature a {} a;\nfeature c {} c;\n");
  // The finished append removed the dead writer's copy and left none of its own; the running
  // writer's copy is the one that remains.
  EXPECT_EQ(copies(), std::vector<std::string>{live});
}

// A thread swaps a hard link to a file outside, a file with an execute bit
// and a plain file into one name, again and again, while the script opens
// it to append and to rewrite its first bytes: only the plain file is ever
// written.
TEST_F(ScriptFiles, ASwappedHardLinkOrProgramIsNeverWritten) {
  fs::create_directories(out);
  // The three names share one folder, so a rename stays on one file system and swaps the entry in
  // a single step: the script finds one file or the other under the name.
  const fs::path target = out / "log.txt", staged = out / "staged.txt", moved = out / "moved.txt";
  write(target, "plain");
  const std::string program = "#!/bin/sh\necho ran\n";
  std::atomic<bool> done{false};
  std::atomic<int> programs_changed{0}, cycles{0};
  std::thread swapper([&] {
    std::error_code ec;
    while (!done.load()) {
      // The first swap puts the file from outside under the name. The rename below moves only the
      // name, so secret.txt itself stays where it is.
      fs::create_hard_link(outside / "secret.txt", staged, ec);
      if (!ec) fs::rename(staged, target, ec);
      std::this_thread::yield();
      { std::ofstream(staged, std::ios::binary) << program; }
      fs::permissions(staged, fs::perms(0755), ec);
      // The program is watched through a descriptor of its own: the script's
      // rewrites may replace its name, never change its bytes.
      const int watched = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
      fs::rename(staged, target, ec);
      std::this_thread::yield();
      // The program is moved aside and deleted, so for a moment the name does not exist at all. An
      // append that comes just then creates a new file.
      fs::rename(target, moved, ec);
      fs::remove(moved, ec);
      // One byte longer than the program, so that growth shows as well: an appended byte would
      // make pread return size + 1 and not size.
      std::string bytes(program.size() + 1, '\0');
      // A descriptor that could not be opened counts as a change too, so a cycle that was not
      // observed cannot pass as a good one.
      if (watched < 0 || ::pread(watched, bytes.data(), bytes.size(), 0) != ssize_t(program.size()) ||
          bytes.substr(0, program.size()) != program)
        ++programs_changed;
      if (watched >= 0) ::close(watched);
      { std::ofstream(staged, std::ios::binary) << "plain"; }
      fs::rename(staged, target, ec);
      ++cycles;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  ScriptLimits limits;
  limits.created_files = std::size_t(1) << 30;  // the append makes the file whenever it is missing
  // 'a' would add an x at the end, and 'r+b' would overwrite the first byte with X. On secret.txt
  // or the program, either would show in the comparisons that follow.
  auto r = run_script("local opened, clock = 0, os.clock() "
                      "while os.clock() - clock < 0.4 do "
                      "  local ok, f = pcall(io.open, " + lit(target) + ", 'a') "
                      "  if ok and f then opened = opened + 1 f:write('x') f:close() end "
                      "  ok, f = pcall(io.open, " + lit(target) + ", 'r+b') "
                      "  if ok and f then opened = opened + 1 f:write('X') f:close() end "
                      "end print(opened > 0)", "en", context, limits);
  // Joined before any ASSERT can leave the test, because the thread uses local variables by
  // reference.
  done = true;
  swapper.join();
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "true\n");
  // More than ten full cycles must have run while the script was working, or the checks below
  // would say little about the race.
  EXPECT_GT(cycles.load(), 10);
  EXPECT_EQ(programs_changed.load(), 0) << "a file with an execute bit was written";
  EXPECT_EQ(*read_file(outside / "secret.txt"), "secret");
  EXPECT_TRUE(outside_untouched());
}

// A run creates a bounded number of files, empty ones too; rewriting a file
// it made is no new file. A write past the end after a seek counts the hole.
TEST_F(ScriptFiles, ARunCreatesFewFilesAndCountsTheHoles) {
  ScriptLimits limits;
  limits.created_files = 5;
  struct Case {
    std::string lang, message;
  } cases[] = {
      {"en", "script stopped: more than 5 files created"},
      {"fr", "script arrêté : plus de 5 fichiers créés"},
  };
  for (const auto& c : cases) {
    fs::remove_all(out);
    // Each turn makes one new file and reopens 1.txt. Only the new ones count, so files 1 to 5 are
    // made and the sixth ends the run; counting the reopened file would stop it sooner.
    auto r = run_script("for i = 1, 100 do assert(io.open(" + lit(out) + " .. '/' .. i .. '.txt', 'w')):close() "
                        "assert(io.open(" + lit(out / "1.txt") + ", 'a')):close() end", c.lang, context, limits);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 5);
  }
  fs::remove_all(out);
  // a.quillora and four text files use up the limit of five. b.quillora is refused with an error
  // that pcall catches, and saving a.quillora again succeeds, as that file was made by this run.
  auto r = run_script("print(pcall(save, " + lit(work / "a.quillora") + ")) "
                      "for i = 1, 4 do assert(io.open(" + lit(out) + " .. '/' .. i .. '.txt', 'w')):close() end "
                      "print(pcall(save, " + lit(work / "b.quillora") + ")) print(pcall(save, " + lit(work / "a.quillora") + "))",
                      "en", context, limits);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "true\nfalse\tcannot save \"" + (work / "b.quillora").string() + "\": more than 5 files created\ntrue\n");
  EXPECT_FALSE(fs::exists(work / "b.quillora"));

  // Starting again from the default limits drops the limit of five files, so the runs below are
  // stopped by bytes alone.
  limits = {};
  limits.file_bytes = std::size_t(1) << 20;
  limits.files_bytes = std::size_t(2) << 20;
  fs::remove_all(out);
  // Writing one byte at position 900,000 gives a file of 900,001 bytes, nearly all hole. That fits
  // the 1,048,576 of one file; two files make 1,800,002, under the total of 2,097,152, and the
  // third would reach 2,700,003.
  r = run_script("for i = 1, 4 do local f = assert(io.open(" + lit(out) + " .. '/h' .. i .. '.txt', 'w')) "
                 "f:seek('set', 900000) f:write('x') f:close() end", "en", context, limits);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.message, "script stopped: more than 2 MB written to files in all");
  std::uintmax_t apparent = 0;
  // file_size gives the length with its holes, the same measure that the limit uses, and not the
  // space taken on disk.
  for (const auto& e : fs::directory_iterator(out)) apparent += e.file_size();
  EXPECT_LE(apparent, limits.files_bytes);
  // A position of 4 << 30 lies past the cap for one file by itself. The single byte is refused
  // before it lands, so the file keeps size 0.
  r = run_script("local f = assert(io.open(" + lit(out / "far.txt") + ", 'w')) f:seek('set', 4 << 30) f:write('x') f:close()",
                 "en", context, limits);
  EXPECT_EQ(r.message, "script stopped: more than 1 MB in one file");
  EXPECT_EQ(fs::file_size(out / "far.txt"), 0u);
}

// No hidden name on the way to a file a script reads: not in the current
// folder (.ssh/id_rsa, .bashrc), not beside the document (.git/config), not
// in the folder's own path. The scripts' folders may lie in a hidden
// settings folder, and their files read there as ever.
TEST_F(ScriptFiles, NoHiddenFileIsRead) {
  const fs::path home = dir.path() / "home", config = dir.path() / ".config" / "scripts";
  write(home / ".ssh" / "id_rsa", "KEY");
  write(home / ".bashrc", "alias");
  write(home / "notes.txt", "noted");
  write(work / ".git" / "config", "token");
  write(dir.path() / ".hidden" / "a.txt", "hid");
  write(config / "lib.lua", "return 'lib'");
  write(config / "data.csv", "1,2");
  write(config / ".private.lua", "return 'private'");
  // The scripts folder lies below .config. A hidden folder on the way to it is accepted, since it
  // is the scripts folder that was granted.
  context.allowed_folders = {config};
  // .hidden is granted for reading like home, but as a read folder it gets no such exception, and
  // a.txt in it is refused.
  context.read_folders = {home, dir.path() / ".hidden"};
  const std::string hidden = "a script reads neither a hidden file nor what a hidden folder holds (a name starting with \".\")";
  for (const fs::path& file : {home / ".ssh" / "id_rsa", home / ".bashrc", work / ".git" / "config", dir.path() / ".hidden" / "a.txt"}) {
    for (const char* how : {"io.open({})", "io.lines({})", "io.input({})", "loadfile({})"}) {
      const std::string script = fmt::format(fmt::runtime(how), lit(file));
      auto r = run(script);
      const std::string seen = r.ok() ? r.output : r.message;
      EXPECT_EQ(seen.find("KEY"), std::string::npos);
      // The check for "KEY" stands before this line so that loadfile is covered by it. Its refusal
      // has another wording, so the message is not compared.
      if (std::string(how) == "loadfile({})") continue;  // outside the scripts' folders
      EXPECT_NE(r.message.find("\"" + file.string() + "\": " + hidden), std::string::npos) << script << "\n" << r.message;
    }
  }
  // .ssh and .hidden list as empty, and home shows only notes.txt. searchpath answers "no file"
  // for a key that exists. In the scripts folder lib.lua and data.csv can be read, but
  // .private.lua cannot: the exception covers the way to the folder, not hidden names inside it.
  auto r = run("print(#list_files(" + lit(home / ".ssh") + "), #list_files(" + lit(home) + "), #list_files(" +
               lit(dir.path() / ".hidden") + ")) print(package.searchpath('id_rsa', " + lit(home / ".ssh" / "?") + ")) "
               "print(require('lib'), io.open(" + lit(config / "data.csv") + "):read('a'), io.open(" + lit(home / "notes.txt") + "):read('a')) "
               "print(select(2, loadfile(" + lit(config / ".private.lua") + ")))");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.output, "0\t1\t0\nnil\tno file '" + (home / ".ssh" / "id_rsa").string() + "'\nlib\t1,2\tnoted\n"
                      "loadfile: \"" + (config / ".private.lua").string() + "\": " + hidden + "\n");
  auto fr = run("io.open(" + lit(work / ".git" / "config") + ")", "fr");
  EXPECT_NE(fr.message.find("io.open : « " + (work / ".git" / "config").string() +
                            " » : un script ne lit ni un fichier caché ni ce que contient un dossier caché (nom commençant par « . »)"),
            std::string::npos) << fr.message;
}

// A document path typed with a trailing separator, as shell completion types
// a package, gives the folder that holds the package.
TEST(ScriptFolders, TheFolderHoldingAPathIgnoresATrailingSeparator) {
  // Relative paths are completed from the current folder, so a bare "f.quillora" gives the current
  // folder itself and not an empty path. The test creates none of these files, so the answer must
  // come from the text of the path.
  const fs::path here = fs::current_path();
  for (const auto& [given, folder] : std::vector<std::pair<std::string, fs::path>>{
           {"doc/Link.ufo/", here / "doc"}, {"doc/Link.ufo", here / "doc"}, {"doc/Link.ufo/.", here / "doc"},
           {"doc//Link.ufo//", here / "doc"}, {"/a/b.quillora", "/a"}, {"f.quillora", here}}) {
    EXPECT_EQ(folder_holding(given), folder) << given;
  }
}

}  // namespace
}  // namespace quillora::lua
