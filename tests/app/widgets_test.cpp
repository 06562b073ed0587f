#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/ui/rounded_fill.h"
#include "app/ui/widgets.h"
#include "imgui_fixture.h"

// Inside the widget kit's namespace its Rect and Rgba come before the
// model's, whatever a unity build put before this file.
namespace quillora::ui {

namespace {

class WidgetKit : public ImGuiTest {
 protected:
  const Palette palette = palette_for_theme(Theme::Dark);

  std::vector<RecordedWidget> of_role(WidgetRole role) const {
    std::vector<RecordedWidget> out;
    for (const auto& w : widget_record())
      if (w.role == role) out.push_back(w);
    return out;
  }

  // Presses and releases the left button at `at` over three frames; gives the
  // body's result of the releasing frame.
  void click(ImVec2 at, const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    for (bool down : {false, true, false}) {
      io.MouseDown[0] = down;
      frame(body);
    }
  }
};

}  // namespace

TEST_F(WidgetKit, ListRowGivesTheLabelTheRowWidthLessTheDetail) {
  struct Case {
    const char* label;
    const char* detail;
    float window_width;
    bool cut;
  };
  const Case cases[] = {
      {"A", "", 400, false},
      {"A", "U+0041", 400, false},
      {"Une étiquette bien trop longue pour tenir dans la rangée étroite", "", 200, true},
      {"Une étiquette bien trop longue pour tenir dans la rangée", "U+1F600 · 12 layers", 300, true},
      {"Étroite", "", 46, true},  // a 30-point row still gives the label 8 points
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Response row;
    frame([&] { row = list_row(palette, false, c.label, c.detail); }, ImVec2(c.window_width, 200));
    const float row_width = c.window_width - 16;  // the window's padding
    EXPECT_FLOAT_EQ(row.rect.width(), row_width);
    EXPECT_FLOAT_EQ(row.rect.height(), 26);
    const auto texts = of_role(WidgetRole::Text);
    ASSERT_EQ(texts.size(), *c.detail ? 2u : 1u);
    const RecordedWidget& label = texts.back();
    EXPECT_FLOAT_EQ(label.rect.min.x, row.rect.min.x + 10);
    const float right = *c.detail ? texts.front().rect.min.x - 12 : row.rect.max.x - 10;
    if (c.window_width > 100) {
      EXPECT_LE(label.rect.max.x, right + 0.01f);
    }
    if (*c.detail) {
      EXPECT_FLOAT_EQ(texts.front().rect.max.x, row.rect.max.x - 10);
    }
    EXPECT_EQ(label.label.ends_with("…"), c.cut);
    const RecordedWidget& button = widget_record()[row.record];
    EXPECT_EQ(button.role, WidgetRole::Button);
    EXPECT_EQ(button.label, *c.detail ? std::string(c.label) + " " + c.detail : std::string(c.label));
    EXPECT_EQ(button.selected, false);
    EXPECT_EQ(button.tooltip, c.cut ? c.label : "");
  }
}

TEST_F(WidgetKit, RecordHoldsRolesLabelsAndStates) {
  std::string name = "Plume";
  bool open = true;
  frame([&] {
    text_button(palette, "Appliquer");
    choice_button(palette, "Contours", true);
    accent_choice_button(palette, "Remplissage", false);
    selectable_button(true, "Gras");
    collapsible_header(palette, "Calques", open);
    labelled_text_field(palette, "Nom", name);
    muted_label(palette, "Aucun glyphe");
    describe_response(icon_button(IconKind::Close, palette.text), std::nullopt, "");
    rail_button(palette, IconKind::Pen, true, "Plume (P)", 30);
  });
  struct Expect {
    WidgetRole role;
    const char* label;
    std::optional<bool> selected;
  };
  const Expect expected[] = {
      {WidgetRole::Button, "Appliquer", {}},      {WidgetRole::CheckBox, "Contours", true},
      {WidgetRole::RadioButton, "Remplissage", false}, {WidgetRole::Button, "Gras", true},
      {WidgetRole::CollapsingHeader, "Calques", true}, {WidgetRole::Text, "Calques", {}},
      {WidgetRole::Label, "Nom", {}},             {WidgetRole::TextField, "Nom", {}},
      {WidgetRole::Label, "Aucun glyphe", {}},    {WidgetRole::Button, "", {}},
      {WidgetRole::Button, "Plume (P)", true},
  };
  const auto& rec = widget_record();
  ASSERT_EQ(rec.size(), std::size(expected));
  for (size_t i = 0; i < rec.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rec[i].role, expected[i].role);
    EXPECT_EQ(rec[i].label, expected[i].label);
    EXPECT_EQ(rec[i].selected, expected[i].selected);
    EXPECT_FALSE(rec[i].rect.empty());
  }
  EXPECT_FLOAT_EQ(rec[0].rect.height(), 22);
  EXPECT_EQ(rec[7].labelled_by, 6);
  EXPECT_EQ(rec[9].tooltip, "");          // an empty description adds no tooltip
  EXPECT_EQ(rec[10].tooltip, "Plume (P)");
  EXPECT_FLOAT_EQ(rec[10].rect.width(), 30);
  EXPECT_FLOAT_EQ(rec[9].rect.width(), 24);

