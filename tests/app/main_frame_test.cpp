#include <gtest/gtest.h>
#include <imgui.h>

#include "app/board/board_drawing.h"
#include "app/shell/app_state.h"
#include "app/shell/last_action.h"
#include "app/shell/documents.h"
#include "app/shell/touch.h"
#include "app/shell/font_facts.h"
#include "app/edit/canvas_frame.h"
#include "app/ui/canvas/edit_canvas.h"
#include "app/ui/lab/lab_widgets.h"
#include "app/ui/main_frame.h"
#include "app/ui/menus.h"
#include "app/ui/status_line.h"
#include "app/ui/widgets.h"
#include "core/model/font.h"
#include "app_fixture.h"
#include "imgui_fixture.h"
#include "core/interpolation/compatibility.h"

using namespace quillora;
using namespace quillora::ui;

namespace {

using NullContext = ScriptedContext;

class MainFrameTest : public ImGuiTest {
 protected:
  void SetUp() override {
    ImGuiTest::SetUp();
    state = new_app_state({"quillora"}, ctx, false);
    state->lang = Lang::Fr;
  }
  // One frame of the main window at the given size.
  void frame_at(float w, float h = 860) {
    ImGui::GetIO().DisplaySize = ImVec2(w, h);
    RawInput in;
    input_hook(*state, ctx, in);
    ImGui::NewFrame();
    frame_update(*state, ctx);
    ImGui::Render();
  }
  std::vector<const RecordedWidget*> find(std::string_view label) {
    std::vector<const RecordedWidget*> out;
    for (const auto& w : widget_record())
      if (w.label == label) out.push_back(&w);
    return out;
  }
  NullContext ctx;
  std::unique_ptr<AppState> state;
};

}  // namespace

TEST(DocumentLabels, SplitAtSeparatorDropsTheSharedLeadingWords) {
  struct Case {
    const char* label;
    std::vector<std::string> all;
    const char* expected;
  };
  const Case cases[] = {
      {"Garamond Pro Bold", {"Garamond Pro Bold", "Garamond Pro Italic"}, "Bold"},
      {"Garamond Pro Bold", {"Garamond Pro Bold", "Garamond Pro Bold Italic"}, "Bold"},
      {"Garamond Pro Bold", {"Garamond Pro Bold", "Garamond"}, "Garamond Pro Bold"},      // an other of one word
      {"Garamond", {"Garamond", "Garamond Pro"}, "Garamond"},                            // one word left
      {"Garamond Pro Bold", {"Garamond Pro Bold", "Futura Bold"}, "Garamond Pro Bold"},  // no other
      {"Garamond Pro Bold", {"Garamond Pro Bold", "Garamond Pro Bold"}, "Garamond Pro Bold"},  // identical
      {"A B C", {"A B C", "A B D", "A X"}, "B C"},  // every other must share the words
  };
  for (const auto& c : cases) EXPECT_EQ(split_at_separator(c.label, c.all), c.expected) << c.label;
}

TEST(ViewTabs, NarrowRowsGoCompactThenFoldButKeepThree) {
  const std::vector<float> widths(8, 60), compact(8, 50);
  struct Case {
    float available;
    size_t documents;
    bool compact;
    size_t visible;
  };
  const Case cases[] = {
      {2000, 1, false, 8},  // room for all
      {600, 1, true, 8},    // 8 × 50 + 14 + 10 = 424 with 112 for one document tab
      {400, 1, true, 4},    // 30 + 52 × 4 = 238 leaves 112
      {300, 1, true, 3},    // folded down to three
      {100, 1, true, 3},    // never fewer than three
  };
  for (const auto& c : cases) {
    const ViewTabPlan plan = plan_view_tabs(widths, compact, c.documents, c.available, 20);
    EXPECT_EQ(plan.compact, c.compact) << c.available;
    EXPECT_EQ(plan.visible, c.visible) << c.available;
  }
  EXPECT_EQ(view_tab_items(false).size(), 7u);
  EXPECT_EQ(view_tab_items(true).size(), 8u);
}

