#pragma once
// The update check: a small JSON manifest fetched with curl on a worker
// thread, its version compared with the program's, the outcome shown in the
// status line. Automatic once a day at start; on demand from the Help menu.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;
class GuiContext;

struct Dispo {
  std::string version, date, url, notes;
  friend bool operator==(const Dispo&, const Dispo&) = default;
};

enum class UpdateFailure { Download, Answer };
using UpdateOutcome = std::variant<Dispo, UpdateFailure>;

// (major, minor, patch) of a version text: "v1.2.3" gives (1, 2, 3),
// "2.0.0-beta.1" (2, 0, 0); unreadable pieces are 0.
std::array<uint64_t, 3> parse_version(std::string_view text);
// Greater than the program's own 1.3.0.
bool is_newer_version(std::string_view text);

// The address when it is one of the two trusted sites or a page below one;
// empty otherwise.
std::string trusted_address(std::string_view address);
// An object or an array of up to four strings.
Result<Dispo> parse_dispo(std::string_view text);

// The curl arguments for an address.
std::vector<std::string> curl_arguments(const std::string& address);
// Only https:// is downloaded; a file:// address or a plain path is read only
// when `local_allowed` (scripted runs and tests).
UpdateOutcome fetch_update_manifest(const std::string& address, bool local_allowed);

// The manifest address: QUILLORA_UPDATE_URL in a scripted run or with
// QUILLORA_SECOURS_DIR set, else the product site's version.json.
std::string update_manifest_address(bool scripted_run);

// Starts a check unless one is pending; a scripted run may read a local
// manifest (see fetch_update_manifest).
void start_update_check(GuiContext* context, bool manual, bool scripted_run);
// Once per frame: the result of a finished check, reported in the status line.
void poll_update_check(AppState& state);
// The newest manifest of a newer version received in this run.
std::optional<Dispo> latest_update();
// The automatic check of construction: once a day, the setting saved first.
void automatic_update_check(AppState& state, GuiContext& context);

// The status text of an outcome; none when nothing is reported.
std::optional<std::string> update_status_text(const UpdateOutcome& outcome, bool manual, Lang lang);

}  // namespace quillora
