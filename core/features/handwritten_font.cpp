/*
 * Turns a set of handwriting settings into a finished font, filling in the master first, then the
 * glyphs and what is drawn or attached on them, and the feature code last because it is made from
 * the glyph names.
 */
#include "core/features/handwritten_font.h"

#include "core/features/feature_assembly.h"
#include "core/glyphdata/charsets.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"

namespace quillora {

Font build_handwritten_font(const HandwrittenSettings& h) {
  Font font = new_font();
  font.info.family = h.family;
  Master& m = font.masters.front();
  m.ascender = h.ascender;
  m.descender = h.descender;
  m.x_height = h.x_height;
  m.cap_height = h.cap_height;
  m.italic_angle = h.italic_angle;
  Guide line;
  line.x = 0;
  line.y = h.connection_height;
  line.angle = 0;
  m.guides.push_back(line);
  const std::string master = m.id;
  const auto chars = charset_chars(h.charset);
  add_glyphs_for_code_points(font, chars);
  if (h.brush)
    for (size_t i = 0; i < font.glyphs.size(); ++i)
      for (auto& [key, layer] : edit_glyph(font, i).layers) layer.ink = *h.brush;
  if (h.joined) place_connection_anchors(font, master, h.connection_height);
  if (h.initial_final) make_initial_final_forms(font, {"init", "fina"});
  reindex_glyphs(font);
  // Set before assembling, which writes the automatic block only when this flag is on.
  font.auto_features = true;
  assemble_feature_code(font);
  return font;
}

}  // namespace quillora