  frame([] {});
  EXPECT_TRUE(widget_record().empty());
  EXPECT_EQ(last_widget_record().size(), std::size(expected));
}

TEST_F(WidgetKit, ClicksToggleHeadersAndSetValues) {
  bool open = false;
  bool result = false;
  click(ImVec2(100, 20), [&] { result = collapsible_header(palette, "Ancres", open); });
  EXPECT_TRUE(open);
  EXPECT_TRUE(result);
  EXPECT_EQ(widget_record()[0].selected, true);

  uint8_t choice = 0;
  Response r;
  click(ImVec2(20, 19), [&] { r = selectable_value(choice, uint8_t(2), "Deux"); });
  EXPECT_EQ(choice, 2);
  EXPECT_TRUE(r.clicked);
  EXPECT_TRUE(r.changed);
  click(ImVec2(20, 19), [&] { r = selectable_value(choice, uint8_t(2), "Deux"); });
  EXPECT_TRUE(r.clicked);
  EXPECT_FALSE(r.changed);  // already the value
}

// Under a wrapping width a long check box label wraps beside its box instead
// of running past the edge, and a click on its text ticks the box; a label
// that fits, or one with no wrapping asked, is laid out as before.
TEST_F(WidgetKit, LongCheckBoxLabelsWrapWhereTheWindowWrapsText) {
  const std::string label = "Joined letters (connected script): entry and exit anchors on the connection line";
  bool value = false;
  float text_right = 0, bottom = 0;
  Response r;
  const auto body = [&](float wrap) {
    return [&, wrap] {
      if (wrap >= 0) ImGui::PushTextWrapPos(wrap);
      r = check_box(palette, label, value);
      text_right = ImGui::GetItemRectMax().x;
      bottom = ImGui::GetItemRectMax().y;
      if (wrap >= 0) ImGui::PopTextWrapPos();
    };
  };
  frame(body(200));
  EXPECT_LE(text_right, 201);
  EXPECT_GT(bottom - r.rect.min.y, 1.5f * ImGui::GetTextLineHeight());  // two lines at least
  EXPECT_EQ(widget_centre(label, WidgetRole::CheckBox).x, r.rect.centre().x);  // scripts still find the box
  click(ImVec2(150, r.rect.centre().y), body(200));
  EXPECT_TRUE(value);
  EXPECT_TRUE(r.changed);
  frame(body(-1));  // no wrapping asked: one line, as before
  EXPECT_GT(text_right, 300);
}

TEST_F(WidgetKit, NoteParagraphLinesAreEvenlySpaced) {
  Response r;
  frame([&] {
    r = note_paragraph(palette,
                       "Les glyphes dessinés sur la planche rejoignent la fonte quand la planche est refermée, "
                       "avec leurs contours et leurs approches.");
  }, ImVec2(216, 400));
  const float lines = r.rect.height() / 17.5f;
  EXPECT_GE(lines, 2);
  EXPECT_FLOAT_EQ(lines, std::round(lines));
  EXPECT_LE(r.rect.width(), 200);
}

