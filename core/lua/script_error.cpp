/*
 * Turns script errors into sentences for the user, in French or English, and writes numbers and
 * strings as display text. host_error, conversion_error and argument_error fill a ScriptError,
 * then error_to_message picks a wording by its kind and hands raw interpreter text to
 * translate_error_text. That function works by substitution on the English text: special cases
 * first, then whole sentences through regexes, then short fragments, with a traceback handled
 * apart. The order matters throughout, since a short fragment replaced too early would keep a
 * longer pattern from matching. Text that no rule matches passes through unchanged, and between
 * calls only constant tables and compiled regexes are kept.
 */
#include "core/lua/script_error.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <vector>

#include <fmt/format.h>

#include "core/common/text.h"
#include "core/unicode/unicode.h"

namespace quillora::lua {
namespace {

// The size test comes first, so a text shorter than the prefix gives false.
bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Replaces from left to right, in place. `from` must not be empty: find would then succeed at
// every position and the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Steps past the inserted text, so a replacement that itself contains `from` is not matched
    // again.
    at += to.size();
  }
}

// The interpreter's English messages and their French forms, applied in order.
constexpr std::pair<std::string_view, std::string_view> kFrenchRows[] = {
    {"attempt to call a nil value", "appel d'une valeur nil (fonction inconnue ?)"},
    {"attempt to index a nil value", "indexation d'une valeur nil (variable ou champ absent ?)"},
    {"attempt to perform arithmetic on a nil value", "calcul sur une valeur nil"},
    {"attempt to perform arithmetic on a string value", "calcul sur une chaîne"},
    {"attempt to perform arithmetic on a table value", "calcul sur une table"},
    {"attempt to concatenate a nil value", "concaténation d'une valeur nil"},
    {"attempt to concatenate a table value", "concaténation d'une table"},
    {"attempt to concatenate a boolean value", "concaténation d'un booléen"},
    {"attempt to compare", "comparaison impossible :"},
    {"attempt to call a table value", "appel d'une table"},
    {"attempt to call a string value", "appel d'une chaîne"},
    {"attempt to call a number value", "appel d'un nombre"},
    {"attempt to index a number value", "indexation d'un nombre"},
    {"attempt to index a string value", "indexation d'une chaîne"},
    {"attempt to index a boolean value", "indexation d'un booléen"},
    {"attempt to call a boolean value", "appel d'un booléen"},
    {"attempt to call a function value", "appel d'une fonction"},
    {"attempt to index a function value", "indexation d'une fonction"},
    {"attempt to perform arithmetic on a boolean value", "calcul sur un booléen"},
    {"attempt to perform arithmetic on a function value", "calcul sur une fonction"},
    {"attempt to concatenate a function value", "concaténation d'une fonction"},
    {"bad argument", "mauvais argument"},
    {"position out of bounds", "position hors limites"},
    {"value expected", "valeur attendue"},
    {"number has no integer representation", "le nombre n'est pas un entier"},
    {"stack overflow", "pile d'appels saturée (récursion sans fin ?)"},
    {"not enough memory", "mémoire insuffisante"},
    {"(global '", "(globale « "},
    {"(local '", "(locale « "},
    {"(field '", "(champ « "},
    {"(method '", "(méthode « "},
    {"(upvalue '", "(valeur englobée « "},
    {"(constant '", "(constante « "},
    {"')", " »)"},
    {" with nil", " avec nil"},
    {" with number", " avec un nombre"},
    {" with string", " avec une chaîne"},
    {" with table", " avec une table"},
};

// A Lua type name with its French article, as the messages name a value
// ("une chaîne", "aucune valeur").
std::string french_value(std::string_view type) {
  // These four are settled before the general case because they take no article, or have no entry
  // in type_name_fr.
  if (type == "nil") return "nil";
  if (type == "no value") return "aucune valeur";
  if (type == "thread") return "un fil";
  if (type == "userdata") return "un userdata";
  // Accepts any spelling type_name_fr knows. A name it doesn't know comes back as it was and gets
  // the masculine "un".
  const std::string fr = type_name_fr(type);
  const bool feminine = fr == "chaîne" || fr == "table" || fr == "fonction";
  return (feminine ? "une " : "un ") + fr;
}

