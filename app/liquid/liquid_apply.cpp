/*
 * Writes the outline melted from liquid strokes into the layers of the current master, for one
 * glyph or for the whole font. Both paths record an undo step before the write, then mark what was
 * edited, touch the state and set the status text. The single-glyph path goes on to compare the
 * new layer with the other masters and may replace its success message with a warning.
 */
#include "app/liquid/liquid_apply.h"

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/common/text.h"
#include "core/interpolation/compatibility.h"
#include "core/model/font.h"
#include "core/stroke/liquid.h"

namespace quillora {

void apply_liquid_to_glyph(AppState& s, std::size_t g) {
  if (!doc(s).font || g >= doc(s).font->glyphs.size()) return;
  const std::string master = doc(s).current_master;
  // A layer step covers an existing layer; a layer the outline is about to
  // create could not be taken back by one, so that case takes a font step.
  const std::string label(tr(s.lang, "Appliquer le liquide", "Apply liquid"));
  if (doc(s).font->glyphs[g]->layers.count(master)) push_layer_undo(s, g, master, label);
  else record_font_undo_labelled(s, label);
  if (!write_liquid_outline(*doc(s).font, g, master)) return;
  mark_glyph_edited(s, g);
  touch(s);
  const Glyph& glyph = *doc(s).font->glyphs[g];
  // This message stands unless the comparison below finds a mismatch and overwrites it.
  s.status_text = glyph.name + tr(s.lang, " : ", ": ") +
                  (tr(s.lang, "silhouette liquide posée dans le calque", "liquid outline written to the layer"));
  // Looked up after the write, since the write may have just created this layer.
  auto own = glyph.layers.find(master);
  if (own == glyph.layers.end()) return;
  for (const Master& m : doc(s).font->masters) {
    if (m.id == master) continue;
    auto other = glyph.layers.find(m.id);
    // A master with no layer or no contours for this glyph has nothing to compare and raises no
    // warning. With A current, B empty, and C and D both mismatched, the message names C and the
    // search ends there.
    if (other == glyph.layers.end() || other->second.contours.empty()) continue;
    if (auto why = compare_layers(own->second, other->second, s.lang)) {
      s.status_text = fmt::format(fmt::runtime(tr(s.lang, "{} : {} {} ({})", "{}: {} {} ({})")), glyph.name,
                                  tr(s.lang, "silhouette posée, mais non interpolable avec le master",
                                     "outline written, but not interpolable with master"),
                                  m.name, *why);
      return;
    }
  }
}

void apply_liquid_to_all(AppState& s) {
  if (!doc(s).font) return;
  const std::string master = doc(s).current_master;
  record_font_undo_labelled(s, std::string(tr(s.lang, "Appliquer le liquide à tous", "Apply liquid to all")));
  const std::size_t n = write_liquid_glyphs(*doc(s).font, master);
  mark_font_edited(s);
  touch(s);
  // The braces with a bar hold the singular and plural wording, picked by the count: 1 gives "1
  // liquid glyph written to the master".
  s.status_text = counted_format(tr(s.lang, "{} {glyphe liquide posé|glyphes liquides posés} dans le master",
                                    "{} liquid {glyph|glyphs} written to the master"),
                                 s.lang, n);
}

}  // namespace quillora
