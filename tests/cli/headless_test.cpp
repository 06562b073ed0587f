// The headless commands through the real program: transcripts, exit codes and
// what they write (or do not write) on disk.
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/program/program.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/glyphdata/demo.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "core/project/project_file.h"
#include "run_quillora.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> folder_listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(fs::relative(entry.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A settings folder whose saved interface language is English.
void save_english_settings(const fs::path& config) {
  fs::create_directories(config / "Quillora");
  ASSERT_TRUE(write_file_safely(config / "Quillora" / "settings.json", R"({"lang": "En"})"));
}

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(save_project(build_demo_project(), font_path(), Lang::Fr));
  }
  fs::path font_path() const { return work.path() / "demo.quillora"; }
  fs::path write_commands(const std::string& text, const char* name = "commands.txt") {
    const fs::path path = work.path() / name;
    EXPECT_TRUE(write_file_safely(path, text));
    return path;
  }
  TempDir work;
  TempDir config;
};

constexpr const char* kTranscriptCommands =
    "select H o\r\n"
    "\n"
    "# a note\n"
    "fit 50\n"
    "round 12\n"
    "master Bold\n"
    "Fit\n"
    "save never.quillora\n";

TEST_F(Headless, BatchTranscriptInBothLanguagesStopsAtTheFirstFailure) {
  const fs::path commands = write_commands(kTranscriptCommands);
  const auto before = folder_listing(work.path());

  auto fr = run_quillora({"--batch", font_path(), commands}, "fr_FR.UTF-8");
  EXPECT_EQ(fr.exit_code, 1);
  EXPECT_EQ(fr.out,
            "  1  select H o  →  2 glyphes visés\n"
            "  4  fit 50  →  2 calques ajustés\n"
            "  5  round 12  →  2 calques, coins arrondis à 12\n"
            "  6  master Bold  →  master Bold\n");
  EXPECT_EQ(fr.err, "ligne 7 : commande inconnue : Fit\n");

  save_english_settings(config.path());
  auto en = run_quillora({"--batch", font_path(), commands}, "fr_FR.UTF-8", config.path());
  EXPECT_EQ(en.exit_code, 1);
  EXPECT_EQ(en.out,
            "  1  select H o  →  2 glyphs targeted\n"
            "  4  fit 50  →  2 layers fitted\n"
            "  5  round 12  →  2 layers, corners rounded to 12\n"
            "  6  master Bold  →  master Bold\n");
  EXPECT_EQ(en.err, "line 7: unknown command: Fit\n");
  // Nothing is written without save or export, and the font file is untouched.
  EXPECT_EQ(folder_listing(work.path()), before);
  auto reread = open_project(font_path(), Lang::Fr);
  ASSERT_TRUE(reread);
  EXPECT_TRUE(same_saved_fields(*reread, build_demo_project()));
}

TEST_F(Headless, BatchSaveAndExportLines) {
  TempDir elsewhere;
  const fs::path absolute = elsewhere.path() / "x.quillora";
  const fs::path commands = write_commands("fit\nsave\nsave\nsave " + absolute.string() +
                                           "\nexport sources\nexport ttc\nfit\n");
  auto r = run_quillora({"--batch", font_path(), commands, (work.path() / "out" / "deep").string()});
  EXPECT_EQ(r.exit_code, 1);
  const fs::path out = work.path() / "out" / "deep";
  EXPECT_EQ(r.out, "  1  fit  →  8 calques ajustés\n"
                   "  2  save  →  enregistré " + (out / "sortie.quillora").string() + "\n"
                   "  3  save  →  enregistré " + (out / "sortie.quillora").string() + "\n"
                   "  4  save " + absolute.string() + "  →  enregistré " + absolute.string() + "\n"
                   "  5  export sources → " + (out / "QuilloraDemo-sources" / "QuilloraDemo.designspace").string() +
                   "\n");
  EXPECT_EQ(r.err, "ligne 6 : export ttf|otf|woff|woff2|variable|sources\n");
  EXPECT_TRUE(fs::exists(absolute));
  auto saved = open_project(out / "sortie.quillora", Lang::Fr);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->glyphs.size(), 8u);
  EXPECT_TRUE(read_ufo_or_designspace(out / "QuilloraDemo-sources" / "QuilloraDemo.designspace", Lang::Fr));

  // Without a folder the font's own folder receives the files: the current
  // master's static font under the family and master stems, or the name given.
  const fs::path exporting = write_commands("export\nmaster m02\nexport otf\nexport woff2 web.woff2\nexport variable\n",
                                            "export.txt");
  auto built = run_quillora({"--batch", font_path(), exporting});
  EXPECT_EQ(built.exit_code, 0) << built.err;
  for (const char* name : {"QuilloraDemo-Regular.ttf", "QuilloraDemo-Bold.otf", "web.woff2", "QuilloraDemo-Variable.ttf"}) {
    const fs::path path = work.path() / name;
    EXPECT_NE(built.out.find("  →  écrit " + path.string() + " (" + std::to_string(fs::file_size(path)) + " o)\n"),
              std::string::npos)
        << built.out;
  }
  EXPECT_EQ(built.err, "");
}