TEST_F(MainFrameTest, TabsOfTheTopBarSwitchTheViewAndFoldIntoMore) {
  state->show_welcome = false;  // its "Labo" link would be found too
  frame_at(1360);
  // "Édition" is also the Edit menu's title.
  for (const char* tab : {"Fonte", "Aperçu", "Affiche", "Planche", "Collisions", "Labo"})
    EXPECT_EQ(find(tab).size(), 1u) << tab;
  EXPECT_EQ(find("Édition").size(), 2u);
  EXPECT_TRUE(find("Croisement").empty());  // no crossing sources
  ASSERT_EQ(find("Sans titre").size(), 2u);  // the tab and its painted label
  EXPECT_EQ(find("Sans titre")[0]->selected, std::optional<bool>(true));
  EXPECT_TRUE(find("…").empty());

  // A narrow top bar keeps three view tabs and folds the rest into "…".
  doc(*state).view = View::Lab;
  ImGui::GetIO().DisplaySize = ImVec2(560, 860);
  frame_at(560);
  for (const char* tab : {"Fonte", "Aperçu"}) EXPECT_EQ(find(tab).size(), 1u) << tab;
  EXPECT_EQ(find("Édition").size(), 2u);
  EXPECT_TRUE(find("Labo").empty());
  ASSERT_EQ(find("…").size(), 1u);
  EXPECT_EQ(find("…")[0]->selected, std::optional<bool>(true));  // the current view is folded
  EXPECT_NE(find("…")[0]->tooltip.find("Autres vues\xC2\xA0: Affiche, Planche, Collisions, Labo"), std::string::npos)
      << find("…")[0]->tooltip;
}

TEST_F(MainFrameTest, DocumentTabsNameTheirFontsAndNewAddsOne) {
  new_document(*state);  // on a fresh start the untitled font is the new document
  EXPECT_EQ(state->documents.size(), 1u);
  EXPECT_FALSE(state->show_welcome);
  new_document(*state);
  ASSERT_EQ(state->documents.size(), 2u);
  EXPECT_EQ(state->active, 1u);
  // Equal families and equal master names: the family alone.
  EXPECT_EQ(document_entries(*state),
            (std::vector<DocumentEntry>{{"Sans titre", false}, {"Sans titre", false}}));
  doc(*state).modified = true;
  switch_document(*state, 0);
  EXPECT_EQ(state->active, 0u);
  EXPECT_EQ(document_entries(*state)[1], (DocumentEntry{"Sans titre", true}));
  switch_document(*state, 1);
  close_document(*state);  // unsaved changes: it stays open
  EXPECT_EQ(state->documents.size(), 2u);
  doc(*state).modified = false;
  close_document(*state);
  EXPECT_EQ(state->documents.size(), 1u);
  close_document(*state);  // the last one gives a fresh untitled font
  EXPECT_EQ(state->documents.size(), 1u);
  EXPECT_TRUE(state->show_welcome);
}

// A tab reads as its font's family, a project's as a source's; tabs that
// would read the same add their master, then their file's name, then that
// name in its folder.
TEST_F(MainFrameTest, DocumentTabsReadAsTheirFamilyAndTellTwoAlikeApart) {
  struct Open {
    const char* family;
    const char* master;
    std::optional<std::filesystem::path> path, read_from;
  };
  struct Case {
    std::vector<Open> open;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // A project alone: its family, not "cross.quillora".
      {{{"Crossing Sans", "Regular", "/f/cross.quillora", std::nullopt}}, {"Crossing Sans"}},
      // A source and its saved copy.
      {{{"Signika", "Regular", std::nullopt, "/f/Signika.glyphs"},
        {"Signika", "Regular", std::nullopt, "/f/Signika-copy.glyphs"}},
       {"Signika \xC2\xB7 Signika.glyphs", "Signika \xC2\xB7 Signika-copy.glyphs"}},
      // A project and the source it was saved from; another family stays alone.
      {{{"Signika", "Regular", "/f/Signika.quillora", "/f/Signika.glyphs"},
        {"Signika", "Regular", std::nullopt, "/f/Signika.glyphs"},
        {"Lexend", "Regular", std::nullopt, "/f/Lexend.glyphs"}},
       {"Signika \xC2\xB7 Signika.quillora", "Signika \xC2\xB7 Signika.glyphs", "Lexend"}},
      // Masters tell them apart first; files of one name, by their folders.
      {{{"Signika", "Bold", std::nullopt, "/a/Signika.ufo"}, {"Signika", "Light", std::nullopt, "/a/Light.ufo"}},
       {"Signika Bold", "Signika Light"}},
      {{{"Signika", "Regular", std::nullopt, "/a/Signika.ufo"}, {"Signika", "Regular", std::nullopt, "/b/Signika.ufo"}},
       {"Signika \xC2\xB7 a/Signika.ufo", "Signika \xC2\xB7 b/Signika.ufo"}},
  };
  for (const Case& c : cases) {
    state->documents.clear();
    for (const Open& o : c.open) {
      auto font = std::make_shared<Font>();
      font->info.family = o.family;
      font->masters = {Master{}};
      font->masters[0].name = o.master;
      Document d;
      d.font = font;
      d.path = o.path;
      d.read_from = o.read_from;
      state->documents.push_back(std::move(d));
    }
    state->active = 0;
    std::vector<std::string> labels;
    for (const DocumentEntry& e : document_entries(*state)) labels.push_back(e.label);
    EXPECT_EQ(labels, c.expected);
  }
}

