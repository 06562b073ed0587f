// The web copies of an export against the outside tools: every file passes
// the OpenType sanitiser, and each WOFF2 unpacks to the tables and the glyph
// count of the TrueType file it was packed from.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "app/app_fixture.h"
#include "app/services/export_run.h"
#include "app/shell/documents.h"
#include "core/binary/sfnt.h"
#include "platform/files.h"
#include "platform/process.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Gives nothing both when the file cannot be read and when its tables cannot be parsed.
std::optional<SfntFont> tables_of(const fs::path& file) {
  auto bytes = read_file(file);
  if (!bytes) return std::nullopt;
  auto font = read_sfnt_tables(ByteView(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), Lang::Fr);
  if (!font) return std::nullopt;
  return *font;
}

// A set ignores table order, so the comparison covers which tables exist, not their place or
// content.
std::set<std::string> tags(const SfntFont& f) {
  std::set<std::string> out;
  for (const SfntTable& t : f.tables) out.insert(std::string(t.tag.begin(), t.tag.end()));
  return out;
}

// The count is a big-endian 16-bit number at bytes 4 and 5 of maxp, after the version: bytes 1 and
// 2 give 258. A missing or short table gives -1.
int glyph_count(const SfntFont& f) {
  for (const SfntTable& t : f.tables)
    if (std::string(t.tag.begin(), t.tag.end()) == "maxp" && t.data.size() >= 6) return t.data[4] << 8 | t.data[5];
  return -1;
}

// A program that cannot be run fails the test here, yet an empty outcome is returned so that the
// caller can go on.
ProcessOutcome run_limited(const std::string& program, std::vector<std::string> args) {
  auto r = run_process({.program = program, .args = std::move(args), .time_limit = std::chrono::seconds(60)});
  EXPECT_TRUE(r) << program;
  return r ? *r : ProcessOutcome{};
}

class ExportWebOracle : public AppFixture {
 protected:
  TempDir out, unpacked;
};

TEST_F(ExportWebOracle, EveryFileIsSaneAndWoff2UnpacksToItsTrueTypeFile) {
  const auto ots = find_program("ots-sanitize");
  const auto unpack = find_program("woff2_decompress");
  if (!ots || !unpack) GTEST_SKIP() << "an outside font tool is not installed";
  // A font with one master exports a single static style, so two outlines and two web copies of
  // the .ttf make the four files counted below.
  make_active_document(s(), drawn_font(4), std::nullopt);
  ExportState& x = s().export_state;
  x.open = true;
  export_frame_step(s());
  x.outlines = OutlineKind::Both;
  x.woff = x.woff2 = true;
  x.folder = out.path();
  start_export(s());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (x.running() && std::chrono::steady_clock::now() < until) {
    drain_export_lines(s());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(out.path())) {
    ++files;
    const auto r = run_limited(ots->string(), {entry.path().string()});
    EXPECT_TRUE(r.succeeded()) << entry.path().filename() << r.out << r.err;
  }
  // Also guards the loop above, which would check nothing in an empty folder.
  EXPECT_EQ(files, 4u);  // .ttf, .otf, .woff, .woff2
  // Unpacked in a folder of its own, so the exported .ttf stays as written.
  const fs::path copy = unpacked.path() / "Essai-Regular.woff2";
  fs::copy_file(out.path() / "Essai-Regular.woff2", copy);
  // The result is read back from beside the input, under the same name with .ttf.
  const auto r = run_limited(unpack->string(), {copy.string()});
  ASSERT_TRUE(r.succeeded()) << r.out << r.err;
  const auto packed = tables_of(unpacked.path() / "Essai-Regular.ttf");
  const auto original = tables_of(out.path() / "Essai-Regular.ttf");
  ASSERT_TRUE(packed && original);
  EXPECT_EQ(tags(*packed), tags(*original));
  EXPECT_EQ(glyph_count(*packed), glyph_count(*original));
  // More glyphs than the four drawn are expected. This also rules out a false match above, where
  // two unreadable counts would both be -1.
  EXPECT_GT(glyph_count(*original), 4);
}

}  // namespace
}  // namespace quillora
