/*
 * Opens a file and returns all its bytes, or a refusal worded in French or English. The work runs
 * in a fixed order: type, size, optional look at the head, then the rest, so a file that fails
 * early costs little. refuse_unopenable asks only the path and reads nothing, while
 * read_opened_file puts its questions to the file it has already opened.
 */
#include "core/common/opened_file.h"

#include <fmt/format.h>

#include "core/common/io_error_text.h"
#include "core/common/text.h"
#include "platform/files.h"

namespace quillora {
namespace {

constexpr TextPair kOpenedNotRegular{"«\u00a0{}\u00a0» n\u2019est ni un fichier ordinaire ni un dossier\u00a0: il n\u2019est pas lu",
                               "\u201c{}\u201d is neither a regular file nor a folder: it is not read"};
constexpr TextPair kOpenedTooLarge{"«\u00a0{}\u00a0» dépasse {}\u00a0: il n\u2019est pas lu",
                             "\u201c{}\u201d is larger than {}: it is not read"};

std::string opened_file_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // A path that ends in a separator, such as "fonts/", has an empty filename, so the message shows
  // the whole path.
  return name.empty() ? path.string() : name;
}

// The limit as the message states it: "2 Gio" / "2 GiB", else in Mio / MiB.
std::string opened_file_limit_text(std::uint64_t limit, Lang lang) {
  // 1.5 GiB is not a multiple of 2^30 and comes out as "1536 MiB"; the shift drops any part below
  // one MiB.
  const bool gib = limit % (std::uint64_t{1} << 30) == 0;
  return fmt::format("{}\u00a0{}", gib ? limit >> 30 : limit >> 20,
                     (gib ? TextPair{"Gio", "GiB"} : TextPair{"Mio", "MiB"}).in(lang));
}

std::string opened_file_too_large(const std::filesystem::path& path, std::uint64_t limit, Lang lang) {
  return fmt::format(fmt::runtime(kOpenedTooLarge.in(lang)), opened_file_name(path), opened_file_limit_text(limit, lang));
}

std::string opened_file_not_regular(const std::filesystem::path& path, Lang lang) {
  return fmt::format(fmt::runtime(kOpenedNotRegular.in(lang)), opened_file_name(path));
}

}  // namespace

Status refuse_unopenable(const std::filesystem::path& path, Lang lang) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // A status error passes like a missing path and is left to the reader. Links are followed, so a
  // link is judged by its target.
  if (ec || !std::filesystem::exists(status)) return {};
  if (std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status)) return {};
  return fail(opened_file_not_regular(path, lang));
}

Result<std::string> read_opened_file(const std::filesystem::path& path, Lang lang, std::uint64_t limit, size_t head_size,
                                     const HeadCheck& check) {
  auto file = OpenedFile::open(path);
  if (!file) return fail(io_error_text(file.error(), lang));
  if (!file->is_regular()) return fail(opened_file_not_regular(path, lang));
  // Tested before the reserve below, which therefore never asks for more than `limit` bytes.
  if (file->size() > limit)
    return fail(opened_file_too_large(path, limit, lang));
  std::string bytes;
  bytes.reserve(static_cast<size_t>(file->size()));
  if (check) {
    if (auto read = file->read_more(bytes, head_size); !read) return fail(io_error_text(read.error(), lang));
    if (auto refused = check(bytes)) return fail(std::move(*refused));
  }
  // The file may have grown since its size was taken: what lies past the
  // limit is never read.
  if (auto read = file->read_more(bytes, static_cast<size_t>(limit + 1 - bytes.size())); !read)
    return fail(io_error_text(read.error(), lang));
  // The read above may ask for one byte past the limit, which is how growth shows: with a limit of
  // 10 and 4 head bytes, up to 7 more are requested, and a total of 11 is refused.
  if (bytes.size() > limit)
    return fail(opened_file_too_large(path, limit, lang));
  return bytes;
}

}  // namespace quillora
