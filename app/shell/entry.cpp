/*
 * Builds the help text in one of two languages from two tables of rows. usage_text walks both
 * tables in order, picks the wanted language of each row's synopsis and description, and has
 * usage_line append them to the same string as one aligned line, with the headings and closing
 * notes added in between.
 */
#include "app/shell/entry.h"

#include <string_view>

namespace quillora {
namespace {

// Column where the descriptions start, counted in bytes; the synopses below are plain ASCII, so
// bytes and screen columns agree.
constexpr size_t kSynopsisWidth = 54;

// Pads with what the synopsis leaves of the column: "  quillora --version" has 20 bytes and gets
// 34 blanks, while the --cross line has 55 and gets the fixed two, so its description starts a
// little further right. A synopsis of exactly 54 bytes also takes the fixed two, since padding by
// the difference would leave it touching its description.
void usage_line(std::string& out, std::string_view synopsis, std::string_view description) {
  out += synopsis;
  // Synopses longer than the column are followed by two blanks.
  out += synopsis.size() < kSynopsisWidth ? std::string(kSynopsisWidth - synopsis.size(), ' ') : "  ";
  out += description;
  out += '\n';
}

// The lines of the help: the synopsis and what it does.
struct UsageRow {
  TextPair synopsis;
  TextPair description;
};
constexpr UsageRow kWindowUsage[] = {
    {{"  quillora [fichier]", "  quillora [file]"},
     {"ouvre l'application, avec ce fichier s'il est donné", "opens the app, with this file if given"}},
    {{"  quillora --help, -h", "  quillora --help, -h"},
     {"affiche cette aide, sans fenêtre", "prints this help, without a window"}},
    {{"  quillora --version", "  quillora --version"},
     {"affiche la version", "prints the version"}},
};
constexpr UsageRow kHeadlessUsage[] = {
    {{"  quillora --lua <script.lua> <fonte> [sortie]", "  quillora --lua <script.lua> <font> [output]"},
     {"exécute un script Lua", "runs a Lua script"}},
    {{"  quillora --batch <fonte> <commandes.txt> [dossier]", "  quillora --batch <font> <commands.txt> [folder]"},
     {"applique des commandes en lot, une par ligne", "applies batch commands, one per line"}},
    {{"  quillora --inspect <fichier> [sortie.ttf]", "  quillora --inspect <file> [output.ttf]"},
     {"relève une fonte et peut la compiler", "reports on a font and can compile it"}},
    {{"  quillora --cross <a> <b> <sortie> [ttf] [--auto-swap]",
      "  quillora --cross <a> <b> <output> [ttf] [--auto-swap]"},
     {"croise deux fontes", "crosses two fonts"}},
    {{"  quillora --selftest [dossier]", "  quillora --selftest [folder]"},
     {"lance l'autotest", "runs the self-test"}},
};

}  // namespace

std::string usage_text(Lang lang) {
  std::string t =
      tr(lang, "Quillora, éditeur de polices de caractères\n\nUsage :\n", "Quillora, a font editor\n\nUsage:\n");
  for (const UsageRow& row : kWindowUsage) usage_line(t, row.synopsis.in(lang), row.description.in(lang));
  t += tr(lang, "\nCommandes sans fenêtre :\n", "\nCommands without a window:\n");
  for (const UsageRow& row : kHeadlessUsage) usage_line(t, row.synopsis.in(lang), row.description.in(lang));
  t += tr(lang, "\nSans [sortie], --lua enregistre sur place si le script a modifié la fonte.\n",
          "\nWithout [output], --lua saves in place if the script changed the font.\n");
  t += tr(lang, "Documentation : https://quillora.app/fr/docs/lua\n",
          "Documentation: https://quillora.app/en/docs/lua\n");
  return t;
}

}  // namespace quillora
