// Commands whose engine operations are not built yet: they keep their place
// in the menus and scripts, and say in the status line that they cannot run.
#include "app/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"

namespace quillora {
namespace {

constexpr TextPair kSkeletonise{"Squelettiser", "Skeletonise"};
constexpr TextPair kBake{"Figer", "Bake"};
constexpr TextPair kNotAvailable{"\u00a0: pas encore disponible dans cette version.",
                                 ": not available yet in this version."};

void report_unavailable(AppState& s, TextPair command) {
  set_status(s, std::string(pick_text(s, command)) + std::string(pick_text(s, kNotAvailable)));
}

}  // namespace

void skeletonise(AppState& s) {
  if (target_glyphs(s).empty()) return;
  report_unavailable(s, kSkeletonise);
}

void apply_brush(AppState& s) {
  if (target_glyphs(s).empty()) return;
  report_unavailable(s, kBake);
}

}  // namespace quillora
