#include "app/commands/skeleton.h"

#include <cmath>

#include <fmt/format.h>

#include "app/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "model/glyph_set.h"

namespace quillora {
namespace {

constexpr TextPair kGlyph{"glyphe squelettisé", "glyph skeletonised"};
constexpr TextPair kGlyphs{"glyphes squelettisés", "glyphs skeletonised"};
constexpr TextPair kStroke{"trait", "stroke"};
constexpr TextPair kStrokes{"traits", "strokes"};
constexpr TextPair kBrush{"pinceau", "brush"};
constexpr TextPair kOverlap{"recouvrement", "overlap"};
constexpr TextPair kLowest{"au plus bas", "lowest"};
constexpr TextPair kPercent{"\u00a0%", "%"};
constexpr TextPair kBackground{"l’ancien dessin est en arrière-plan", "the former drawing is in the background"};
constexpr TextPair kUnavailable{"Squelettiser\u00a0: pas encore disponible dans cette version.",
                                "Skeletonise: not available yet in this version."};

std::string percent(double fraction, bool en) {
  return fmt::format("{:.0f}", fraction * 100) + std::string(kPercent.pick(en));
}

}  // namespace

std::size_t skeleton_worker_count() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 4 : n;
}

std::size_t chunk_length(std::size_t items, std::size_t threads) {
  const std::size_t parts = std::max<std::size_t>(1, std::min(std::max<std::size_t>(items, 1), threads));
  return std::max<std::size_t>(1, (items + parts - 1) / parts);
}

double skeleton_scale(const Font& font, std::string_view master_id) {
  const Master* m = master_by_id(font, master_id);
  if (!m) return 0.2;
  return 200.0 / std::max(100.0, m->ascender - m->descender);
}

std::string skeleton_summary_text(const SkeletonSummary& s, bool en) {
  std::string text = counted(s.glyphs, kGlyph, kGlyphs, en) + ", " + counted(s.strokes, kStroke, kStrokes, en);
  text += fmt::format(" \u00b7 {} {:.0f}\u2013{:.0f}", kBrush.pick(en), s.brush_min, s.brush_max);
  text += " \u00b7 " + std::string(kOverlap.pick(en)) + " " + percent(s.mean_overlap, en);
  if (s.lowest) text += " (" + std::string(kLowest.pick(en)) + " " + percent(s.lowest->first, en) + " " + s.lowest->second + ")";
  return text + " \u00b7 " + std::string(kBackground.pick(en));
}

void skeletonise(AppState& s) {
  if (target_glyphs(s).empty()) return;
  set_status(s, std::string(pick_text(s, kUnavailable)));
}

}  // namespace quillora
