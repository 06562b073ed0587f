#pragma once
// The outside autohinter: `ttfautohint` run on a TrueType font through two
// files in a private folder of its own, with a time limit.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

struct HintOptions {
  std::uint32_t range_min = 8;   // smallest size hinted, pixels per em
  std::uint32_t range_max = 50;  // largest size hinted
  bool strong_stems = false;     // strong stem widths in all three rendering modes
  bool snap_x_height = true;     // off: no x-height snapping at any size
};

// Where the program is looked for, in order: the running program's folder,
// the absolute folders of a PATH value, fixed install locations.
struct AutohinterSearch {
  std::optional<std::filesystem::path> program_folder;
  std::string path_env;
  std::vector<std::filesystem::path> fixed;
};
// This process's folder, its PATH, and /opt/homebrew/bin, /usr/local/bin, /usr/bin.
AutohinterSearch default_autohinter_search();

// The first candidate that is a regular file (a link to a folder is not).
std::optional<std::filesystem::path> find_ttfautohint(const AutohinterSearch& search);
std::optional<std::filesystem::path> find_ttfautohint();

// The program's arguments, in order.
std::vector<std::string> autohint_arguments(const HintOptions& options, const std::filesystem::path& in,
                                            const std::filesystem::path& out);

inline constexpr std::chrono::milliseconds kAutohintTimeLimit{std::chrono::minutes(5)};

struct AutohintRun {
  std::optional<AutohinterSearch> search;  // none: default_autohinter_search()
  std::chrono::milliseconds time_limit = kAutohintTimeLimit;
  // Raised by the caller to end the run: the program is killed and the run
  // fails with "ttfautohint : arrêté".
  const std::atomic<bool>* cancel = nullptr;
  Lang lang = Lang::Fr;  // the language of the failure's message
};

// The hinted font, or a message. The caller's bytes are never touched.
Result<Bytes> autohint_ttf(ByteView ttf, const HintOptions& options, const AutohintRun& run = {});

}  // namespace quillora