TEST_F(WidgetKit, FramedBoxClipsItsPainterAndSwatchesPaint) {
  Painter painter;
  Response box;
  frame([&] {
    std::tie(box, painter) = framed_box(palette, 120, 60);
    const int before = painter.list->VtxBuffer.Size;
    colour_swatch(painter, {{10, 10}, {30, 30}}, std::nullopt, palette);
    colour_swatch(painter, {{40, 10}, {60, 30}}, Rgba{255, 0, 0, 128}, palette);
    EXPECT_GT(painter.list->VtxBuffer.Size, before);
    toolbar_divider(palette);
  });
  EXPECT_FLOAT_EQ(box.rect.width(), 120);
  EXPECT_FLOAT_EQ(painter.clip.min.x, box.rect.min.x);
  EXPECT_FLOAT_EQ(painter.clip.max.y, box.rect.max.y);
  EXPECT_TRUE(widget_record().empty());  // boxes and dividers are not controls
}

TEST_F(WidgetKit, KeyboardFocusIsSensedAndShowsTheTooltip) {
  Response r;
  auto body = [&] { r = rail_button(palette, IconKind::Knife, false, "Couteau (K)", 30); };
  frame([&] {
    body();
    ImGui::SetFocusID(r.id, ImGui::GetCurrentWindow());  // as keyboard navigation does
  });
  EXPECT_FALSE(r.focused);
  frame(body);
  EXPECT_TRUE(r.focused);
  EXPECT_TRUE(r.gained_focus);
  EXPECT_FALSE(r.hovered);
  EXPECT_TRUE(widget_record()[r.record].focused);
  EXPECT_EQ(widget_record()[r.record].tooltip, "Couteau (K)");
  EXPECT_NE(ImGui::FindWindowByName("##Tooltip_00"), nullptr);  // shown without the pointer
  frame(body);
  EXPECT_TRUE(r.focused);
  EXPECT_FALSE(r.gained_focus);  // only in the frame it arrives
}