// Rewrites each match of `pattern` in `text` by `with`.
void rewrite_matches(std::string& text, const std::regex& pattern,
                     const std::function<std::string(const std::smatch&)>& with) {
  // The result is built in a separate string because the regex iterator and `from` point into
  // `text`, which must stay untouched until the loop ends. Each turn copies the stretch between
  // the previous match and this one, then the replacement; the tail after the last match follows
  // the loop. With no match, the whole text is copied.
  std::string out;
  auto from = text.cbegin();
  for (std::sregex_iterator it(text.cbegin(), text.cend(), pattern), end; it != end; ++it) {
    out.append(from, (*it)[0].first);
    out += with(*it);
    from = (*it)[0].second;
  }
  out.append(from, text.cend());
  text = std::move(out);
}

// The refusals of coroutine.resume and of the functions coroutine.wrap makes.
constexpr std::pair<std::string_view, std::string_view> kResumeRefusals[] = {
    {"too many arguments to resume", "trop d'arguments pour reprendre la coroutine"},
    {"too many results to resume", "trop de résultats pour reprendre la coroutine"},
    {"cannot resume dead coroutine", "impossible de reprendre une coroutine terminée"},
    {"cannot resume non-suspended coroutine", "impossible de reprendre une coroutine qui n'est pas suspendue"},
};

