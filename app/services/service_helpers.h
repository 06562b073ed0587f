#pragma once
// Small operations the services share: showing a folder or a link in the
// user's programs, the write test of a folder, the recent files that exist.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

struct AppState;

// Opens the folder in the file manager of the state's window. In a scripted
// run, or without a window, nothing opens: a line on standard error names the
// folder.
void open_in_explorer(const AppState& state, const std::filesystem::path& folder);
// Hands the link (mailto:, https:) to the system; in a scripted run, or
// without a window, a line on standard error instead.
void open_link(const AppState& state, const std::string& url);

// Whether a new file can be created in the folder: a file of a unique name is
// created exclusively and removed at once, so nothing there is truncated.
bool folder_is_writable(const std::filesystem::path& folder);

// "%" and two hexadecimal digits (either case) give that byte; with
// `plus_is_space`, "+" gives a space. Any other byte stays.
std::string percent_decode(std::string_view text, bool plus_is_space);
// The value of a hexadecimal digit, -1 for any other character.
int hex_digit_value(char c);

// The first `count` paths of the recent list that still exist, in order.
std::vector<std::string> existing_recent_files(const std::vector<std::string>& recent, size_t count);

}  // namespace quillora
