#pragma once
// The oracles' first step: a source compiled by us, written to a file and
// accepted by ots-sanitize; the failure as text otherwise.
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/compiler.h"
#include "platform/process.h"

namespace quillora::compiler::test {

inline std::string compile_sanitized(const std::filesystem::path& source, const std::filesystem::path& out,
                                     const std::string& ots) {
  auto input = open_compiler_input(source, Lang::Fr);
  if (!input) return input.error().display(Lang::Fr);
  auto font = compile_font(*input, {});
  if (!font) return font.error().display(Lang::Fr);
  {
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(font->bytes.data()), static_cast<std::streamsize>(font->bytes.size()));
  }
  auto sanitized = run_process({.program = ots, .args = {out.string()}, .time_limit = std::chrono::minutes(1)});
  if (!sanitized || !sanitized->succeeded()) return "ots-sanitize: " + (sanitized ? sanitized->out + sanitized->err : "not run");
  return "";
}

}  // namespace quillora::compiler::test
