// The shared service helpers and the welcome screen's geometry.
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "app/services/service_helpers.h"
#include "app/ui/welcome_screen.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The probe name is taken before the check runs. Its text must survive and the folder must still
// hold exactly one entry, so folder_is_writable can neither overwrite that file nor leave another
// behind.
TEST(ServiceHelpers, TheWriteTestNeverTouchesAnExistingFile) {
  TempDir dir;
  const auto probe = dir.path() / ".quillora-essai-ecriture";
  std::ofstream(probe) << "garder";
  EXPECT_TRUE(folder_is_writable(dir.path()));
  std::ifstream in(probe);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "garder");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(folder_is_writable(dir.path() / "absent"));
  // Root ignores permission bits, so the read-only folder would still count as writable.
  if (::geteuid() != 0) {
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(folder_is_writable(dir.path()));
    // Write permission comes back so that the folder's contents can be deleted again.
    fs::permissions(dir.path(), fs::perms::owner_all);
  }
}

TEST(ServiceHelpers, RecentFilesThatStillExist) {
  TempDir dir;
  std::vector<std::string> recent;
  for (int i = 0; i < 9; ++i) {
    const auto p = dir.path() / ("f" + std::to_string(i) + ".quillora");
    // Files 0, 3 and 6 are listed but not created. With a limit of 4 the result is f1, f2, f4, f5:
    // missing files use up no place and the order stays.
    if (i % 3 != 0) std::ofstream(p) << "";
    recent.push_back(p.string());
  }
  EXPECT_TRUE(existing_recent_files(recent, 0).empty());
  const auto kept = existing_recent_files(recent, 4);
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(fs::path(kept[0]).filename(), "f1.quillora");
  EXPECT_EQ(fs::path(kept[2]).filename(), "f4.quillora");
  EXPECT_EQ(percent_decode("a%20b+c%4", true), "a b c%4");
}

TEST(WelcomeScreen, ColumnAndRecentRows) {
  // A 400-wide area less 32 on both sides gives 336. The wide one stops at 760, centred on x =
  // 1600.
  const auto narrow = ui::welcome_column({{0, 0}, {400, 600}});
  EXPECT_FLOAT_EQ(narrow.width, 336);
  EXPECT_FLOAT_EQ(narrow.x0, 32);
  EXPECT_FLOAT_EQ(narrow.y0, 66);
  const auto wide = ui::welcome_column({{100, 50}, {3100, 2050}});
  EXPECT_FLOAT_EQ(wide.width, 760);
  EXPECT_FLOAT_EQ(wide.x0, 1600 - 380);
  EXPECT_FLOAT_EQ(wide.y0, 50 + 96);
  EXPECT_FLOAT_EQ(wide.card_width, (760 - 32) / 3.0f);
  // Rows are 34 high: 101 is one short of three, and 1000 still gives six.
  const std::pair<float, size_t> rows[] = {{33, 0}, {34, 1}, {101, 2}, {1000, 6}};
  for (const auto& [room, n] : rows) EXPECT_EQ(ui::welcome_recent_rows(room), n) << room;
}

}  // namespace
}  // namespace quillora
