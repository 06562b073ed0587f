// Record mappings built with the toolkit read what the forms allow and write
// back what they read.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/json/mapping.h"
#include "core/json/value.h"
#include "records.h"

namespace quillora::json_test {
namespace {

template <class T>
T read_ok(std::string_view text) {
  // A failed read is recorded with its text and yields a default T, so the calling test runs on
  // without dereferencing an error.
  auto r = read_json_text<T>(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? *r : T{};
}

TEST(JsonRecords, KeysInAnyOrderUnknownKeysSkippedCaseMatters) {
  Node a = read_ok<Node>(R"({"x":1,"y":2,"kind":"Curve","name":"n"})");
  // "X" differs from "x" only in case and counts as unknown: its 9 must not reach x. The nested
  // "extra" value has to be skipped whole, escapes and surrogate pair included, for the keys after
  // it to be found.
  Node b = read_ok<Node>(
      R"( { "name" : "n", "X": 9, "extra": {"deep": [[[{"a": [1, {"b": null}]}]]], "e": "\u00e9\ud83d\ude00"},)"
      "\n\t\"kind\":\"Curve\",\"y\":2,\"x\":1}\n");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.x, 1.0);
  EXPECT_EQ(a.kind, Kind::Curve);
  EXPECT_EQ(a.upm, 1000);  // absent: the reading default
  // An unknown key may come twice, even with values of different types, since both are skipped.
  EXPECT_EQ(read_ok<Node>(R"({"q":1,"x":1,"q":[2],"y":2,"kind":"Curve","name":"n"})"), a);
}

TEST(JsonRecords, NullIsNotANumberOnlyWhereTheRecordSaysSo) {
  // The same null has three outcomes here: NaN for x, an error for w, and an empty optional for
  // seam.
  Node n = read_ok<Node>(R"({"x":null,"y":70,"kind":"Move"})");
  EXPECT_TRUE(std::isnan(n.x));
  EXPECT_EQ(n.y, 70.0);
  // Column 35 is the last letter of null, so the position given is the end of the refused token.
  EXPECT_EQ(read_json_text<Node>(R"({"x":0,"y":0,"kind":"Move","w":null})").error(),
            "invalid type: null, expected f64 at line 1 column 35");
  EXPECT_EQ(read_ok<Node>(R"({"x":0,"y":0,"kind":"Move","seam":null})").seam, std::nullopt);
}

TEST(JsonRecords, ArrayFormTakesValuesInKeyOrder) {
  // Four values fill name, nib, min and max. The array may stop early, and gamma, which it does
  // not reach, keeps its default of 1.4.
  Brush b = read_ok<Brush>(R"(["Feutre","Round",56,72])");
  EXPECT_EQ(b.name, "Feutre");
  EXPECT_EQ(b.min, 56.0);
  EXPECT_EQ(b.max, 72.0);
  EXPECT_EQ(b.gamma, 1.4);
  EXPECT_EQ(read_ok<Brush>("[]"), Brush{});
  // An enum is also accepted as an object with one key, the variant name, and a null value.
  Node n = read_ok<Node>(R"([1,2,{"Off":null}])");
  EXPECT_EQ(n.kind, Kind::Off);
  // The bytes travel as base64: "AAE=" decodes to 0 and 1, the padding sign standing for the
  // missing third byte.
  Image i = read_ok<Image>(R"([2,3,"AAE=",1,2,0.5])");
  EXPECT_EQ(i.png, (std::vector<uint8_t>{0, 1}));
  EXPECT_FALSE(i.xform);
  // The array form nests: the second value is itself a node given as an array.
  Sign s = read_ok<Sign>(R"(["a",[0,0,"Move"],null])");
  EXPECT_EQ(s.name, "a");
  EXPECT_FALSE(s.image);
}

TEST(JsonRecords, OptionalAbsentDiffersFromNullWhereTheDefaultHoldsAValue) {
  // An absent key leaves the default colour of three 17s, while an explicit null empties the
  // optional.
  EXPECT_EQ(read_ok<TextLine>("{}").fill, (std::array<uint8_t, 3>{17, 17, 17}));
  EXPECT_EQ(read_ok<TextLine>(R"({"fill":null})").fill, std::nullopt);
  // The empty fill has to be written as null. If the key were left out, the next reading would
  // bring the default colour back.
  EXPECT_EQ(write_json_text(read_ok<TextLine>(R"({"fill":null})")),
            R"({"text":"","size":1000.0,"vars":[],"fill":null})");
  // Too few elements are noticed at the closing bracket, column 17. Too many are noticed after the
  // third, as the last case shows at column 16.
  EXPECT_EQ(read_json_text<TextLine>(R"({"fill":[255,255]})").error(),
            "invalid length 2, expected an array of length 3 at line 1 column 17");
  EXPECT_EQ(read_json_text<TextLine>(R"({"fill":[256,0,0]})").error(),
            "invalid value: integer `256`, expected u8 at line 1 column 12");
  EXPECT_EQ(read_json_text<TextLine>(R"({"fill":[0,0,0,0]})").error(),
            "trailing characters at line 1 column 16");
}

TEST(JsonRecords, ThirtyTwoBitValuesRoundFromTheSixtyFourBitReading) {
  // 0.1 must come out as the nearest float, 0.1f. 1e39 lies above the largest float, about 3.4e38,
  // and becomes infinity instead of an error.
  TextLine t = read_ok<TextLine>(R"({"vars":[["wght",700],["wdth",0.1],["opsz",1e39]]})");
  ASSERT_EQ(t.vars.size(), 3u);
  EXPECT_EQ(t.vars[0].second, 700.0f);
  EXPECT_EQ(t.vars[1].second, 0.1f);
  EXPECT_TRUE(std::isinf(t.vars[2].second));
  // The infinite entry goes before writing because it has no JSON number to be compared with.
  t.vars.pop_back();
  EXPECT_EQ(write_json_text(t.vars), R"([["wght",700.0],["wdth",0.1]])");
}

TEST(JsonRecords, MapKeysGivenTwiceKeepTheLaterValue) {
  // The second "b" replaces the whole inner map of the first: "x" is gone and only "z" stays, with
  // no merging. The inner "y" given twice follows the same rule and ends as 3.
  Board b = read_ok<Board>(R"({"kerning":{"b":{"x":1},"a":{"y":2,"y":3},"b":{"z":4}}})");
  EXPECT_EQ(b.kerning.size(), 2u);
  EXPECT_EQ(b.kerning["a"]["y"], 3.0);
  EXPECT_EQ(b.kerning["b"], (std::map<std::string, double>{{"z", 4.0}}));
  EXPECT_EQ(write_json_text(b), R"({"name":"Planche","items":[],"kerning":{"a":{"y":3.0},"b":{"z":4.0}}})");
  EXPECT_TRUE(std::isnan(read_ok<Board>(R"({"kerning":{"a":{"b":null}}})").kerning["a"]["b"]));
  // A map has no array form, unlike a record, so even an empty array is refused.
  EXPECT_EQ(read_json_text<Board>(R"({"kerning":{"a":[]}})").error(),
            "invalid type: sequence, expected a map at line 1 column 16");
}

TEST(JsonRecords, GroupKeysAreFoundAmongTheOtherMembers) {
  // The members of options have no object of their own in the text. They sit beside id and kind in
  // any order, mixed with unknown keys, and still have to be collected into one SeamOptions.
  Seam s = read_ok<Seam>(
      R"({"live":true,"kind":"tangent","other":[1],"ease":2,"id":7,"tension":0.5,"continuity":{"curvature":null},"target":null})");
  EXPECT_EQ(s.id, 7u);
  EXPECT_EQ(s.kind, SeamKind::tangent);
  EXPECT_EQ(s.options, (SeamOptions{Continuity::curvature, 0.5, 2.0, true}));
  EXPECT_FALSE(s.target);
  EXPECT_EQ(s.parts, 1);
  // Writing puts the option keys back on the same level, in record order. The empty target and the
  // parts value of 1 are left out, and reading restores both.
  EXPECT_EQ(write_json_text(s),
            R"({"id":7,"kind":"tangent","continuity":"curvature","tension":0.5,"ease":2.0,"live":true})");
  EXPECT_EQ(read_json_text<Seam>(R"({"id":1,"kind":"bridge","target":-1})").error(),
            "invalid value: integer `-1`, expected usize at line 1 column 35");
}

TEST(JsonRecords, UnionsFromTheirObjectForm) {
  // The single key of the object selects the alternative and its value is read as that record,
  // here with a node in array form.
  auto item = read_ok<BoardItem>(R"({"Drawing":{"name":"a","node":[0,0,"Line"]}})");
  ASSERT_EQ(item.index(), 0u);
  EXPECT_EQ(std::get<Drawing>(item).name, "a");
  EXPECT_FALSE(std::get<Drawing>(item).locked);
  item = read_ok<BoardItem>(R"( {"Text" : {"text":"Hi"} } )");
  EXPECT_EQ(std::get<TextLine>(item).size, 1000.0);
  // The alternative without data is accepted as a bare string or as a key with null; both select
  // index 3.
  EXPECT_EQ(read_ok<BoardItem>(R"("Empty")").index(), 3u);
  EXPECT_EQ(read_ok<BoardItem>(R"({"Empty":null})").index(), 3u);
  EXPECT_EQ(read_ok<BoardItem>(R"({"Text":["x",10]})"), BoardItem(TextLine{"x", 10, {}, std::array<uint8_t, 3>{17, 17, 17}}));
}

TEST(JsonRecords, GenericDocumentsSortTheirKeys) {
  // Numbers keep the form they were read in: 1 stays 1 and does not become 1.0, as it would in a
  // double field.
  JsonValue v = read_ok<JsonValue>(R"({"z":[1,-2,3.5,true,null,"s"],"a":{"c":1,"b":2},"a2":{}})");
  EXPECT_EQ(write_json_text(v), R"({"a":{"b":2,"c":1},"a2":{},"z":[1,-2,3.5,true,null,"s"]})");
  EXPECT_EQ(write_json_text(v, JsonStyle::Indented),
            "{\n  \"a\": {\n    \"b\": 2,\n    \"c\": 1\n  },\n  \"a2\": {},\n  \"z\": [\n    1,\n    -2,\n    3.5,\n"
            "    true,\n    null,\n    \"s\"\n  ]\n}");
}

// Seeded random records with every optional part exercised: read back equal,
// and a second write gives the same bytes.
Node random_node(std::mt19937_64& rng) {
  // Divisors from 1 to 100 give many values without a short decimal form, such as 1/3, so full
  // precision is needed to return them.
  auto coord = [&] { return double(int64_t(rng() % 200001) - 100000) / double(1 + rng() % 100); };
  Node n;
  n.x = coord();
  n.y = coord();
  n.kind = Kind(rng() % 4);
  n.smooth = rng() % 2;
  n.m = uint8_t(rng());
  if (rng() % 2) n.seam = uint32_t(rng());
  if (rng() % 2) n.name = std::string("n\"\\\t\xc3\xa9") + std::to_string(rng() % 100);
  // The mask clears the sign and the lowest exponent bit. The exponent field can then never be all
  // ones, so w is always finite; a NaN would make the equality check fail even after a correct
  // round trip.
  n.w = std::bit_cast<double>(rng() & 0x7fefffffffffffffULL);
  n.upm = uint16_t(rng());
  return n;
}

Board random_board(std::mt19937_64& rng) {
  Board b;
  b.name = "B" + std::to_string(rng() % 1000);
  for (int k = int(rng() % 4); k > 0; --k) {
    switch (rng() % 4) {
      case 0: b.items.push_back(Drawing{"d", random_node(rng), bool(rng() % 2)}); break;
      case 1: {
        TextLine t{"t\n", double(rng() % 5000) / 7, {}, std::nullopt};
        for (int v = int(rng() % 3); v > 0; --v) t.vars.emplace_back("wght", float(rng() % 1000) / 3.0f);
        if (rng() % 2) t.fill = std::array<uint8_t, 3>{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        b.items.push_back(t);
        break;
      }
      case 2: b.items.push_back(Brush{"br", Nib(rng() % 2), 1, 2, double(rng() % 100) / 9, bool(rng() % 2)}); break;
      default: b.items.push_back(std::monostate{});
    }
  }
  // Two rounds may draw the same pair of keys; the later value then overwrites the earlier one, so
  // the map can hold fewer entries than rounds.
  for (int k = int(rng() % 3); k > 0; --k)
    b.kerning["g" + std::to_string(rng() % 50)]["h" + std::to_string(rng() % 50)] = double(int(rng() % 400) - 200);
  for (int k = int(rng() % 3); k > 0; --k) {
    Seam s{uint32_t(rng() % 100), SeamKind(rng() % 3), {Continuity(rng() % 3), 0.25, 1.5, bool(rng() % 2)}};
    if (rng() % 2) s.target = rng() % 10;
    s.parts = uint8_t(1 + rng() % 3);
    b.seams.push_back(s);
  }
  for (int k = int(rng() % 3); k > 0; --k) {
    Sign s{"s" + std::to_string(k), random_node(rng), std::nullopt};
    if (rng() % 2) {
      Image i{uint32_t(rng() % 64), uint32_t(rng() % 64), {}, 1, -2, 0.125, std::nullopt};
      // Zero to six bytes cover the empty image and each base64 ending: no padding, one sign or
      // two.
      for (int byte = int(rng() % 7); byte > 0; --byte) i.png.push_back(uint8_t(rng()));
      if (rng() % 2) i.xform = std::array<double, 6>{1, 0, 0.5, 1, 10, -20};
      s.image = i;
    }
    b.signs.push_back(s);
  }
  return b;
}

TEST(JsonRecords, SeededRandomRecordsRoundTrip) {
  std::mt19937_64 rng(42);
  for (int k = 0; k < 1000; ++k) {
    Board b = random_board(rng);
    std::string text = write_json_text(b);
    auto back = read_json_text<Board>(text);
    ASSERT_TRUE(back.ok()) << back.error() << "\n" << text;
    EXPECT_EQ(*back, b) << text;
    // Comparing texts catches what == lets through, such as a zero that lost its sign.
    EXPECT_EQ(write_json_text(*back), text);
  }
}

}  // namespace
}  // namespace quillora::json_test
