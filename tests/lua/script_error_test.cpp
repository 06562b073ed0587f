// The wording of errors and numbers, in both languages.
#include <gtest/gtest.h>

#include "core/common/text.h"
#include "core/lua/script_error.h"

namespace quillora::lua {
namespace {

// The detail decides how the expected side is worded. A detail that starts with "expected"
// supplies the types itself and overrides the target name: table to integer with "expected number
// or string coercible to number" ends in "number or string coercible to number expected". With an
// empty detail, or one such as "out of range" that names no types, the sentence falls back on the
// target name.
TEST(ScriptError, ConversionSentences) {
  struct Case {
    // The Lua type that was given. In French it also sets the gender of the participle: "nombre
    // reçu", but "table reçue" and "chaîne reçue".
    const char* from;
    // Either a Lua type name or a host integer type. Both i64 and u16 must come out as "integer" /
    // "entier", so that host type names stay out of the sentence. The "x" row shows that an
    // unknown name does no harm while the detail lists the types.
    const char* to;
    const char* detail;
    const char* en;
    // "attendu" agrees with the end of the expected list, not with its first type: "chaîne ou
    // nombre attendu", but "chaîne ou table attendue".
    const char* fr;
  } cases[] = {
      {"nil", "string", "expected string or number", "wrong type: nil given, string or number expected",
       "mauvais type : nil reçu, chaîne ou nombre attendu"},
      {"number", "table", "", "wrong type: number given, table expected", "mauvais type : nombre reçu, table attendue"},
      {"number", "function", "", "wrong type: number given, function expected",
       "mauvais type : nombre reçu, fonction attendue"},
      {"number", "i64", "out of range", "wrong type: number given, integer expected",
       "mauvais type : nombre reçu, entier attendu"},
      {"number", "u16", "out of range", "wrong type: number given, integer expected",
       "mauvais type : nombre reçu, entier attendu"},
      {"boolean", "x", "expected string or table", "wrong type: boolean given, string or table expected",
       "mauvais type : booléen reçu, chaîne ou table attendue"},
      {"thread", "userdata", "", "wrong type: thread given, userdata expected",
       "mauvais type : thread reçu, userdata attendu"},
      {"table", "integer", "expected number or string coercible to number",
       "wrong type: table given, number or string coercible to number expected",
       "mauvais type : table reçue, nombre ou chaîne convertible en nombre attendu"},
      {"string", "table", "", "wrong type: string given, table expected", "mauvais type : chaîne reçue, table attendue"},
  };
  for (const auto& c : cases) {
    // The error is built without a language and rendered twice, so the choice of language belongs
    // to the rendering call alone.
    const ScriptError e = conversion_error(c.from, c.to, c.detail);
    EXPECT_EQ(error_to_message(e, Lang::En), c.en);
    EXPECT_EQ(error_to_message(e, Lang::Fr), c.fr);
  }
}

TEST(ScriptError, ArgumentsHostErrorsAndTracebacks) {
  // The argument wrapper only puts its position in front; the inner conversion sentence follows
  // unchanged. The detail may be left out, which reads the same as an empty one.
  EXPECT_EQ(error_to_message(argument_error(2, conversion_error("nil", "table")), Lang::En),
            "argument #2: wrong type: nil given, table expected");
  // Host error text is passed through word for word, including its quotes.
  EXPECT_EQ(error_to_message(argument_error(1, host_error("unknown glyph \"x\"")), Lang::En), "argument #1: unknown glyph \"x\"");
  ScriptError callback = host_error("boom");
  // With this flag and the traceback set, the full message gains the "script stopped" opening and
  // carries the traceback on the lines below it.
  callback.callback = true;
  callback.traceback = "stack traceback:\n\t[C]: in ?";
  EXPECT_EQ(error_to_message(callback, Lang::En), "the script stopped on an error: boom\nstack traceback:\n\t[C]: in ?");
  // The same error rendered as caught text is the bare message, with neither opening nor
  // traceback.
  EXPECT_EQ(caught_error_text(callback, Lang::En), "boom");
  // A memory error has a fixed sentence, so the text stored with it must not show up.
  EXPECT_EQ(error_to_message(ScriptError{ErrorKind::Memory, "other text"}, Lang::En), "script stopped: more than 1 GB of memory");
  // The caught form has its own shorter memory wording and needs no stored text.
  EXPECT_EQ(caught_error_text(ScriptError{ErrorKind::Memory}, Lang::En), "not enough memory (more than 1 GB)");
  EXPECT_EQ(error_to_message(argument_error(3, host_error("x")), Lang::Fr), "argument n° 3 : x");
  // The syntax opening is added and the interpreter's text is then translated behind its position
  // mark. "two" stays in English because that word is only translated as part of the longer "two
  // ... values" phrase, as in the table of the next test.
  EXPECT_EQ(error_to_message(ScriptError{ErrorKind::Syntax, "[string \"script\"]:1: attempt to compare two"}, Lang::Fr),
            "erreur de syntaxe dans le script : [string \"script\"]:1: comparaison impossible : two");
}

TEST(ScriptError, TranslationOfInterpreterMessages) {
  struct Case {
    // In English only the "error converting Lua ..." phrases are reworded; the interpreter's own
    // messages must come back untouched.
    bool english;
    // Phrases may sit anywhere in the text: after a position such as [string "script"]:3:, inside
    // parentheses, or before a tail like "at x". Whatever surrounds them has to survive.
    const char* in;
    // Nested parts are translated too: in "bad argument #2 to 'find' (malformed pattern (ends with
    // '%'))" the outer frame and the inner reason both change. Names move into « », while the
    // token after "near" keeps its original quotes.
    const char* out;
  } cases[] = {
      {true, "bad argument #1 to 'x' (error converting Lua nil to table)",
       "bad argument #1 to 'x' (wrong type: nil given, table expected)"},
      {true, "error converting Lua boolean to String (expected string or number) at x",
       "wrong type: boolean given, string or number expected at x"},
      {false, "[string \"script\"]:3: attempt to index a nil value (global 'x')",
       "[string \"script\"]:3: indexation d'une valeur nil (variable ou champ absent ?) (globale « x »)"},
      {false, "attempt to compare number with nil", "comparaison impossible : un nombre avec nil"},
      {false, "attempt to compare two table values", "comparaison impossible entre deux valeurs de type table"},
      {false, "bad argument #1 to 'insert' (table expected, got nil)",
       "mauvais argument n° 1 de « insert » (table attendue, reçu nil)"},
      {false, "[string \"script\"]:1: unexpected symbol near '+'",
       "[string \"script\"]:1: symbole inattendu près de '+'"},
      {false, "[string \"script\"]:2: 'end' expected (to close 'function' at line 1) near <eof>",
       "[string \"script\"]:2: « end » attendu (pour fermer « function » de la ligne 1) près de <eof>"},
      {false, "[string \"script\"]:1: '=' expected near 'x'", "[string \"script\"]:1: « = » attendu près de 'x'"},
      {false, "[string \"script\"]:1: unfinished string near '\"ab'",
       "[string \"script\"]:1: chaîne non terminée près de '\"ab'"},
      {false, "attempt to get length of a number value (local 'n')",
       "longueur impossible à prendre : un nombre (locale « n »)"},
      {false, "bad 'for' initial value (number expected, got string)",
       "mauvaise valeur initiale de « for » (nombre attendu, reçu une chaîne)"},
      {false, "bad argument #1 to 'format' (invalid option '%y')",
       "mauvais argument n° 1 de « format » (option invalide « %y »)"},
      {false, "bad argument #2 to 'concat' (invalid value (at index 1) in table for 'concat')",
       "mauvais argument n° 2 de « concat » (valeur invalide (indice 1) dans la table pour « concat »)"},
      {false, "calling 'm' on bad self (string expected, got no value)",
       "appel de « m » sur un self invalide (chaîne attendue, reçu aucune valeur)"},
      {false, "stack overflow", "pile d'appels saturée (récursion sans fin ?)"},
      {false, "attempt to call a nil value (method 'm')", "appel d'une valeur nil (fonction inconnue ?) (méthode « m »)"},
      {true, "attempt to call a nil value", "attempt to call a nil value"},
      // The messages of the library's own string, table and coroutine functions.
      {false, "bad argument #2 to 'find' (malformed pattern (ends with '%'))",
       "mauvais argument n° 2 de « find » (motif mal formé (il finit par « % »))"},
      {false, "malformed pattern (missing ']')", "motif mal formé (« ] » manquant)"},
      {false, "invalid capture index %2", "indice de capture invalide %2"},
      {false, "invalid replacement value (a table)", "valeur de remplacement invalide (une table)"},
      {false, "invalid use of '%' in replacement string", "usage invalide de « % » dans la chaîne de remplacement"},
      {false, "pattern too complex", "motif trop complexe"},
      {false, "resulting string too large", "chaîne résultante trop longue"},
      {false, "bad argument #3 to 'move' (too many elements to move)",
       "mauvais argument n° 3 de « move » (trop d'éléments à déplacer)"},
      {false, "invalid value (table) at index 2 in table for 'concat'",
       "valeur invalide (une table) à l'indice 2 dans la table pour « concat »"},
      {false, "cannot close a running coroutine", "impossible de fermer une coroutine en cours"},
      {false, "(error object is a table value)", "(l'objet d'erreur est une table)"},
      {false, "bad argument #1 to 'select' (index out of range)", "mauvais argument n° 1 de « select » (indice hors limites)"},
      {false, "invalid conversion '%y' to 'format'", "conversion invalide « %y » pour « format »"},
      {false, "invalid key to 'next'", "clé invalide pour « next »"},
      {false, "field 'year' is not an integer", "le champ « year » n'est pas un entier"},
      {false, "integral size (17) out of limits [1,16]", "taille d'entier (17) hors des limites [1,16]"},
      {false, "cannot open file 'a.txt' (dossier ou fichier introuvable)",
       "impossible d'ouvrir le fichier « a.txt » (dossier ou fichier introuvable)"},
      {false, "cannot resume dead coroutine", "impossible de reprendre une coroutine terminée"},
      {false, "assertion failed!", "assertion non vérifiée !"},
      {true, "invalid replacement value (a table)", "invalid replacement value (a table)"},
      // The traceback after the message, call by call.
      {false,
       "f.lua:3: attempt to index a nil value (local 'x')\nstack traceback:\n\t[C]: in function 'error'\n"
       "\tf.lua:3: in local 'f'\n\tf.lua:7: in function <f.lua:5>\n\t(...tail calls...)\n\tf.lua:9: in main chunk\n"
       "\t[C]: in ?",
       "f.lua:3: indexation d'une valeur nil (variable ou champ absent ?) (locale « x »)\npile des appels :\n"
       "\t[C]: dans la fonction « error »\n\tf.lua:3: dans la locale « f »\n\tf.lua:7: dans la fonction <f.lua:5>\n"
       "\t(…appels terminaux…)\n\tf.lua:9: dans le bloc principal\n\t[C]: dans ?"},
      {true, "x\nstack traceback:\n\tf.lua:9: in main chunk", "x\nstack traceback:\n\tf.lua:9: in main chunk"},
  };
  // The traceback rows check that French rewrites the heading and the words of each call, but
  // leaves tabs, line breaks and file positions alone, and that English leaves the whole block as
  // it is.
  for (const auto& c : cases) {
    // The input is printed on failure, since it is what identifies the row.
    EXPECT_EQ(translate_error_text(c.in, lang_of(c.english)), c.out) << c.in;
  }
}

TEST(ScriptError, StopMessages) {
  // The stop message takes nothing but the language.
  EXPECT_EQ(stopped_message(Lang::Fr), "script arrêté (bouton Arrêter)");
}

TEST(ScriptError, NumberTexts) {
  struct Case {
    double v;
    // Never uses an exponent: 1e20 is written out with all its zeros and 1e-10 as 0.0000000001.
    // The sign of negative zero is kept.
    const char* plain;
    // Differs from the plain form in just one row: negative zero loses its sign.
    const char* whole;
    // Snaps to a whole number when the value is close enough. 2.9999999999 is 1e-10 away from 3
    // and gives "3", while 1e-7 is kept as it is, so the tolerance must lie between those two
    // distances.
    const char* near;
  } cases[] = {
      {3, "3", "3", "3"},
      {0.5, "0.5", "0.5", "0.5"},
      {-12.25, "-12.25", "-12.25", "-12.25"},
      {1e20, "100000000000000000000", "100000000000000000000", "100000000000000000000"},
      {1e15, "1000000000000000", "1000000000000000", "1000000000000000"},
      {-0.0, "-0", "0", "0"},
      {2.9999999999, "2.9999999999", "2.9999999999", "3"},
      {1e-10, "0.0000000001", "0.0000000001", "0"},
      {1e-7, "0.0000001", "0.0000001", "0.0000001"},
      {32767.5, "32767.5", "32767.5", "32767.5"},
      {9223372036854775808.0, "9223372036854775808", "9223372036854775808", "9223372036854775808"},
      {std::numeric_limits<double>::infinity(), "inf", "inf", "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf", "-inf", "-inf"},
      {std::nan(""), "NaN", "NaN", "NaN"},
  };
  // The row 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold, so a
  // formatter that went through such an integer would fail here. Infinities and NaN have no
  // integer form either and must come out as words in all three.
  for (const auto& c : cases) {
    EXPECT_EQ(plain_number(c.v), c.plain) << c.v;
    EXPECT_EQ(whole_number(c.v), c.whole) << c.v;
    EXPECT_EQ(near_whole_number(c.v), c.near) << c.v;
  }
  // A whole float keeps its ".0", which is how Lua tells 2.0 from the integer 2.
  EXPECT_EQ(lua_float_text(2.0), "2.0");
  // 0.1 has no exact binary form; the short text is expected, without the stray digits.
  EXPECT_EQ(lua_float_text(0.1), "0.1");
  // Unlike plain_number, large values use an exponent here.
  EXPECT_EQ(lua_float_text(1e100), "1e+100");
}

}  // namespace
}  // namespace quillora::lua
