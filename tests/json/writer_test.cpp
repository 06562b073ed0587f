// The texts the writer produces: number and string forms, key order, the
// compact and indented layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json/mapping.h"
#include "core/json/number.h"
#include "records.h"

namespace quillora::json_test {
namespace {

TEST(JsonNumbers, SixtyFourBitForms) {
  const double inf = std::numeric_limits<double>::infinity();
  // Whole numbers keep a ".0". Plain notation reaches down to 0.00001 and up past 1e15; 0.000001
  // and 1e16 take an exponent, with a plus sign when it is positive. Non-finite values become
  // null.
  const std::pair<double, const char*> cases[] = {
      {500, "500.0"},          {800, "800.0"},         {-200, "-200.0"},        {1, "1.0"},
      {0.5, "0.5"},            {0.1, "0.1"},           {123.456, "123.456"},    {0.00001, "0.00001"},
      {0.0000015, "1.5e-6"},   {0.000001, "1e-6"},     {1e16, "1e+16"},         {1e15, "1000000000000000.0"},
      {1.25e20, "1.25e+20"},   {1.2345e20, "1.2345e+20"}, {1.5e-7, "1.5e-7"},  {5e-324, "5e-324"},
      {0.0, "0.0"},            {-0.0, "-0.0"},         {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.30000000000000004, "0.30000000000000004"},    {123456789012345.6, "123456789012345.6"},
      {std::nan(""), "null"},  {inf, "null"},          {-inf, "null"},
  };
  for (auto [v, text] : cases) EXPECT_EQ(json_f64_text(v), text) << v;
}

TEST(JsonNumbers, ThirtyTwoBitForms) {
  // The limits differ from the 64-bit ones: 0.000001 is still plain here, and the exponent begins
  // at 1e13 instead of 1e16. The digits are the shortest that identify the float: 0.1f gives 0.1,
  // where its widened double would need 0.10000000149011612.
  const std::pair<float, const char*> cases[] = {
      {0.1f, "0.1"},         {0.000001f, "0.000001"}, {0.0000001f, "1e-7"},      {1e12f, "1000000000000.0"},
      {1e13f, "1e+13"},      {700.0f, "700.0"},       {-0.0f, "-0.0"},           {3.4028235e38f, "3.4028235e+38"},
      {1.17549435e-38f, "1.1754944e-38"},             {std::nanf(""), "null"},
  };
  for (auto [v, text] : cases) {
    std::string out;
    append_json_f32(out, v);
    EXPECT_EQ(out, text) << v;
  }
}

TEST(JsonWriter, StringEscapes) {
  std::string out;
  append_json_string(out, "\t\n\"\\\x01\x7f/\xc3\xa9\b\f\r\x1f");
  EXPECT_EQ(out, "\"\\t\\n\\\"\\\\\\u0001\x7f/\xc3\xa9\\b\\f\\r\\u001f\"");
}

TEST(JsonWriter, RecordsSkipKeysWithoutStraySeparators) {
  // The brush's last member, a bool, is absent from the text while it has its default value.
  EXPECT_EQ(write_json_text(Brush{}),
            R"({"name":"Pinceau","nib":"Round","min":8.0,"max":130.0,"gamma":1.4})");
  Node n;
  n.x = 1;
  n.y = 0.1;
  n.kind = Kind::Off;
  n.seam = 3;
  // Keys are skipped both between kind and seam and between seam and w, and each gap must still
  // leave exactly one comma. The zero w is written all the same.
  EXPECT_EQ(write_json_text(n), R"({"x":1.0,"y":0.1,"kind":"Off","seam":3,"w":0.0})");
  // An empty items list is written, whereas empty kerning, seams and signs are left out.
  EXPECT_EQ(write_json_text(Board{}), R"({"name":"Planche","items":[]})");
}

TEST(JsonWriter, MapsInAscendingByteOrder) {
  // Bytes compare as unsigned: "B" (0x42) precedes "a" (0x61), and "é", which starts with 0xc3,
  // comes last. Signed comparison would put it first.
  std::map<std::string, double> m{{"b", 1}, {"a", 2}, {"ab", 3}, {"\xc3\xa9", 4}, {"B", 5}};
  EXPECT_EQ(write_json_text(m), R"({"B":5.0,"a":2.0,"ab":3.0,"b":1.0,"é":4.0})");
}

TEST(JsonWriter, UnionsAndEnumsInTheirForms) {
  std::vector<BoardItem> items{Drawing{"d", Node{}, true}, TextLine{"t", 12, {{"wght", 700.0f}}, std::nullopt},
                               std::monostate{}};
  // Each alternative is wrapped in an object under its name; the one without data is the bare
  // string "Empty".
  EXPECT_EQ(write_json_text(items),
            R"([{"Drawing":{"name":"d","node":{"x":0.0,"y":0.0,"kind":"Line","w":0.0},"locked":true}},)"
            R"({"Text":{"text":"t","size":12.0,"vars":[["wght",700.0]],"fill":null}},"Empty"])");
}

TEST(JsonWriter, NonFiniteRepairedWhereNullIsRefused) {
  JsonWriter w;
  w.begin_array();
  // The second argument is the replacement for a non-finite value. 2.5 is written as it stands and
  // not counted, so four calls give a count of 3, shared by both widths.
  w.f64_finite(std::nan(""), 0.0);
  w.f64_finite(2.5, 0.0);
  w.f64_finite(-std::numeric_limits<double>::infinity(), 1000.0);
  w.f32_finite(std::nanf(""), 1.0f);
  w.end_array();
  EXPECT_EQ(w.text(), "[0.0,2.5,1000.0,1.0]");
  EXPECT_EQ(w.repaired_count(), 3);
}

// A settings-like file: one object, each member on its own line, arrays one
// element per line, the nested brush indented the same way, no final line feed.
TEST(JsonWriter, IndentedLayoutOfTheSettingsFile) {
  JsonWriter w(JsonStyle::Indented);
  w.begin_object();
  w.field("lang", "Fr");
  w.field("window_w", 1360.0f);
  // The float must stay a float on its way to the text: widened to double it would print as
  // 0.4000000059604645.
  w.field("ui_zoom", 0.4f);
  w.field("snap", true);
  // A uint8_t is often a character type, but here it has to come out as the number 2.
  w.field("seam_continuity", uint8_t{2});
  w.field("recent", std::vector<std::string>{"/a/b.quillora", "C:\\x\"y"});
  // An empty array stays on the line of its key, even in the indented style.
  w.field("bookmarks", std::vector<std::array<std::string, 2>>{});
  w.field("witness", std::array<std::string, 2>{"", ""});
  // The record is written at the writer's current depth, so its members are indented by four
  // spaces and its closing brace by two.
  w.field("brush", Brush{});
  w.field("list_hidden", std::vector<std::string>{});
  w.end_object();
  EXPECT_EQ(w.text(),
            "{\n"
            "  \"lang\": \"Fr\",\n"
            "  \"window_w\": 1360.0,\n"
            "  \"ui_zoom\": 0.4,\n"
            "  \"snap\": true,\n"
            "  \"seam_continuity\": 2,\n"
            "  \"recent\": [\n"
            "    \"/a/b.quillora\",\n"
            "    \"C:\\\\x\\\"y\"\n"
            "  ],\n"
            "  \"bookmarks\": [],\n"
            "  \"witness\": [\n"
            "    \"\",\n"
            "    \"\"\n"
            "  ],\n"
            "  \"brush\": {\n"
            "    \"name\": \"Pinceau\",\n"
            "    \"nib\": \"Round\",\n"
            "    \"min\": 8.0,\n"
            "    \"max\": 130.0,\n"
            "    \"gamma\": 1.4\n"
            "  },\n"
            "  \"list_hidden\": []\n"
            "}");
  // An empty map at the top level also gets no inner line break.
  EXPECT_EQ(write_json_text(std::map<std::string, std::vector<double>>{}, JsonStyle::Indented), "{}");
}

}  // namespace
}  // namespace quillora::json_test
