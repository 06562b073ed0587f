#pragma once
// The Edit view scene of the whole-frame benchmarks that compare with
// BM_EditFrame: a 3 000-glyph font in 3 masters, a 30-glyph text line, every
// node of the first glyph selected and Shift+Right held, so that the
// selection moves every frame.
#include <imgui.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "window_bench.h"

#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora::bench {

// Glyphs g0 … g<glyphs − 1> at U+E000 …, each a rounded box with a counter
// in every master (m01, m02, …).
inline std::shared_ptr<Font> edit_bench_font(int masters = 3, int glyphs = 3000) {
  auto font = std::make_shared<Font>();
  font->masters.resize(std::size_t(masters));
  for (int m = 1; m < masters; ++m) font->masters[std::size_t(m)].id = "m0" + std::to_string(m + 1);
  for (int i = 0; i < glyphs; ++i) {
    Glyph g = new_glyph("g" + std::to_string(i), 0xE000 + uint32_t(i));
    for (const auto& m : font->masters) {
      Layer l;
      l.width = 560;
      const double w = 40 + (i % 7) * 10;
      l.contours = {rounded_box(40, 0, 520, 700, 120), rounded_box(40 + w, w, 520 - w, 700 - w, 80)};
      std::reverse(l.contours[1].nodes.begin(), l.contours[1].nodes.end());
      g.layers[m.id] = std::move(l);
    }
    font->glyphs.push_back(std::move(g));
  }
  reindex_glyphs(*font);
  return font;
}

// The document, the Edit view on the 30-glyph line and the first glyph's
// nodes selected.
inline void prepare_edit_keys_scene(AppState& s) {
  make_active_document(s, edit_bench_font(), std::nullopt);
  doc(s).view = View::Edit;
  s.show_welcome = false;
  std::vector<std::string> line;
  for (int i = 0; i < 30; ++i) line.push_back("g" + std::to_string(i));
  open_glyph_tab(doc(s).editor, line);
  const Layer& l = doc(s).font->glyphs[0]->layers.at(doc(s).current_master);
  for (std::size_t c = 0; c < l.contours.size(); ++c)
    for (std::size_t n = 0; n < l.contours[c].nodes.size(); ++n) doc(s).editor.node_selection.insert({c, n});
}

// Shift+Right held from frame 2 on, repeating every frame.
inline void edit_keys_input(int frame, RawInput& in) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyRepeatDelay = 0;
  io.KeyRepeatRate = 0.001f;
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = 79;  // Right
  e.pressed = frame >= 2;
  in.events.push_back(e);
  in.modifiers = Modifiers{false, false, true, false, false};
}

}  // namespace quillora::bench
