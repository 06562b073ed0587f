#pragma once
// The Poster and Board views' dock bodies drawn headless on an application
// state, driven by pointer presses over the widgets they record.
#include <functional>
#include <string>

#include <imgui.h>

#include "app/board/board_items.h"
#include "app/ui/widget_record.h"
#include "posterview/poster_fixture.h"

namespace quillora {

class DockTabs : public PosterFixture {
 protected:
  void SetUp() override {
    PosterFixture::SetUp();
    s().lang = Lang::En;
  }
  void draw(const std::function<void()>& body) { frame(body, ImVec2(380, 800)); }
  // Draws once to find the widget, then presses and releases the button over it.
  void click(const std::string& label, const std::function<void()>& body, int button = 0, bool shift = false) {
    draw(body);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = control_centre(label);
    io.KeyShift = shift;
    draw(body);
    io.MouseDown[button] = true;
    draw(body);
    io.MouseDown[button] = false;
    draw(body);
    io.MousePos = ImVec2(-1, -1);
    io.KeyShift = false;
    // Long enough for the next press not to count as a double click.
    io.DeltaTime = 1.0f;
    draw(body);
    io.DeltaTime = 1.0f / 60;
  }
  // The centre of the first control (not a plain text) with the label.
  static ImVec2 control_centre(const std::string& label) {
    for (const auto& w : ui::widget_record())
      if (w.label == label && w.role != ui::WidgetRole::Label && w.role != ui::WidgetRole::Text)
        return ImVec2(w.rect.centre().x, w.rect.centre().y);
    ADD_FAILURE() << "no control " << label;
    return ImVec2(-100, -100);
  }
  Board& board() { return doc(s()).font->boards.edit()[doc(s()).board.board_index]; }
  const std::string& last_step() { return doc(s()).undo.back().label; }
  std::vector<std::string> button_labels() {
    std::vector<std::string> out;
    for (const auto& w : ui::widget_record())
      if (w.role == ui::WidgetRole::Button) out.push_back(w.label);
    return out;
  }
};

}  // namespace quillora
