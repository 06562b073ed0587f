#include "app/shell/entry.h"

#include <atomic>
#include <string_view>

namespace quillora {
namespace {

std::atomic<bool> g_scripted{false};

constexpr size_t kSynopsisWidth = 54;

void usage_line(std::string& out, std::string_view synopsis, std::string_view description) {
  out += synopsis;
  // Synopses longer than the column are followed by two blanks.
  out += synopsis.size() < kSynopsisWidth ? std::string(kSynopsisWidth - synopsis.size(), ' ') : "  ";
  out += description;
  out += '\n';
}

}  // namespace

void set_scripted_mode() { g_scripted.store(true); }
bool is_scripted_mode() { return g_scripted.load(); }

std::string usage_text(Lang lang) {
  std::string t;
  if (lang == Lang::Fr) {
    t += "Quillora, éditeur de polices de caractères\n\nUsage :\n";
    usage_line(t, "  quillora [fichier]", "ouvre l'application, avec ce fichier s'il est donné");
    usage_line(t, "  quillora --help, -h", "affiche cette aide, sans fenêtre");
    usage_line(t, "  quillora --version", "affiche la version");
    t += "\nCommandes sans fenêtre :\n";
    usage_line(t, "  quillora --lua <script.lua> <fonte> [sortie]", "exécute un script Lua");
    usage_line(t, "  quillora --batch <fonte> <commandes.txt> [dossier]", "applique des commandes en lot, une par ligne");
    usage_line(t, "  quillora --inspect <fichier> [sortie.ttf]", "relève une fonte et peut la compiler");
    usage_line(t, "  quillora --cross <a> <b> <sortie> [ttf] [--auto-swap]", "croise deux fontes");
    usage_line(t, "  quillora --selftest [dossier]", "lance l'autotest");
    t += "\nSans [sortie], --lua enregistre sur place si le script a modifié la fonte.\n";
    t += "Documentation : https://quillora.app/fr/docs/lua\n";
  } else {
    t += "Quillora, a font editor\n\nUsage:\n";
    usage_line(t, "  quillora [file]", "opens the app, with this file if given");
    usage_line(t, "  quillora --help, -h", "prints this help, without a window");
    usage_line(t, "  quillora --version", "prints the version");
    t += "\nCommands without a window:\n";
    usage_line(t, "  quillora --lua <script.lua> <font> [output]", "runs a Lua script");
    usage_line(t, "  quillora --batch <font> <commands.txt> [folder]", "applies batch commands, one per line");
    usage_line(t, "  quillora --inspect <file> [output.ttf]", "reports on a font and can compile it");
    usage_line(t, "  quillora --cross <a> <b> <output> [ttf] [--auto-swap]", "crosses two fonts");
    usage_line(t, "  quillora --selftest [folder]", "runs the self-test");
    t += "\nWithout [output], --lua saves in place if the script changed the font.\n";
    t += "Documentation: https://quillora.app/en/docs/lua\n";
  }
  return t;
}

}  // namespace quillora
