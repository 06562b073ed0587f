/*
 * Exchanges glyph links with the separate review program through per-user folders, one small
 * ".url" file per request. Outgoing requests are built from the active document, written to the
 * receiver's inbox, and followed by starting the program when its heartbeat file is old. Incoming
 * ones are collected by a watcher thread, which fills a mutex-guarded queue and asks for a
 * repaint. The interface thread then empties that queue, parses the links, and keeps the latest
 * one in the application state until a document matches it or its wait runs out. Application state
 * is touched on the interface side alone; the watcher shares just the queue and its stop flag.
 */
#include "app/services/review_bridge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/services/build_settings.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/shell/opening.h"
#include "app/shell/saving.h"
#include "app/services/service_helpers.h"
#include "app/shell/touch.h"
#include "core/formats/load_font_file.h"
#include "core/formats/openable_files.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace fs = std::filesystem;
namespace {

// Longer than the two seconds between heartbeat writes, so one or two late writes do not make a
// running receiver look gone. A heartbeat 5 seconds old counts as alive, one 7 seconds old does
// not.
constexpr double kAliveSeconds = 6.0;
// Requests this old or older are deleted without being forwarded: a link left in the inbox three
// minutes before the watcher starts does not suddenly switch the user's document.
constexpr int64_t kFreshSeconds = 120;
// Seconds a request may stay unmatched, counted from the moment the interface step took it; this
// leaves time for a document to finish opening.
constexpr double kRequestWait = 6.0;
// 1,048,576 bytes, the 1 MiB that the message for a dropped request quotes; change both together.
constexpr size_t kRequestLimit = size_t(1) << 20;

// Hand-over point between the watcher thread, which appends, and the interface thread, which swaps
// the contents out. Both vectors are accessed under the mutex.
struct Received {
  std::mutex mutex;
  // The request file's name and its text.
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<DroppedRequest> dropped;
};
// A function-local static is built on first use, and the language makes that construction
// thread-safe, so either thread may come first.
Received& received() {
  static Received r;
  return r;
}

// Percent decoding can yield arbitrary bytes, so the clean-up by lossy_text has to come after it,
// not before.
std::string decode_value(std::string_view v) { return lossy_text(percent_decode(v, true)); }

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, as UTF-8).
bool holds_control_character(std::string_view text) {
  // Works on bytes, since the C1 range is encoded as C2 followed by 80 to 9F. So C2 85 is refused,
  // while the no-break space C2 A0 and an "é" (C3 A9) pass.
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

std::vector<std::string> split_white(std::string_view t) {
  std::vector<std::string> out;
  for (auto w : split_at_white_space(t)) out.emplace_back(w);
  return out;
}

// Wall-clock time since the Unix epoch, because it is compared with file times and names the
// request files; a clock set before 1970 gives 0.
int64_t now_ns() {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return ns > 0 ? ns : 0;
}

// Seconds since the file's last change; none when it cannot be read or lies
// in the future.
std::optional<double> age_of(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  const double mtime = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
  const double age = double(now_ns()) * 1e-9 - mtime;
  if (age < 0) return std::nullopt;
  return age;
}

// A folder of ours: created private when missing, refused when it is a link
// or belongs to someone else.
bool private_folder(const fs::path& p) {
  // The error code is ignored on purpose of the check below: whatever creation did, lstat decides
  // whether a usable folder is there. lstat does not follow a link, so a link to a folder fails
  // S_ISDIR.
  std::error_code ec;
  fs::create_directories(p, ec);
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  // Any group or other permission bit triggers the tightening, for example 0755 becomes 0700.
  if ((st.st_mode & 0077) != 0) ::chmod(p.c_str(), 0700);
  return true;
}

std::string join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
  return out;
}

bool is_source_file(const fs::path& p) {
  const std::optional<FontFileKind> kind = openable_kind(font_file_extension(p.filename()));
  return kind && is_source_kind(*kind);
}

