// The whole font through the script API: feature code, the TrueType build and
// its file, the project file, batch lines and kerning compression.
#include <fstream>

#include "api_fixture.h"
#include "core/features/feature_assembly.h"
#include "core/model/kerning.h"
#include "test_support.h"

namespace quillora::lua {
namespace {
namespace fs = std::filesystem;

std::string file_text(const fs::path& path) {
  // Binary mode keeps the string as long as the file, which the export test relies on when it
  // compares with Lua's #bytes. A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ScriptOutcome run_in(const fs::path& folder, const Font& font, const std::string& script, const std::string& lang = "en") {
  ScriptContext context;
  // The script may write in this folder alone. The rest of the context keeps its defaults, so no
  // project folder or source is set.
  context.write_folders = {folder};
  return run_lua_script(font, script, lang, ScriptLimit{}, context);
}

TEST(ApiProject, FeatureCodeIsCheckedThenStored) {
  Font font = api_font();
  font.features = "feature liga { sub A V by n; } liga;\n";
  // The first set_features lacks the semicolon after the value and raises. features() then still
  // returns the old text, which shows that a refused text is not stored. e:sub(1, 10) keeps just
  // the prefix 'features: ', so the test does not depend on the wording of the compile error.
  const std::string script =
      "local ok, e = pcall(set_features, 'feature kern { pos A V -40 } kern;') print(ok, e:sub(1, 10))\n"
      "print(features() == 'feature liga { sub A V by n; } liga;\\n')\n"
      "set_features('languagesystem DFLT dflt;\\n') print(features()) set_features('') print(#features())";
  const ScriptOutcome o = run_on(font, script);
  ASSERT_TRUE(o.ok()) << o.message;
  // The blank line comes from the stored text's own line break followed by the one print adds.
  EXPECT_EQ(o.output, "false\tfeatures: \ntrue\nlanguagesystem DFLT dflt;\n\n0\n");
  // With the automatic features on, an empty text leaves only the generated block.
  Font automatic = api_font();
  automatic.auto_features = true;
  const ScriptOutcome generated = run_on(automatic, "set_features('')");
  ASSERT_TRUE(generated.ok()) << generated.message;
  // The expected text comes from running the assembler on a copy with the user's code cleared, so
  // the test does not have to spell out the generated block.
  Font expected = automatic;
  expected.features.clear();
  assemble_feature_code(expected);
  EXPECT_EQ(generated.font->features, expected.features);
  EXPECT_EQ(user_feature_code(*generated.font), "");
}

TEST(ApiProject, CompileAndExportTtfGiveTheSameBytes) {
  TempDir dir;
  const fs::path ttf = dir.path() / "f.ttf";
  // compile() returns the font as a string, and export_ttf returns the number of bytes it wrote.
  // The bytes 0, 1, 0, 0 are the version tag that opens a TrueType file.
  const ScriptOutcome o = run_in(dir.path(), api_font(),
                                 "local bytes = compile() print(#bytes, bytes:sub(1, 4) == '\\0\\1\\0\\0')\n"
                                 "print(export_ttf('" + ttf.string() + "'))");
  ASSERT_TRUE(o.ok()) << o.message;
  const std::string written = file_text(ttf);
  EXPECT_EQ(o.output, std::to_string(written.size()) + "\ttrue\n" + std::to_string(written.size()) + "\n");
  EXPECT_FALSE(o.changed);
}

TEST(ApiProject, AFailedBuildOrARefusedPathWritesNothing) {
  TempDir dir;
  const fs::path ttf = dir.path() / "f.ttf";
  // The temporary stream is closed at the end of the statement, so "old" is on disk before the
  // script runs. For it to survive, the build has to succeed before the target is opened for
  // writing.
  std::ofstream(ttf) << "old";
  Font broken = api_font();
  broken.features = "feature kern { pos A V -40 } kern;\n";  // no semicolon: the build fails
  const ScriptOutcome o = run_in(dir.path(), broken, "print(pcall(export_ttf, '" + ttf.string() + "'))");
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output.substr(0, 6), "false\t");
  EXPECT_EQ(file_text(ttf), "old");
  const std::string missing = (dir.path() / "missing" / "f.ttf").string();
  // These runs have no permitted folder, and the message says so. The run below permits the
  // temporary folder, so the path check passes and the missing subfolder shows up at the write,
  // with a different message.
  expect_refusals(api_font(), {{"export_ttf('/etc/quillora.ttf')",
                                "export_ttf : « /etc/quillora.ttf » est hors des dossiers permis (aucun dossier permis)",
                                "export_ttf: \"/etc/quillora.ttf\" is outside the allowed folders (no folder allowed)"}});
  const ScriptOutcome no_folder = run_in(dir.path(), api_font(), "print(select(2, pcall(export_ttf, '" + missing + "')))");
  EXPECT_EQ(no_folder.output, "cannot write \"" + missing + "\": folder or file not found\n");
}

// Feature code that includes files: they are read from the project's folder
// when it lies inside the permitted folders, never from outside it.
TEST(ApiProject, IncludesResolveInTheProjectFolderOnly) {
  TempDir dir;
  const fs::path project = dir.path() / "project", elsewhere = dir.path() / "elsewhere";
  fs::create_directories(project);
  fs::create_directories(elsewhere);
  std::ofstream(project / "liga.fea") << "feature liga { sub A V by n; } liga;\n";
  std::ofstream(elsewhere / "liga.fea") << "feature liga { sub A V by n; } liga;\n";
  // The link itself sits in the project folder but its target does not, so refusing it takes the
  // resolved path and not the one written in the include.
  fs::create_symlink(elsewhere / "liga.fea", project / "linked.fea");
  // The project folder and the permitted folder vary separately, because an include depends on
  // both.
  const auto build = [&](const std::string& features, const fs::path& folder, const fs::path& permitted) {
    ScriptContext context;
    context.write_folders = {permitted};
    context.project_folder = folder;
    Font font = api_font();
    font.features = features;
    return run_lua_script(font, "print(pcall(compile))", "en", ScriptLimit{}, context);
  };
  const ScriptOutcome inside = build("include(liga.fea);\n", project, project);
  ASSERT_TRUE(inside.ok()) << inside.message;
  // On success pcall prints true and then the raw font bytes, so the test looks at the prefix
  // alone.
  EXPECT_EQ(inside.output.substr(0, 5), "true\t") << inside.output;
  struct Case {
    std::string features;
    fs::path folder, permitted;
    std::string expected;
  } refused[] = {
      {"\ninclude(../elsewhere/liga.fea);\n", project, dir.path(), "line 2: Cannot include"},
      {"\n\ninclude(linked.fea);\n", project, dir.path(), "line 3: Cannot include"},
      {"include(liga.fea);\n", project, elsewhere, "line 1: Cannot include \"liga.fea\": the project folder lies outside"},
  };
  for (const Case& c : refused) {
    const ScriptOutcome o = build(c.features, c.folder, c.permitted);
    ASSERT_TRUE(o.ok()) << o.message;
    EXPECT_EQ(o.output.substr(0, 6), "false\t") << o.output;
    EXPECT_NE(o.output.find(c.expected), std::string::npos) << c.features << o.output;
    EXPECT_EQ(o.output.find("jamais été enregistrée"), std::string::npos) << o.output;
  }
  // A font read from a source has no project folder: the refusal names the source.
  ScriptContext context;
  // This source is never created on disk, and the message quotes its file name without the folder.
  context.read_from = dir.path() / "Font.ufo";
  Font font = api_font();
  font.features = "include(liga.fea);\n";
  for (const auto& [lang, expected] :
       {std::pair<std::string, std::string>{"fr", "la fonte a été lue depuis « Font.ufo » et n'a pas de fichier de projet"},
        {"en", "the font was read from \"Font.ufo\" and has no project file: a script reads included files only beside "
               "a saved project (.quillora)"}}) {
    const ScriptOutcome o = run_lua_script(font, "print(pcall(compile))", lang, ScriptLimit{}, context);
    ASSERT_TRUE(o.ok()) << o.message;
    EXPECT_EQ(o.output.substr(0, 6), "false\t") << o.output;
    EXPECT_NE(o.output.find(expected), std::string::npos) << o.output;
  }
}

TEST(ApiProject, SaveWritesTheAlignedFontAndKeepsTheRunsFont) {
  TempDir dir;
  // This makes the bare file name below land in the temporary folder. Being declared after dir, it
  // is destroyed before dir is.
  const CurrentDir here(dir.path());
  const fs::path saved = dir.path() / "s.quillora";
  // The acute of Aacute is out of place until the font is realigned; nothing
  // in the script reads it, so the run's font keeps it where it was.
  const ScriptOutcome o = run_in(dir.path(), api_font(),
                                 "set_note('A', 'saved') print(save('" + saved.string() + "'))\n"
                                 "save('bare.quillora')");
  ASSERT_TRUE(o.ok()) << o.message;
  // save gives print nothing to show, so the output is a lone line break.
  EXPECT_EQ(o.output, "\n");
  EXPECT_EQ(glyph_by_name(*o.font, "Aacute")->layers.at("m01").components[1].xform.dx, 300);  // aligned at the end
  auto reopened = open_project(saved, Lang::Fr);
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_EQ(glyph_by_name(*reopened, "A")->note, "saved");
  const auto& acute = glyph_by_name(*reopened, "Aacute")->layers.at("m01").components[1];
  EXPECT_EQ(acute.xform.dx, 300);
  EXPECT_EQ(acute.xform.dy, 700);
  EXPECT_TRUE(fs::exists(dir.path() / "bare.quillora"));
  // Saving neither changes the run's font nor marks it changed.
  const ScriptOutcome reading = run_in(dir.path(), api_font(), "save('" + saved.string() + "')");
  ASSERT_TRUE(reading.ok()) << reading.message;
  EXPECT_FALSE(reading.changed);
  // This run did nothing but save, so its own font keeps dx = 0. The first run had edited A, and
  // its font was realigned to 300 at the end.
  EXPECT_EQ(glyph_by_name(*reading.font, "Aacute")->layers.at("m01").components[1].xform.dx, 0);
}

TEST(ApiProject, SaveRefusesMissingFoldersAndForeignPlaces) {
  TempDir dir;
  const CurrentDir here(dir.path());
  // A plain file stands where the second path needs a folder. Its content is compared afterwards
  // to show that the attempt did not touch it.
  std::ofstream(dir.path() / "file") << "x";
  const std::string before = file_text(dir.path() / "file");
  for (const char* lang : {"fr", "en"}) {
    const ScriptOutcome o = run_in(dir.path(), api_font(),
                                   "print(select(2, pcall(save, 'missing/font.quillora')))\n"
                                   "print(select(2, pcall(save, 'file/font.quillora')))\n"
                                   "print(select(2, pcall(save, '/etc/font.quillora')))",
                                   lang);
    ASSERT_TRUE(o.ok()) << o.message;
    const std::string folders = dir.path().string();
    // Relative paths are quoted as the script wrote them. A permitted path that cannot be written
    // gets another message than a path outside the permitted folders, which are listed.
    EXPECT_EQ(o.output, std::string(lang) == "fr"
                            ? "impossible d'enregistrer « missing/font.quillora » : dossier ou fichier introuvable\n"
                              "impossible d'enregistrer « file/font.quillora » : dossier ou fichier introuvable\n"
                              "save : « /etc/font.quillora » est hors des dossiers permis (" + folders + ")\n"
                            : "cannot save \"missing/font.quillora\": folder or file not found\n"
                              "cannot save \"file/font.quillora\": folder or file not found\n"
                              "save: \"/etc/font.quillora\" is outside the allowed folders (" + folders + ")\n");
  }
  // save reports a missing folder and does not create it.
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  EXPECT_FALSE(fs::exists("/etc/font.quillora"));
  EXPECT_EQ(file_text(dir.path() / "file"), before);
}

TEST(ApiProject, BatchLinesShareTheRunsSelection) {
  const Font font = api_font();
  const auto contours = [](const Font& f, const char* name) { return glyph_by_name(f, name)->layers.at("m01").contours; };
  const std::string script =
      "print(batch('select upper')) print(batch('round 12') ~= '')\n"
      "print(batch(''), batch('# comment'), batch('round\\n12') ~= '')";
  const ScriptOutcome o = run_on(font, script);
  ASSERT_TRUE(o.ok()) << o.message;
  // The first line, the answer to 'select upper', is cut off. The empty text and the comment both
  // answer an empty string, hence the two tabs. In 'round\n12' the line break acts as a blank, so
  // 12 is still the argument of round.
  EXPECT_EQ(o.output.substr(o.output.find('\n') + 1), "true\n\t\ttrue\n");
  EXPECT_TRUE(o.changed);
  EXPECT_NE(contours(*o.font, "A"), contours(font, "A"));
  EXPECT_EQ(contours(*o.font, "n"), contours(font, "n"));  // not a capital
  // A new run starts with no selection: every glyph is rounded.
  const ScriptOutcome next = run_on(font, "batch('round 12')");
  ASSERT_TRUE(next.ok()) << next.message;
  EXPECT_NE(contours(*next.font, "n"), contours(font, "n"));
  // An empty text still marks the font changed.
  EXPECT_TRUE(run_on(font, "batch('')").changed);
  // A failing line changes nothing and raises no flag.
  expect_refusals(font, {{"batch('frobnicate 3')", "commande inconnue : frobnicate", "unknown command: frobnicate"}});
  EXPECT_FALSE(run_on(font, "pcall(batch, 'frobnicate')").changed);
}

TEST(ApiProject, KerningCompression) {
  Font font = api_font();
  font.groups["public.kern1.A"] = {"A", "Aacute"};
  set_kerning_pair(font, "m01", "A", "V", -40);
  set_kerning_pair(font, "m01", "Aacute", "V", -42);
  const std::string script =
      "local r = compress_kerning('m01') print(r.before, r.classes, r.exceptions, r.removed, r.after, "
      "math.type(r.after))\n"
      "print(kerning('m01')['public.kern1.A'].V)\n"
      "print(compress_kerning('m02', 0).before, compress_kerning('m02', 32767).before, compress_kerning('m01', 2.5).before)";
  const ScriptOutcome o = run_on(font, script);
  ASSERT_TRUE(o.ok()) << o.message;
  // Both glyph pairs go and one class pair replaces them: 2 - 2 + 1 = 1. It takes -40, and -42 is
  // close enough to need no exception. The calls on m02, which has no pairs, show that 0 and 32767
  // are both allowed. The last count is 1 because the first line has already compressed m01, and
  // its threshold of 2.5 shows that fractions are accepted.
  EXPECT_EQ(o.output, "2\t1\t0\t2\t1\tinteger\n-40\n0\t0\t1\n");
  // The threshold is checked before the master: 'nothing' with -1 is refused for the -1.
  expect_refusals(font, {{"compress_kerning('m01', 40000)", "compress_kerning, seuil : 40000 hors de 0 à 32767",
                          "compress_kerning, threshold: 40000 outside 0 to 32767"},
                         {"compress_kerning('nothing', -1)", "compress_kerning, seuil : -1 hors de 0 à 32767",
                          "compress_kerning, threshold: -1 outside 0 to 32767"},
                         {"compress_kerning('Regular')", "compression du crénage : « Regular » n'est pas un master",
                          "kerning compression: \"Regular\" is not a master"}});
}

// A Stop raised while a long call runs ends it with the run's message, a batch
// line undone. The run is given its own clock, so the interpreter looks at the
// flag only every 10,000 instructions: the call itself is the first to see it.
TEST(ApiProject, TheStopEndsLongCalls) {
  Font font = api_font();
  // Rounding would move 0.4, so finding it again after the stopped batch shows that the line was
  // undone.
  edit_glyph(font, 0).layers["m01"].contours[0].nodes[0].x = 0.4;
  for (const char* call : {"batch('round 12')", "compress_kerning('m01')", "compile()"}) {
    ScriptContext context;
    // The flag is up before the run starts, so each call meets it at its first look.
    context.stop_flag = std::make_shared<std::atomic<bool>>(true);
    ScriptLimits limits;
    limits.clock = [] { return Clock::now(); };
    const ScriptOutcome o = run_lua_script(
        font, std::string("print(pcall(function() return ") + call + " end))\n"
              "print(layer('A', 'm01').contours[1].nodes[1].x)",
        "en", ScriptLimit{}, context, limits);
    // pcall catches the stop, and the next print still runs because the few instructions left fall
    // short of 10,000. The run fails all the same, so a script cannot swallow a Stop.
    EXPECT_FALSE(o.ok()) << call;
    EXPECT_EQ(o.output, "false\tscript stopped (Stop button)\n0.4\n") << call;
  }
}

}  // namespace
}  // namespace quillora::lua
