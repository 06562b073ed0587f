// Messages that say what happened: for each damaged or unusual input, the
// sentence the program gives in French and in English.
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "app/headless/headless.h"
#include "core/binary/sfnt.h"
#include "core/formats/load_font_file.h"
#include "core/project/project_file.h"
#include "lua_support.h"
#include "platform/files.h"
#include "test_support.h"

namespace quillora::lua {
namespace {
namespace fs = std::filesystem;

// A Lua string literal of a path.
std::string path_literal(const fs::path& p) { return "[[" + p.string() + "]]"; }

// The message of a script run in the folder: its output, else its failure.
std::string script_message(const std::string& script, const fs::path& folder, Lang lang) {
  ScriptContext context;
  // The temporary folder is the one place the script may write to, so the 300-letter case fails on
  // the length of the name and not on the choice of folder.
  context.write_folders = {folder};
  const ScriptOutcome r = run_script(script, lang == Lang::En ? "en" : "fr", context);
  // A script that reports a refusal itself, as the pipe case does by printing the second result of
  // io.open, ends well and leaves its sentence in the output; a script that raises leaves it in
  // the failure message.
  std::string text = r.ok() ? r.output : r.message;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // Further lines are cut off, so the expected sentences hold one line. Without a line break, find
  // gives npos and substr keeps the whole text.
  return text.substr(0, text.find('\n'));
}

// A template, since the readers under test return results of different types. A success turns into
// "(no error)", which equals none of the expected sentences, so input accepted by mistake shows up
// as a plain mismatch.
template <class T>
std::string error_of(const Result<T>& r) {
  return r ? std::string("(no error)") : r.error();
}

// An sfnt of one table whose record points past the end of the file.
std::vector<std::uint8_t> sfnt_with_table_outside(const char tag[4]) {
  // The 12-byte header: version 1.0, one table, then the three search fields. All sfnt numbers are
  // big-endian.
  std::vector<std::uint8_t> b = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00};
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(tag[i]));
  // The rest of the 16-byte record: checksum 0, offset 0x1000, length 0x1000. The table would span
  // bytes 4096 to 8191 while the file has 12 + 16 = 28 bytes.
  for (std::uint8_t x : {0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x10, 0}) b.push_back(x);
  return b;
}

