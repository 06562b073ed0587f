#pragma once
// The commands that run the engine without a window: each prints its progress
// and report lines on `out` and returns success or the message the program
// entry prints on standard error.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

// Applies a file of batch lines (plus `save` and `export` lines) to a font.
// The output folder defaults to the font's folder.
// Its reports and messages are worded in the language.
Status run_batch_command(const std::filesystem::path& font_path, const std::filesystem::path& commands_path,
                         const std::optional<std::filesystem::path>& output_folder, Lang lang, std::ostream& out);

// Crosses two fonts into a project file, and a variable font when a path is given.
Status run_cross_command(const std::filesystem::path& a, const std::filesystem::path& b,
                         const std::filesystem::path& output, const std::optional<std::filesystem::path>& ttf,
                         bool auto_swap, Lang lang, std::ostream& out);

// Reports on a font file, and compiles it when an output path is given. When
// the process ends right after (`process_ends`), a font only reported on is
// left for the system to take back with the rest of the process, rather than
// taken apart piece by piece first.
Status run_inspect_command(const std::filesystem::path& file, const std::optional<std::filesystem::path>& ttf,
                           Lang lang, std::ostream& out, bool process_ends = false);

// Exercises the project file, the UFO sources, compilation and shaping on the
// demo font, in the folder.
Status run_selftest(const std::filesystem::path& folder, Lang lang, std::ostream& out);

// Report texts: a text between double quotes (its quotes and backslashes
// escaped), a bracketed list of quoted texts or of texts as they are, and a
// number with at least one decimal (400.0).
std::string quoted_text(std::string_view text);
std::string quoted_list(const std::vector<std::string>& items);
std::string bracketed_list(const std::vector<std::string>& items);
std::string with_decimal(double value);

// Writes compiled font bytes through the safe write; fails with "impossible
// d’écrire {path} : {reason}" in the language.
Status write_font_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, Lang lang);

// The file argument of a batch `save` or `export` line: the rest of the line
// after `skipped_words` words, inner spaces kept. When it begins with a double
// quote it runs to the next one, which must end the line (for names that begin
// or end with spaces). None when the line names no file; a message for a quote
// left open, text after the closing quote, or an empty quoted name.
Result<std::optional<std::string>> batch_file_argument(std::string_view line, std::size_t skipped_words, Lang lang);
// "ligne {n} : {message}" in the language.
std::string line_message(std::size_t line_number, std::string_view message, Lang lang);

// "{path} : {reason}" and "impossible d’enregistrer {path} : {reason}", in the
// language.
std::string file_message(const std::filesystem::path& path, std::string_view reason, Lang lang);
std::string cannot_save_message(const std::filesystem::path& path, std::string_view reason, Lang lang);


// The message of a batch commands file that cannot be read: "{path} : {reason}".
// The file is read bounded (regular file, at most this size, UTF-8); a leading
// byte-order mark is dropped, and a NUL refuses the file as "ligne {n} : …".
inline constexpr std::size_t kCommandsFileLimit = std::size_t{64} << 20;
Result<std::string> read_commands_file(const std::filesystem::path& path, Lang lang);

}  // namespace quillora