// A hint after a divider in a bar laid out in rows: it stays on the row where
// the rest of the row holds it on one line, starts a new row where only a
// whole row does, and wraps at the bar's right edge (not the window's, 200
// points further) where even a row is too narrow. The bar's height holds the
// hint's further lines.
TEST_F(WidgetKit, BarHintWrapsAtTheBarsRightEdgeAndTheBarHoldsItsLines) {
  const char* text = "Clic sur un point à coudre ou sur le tracé d’un contour fermé";
  const float wide = text_size(proportional(kBodyTextSize), text).x;
  struct Case {
    const char* name;
    float row;  // the bar's width from its left
    bool new_row, wrapped;
  };
  const Case cases[] = {
      {"the rest of the row holds it", wide + 120, false, false},
      {"a whole row holds it", wide + 20, true, false},
      {"no row holds it", wide / 2 + 10, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = std::string("hint-bar ") + c.name;
    Response title, hint;
    auto body = [&] {
      ImGui::SetCursorPos(ImVec2(10, 5));
      const BarRows rows(id.c_str(), 10 + c.row);
      ImGui::AlignTextToFramePadding();
      title = muted_label(palette, "Couture");
      ImGui::SameLine();
      toolbar_divider(palette);
      ImGui::SameLine();
      hint = bar_hint_label(palette, text);
    };
    for (int i = 0; i < 3; ++i) frame(body, ImVec2(c.row + 230, 300));
    EXPECT_EQ(hint.rect.min.y > title.rect.max.y, c.new_row);
    EXPECT_EQ(hint.rect.height() > title.rect.height() + 1, c.wrapped);
    EXPECT_LE(hint.rect.max.x, 10 + c.row + 0.5f);
    EXPECT_EQ(widget_record()[hint.record].label, text);
    // The bar's one-row foot, lowered by its extra height, reaches the hint's.
    EXPECT_GE(title.rect.max.y + BarRows::extra_height(id.c_str()), hint.rect.max.y - 0.5f);
    if (!c.new_row) EXPECT_EQ(BarRows::extra_height(id.c_str()), 0);
  }
}

TEST(RailButton, IconSideIsCapped) {
  EXPECT_EQ(rail_icon_rect({{0, 0}, {24, 24}}), (Rect{{4, 4}, {20, 20}}));          // 16 points
  EXPECT_EQ(rail_icon_rect({{10, 10}, {50, 50}}), (Rect{{21.5f, 21.5f}, {38.5f, 38.5f}}));  // the 17-point cap
}

TEST_F(WidgetKit, ElisionCutsAtCharacters) {
  const FontId body = proportional(kBodyTextSize);
  const float full = text_size(body, "éléphant").x;
  EXPECT_EQ(elide_to_width(body, "éléphant", full).text, "éléphant");
  auto cut = elide_to_width(body, "éléphant", full - 1);
  EXPECT_TRUE(cut.cut);
  EXPECT_TRUE(cut.text.ends_with("…"));
  EXPECT_LE(text_size(body, cut.text).x, full - 1);
  EXPECT_EQ(elide_to_width(body, "éléphant", 3).text, "…");
}

// The rows a long list leaves out of its items are recorded as list_row
// records them when it draws them out of sight, and those it shows without
// being items are painted as list_row paints them without the pointer on
// them: the same vertices, whether painted afresh or again from the frame
// before, and afresh once the selection moves; and recorded only while the
// record is to be full.
TEST_F(WidgetKit, ARowLeftOutOfTheItemsIsRecordedAndPaintedAsListRowDoes) {
  std::vector<ListRowTexts> rows;
  for (const auto& [label, detail] : std::vector<std::pair<const char*, const char*>>{
           {"Tous", "6 253"}, {"Capitales", "852"}, {"Signes diacritiques et lettres modificatives", "243"},
           {"Sans détail", ""}, {"Espaces", "18"}, {"Une étiquette bien trop longue pour tenir", ""}})
    rows.push_back(list_row_texts(label, detail));
  struct Frame {
    std::vector<RecordedWidget> record;
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
  };
  auto draw = [&](bool leave_out, std::size_t selected) {
    frame([&] {
      ImGui::BeginChild("list", ImVec2(220, 60));
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 0));
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const float width = ImGui::GetContentRegionAvail().x;
        const bool shown = ImGui::IsRectVisible(ImVec2(width, 26));
        if (!leave_out) list_row(palette, i == selected, rows[i]);
        else if (shown) painted_list_row(palette, i == selected, rows[i], width);
        else record_list_row(i == selected, rows[i], width);
      }
      ImGui::PopStyleVar();
      ImGui::Dummy(ImVec2(10, 10));
      ImGui::EndChild();
    });
    Frame f{widget_record(), {}, {}};
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      const ImDrawList* list = data->CmdLists[l];
      f.vertices.insert(f.vertices.end(), list->VtxBuffer.begin(), list->VtxBuffer.end());
      f.indices.insert(f.indices.end(), list->IdxBuffer.begin(), list->IdxBuffer.end());
    }
    return f;
  };
  auto same_vertices = [](const Frame& a, const Frame& b) {
    if (a.vertices.size() != b.vertices.size() || a.indices != b.indices) return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
      const ImDrawVert &u = a.vertices[i], &v = b.vertices[i];
      if (u.pos.x != v.pos.x || u.pos.y != v.pos.y || u.uv.x != v.uv.x || u.uv.y != v.uv.y || u.col != v.col)
        return false;
    }
    return true;
  };
  for (std::size_t selected : {std::size_t(1), std::size_t(4)}) {
    SCOPED_TRACE(selected);
    draw(false, selected);
    const Frame drawn = draw(false, selected);
    const Frame painted = draw(true, selected);  // afresh
    const Frame again = draw(true, selected);    // from the frame before
    EXPECT_TRUE(same_vertices(painted, drawn));
    EXPECT_TRUE(same_vertices(again, drawn));
    for (const Frame* recorded : {&painted, &again}) {
      ASSERT_EQ(recorded->record.size(), drawn.record.size());
      std::size_t out_of_view = 0;
      for (std::size_t i = 0; i < drawn.record.size(); ++i) {
        const RecordedWidget &r = recorded->record[i], &d = drawn.record[i];
        SCOPED_TRACE(d.label);
        EXPECT_EQ(r.role, d.role);
        EXPECT_EQ(r.label, d.label);
        EXPECT_EQ(r.selected, d.selected);
        EXPECT_EQ(r.enabled, d.enabled);
        EXPECT_EQ(r.clipped, d.clipped);
        EXPECT_EQ(r.tooltip, d.tooltip);
        EXPECT_EQ(r.rect.min.x, d.rect.min.x);
        EXPECT_EQ(r.rect.min.y, d.rect.min.y);
        EXPECT_EQ(r.rect.max.x, d.rect.max.x);
        EXPECT_EQ(r.rect.max.y, d.rect.max.y);
        out_of_view += d.clipped;
      }
      EXPECT_GE(out_of_view, 6u);  // the last rows, their texts included
    }
    // Where nothing reads the whole record, the rows left out of the items
    // leave no entries, and look and take their place as before.
    set_full_widget_record(false);
    const Frame unrecorded = draw(true, selected);
    const Frame unrecorded_again = draw(true, selected);
    set_full_widget_record(true);
    EXPECT_TRUE(same_vertices(unrecorded, drawn));
    EXPECT_TRUE(same_vertices(unrecorded_again, drawn));
    EXPECT_TRUE(unrecorded.record.empty());
    EXPECT_EQ(draw(true, selected).record.size(), drawn.record.size());
  }
}

