#pragma once
// The hand-off to the review program Quillora Control: both programs talk
// through plain files in a private per-user bridge folder. Each keeps a
// heartbeat file fresh and has an inbox of request files holding one link.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/review_state.h"

namespace quillora {

struct AppState;
class GuiContext;

enum class BridgeRole { Editor, ReviewProgram };

// "quillora" or "control": the name of the role's heartbeat file and inbox.
const char* bridge_role_name(BridgeRole role);
// The scheme of the links the role receives.
const char* bridge_scheme(BridgeRole role);

// <application data>/<maker>/passerelle; none when it cannot be made private
// (created with mode 0700; a folder of another owner or a link is refused).
std::optional<std::filesystem::path> bridge_dir();
std::filesystem::path inbox_dir(const std::filesystem::path& bridge, BridgeRole role);

// Letters, digits and "-_.~/" stay; every other byte becomes %XX.
std::string percent_encode_value(std::string_view value);
// scheme://glyphes?fichier=…&famille=…&noms=…&codes=…
std::string review_link_text(BridgeRole receiver, const ReviewLink& link);
// None for a text of another scheme, one naming neither a file nor a glyph,
// and one whose decoded values hold a control character (a NUL would cut a
// file name short of the extension its kind was checked on); the last sets
// `control_character` when given.
std::optional<ReviewLink> parse_bridge_link(std::string_view text, BridgeRole role, bool* control_character = nullptr);
// Hexadecimal with an optional "+", within 32 bits; 0 otherwise.
uint32_t parse_code_point(std::string_view token);

enum class SendKind { NotInstalled, Sent, Failed };
struct SendOutcome {
  SendKind kind = SendKind::Failed;
  std::string error;
};
// Drops the link in the receiver's inbox. A receiver whose heartbeat is stale
// is started, only under its installed name found on PATH.
SendOutcome send_review_link(BridgeRole receiver, const ReviewLink& link, bool pass_file);

// A request file of the inbox that was not followed, and why.
enum class DropReason { TooLarge, ControlCharacter };
struct DroppedRequest {
  std::string file;
  DropReason reason = DropReason::TooLarge;
  friend bool operator==(const DroppedRequest&, const DroppedRequest&) = default;
};
// The links that arrived for the role since the last call, oldest first, and
// the requests dropped meanwhile.
struct ReviewPoll {
  std::vector<ReviewLink> links;
  std::vector<DroppedRequest> dropped;
};
ReviewPoll poll_review_answer(BridgeRole role);

// One pass of the watcher: the heartbeat when due, then the fresh request
// files of the inbox queued and deleted (one over 1 MiB deleted unread and
// noted as dropped). `forwarded` remembers the files
// already queued (name and time), so one that cannot be deleted is not
// queued again. Gives whether something was queued.
struct WatcherMemory {
  std::chrono::steady_clock::time_point last_heartbeat{};
  bool heartbeat_written = false;
  std::vector<std::pair<std::string, int64_t>> forwarded;
};
bool bridge_watcher_pass(BridgeRole role, WatcherMemory& memory);
// The watcher thread "passerelle" (once per process), and its end at exit.
void start_bridge_watcher();
void stop_bridge_watcher();

// File › Review in Quillora Control.
void send_to_review_tool(AppState& state);
// The per-frame handling of the review program's requests.
void review_requests_step(AppState& state, GuiContext& context);

// Letters and digits of the text, lower-cased: "My Font-Bold" gives "myfontbold".
std::string family_key(std::string_view text);

}  // namespace quillora
