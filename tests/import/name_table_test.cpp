// The naming-table string of a name ID, chosen by language.
#include <gtest/gtest.h>

#include "core/binary/name_table.h"
#include "import_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

TEST(NameTableString, LanguageOrder) {
  const struct {
    std::vector<NameEntry> entries;
    std::optional<std::string> expected;
  } cases[] = {
      {{{3, 1, 0x40C, 6, "Francais"}}, "Francais"},                                   // the only record
      {{{3, 1, 0x40C, 6, "Francais"}, {3, 1, 0x409, 6, "English"}}, "English"},       // en-US first
      {{{3, 1, 0x40C, 6, "Francais"}, {1, 0, 0, 6, "Mac"}, {0, 3, 0, 6, "Uni"}}, "Mac"},  // then en
      {{{3, 1, 0x40C, 6, "Francais"}, {0, 3, 0, 6, "Uni"}}, "Uni"},                   // then unknown language
      {{{3, 1, 0x409, 6, ""}, {3, 1, 0x40C, 6, "Francais"}}, std::nullopt},           // chosen but empty
      {{{3, 1, 0x409, 5, "Version"}}, std::nullopt},                                  // no record of the ID
  };
  const Bytes base = import_fixture("post3.ttf");
  for (const auto& c : cases) {
    EXPECT_EQ(name_table_string(with_names(base, c.entries), 6), c.expected);
  }
  EXPECT_EQ(name_table_string(base, 1), "Trois");
  EXPECT_EQ(name_table_string(Bytes(10, 0), 1), std::nullopt);
}

TEST(NameTableString, RecordsOutsideTheTableAreNotRead) {
  Bytes table = name_table_bytes({{3, 1, 0x409, 1, "Nom"}});
  EXPECT_EQ(read_name_records(table).size(), 1u);
  store_u16(table.data() + 2, 40);  // a record count the table cannot hold
  EXPECT_TRUE(read_name_records(table).empty());
  table = name_table_bytes({{3, 1, 0x409, 1, "Nom"}});
  store_u16(table.data() + 6 + 10, 200);  // the string lies outside: empty
  ASSERT_EQ(read_name_records(table).size(), 1u);
  EXPECT_EQ(read_name_records(table)[0].text, "");
  // Mac Roman strings are decoded.
  Bytes mac = name_table_bytes({{1, 0, 0, 1, "caf\x8E"}});
  EXPECT_EQ(read_name_records(mac)[0].text, "café");
}
