#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "app/preview_build.h"
#include "app_fixture.h"

namespace quillora {
namespace {

class PreviewBuild : public AppFixture {
 protected:
  void wait_for_build() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s().preview.building() && std::chrono::steady_clock::now() < until) {
      poll_preview_build(s());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

TEST_F(PreviewBuild, NewFontsKeepTheUsersChoices) {
  PreviewState p;
  p.user_axis_values = {{"wght", 700}};
  p.axis_values = {{"wght", 400}, {"opsz", 12}};
  merge_preview_settings(p, {{"wght", 100, 400, 900}, {"wdth", 50, 100, 200}}, {"liga", "ss01"});
  EXPECT_EQ(p.axis_values, (std::vector<std::pair<std::string, float>>{{"wght", 700}, {"wdth", 100}}));
  EXPECT_EQ(p.features, (std::vector<std::pair<std::string, bool>>{{"liga", true}, {"ss01", false}}));
  p.features[0].second = false;  // the user switched liga off
  merge_preview_settings(p, {}, {"kern", "liga"});
  EXPECT_TRUE(p.axis_values.empty());
  EXPECT_EQ(p.features, (std::vector<std::pair<std::string, bool>>{{"liga", false}, {"ss01", false}, {"kern", true}}));
}

TEST_F(PreviewBuild, TheFontBuildInstallsAPreviewFont) {
  make_active_document(s(), drawn_font(3), std::nullopt);
  ensure_preview_font(s());
  ASSERT_TRUE(s().preview.building());
  wait_for_build();
  ASSERT_TRUE(s().preview.preview_font) << s().preview.build_error.value_or("");
  EXPECT_EQ(s().preview.preview_generation, s().edit_generation);
  ensure_preview_font(s());  // nothing to do any more
  EXPECT_FALSE(s().preview.building());
}

TEST_F(PreviewBuild, AnEditDuringTheBuildStartsOneMore) {
  make_active_document(s(), drawn_font(2), std::nullopt);
  std::promise<void> release;
  auto released = release.get_future().share();
  start_preview_build(s(), [released](const Font& f) -> PreviewBuildMessage {
    released.wait();
    auto built = compile_ttf(f);
    if (!built) return fail(built.error());
    return built->bytes;
  });
  const uint64_t first = s().edit_generation;
  s().edit_generation += 1;  // an edit while the build runs
  refresh_preview_font(s());
  EXPECT_TRUE(s().preview.building());
  release.set_value();
  wait_for_build();
  EXPECT_TRUE(s().preview.preview_font);
  EXPECT_EQ(s().preview.preview_generation, first);
  refresh_preview_font(s());
  EXPECT_TRUE(s().preview.building());
  wait_for_build();
}

TEST_F(PreviewBuild, FailuresAreRecordedOnceAndNeverLeftRunning) {
  struct Case {
    PreviewCompiler compile;
    std::string error;
  } cases[] = {
      {[](const Font&) -> PreviewBuildMessage { return fail("glyphe A : contour ouvert"); }, "glyphe A : contour ouvert"},
      // A worker that dies without answering closes its channel.
      {[](const Font&) -> PreviewBuildMessage { throw std::runtime_error("boom"); },
       "erreur interne pendant la compilation de l’aperçu"},
      {[](const Font&) -> PreviewBuildMessage { return Bytes{1, 2, 3}; }, ""},
  };
  for (auto& c : cases) {
    make_active_document(s(), drawn_font(1), std::nullopt);
    start_preview_build(s(), c.compile);
    wait_for_build();
    ASSERT_TRUE(s().preview.build_error);
    if (!c.error.empty()) EXPECT_EQ(*s().preview.build_error, c.error);
    EXPECT_FALSE(s().preview.preview_font);
    refresh_preview_font(s());  // the same generation is not tried again
    EXPECT_FALSE(s().preview.building());
  }
}

TEST_F(PreviewBuild, EachDocumentKeepsItsOwnPreview) {
  make_active_document(s(), drawn_font(1), std::nullopt);
  s().preview.user_axis_values = {{"wght", 700}};
  s().preview.build_error = "x";
  make_active_document(s(), drawn_font(1), std::nullopt);  // a new font in the same document
  EXPECT_FALSE(s().preview.build_error);
  EXPECT_EQ(s().preview.user_axis_values.size(), 1u);
  s().preview.build_error = "x";
  install_document(s(), drawn_font(2), std::nullopt);  // a new tab starts afresh
  EXPECT_FALSE(s().preview.build_error);
  EXPECT_TRUE(s().preview.user_axis_values.empty());
  switch_document(s(), 0);
  EXPECT_EQ(s().preview.build_error, std::optional<std::string>("x"));
}

}  // namespace
}  // namespace quillora