TEST_F(MainFrameTest, MenusListFireAndRecordTheirEntries) {
  MenuCtx collect;
  collect.mode = MenuMode::Collect;
  frame([&] { menu_bar(*state, collect); });
  // The whole lists are checked by the menus tests; here the shell's own entries.
  const std::vector<MenuEntry> expected = {
      {{"Fichier"}, "Nouvelle fonte", "Ctrl+N"},
      {{"Fichier"}, "Enregistrer sous…", "Ctrl+Shift+S"},
      {{"Édition"}, "Rétablir", "Ctrl+Shift+Z"},
      {{"Affichage"}, "Comparer avec…", ""},
      {{"Aide"}, "Écran d’accueil", ""},
  };
  for (const MenuEntry& e : expected)
    EXPECT_NE(std::find(collect.entries.begin(), collect.entries.end(), e), collect.entries.end()) << e.label;

  // The search finds entries by folded words in any order.
  EXPECT_EQ(fold_for_search("Écran d’accueil Œuvre"), "ecran d accueil oeuvre");
  EXPECT_EQ(menu_search_results(collect.entries, {"fonte", "fichier"}).size(), 5u);
  // Recent files are entries of their own, labelled with the full path.
  state->settings.recent = {"/tmp/a/Un.quillora"};
  MenuCtx with_recent;
  with_recent.mode = MenuMode::Collect;
  frame([&] { menu_bar(*state, with_recent); });
  EXPECT_NE(std::find(with_recent.entries.begin(), with_recent.entries.end(),
                      MenuEntry{{"Fichier", "Fichiers récents"}, "/tmp/a/Un.quillora", ""}),
            with_recent.entries.end());
  EXPECT_EQ(menu_search_results(collect.entries, {"accueil", "ecran"}).size(), 1u);
  EXPECT_TRUE(menu_search_results(collect.entries, {"ctrl"}).empty());  // shortcuts are not searched

  // A chosen search result fires on the next frame and records its place.
  doc(*state).view = View::Edit;
  state->pending_menu_action = MenuTarget{{"Aide"}, "Écran d’accueil"};
  frame_at(1360);
  EXPECT_EQ(doc(*state).view, View::Font);
  EXPECT_EQ(last_action_text(), "Aide › Écran d’accueil");
  EXPECT_FALSE(state->pending_menu_action);
  state->pending_menu_action = MenuTarget{{"Fichier"}, "Imprimer"};
  frame_at(1360);
  EXPECT_EQ(state->status_text, "Entrée de menu introuvable");

  // Two equal entries: only the first fires; a checkbox flips without recording.
  MenuCtx invoke;
  invoke.mode = MenuMode::Invoke;
  invoke.target = MenuTarget{{"M"}, "A"};
  int fired = 0;
  bool box = false;
  frame([&] {
    submenu(invoke, "M", [&](MenuCtx& c) {
      fired += menu_item(c, "A");
      fired += menu_item(c, "A");
    });
    invoke.done = false;
    invoke.target = MenuTarget{{"M"}, "Box"};
    submenu(invoke, "M", [&](MenuCtx& c) { menu_checkbox(c, "Box", box); });
  });
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(last_action_text(), "M › A");
  EXPECT_TRUE(box);
  EXPECT_FLOAT_EQ(menu_max_height(200), 120);
  EXPECT_FLOAT_EQ(menu_max_height(1000), 880);
}

