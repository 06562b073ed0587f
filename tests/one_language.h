#pragma once
// The words and signs that belong to one interface language only, and a
// search for those of the other language in what a run printed.
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"

namespace quillora {

// The words of a text: runs of ASCII letters and of the bytes of other
// characters, the ASCII letters lower-cased; a point that leads a word stays
// with it, so that an extension (".glyphs") is no word.
inline std::vector<std::string> language_words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80 || (u == '.' && word.empty());
    if (letter) {
      word += static_cast<char>(u < 0x80 ? std::tolower(u) : u);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Words and signs of one language only. The words both languages print (the
// names of commands, formats and tables, "master", "features", "axes",
// "instances", "import", "usage") are in neither list.
inline const std::set<std::string> kFrenchWords = {
    "le", "la", "les", "des", "du", "de", "un", "une", "est", "sont", "pas", "aucun", "aucune", "dans", "avec",
    "sans", "pour", "sur", "et", "ou", "fonte", "fontes", "ligne", "lignes", "glyphe", "glyphes", "fichier",
    "dossier", "calque", "calques", "enregistré", "écrit", "impossible", "introuvable", "hors", "trop", "plus",
    "n’est", "n'est", "c’est", "l’export", "d’enregistrer", "d’écrire", "inconnue", "inconnu", "lu", "compilé",
    "vide", "composants", "paires", "crénage", "groupes", "métriques", "verticales", "ascendante", "descendante",
    "interligne", "sommet", "recommandé", "tous", "unités", "entre", "deux", "réparée", "visés", "ajustés"};
inline const std::set<std::string> kEnglishWords = {
    "the", "of", "is", "not", "and", "with", "without", "cannot", "line", "lines", "glyph", "glyphs", "file",
    "folder", "font", "fonts", "layer", "layers", "written", "saved", "missing", "outside", "unknown", "invalid",
    "error", "too", "least", "most", "has", "no", "from", "to", "be", "it", "its", "this", "that", "which",
    "than", "are", "was", "only", "can", "does", "empty", "found", "stopped", "failed", "needs", "read",
    "compiled", "pairs", "groups", "vertical", "ascender", "descender",
    "recommended", "all", "units", "between", "two", "top", "bottom", "targeted", "fitted", "stack", "traceback",
    "chunk", "function", "main"};
inline constexpr const char* kFrenchSigns[] = {" :", "\u00a0:", "«", "»"};
inline constexpr const char* kEnglishSigns[] = {"“", "”"};

// The other language's words and signs found in `text`, one per line.
// `shared`: words the text writes in both languages (a French word that is
// also an English one, as the Hand tool's "Main").
inline std::string other_language_in(const std::string& text, Lang lang, const std::set<std::string>& shared = {}) {
  const std::set<std::string>& words = lang == Lang::En ? kFrenchWords : kEnglishWords;
  std::set<std::string> found;
  for (const std::string& w : language_words_of(text))
    if (words.count(w) && !shared.count(w)) found.insert(w);
  if (lang == Lang::En) {
    for (const char* sign : kFrenchSigns)
      if (text.find(sign) != std::string::npos) found.insert(sign);
  } else {
    for (const char* sign : kEnglishSigns)
      if (text.find(sign) != std::string::npos) found.insert(sign);
  }
  std::string out;
  for (const std::string& f : found) out += "\"" + f + "\" ";
  return out;
}

}  // namespace quillora
