#pragma once
// The glyph inspector driven headless: a font of squares, frames of the dock
// with a pointer and typed characters, and the widgets each frame recorded.
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app_fixture.h"
#include "app/shell/documents.h"
#include "app/ui/dock/dock_frame.h"
#include "app/ui/side_panel/side_panel.h"

namespace quillora {

inline Layer square_layer(double left, double right, double width) {
  Layer layer;
  layer.width = width;
  Contour c;
  c.closed = true;
  for (auto [x, y] : {std::pair{left, 0.0}, {right, 0.0}, {right, 100.0}, {left, 100.0}}) c.nodes.push_back(Node{x, y});
  layer.contours.push_back(c);
  return layer;
}

class SidePanel : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    s().lang = Lang::En;
  }

  // A font of the named glyphs, each a square from 50 to 150 in a 300 advance.
  void use_font(const std::vector<std::string>& names, const std::vector<std::string>& line, View view = View::Edit) {
    auto f = std::make_shared<Font>();
    for (const auto& n : names) {
      Glyph g = new_glyph(n);
      g.layers[f->masters[0].id] = square_layer(50, 150, 300);
      f->glyphs.push_back(std::move(g));
    }
    reindex_glyphs(*f);
    use(f, line, view);
  }
  void use(std::shared_ptr<Font> f, const std::vector<std::string>& line, View view = View::Edit) {
    make_active_document(s(), std::move(f), std::nullopt);
    doc(s()).view = view;
    open_glyph_tab(doc(s()).editor, line);
    s().show_welcome = false;
  }
  Font& font() { return *doc(s()).font; }
  const Layer& layer_of(const std::string& glyph) { return glyph_by_name(font(), glyph)->layers.at(font().masters[0].id); }

  // One frame of the dock's chosen tab. The column is tall enough that the
  // upper dock keeps 860 points or more above the Edit view's lower dock.
  void panel() {
    frame([&] { ui::dock_column(s()); }, ImVec2(284, 1600));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) panel();
  }
  // The centre of the recorded widget with that label and role.
  ImVec2 at(const std::string& label, ui::WidgetRole role = ui::WidgetRole::TextField, int nth = 0) {
    for (const auto& w : ui::widget_record())
      if (w.label == label && w.role == role && nth-- == 0) return ImVec2(w.rect.centre().x, w.rect.centre().y);
    ADD_FAILURE() << "no widget " << label;
    return ImVec2(-100, -100);
  }
  bool drawn(const std::string& label) {
    for (const auto& w : ui::widget_record())
      if (w.label == label) return true;
    return false;
  }
  void press(ImVec2 p, bool down) {
    ImGui::GetIO().MousePos = p;
    ImGui::GetIO().MouseDown[0] = down;
    panel();
  }
  void click(ImVec2 p) {
    press(p, true);
    press(p, false);
  }
  // Double-clicks a number field into typing and types the text.
  void type_into_number(const std::string& label, const std::string& text) {
    panel();
    const ImVec2 p = at(label);
    click(p);
    click(p);
    type(text);
  }
  void type(const std::string& text) {
    for (char c : text) {
      ImGui::GetIO().AddInputCharacter(uint8_t(c));
      panel();
    }
  }
  // Clicks an empty spot of the panel: the field with the focus lets it go.
  void click_away() {
    click(ImVec2(270, 850));
    panel();
  }
  // Drags the field `dx` points to the right over `steps` frames.
  void drag(const std::string& label, float dx, int steps) {
    panel();
    ImVec2 p = at(label);
    press(p, true);
    for (int i = 0; i < steps; ++i) {
      p.x += dx / float(steps);
      press(p, true);
    }
    press(p, false);
    panel();
  }
};

}  // namespace quillora
