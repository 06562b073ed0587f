/*
 * Records how a colliding pair of glyphs is resolved, by a ligature or by a short alternate of the
 * first glyph, and keeps the helper glyphs in step with the answers. record_collision_fix
 * withdraws the old answer before it applies the new one, creating a helper glyph when it is
 * missing and deleting it only while nobody has drawn in it. fix_needs_drawing uses the same tests
 * to report helpers still to be drawn. The last functions cut a marked block out of the feature
 * text.
 */
#include "core/spacing/collision_fixes.h"

#include <algorithm>
#include <cmath>

#include "core/model/glyph_set.h"
#include "core/model/kerning.h"

namespace quillora {
namespace {

bool same_pair(const Fix& fix, std::string_view first, std::string_view second) {
  return fix.first == first && fix.second == second;
}

// Components do not count: a ligature from ligature_glyph holds only components and passes for
// undrawn until some layer gets a contour.
bool has_contour(const Glyph& glyph) {
  return std::any_of(glyph.layers.begin(), glyph.layers.end(),
                     [](const auto& entry) { return !entry.second.contours.empty(); });
}

// Whether the alternate is missing, its first glyph is, or it is still an untouched copy.
bool alternate_untouched(const Font& font, std::string_view first) {
  const Glyph* variant = glyph_by_name(font, short_variant_name(first));
  const Glyph* base = glyph_by_name(font, first);
  return !variant || !base || variant->layers == base->layers;
}

// Inserts the glyph right after the named one (at the end when it is missing).
void insert_after(Font& font, std::string_view after, Glyph glyph) {
  const auto at = glyph_index(font, after);
  const std::size_t position = at ? *at + 1 : font.glyphs.size();
  font.glyphs.insert(font.glyphs.begin() + static_cast<std::ptrdiff_t>(position), GlyphHandle(std::move(glyph)));
  // Every glyph after the insertion has moved by one, so lookups by name need a new index, and
  // positions taken before the call no longer hold.
  reindex_glyphs(font);
}

Glyph ligature_glyph(const Font& font, std::string_view first, std::string_view second) {
  Glyph ligature = new_glyph(ligature_name(first, second));
  const Glyph* a = glyph_by_name(font, first);
  const Glyph* b = glyph_by_name(font, second);
  // The ligature is then returned without layers.
  if (!a || !b) return ligature;
  for (const Master& m : font.masters) {
    const auto la = a->layers.find(m.id);
    const auto lb = b->layers.find(m.id);
    // A master gets a layer only when both glyphs have one for it.
    if (la == a->layers.end() || lb == b->layers.end()) continue;
    const double advance = la->second.width + pair_kerning(font, m.id, first, second);
    Layer layer;
    layer.width = std::round(advance + lb->second.width);
    // The second glyph keeps its kerned place. Widths 600 and 500 with a kerning of -40 put it and
    // the caret at x = 560, and the ligature is 1060 wide.
    const double x = std::round(advance);
    layer.components = {{.base = std::string(first)}, {.base = std::string(second), .xform = {1, 0, 0, 1, x, 0}}};
    layer.anchors.push_back({"caret_1", x, 0});
    ligature.layers[m.id] = std::move(layer);
  }
  return ligature;
}

}  // namespace

std::string ligature_name(std::string_view first, std::string_view second) {
  return std::string(first) + "_" + std::string(second);
}

std::string short_variant_name(std::string_view first) { return std::string(first) + ".short"; }

std::optional<FixKind> fix_for_pair(const std::vector<Fix>& fixes, std::string_view first, std::string_view second) {
  for (const Fix& fix : fixes)
    if (same_pair(fix, first, second)) return fix.kind;
  return std::nullopt;
}

void remove_pair_fixes(std::vector<Fix>& fixes, std::string_view first, std::string_view second) {
  std::erase_if(fixes, [&](const Fix& fix) { return same_pair(fix, first, second); });
}

// An empty answer withdraws the fix; the result tells whether anything changed. The names must not
// be views into font.fixes, whose entries are erased before the names are used again.
bool record_collision_fix(Font& font, std::string_view first, std::string_view second, std::optional<FixKind> answer) {
  const auto old = fix_for_pair(font.fixes, first, second);
  if (old == answer) return false;
  if (old) {
    remove_pair_fixes(font.fixes, first, second);
    if (*old == FixKind::Alternate) {
      // The pair's own fix is already gone, so this finds only other pairs with the same first
      // glyph, which all use the same alternate.
      const bool shared = std::any_of(font.fixes.begin(), font.fixes.end(), [&](const Fix& f) {
        return f.kind == FixKind::Alternate && f.first == first;
      });
      const std::string variant = short_variant_name(first);
      // alternate_untouched is also true when a glyph is missing, hence the two lookups before it:
      // an alternate whose first glyph is gone is kept.
      if (!shared && glyph_by_name(font, variant) && glyph_by_name(font, first) && alternate_untouched(font, first))
        delete_glyphs(font, {variant});
    } else {
      const std::string ligature = ligature_name(first, second);
      const Glyph* glyph = glyph_by_name(font, ligature);
      // A drawn ligature outlives its fix, and the lookup below finds it again if the pair is
      // later answered with a ligature.
      if (glyph && !has_contour(*glyph)) delete_glyphs(font, {ligature});
    }
  }
  if (answer == FixKind::Ligature) {
    if (!glyph_by_name(font, ligature_name(first, second)))
      insert_after(font, second, ligature_glyph(font, first, second));
    font.fixes.push_back({std::string(first), std::string(second), FixKind::Ligature});
  } else if (answer == FixKind::Alternate) {
    const Glyph* base = glyph_by_name(font, first);
    if (base && !glyph_by_name(font, short_variant_name(first))) {
      Glyph variant = new_glyph(short_variant_name(first));
      variant.layers = base->layers;
      insert_after(font, first, std::move(variant));
    }
    // Recorded even when the first glyph is missing and no alternate could be made;
    // fix_needs_drawing then returns true.
    font.fixes.push_back({std::string(first), std::string(second), FixKind::Alternate});
  }
  return true;
}

bool fix_needs_drawing(const Font& font, const Fix& fix) {
  if (fix.kind == FixKind::Alternate) return alternate_untouched(font, fix.first);
  const Glyph* ligature = glyph_by_name(font, ligature_name(fix.first, fix.second));
  return !ligature || !has_contour(*ligature);
}

std::string remove_marked_block(std::string_view text, std::string_view begin, std::string_view end) {
  const std::size_t b = text.find(begin);
  const std::size_t e = text.find(end);
  // Both markers are searched from the start of the text, so a missing one or an end marker ahead
  // of the begin marker leaves the text as it is.
  if (b == std::string_view::npos || e == std::string_view::npos || e < b) return std::string(text);
  std::size_t after = e + end.size();
  // The line break after the end marker goes with the block, so no blank line stays behind: with
  // markers < and >, "ab<x>\ncd" becomes "abcd".
  if (after < text.size() && text[after] == '\n') ++after;
  std::string out(text.substr(0, b));
  out.append(text.substr(after));
  return out;
}

// Works on a copy and leaves the font alone. The older markers take precedence: when their begin
// marker is present, a block in the current markers is not looked for.
std::string strip_collision_block(const Font& font) {
  if (font.features.find(kOlderCollisionsBegin) != std::string::npos)
    return remove_marked_block(font.features, kOlderCollisionsBegin, kOlderCollisionsEnd);
  return remove_marked_block(font.features, kCollisionsBegin, kCollisionsEnd);
}

}  // namespace quillora