// The tool chosen last is the last action a crash report names; it names no
// undo step.
TEST_F(MainFrameTest, TheToolChosenLastIsTheLastAction) {
  const auto before = std::chrono::steady_clock::now();
  set_last_action(ActionKind::Menu, "Fichier › Ouvrir", "Ouvrir");
  std::optional<std::size_t> edited;
  CanvasContext c = app_canvas_context(*state, edited);
  select_tool(c, Tool::Pen);
  EXPECT_EQ(last_action_text(), std::string("outil ") + tool_name(Tool::Pen));
  EXPECT_EQ(last_action_label(before), std::nullopt);
}

TEST_F(MainFrameTest, StatusLineAndStartupOptions) {
  // The untitled font holds the latin1 characters, undrawn.
  EXPECT_EQ(font_summary(*doc(*state).font, 0, Lang::Fr), "190\xC2\xA0glyphes · 1\xC2\xA0master · UPM 1000");
  EXPECT_EQ(font_summary(Font{}, 0, Lang::Fr), "0\xC2\xA0glyphe · 1\xC2\xA0master · UPM 1000");
  EXPECT_EQ(font_summary(Font{}, 0, Lang::En), "0\xC2\xA0glyphs · 1\xC2\xA0master · UPM 1000");
  EXPECT_EQ(slow_frame_text(25), "");
  EXPECT_EQ(slow_frame_text(26), "26\xC2\xA0ms");
  // As many characters kept on each side: an even maximum leaves one unused.
  EXPECT_EQ(shorten_middle("abcdefghijklmnop", 12), "abcde…lmnop");
  EXPECT_EQ(shorten_middle("abcdefghij", 5), "ab…ij");
  EXPECT_EQ(shorten_middle("abcdefghij", 6), "ab…ij");
  EXPECT_EQ(shorten_middle("abcde", 5), "abcde");
  EXPECT_EQ(shorten_middle(std::string(50, 'x'), 44).size(), 43u + 2);  // 43 characters, "…" is 3 bytes
  EXPECT_EQ(shorten_middle("court", 12), "court");
  EXPECT_EQ(shorten_middle("éééééééééééééééé", 5), "éé…éé");

  struct Case {
    const char* option;
    View view;
  };
  const Case cases[] = {{"--view=edit", View::Edit}, {"--view=planche", View::Board}, {"--view=board", View::Board},
                        {"--view=Edit", View::Font}, {"--view=", View::Font}};
  for (const auto& c : cases) {
    doc(*state).view = View::Font;
    apply_startup_options(*state, {"quillora", c.option});
    EXPECT_EQ(doc(*state).view, c.view) << c.option;
  }
  // Options apply in order; --dump asks for the report.
  apply_startup_options(*state, {"quillora", "--view=lab", "--dump", "--view=preview"});
  EXPECT_EQ(doc(*state).view, View::Preview);
  EXPECT_TRUE(state->dump_requested);
  const std::string dock = "dock 2 haut 0 « Texte » · bas 0 « Compilation »\n"
                           "grille fenêtre fermée, 0 case lue, seuil 128, squelettes oui, pose directe\n"
                           "spécimen fenêtre fermée, 0 tache, 0 retenue, 0 signe, seuil 128, sortie fantômes\n"
                           "collisions : 0 paires balayées · 0 collisions · 0 réglées · filtre toutes · sélection aucune · "
                           "balayages 0\n"
                           "menu scripts : Fenêtre Scripts… | Exécuter un script Lua… | Ouvrir le dossier des greffons\n"
                           "scripts : fenêtre fermée · aucun script\n"
                           "pinceau de la fonte fermé Pinceau 8\u2013130 échelle 1 calques 0\n"
                           "filtre aucun aperçu aucun\n";
  EXPECT_EQ(state_report(*state), "vue Aperçu\n" + dock);
  state->slowest_command_ms = 31.6;
  EXPECT_EQ(state_report(*state), "vue Aperçu\n" + dock + "image la plus lente pendant le scénario : 32 ms\n");
}

