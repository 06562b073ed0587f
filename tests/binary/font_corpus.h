#pragma once
// The compiled fonts the container tests read: the system font folders, or the
// folder named by QUILLORA_FONT_CORPUS, and the outside tools they compare with.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/binary/byte_io.h"
#include "platform/files.h"
#include "platform/process.h"

namespace quillora::testing {

namespace fs = std::filesystem;

inline bool is_font_file(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ttf" || ext == ".otf";
}

inline std::vector<fs::path> fonts_below(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && is_font_file(it->path())) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline std::optional<fs::path> corpus_folder() {
  const char* dir = std::getenv("QUILLORA_FONT_CORPUS");
  if (!dir || !*dir) {
    static const bool told = (std::printf("[ NOTE ] QUILLORA_FONT_CORPUS is not set: the system fonts are read\n"), true);
    (void)told;
    return std::nullopt;
  }
  return fs::path(dir);
}

// Every font of the system font folders, or of the corpus folder when one is named.
inline std::vector<fs::path> all_fonts() {
  if (auto dir = corpus_folder()) return fonts_below(*dir);
  std::vector<fs::path> out;
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    auto found = fonts_below(root);
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

// What the slower tool comparisons run on: every font of the corpus folder
// when one is named, otherwise a few system fonts of different kinds and sizes
// (`count` of them, spread over the sorted list, the named ones first).
inline std::vector<fs::path> sample_fonts(size_t count) {
  auto all = all_fonts();
  if (corpus_folder() || all.size() <= count) return all;
  std::vector<fs::path> out;
  for (const char* name : {"DejaVuSans.ttf", "Inter.var.ttf", "NotoSans-Regular.ttf"}) {
    auto it = std::find_if(all.begin(), all.end(), [&](const fs::path& p) { return p.filename() == name; });
    if (it != all.end() && out.size() < count) out.push_back(*it);
  }
  for (size_t i = 0; out.size() < count && i < all.size(); i += std::max<size_t>(1, all.size() / count)) {
    if (std::find(out.begin(), out.end(), all[i]) == out.end()) out.push_back(all[i]);
  }
  return out;
}

inline Bytes read_bytes(const fs::path& p) {
  auto r = read_file(p);
  if (!r) return {};
  return Bytes(r->begin(), r->end());
}

inline bool write_bytes(const fs::path& p, const Bytes& b) {
  return write_file_safely(p, std::string_view(reinterpret_cast<const char*>(b.data()), b.size())).ok();
}

// A Python interpreter that can import fontTools, if any.
inline std::optional<std::string> fonttools_python() {
  static const std::optional<std::string> found = []() -> std::optional<std::string> {
    for (const char* candidate : {"python3", "/usr/bin/python3"}) {
      if (!find_program(candidate) && !fs::exists(candidate)) continue;
      auto r = run_process({.program = candidate, .args = {"-c", "import fontTools"},
                            .time_limit = std::chrono::seconds(60)});
      if (r && r->succeeded()) return std::string(candidate);
    }
    return std::nullopt;
  }();
  return found;
}

// Runs a Python script with fontTools; the outcome, or nothing when it could not start.
inline std::optional<ProcessOutcome> run_fonttools(const std::string& script, std::vector<std::string> args) {
  auto python = fonttools_python();
  if (!python) return std::nullopt;
  std::vector<std::string> all = {"-c", script};
  all.insert(all.end(), args.begin(), args.end());
  auto r = run_process({.program = *python, .args = all, .time_limit = std::chrono::minutes(10)});
  if (!r) return std::nullopt;
  return *r;
}

inline std::optional<ProcessOutcome> run_tool(const std::string& program, std::vector<std::string> args,
                                              std::optional<fs::path> working_dir = std::nullopt) {
  auto r = run_process({.program = program, .args = std::move(args), .time_limit = std::chrono::minutes(5),
                        .working_dir = working_dir});
  if (!r) return std::nullopt;
  return *r;
}

}  // namespace quillora::testing
