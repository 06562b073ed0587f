#pragma once
// The fonts and states that bench_frames and the headless benchmarks of the
// same views share, made once per program.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/filters.h"
#include "app/scripts/console.h"
#include "app/shell/app_state.h"
#include "app/ui/menu_bodies.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/outline/handles.h"
#include "../tests/installed_font.h"

namespace quillora::bench {

inline std::size_t layer_node_count(const Layer& l) {
  std::size_t n = 0;
  for (const Contour& c : l.contours) n += c.nodes.size();
  return n;
}

inline const Font* dejavu_sans() {
  static const std::optional<Font> font = test::installed_font(test::kDejaVuSansPath);
  return font ? &*font : nullptr;
}

// DejaVu Sans a–z A–Z.
inline const Font* dejavu_letters() {
  static const std::optional<Font> font = []() -> std::optional<Font> {
    if (!dejavu_sans()) return std::nullopt;
    return test::latin_letters(*dejavu_sans());
  }();
  return font ? &*font : nullptr;
}

// DejaVu Sans's "at" alone, every segment split in halves until the layer
// holds about 1 500 nodes.
inline const Font* filter_bench_font() {
  static const std::optional<Font> font = []() -> std::optional<Font> {
    if (!dejavu_sans()) return std::nullopt;
    Font f = *dejavu_sans();
    std::vector<std::string> others;
    for (const GlyphHandle& g : f.glyphs)
      if (g->name != "at") others.push_back(g->name);
    delete_glyphs(f, others);
    reindex_glyphs(f);
    if (f.glyphs.empty()) return std::nullopt;
    Layer& l = edit_glyph(f, 0).layers.begin()->second;
    for (std::size_t before = 0; layer_node_count(l) < 1500 && layer_node_count(l) != before;) {
      before = layer_node_count(l);
      for (Contour& c : l.contours)
        for (std::size_t seg = c.nodes.size(); seg-- > 0;) (void)split_segment(c, seg, 0.5);
    }
    return f;
  }();
  return font ? &*font : nullptr;
}

// The Preview view on DejaVu Sans set with every test sentence, in text mode
// or as the specimen sheet.
inline void prepare_preview_state(AppState& s, bool sheet) {
  make_active_document(s, std::make_shared<Font>(*dejavu_sans()), std::nullopt);
  doc(s).view = View::Preview;
  s.show_welcome = false;
  s.preview_text_override = ui::all_test_sentences(s.lang);
  s.preview_options.specimen_sheet = sheet;
}

}  // namespace quillora::bench
