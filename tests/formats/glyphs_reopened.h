#pragma once
// A font saved as a Glyphs file and as a project, each reopened, writes the
// Glyphs text it wrote before.
#include <gtest/gtest.h>

#include <string>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/project/project_file.h"
#include "test_support.h"

namespace quillora {

inline void expect_same_text_reopened(const Font& f, const std::string& text) {
  TempDir dir;
  ASSERT_TRUE(write_glyphs_file(f, dir.path() / "saved.glyphs", Lang::Fr));
  auto again = read_glyphs_file(dir.path() / "saved.glyphs", Lang::Fr);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(glyphs_file_text(*again), text);
  ASSERT_TRUE(save_project(f, dir.path() / "kept.quillora", Lang::Fr));
  auto project = open_project(dir.path() / "kept.quillora", Lang::Fr);
  ASSERT_TRUE(project) << project.error();
  EXPECT_EQ(glyphs_file_text(*project), text);
}

}  // namespace quillora
