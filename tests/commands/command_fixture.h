#pragma once
// Application states for the edit commands: small fonts built in place, the
// Edit or Font view set up, and the checks every command shares (undo and
// redo give back the project texts; an unchanged run leaves no trace).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_fixture.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/ui/command_menus.h"
#include "app/ui/menus.h"
#include "core/project/project_file.h"

namespace quillora {

inline Contour closed_contour(std::vector<std::pair<double, double>> points) {
  Contour c;
  c.closed = true;
  for (auto [x, y] : points) c.nodes.push_back(Node{x, y});
  return c;
}

inline Contour box_contour(double x0, double y0, double x1, double y1) {
  return closed_contour({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// An open stroke of straight segments.
inline Contour open_stroke(std::vector<std::pair<double, double>> points) {
  Contour c = closed_contour(std::move(points));
  c.closed = false;
  c.nodes.front().kind = NodeKind::Move;
  return c;
}

class CommandTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    fresh_font();
  }

  // Starts a new font for the next open().
  void fresh_font() {
    font_ = std::make_shared<Font>();
    font_->info.family = "Essai";
  }

  // Adds a glyph with this layer under the first master; returns its index.
  std::size_t add(const std::string& name, Layer layer) {
    Glyph g = new_glyph(name);
    g.layers[font_->masters[0].id] = std::move(layer);
    font_->glyphs.push_back(std::move(g));
    reindex_glyphs(*font_);
    // Everything the application derives from the font is renewed on a new
    // edit generation, as after any change made through the commands.
    s().edit_generation += 1;
    return font_->glyphs.size() - 1;
  }
  static Layer layer_of(std::vector<Contour> contours, double width = 500) {
    Layer l;
    l.width = width;
    l.contours = std::move(contours);
    return l;
  }

  // Makes the built font the active document, shown in `view`.
  void open(View view = View::Edit, const std::string& glyph = {}) {
    install_document(s(), font_, std::nullopt);
    doc(s()).view = view;
    if (!glyph.empty()) open_glyph_tab(doc(s()).editor, {glyph});
  }
  void select(std::initializer_list<NodeRef> nodes) { doc(s()).editor.node_selection = nodes; }

  const Layer& layer(const std::string& glyph) {
    return doc(s()).font->glyphs[*glyph_index(*doc(s()).font, glyph)]->layers.at(doc(s()).current_master);
  }
  std::string json() { return project_to_json(*doc(s()).font).value(); }

  // Runs the command and checks that it changed the font by one step that undo
  // and redo take back and forth; `right_after` looks at the state the
  // command left, before the undo.
  void expect_one_undoable_step(const std::function<void()>& command,
                                const std::function<void()>& right_after = {}) {
    const std::string before = json();
    const std::size_t steps = doc(s()).undo.size();
    command();
    if (right_after) right_after();
    const std::string after = json();
    ASSERT_NE(before, after);
    ASSERT_EQ(doc(s()).undo.size(), steps + 1);
    EXPECT_TRUE(doc(s()).modified);
    undo_command(s());
    EXPECT_EQ(json(), before);
    redo_command(s());
    EXPECT_EQ(json(), after);
  }

  // Runs the command on a document with a step waiting on the redo list and
  // checks that both lists, the modified flag and the font stay as they were.
  void expect_no_trace(const std::function<void()>& command) {
    doc(s()).redo.assign(1, HistoryEntry{WholeFontChange{std::make_shared<Font>(*doc(s()).font)}, "rétablir", {}});
    doc(s()).modified = false;
    const std::string before = json();
    const std::size_t undo_steps = doc(s()).undo.size();
    const uint64_t generation = s().edit_generation;
    command();
    EXPECT_EQ(json(), before);
    EXPECT_EQ(doc(s()).undo.size(), undo_steps);
    EXPECT_EQ(doc(s()).redo.size(), 1u);
    EXPECT_FALSE(doc(s()).modified);
    EXPECT_EQ(s().edit_generation, generation);
  }

  void english() { s().lang = Lang::En; }

  std::shared_ptr<Font> font_;
};

// The labels and shortcuts a submenu body lists.
inline std::vector<ui::MenuEntry> collect_entries(AppState& s, void (*body)(AppState&, ui::MenuCtx&)) {
  ui::MenuCtx ctx;
  ctx.mode = ui::MenuMode::Collect;
  body(s, ctx);
  return ctx.entries;
}

// Fires one entry of a submenu body as the menu search does; whether it fired.
inline bool invoke_entry(AppState& s, void (*body)(AppState&, ui::MenuCtx&), const std::string& label) {
  ui::MenuCtx ctx;
  ctx.mode = ui::MenuMode::Invoke;
  ctx.target = ui::MenuTarget{{}, label};
  body(s, ctx);
  return ctx.done;
}

inline const std::string kNbsp = "\xC2\xA0";

}  // namespace quillora