// A label draws the lines, and takes the place, of the toolkit's own text
// wrapped at the window's edge.
TEST_F(WidgetKit, LabelsWrapAsTheToolkitsTextWraps) {
  const std::string texts[] = {
      "Aucun glyphe",
      "Aucun glyphe sélectionné\xC2\xA0: cliquez une case de la grille pour voir ses propriétés ici.",
      "Deux lignes\nla seconde après un saut de ligne, assez longue pour passer le bord",
      "Des blancs    au bord     de la ligne se perdent    là où elle se coupe en deux ou trois",
      "Anticonstitutionnellementanticonstitutionnellement",
      "",
  };
  const FontId font = proportional(kBodyTextSize);
  auto vertices = [&](const std::function<void()>& body, ImRect& item) {
    frame([&] {
      body();
      item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }, ImVec2(180, 400));
    std::vector<ImDrawVert> out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int n = 0; n < data->CmdListsCount; ++n)
      out.insert(out.end(), data->CmdLists[n]->VtxBuffer.begin(), data->CmdLists[n]->VtxBuffer.end());
    return out;
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ImRect theirs, ours;
    const auto expected = vertices([&] {
      ImGui::PushFont(interface_font(font));
      ImGui::PushStyleColor(ImGuiCol_Text, packed(palette.text_muted));
      ImGui::PushTextWrapPos(0.0f);
      ImGui::TextUnformatted(text.data(), text.data() + text.size());
      ImGui::PopTextWrapPos();
      ImGui::PopStyleColor();
      ImGui::PopFont();
    }, theirs);
    for (int twice = 0; twice < 2; ++twice) {  // laid out, then kept
      const auto drawn = vertices([&] { muted_label(palette, text); }, ours);
      EXPECT_EQ(ours.Min.x, theirs.Min.x);
      EXPECT_EQ(ours.Min.y, theirs.Min.y);
      EXPECT_EQ(ours.Max.x, theirs.Max.x);
      EXPECT_EQ(ours.Max.y, theirs.Max.y);
      ASSERT_EQ(drawn.size(), expected.size());
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].pos.x, expected[i].pos.x) << i;
        EXPECT_EQ(drawn[i].pos.y, expected[i].pos.y) << i;
        EXPECT_EQ(drawn[i].uv.x, expected[i].uv.x) << i;
        EXPECT_EQ(drawn[i].col, expected[i].col) << i;
      }
    }
  }
}