// The French of the interpreter's sentences that carry names and types:
// "bad argument #1 to 'insert'", "table expected, got nil", "attempt to
// compare number with nil" and their kin.
void french_sentences(std::string& text) {
  // Static, so each regex is compiled on the first call and then reused. These patterns need the
  // untouched English: they run before kFrenchRows, whose short rows "bad argument" and "attempt
  // to compare" would otherwise rewrite the beginning of the sentences they look for.
  static const std::regex argument(R"(bad argument #(\d+) to '([^']*)')");
  // "no value" stands before \w+ because alternatives are tried in order, and \w+ alone would stop
  // after "no".
  static const std::regex expected(R"(\b(number|string|table|boolean|function|integer) expected, got (no value|\w+))");
  static const std::regex compare(R"(attempt to compare (nil|no value|\w+) with (nil|no value|\w+))");
  static const std::regex compare_two(R"(attempt to compare two (\w+) values)");
  static const std::regex arguments(R"(wrong number of arguments to '([^']*)')");
  static const std::regex bad_self(R"(calling '([^']*)' on bad self)");
  static const std::regex concat(R"(invalid value \(at index (\d+)\) in table for '([^']*)')");
  rewrite_matches(text, argument, [](const std::smatch& m) {
    return fmt::format("mauvais argument n° {} de « {} »", m[1].str(), m[2].str());
  });
  // The participle agrees with the expected type. Together with the rule before it, "bad argument
  // #1 to 'insert' (table expected, got nil)" becomes "mauvais argument n° 1 de « insert » (table
  // attendue, reçu nil)".
  rewrite_matches(text, expected, [](const std::smatch& m) {
    const std::string fr = type_name_fr(m[1].str());
    const bool feminine = fr == "chaîne" || fr == "table" || fr == "fonction";
    return fmt::format("{} {}, reçu {}", fr, feminine ? "attendue" : "attendu", french_value(m[2].str()));
  });
  // "attempt to compare number with nil" gives "comparaison impossible : un nombre avec nil". The
  // form "two table values" has no " with " after its first word, so it is left for the next rule.
  rewrite_matches(text, compare, [](const std::smatch& m) {
    return fmt::format("comparaison impossible : {} avec {}", french_value(m[1].str()), french_value(m[2].str()));
  });
  rewrite_matches(text, compare_two, [](const std::smatch& m) {
    return fmt::format("comparaison impossible entre deux valeurs de type {}", type_name_fr(m[1].str()));
  });
  rewrite_matches(text, arguments,
                  [](const std::smatch& m) { return fmt::format("mauvais nombre d'arguments pour « {} »", m[1].str()); });
  rewrite_matches(text, bad_self,
                  [](const std::smatch& m) { return fmt::format("appel de « {} » sur un self invalide", m[1].str()); });
  rewrite_matches(text, concat, [](const std::smatch& m) {
    return fmt::format("valeur invalide (indice {}) dans la table pour « {} »", m[1].str(), m[2].str());
  });
  // The messages of the library's own string and table functions.
  static const std::regex typed_concat(R"(invalid value \((\w+)\) at index (-?\d+) in table for '([^']*)')");
  static const std::regex capture_index(R"(invalid capture index %(\d+))");
  static const std::regex replacement(R"(invalid replacement value \(a (\w+)\))");
  // Differs from the `concat` pattern above in where the index stands: here the type is in the
  // parentheses, as in "invalid value (nil) at index 2 in table for 'concat'".
  rewrite_matches(text, typed_concat, [](const std::smatch& m) {
    return fmt::format("valeur invalide ({}) à l'indice {} dans la table pour « {} »", french_value(m[1].str()),
                       m[2].str(), m[3].str());
  });
  rewrite_matches(text, capture_index,
                  [](const std::smatch& m) { return fmt::format("indice de capture invalide %{}", m[1].str()); });
  rewrite_matches(text, replacement, [](const std::smatch& m) {
    return fmt::format("valeur de remplacement invalide ({})", french_value(m[1].str()));
  });
  constexpr std::pair<std::string_view, std::string_view> kLibraryRows[] = {
      {"invalid pattern capture", "capture de motif invalide"},
      {"malformed pattern (ends with '%')", "motif mal formé (il finit par « % »)"},
      {"malformed pattern (missing ']')", "motif mal formé (« ] » manquant)"},
      {"malformed pattern (missing arguments to '%b')", "motif mal formé (arguments de « %b » manquants)"},
      {"too many captures", "trop de captures"},
      {"pattern too complex", "motif trop complexe"},
      {"unfinished capture", "capture non terminée"},
      {"invalid use of '%' in replacement string", "usage invalide de « % » dans la chaîne de remplacement"},
      {"resulting string too large", "chaîne résultante trop longue"},
      {"too many elements to move", "trop d'éléments à déplacer"},
      {"destination wrap around", "la destination dépasse le plus grand indice"},
      {"array too big", "tableau trop grand"},
      {"cannot close a running coroutine", "impossible de fermer une coroutine en cours"},
      {"cannot close a normal coroutine", "impossible de fermer une coroutine qui en a repris une autre"},
      {"(value out of range)", "(valeur hors limites)"},
      {"(index out of range)", "(indice hors limites)"},
      {"(base out of range)", "(base hors limites)"},
      {"invalid UTF-8 code", "code UTF-8 invalide"},
      {"assertion failed!", "assertion non vérifiée !"},
  };
  // Some of these rows end in "')", such as "malformed pattern (missing ']')". They have to be
  // replaced whole here, before kFrenchRows turns each remaining "')" into " »)" and the row no
  // longer matches.
  for (const auto& [en, fr] : kLibraryRows) replace_all(text, en, fr);
  for (const auto& [en, fr] : kResumeRefusals) replace_all(text, en, fr);
  // The match stops just after the opening parenthesis, which the replacement writes again, so the
  // reason given inside the parentheses stays as it came.
  static const std::regex cannot_open(R"(cannot open file '([^']*)' \()");
  static const std::regex conversion(R"(invalid conversion '([^']*)' to '([^']*)')");
  static const std::regex next_key(R"(invalid key to '([^']*)')");
  static const std::regex not_integer(R"(field '([^']*)' is not an integer)");
  static const std::regex integral_size(R"(integral size \((\d+)\) out of limits \[(\d+),(\d+)\])");
  rewrite_matches(text, cannot_open,
                  [](const std::smatch& m) { return fmt::format("impossible d'ouvrir le fichier « {} » (", m[1].str()); });
  rewrite_matches(text, conversion, [](const std::smatch& m) {
    return fmt::format("conversion invalide « {} » pour « {} »", m[1].str(), m[2].str());
  });
  rewrite_matches(text, next_key, [](const std::smatch& m) { return fmt::format("clé invalide pour « {} »", m[1].str()); });
  rewrite_matches(text, not_integer,
                  [](const std::smatch& m) { return fmt::format("le champ « {} » n'est pas un entier", m[1].str()); });
  rewrite_matches(text, integral_size, [](const std::smatch& m) {
    return fmt::format("taille d'entier ({}) hors des limites [{},{}]", m[1].str(), m[2].str(), m[3].str());
  });
  static const std::regex error_object(R"(\(error object is a (\w+) value\))");
  // french_value supplies the article: "(error object is a table value)" becomes "(l'objet
  // d'erreur est une table)".
  rewrite_matches(text, error_object, [](const std::smatch& m) {
    return fmt::format("(l'objet d'erreur est {})", french_value(m[1].str()));
  });
  // Contains "')" as well, so it too must come before the kFrenchRows pass.
  replace_all(text, "attempt to load a binary chunk (mode is 't')", "bloc binaire refusé (mode 't' : texte seulement)");
  // The reader's syntax errors and the loop and length checks.
  static const std::regex to_close(R"('([^']+)' expected \(to close '([^']+)' at line (\d+)\) near )");
  static const std::regex expected_near(R"('([^']+)' expected near )");
  static const std::regex length(R"(attempt to get length of a (\w+) value)");
  static const std::regex option(R"(invalid option '([^']*)')");
  rewrite_matches(text, to_close, [](const std::smatch& m) {
    return fmt::format("« {} » attendu (pour fermer « {} » de la ligne {}) près de ", m[1].str(), m[2].str(), m[3].str());
  });
  rewrite_matches(text, expected_near, [](const std::smatch& m) { return fmt::format("« {} » attendu près de ", m[1].str()); });
  // Translates only the core of the message. In "attempt to get length of a nil value (local 't')"
  // the variable part is left for kFrenchRows, which makes it "(locale « t »)".
  rewrite_matches(text, length, [](const std::smatch& m) {
    return fmt::format("longueur impossible à prendre : {}", french_value(m[1].str()));
  });
  rewrite_matches(text, option, [](const std::smatch& m) { return fmt::format("option invalide « {} »", m[1].str()); });
  constexpr std::pair<std::string_view, std::string_view> kSyntaxRows[] = {
      {"unexpected symbol near ", "symbole inattendu près de "},
      {"<name> expected near ", "nom attendu près de "},
      {"unfinished string near ", "chaîne non terminée près de "},
      {"unfinished long string", "chaîne longue non terminée"},
      {"unfinished long comment", "commentaire long non terminé"},
      {"malformed number near ", "nombre mal formé près de "},
      {"function arguments expected near ", "arguments de fonction attendus près de "},
      {"syntax error near ", "erreur de syntaxe près de "},
      {"invalid escape sequence", "séquence d'échappement invalide"},
      {"bad 'for' initial value", "mauvaise valeur initiale de « for »"},
      {"bad 'for' limit", "mauvaise limite de « for »"},
      {"bad 'for' step", "mauvais pas de « for »"},
      {"'for' step is zero", "le pas de « for » est nul"},
  };
  // The rows that end in "near " keep that space on both sides, so the quoted token that follows
  // stays separated from the French words.
  for (const auto& [en, fr] : kSyntaxRows) replace_all(text, en, fr);
}