// A variable font needs axes and two masters: without them `export variable`
// is refused in the run's language and writes nothing.
TEST_F(Headless, BatchExportVariableRefusesAFontWithoutAxes) {
  Font flat = build_demo_project();
  flat.axes.clear();
  for (Master& m : flat.masters) m.location.clear();
  const fs::path flat_path = work.path() / "flat.quillora";
  ASSERT_TRUE(save_project(flat, flat_path, Lang::Fr));
  Font single = build_demo_project();
  single.masters.resize(1);
  for (std::size_t i = 0; i < single.glyphs.size(); ++i)
    std::erase_if(edit_glyph(single, i).layers, [&](const auto& layer) { return layer.first != single.masters[0].id; });
  const fs::path single_path = work.path() / "single.quillora";
  ASSERT_TRUE(save_project(single, single_path, Lang::Fr));
  // A designspace that names its sources and no axis.
  auto sources = write_ufo_sources(build_demo_project(), work.path() / "sources");
  ASSERT_TRUE(sources);
  std::string ufos;
  for (const auto& entry : fs::directory_iterator(sources->parent_path()))
    if (entry.path().extension() == ".ufo")
      ufos += "<source filename=\"" + entry.path().filename().string() + "\"/>";
  const fs::path flat_designspace = sources->parent_path() / "flat.designspace";
  ASSERT_TRUE(write_file_safely(flat_designspace, "<?xml version='1.0' encoding='UTF-8'?>\n<designspace format=\"5.0\">"
                                                  "<sources>" + ufos + "</sources></designspace>\n"));
  const fs::path commands = write_commands("export variable\n");
  save_english_settings(config.path());
  const struct {
    fs::path font;
    std::optional<fs::path> settings;
    const char* err;
  } cases[] = {
      {flat_path, std::nullopt, "ligne 1 : export variable impossible : la fonte n’a aucun axe de variation\n"},
      {flat_designspace, std::nullopt, "ligne 1 : export variable impossible : la fonte n’a aucun axe de variation\n"},
      {flat_path, config.path(), "line 1: cannot export a variable font: the font has no variation axis\n"},
      {single_path, std::nullopt,
       "ligne 1 : export variable impossible : la fonte n’a qu’un master (il en faut deux au moins)\n"},
      {single_path, config.path(),
       "line 1: cannot export a variable font: the font has only one master (it needs two at least)\n"},
  };
  const auto before = folder_listing(work.path());
  for (const auto& c : cases) {
    auto r = run_quillora({"--batch", c.font, commands}, "fr_FR.UTF-8", c.settings.value_or(fs::path()));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(folder_listing(work.path()), before);
}

TEST_F(Headless, BatchExportNeverReplacesTheSourcesItRead) {
  auto designspace = write_ufo_sources(build_demo_project(), work.path() / "QuilloraDemo-sources");
  ASSERT_TRUE(designspace);
  const std::string before = *read_file(*designspace);
  auto r = run_quillora({"--batch", designspace->string(), write_commands("fit\nexport sources\n"), work.path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("refus de remplacer la source du document ouvert"), std::string::npos) << r.err;
  EXPECT_EQ(*read_file(*designspace), before);
}

// The upright and italic designspaces of one family exported into one folder
// stand side by side, each under its own name.
TEST_F(Headless, BatchExportOfBothHalvesOfAFamilyKeepsBothDesignspaces) {
  const fs::path family = fs::path(QUILLORA_TEST_DATA) / "master_notes";
  const std::string commands = write_commands("export sources\n");
  for (const char* name : {"MasterNotes.designspace", "MasterNotes-Italic.designspace"}) {
    auto r = run_quillora({"--batch", (family / name).string(), commands, work.path()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "  1  export sources → " + (work.path() / "MasterNotes-sources" / name).string() + "\n");
  }
  // Each names its own packages.
  const std::pair<const char*, const char*> packages[] = {{"MasterNotes.designspace", "MasterNotes-Thin.ufo"},
                                                          {"MasterNotes-Italic.designspace", "MasterNotes-Italic.ufo"}};
  for (const auto& [name, package] : packages) {
    auto text = read_file(work.path() / "MasterNotes-sources" / name);
    ASSERT_TRUE(text) << name;
    EXPECT_NE(text->find(std::string("filename=\"") + package + "\""), std::string::npos) << name;
  }
}

TEST_F(Headless, BatchSaveThatFailsKeepsTheOldFileWhole) {
  const fs::path target = work.path() / "kept.quillora";
  ASSERT_TRUE(write_file_safely(target, "old contents"));
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
  auto r = run_quillora({"--batch", font_path(), write_commands("fit\nsave kept.quillora\nfit\n")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "  1  fit  →  8 calques ajustés\n");
  EXPECT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find("ligne"), std::string::npos);  // file steps carry no line number
  EXPECT_EQ(*read_file(target), "old contents");
}

// Saving, exporting and compiling onto a symbolic link or a named pipe is
// refused by name before anything is written: the link, what it names and
// the pipe stay as they were, through every headless writer.
TEST_F(Headless, WritersRefuseALinkAndAPipeAsTarget) {
  const fs::path kept = work.path() / "kept.bin";
  ASSERT_TRUE(write_file_safely(kept, "kept"));
  const fs::path lua = work.path() / "widen.lua";
  ASSERT_TRUE(write_file_safely(lua, "set_width(\"H\", \"m01\", 777)\n"));
  const std::string link_words = "c’est un lien symbolique\u00a0: il n’est ni suivi ni remplacé";
  const std::string pipe_words =
      "ce n’est pas un fichier ordinaire (tube, périphérique ou socket)\u00a0: il n’est pas remplacé";
  // The target's name in the scratch folder, the command (TARGET: the
  // target's path, FOLDER: the scratch folder) and the batch line before the
  // target's path.
  struct Case {
    std::string target;
    std::vector<std::string> args;
    std::optional<std::string> line;
  };
  const std::string font = font_path().string();
  const Case cases[] = {
      {"out.ttf", {"--inspect", font, "TARGET"}, {}},
      {"out.quillora", {"--lua", lua.string(), font, "TARGET"}, {}},
      {"saved.quillora", {"--batch", font}, "save "},
      {"saved.glyphs", {"--batch", font}, "save "},
      {"font.ttf", {"--batch", font}, "export ttf "},
      {"web.woff2", {"--batch", font}, "export woff2 "},
      {"QuilloraDemo-sources/QuilloraDemo.designspace", {"--batch", font, "COMMANDS", "FOLDER"}, "export sources"},
  };
  for (const Case& c : cases) {
    for (const bool link : {true, false}) {
      TempDir scratch;
      const fs::path target = scratch.path() / c.target;
      fs::create_directories(target.parent_path());
      if (link) fs::create_symlink(kept, target);
      else ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
      std::vector<std::string> args;
      for (const std::string& a : c.args)
        args.push_back(a == "TARGET" ? target.string() : a == "FOLDER" ? scratch.path().string() : a);
      if (c.line) {
        const std::string line = *c.line + (c.line->ends_with(' ') ? target.string() : "");
        const std::string commands = write_commands(line + "\n", "target.txt").string();
        if (args.size() == 2) args.push_back(commands);
        else args[2] = commands;
      }
      const std::vector<std::string> before = folder_listing(scratch.path());
      auto r = run_quillora(args);
      const std::string label = c.args.front() + " " + c.target + (link ? " (link)" : " (pipe)");
      EXPECT_NE(r.exit_code, 0) << label;
      EXPECT_NE(r.err.find(target.string()), std::string::npos) << label << "\n" << r.err;
      EXPECT_NE(r.err.find(link ? link_words : pipe_words), std::string::npos) << label << "\n" << r.err;
      if (link) EXPECT_EQ(fs::read_symlink(target), kept) << label;
      else EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target))) << label;
      EXPECT_EQ(*read_file(kept), "kept") << label;
      EXPECT_EQ(folder_listing(scratch.path()), before) << label;  // no package, no sibling
    }
  }
}

