/*
 * Looks up entries in modules loaded at run time: a present one gives a non-null address, the same
 * on a second call, while failures come back as error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/module.h"

namespace quillora {
namespace {

TEST(ProgramModule, FindsTheBuiltModuleAndNamesWhatIsMissing) {
  // The lib2geom module is written beside the program by every build.
  auto found = program_module_symbol("quillora_lib2geom.so", "quillora_lib2geom_calls");
  ASSERT_TRUE(found) << found.error();
  EXPECT_NE(*found, nullptr);
  EXPECT_EQ(*program_module_symbol("quillora_lib2geom.so", "quillora_lib2geom_calls"), *found);

  // The module itself exists here, so the error has to name the entry.
  auto no_symbol = program_module_symbol("quillora_lib2geom.so", "quillora_no_such_entry");
  ASSERT_FALSE(no_symbol);
  EXPECT_NE(no_symbol.error().find("no quillora_no_such_entry"), std::string::npos) << no_symbol.error();

  // Here the file is missing, so the error names the file instead.
  auto no_module = program_module_symbol("quillora_no_such_module.so", "entry");
  ASSERT_FALSE(no_module);
  EXPECT_NE(no_module.error().find("quillora_no_such_module.so: not found"), std::string::npos) << no_module.error();
}

}  // namespace
}  // namespace quillora