TEST(Messages, EachInputGivesASentenceThatSaysWhatHappened) {
  TempDir dir;
  const fs::path work = dir.path() / "work";
  fs::create_directories(work);
  // With its extension the name comes to 309 bytes for ".quillora" and 304 for ".fea", both above
  // the limit of 255 for one name.
  const std::string long_name(300, 'a');

  // A font and a batch that saves it under a name too long for the system.
  const fs::path project = work / "f.quillora";
  // The setup steps use ASSERT because the cases below need these files: without them a case would
  // report some other error and hide the cause.
  ASSERT_TRUE(save_project(Font{}, project, Lang::Fr));
  const fs::path save_long = work / "save.txt";
  ASSERT_TRUE(write_file_safely(save_long, "save " + long_name + ".quillora\n"));
  // A named pipe where a script reads.
  const fs::path pipe = work / "pipe.fea";
  // Opening a pipe for reading normally blocks until a writer appears, and none does here, so the
  // refusal has to come before such an open or the test would hang.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A UFO whose glyphs folder is a link to a copy of it.
  const fs::path ufo = work / "Linked.ufo";
  fs::copy(fs::path(QUILLORA_TEST_DATA) / "MarksKerning.ufo", ufo, fs::copy_options::recursive);
  // The rename frees the name "glyphs" for the link. The files stay complete and reachable through
  // it, so the link itself is the one thing left to refuse.
  fs::rename(ufo / "glyphs", work / "glyphs-elsewhere");
  fs::create_directory_symlink(work / "glyphs-elsewhere", ufo / "glyphs");

  // The message is a function of the language, so one input runs twice. The lambdas capture the
  // paths above by reference and are called before those locals go away.
  struct Case {
    std::string input;
    std::function<std::string(Lang)> message;
    std::string fr, en;
  };
  const Case cases[] = {
      {"batch: save <300 letters>.quillora",
       [&](Lang lang) {
         std::ostringstream out;
         const Status s = run_batch_command(project, save_long, work, lang, out);
         return s ? std::string("(no error)") : s.error();
       },
       "impossible d’enregistrer " + (work / (long_name + ".quillora")).string() +
           " : nom trop long\u00a0: un nom de fichier ou de dossier a 255 octets au plus, un chemin 4\u00a0095",
       "cannot save " + (work / (long_name + ".quillora")).string() +
           ": name too long: a file or folder name has 255 bytes at most, a path 4,095"},
      {"script: io.open of a named pipe",
       [&](Lang lang) { return script_message("print((select(2, io.open(" + path_literal(pipe) + "))))", work, lang); },
       pipe.string() + " : ce n’est pas un fichier ordinaire (tube, périphérique ou socket)",
       pipe.string() + ": not a regular file (a pipe, a device or a socket)"},
      {"script: text that is not UTF-8",
       [&](Lang lang) { return script_message("set_note('A', 'ab\\255')", work, lang); },
       "argument n° 2 : texte qui n'est pas de l'UTF-8 valide (octet n° 3 invalide)",
       "argument #2: text that is not valid UTF-8 (byte #3 is invalid)"},
      {"sfnt: table CFF outside the file",
       [&](Lang lang) {
         const auto bytes = sfnt_with_table_outside("CFF ");
         return error_of(read_sfnt_tables(ByteView(bytes.data(), bytes.size()), lang));
       },
       "table CFF hors du fichier", "table CFF outside the file"},
      {"ufo: glyphs folder that is a link",
       [&](Lang lang) { return error_of(load_font_file(ufo, lang)); },
       "glyphs : le dossier des glyphes est un lien symbolique : il n’est pas suivi, la fonte est refusée",
       "glyphs: the glyph folder is a symbolic link: it is not followed, the font is refused"},
      {"project: node of an unknown kind",
       [&](Lang lang) {
         // The third number of a node is its kind, and 5 is not one of the names expected there.
         // It is character 68 of this single line, which is the column both messages give.
         return error_of(parse_project(
             R"({"glyphs":[{"name":"a","layers":{"m01":{"contours":[{"nodes":[[0,0,5]],"closed":false}]}}}]})", lang));
       },
       "fichier tronqué ou invalide (type invalide : l’entier `5` (attendu : l’une de `Move`, `Line`, `Curve`, `Off`), "
       "ligne 1, colonne 68)",
       "truncated or invalid file (invalid type: integer `5`, expected one of `Move`, `Line`, `Curve`, `Off` at line 1 "
       "column 68)"},
      {"script: a name of 300 letters inside the write folder",
       [&](Lang lang) { return script_message("io.open(" + path_literal(work / (long_name + ".fea")) + ", 'w')", work, lang); },
       "le script s'est arrêté sur une erreur : io.open : « " + (work / (long_name + ".fea")).string() +
           " » : nom trop long : « aaaaaaaaaaaaaaaaaaaaaaaa… » a 304 octets, un nom de fichier ou de dossier en a 255 au plus",
       "the script stopped on an error: io.open: \"" + (work / (long_name + ".fea")).string() +
           "\": name too long: \"aaaaaaaaaaaaaaaaaaaaaaaa…\" has 304 bytes, a file or folder name has 255 at most"},
      {"script: string.byte of 10^7 bytes",
       [&](Lang lang) { return script_message("local t = {string.byte(('x'):rep(10000000), 1, -1)}", work, lang); },
       "le script s'est arrêté sur une erreur : [string \"script\"]:1: trop de valeurs à la fois, la pile en tient un "
       "million au plus (tranche de chaîne trop longue)",
       "the script stopped on an error: [string \"script\"]:1: too many values at once, the stack holds a million at "
       "most (string slice too long)"},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the input text tells which case
  // failed.
  for (const Case& c : cases) {
    EXPECT_EQ(c.message(Lang::Fr), c.fr) << c.input;
    EXPECT_EQ(c.message(Lang::En), c.en) << c.input;
  }
}

}  // namespace
}  // namespace quillora::lua