// A path takes the rest of the line, or a quoted text, and its extension
// names the format written, or the line is refused with nothing written.
TEST_F(Headless, BatchPathsTakeTheRestOfTheLineAndTheirExtensionNamesTheFormat) {
  const fs::path fonts = work.path() / "My Fonts";
  fs::create_directories(fonts);
  ASSERT_TRUE(write_file_safely(work.path() / "My", "unrelated"));
  auto r = run_quillora({"--batch", font_path(),
                         write_commands("save My Fonts/x.quillora\n"
                                        "save   \" My Fonts/ y .glyphs\"  \n"
                                        "export ttf My Fonts/x y.ttf\n")});
  EXPECT_EQ(r.exit_code, 1) << r.err;  // " My Fonts" (quoted, leading space) is no folder
  EXPECT_EQ(r.out, "  1  save My Fonts/x.quillora  →  enregistré " + (fonts / "x.quillora").string() + "\n");
  EXPECT_NE(r.err.find("impossible d’enregistrer " + (work.path() / " My Fonts/ y .glyphs").string() + " : "),
            std::string::npos)
      << r.err;
  EXPECT_EQ(*read_file(work.path() / "My"), "unrelated");
  auto project = open_project(fonts / "x.quillora", Lang::Fr);
  ASSERT_TRUE(project) << project.error();
  EXPECT_EQ(project->glyphs.size(), 8u);

  auto formats = run_quillora({"--batch", font_path(),
                               write_commands("save \"My Fonts/ y .glyphs\"\nexport ttf My Fonts/x y.ttf\n")});
  EXPECT_EQ(formats.exit_code, 0) << formats.err;
  auto glyphs = read_file(fonts / " y .glyphs");
  ASSERT_TRUE(glyphs);
  EXPECT_NE(glyphs->find(".formatVersion = 3;"), std::string::npos);
  EXPECT_TRUE(fs::exists(fonts / "x y.ttf"));
  // A font of one master goes into a .ufo package.
  auto ufo = run_quillora({"--batch", std::string(QUILLORA_TEST_DATA) + "/MarksKerning.ufo",
                           write_commands("save Marks copy.ufo\n", "ufo.txt"), work.path()});
  EXPECT_EQ(ufo.exit_code, 0) << ufo.err;
  EXPECT_TRUE(fs::exists(work.path() / "Marks copy.ufo" / "metainfo.plist"));

  struct Refused { const char* line; const char* written; const char* message; };
  for (const Refused& c : {Refused{"save x.txt", "x.txt", "impossible d’enregistrer "},
                           Refused{"save x.ufo", "x.ufo", "un paquet .ufo ne tient qu’un master"},
                           Refused{"save \"open.quillora", "\"open.quillora", "ligne 1 : guillemet fermant manquant"},
                           Refused{"export ttf \"a.ttf\" b", "a.ttf", "ligne 1 : texte après le guillemet fermant"}}) {
    auto refused = run_quillora({"--batch", font_path(), write_commands(std::string(c.line) + "\n", "refused.txt")});
    EXPECT_EQ(refused.exit_code, 1) << c.line;
    EXPECT_NE(refused.err.find(c.message), std::string::npos) << c.line << ": " << refused.err;
    EXPECT_FALSE(fs::exists(work.path() / c.written)) << c.line;
  }
}

