/*
 * Puts the English messages of the JSON reader and the base64 decoder into French by recognising
 * their wording. json_error_in is the way in: it sets the position aside and passes the sentence
 * to message_fr, which tries the whole-message table, then known openings, and hands the pieces to
 * the helpers for what was found, what was expected and the lists of variants. Matching is exact,
 * so the English texts here must follow the messages letter for letter. A sentence or piece that
 * is not recognised stays in English instead of being dropped. No state is kept between calls.
 */
#include "core/json/error_words.h"

#include <span>
#include <utility>

namespace quillora {
namespace {

using Row = std::pair<std::string_view, std::string_view>;

// Whole messages: the reader's syntax faults, the kept values' refusals and
// the base64 decoder's.
constexpr Row kMessages[] = {
    {"EOF while parsing a value", "fin du texte au milieu d’une valeur"},
    {"EOF while parsing a list", "fin du texte au milieu d’une liste"},
    {"EOF while parsing an object", "fin du texte au milieu d’un objet"},
    {"EOF while parsing a string", "fin du texte au milieu d’une chaîne"},
    {"expected `:`", "`:` attendu"},
    {"expected `,` or `]`", "`,` ou `]` attendu"},
    {"expected `,` or `}`", "`,` ou `}` attendu"},
    {"expected ident", "`true`, `false` ou `null` attendu"},
    {"expected value", "valeur attendue"},
    {"invalid escape", "séquence d’échappement invalide"},
    {"invalid number", "nombre invalide"},
    {"number out of range", "nombre hors limites"},
    {"invalid unicode code point", "point de code Unicode invalide"},
    {"control character (\\u0000-\\u001F) found while parsing a string",
     "caractère de contrôle (\\u0000-\\u001F) dans une chaîne"},
    {"key must be a string", "une clé doit être une chaîne"},
    {"lone leading surrogate in hex escape", "demi-codet haut isolé dans un échappement \\u"},
    {"trailing comma", "virgule en trop avant la fermeture"},
    {"trailing characters", "caractères en trop après la valeur"},
    {"unexpected end of hex escape", "échappement \\u interrompu"},
    {"recursion limit exceeded", "imbrication trop profonde"},
    {"a kept entry holds a key and a value", "une entrée gardée tient une clé et une valeur"},
    {"kept values nested too deeply", "valeurs gardées imbriquées trop profondément"},
    {"a kept value is an object of one key", "une valeur gardée est un objet d’une seule clé"},
    {"an integer kept value out of range", "valeur gardée entière hors limites"},
    {"a kept value is a string, a list or an object of one key",
     "une valeur gardée est une chaîne, une liste ou un objet d’une seule clé"},
    {"Invalid padding", "remplissage base64 invalide"},
};

// What a value was expected to be.
constexpr Row kExpected[] = {
    {"a boolean", "un booléen"},
    {"f64", "un nombre"},
    {"f32", "un nombre"},
    {"a number", "un nombre"},
    {"any valid JSON value", "une valeur JSON"},
    {"u8", "un entier de 0 à 255"},
    {"u16", "un entier de 0 à 65535"},
    {"u32", "un entier de 0 à 4294967295"},
    {"u64", "un entier positif ou nul"},
    {"usize", "un entier positif ou nul"},
    {"a string", "une chaîne"},
    {"unit", "null"},
    {"a map", "un objet"},
    {"variant identifier", "un nom de variante"},
    {"string or map", "une chaîne ou un objet"},
    {"newtype variant", "une variante à valeur"},
    {"struct variant", "une variante à champs"},
    {"map with a single key", "un objet d’une seule clé"},
    {"a tuple of size 2", "une liste de 2 éléments"},
    {"a [key, value] pair", "une paire [clé, valeur]"},
    {"a list of [key, value] pairs", "une liste de paires [clé, valeur]"},
    {"a list", "une liste"},
    {"a sequence", "une liste"},
};

// The records, by the name their type errors give.
constexpr Row kRecords[] = {
    {"Anchor", "une ancre"},
    {"Axis", "un axe"},
    {"Board", "une planche"},
    {"BoardItem::Drawing", "un dessin de planche"},
    {"Brush", "un pinceau"},
    {"Clip", "un contenu copié"},
    {"ColorLayer", "un calque de couleur"},
    {"Component", "un composant"},
    {"Contour", "un contour"},
    {"CrossSource", "une source de croisement"},
    {"Dispo", "une annonce de version"},
    {"Fix", "une correction"},
    {"Font", "une fonte"},
    {"Glyph", "un glyphe"},
    {"GlyphCopy", "une copie de glyphe"},
    {"Guide", "un guide"},
    {"ImageItem", "une image"},
    {"Info", "un bloc d’infos de fonte"},
    {"Instance", "une instance"},
    {"Layer", "un calque"},
    {"LiquidNode", "un point liquide"},
    {"LiquidStroke", "un trait liquide"},
    {"LiquidStyle", "un style liquide"},
    {"Master", "un master"},
    {"Meta", "une fiche de copie de secours"},
    {"ModuleGrid", "une grille de modules"},
    {"ModuleStyle", "un style de module"},
    {"Node", "un point"},
    {"Note", "une note"},
    {"PageGrid", "une grille de page"},
    {"Picture", "une image de planche"},
    {"Poster", "une affiche"},
    {"Rule", "une règle"},
    {"ScanGlyph", "un glyphe numérisé"},
    {"ScanImage", "une image numérisée"},
    {"Seam", "une couture"},
    {"Settings", "un bloc de réglages"},
    {"ShapeItem", "une forme"},
    {"SpacingParams", "des réglages d’approche"},
    {"Staff", "une portée"},
    {"TextFrame", "un cadre de texte"},
    {"TextLine", "une ligne de texte"},
};

// Moves the view past the prefix only on a match and otherwise leaves it alone, so several
// prefixes can be tried in turn on the same view.
bool take(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Compares whole texts, case included. An empty view means not found, so a row needs a French text
// that is not empty. The views returned point at the literals of the tables and stay valid after
// the call.
std::string_view look_up(std::span<const Row> rows, std::string_view en) {
  for (const auto& [from, to] : rows)
    if (from == en) return to;
  return {};
}

// " to " between two bounds becomes " à ".
std::string bounds_fr(std::string_view range) {
  const size_t at = range.find(" to ");
  if (at == std::string_view::npos) return std::string(range);
  // 4 is the length of the separator. Only the first one is replaced; the bounds are copied as
  // text, never read as numbers.
  return std::string(range.substr(0, at)) + " à " + std::string(range.substr(at + 4));
}

// The result carries its own preposition, to follow the word \"liste\" directly: \"2\" gives \"de
// 2 éléments\", \"1\" gives \"d’un élément\".
std::string elements_fr(std::string_view count) {
  return count == "1" ? std::string("d’un élément") : "de " + std::string(count) + " éléments";
}

// Declared ahead because expected_fr calls it before its definition.
std::string variants_fr(std::string_view list);

std::string expected_fr(std::string_view e) {
  // The table has to come first: the bare text \"struct variant\" is one of its rows, and the
  // prefix \"struct \" further down would otherwise take it for a record named \"variant\".
  if (auto fr = look_up(kExpected, e); !fr.empty()) return std::string(fr);
  std::string_view rest = e;
  // A record read from an array too short: "struct Node with 3 elements".
  if (const size_t with = rest.rfind(" with "); with != std::string_view::npos && rest.starts_with("struct ")) {
    // Keeps the number alone, then translates what precedes \" with \" by recursion on a shorter
    // text: \"struct Node with 3 elements\" gives \"un point (liste de 3 éléments)\".
    std::string_view count = rest.substr(with + 6);
    const size_t space = count.find(' ');
    count = count.substr(0, space);
    return expected_fr(rest.substr(0, with)) + " (liste " + elements_fr(count) + ")";
  }
  // The longer prefix is tried first. With \"struct \" alone, \"struct variant
  // BoardItem::Drawing\" would leave \"variant BoardItem::Drawing\", which no row of kRecords
  // matches.
  if (take(rest, "struct variant ") || take(rest, "struct ")) {
    if (auto fr = look_up(kRecords, rest); !fr.empty()) return std::string(fr);
    // A record without a row keeps its English name between backticks, so the sentence around it
    // is still French.
    return "un enregistrement `" + std::string(rest) + "`";
  }
  // Only tested here, not removed, since variants_fr strips \"one of \" itself.
  if (rest.starts_with("one of `")) return variants_fr(rest);
  if (take(rest, "an array of length ")) return "une liste " + elements_fr(rest);
  if (take(rest, "a coordinate from ")) return "une coordonnée de " + bounds_fr(rest);
  if (take(rest, "units per em from ")) return "un nombre d’unités par em de " + bounds_fr(rest);
  return std::string(e);
}

// Translates the kind of value and copies the value itself as it was quoted: \"integer `12`\"
// gives \"l’entier `12`\". Other texts pass through unchanged.
std::string found_fr(std::string_view f) {
  std::string_view rest = f;
  if (f == "sequence") return "une liste";
  if (f == "map") return "un objet";
  if (f == "unit variant") return "une variante sans valeur";
  if (take(rest, "boolean ")) return "le booléen " + std::string(rest);
  if (take(rest, "string ")) return "la chaîne " + std::string(rest);
  if (take(rest, "integer ")) return "l’entier " + std::string(rest);
  if (take(rest, "floating point ")) return "le nombre décimal " + std::string(rest);
  return std::string(f);
}

// Splits "<found>, expected <expected>"; the found part may be a string read
// from the text, quoted and escaped, which can hold the separator itself.
bool split_found(std::string_view text, std::string_view& found, std::string_view& expected) {
  size_t from = 0;
  if (text.starts_with("string \"")) {
    // 8 is the length of the opening, quote included. A backslash skips the character after it
    // too, so an escaped quote does not end the string.
    size_t i = 8;
    while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
    // The search starts at the closing quote: in a found string \"a, expected b\" followed by the
    // real separator, the inner one is passed over. Without a closing quote the start lies at or
    // beyond the end, and find reports nothing.
    from = i;
  }
  constexpr std::string_view kSeparator = ", expected ";
  const size_t at = text.find(kSeparator, from);
  if (at == std::string_view::npos) return false;
  // Both results are set only on success; after false they hold what the caller had put there.
  found = text.substr(0, at);
  expected = text.substr(at + kSeparator.size());
  return true;
}

std::string variants_fr(std::string_view list) {
  if (list == "there are no variants") return "aucune variante";
  std::string_view rest = list;
  // The names follow as they are, with their backticks and commas.
  if (take(rest, "one of ")) return "l’une de " + std::string(rest);
  // The separator includes the backticks that close one name and open the next, so both are
  // written back: \"`a` or `b`\" gives \"`a` ou `b`\". A single name has no separator and is
  // returned unchanged.
  const size_t at = list.find("` or `");
  if (at != std::string_view::npos)
    return std::string(list.substr(0, at)) + "` ou `" + std::string(list.substr(at + 6));
  return std::string(list);
}

// "Invalid symbol 61, offset 3." and "Invalid last symbol 61, offset 3.".
std::string symbol_fr(std::string_view rest, std::string_view which) {
  const size_t comma = rest.find(", offset ");
  // Empty tells the caller that the shape did not match and that it should go on to its next
  // pattern.
  if (comma == std::string_view::npos) return {};
  std::string_view offset = rest.substr(comma + 9);
  // The full stop is dropped because json_error_in may still append a line and column. \"61,
  // offset 3.\" ends as \"61 invalide à la position 3\".
  if (offset.ends_with('.')) offset.remove_suffix(1);
  return std::string(which) + " " + std::string(rest.substr(0, comma)) + " invalide à la position " +
         std::string(offset);
}

std::string message_fr(std::string_view m) {
  // Fixed sentences are settled first; the patterns below then handle those that carry a value, a
  // name or a count.
  if (auto fr = look_up(kMessages, m); !fr.empty()) return std::string(fr);
  std::string_view rest = m, found, expected;
  if (take(rest, "invalid type: ") && split_found(rest, found, expected))
    return "type invalide : " + found_fr(found) + " (attendu : " + expected_fr(expected) + ")";
  // take may have consumed its prefix even though the split then failed, so every new pattern
  // starts again from the full message.
  rest = m;
  if (take(rest, "invalid value: ") && split_found(rest, found, expected))
    return "valeur invalide : " + found_fr(found) + " (attendu : " + expected_fr(expected) + ")";
  rest = m;
  if (take(rest, "invalid length ")) {
    const size_t at = rest.find(", expected ");
    if (at != std::string_view::npos) {
      const std::string_view count = rest.substr(0, at);
      // French uses the singular for 0 as well as 1. \"invalid length 1, expected a tuple of size
      // 2\" gives \"longueur invalide : 1 élément (attendu : une liste de 2 éléments)\".
      return "longueur invalide : " + std::string(count) + (count == "0" || count == "1" ? " élément" : " éléments") +
             " (attendu : " + expected_fr(rest.substr(at + 11)) + ")";
    }
  }
  rest = m;
  if (take(rest, "unknown variant `")) {
    // Searched from the end because the unknown name is free text and may contain the separator;
    // what follows the last one is the list of variants.
    const size_t at = rest.rfind("`, expected ");
    if (at != std::string_view::npos)
      return "variante `" + std::string(rest.substr(0, at)) + "` inconnue (attendu : " +
             variants_fr(rest.substr(at + 12)) + ")";
  }
  rest = m;
  // The closing backtick is checked but left in place, where it also closes the name in the French
  // text: \"duplicate field `name`\" gives \"champ `name` en double\".
  if (take(rest, "duplicate field `") && rest.ends_with('`'))
    return "champ `" + std::string(rest) + " en double";
  rest = m;
  if (take(rest, "missing field `") && rest.ends_with('`')) return "champ `" + std::string(rest) + " manquant";
  rest = m;
  if (take(rest, "unknown kind of kept value `") && rest.ends_with('`'))
    return "sorte de valeur gardée `" + std::string(rest) + " inconnue";
  rest = m;
  // An empty answer from symbol_fr falls through to the patterns below.
  if (take(rest, "Invalid symbol "))
    if (auto fr = symbol_fr(rest, "symbole base64"); !fr.empty()) return fr;
  rest = m;
  if (take(rest, "Invalid last symbol "))
    if (auto fr = symbol_fr(rest, "dernier symbole base64"); !fr.empty()) return fr;
  rest = m;
  if (take(rest, "Invalid input length: ")) return "longueur base64 invalide : " + std::string(rest);
  // Last resort: the English sentence, to which json_error_in can still add a French position.
  return std::string(m);
}

bool all_digits(std::string_view s) {
  // An empty text is refused, so a position with a missing number is not taken for one.
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string json_error_in(std::string_view error, Lang lang) {
  // Any language other than English gets the French text.
  if (lang == Lang::En) return std::string(error);
  // The place the reader adds: " at line L column C".
  const size_t at = error.rfind(" at line ");
  if (at != std::string_view::npos) {
    const std::string_view place = error.substr(at + 9);
    const size_t column = place.find(" column ");
    // Both parts must be plain digits up to the end of the text; otherwise the words belong to the
    // message, and the whole text is translated as one below.
    if (column != std::string_view::npos && all_digits(place.substr(0, column)) &&
        all_digits(place.substr(column + 8)))
      return message_fr(error.substr(0, at)) + ", ligne " + std::string(place.substr(0, column)) + ", colonne " +
             std::string(place.substr(column + 8));
  }
  return message_fr(error);
}

}  // namespace quillora