// Names and codes are parallel lists. The name is tried first, then the code at the same position,
// where 0 means no code. Glyphs found by neither are skipped, so the result can be shorter than
// the list of names and its positions need not line up with it.
std::vector<size_t> review_glyph_indices(const ReviewLink& link, const Font& font) {
  std::vector<size_t> out;
  for (size_t k = 0; k < link.names.size(); ++k) {
    if (auto g = glyph_index(font, link.names[k])) out.push_back(*g);
    else if (k < link.codes.size() && link.codes[k] != 0)
      if (auto u = glyph_index_by_unicode(font, link.codes[k])) out.push_back(*u);
  }
  return out;
}

std::string quoted_names(const ReviewLink& link, Lang lang) { return quoted_name(join(link.names, " "), lang); }

// A request that names a file is matched by path alone; its family is not used as a second try.
// Without a file, families are compared by their keys, and the active document wins over others of
// the same family.
std::optional<size_t> match_request(const AppState& s, const ReviewLink& r) {
  if (r.file) return find_document_by_path(s, *r.file);
  const std::string key = family_key(r.family);
  // An empty key would equal that of a document without a font or family name, so such a request
  // matches nothing.
  if (key.empty()) return std::nullopt;
  auto family_of = [&](size_t i) -> std::string {
    return s.documents[i].font ? s.documents[i].font->info.family : std::string();
  };
  if (family_key(family_of(s.active)) == key) return s.active;
  for (size_t i = 0; i < s.documents.size(); ++i)
    if (family_key(family_of(i)) == key) return i;
  return std::nullopt;
}

// The watcher sleeps on `g_watcher_wake` between passes, so that a stop wakes
// it at once instead of waiting out the pause.
std::mutex g_watcher_mutex;
std::condition_variable g_watcher_wake;
// Read and written under g_watcher_mutex, unlike g_watcher, which has no lock: start and stop must
// therefore be called from the same thread.
bool g_stop_watcher = false;
// A plain pointer, because a static std::thread still joinable at program exit would end the
// process through std::terminate.
std::thread* g_watcher = nullptr;

}  // namespace

const char* bridge_role_name(BridgeRole role) { return role == BridgeRole::Editor ? "quillora" : "control"; }
const char* bridge_scheme(BridgeRole role) { return role == BridgeRole::Editor ? "quillora" : "quillora-control"; }

// Creates the folder when needed, and returns nothing if it cannot be trusted to be a real folder
// of this user; callers must then give up the exchange.
std::optional<fs::path> bridge_dir() {
  const fs::path maker = roaming_data_dir() / kMakerName;
  const fs::path bridge = maker / "passerelle";
  if (!private_folder(bridge)) return std::nullopt;
  return bridge;
}

fs::path inbox_dir(const fs::path& bridge, BridgeRole role) { return bridge / bridge_role_name(role); }

// Encodes byte by byte, leaving unreserved characters and "/" readable. "A&B é" becomes
// "A%26B%20%C3%A9", so the separators "&" and "=" inside a value cannot be mistaken for those of
// the link.
std::string percent_encode_value(std::string_view value) {
  std::string out;
  for (unsigned char c : value) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~' || c == '/';
    out += plain ? std::string(1, char(c)) : fmt::format("%{:02X}", c);
  }
  return out;
}

// Writes the form that parse_bridge_link reads, under the receiver's scheme. Empty parts are left
// out. Codes are written if at least one is non-zero, and then zeros are kept so that each code
// stays at the position of its name: 41, 0, 42 gives "codes=41%200%2042".
std::string review_link_text(BridgeRole receiver, const ReviewLink& link) {
  std::vector<std::string> parts;
  if (link.file) parts.push_back("fichier=" + percent_encode_value(lossy_text(link.file->string())));
  if (!link.family.empty()) parts.push_back("famille=" + percent_encode_value(link.family));
  if (!link.names.empty()) parts.push_back("noms=" + percent_encode_value(join(link.names, " ")));
  if (std::any_of(link.codes.begin(), link.codes.end(), [](uint32_t c) { return c != 0; })) {
    std::vector<std::string> codes;
    for (uint32_t c : link.codes) codes.push_back(fmt::format("{:X}", c));
    parts.push_back("codes=" + percent_encode_value(join(codes, " ")));
  }
  return std::string(bridge_scheme(receiver)) + "://glyphes?" + join(parts, "&");
}