// The cheap rounded fill against the toolkit's own: both sampled at pixel
// centres, the coverage of each pixel must match within the soft edge, and no
// two of its triangles may cover one point (a translucent colour would show
// the overlap).
namespace {

class RoundedFill : public ImGuiTest {};

// Summed alpha (0…1 per triangle) of the list's triangles at each pixel
// centre of a w × h grid, nudged off the pixel centres so that no sample
// sits on a shared edge.
std::vector<double> sampled_alpha(const ImDrawList& list, int w, int h) {
  std::vector<double> out(std::size_t(w * h), 0);
  const ImVector<ImDrawIdx>& idx = list.IdxBuffer;
  const ImVector<ImDrawVert>& vtx = list.VtxBuffer;
  for (int t = 0; t + 2 < idx.Size; t += 3) {
    const ImDrawVert &a = vtx[idx[t]], &b = vtx[idx[t + 1]], &c = vtx[idx[t + 2]];
    const double area = (b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (c.pos.x - a.pos.x) * (b.pos.y - a.pos.y);
    if (area == 0) continue;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double px = x + 0.5013, py = y + 0.5029;
        const double wa = ((b.pos.x - px) * (c.pos.y - py) - (c.pos.x - px) * (b.pos.y - py)) / area;
        const double wb = ((c.pos.x - px) * (a.pos.y - py) - (a.pos.x - px) * (c.pos.y - py)) / area;
        const double wc = 1 - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        auto alpha = [](const ImDrawVert& v) { return double(v.col >> IM_COL32_A_SHIFT) / 255; };
        out[std::size_t(y * w + x)] += wa * alpha(a) + wb * alpha(b) + wc * alpha(c);
      }
  }
  return out;
}

TEST_F(RoundedFill, CoversWhatTheToolkitsFillCoversWithoutOverlaps) {
  struct Case {
    ImVec2 min, max;
    float rounding;
  };
  const Case cases[] = {
      {{4, 4}, {58, 22}, 3},          // a spacing cell
      {{3.5f, 2.25f}, {40.5f, 30}, 6},  // off the pixel grid
      {{2, 2}, {12, 40}, 9},          // radius clamped by the width
      {{5, 5}, {45, 25}, 0.4f},       // too small to round: a plain rectangle
  };
  constexpr int w = 64, h = 48;
  for (const Case& c : cases) {
    std::vector<double> ours, theirs;
    frame([&] {
      auto fresh_list = [] {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill;
        list.PushClipRectFullScreen();
        return list;
      };
      ImDrawList list = fresh_list();
      fill_rounded_rect(&list, Rect{{c.min.x, c.min.y}, {c.max.x, c.max.y}}, IM_COL32(200, 100, 50, 255), c.rounding);
      ours = sampled_alpha(list, w, h);
      ImDrawList reference = fresh_list();
      reference.AddRectFilled(c.min, c.max, IM_COL32(200, 100, 50, 255), c.rounding);
      theirs = sampled_alpha(reference, w, h);
    });
    double worst = 0, most = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      worst = std::max(worst, std::fabs(ours[i] - theirs[i]));
      most = std::max(most, ours[i]);
    }
    EXPECT_LT(worst, 0.3) << c.min.x << "," << c.min.y << " r " << c.rounding;
    EXPECT_LT(most, 1.001) << c.min.x << "," << c.min.y << " r " << c.rounding;
  }
}

TEST_F(RoundedFill, TransparentColourPaintsNothing) {
  int indices = -1;
  frame([&] {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int before = list->IdxBuffer.Size;
    fill_rounded_rect(list, Rect{{4, 4}, {58, 22}}, IM_COL32(200, 100, 50, 0), 3);
    indices = list->IdxBuffer.Size - before;
  });
  EXPECT_EQ(indices, 0);
}

}  // namespace

}  // namespace quillora::ui
