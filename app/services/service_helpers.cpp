/*
 * Small stateless helpers: two hand a URL to the window or print a line instead, and the others
 * decode percent escapes, probe a folder and filter a path list. hex_digit_value returns -1 for a
 * non-digit, which lets percent_decode check an escape before converting it. A failed probe or
 * lookup shows only in the returned value.
 */
#include "app/services/service_helpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <random>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/shell/gui_context.h"
#include "platform/process.h"

namespace quillora {

void open_link(const AppState& s, const std::string& url) {
  if (s.scripted || !s.gui) {
    std::cerr << "lien ouvert : " << url << '\n';
    return;
  }
  s.gui->open_url(url);
}

void open_in_explorer(const AppState& s, const std::filesystem::path& folder) {
  if (s.scripted || !s.gui) {
    std::cerr << "dossier ouvert : " << folder.string() << '\n';
    return;
  }
  std::string url = "file://";
  // The byte is unsigned so that one above 0x7F formats as two digits: "é" in UTF-8 gives
  // "%C3%A9".
  for (unsigned char c : folder.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    url += plain ? std::string(1, char(c)) : fmt::format("%{:02X}", c);
  }
  s.gui->open_url(url);
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view t, bool plus_is_space) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    // A malformed escape is copied as it stands, so "%4" and "%zz" come out unchanged. Output is
    // not decoded again: "%2541" gives "%41".
    if (t[i] == '%' && i + 2 < t.size() && hex_digit_value(t[i + 1]) >= 0 && hex_digit_value(t[i + 2]) >= 0) {
      out += char(hex_digit_value(t[i + 1]) * 16 + hex_digit_value(t[i + 2]));
      i += 2;
    } else {
      out += plus_is_space && t[i] == '+' ? ' ' : t[i];
    }
  }
  return out;
}

bool folder_is_writable(const std::filesystem::path& folder) {
  std::random_device rd;
  const auto name = fmt::format(".quillora-essai-ecriture.{}.{:08x}", current_process_id(), rd());
  const auto path = folder / name;
  // A real creation also detects a read-only mount, which permission bits do not show.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(path.c_str());
  return true;
}

std::vector<std::string> existing_recent_files(const std::vector<std::string>& recent, size_t count) {
  std::vector<std::string> out;
  for (const auto& p : recent) {
    if (out.size() >= count) break;
    // The error-code overloads keep a path that cannot be examined from throwing; it is skipped
    // without using up one of the `count` places.
    std::error_code ec;
    (void)std::filesystem::status(p, ec);
    if (!ec && std::filesystem::exists(p, ec)) out.push_back(p);
  }
  return out;
}

}  // namespace quillora