// Reads hexadecimal with an optional "+", and gives 0, the value for "no code", on anything
// unreadable. At most eight digits reach the loop, so the 32-bit value cannot overflow:
// "0000000041" is cut to "00000041" and gives 0x41, while "123456789" gives 0.
uint32_t parse_code_point(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty() || t.size() > 8) {
    // Leading zeros may make a valid value longer than eight digits.
    while (t.size() > 8 && t[0] == '0') t.remove_prefix(1);
    if (t.empty() || t.size() > 8) return 0;
  }
  uint32_t v = 0;
  for (char c : t) {
    const int d = hex_digit_value(c);
    if (d < 0) return 0;
    v = v * 16 + uint32_t(d);
  }
  return v;
}

// Accepts links of this role's scheme that hold a file or at least one name. The flag, when given,
// tells a refusal for a control character from any other, so that the caller can report the first
// and ignore the rest.
std::optional<ReviewLink> parse_bridge_link(std::string_view text, BridgeRole role, bool* control_character) {
  if (control_character) *control_character = false;
  const std::string prefix = std::string(bridge_scheme(role)) + "://";
  if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view rest = text.substr(prefix.size());
  const size_t q = rest.find('?');
  const std::string_view query = q == std::string_view::npos ? std::string_view() : rest.substr(q + 1);
  ReviewLink link;
  size_t start = 0;
  // The "<=" lets an empty query or a trailing "&" yield one last empty piece, which matches no
  // key. Pieces are cut before decoding, so an encoded "%26" stays inside its value.
  while (start <= query.size()) {
    const size_t amp = query.find('&', start);
    const std::string_view piece = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    const size_t eq = piece.find('=');
    const std::string_view key = piece.substr(0, eq);
    const std::string value = eq == std::string_view::npos ? std::string() : decode_value(piece.substr(eq + 1));
    // Checked before the key is looked at, so a control character in the value of an unknown key
    // refuses the link too.
    if (holds_control_character(value)) {
      if (control_character) *control_character = true;
      return std::nullopt;
    }
    if (key == "fichier") {
      if (!value.empty()) link.file = fs::path(value);
    } else if (key == "famille") {
      link.family = value;
    } else if (key == "noms") {
      link.names = split_white(value);
    } else if (key == "codes") {
      link.codes.clear();
      // An unreadable word still adds a 0, which keeps later codes beside their names: "41 zz 42"
      // gives 0x41, 0, 0x42.
      for (const auto& w : split_white(value)) link.codes.push_back(parse_code_point(w));
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  if (!link.file && link.names.empty()) return std::nullopt;
  return link;
}

// Leaves the request in the receiver's inbox, then starts the review program if no recent
// heartbeat shows it running. Sent means the file is in place and any needed start succeeded; it
// does not wait for the receiver to read it.
SendOutcome send_review_link(BridgeRole receiver, const ReviewLink& link, bool pass_file) {
  const auto bridge = bridge_dir();
  if (!bridge) return {SendKind::Failed, "dossier de passerelle inutilisable"};
  const auto age = age_of(*bridge / (std::string(bridge_role_name(receiver)) + ".txt"));
  // A missing heartbeat file, or one dated in the future, has no age and counts as not running.
  const bool alive = age && *age < kAliveSeconds;
  // The program to start is never one named in a file of the bridge: only
  // the installed review program, found on PATH.
  const auto program = receiver == BridgeRole::ReviewProgram ? find_program(kReviewProgramName) : std::nullopt;
  // Decided before anything is written, so no request is left behind for a receiver that is
  // neither running nor startable. An Editor receiver has no program here and must be alive.
  if (!alive && !program) return {SendKind::NotInstalled, {}};
  const fs::path inbox = inbox_dir(*bridge, receiver);
  if (!private_folder(inbox)) return {SendKind::Failed, "dossier de réception inutilisable"};
  const std::string stamp = std::to_string(now_ns());
  // The watcher collects ".url" files alone, so writing under ".tmp" and renaming within the same
  // folder keeps it from reading a half-written request.
  const fs::path tmp = inbox / (stamp + ".tmp");
  if (auto w = write_file_safely(tmp, review_link_text(receiver, link)); !w) return {SendKind::Failed, w.error().description};
  std::error_code ec;
  fs::rename(tmp, inbox / (stamp + ".url"), ec);
  if (ec) return {SendKind::Failed, ec.message()};
  if (alive) return {SendKind::Sent, {}};
  std::vector<std::string> args;
  if (pass_file && link.file) args.push_back(link.file->string());
  // Reached when the receiver is not alive, and the check above then guarantees that program holds
  // a value. The request is already in the inbox before the start.
  if (auto started = start_detached(*program, args); !started) return {SendKind::Failed, started.error().description};
  return {SendKind::Sent, {}};
}

// Takes everything queued so far and leaves the queue empty. Parsing happens after the lock is
// released, so the watcher does not wait for it. Texts that are no valid link vanish silently,
// except those refused for a control character, which join the dropped list.
ReviewPoll poll_review_answer(BridgeRole role) {
  std::vector<std::pair<std::string, std::string>> texts;
  ReviewPoll out;
  {
    std::lock_guard lock(received().mutex);
    texts.swap(received().texts);
    out.dropped.swap(received().dropped);
  }
  for (const auto& [file, t] : texts) {
    bool control = false;
    if (auto l = parse_bridge_link(t, role, &control)) out.links.push_back(std::move(*l));
    else if (control) out.dropped.push_back({file, DropReason::ControlCharacter});
  }
  return out;
}

// One round: refresh the heartbeat, then collect and delete the inbox's requests. Returns true if
// something was queued or dropped, and false also when a folder is unusable. The caller must pass
// the same memory each time, since it holds the heartbeat time and the requests that could not be
// deleted.
bool bridge_watcher_pass(BridgeRole role, WatcherMemory& memory) {
  const auto bridge = bridge_dir();
  if (!bridge) return false;
  const auto now = std::chrono::steady_clock::now();
  // The steady clock spaces the writes, so changing the system time does not hold them back. With
  // a pass about every 400 ms, most passes skip this.
  if (!memory.heartbeat_written || now - memory.last_heartbeat >= std::chrono::seconds(2)) {
    const auto exe = running_program_path();
    (void)write_file_safely(*bridge / (std::string(bridge_role_name(role)) + ".txt"),
                            fmt::format("{}\n{}\n", current_process_id(), exe ? lossy_text(exe->string()) : ""));
    memory.last_heartbeat = now;
    memory.heartbeat_written = true;
  }
  const fs::path inbox = inbox_dir(*bridge, role);
  if (!private_folder(inbox)) return false;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(inbox, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".url") files.push_back(it->path());
  // Names are nanosecond stamps of equal length for present-day times, so sorting them as text
  // gives the order of sending.
  std::sort(files.begin(), files.end());
  std::vector<std::pair<std::string, std::string>> queued;
  std::vector<DroppedRequest> dropped;
  std::vector<std::pair<std::string, int64_t>> still_there;
  for (const fs::path& f : files) {
    struct stat st {};
    if (::lstat(f.c_str(), &st) != 0) continue;
    // Only regular files of our own user are requests; others are left alone.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
    // Name and change time together identify a request, so a new file that reuses an old name is
    // not taken for the one already handled.
    const std::pair<std::string, int64_t> key{f.filename().string(), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    const auto age = age_of(f);
    // A file without an age, such as one dated slightly in the future, is treated as fresh rather
    // than lost.
    const bool fresh = !age || *age < double(kFreshSeconds);
    const bool seen = std::find(memory.forwarded.begin(), memory.forwarded.end(), key) != memory.forwarded.end();
    auto text = read_regular_file(f, kRequestLimit);
    if (text && fresh && !seen) {
      std::string_view t(*text);
      while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
      while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
      queued.emplace_back(key.first, std::string(t));
    } else if (!text && text.error() == BoundedReadFault::TooLarge && fresh && !seen) {
      dropped.push_back({key.first, DropReason::TooLarge});
    }
    // Done for stale and oversized requests as well, so they do not pile up. When deletion fails,
    // the key is remembered and the next pass does not forward the same request again.
    fs::remove(f, ec);
    if (ec) still_there.push_back(key);
  }
  // Replaced, not extended: the memory holds just the files that resisted this pass and cannot
  // grow over time.
  memory.forwarded = std::move(still_there);
  if (queued.empty() && dropped.empty()) return false;
  {
    std::lock_guard lock(received().mutex);
    for (auto& q : queued) received().texts.push_back(std::move(q));
    for (auto& d : dropped) received().dropped.push_back(std::move(d));
  }
  // Called after the lock is released; the interface step that empties the queue runs with a
  // frame, which an idle window would not otherwise draw.
  request_repaint_from_any_thread();
  return true;
}

// Does nothing when the watcher already exists. The flag is cleared before the thread is created,
// so a start after a stop does not end at once.
void start_bridge_watcher() {
  if (g_watcher) return;
  {
    std::lock_guard lock(g_watcher_mutex);
    g_stop_watcher = false;
  }
  g_watcher = new std::thread([] {
    pthread_setname_np(pthread_self(), "passerelle");
    WatcherMemory memory;
    for (;;) {
      bridge_watcher_pass(BridgeRole::Editor, memory);
      std::unique_lock lock(g_watcher_mutex);
      // The predicate is tested before sleeping too, so a stop requested during a pass is noticed
      // without waiting out the 400 ms.
      if (g_watcher_wake.wait_for(lock, std::chrono::milliseconds(400), [] { return g_stop_watcher; })) return;
    }
  });
}

// Returns once the thread has ended, after any pass in progress. Harmless when no watcher runs.
void stop_bridge_watcher() {
  if (!g_watcher) return;
  {
    std::lock_guard lock(g_watcher_mutex);
    g_stop_watcher = true;
  }
  g_watcher_wake.notify_all();
  // Joined outside the lock: the thread must take g_watcher_mutex again to see the flag and leave.
  g_watcher->join();
  delete g_watcher;
  g_watcher = nullptr;
}

// Keeps letters and digits, in lower case, so that spacing, punctuation and case do not matter:
// "Abc Sans-2" and "ABCSans 2" both give "abcsans2". A lower-case form may be several code points,
// hence the inner loop. Text without letters or digits gives an empty key.
std::string family_key(std::string_view text) {
  std::string out;
  for (char32_t c : unicode::utf8_to_utf32(text)) {
    if (!(unicode::is_alphabetic(c) || unicode::is_numeric(c))) continue;
    for (char32_t l : unicode::to_lower(c)) unicode::append_utf8(out, l);
  }
  return out;
}

// Saves first when the document has no file or has changes, because the receiver is handed a path
// and would otherwise see older contents. A failed save, or one that leaves no path, stops here.
void send_to_review_tool(AppState& s) {
  if (!doc(s).path || doc(s).modified) {
    if (!save_document(s) || !doc(s).path) return;
  }
  const auto targets = target_glyphs(s);
  ReviewLink link;
  link.file = *doc(s).path;
  link.family = doc(s).font->info.family;
  // The first target glyph alone goes into the link; with no valid target, the link still carries
  // the file and family. A glyph without a code point sends 0, which drops the codes part.
  if (!targets.empty() && targets[0] < doc(s).font->glyphs.size()) {
    const Glyph& g = *doc(s).font->glyphs[targets[0]];
    link.names = {g.name};
    link.codes = {g.unicodes.empty() ? 0u : g.unicodes.front()};
  }
  const SendOutcome out = send_review_link(BridgeRole::ReviewProgram, link, true);
  switch (out.kind) {
    case SendKind::Sent:
      s.status_text = std::string(tr(s.lang, "Confié à Quillora Control\xC2\xA0:", "Sent to Quillora Control:")) + " " +
                      (doc(s).path->has_filename() ? lossy_text(doc(s).path->filename().string()) : std::string());
      break;
    case SendKind::NotInstalled: {
      std::string host = kProductSite;
      if (host.rfind("https://", 0) == 0) host = host.substr(8);
      s.status_text =
          tr(s.lang,
             "Quillora Control n’est pas installé sur cet ordinateur. C’est l’outil gratuit de relecture des fontes, "
             "glyphe par glyphe et liaison par liaison\xC2\xA0: il se télécharge sur " +
                 host + ", page Outils.",
             "Quillora Control is not installed on this computer. It is the free tool for reviewing fonts, glyph by "
             "glyph and join by join: download it from " +
                 host + ", Tools page.");
      if (modal_dialog_allowed(s, "Quillora") && s.gui)
        s.gui->show_message_box(MessageLevel::Warning, "Quillora", s.status_text, {"OK"});
      break;
    }
    case SendKind::Failed:
      show_error(s, "Quillora Control" + name_separator(s.lang) + " " + out.error);
      break;
  }
}

static std::string dropped_request_text(const DroppedRequest& d, Lang lang) {
  const std::string why =
      d.reason == DropReason::TooLarge
          ? tr(lang, "elle dépasse 1\xC2\xA0Mio", "it is larger than 1\xC2\xA0MiB")
          : tr(lang, "une de ses valeurs contient un caractère de contrôle", "one of its values holds a control character");
  return std::string(tr(lang, "Demande de Quillora Control ignorée", "Request from Quillora Control dropped")) + " (" +
         d.file + ")" + name_separator(lang) + " " + why + ".";
}

// Run repeatedly by the interface: takes new requests, then moves the pending one forward by
// matching it, opening its file once, waiting, or giving up with a message.
void review_requests_step(AppState& s, GuiContext& ctx) {
  ReviewPoll poll = poll_review_answer(BridgeRole::Editor);
  // Later messages replace earlier ones in the status line, while standard error, when in use,
  // gets them all.
  for (const auto& d : poll.dropped) {
    s.status_text = dropped_request_text(d, s.lang);
    if (reports_on_stderr(s)) std::cerr << s.status_text << '\n';
  }
  // There is one pending slot: the last link wins, and its clock and opened flag start afresh.
  for (auto& link : poll.links) {
    s.review_request = std::move(link);
    s.review_request_time = Clock::now();
    s.review_request_opened = false;
  }
  if (!s.review_request) return;
  // Copied, because the pending request is reset below while its names and family are still
  // needed.
  const ReviewLink r = *s.review_request;
  if (const auto match = match_request(s, r)) {
    s.review_request.reset();
    s.show_welcome = false;
    // The answer shows in this window: it comes to the front.
    ctx.raise_window();
    switch_document(s, *match);
    const auto indices = review_glyph_indices(r, *doc(s).font);
    const auto names = glyph_names_at(indices, *doc(s).font);
    if (!names.empty()) {
      open_glyph_tab(doc(s).editor, names);
      doc(s).view = View::Edit;
      s.status_text = std::string(tr(s.lang, "Depuis Quillora Control\xC2\xA0:", "From Quillora Control:")) + " " +
                      join(r.names, " ");
    } else {
      s.status_text = quoted_names(r, s.lang) + " " + (tr(s.lang, "est introuvable dans", "is not in")) + " " +
                      doc(s).font->info.family + ".";
    }
    return;
  }
  // The opened flag allows a single attempt per request, so a file that fails to open is not tried
  // again at every step. Later steps find the document through the match above.
  if (r.file && is_source_file(*r.file) && fs::exists(*r.file) && !s.review_request_opened) {
    s.review_request_opened = true;
    if (reports_on_stderr(s)) open_path_now(s, *r.file);
    else open_path_in_background(s, *r.file);
    return;
  }
  if (std::chrono::duration<double>(Clock::now() - s.review_request_time).count() < kRequestWait) {
    // Without a scheduled frame, an idle window would neither notice a newly opened match nor
    // reach the time limit. At 0.2 seconds, that is about 30 checks over the 6-second wait.
    ctx.request_repaint_after(0.2);
    return;
  }
  s.review_request.reset();
  // Names the source to open by family, or by file name when the request gave no family.
  const std::string label = !r.family.empty() ? r.family : r.file ? lossy_text(r.file->filename().string()) : std::string();
  s.status_text =
      std::string(tr(s.lang, "Ouvrez la source de", "Open the source of")) + " " + quoted_name(label, s.lang) + " " +
      (tr(s.lang, "dans Quillora pour modifier", "in Quillora to edit")) + " " + quoted_names(r, s.lang) + ".";
}

}  // namespace quillora
