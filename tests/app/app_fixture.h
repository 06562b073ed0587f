#pragma once
// An application state built as the program builds it, on a bare ImGui
// context, with a window stand-in that answers message boxes as told.
#include <chrono>
#include <deque>
#include <thread>

#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "app/shell/settings.h"
#include "imgui_fixture.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora {

struct ScriptedContext : GuiContext {
  std::deque<std::optional<int>> answers;  // the buttons the user will choose
  std::vector<std::string> boxes;           // the titles shown
  bool closed = false, cancelled = false;
  int repaints = 0;  // frames asked for at once
  int raised = 0;    // times the window was brought to the front
  void raise_window() override { ++raised; }
  void request_repaint() override { ++repaints; }
  void request_repaint_after(double) override {}
  void request_screenshot() override {}
  void close_window() override { closed = true; }
  void cancel_close() override { cancelled = true; }
  std::optional<int> show_message_box(MessageLevel, const std::string& title, const std::string&,
                                      const std::vector<std::string>&) override {
    boxes.push_back(title);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  ~ScriptedContext() override { unregister_repaint_context(this); }
};

class AppFixture : public ImGuiTest {
 protected:
  void SetUp() override {
    ImGuiTest::SetUp();
    // A fresh configuration would start the daily update check: a helper
    // thread running curl against the network while the test goes on (and
    // changes the environment the helper's process is started from).
    Settings quiet = load_settings(false);
    quiet.update_check = false;
    save_settings(quiet);
    state = new_app_state({"quillora"}, ctx, false);
    state->lang = Lang::Fr;
  }
  AppState& s() { return *state; }

  // A font of `n` glyphs g0, g1, … each with one closed square in its master layer.
  static std::shared_ptr<Font> drawn_font(size_t n, const std::string& family = "Essai") {
    auto f = std::make_shared<Font>();
    f->info.family = family;
    for (size_t i = 0; i < n; ++i) {
      Glyph g = new_glyph("g" + std::to_string(i), uint32_t('a' + i));
      Layer layer;
      layer.width = 500;
      Contour c;
      c.closed = true;
      for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}}) c.nodes.push_back(Node{double(x), double(y)});
      layer.contours.push_back(c);
      g.layers[f->masters[0].id] = layer;
      f->glyphs.push_back(std::move(g));
    }
    reindex_glyphs(*f);
    return f;
  }

  // Polls the background jobs until none runs (or ten seconds pass).
  void settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((state->opening || state->computation) && std::chrono::steady_clock::now() < until) {
      poll_computation(*state);
      poll_opening(*state);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  ScriptedContext ctx;
  std::unique_ptr<AppState> state;
};

}  // namespace quillora
