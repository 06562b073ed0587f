// Every MutatorSans instance built as a static TrueType and OpenType font and
// checked by ots-sanitize.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "build/otf_build.h"
#include "formats/ufo/ufo_sources.h"
#include "platform/process.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

TEST(InstanceBuildOracle, EveryMutatorSansInstancePassesOts) {
  auto ots = find_program("ots-sanitize");
  if (!ots) GTEST_SKIP() << "ots-sanitize is not installed";
  auto font = read_ufo_or_designspace(fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSans.designspace");
  ASSERT_TRUE(font) << font.error();
  ASSERT_FALSE(font->instances.empty());
  TempDir dir;
  for (const Instance& instance : font->instances) {
    SCOPED_TRACE(instance.name);
    auto ttf = compile_instance_ttf(*font, instance.location, instance.name);
    ASSERT_TRUE(ttf) << ttf.error();
    auto otf = compile_instance_otf(*font, instance.location, instance.name);
    ASSERT_TRUE(otf) << otf.error();
    for (const auto& [kind, bytes] : {std::pair{".ttf", &ttf->bytes}, std::pair{".otf", &otf->bytes}}) {
      const fs::path path = dir.path() / (instance.name + kind);
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      auto r = run_process({.program = ots->string(), .args = {path.string()}, .time_limit = std::chrono::minutes(1)});
      ASSERT_TRUE(r);
      EXPECT_TRUE(r->succeeded()) << path << "\n" << r->out << r->err;
    }
  }
}

}  // namespace
}  // namespace quillora