// A project written by a newer version keeps what this one does not know
// only while nobody saves over it: every headless save refuses to, and a
// copy elsewhere carries this version's tag.
TEST_F(Headless, ProjectsOfANewerVersionAreNeverSavedOver) {
  std::string text = *read_file(font_path());
  const std::string tag = "{\"format\":\"quillora/1\",";
  ASSERT_EQ(text.rfind(tag, 0), 0u);
  text.replace(0, tag.size(), "{\"format\":\"quillora/2\",\"future\":{\"kept\":true},");
  const fs::path newer = work.path() / "newer.quillora";
  ASSERT_TRUE(write_file_safely(newer, text));
  const fs::path script = work.path() / "widen.lua";
  ASSERT_TRUE(write_file_safely(script, "set_width(\"H\", \"m01\", 777)\n"));

  struct Case { std::vector<std::string> args; };
  for (const Case& c : {Case{{"--batch", newer.string(), write_commands("fit\nsave newer.quillora\n").string()}},
                        Case{{"--lua", script.string(), newer.string()}},
                        Case{{"--cross", font_path().string(), newer.string(), newer.string()}},
                        Case{{"--cross", newer.string(), font_path().string(), newer.string()}}}) {
    auto r = run_quillora(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.args[0] << r.err;
    EXPECT_NE(r.err.find("impossible d’enregistrer " + newer.string() +
                         " : ce fichier a été écrit par une version plus récente de Quillora"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(*read_file(newer), text) << c.args[0];
  }
  auto copy = run_quillora({"--batch", newer.string(), write_commands("save copy.quillora\n")});
  EXPECT_EQ(copy.exit_code, 0) << copy.err;
  auto saved = open_project(work.path() / "copy.quillora", Lang::Fr);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->format, "quillora/1");
}

// Every failed write names the file and says why in the interface's
// language, never the temporary file's name. A regular file where a folder
// is expected refuses root as well as anyone.
TEST_F(Headless, BatchFileFailuresNameTheFileInTheInterfaceLanguage) {
  ASSERT_TRUE(write_file_safely(work.path() / "QuilloraDemo-sources", "a file"));
  ASSERT_TRUE(write_file_safely(work.path() / "plain", "a file"));
  const std::string w = work.path().string();
  struct Case { std::string commands; std::optional<std::string> folder; std::string fr; std::string en; };
  const Case cases[] = {
      {"export sources", std::nullopt,
       "échec de l’export des sources : " + w + "/QuilloraDemo-sources : un élément du chemin n’est pas un dossier",
       "exporting the sources failed: " + w + "/QuilloraDemo-sources: a part of the path is not a folder"},
      {"save plain/x.quillora", std::nullopt,
       "impossible d’enregistrer " + w + "/plain/x.quillora : un élément du chemin n’est pas un dossier",
       "cannot save " + w + "/plain/x.quillora: a part of the path is not a folder"},
      {"export ttf plain/x.ttf", std::nullopt,
       "impossible d’écrire " + w + "/plain/x.ttf : un élément du chemin n’est pas un dossier",
       "cannot write " + w + "/plain/x.ttf: a part of the path is not a folder"},
      {"save", w + "/plain/out",
       "impossible de créer le dossier " + w + "/plain/out : un élément du chemin n’est pas un dossier",
       "cannot create the folder " + w + "/plain/out: a part of the path is not a folder"},
  };
  for (const Case& c : cases) {
    const fs::path commands = write_commands(c.commands + "\n", "failing.txt");
    std::vector<std::string> args = {"--batch", font_path().string(), commands.string()};
    if (c.folder) args.push_back(*c.folder);
    auto fr = run_quillora(args);
    EXPECT_EQ(fr.exit_code, 1);
    EXPECT_EQ(fr.err, c.fr + "\n");
    TempDir settings;
    save_english_settings(settings.path());
    auto en = run_quillora(args, "fr_FR.UTF-8", settings.path());
    EXPECT_EQ(en.exit_code, 1);
    EXPECT_EQ(en.err, c.en + "\n");
  }
  // Without root's rights a folder without write permission refuses too.
  if (::geteuid() != 0) {
    const fs::path locked = work.path() / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    auto r = run_quillora({"--batch", font_path(), write_commands("export sources\n", "locked.txt"), locked.string()});
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "échec de l’export des sources : " + (locked / "QuilloraDemo-sources").string() + " : accès refusé\n");
  }
}

TEST_F(Headless, BatchCommandsFileIsReadBounded) {
  const fs::path folder = work.path() / "folder.txt";
  fs::create_directories(folder);
  const fs::path latin1 = write_commands("select \xE9t\xE9\n", "latin1.txt");
  const fs::path missing = work.path() / "missing.txt";
  struct Case { fs::path path; std::string message; };
  for (const auto& c : {Case{folder, "ce n'est pas un fichier ordinaire"},
                        Case{latin1, "ce n\u2019est pas un fichier texte (UTF-8)"},
                        Case{missing, "dossier ou fichier introuvable"}}) {
    auto r = run_quillora({"--batch", font_path(), c.path});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.path.string() + " : " + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
  save_english_settings(config.path());
  auto english = run_quillora({"--batch", font_path(), folder}, "fr_FR.UTF-8", config.path());
  EXPECT_EQ(english.err, folder.string() + ": not a regular file\n");
  // A link the user gives is followed to the file it names.
  const fs::path link = work.path() / "link.txt";
  fs::create_symlink(write_commands("select H\n", "real.txt"), link);
  auto linked = run_quillora({"--batch", font_path(), link});
  EXPECT_EQ(linked.exit_code, 0);
  EXPECT_EQ(linked.out, "  1  select H  →  1 glyphe visé\n");
  // A byte-order mark before the first word is no part of it.
  auto marked = run_quillora({"--batch", font_path(), write_commands("\xEF\xBB\xBFselect H\n", "bom.txt")});
  EXPECT_EQ(marked.exit_code, 0) << marked.err;
  EXPECT_EQ(marked.out, "  1  select H  →  1 glyphe visé\n");
  // A NUL inside a line refuses the file before any line runs: nothing is saved.
  const fs::path nul = write_commands(std::string("select H\nselect all\0\nsave x.quillora\n", 37), "nul.txt");
  auto refused = run_quillora({"--batch", font_path(), nul});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "ligne 2 : la ligne contient un caractère nul (octet 0) : rien n’a été exécuté\n");
  EXPECT_FALSE(fs::exists(work.path() / "x.quillora"));
  auto refused_en = run_quillora({"--batch", font_path(), nul}, "fr_FR.UTF-8", config.path());
  EXPECT_EQ(refused_en.err, "line 2: the line holds a NUL character (byte 0): nothing was run\n");
  // A font that cannot be opened stops the run with the opener's message.
  auto unknown = run_quillora({"--batch", (work.path() / "font.txt").string(), link});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_EQ(unknown.err, "format non reconnu\n");
}

// What --inspect and --batch open is read only when it is a regular file of
// bounded size: a pipe would block the run, a device never ends, and a large
// file of another format is refused by its first bytes.
TEST_F(Headless, OpeningRefusesPipesDevicesAndFilesOfAnotherFormat) {
  const fs::path pipe = work.path() / "pipe.ttf";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path zero = work.path() / "zero.otf";
  fs::create_symlink("/dev/zero", zero);
  const fs::path zeros = work.path() / "zeros.ttf";
  { std::ofstream(zeros.string()); }
  fs::resize_file(zeros, std::uint64_t{1} << 30);  // sparse: no disk used
  const fs::path commands = write_commands("select H\n");
  struct Case { fs::path font; std::string fr, en; };
  const Case cases[] = {
      {pipe, "«\u00a0pipe.ttf\u00a0» n’est ni un fichier ordinaire ni un dossier\u00a0: il n’est pas lu\n",
       "“pipe.ttf” is neither a regular file nor a folder: it is not read\n"},
      {zero, "«\u00a0zero.otf\u00a0» n’est ni un fichier ordinaire ni un dossier\u00a0: il n’est pas lu\n",
       "“zero.otf” is neither a regular file nor a folder: it is not read\n"},
      {zeros, "version sfnt 0x00000000 invalide : ce n’est pas une fonte\n",
       "invalid sfnt version 0x00000000: this is not a font\n"},
  };
  for (const Case& c : cases) {
    for (const char* lang : {"fr_FR.UTF-8", "en_US.UTF-8"}) {
      auto inspect = run_quillora({"--inspect", c.font.string()}, lang);
      EXPECT_FALSE(inspect.timed_out) << c.font;
      EXPECT_EQ(inspect.exit_code, 1) << c.font;
      EXPECT_EQ(inspect.err, std::string(lang).starts_with("fr") ? c.fr : c.en);
      EXPECT_LT(inspect.peak_mb, 400) << c.font;
    }
    // The batch run speaks the interface language, as --inspect does.
    auto batch = run_quillora({"--batch", c.font.string(), commands.string()}, "en_US.UTF-8");
    EXPECT_FALSE(batch.timed_out) << c.font;
    EXPECT_EQ(batch.exit_code, 1) << c.font;
    EXPECT_EQ(batch.err, c.en);
    EXPECT_LT(batch.peak_mb, 400) << c.font;
  }
}

TEST_F(Headless, InspectProjectAndUfo) {
  constexpr const char* kBody =
      "Quillora Demo — 8 glyphes (1 vide, 1 avec composants), UPM 1000\n"
      "  master Regular {\"wght\": 400.0} : asc 800 cap 700 x 500 desc -200, 2 paires de crénage\n"
      "  master Bold {\"wght\": 700.0} : asc 800 cap 700 x 500 desc -200, 2 paires de crénage\n"
      "  axes [\"wght 400..400..700\"]\n"
      "  instances [\"Regular\", \"Medium\", \"Bold\"]\n"
      "  groupes 1 · features 3 lignes\n"
      "  métriques verticales :\n"
      "  master Regular : ascendante 800 descendante -200 interligne 0 (1.00 em) ; sommet 720 (eacute), bas -10 "
      "(eacute) ; air de 270 unités entre deux lignes\n"
      "  master Bold : ascendante 800 descendante -200 interligne 0 (1.00 em) ; sommet 720 (eacute), bas -10 "
      "(eacute) ; air de 270 unités entre deux lignes\n"
      "  recommandé pour tous les masters : ascendante 720 descendante -10 interligne 520 (1.25 em)\n";
  auto project = run_quillora({"--inspect", font_path()});
  EXPECT_EQ(project.out, kBody);
  EXPECT_EQ(project.err, "");
  EXPECT_EQ(project.exit_code, 0);

  auto designspace = write_ufo_sources(build_demo_project(), work.path() / "sources");
  ASSERT_TRUE(designspace);
  auto ufo = run_quillora({"--inspect", (work.path() / "sources" / "QuilloraDemo-Bold.ufo").string(), (work.path() / "out.ttf").string()});
  EXPECT_EQ(ufo.out.substr(0, ufo.out.rfind(" (")),
            "Quillora Demo — 8 glyphes (1 vide, 1 avec composants), UPM 1000\n"
            "  master Bold {} : asc 800 cap 700 x 500 desc -200, 2 paires de crénage\n"
            "  axes []\n"
            "  instances []\n"
            "  groupes 1 · features 3 lignes\n"
            "  métriques verticales :\n"
            "  master Bold : ascendante 800 descendante -200 interligne 0 (1.00 em) ; sommet 720 (eacute), bas -10 "
            "(eacute) ; air de 270 unités entre deux lignes\n"
            "  recommandé pour tous les masters : ascendante 720 descendante -10 interligne 520 (1.25 em)\n"
            "  compilé : " + (work.path() / "out.ttf").string());
  EXPECT_EQ(ufo.exit_code, 0) << ufo.err;
  // The file written is the one measured: its size, its glyphs and features.
  ASSERT_TRUE(fs::exists(work.path() / "out.ttf"));
  const std::string size = std::to_string(fs::file_size(work.path() / "out.ttf"));
  EXPECT_NE(ufo.out.find(" (" + size + " octets, 9 glyphes, "), std::string::npos) << ufo.out;
  EXPECT_NE(ufo.out.find(" ms) ; features [\"kern\", \"liga\", \"mark\"]\n"), std::string::npos) << ufo.out;
}

// The checks after the vertical metrics: glyphs that cannot interpolate,
// connection anchors off their outline, open contours; and a compiled font's
// import line.
TEST_F(Headless, InspectChecksAndImportLine) {
  Font font = build_demo_project();
  Glyph& h = edit_glyph(font, *glyph_index(font, "H"));
  h.layers["m02"].contours.pop_back();
  h.layers["m01"].anchors.push_back({"exit", 900, 300});
  for (const char* id : {"m01", "m02"}) edit_glyph(font, *glyph_index(font, "O")).layers[id].contours.front().closed = false;
  const fs::path checked = work.path() / "checked.quillora";
  ASSERT_TRUE(save_project(font, checked, Lang::Fr));
  auto r = run_quillora({"--inspect", checked});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto at = r.out.find("  1 glyphe non interpolable, par ex. H : ");
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  ancres de liaison périmées sur 1 glyphe (H) : la feature curs placera mal les lettres. "
                       "`--batch \"anchors refresh\"` les recalcule, `--batch \"anchors off\"` les retire (lettres "
                       "détachées).\n  2 contours ouverts non encrés dans 1 glyphe (O)",
                       at),
            std::string::npos)
      << r.out;

  auto ttf = run_quillora({"--inspect", std::string(QUILLORA_TEST_DATA) + "/import/names.ttf"});
  EXPECT_EQ(ttf.exit_code, 0) << ttf.err;
  EXPECT_EQ(ttf.out.rfind("  import : ", 0), 0u) << ttf.out;
  EXPECT_EQ(ttf.out.find("non finie"), std::string::npos);
}

