/*
 * Hands links and folders to the GUI context, or only prints them on standard error in scripted
 * mode or without a context, and answers two questions about the disk.
 */
#include "app/service_helpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <random>

#include <fmt/format.h>

#include "app/entry.h"
#include "app/gui_context.h"
#include "platform/process.h"

namespace quillora {

void open_link(GuiContext* context, const std::string& url) {
  if (is_scripted_mode() || !context) {
    std::cerr << "lien ouvert : " << url << '\n';
    return;
  }
  context->open_url(url);
}

void open_in_explorer(GuiContext* context, const std::filesystem::path& folder) {
  if (is_scripted_mode() || !context) {
    std::cerr << "dossier ouvert : " << folder.string() << '\n';
    return;
  }
  std::string url = "file://";
  // Encoded byte by byte: "é" in UTF-8 becomes %C3%A9, while "/" stays. With a signed char the
  // byte could be negative and format with a minus sign.
  for (unsigned char c : folder.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    url += plain ? std::string(1, char(c)) : fmt::format("%{:02X}", c);
  }
  context->open_url(url);
}

bool folder_is_writable(const std::filesystem::path& folder) {
  std::random_device rd;
  const auto name = fmt::format(".quillora-essai-ecriture.{}.{:08x}", current_process_id(), rd());
  const auto path = folder / name;
  // A real creation also detects a read-only mount. O_EXCL refuses a name that exists, so the
  // unlink below removes just the file made here.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(path.c_str());
  return true;
}

std::vector<std::string> existing_recent_files(const std::vector<std::string>& recent, size_t count) {
  std::vector<std::string> out;
  // Missing files don't use up the count: with a count of 2 and the first entry gone, the third is
  // still examined.
  for (const auto& p : recent) {
    if (out.size() >= count) break;
    std::error_code ec;
    (void)std::filesystem::status(p, ec);
    if (!ec && std::filesystem::exists(p, ec)) out.push_back(p);
  }
  return out;
}

}  // namespace quillora