// The French of one line of the interpreter's traceback: "stack traceback:",
// then "\tPLACE: in WHAT" per call.
std::string french_traceback_line(std::string_view line) {
  if (line == "stack traceback:") return "pile des appels :";
  // Whatever follows the tail call mark on the line is dropped, while the indentation before it is
  // kept.
  if (const size_t tail = line.find("(...tail calls...)"); tail != std::string_view::npos)
    return std::string(line.substr(0, tail)) + "(…appels terminaux…)";
  const size_t at = line.find(": in ");
  if (at == std::string_view::npos) return std::string(line);
  // `place` keeps the colon but not the space after it, and `what` starts after the five
  // characters of ": in ". For "\t[C]: in function 'error'" they are "\t[C]:" and "function
  // 'error'", and the result is "\t[C]: dans la fonction « error »".
  const std::string place(line.substr(0, at + 1));
  const std::string_view what = line.substr(at + 5);
  if (what == "main chunk") return place + " dans le bloc principal";
  if (what == "?") return place + " dans ?";
  // Nine characters are skipped, not ten, so the "<" stays: "function <main.lua:3>" gives "la
  // fonction <main.lua:3>".
  if (starts_with(what, "function <")) return place + " dans la fonction " + std::string(what.substr(9));
  constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
      {"function '", "la fonction"}, {"local '", "la locale"},         {"global '", "la globale"},
      {"method '", "la méthode"},    {"field '", "le champ"},          {"upvalue '", "la valeur englobée"},
      {"metamethod '", "la métaméthode"}};
  // Each kind ends with the opening quote. The size test makes sure that the quote found at the
  // end is a second one, not that same opening quote. A description that fits no kind leaves the
  // whole line in English.
  for (const auto& [kind, french] : kKinds)
    if (starts_with(what, kind) && what.size() > kind.size() && what.back() == '\'')
      return fmt::format("{} dans {} « {} »", place, french, what.substr(kind.size(), what.size() - kind.size() - 1));
  return std::string(line);
}