TEST_F(MainFrameTest, ZoomFitsTheMinimumWindowAndSizeIsKept) {
  state->zoom_factor = 1.5f;
  frame_at(1320 / 1.5f, 900 / 1.5f);
  EXPECT_NEAR(state->zoom_factor, 1.2f, 1e-4);
  EXPECT_NEAR(state->settings.ui_zoom, 1.2f, 1e-4);
  state->zoom_factor = 0.1f;
  frame_at(1360);
  EXPECT_FLOAT_EQ(state->zoom_factor, 0.2f);
  EXPECT_FLOAT_EQ(state->settings.window_w, 272);
}

TEST_F(MainFrameTest, DocumentMenuListsSixRecentFilesAndLabelsFitTheirBudget) {
  std::vector<std::string> recent;
  for (int i = 0; i < 10; ++i) recent.push_back("/fonts/f" + std::to_string(i) + ".quillora");
  frame([&] { document_menu(Lang::En, recent); });
  EXPECT_EQ(find("New font").size(), 1u);
  EXPECT_EQ(find("Open…").size(), 1u);
  EXPECT_EQ(find("f5.quillora").size(), 1u);
  EXPECT_TRUE(find("f6.quillora").empty());

  frame([&] {
    const FontId font = proportional(12.5f);
    const std::vector<std::string> all = {"Garamond Pro Bold", "Garamond Pro Italic"};
    // Wide enough: whole; a little short: the words the tabs share go first.
    EXPECT_EQ(fit_document_label("Garamond Pro Bold", false, 1000, font, all), "Garamond Pro Bold");
    EXPECT_EQ(fit_document_label("Garamond Pro Bold", false, text_size(font, "Bold").x + 44, font, all), "Bold");
    // Shortened with "…", the modified mark kept; never below one character.
    const std::string cut = fit_document_label("Garamond Pro Bold", true, text_size(font, "B… •").x + 44, font, all);
    EXPECT_EQ(cut, "B… •");
    EXPECT_EQ(fit_document_label("X", true, 0, font, {"X"}), "X •");
    EXPECT_EQ(fit_document_label("Futura", false, 0, font, {"Futura"}), "F…");
    // Still too long without the shared words: the start shared with the
    // label it is most like goes, so that the two tabs read apart.
    const std::vector<std::string> copies = {"Signika · Signika.glyphs", "Signika · Signika-copy.glyphs"};
    EXPECT_EQ(fit_document_label(copies[1], false, text_size(font, "…-copy.glyphs").x + 44, font, copies),
              "…-copy.glyphs");
    EXPECT_EQ(fit_document_label(copies[0], false, text_size(font, "….glyphs").x + 44, font, copies), "….glyphs");
  });
}

// The status row's texts: zoom, master and edited layer, pointer, and the
// right end's compatibility verdict or font summary with its count of
// glyphs that cannot be interpolated.
namespace {

std::string with_nbsp(std::string t) {
  for (size_t i; (i = t.find('_')) != std::string::npos;) t.replace(i, 1, "\xC2\xA0");
  return t;
}

class StatusLine : public AppFixture {
 protected:
  // g0 … g3 drawn in a Light and a Bold master on wght; g2 lacks its Bold
  // layer, g3 is not exported and lacks it too.
  void two_masters() {
    auto f = drawn_font(4);
    f->axes = {Axis{"wght", "Weight", 100, 100, 900, {}}};
    f->masters = {Master{}, Master{}};
    f->masters[0].id = "m01";
    f->masters[0].name = "Light";
    f->masters[0].location = {{"wght", 100.4}};
    f->masters[1].id = "m02";
    f->masters[1].name = "Bold";
    f->masters[1].location = {{"wght", 900}};
    for (size_t i : {0, 1}) {
      Glyph& g = edit_glyph(*f, i);
      g.layers["m02"] = g.layers["m01"];
    }
    edit_glyph(*f, 3).export_ = false;
    install_document(s(), f, std::nullopt);
    doc(s()).current_master = "m01";
  }
};

}  // namespace

