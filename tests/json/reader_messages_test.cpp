// Every message of the reader's catalogue with its exact text, line and column.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/json/error_words.h"
#include "core/json/mapping.h"
#include "core/json/value.h"
#include "one_language.h"
#include "records.h"

namespace quillora::json_test {
namespace {

// Erases the record type T, so that one list can hold texts meant for different records. The
// lambda captures nothing: T is fixed in it, the value read is dropped, and what comes back is
// either "ok" or the error text, so a plain string comparison settles a case.
template <class T>
std::function<std::string(std::string_view)> reading() {
  return [](std::string_view text) {
    auto r = read_json_text<T>(text);
    return r ? std::string("ok") : r.error();
  };
}

// A type of its own, so that read_json_text can be asked for it like a record while its reader
// calls read_union directly.
struct PosterHolder {
  PosterItem item = PosterItem::Text;
};
// The callback is handed the index of the variant found and ignores it, skipping the payload, so
// the catalogue's case turns on the tag alone: `Rect` is not in the table and is refused at column
// 7, the closing quote of the key.
bool read_json(JsonReader& r, PosterHolder& h) {
  size_t index = 0;
  return r.read_union(kPosterItemVariants, index, [&](size_t) { return r.skip_value(); });
}

// Two shapes of fixed length: a pair, read from an array of two, and an array of six numbers. A
// pair that is too short is an invalid length; one that is too long stops at its first extra
// element, the `2` at column 20 of the catalogue's text.
struct FrameVars {
  std::vector<std::pair<std::string, float>> vars;
  std::array<double, 6> t{};
};
constexpr JsonField kFrameVarsFields[] = {{"vars"}, {"t"}};
constexpr JsonRecordSpec kFrameVarsSpec{"struct FrameVars", kFrameVarsFields};
// Arguments and table entries match by position. Reordering one without the other would send a key
// to the wrong member.
bool read_json(JsonReader& r, FrameVars& f) { return read_json_fields(r, kFrameVarsSpec, f.vars, f.t); }

// One row of the catalogue. The message is "ok" for a text that must be accepted.
struct Case {
  std::function<std::string(std::string_view)> read;
  std::string text;
  std::string message;
};

// nested(3) gives `[[[]]]`. The depth must not be negative, since it becomes an unsigned length.
// The catalogue uses it on both sides of the limit: 127 levels are read, and the 128th opening
// bracket is refused.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The catalogue: a text read as a record, and the message the reader gives.
std::vector<Case> message_catalogue() {
  // Values are judged as they are met, missing keys at the closing brace. So `{"m":256}` reports
  // the range of m although x, y and kind are absent too.
  const auto node = reading<Node>();
  // Brush has no required key, so `{}` reads and `{}x` gets as far as the trailing character. Its
  // last catalogue case shows that an unknown key's value still counts for depth: the object is
  // level 1, the brackets after the five characters `{"x":` are levels 2 to 128, and the last of
  // them stands at column 5 + 127 = 132.
  const auto brush = reading<Brush>();
  // JsonValue takes a value of any kind, so its failures come from syntax, number range or depth,
  // not from a type mismatch.
  const auto value = reading<JsonValue>();
  const auto list = reading<std::vector<double>>();
  // Holds lists and maps of other records, so an error deep inside must still carry the position
  // in the whole text.
  const auto board = reading<Board>();
  const auto item = reading<BoardItem>();
  // Errors in Seam's inline group wait for the closing brace. With `"live":1` early in the text,
  // the message gives column 75, the last character, while a second `id`, one of Seam's own keys,
  // is refused on the spot at column 12. The record's own missing keys are reported before those
  // of the group.
  const auto seam = reading<Seam>();
  // The array form may stop after the sixth element, so five are too few, yet the message counts
  // all 7. In `"ab$="` the offset 2 counts from zero inside the string, while column 25 is its
  // closing quote in the text.
  const auto image = reading<Image>();
  // The inner `[0,0,"Move"]` is a complete Node, as three elements cover its required keys. The
  // refusal is for the outer array, which has two elements where Sign needs three.
  const auto sign = reading<Sign>();
  const auto frame = reading<FrameVars>();
  const auto poster = reading<PosterHolder>();
  // Lines count from 1, and the column is the number of characters taken on that line, so an empty
  // text fails at column 0. A number, string or null of the wrong type is taken first:
  // `{"w":null}` fails at column 9, the end of null. A list or map is refused before its bracket:
  // `{"x":[1]}` fails at column 5, the colon. Changing a text, even by one space, moves the
  // expected column.
  const std::vector<Case> cases = {
      // Record-level messages.
      {node, "{}", "missing field `x` at line 1 column 2"},
      {node, R"({"x":1,"x":2})", "duplicate field `x` at line 1 column 10"},
      {node, R"({"x":1,"x":1})", "duplicate field `x` at line 1 column 10"},
      {node, R"({"x":1 ,"x" :2})", "duplicate field `x` at line 1 column 12"},
      {node, "[1,2]", "invalid length 2, expected struct Node with 9 elements at line 1 column 5"},
      {node, R"({"w":null})", "invalid type: null, expected f64 at line 1 column 9"},
      {node, R"({"m":256})", "invalid value: integer `256`, expected u8 at line 1 column 8"},
      {node, R"({"m":-1})", "invalid value: integer `-1`, expected u8 at line 1 column 7"},
      {node, R"({"upm":1.0})", "invalid type: floating point `1.0`, expected u16 at line 1 column 10"},
      {node, R"({"upm":1e16})", "invalid type: floating point `1e+16`, expected u16 at line 1 column 11"},
      {node, R"({"upm":-0})", "invalid type: floating point `-0.0`, expected u16 at line 1 column 9"},
      {node, R"({"seam":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 18"},
      {node, R"({"x":"a\"b"})", R"(invalid type: string "a\"b", expected f64 at line 1 column 11)"},
      {node, R"({"x":[1]})", "invalid type: sequence, expected f64 at line 1 column 5"},
      {node, R"({"smooth":{}})", "invalid type: map, expected a boolean at line 1 column 10"},
      {node, R"({"name":true})", "invalid type: boolean `true`, expected a string at line 1 column 12"},
      {node, "5", "invalid type: integer `5`, expected struct Node at line 1 column 1"},
      {node, "\"n\"", "invalid type: string \"n\", expected struct Node at line 1 column 3"},
      {node, "{}\n", "missing field `x` at line 1 column 2"},
      {node, "{\n  \"m\": 256\n}", "invalid value: integer `256`, expected u8 at line 2 column 10"},
      {node, R"({"kind":"Bend"})",
       "unknown variant `Bend`, expected one of `Move`, `Line`, `Curve`, `Off` at line 1 column 14"},
      {node, R"({"kind":{"Move":1}})", "invalid type: integer `1`, expected unit at line 1 column 17"},
      {node, R"({"kind":{"Move":null,"x":1}})", "expected value at line 1 column 20"},
      {node, R"({"kind":{}})", "expected value at line 1 column 10"},
      {node, R"({"kind":{1:null}})", "invalid type: integer `1`, expected variant identifier at line 1 column 10"},
      {node, R"({"kind":5})",
       "invalid type: integer `5`, expected one of `Move`, `Line`, `Curve`, `Off` at line 1 column 9"},
      {node, R"({"kind":{"Move":null)", "EOF while parsing an object at line 1 column 20"},
      {brush, R"({"nib":"round"})", "unknown variant `round`, expected `Round` or `Broad` at line 1 column 14"},
      {brush, "{}x", "trailing characters at line 1 column 3"},
      {brush, R"(["a","Round",1,2,3,true,7])", "trailing characters at line 1 column 25"},
      {brush, R"(["a","Round",1,2,3,true,])", "trailing comma at line 1 column 25"},
      {node, R"([1,2,"Line",false,0,null,"",0,1000,5])", "trailing characters at line 1 column 36"},
      {frame, R"({"vars":[["wght"]]})", "invalid length 1, expected a tuple of size 2 at line 1 column 17"},
      {frame, R"({"vars":[["wght",1,2]]})", "trailing characters at line 1 column 20"},
      {frame, R"({"t":[1,0,0,1,0]})", "invalid length 5, expected an array of length 6 at line 1 column 16"},
      {frame, R"({"t":5})", "invalid type: integer `5`, expected an array of length 6 at line 1 column 6"},
      {image, R"({"w":1,"h":1,"png":"ab$=","x":0,"y":0,"scale":1})",
       "Invalid symbol 36, offset 2. at line 1 column 25"},
      {image, R"([1,1,"",0,0])", "invalid length 5, expected struct Image with 7 elements at line 1 column 12"},
      {sign, R"(["a",[0,0,"Move"]])", "invalid length 2, expected struct Sign with 3 elements at line 1 column 18"},
      {board, R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 18"},
      {board, R"({"items":[1]})",
       "invalid type: integer `1`, expected one of `Drawing`, `Text`, `Brush`, `Empty` at line 1 column 11"},
      {board, R"({"items":"x"})", "invalid type: string \"x\", expected a sequence at line 1 column 12"},
      {board, R"({"kerning":[]})", "invalid type: sequence, expected a map at line 1 column 11"},
      // Tagged unions.
      {item, R"("Text")", "invalid type: unit variant, expected newtype variant at line 1 column 6"},
      {board, R"({"items":["Drawing"]})", "invalid type: unit variant, expected struct variant at line 1 column 20"},
      {item, R"({"Drawing":["a"]})",
       "invalid length 1, expected struct variant BoardItem::Drawing with 3 elements at line 1 column 16"},
      {item, R"({"Drawing":{"node":{"x":0,"y":0,"kind":"Off"}}})", "missing field `name` at line 1 column 46"},
      {item, R"({"Drawing":{"name":"a"}})", "missing field `node` at line 1 column 23"},
      {item, R"({"Text":{},"Brush":{}})", "expected value at line 1 column 10"},
      {item, R"({"Text":{})", "EOF while parsing an object at line 1 column 10"},
      {item, R"({"Texte":{}})",
       "unknown variant `Texte`, expected one of `Drawing`, `Text`, `Brush`, `Empty` at line 1 column 8"},
      {item, "[]", "expected value at line 1 column 1"},
      {poster, R"({"Rect":{}})", "unknown variant `Rect`, expected `Text` or `Shape` at line 1 column 7"},
      // A group of keys read after the closing brace.
      {seam, R"({"id":1})", "missing field `kind` at line 1 column 8"},
      {seam, R"({"kind":"spiro"})", "missing field `id` at line 1 column 16"},
      {seam, R"({"id":1,"kind":"bridge"})", "missing field `continuity` at line 1 column 24"},
      {seam, R"({"id":1,"kind":"bridge","continuity":"angle","tension":1,"ease":1})",
       "missing field `live` at line 1 column 66"},
      {seam, R"({"id":1,"kind":"bridge","live":1,"continuity":"angle","tension":1,"ease":1})",
       "invalid type: integer `1`, expected a boolean at line 1 column 75"},
      {seam, R"({"id":1,"kind":"bridge","tension":1,"tension":2,"continuity":"angle","ease":1,"live":true})",
       "duplicate field `tension` at line 1 column 90"},
      {seam, R"({"id":1,"kind":"bridge","continuity":{},"tension":1,"ease":1,"live":true})",
       "invalid value: map, expected map with a single key at line 1 column 73"},
      {seam, R"({"id":1,"kind":"bridge","continuity":5,"tension":1,"ease":1,"live":true})",
       "invalid type: integer `5`, expected string or map at line 1 column 72"},
      {seam, R"({"id":1,"id":2})", "duplicate field `id` at line 1 column 12"},
      {seam, "[1]", "invalid type: sequence, expected struct Seam at line 1 column 0"},
      // Syntax.
      {value, "", "EOF while parsing a value at line 1 column 0"},
      {value, "   ", "EOF while parsing a value at line 1 column 3"},
      {value, "[1", "EOF while parsing a list at line 1 column 2"},
      {value, R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {value, R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {value, R"({"a":)", "EOF while parsing a value at line 1 column 5"},
      {value, R"({"a":1,)", "EOF while parsing a value at line 1 column 7"},
      {value, R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {value, R"({"a" 1})", "expected `:` at line 1 column 6"},
      {value, "[1 2]", "expected `,` or `]` at line 1 column 4"},
      {value, R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {value, "trux", "expected ident at line 1 column 4"},
      {value, "nul", "EOF while parsing a value at line 1 column 3"},
      {value, "[x]", "expected value at line 1 column 2"},
      {value, R"("a\x")", "invalid escape at line 1 column 4"},
      {value, "01", "invalid number at line 1 column 2"},
      {value, "1.x", "invalid number at line 1 column 3"},
      {value, "1.", "EOF while parsing a value at line 1 column 2"},
      {value, "-x", "invalid number at line 1 column 2"},
      {value, "-", "EOF while parsing a value at line 1 column 1"},
      {value, "1ex", "invalid number at line 1 column 3"},
      {value, "1e400", "number out of range at line 1 column 5"},
      {value, "-2e308", "number out of range at line 1 column 6"},
      {value, R"("\ud800")", "lone leading surrogate in hex escape at line 1 column 8"},
      {value, R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {value, R"("\udc00")", "invalid unicode code point at line 1 column 7"},
      {value, R"("\u12g4")", "unexpected end of hex escape at line 1 column 6"},
      {value, "\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {value, "{1:2}", "key must be a string at line 1 column 2"},
      {value, "[1,]", "trailing comma at line 1 column 4"},
      {value, R"({"a":1,})", "trailing comma at line 1 column 8"},
      {value, "[1]\n x", "trailing characters at line 2 column 2"},
      {list, "[1,2,]", "trailing comma at line 1 column 6"},
      {list, "[1,null]", "invalid type: null, expected f64 at line 1 column 7"},
      {value, nested(127), "ok"},
      {value, nested(128), "recursion limit exceeded at line 1 column 128"},
      {brush, "{\"x\":" + nested(127) + "}", "recursion limit exceeded at line 1 column 132"},
  };
  return cases;
}

TEST(JsonReaderMessages, EveryMessageWithItsPosition) {
  // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every wrong row, and the
  // streamed text tells which row it is.
  for (const Case& c : message_catalogue()) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

// The text without its quoted parts: the names and strings a message quotes
// from the file (`Line`, "abc") are the file's words, in no language.
std::string unquoted(std::string_view text) {
  std::string out;
  // Holds the character that opened the quoted part, or 0 outside one. Keeping the character
  // itself means that a backquote inside a double-quoted string does not end it.
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      // Steps over the escaped character, so in `"a\"b"` the middle quote does not close the
      // string. A backslash at the very end just moves i past the size and ends the loop.
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '`' || c == '"') {
      quote = c;
    } else {
      // Copying byte by byte is sound for French text: in UTF-8 the bytes of an accented letter or
      // of ’ are never equal to an ASCII quote or backslash.
      out += c;
    }
  }
  // The quotes go along with their content: "champ `x` manquant" becomes "champ  manquant", with
  // both spaces kept. A quote left open drops the rest of the text.
  return out;
}

// Every message of the catalogue has a French form, which keeps the place and
// holds no English word; English keeps the reader's text.
TEST(JsonReaderMessages, EveryMessageInFrench) {
  for (const Case& c : message_catalogue()) {
    // "ok" marks an accepted text and is no message, so it has neither a place nor a translation.
    if (c.message == "ok") continue;
    EXPECT_EQ(json_error_in(c.message, Lang::En), c.message);
    const std::string fr = json_error_in(c.message, Lang::Fr);
    // Without unquoted, a variant name such as `Line` or `Round` would be taken for an English
    // word left in the French text.
    EXPECT_EQ(other_language_in(unquoted(fr), Lang::Fr), "") << c.message << "\n" << fr;
    // Searches from the end, because a string quoted earlier in the message could hold the same
    // words.
    const size_t at = c.message.rfind(" at line ");
    // Stops the test here, since the substr calls below would compute their offsets from npos.
    ASSERT_NE(at, std::string::npos) << c.message;
    const std::string line = c.message.substr(at + 9, c.message.find(' ', at + 9) - at - 9);
    const std::string column = c.message.substr(c.message.rfind(' ') + 1);
    // Looks at the ending alone; the words before it are pinned for chosen messages in
    // FrenchWording.
    EXPECT_TRUE(fr.ends_with(", ligne " + line + ", colonne " + column)) << fr;
  }
}

TEST(JsonReaderMessages, FrenchWording) {
  // These texts go straight to json_error_in without a reader, so they can include messages that
  // the catalogue does not produce, such as the coordinate range. The last row has no place that
  // can be split off and must come back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"EOF while parsing a list at line 1 column 11", "fin du texte au milieu d’une liste, ligne 1, colonne 11"},
      {"missing field `x` at line 3 column 2", "champ `x` manquant, ligne 3, colonne 2"},
      // A string read from the file may hold the separator of the expected part.
      {R"(invalid type: string "a, expected b\"", expected f64 at line 1 column 9)",
       R"(type invalide : la chaîne "a, expected b\"" (attendu : un nombre), ligne 1, colonne 9)"},
      {"invalid length 2, expected struct Node with 9 elements at line 1 column 5",
       "longueur invalide : 2 éléments (attendu : un point (liste de 9 éléments)), ligne 1, colonne 5"},
      {"invalid type: sequence, expected struct variant BoardItem::Drawing at line 1 column 1",
       "type invalide : une liste (attendu : un dessin de planche), ligne 1, colonne 1"},
      {"unknown variant `round`, expected `Round` or `Broad` at line 1 column 14",
       "variante `round` inconnue (attendu : `Round` ou `Broad`), ligne 1, colonne 14"},
      {"invalid value: integer `-1000001`, expected a coordinate from -1000000 to 1000000 at line 1 column 73",
       "valeur invalide : l’entier `-1000001` (attendu : une coordonnée de -1000000 à 1000000), ligne 1, colonne 73"},
      {"Invalid symbol 36, offset 2. at line 1 column 25",
       "symbole base64 36 invalide à la position 2, ligne 1, colonne 25"},
      // A text of no known form is kept, place and all.
      {"something else at line 1 column 2", "something else, ligne 1, colonne 2"},
      {"at line x", "at line x"},
  };
  for (const auto& [en, fr] : cases) EXPECT_EQ(json_error_in(en, Lang::Fr), fr) << en;
}

TEST(JsonReaderMessages, LongestIntegersAndDoubleRounding) {
  // Each number sits at or just beyond a limit, to show when an integer stays exact and when it
  // turns into a double.
  auto v = read_json_text<JsonValue>("[18446744073709551615,18446744073709551616,-9223372036854775808,"
                                     "-9223372036854775809,1e-400,-0]");
  // Must stop the test on failure, because the next line dereferences v.
  ASSERT_TRUE(v.ok()) << v.error();
  // std::get throws when the variant holds another type, so each line below checks the chosen type
  // as well as the value.
  const auto& items = std::get<JsonValue::Array>(v->data);
  EXPECT_EQ(std::get<uint64_t>(items[0].data), UINT64_MAX);
  // One more than UINT64_MAX no longer fits, so it is read as the double 2^64 instead of being
  // refused.
  EXPECT_EQ(std::get<double>(items[1].data), 18446744073709551616.0);
  EXPECT_EQ(std::get<int64_t>(items[2].data), INT64_MIN);
  // The literal rounds to -2^63, the same value as INT64_MIN; what differs from the item before is
  // the type held.
  EXPECT_EQ(std::get<double>(items[3].data), -9223372036854775809.0);
  // Too small for a double gives zero, whereas too large, as with 1e400 in the catalogue, is an
  // error.
  EXPECT_EQ(std::get<double>(items[4].data), 0.0);
  // An integer cannot hold a negative zero, so -0 is kept as a double. 0.0 == -0.0 is true, hence
  // the test of the sign bit.
  EXPECT_TRUE(std::signbit(std::get<double>(items[5].data)));
  // The same number asked for as uint64_t fails, and the message quotes the double it had become.
  // Column 20 is the last of its 20 digits.
  auto u = read_json_text<uint64_t>("18446744073709551616");
  EXPECT_EQ(u.error(), "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 20");
}

}  // namespace
}  // namespace quillora::json_test
