#pragma once
// Reading a file the user asked to open: only a regular file (or, for the
// readers of packages, a folder) is read, never a pipe or a device that would
// block or never end, and never one past a size the program can hold.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

// The largest file an opening reads: 2 GiB.
inline constexpr std::uint64_t kOpenedFileLimit = std::uint64_t{2} << 30;

// Refuses, with a message naming the file, a path that exists but is neither
// a regular file nor a folder (a named pipe, a device, a socket, a link to
// one). A missing path passes: its reader says what is missing.
Status refuse_unopenable(const std::filesystem::path& path, Lang lang);

// Tests the first bytes of a file; a message refuses the file.
using HeadCheck = std::function<std::optional<std::string>(std::string_view head)>;

// The bytes of the file, read whole. Anything but a regular file and a file
// larger than `limit` are refused with a message naming the file before a byte
// is read; when `check` is given it sees the first `head_size` bytes (all of a
// shorter file) before the rest is read. Failures of the system are worded as
// io_error_text words them, without the name; every message in `lang`.
Result<std::string> read_opened_file(const std::filesystem::path& path, Lang lang, std::uint64_t limit = kOpenedFileLimit,
                                     size_t head_size = 0, const HeadCheck& check = {});

}  // namespace quillora
