/*
 * Looks for a newer release by reading a small JSON manifest, without blocking the interface.
 * start_update_check puts a Mailbox in the shared state and lets a detached thread fill it;
 * poll_update_check later empties it, remembers a newer version and sets the status text. The
 * state's mutex is taken before the mailbox's wherever both are held, and the worker takes only
 * the mailbox's, so the two cannot deadlock. Automatic and manual checks share this path and
 * differ in what they report.
 */
#include "app/services/update_check.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "app/shell/app_state.h"
#include "app/services/build_settings.h"
#include "app/services/service_helpers.h"
#include "app/shell/settings.h"
#include "core/json/mapping.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// The same version is spelled out in curl_arguments and update_status_text, so all three change
// together.
constexpr std::array<uint64_t, 3> kOwnVersion{1, 3, 0};

// The result is a view into the caller's text, which must outlive it.
std::string_view trim_white(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r' ||
                        t.front() == '\f' || t.front() == '\v'))
    t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r' ||
                        t.back() == '\f' || t.back() == '\v'))
    t.remove_suffix(1);
  return t;
}

// Unicode white space at both ends.
std::string trim_unicode(std::string_view text) {
  // Works on code points because a white space such as the no-break space takes several bytes in
  // UTF-8.
  std::u32string u = unicode::utf8_to_utf32(text);
  size_t a = 0, b = u.size();
  while (a < b && unicode::is_white_space(u[a])) ++a;
  while (b > a && unicode::is_white_space(u[b - 1])) --b;
  return unicode::utf32_to_utf8(std::u32string_view(u).substr(a, b - a));
}

uint64_t version_piece(std::string_view t) {
  t = trim_white(t);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return 0;
  uint64_t v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole piece must be digits that fit in 64 bits: "3" gives 3, while "3b" or an overflowing
  // number gives 0.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return 0;
  return v;
}

UpdateOutcome parse_outcome(const std::string& text) {
  auto d = parse_dispo(text);
  // A blank version makes the answer unusable. An address refused below merely becomes empty, and
  // the version is still reported.
  if (!d || trim_unicode(d->version).empty()) return UpdateFailure::Answer;
  d->url = trusted_address(d->url);
  d->notes = trusted_address(d->notes);
  return *d;
}

UpdateOutcome read_local(const std::string& path) {
  auto text = read_file(path);
  if (!text || !unicode::is_valid_utf8(*text)) return UpdateFailure::Download;
  return parse_outcome(*text);
}

// Scripted runs and tests may point the check at a manifest of their own.
bool test_switch(bool scripted_run) { return scripted_run || std::getenv("QUILLORA_SECOURS_DIR") != nullptr; }

// Owned jointly by the worker and UpdateState, so it lives until both have let go of it. An empty
// outcome means the worker has not finished.
struct Mailbox {
  std::mutex mutex;
  std::optional<UpdateOutcome> outcome;
};

struct UpdateState {
  std::mutex mutex;
  // Non-null from the start of a check until its outcome is collected; meanwhile no other check
  // starts.
  std::shared_ptr<Mailbox> pending;
  bool manual = false;
  // Set only by a newer version; a later failure or older answer does not clear it.
  std::optional<Dispo> latest;
};

UpdateState& update_state() {
  static UpdateState s;
  return s;
}

}  // namespace

// Listed in the order in which read_json passes the members; a new field needs the same place in
// both.
constexpr JsonField kDispoFields[] = {{"version", JsonNeed::Required},
                                      {"date", JsonNeed::Optional},
                                      {"url", JsonNeed::Optional},
                                      {"notes", JsonNeed::Optional}};
constexpr JsonRecordSpec kDispoRecord{"struct Dispo", kDispoFields};

bool read_json(JsonReader& r, Dispo& d) { return read_json_fields(r, kDispoRecord, d.version, d.date, d.url, d.notes); }

std::array<uint64_t, 3> parse_version(std::string_view text) {
  std::string_view t = trim_white(text);
  while (!t.empty() && t[0] == 'v') t.remove_prefix(1);
  // The suffix is dropped, so "v1.4.0-beta" gives {1, 4, 0} and counts as newer than 1.3.0, while
  // "1.3.0-beta" does not.
  t = t.substr(0, t.find_first_of("-+"));
  std::array<uint64_t, 3> v{0, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    const size_t dot = t.find('.');
    v[i] = version_piece(t.substr(0, dot));
    if (dot == std::string_view::npos) break;
    t.remove_prefix(dot + 1);
  }
  return v;
}

// Arrays compare number by number from the left, so 1.10.0 is above 1.3.0. Unreadable text becomes
// {0, 0, 0} and is not newer.
bool is_newer_version(std::string_view text) { return parse_version(text) > kOwnVersion; }

std::string trusted_address(std::string_view address) {
  for (char32_t c : unicode::utf8_to_utf32(address))
    if (unicode::is_white_space(c) || c <= 0x1F || c == '\\' || (c >= 0x7F && c <= 0x9F)) return {};
  for (std::string_view site : {std::string_view(kProductSite), std::string_view(kSecondSite)}) {
    if (address == site) return std::string(address);
    // The "/" must follow the site directly; a bare prefix test would also accept a longer host
    // name that begins the same way.
    if (address.size() > site.size() && address.substr(0, site.size()) == site && address[site.size()] == '/')
      return std::string(address);
  }
  return {};
}

Result<Dispo> parse_dispo(std::string_view text) {
  return read_json_text<Dispo>(text, Dispo{});
}

