// The Preview's text field, drawn on bare ImGui contexts.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app_fixture.h"
#include "app/ui/preview/preview_tabs.h"

namespace quillora {
namespace {

class PreviewTextField : public AppFixture {
 protected:
  void draw(AppState& state) { frame([&] { ui::preview_text_tab(state, state.palette); }); }
};

// The field wraps a long text with breaks of its own, which the text never
// gets. A second window drawing its own field between two frames of an edit
// in the first leaves that edit's breaks alone: the typed text gains no
// line break where the first field wrapped it.
TEST_F(PreviewTextField, AnEditKeepsItsWrappingWhileAnotherWindowDrawsItsField) {
  std::string sample;
  for (int i = 0; i < 12; ++i) sample += "Hamburgefonstiv ";
  s().settings.sample = sample;
  std::unique_ptr<AppState> second = new_app_state({"quillora"}, ctx, false);
  second->settings.sample = "Sphinx";
  ImGuiContext* other = ImGui::CreateContext(ImGui::GetIO().Fonts);
  ImGui::SetCurrentContext(other);
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().DisplaySize = ImVec2(1360, 860);
  ImGui::GetIO().DeltaTime = 1.0f / 60;
  ImGui::SetCurrentContext(context_);

  draw(s());
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = widget_centre("Texte de l’aperçu");
  io.MouseDown[0] = true;
  draw(s());
  io.MouseDown[0] = false;
  draw(s());
  io.AddInputCharacter('X');
  draw(s());
  ImGui::SetCurrentContext(other);
  draw(*second);
  ImGui::SetCurrentContext(context_);
  io.AddInputCharacter('Y');
  draw(s());
  ImGui::DestroyContext(other);

  std::string typed = s().settings.sample;
  EXPECT_EQ(typed.find('\n'), std::string::npos) << typed;
  std::erase_if(typed, [](char c) { return c == 'X' || c == 'Y'; });
  EXPECT_EQ(typed, sample);
  EXPECT_NE(s().settings.sample, sample);
  EXPECT_EQ(second->settings.sample, "Sphinx");
}

}  // namespace
}  // namespace quillora
