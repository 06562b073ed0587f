// Small rows other panels draw: the age of an undo step and the hint that
// ends the canvas layers tab.
#include <fmt/format.h>

#include "app/ui/side_panel/sections.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"
#include "model/font.h"

namespace quillora {

std::string history_age_label(uint64_t s, Lang lang) {
  if (s <= 4) return lang == Lang::En ? "just now" : "à l\xE2\x80\x99instant";
  if (s < 60) return fmt::format("{}\xC2\xA0s", s);
  if (s < 3600) return fmt::format("{}\xC2\xA0min", s / 60);
  return fmt::format("{}\xC2\xA0h\xC2\xA0{:02}", s / 3600, (s % 3600) / 60);
}

std::string font_summary_text(const Font& font, std::string_view master_id, Lang lang) {
  const size_t n = font.glyphs.size(), m = font.masters.size();
  size_t e = 0;
  for (const GlyphHandle& g : font.glyphs) {
    const auto it = g->layers.find(master_id);
    if (it == g->layers.end() || (it->second.contours.empty() && it->second.components.empty())) ++e;
  }
  auto word = [lang](size_t count, const char* fr_one, const char* fr_many, const char* en_one, const char* en_many) {
    return ui::count_word(lang, count, fr_one, fr_many, en_one, en_many);
  };
  return fmt::format("{}\xC2\xA0{} \xC2\xB7 {}\xC2\xA0{} \xC2\xB7 {}\xC2\xA0{} \xC2\xB7 UPM\xC2\xA0{}", n,
                     word(n, "glyphe", "glyphes", "glyph", "glyphs"), e, word(e, "vide", "vides", "empty", "empty"), m,
                     word(m, "master", "masters", "master", "masters"), font.info.upm);
}

namespace ui {

void canvas_layers_hint(const Palette& p, Lang lang) {
  note_paragraph(p, tr(lang,
                       "L\xE2\x80\x99\xC5\x93il masque ou montre chaque couche du canevas\xC2\xA0; le dessin reste "
                       "toujours modifiable.",
                       "The eye hides or shows each canvas layer; the drawing always stays editable."));
}

}  // namespace ui
}  // namespace quillora