TEST_F(Headless, InspectReportsTheRepairsOfReading) {
  Font font = build_demo_project();
  // H and O use each other: a loop the reader breaks.
  for (const char* id : {"m01", "m02"}) {
    edit_glyph(font, *glyph_index(font, "H")).layers[id].components.push_back(new_component_at("O", 0, 0));
    edit_glyph(font, *glyph_index(font, "O")).layers[id].components.push_back(new_component_at("H", 0, 0));
  }
  const fs::path looped = work.path() / "looped.quillora";
  ASSERT_TRUE(save_project(font, looped, Lang::Fr));
  auto r = run_quillora({"--inspect", looped});
  EXPECT_EQ(r.out.rfind("  composants en cycle rompus à la lecture : ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" (le dernier composant de la boucle est retiré ; réenregistrer pour fixer le fichier)\n"
                       "Quillora Demo — 8 glyphes"),
            std::string::npos);
}

TEST_F(Headless, UsageLinesAndCrossArguments) {
  auto r = run_quillora({"--cross", "a", "b"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "usage : quillora --cross <a> <b> <sortie.quillora> [sortie.ttf] [--auto-swap]\n");

  using Args = std::vector<std::string>;
  EXPECT_EQ(cross_ttf_argument(Args{"q", "--cross", "a", "b", "out.quillora", "--auto-swap"}), std::nullopt);
  EXPECT_TRUE(has_auto_swap_flag(Args{"q", "--cross", "a", "b", "out.quillora", "--auto-swap"}));
  EXPECT_EQ(cross_ttf_argument(Args{"q", "--cross", "a", "b", "out.quillora", "out.ttf"}), "out.ttf");
  EXPECT_FALSE(has_auto_swap_flag(Args{"q", "--cross", "a", "b", "out.quillora", "out.ttf"}));
  EXPECT_EQ(cross_ttf_argument(Args{"q", "--cross", "a", "b", "o", "x.ttf", "--auto-swap"}), "x.ttf");
  EXPECT_EQ(cross_ttf_argument(Args{"q", "--cross", "a", "b", "o"}), std::nullopt);

  // Both fonts are opened first.
  auto missing = run_quillora({"--cross", font_path(), (work.path() / "b.ufo").string(), (work.path() / "out.quillora").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_FALSE(missing.err.empty());
  EXPECT_FALSE(fs::exists(work.path() / "out.quillora"));
}

TEST_F(Headless, CrossWritesTheCrossedProjectAndItsVariableFont) {
  const fs::path project = work.path() / "x.quillora";
  const fs::path ttf = work.path() / "x.ttf";
  auto r = run_quillora({"--cross", font_path(), font_path(), project.string(), ttf.string(), "--auto-swap"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("  échange automatique : ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nQuillora Demo x Quillora Demo : "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" glyphes croisés en "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  échange conseillé pour 0 glyphe très tendu : \n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  0 glyphe encore non interpolable\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  fonte variable : " + ttf.string() + " (" + std::to_string(fs::file_size(ttf)) + " octets)\n"),
            std::string::npos)
      << r.out;
  auto reopened = open_project(project, Lang::Fr);
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_TRUE(reopened->cross);
  EXPECT_EQ(reopened->masters.size(), 2u);
}

TEST_F(Headless, SelftestRunsTheRealRoadsAndUsesAPrivateFolder) {
  const fs::path folder = work.path() / "self" / "test";
  for (int run = 0; run < 2; ++run) {  // a second run in the same folder overwrites
    auto r = run_quillora({"--selftest", folder.string()});
    const std::string head = "ok  " + (folder / "demo.quillora").string() + " (8 glyphes, 2 masters)\n"
                             "ok  " + (folder / "sources" / "QuilloraDemo.designspace").string() + "\n"
                             "ok  QuilloraDemo-Variable.ttf  ";
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    // One line per instance, the sizes of the files written.
    for (const char* name : {"Regular", "Medium", "Bold"}) {
      const fs::path file = folder / ("QuilloraDemo-" + std::string(name) + ".ttf");
      ASSERT_TRUE(fs::exists(file)) << file;
      EXPECT_NE(r.out.find("ok  " + file.filename().string() + "  " + std::to_string(fs::file_size(file)) + " octets\n"),
                std::string::npos)
          << r.out;
    }
    EXPECT_NE(r.out.find("ok  shaping « Ho » : avance 690 (Regular), "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
  }
  // Without a folder: a fresh private one, named first.
  TempDir tmp;
  EnvVar tmpdir("TMPDIR", tmp.path().c_str());
  auto r = run_quillora({"--selftest"});
  ASSERT_EQ(r.out.rfind("dossier ", 0), 0u) << r.out;
  const fs::path made = r.out.substr(8, r.out.find('\n') - 8);
  EXPECT_EQ(made.parent_path(), tmp.path());
  EXPECT_NE(made.filename(), "quillora-selftest");
  EXPECT_EQ(fs::status(made).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  EXPECT_TRUE(fs::exists(made / "demo.quillora"));
}

// Every headless command speaks the window's language: the saved setting, else LANG.
TEST_F(Headless, ReportsFollowTheInterfaceLanguage) {
  const std::string ufo = std::string(QUILLORA_TEST_DATA) + "/MarksKerning.ufo";
  struct Case { const char* lang; bool english_settings; const char* head; const char* metrics; };
  const Case cases[] = {
      {"en_US.UTF-8", false, "Marks Kerning — 15 glyphs (1 empty, 1 with components), UPM 1000\n", "  vertical metrics:\n"},
      {"fr_FR.UTF-8", true, "Marks Kerning — 15 glyphs (1 empty, 1 with components), UPM 1000\n", "  vertical metrics:\n"},
      {"fr_FR.UTF-8", false, "Marks Kerning — 15 glyphes (1 vide, 1 avec composants), UPM 1000\n", "  métriques verticales :\n"},
  };
  for (const Case& c : cases) {
    TempDir settings;
    if (c.english_settings) save_english_settings(settings.path());
    auto r = run_quillora({"--inspect", ufo}, c.lang, settings.path());
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.head) << c.lang;
    EXPECT_NE(r.out.find(c.metrics), std::string::npos) << r.out;
    EXPECT_EQ(r.exit_code, 0);
  }
  // The usage line and an engine message of the reader, in English too.
  auto usage = run_quillora({"--inspect"}, "en_US.UTF-8");
  EXPECT_EQ(usage.err, "usage: quillora --inspect <file> [output.ttf]\n");
  const fs::path cut = work.path() / "trunc.ttf";
  auto whole = read_file(std::string(QUILLORA_TEST_DATA) + "/import/names.ttf");
  ASSERT_TRUE(whole);
  ASSERT_TRUE(write_file_safely(cut, std::string_view(*whole).substr(0, 300)));
  auto truncated = run_quillora({"--inspect", cut.string()}, "en_US.UTF-8");
  EXPECT_NE(truncated.err.find("outside the file"), std::string::npos) << truncated.err;
  EXPECT_EQ(truncated.exit_code, 1);
}

// What an English run prints has no French in it: no accented letter of a
// French word, no space before a colon, none of the batch's French words.
void expect_no_french(const std::string& text, const std::string& what) {
  for (const char* french : {"é", "è", "à", "ê", "ç", " :", "\u00a0:", "enregistr", "écrit", "ligne ", "glyphes"})
    EXPECT_EQ(text.find(french), std::string::npos) << what << " holds \"" << french << "\":\n" << text;
}

TEST_F(Headless, EnglishRunsPrintNoFrench) {
  const fs::path commands = write_commands("select H o\nfit 50\nsave\nexport\nexport woff2\nexport sources\nnope\n");
  auto batch = run_quillora({"--batch", font_path(), commands}, "en_US.UTF-8");
  EXPECT_EQ(batch.exit_code, 1);
  EXPECT_NE(batch.out.find("  3  save  →  saved " + (work.path() / "sortie.quillora").string() + "\n"),
            std::string::npos)
      << batch.out;
  EXPECT_NE(batch.out.find("written "), std::string::npos) << batch.out;
  EXPECT_EQ(batch.err, "line 7: unknown command: nope\n");
  expect_no_french(batch.out + batch.err, "--batch");

  const fs::path built = work.path() / "inspected.ttf";
  auto inspect = run_quillora({"--inspect", font_path().string(), built.string()}, "en_US.UTF-8");
  EXPECT_EQ(inspect.exit_code, 0) << inspect.err;
  expect_no_french(inspect.out + inspect.err, "--inspect");

  // A failing script: its file and line name the place.
  const fs::path script = work.path() / "fails.lua";
  ASSERT_TRUE(write_file_safely(script, "print(#font.glyphs)\nlocal x = nil\nprint(x.y)\n"));
  auto lua = run_quillora({"--lua", script.string(), font_path().string()}, "en_US.UTF-8");
  EXPECT_EQ(lua.exit_code, 1);
  EXPECT_NE(lua.err.find("fails.lua:3: "), std::string::npos) << lua.err;
  expect_no_french(lua.out + lua.err, "--lua");
}

// --lua opens what the window opens; a font that cannot take the result in
// place needs the output, and the output's extension names the format.
TEST_F(Headless, LuaTakesEveryFontAndWritesTheFormatOfItsOutput) {
  const std::string ufo = std::string(QUILLORA_TEST_DATA) + "/MarksKerning.ufo";
  const fs::path script = work.path() / "widen.lua";
  ASSERT_TRUE(write_file_safely(script, "set_width(\"A\", \"m01\", 777)\n"));
  auto missing = run_quillora({"--lua", script.string(), ufo}, "en_US.UTF-8");
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("give an output file"), std::string::npos) << missing.err;
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
  auto french = run_quillora({"--lua", script.string(), ufo});
  EXPECT_NE(french.err.find("donnez un fichier de sortie"), std::string::npos) << french.err;

  struct Case { const char* name; bool written; };
  for (const Case& c : {Case{"out.quillora", true}, Case{"out.ufo", true}, Case{"out.glyphs", true}, Case{"out.txt", false}}) {
    const fs::path out = work.path() / c.name;
    auto r = run_quillora({"--lua", script.string(), ufo, out.string()});
    EXPECT_EQ(r.exit_code, c.written ? 0 : 1) << c.name << r.err;
    EXPECT_EQ(fs::exists(out), c.written) << c.name;
    if (!c.written) {
      EXPECT_NE(r.err.find("n’est pas un format d’enregistrement"), std::string::npos) << r.err;
      continue;
    }
    // Read back through the opening: the script's width is there.
    auto reread = run_quillora({"--lua", script.string(), out.string(), (work.path() / "again.quillora").string()});
    EXPECT_EQ(reread.exit_code, 0) << c.name << reread.err;
  }
  EXPECT_TRUE(fs::exists(work.path() / "out.ufo" / "metainfo.plist"));
  auto glyphs = read_file(work.path() / "out.glyphs");
  ASSERT_TRUE(glyphs);
  EXPECT_NE(glyphs->find(".formatVersion = 3;"), std::string::npos);
  auto project = open_project(work.path() / "out.quillora", Lang::Fr);
  ASSERT_TRUE(project);
  EXPECT_EQ(glyph_by_name(*project, "A")->layers.begin()->second.width, 777);
}

// A script's compile reads the includes of a project beside it, as in the
// window; a font read from a source has no project file, and the refusal of
// its includes says so.
TEST_F(Headless, LuaCompileReadsAProjectsIncludesAndSaysWhyASourcesAreRefused) {
  Font font = build_demo_project();
  font.features = "include(kern.fea);\n";
  ASSERT_TRUE(save_project(font, work.path() / "inc.quillora", Lang::Fr));
  ASSERT_TRUE(write_file_safely(work.path() / "kern.fea", "feature kern { pos H o -20; } kern;\n"));
  const fs::path compile = work.path() / "compile.lua";
  ASSERT_TRUE(write_file_safely(compile, "local ok, e = pcall(compile) print(ok, ok and '' or e)\n"));
  auto project = run_quillora({"--lua", compile.string(), (work.path() / "inc.quillora").string()});
  EXPECT_EQ(project.exit_code, 0) << project.err;
  EXPECT_EQ(project.out.substr(0, 5), "true\t") << project.out;

  const fs::path ufo = work.path() / "inc.ufo";
  fs::copy(fs::path(QUILLORA_TEST_DATA) / "MarksKerning.ufo", ufo, fs::copy_options::recursive);
  ASSERT_TRUE(write_file_safely(ufo / "features.fea", "include(kern.fea);\n"));
  auto source = run_quillora({"--lua", compile.string(), ufo.string(), (work.path() / "x.quillora").string()});
  EXPECT_EQ(source.exit_code, 0) << source.err;
  EXPECT_NE(source.out.find("la fonte a été lue depuis « inc.ufo » et n'a pas de fichier de projet : un script ne lit "
                            "les fichiers inclus qu'à côté d'un projet enregistré (.quillora)"),
            std::string::npos)
      << source.out;
  EXPECT_EQ(source.out.find("jamais été enregistrée"), std::string::npos) << source.out;
}

}  // namespace
}  // namespace quillora
