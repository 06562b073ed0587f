/*
 * Exercises the plist reader and writer through in-memory text, with no files involved. Most
 * inputs are a short body wrapped by doc(), and that same wrapper is also the byte-exact
 * expectation for the writer's output, so changing its header alters both sides. Results are
 * tested for success before the value or error is used, and the write tests feed their output back
 * through read_plist to show that nothing is lost.
 */
#include <gtest/gtest.h>

#include "base/lang_text.h"

#include "ufo/plist.h"

using namespace quillora::ufo;
using quillora::Lang;

namespace {

std::string doc(std::string_view body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n") +
         std::string(body) + "</plist>\n";
}

}  // namespace

TEST(UfoPlist, ReadsEveryValueKindAndKeepsKeyOrder) {
  auto v = read_plist(doc(
      "<dict><key>z</key><string>a &amp; b</string><key>i</key><integer>-42</integer>"
      "<key>r</key><real>0.5</real><key>t</key><true/><key>f</key><false/>"
      "<key>d</key><data>\n  aGVs\n  bG8=\n</data><key>w</key><date>2024-01-02T03:04:05Z</date>"
      "<key>a</key><array><integer>1</integer><dict/></array><key>e</key><string/></dict>"), Lang::Fr);
  ASSERT_TRUE(v) << v.error();
  const PlistDict& d = *v->dict();
  std::vector<std::string> keys;
  for (const auto& e : d.entries) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "i", "r", "t", "f", "d", "w", "a", "e"}));
  EXPECT_EQ(*d.find("z")->string(), "a & b");
  EXPECT_EQ(*d.find("i")->integer(), -42);
  EXPECT_EQ(*d.find("r")->real(), 0.5);
  EXPECT_TRUE(*d.find("t")->boolean());
  EXPECT_FALSE(*d.find("f")->boolean());
  // The line breaks and indentation inside the data element are dropped, but the payload stays
  // Base64 text and is not decoded.
  EXPECT_EQ(std::get<PlistData>(d.find("d")->v).base64, "aGVsbG8=");
  EXPECT_EQ(std::get<PlistDate>(d.find("w")->v).text, "2024-01-02T03:04:05Z");
  EXPECT_EQ(d.find("a")->array()->size(), 2u);
  EXPECT_EQ(*d.find("e")->string(), "");
}

// The second "a" overwrites the value 1 with 3 in the first slot, so two entries remain and "a"
// still precedes "b".
TEST(UfoPlist, RepeatedKeyKeepsItsPlaceAndTakesTheLastValue) {
  auto v = read_plist(doc("<dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
                          "<key>a</key><integer>3</integer></dict>"), Lang::Fr);
  ASSERT_TRUE(v) << v.error();
  ASSERT_EQ(v->dict()->size(), 2u);
  EXPECT_EQ(v->dict()->entries[0].key, "a");
  EXPECT_EQ(*v->dict()->entries[0].value.integer(), 3);
}

TEST(UfoPlist, WritesTabIndentedDocumentThatReadsBack) {
  PlistDict inner;
  inner.set("n", 3.25);
  PlistDict d;
  // "b" is set before "a" so that a writer sorting its keys would fail the text comparison.
  d.set("b", PlistArray{PlistValue("x<y"), PlistValue(int64_t{7})});
  d.set("a", inner);
  d.set("c", PlistArray{});
  // A whole-valued real must keep its ".0".
  d.set("r", 2.0);
  auto text = write_plist(d, Lang::Fr);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, doc("<dict>\n\t<key>b</key>\n\t<array>\n\t\t<string>x&lt;y</string>\n\t\t<integer>7</integer>\n"
                       "\t</array>\n\t<key>a</key>\n\t<dict>\n\t\t<key>n</key>\n\t\t<real>3.25</real>\n\t</dict>\n"
                       "\t<key>c</key>\n\t<array/>\n\t<key>r</key>\n\t<real>2.0</real>\n</dict>\n"));
  auto back = read_plist(*text, Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, PlistValue(d));
}

TEST(UfoPlist, RefusesMalformedInputWithItsPosition) {
  struct Case {
    std::string text;
    std::string message_part;
  };
  // The twenty-digit integer exceeds the 64-bit range and must be refused, not wrapped or clamped.
  const Case cases[] = {
      {doc("<dict><key>a</key></dict>"), "has no value"},
      {doc("<dict><string>a</string></dict>"), "no <key>"},
      {doc("<integer>12x</integer>"), "no integer"},
      {doc("<integer>99999999999999999999</integer>"), "no integer"},
      {doc("<real>abc</real>"), "no number"},
      {doc("<data>@@</data>"), "Base64"},
      {doc("<widget/>"), "unknown element"},
      {"<plist><dict>", "line 1"},
      {"<root/>", "not <plist>"},
      {doc(""), "no value"},
      {"\xff\xfe<plist/>", "UTF-8"},
  };
  for (const auto& c : cases) {
    // The expected fragments are English, so the language has to be Lang::En here.
    auto v = read_plist(c.text, Lang::En);
    ASSERT_FALSE(v) << c.text;
    EXPECT_NE(v.error().find(c.message_part), std::string::npos) << v.error();
  }
  auto v = read_plist(doc("\n\n<dict><key>k</key><integer>x</integer></dict>"), Lang::En);
  ASSERT_FALSE(v);
  EXPECT_NE(v.error().find("line 6"), std::string::npos) << v.error();
}

TEST(UfoPlist, BoundsNestingDepth) {
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<array>";
    for (int i = 0; i < depth; ++i) s += "</array>";
    return doc(s);
  };
  // The limit is inclusive: exactly kMaxPlistDepth nested arrays are read, and one more is
  // refused.
  EXPECT_TRUE(read_plist(nested(kMaxPlistDepth), Lang::En));
  auto deep = read_plist(nested(kMaxPlistDepth + 1), Lang::En);
  ASSERT_FALSE(deep);
  EXPECT_NE(deep.error().find("nested too deeply"), std::string::npos);
  // Far deeper input than any stack could take is refused, not followed.
  EXPECT_FALSE(read_plist(nested(200000), Lang::En));
}

TEST(UfoPlist, RefusesToWriteTextsXmlCannotCarry) {
  EXPECT_FALSE(write_plist(PlistValue(std::string("bell\x07")), Lang::Fr));
  // A lone 0xC3 opens a two-byte UTF-8 sequence that never finishes.
  EXPECT_FALSE(write_plist(PlistValue(std::string("\xc3")), Lang::Fr));
  auto ok = write_plist(PlistValue(std::string("tab\tline\ncr\r")), Lang::Fr);
  ASSERT_TRUE(ok);
  auto back = read_plist(*ok, Lang::Fr);
  ASSERT_TRUE(back);
  // XML parsers turn a literal carriage return into a line feed, so it survives only if written as
  // a character reference.
  EXPECT_EQ(*back->string(), "tab\tline\ncr\r");
}