std::vector<std::string> curl_arguments(const std::string& address) {
  // Redirects are followed but held to https, and an HTTP error status makes curl fail instead of
  // delivering the error page as a manifest. Its 5 seconds lie below the 8-second process limit,
  // so curl normally ends by itself.
  return {"-fsSL", "--proto", "=https", "--proto-redir", "=https", "--max-time", "5", "-A", "Quillora/1.3.0", address};
}

UpdateOutcome fetch_update_manifest(const std::string& address, bool local_allowed) {
  const std::string t = trim_unicode(address);
  if (t.rfind("https://", 0) == 0) {
    ProcessRequest request;
    request.program = "curl";
    request.args = curl_arguments(address);
    request.time_limit = std::chrono::seconds(8);
    auto r = run_process(request);
    if (!r || !r->succeeded() || !unicode::is_valid_utf8(r->out)) return UpdateFailure::Download;
    return parse_outcome(r->out);
  }
  // Plain http and anything else outside the test switch are never read.
  if (!local_allowed || t.rfind("http://", 0) == 0) return UpdateFailure::Download;
  if (t.rfind("file://", 0) == 0) {
    std::string rest = t.substr(7);
    if (rest.size() > 8 && rest.rfind("localhost", 0) == 0) rest = rest.substr(9);
    // "+" is an ordinary character in a path, so it is not turned into a space.
    return read_local(unicode::utf32_to_utf8(unicode::utf8_to_utf32(percent_decode(rest, false))));
  }
  return read_local(t);
}

std::string update_manifest_address(bool scripted_run) {
  if (test_switch(scripted_run)) {
    if (const char* v = std::getenv("QUILLORA_UPDATE_URL"))
      if (unicode::is_valid_utf8(v) && !trim_unicode(v).empty()) return v;
  }
  return std::string(kProductSite) + "/version.json";
}

void start_update_check(GuiContext* context, bool manual, bool scripted_run) {
  UpdateState& st = update_state();
  std::lock_guard lock(st.mutex);
  // While a check is pending, another call changes nothing, its `manual` flag included.
  if (st.pending) return;
  auto box = std::make_shared<Mailbox>();
  st.pending = box;
  st.manual = manual;
  const std::string address = update_manifest_address(scripted_run);
  const bool local = test_switch(scripted_run);
  // The captures are copies because the detached thread outlives this call. `context` is only
  // tested for null, and the outcome is stored before the repaint is requested.
  auto thread = Thread::spawn("quillora-update", size_t(1) << 20, [box, address, local, context] {
    UpdateOutcome outcome = fetch_update_manifest(address, local);
    {
      std::lock_guard l(box->mutex);
      box->outcome = std::move(outcome);
    }
    if (context) request_repaint_from_any_thread();
  });
  if (!thread) {
    // No worker: the check ends at once as a failed download.
    std::lock_guard l(box->mutex);
    box->outcome = UpdateFailure::Download;
    return;
  }
  thread->detach();
}

std::optional<std::string> update_status_text(const UpdateOutcome& outcome, bool manual, Lang lang) {
  if (const Dispo* d = std::get_if<Dispo>(&outcome)) {
    // A newer version is announced even by an automatic check; every other result is told only
    // after a manual one.
    if (is_newer_version(d->version))
      return tr(lang, "Quillora " + d->version + " est disponible… (menu Aide)",
                "Quillora " + d->version + " is available… (Help menu)");
    if (!manual) return std::nullopt;
    return tr(lang, "Quillora 1.3.0 est à jour.", "Quillora 1.3.0 is up to date.");
  }
  if (!manual) return std::nullopt;
  // "\xC2\xA0" is the no-break space in UTF-8. A hex escape takes in every hexadecimal digit that
  // follows, so a letter from a to f must not come directly after it.
  if (std::get<UpdateFailure>(outcome) == UpdateFailure::Download)
    return tr(lang, "Impossible de vérifier les mises à jour (pas de connexion\xC2\xA0?).",
              "Could not check for updates (no connection?).");
  return tr(lang, "Impossible de vérifier les mises à jour\xC2\xA0: réponse illisible du serveur.",
            "Could not check for updates: the server's response could not be read.");
}

void poll_update_check(AppState& s) {
  UpdateState& st = update_state();
  std::optional<UpdateOutcome> outcome;
  bool manual = false;
  {
    std::lock_guard lock(st.mutex);
    if (!st.pending) return;
    {
      std::lock_guard l(st.pending->mutex);
      outcome = std::move(st.pending->outcome);
    }
    if (!outcome) return;
    // The outcome was moved out above, so the mailbox is dropped under the same lock; this also
    // lets the next check start.
    st.pending.reset();
    manual = st.manual;
    if (const Dispo* d = std::get_if<Dispo>(&*outcome); d && is_newer_version(d->version)) st.latest = *d;
  }
  // Without a text, the status line keeps what it showed.
  if (auto text = update_status_text(*outcome, manual, s.lang)) s.status_text = *text;
}

std::optional<Dispo> latest_update() {
  std::lock_guard lock(update_state().mutex);
  return update_state().latest;
}

void automatic_update_check(AppState& s, GuiContext& context) {
  if (!s.settings.update_check || s.scripted) return;
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto now = uint64_t(std::max<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count(), 0));
  // A stored time in the future, as after the clock was set back, counts as 0 seconds elapsed
  // instead of wrapping round to a huge unsigned number.
  const uint64_t elapsed = s.settings.update_last > now ? 0 : now - s.settings.update_last;
  if (elapsed < 86400) return;
  // Saved before the check runs, so a failed one also waits a day (86400 seconds) for the next
  // automatic try. Manual checks do not move this time.
  s.settings.update_last = now;
  save_settings(s.settings);
  start_update_check(&context, false, false);
}

}  // namespace quillora