TEST(StatusLineTexts, ItemsInBothLanguages) {
  struct Case {
    std::string got, want;
  };
  Font f;
  f.axes = {Axis{"wght", "Weight", 100, 400, 900, {}}, Axis{"wdth", "Width", 50, 100, 100, {}},
            Axis{"opsz", "Size", 8, 12, 72, {}}};
  f.masters[0].name = "Regular";
  f.masters[0].location = {{"wdth", 99.6}, {"wght", 400}};  // no opsz: left out
  const Case cases[] = {
      {zoom_text(1.0f, Lang::Fr), with_nbsp(" 100_%")},
      {zoom_text(1.0f, Lang::En), " 100%"},
      {zoom_text(12.5f, Lang::Fr), with_nbsp("1250_%")},
      {zoom_text(0.05f, Lang::En), "   5%"},
      {pointer_text(std::nullopt), "x \u2013     · y \u2013    "},
      {pointer_text(Point{12.4, -40.6}), "x 12    · y -41  "},
      {pointer_text(Point{123456, 0}), "x 123456 · y 0    "},
      {master_text(f, "m01", "m01", Lang::Fr), "Regular · wght 400 wdth 100"},
      {master_text(f, "m01", "{wght=500}", Lang::Fr), "Regular · wght 400 wdth 100 · calque {wght=500}"},
      {master_text(f, "m01", "{wght=500}", Lang::En), "Regular · wght 400 wdth 100 · layer {wght=500}"},
      {master_text(f, "gone", "gone", Lang::Fr), ""},
      {compatible_text(2, Lang::Fr), with_nbsp("compatible avec les 2_masters")},
      {compatible_text(3, Lang::En), with_nbsp("compatible with the 3_masters")},
      {font_summary(f, 0, Lang::Fr, 1), with_nbsp("0_glyphe · 1_master · UPM 1000 · 1_non interpolable")},
      {font_summary(f, 0, Lang::Fr, 2), with_nbsp("0_glyphe · 1_master · UPM 1000 · 2_non interpolables")},
      {font_summary(f, 0, Lang::En, 1), with_nbsp("0_glyphs · 1_master · UPM 1000 · 1_not interpolable")},
      {font_summary(f, 0, Lang::En, 0), with_nbsp("0_glyphs · 1_master · UPM 1000")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(StatusLine, EditViewShowsTheEditedGlyphAndItsCompatibility) {
  two_masters();
  doc(s()).view = View::Edit;
  doc(s()).editor.zoom = 1;
  open_glyph_tab(doc(s()).editor, {"g0"});
  StatusLineTexts t = status_line_texts(s());
  EXPECT_EQ(t.zoom, with_nbsp(" 100_%"));
  EXPECT_EQ(t.master, "Light · wght 100");
  EXPECT_FALSE(t.master_layer);
  EXPECT_EQ(t.pointer, "x \u2013     · y \u2013    ");
  EXPECT_EQ(t.counts, with_nbsp("1_contour · 4_nœuds"));
  EXPECT_EQ(t.right, with_nbsp("compatible avec les 2_masters"));
  EXPECT_FALSE(t.right_warning);

  // The font's count is not shown here, so it is not made: a drag raises the
  // edit generation every frame, and the count reads every glyph.
  EXPECT_FALSE(s().status_line.not_interpolable.valid);

  // An intermediate layer being edited: named after the master, in the accent colour.
  edit_glyph(*doc(s()).font, 0).layers["{wght=500}"] = doc(s()).font->glyphs[0]->layers.at("m01");
  doc(s()).selected_layer = "{wght=500}";
  touch(s());
  t = status_line_texts(s());
  EXPECT_EQ(t.master, "Light · wght 100 · calque {wght=500}");
  EXPECT_TRUE(t.master_layer);

  // A glyph without its Bold layer: the checker's own text, as a warning.
  s().lang = Lang::En;
  doc(s()).editor.hover_pos = Point{250.5, -12};
  open_glyph_tab(doc(s()).editor, {"g2"});
  t = status_line_texts(s());
  EXPECT_EQ(t.pointer, "x 251   · y -12  ");
  EXPECT_EQ(t.master, "Light · wght 100");  // g2 has no such layer: the master is edited
  EXPECT_EQ(t.right, check_compatibility(*doc(s()).font, *doc(s()).font->glyphs[2], Lang::En).value_or("none"));
  EXPECT_TRUE(t.right_warning);

  // A tab naming no glyph: no counts, and the summary on the right.
  open_glyph_tab(doc(s()).editor, {"gone"});
  t = status_line_texts(s());
  EXPECT_EQ(t.counts, "");
  EXPECT_EQ(t.right, with_nbsp("4_glyphs · 2_masters · UPM 1000 · 1_not interpolable"));
  EXPECT_TRUE(t.right_warning);
}

TEST_F(StatusLine, SummaryCountsNonInterpolableGlyphsOncePerEdit) {
  two_masters();
  doc(s()).view = View::Font;
  StatusLineTexts t = status_line_texts(s());
  EXPECT_TRUE(t.zoom.empty() && t.master.empty() && t.pointer.empty() && t.counts.empty());
  // g2 only: g3 is not exported.
  EXPECT_EQ(t.right, with_nbsp("4_glyphes · 2_masters · UPM 1000 · 1_non interpolable"));
  EXPECT_TRUE(t.right_warning);
  // The count is kept for the edit generation: an edit shows once touched.
  edit_glyph(*doc(s()).font, 1).layers.erase("m02");
  EXPECT_EQ(status_line_texts(s()).right, t.right);
  mark_glyph_edited(s(), 1);
  touch(s());
  EXPECT_EQ(status_line_texts(s()).right, with_nbsp("4_glyphes · 2_masters · UPM 1000 · 2_non interpolables"));
  // Mended: the summary is muted again.
  for (size_t i : {1, 2}) {
    Glyph& g = edit_glyph(*doc(s()).font, i);
    g.layers["m02"] = g.layers["m01"];
  }
  touch(s());
  t = status_line_texts(s());
  EXPECT_EQ(t.right, with_nbsp("4_glyphes · 2_masters · UPM 1000"));
  EXPECT_FALSE(t.right_warning);
}

TEST_F(StatusLine, SingleMasterAndStagedBoardDrawingShowTheSummary) {
  install_document(s(), drawn_font(2), std::nullopt);
  doc(s()).view = View::Edit;
  open_glyph_tab(doc(s()).editor, {"g0"});
  EXPECT_EQ(status_line_texts(s()).right, with_nbsp("2_glyphes · 1_master · UPM 1000"));
  // The board's drawing is a hidden glyph for the frame: not counted.
  doc(s()).font->boards = std::vector<Board>(1);
  doc(s()).view = View::Board;
  doc(s()).board.board_draw_tool = Tool::Pencil;
  ASSERT_TRUE(open_board_drawing(s()));
  EXPECT_EQ(doc(s()).font->glyphs.size(), 3u);
  EXPECT_EQ(status_line_texts(s()).right, with_nbsp("2_glyphes · 1_master · UPM 1000"));
  close_board_drawing(s());
  EXPECT_EQ(doc(s()).font->glyphs.size(), 2u);
}

// The Lab's previews and the Font view's cells make room for the accents that
// rise above the ascender, up to half the em height, so a capital's accent is
// not drawn over the row of previews above it.
class GlyphBoxes : public AppFixture {};

TEST_F(GlyphBoxes, LabPreviewsFitTheAccentsAboveTheAscender) {
  auto font = drawn_font(2);
  const std::string master = font->masters[0].id;
  font->masters[0].ascender = 800;
  font->masters[0].descender = -200;
  make_active_document(s(), font, std::nullopt);
  const ui::Rect box{{0, 0}, {100, 140}};
  for (const auto& [height, top] : {std::pair{1100.0, 1100.0}, {2000.0, 1300.0}}) {
    // an accented capital, above the ascender
    for (Node& n : doc(s()).font->glyphs[1].edit().layers[master].contours[0].nodes)
      if (n.y > 0) n.y = height;
    ++s().edit_generation;
    SCOPED_TRACE(height);
    const LabGlyphFit fit = lab_glyph_fit(s(), 1, box, 0);
    // The top of the range sits at the box's top; the baseline leaves the
    // descender's room below.
    EXPECT_NEAR(fit.baseline - float(top) * fit.scale, box.min.y, 0.5f);
    EXPECT_NEAR(fit.baseline + 200 * fit.scale, box.max.y, 0.5f);
  }
}