// Translates line by line and puts back each newline it found, so the number of lines doesn't
// change. An empty text gives an empty result, and a final newline is kept.
std::string french_traceback(std::string_view text) {
  std::string out;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    out += french_traceback_line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

// "wrong type: … given, … expected" / "mauvais type : … reçu, … attendu(e)".
std::string wrong_type_sentence(std::string_view from, std::string_view to, std::optional<std::string_view> expected,
                                Lang lang) {
  // English needs no agreement, so an explicit `expected` phrase is used word for word. Without
  // one, `to` is reduced to its script-level name: "f64" reads "number".
  if (lang == Lang::En) {
    return fmt::format("wrong type: {} given, {} expected", from,
                       expected ? std::string(*expected) : type_name_en(to));
  }
  std::vector<std::string> pieces;
  if (expected) {
    // Splits the alternatives so that each is translated alone: "string or number" becomes
    // "chaîne" and "nombre", joined later as "chaîne ou nombre". When no " or " is left, `at` is
    // npos and substr takes the whole remainder before the loop ends.
    std::string_view rest = *expected;
    while (true) {
      const size_t at = rest.find(" or ");
      pieces.push_back(type_name_fr(rest.substr(0, at)));
      if (at == std::string_view::npos) break;
      rest = rest.substr(at + 4);
    }
  } else {
    pieces.push_back(type_name_fr(to));
  }
  // The prefix test on "chaîne" also covers "chaîne convertible en nombre", which is a single
  // piece.
  auto is_feminine = [](std::string_view p) { return p == "table" || p == "fonction" || p.starts_with("chaîne"); };
  bool feminine = !pieces.empty();
  // The feminine is used only if every piece is feminine: "chaîne ou table" takes "attendue",
  // "chaîne ou nombre" takes "attendu".
  for (const auto& p : pieces) feminine = feminine && is_feminine(p);
  const std::string given = type_name_fr(from);
  return fmt::format("mauvais type : {} {}, {} {}", given, is_feminine(given) ? "reçue" : "reçu",
                     fmt::join(pieces, " ou "), feminine ? "attendue" : "attendu");
}

// Removes every introduction at the front, not just one, because an error text that was already
// worded may be wrapped again. Only the introduction of the given language is recognised, so
// `lang` must be the one the text was made with.
std::string strip_introductions(std::string text, Lang lang) {
  const std::string_view intro = error_introduction(lang);
  size_t at = 0;
  while (starts_with(std::string_view(text).substr(at), intro)) at += intro.size();
  return text.substr(at);
}

// Words the error inside an Argument error by building a plain one from the fields that
// argument_error left in place. A Conversion cause uses from, to and detail; any other cause uses
// text alone and comes back with an introduction, which error_to_message strips.
std::string cause_message(const ScriptError& error, Lang lang) {
  if (error.cause == ErrorKind::Conversion) {
    return error_to_message(conversion_error(error.from, error.to, error.detail), lang);
  }
  return error_to_message(host_error(error.text), lang);
}

// Bytes from 0x80 up count as part of a word, so a type name with non-ASCII UTF-8 letters isn't
// cut in the middle of a character.
bool is_word_byte(unsigned char c) {
  return c == '_' || c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

ScriptError host_error(std::string text) {
  ScriptError e;
  e.kind = ErrorKind::Host;
  e.text = std::move(text);
  return e;
}

ScriptError conversion_error(std::string from, std::string to, std::string detail) {
  ScriptError e;
  e.kind = ErrorKind::Conversion;
  e.from = std::move(from);
  e.to = std::move(to);
  e.detail = std::move(detail);
  return e;
}

// Wraps an error as the failure of one argument, keeping its other fields for cause_message. The
// position is printed as given, with no offset added.
ScriptError argument_error(std::int32_t position, ScriptError cause) {
  ScriptError e = std::move(cause);
  // Must read `kind` before the next line overwrites it. Kinds other than Conversion are recorded
  // as Host, so they are worded from `text`.
  e.cause = e.kind == ErrorKind::Conversion ? ErrorKind::Conversion : ErrorKind::Host;
  e.kind = ErrorKind::Argument;
  e.position = position;
  return e;
}

std::string_view error_introduction(Lang lang) {
  return tr(lang, "le script s'est arrêté sur une erreur : ", "the script stopped on an error: ");
}

// Syntax, Memory and Conversion return from inside the switch, with neither the introduction nor a
// traceback. The other kinds go on to the end, where the traceback may be added.
std::string error_to_message(const ScriptError& error, Lang lang) {
  std::string message;
  switch (error.kind) {
    case ErrorKind::Syntax:
      return bilingual(lang, {"erreur de syntaxe dans le script : {}", "syntax error in the script: {}"},
                       translate_error_text(error.text, lang));
    case ErrorKind::Memory:
      return memory_message(lang);
    case ErrorKind::Conversion: {
      // A string given where a string is expected, refused for its bytes.
      if (starts_with(error.detail, "invalid utf-8")) {
        constexpr std::string_view kAt = "from index ";
        const size_t at = error.detail.find(kAt);
        if (at == std::string::npos)
          return std::string(tr(lang, "texte qui n'est pas de l'UTF-8 valide", "text that is not valid UTF-8"));
        std::uint64_t index = 0;
        // The detail counts bytes from zero and the message counts from one: "from index 4" is
        // reported as byte #5.
        for (char c : std::string_view(error.detail).substr(at + kAt.size()))
          if (c >= '0' && c <= '9') index = index * 10 + std::uint64_t(c - '0');
        return bilingual(lang, {"texte qui n'est pas de l'UTF-8 valide (octet n° {} invalide)",
                                "text that is not valid UTF-8 (byte #{} is invalid)"},
                         index + 1);
      }
      std::optional<std::string_view> expected;
      // Skips the nine characters of "expected ". The view points into error.detail, which
      // outlives the call that uses it.
      if (starts_with(error.detail, "expected ")) expected = std::string_view(error.detail).substr(9);
      return wrong_type_sentence(error.from, error.to, expected, lang);
    }
    case ErrorKind::Argument:
      // The cause loses its introduction so that the sentence reads in one piece. A conversion
      // from "nil" to "f64" in argument 2 gives "argument #2: wrong type: nil given, number
      // expected".
      message = bilingual(lang, {"argument n° {} : {}", "argument #{}: {}"}, error.position,
                          strip_introductions(cause_message(error, lang), lang));
      break;
    case ErrorKind::Runtime:
    case ErrorKind::Host:
    case ErrorKind::Internal:
      message = std::string(error_introduction(lang)) + translate_error_text(error.text, lang);
      break;
  }
  // A traceback is shown only for errors flagged `callback`. It goes through the same translation,
  // which recognises its "stack traceback:" heading.
  if (error.callback && !error.traceback.empty()) message += "\n" + translate_error_text(error.traceback, lang);
  return message;
}

// The text of an error without the introduction and without the traceback. It works on a copy
// whose `callback` is cleared, so the caller's error is unchanged. Syntax errors keep their own
// prefix, which isn't the introduction.
std::string caught_error_text(const ScriptError& error, Lang lang) {
  if (error.kind == ErrorKind::Memory) return caught_memory_message(lang);
  ScriptError cause = error;
  cause.callback = false;
  return strip_introductions(error_to_message(cause, lang), lang);
}

// Compares the whole text, unlike french_sentences, which replaces the same phrases anywhere in a
// message. When nothing matches, the result is `en` itself, so the caller's buffer must outlive
// the returned view.
std::string_view resume_refusal(std::string_view en, Lang lang) {
  if (lang == Lang::Fr)
    for (const auto& [from, fr] : kResumeRefusals)
      if (from == en) return fr;
  return en;
}

std::string translate_error_text(std::string_view text, Lang lang) {
  std::string out(text);
  // A library call that would give more values than the interpreter's stack
  // holds (a million) fails with "stack overflow (…)": no recursion is involved.
  static const std::pair<const char*, const char*> kTooManyValues[] = {
      {"string slice too long", "tranche de chaîne trop longue"},
      {"too many captures", "trop de captures"},
      {"too many arguments", "trop d'arguments"},
      {"too many results", "trop de résultats"},
  };
  // Runs for both languages and before the French rows. Otherwise "stack overflow" would be
  // translated as endless recursion, and "too many captures" would be replaced on its own, so the
  // full phrase would no longer be found.
  for (const auto& [en, fr] : kTooManyValues)
    replace_all(out, std::string("stack overflow (") + en + ")",
                bilingual(lang, {"trop de valeurs à la fois, la pile en tient un million au plus ({})",
                                 "too many values at once, the stack holds a million at most ({})"},
                          tr(lang, fr, en)));
  constexpr std::string_view kMarker = "error converting Lua ";
  const size_t marker = text.find(kMarker);
  if (marker != std::string_view::npos) {
    // Cuts up "error converting Lua nil to String (expected string or number)": `from` is "nil",
    // `to` is "String" and `expected` is "string or number". In English that yields "wrong type:
    // nil given, string or number expected". Without " to " after the marker, the text is left
    // alone.
    const size_t from_at = marker + kMarker.size();
    const size_t to_at = text.find(" to ", from_at);
    if (to_at != std::string_view::npos) {
      const std::string_view from = text.substr(from_at, to_at - from_at);
      size_t name_end = to_at + 4;
      while (name_end < text.size() && is_word_byte(static_cast<unsigned char>(text[name_end]))) ++name_end;
      const std::string_view to = text.substr(to_at + 4, name_end - to_at - 4);
      std::string_view rest = text.substr(name_end);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\n')) rest.remove_prefix(1);
      std::optional<std::string_view> expected;
      std::string_view suffix = rest;
      // Ten is the length of "(expected ". If the closing parenthesis is absent, `expected` stays
      // empty and the sentence falls back on the name in `to`.
      if (rest.size() >= 10 && starts_with(rest, "(expected ")) {
        const size_t close = rest.find(')', 10);
        if (close != std::string_view::npos) {
          expected = rest.substr(10, close - 10);
          suffix = rest.substr(close + 1);
        }
      }
      out = std::string(text.substr(0, marker)) + wrong_type_sentence(from, to, expected, lang) + std::string(suffix);
    }
  }
  if (lang != Lang::En) {
    // The traceback that may follow the message is worded line by line.
    const size_t traceback = out.find("stack traceback:");
    // The calls are translated and copied out before `out` is cut at the traceback, since the view
    // reads from `out`. Keeping them apart also protects chunk and function names in the traceback
    // from the message rules, which match anywhere in the text.
    std::string calls = traceback == std::string::npos ? std::string() : french_traceback(std::string_view(out).substr(traceback));
    if (traceback != std::string::npos) out.resize(traceback);
    french_sentences(out);
    // Comes last because these rows are fragments that combine: "attempt to call a nil value
    // (global 'foo')" uses three of them and becomes "appel d'une valeur nil (fonction inconnue ?)
    // (globale « foo »)".
    for (const auto& [en, fr] : kFrenchRows) replace_all(out, en, fr);
    out += calls;
  }
  return out;
}

// Brings host type names and script type names to one vocabulary. A name outside the list, such as
// "nil", is returned as it is, and applying the function twice changes nothing more.
std::string type_name_en(std::string_view name) {
  if (name == "i64" || name == "i32" || name == "u32" || name == "u16" || name == "usize" || name == "integer")
    return "integer";
  if (name == "f64" || name == "f32" || name == "number") return "number";
  if (name == "bool" || name == "boolean") return "boolean";
  if (name == "String" || name == "string") return "string";
  if (name == "table" || name == "Table") return "table";
  if (name == "function" || name == "Function") return "function";
  return std::string(name);
}

std::string type_name_fr(std::string_view name) {
  // Goes through the English name first, so "i64" and "integer" both give "entier" and the French
  // list needs one entry per type. "table" needs none, being the same word in both languages.
  const std::string en = type_name_en(name);
  if (en == "integer") return "entier";
  if (en == "number") return "nombre";
  if (en == "boolean") return "booléen";
  if (en == "string") return "chaîne";
  if (en == "function") return "fonction";
  if (en == "string coercible to number") return "chaîne convertible en nombre";
  return en;
}

std::string stopped_message(Lang lang) {
  return tr(lang, "script arrêté (bouton Arrêter)", "script stopped (Stop button)");
}

std::string memory_message(Lang lang) {
  return tr(lang, "script arrêté : plus de 1 Go de mémoire",
            "script stopped: more than 1 GB of memory");
}

// Used by caught_error_text in place of memory_message; this wording doesn't say that the script
// was stopped.
std::string caught_memory_message(Lang lang) {
  return tr(lang, "mémoire insuffisante (plus de 1 Go)",
            "not enough memory (more than 1 GB)");
}

// The figure is part of the text here, while the file messages below compute theirs from the cap
// they receive.
std::string output_limit_message(Lang lang) {
  return tr(lang, "script arrêté : plus de 8 Mo de sortie",
            "script stopped: more than 8 MB of output");
}

std::string file_limit_message(std::size_t cap_bytes, Lang lang) {
  // Divides as a double, so a cap that isn't a whole number of megabytes keeps its fraction:
  // 67108864 bytes read "64" and 1572864 read "1.5".
  return bilingual(lang, {"script arrêté : plus de {} Mo dans un fichier", "script stopped: more than {} MB in one file"},
                   plain_number(static_cast<double>(cap_bytes) / (1 << 20)));
}

std::string files_total_limit_message(std::size_t cap_bytes, Lang lang) {
  return bilingual(lang, {"script arrêté : plus de {} Mo écrits dans des fichiers en tout",
                   "script stopped: more than {} MB written to files in all"},
                   plain_number(static_cast<double>(cap_bytes) / (1 << 20)));
}

std::string files_created_message(std::size_t cap, Lang lang) {
  return bilingual(lang, {"script arrêté : plus de {} fichiers créés", "script stopped: more than {} files created"}, cap);
}

// Writes the shortest digits that read back as the same double, without an exponent: 0.1 gives
// "0.1" and 3.0 gives "3". NaN and the infinities are handled first to fix their spelling.
std::string plain_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Fixed notation can be long: about 310 characters for the largest doubles and somewhat over 320
  // for the smallest. At 400 bytes the conversion can't run out of room, which is why the error
  // code isn't read.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string whole_number(double value) {
  // The bound keeps the cast well inside the int64 range, and below 1e15 a double holds every
  // integer exactly. Going through an integer also turns negative zero into "0", where
  // plain_number would write "-0".
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  return plain_number(value);
}

std::string near_whole_number(double value) {
  if (std::isfinite(value)) {
    const double r = std::round(value);  // halves away from zero
    // The tolerance is absolute: 2.9999999999 prints as "3", while 2.5 stays "2.5". The range test
    // is needed because casting a double outside int64 is undefined. The upper bound, 2^63, is
    // excluded since the largest int64 is one less; the lower bound is itself a valid int64.
    if (std::fabs(value - r) <= 1e-9 && r >= -9223372036854775808.0 && r < 9223372036854775808.0) {
      return std::to_string(static_cast<std::int64_t>(r));
    }
  }
  return plain_number(value);
}

std::string lua_float_text(double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.14g", value);
  std::string text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  // Text made only of digits and a sign would read as an integer, so ".0" is added: 3.0 gives
  // "3.0" and negative zero "-0.0". A point, an exponent or the letters of "inf" stop this, so
  // 1e100 stays "1e+100".
  if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
  return text;
}

std::string string_text(std::string_view bytes) {
  // Valid UTF-8 is copied byte for byte. Anything else is decoded to UTF-32 and encoded again, so
  // the result may differ from the bytes that came in.
  if (unicode::is_valid_utf8(bytes)) return std::string(bytes);
  return unicode::utf32_to_utf8(unicode::utf8_to_utf32(bytes));
}

}  // namespace quillora::lua
