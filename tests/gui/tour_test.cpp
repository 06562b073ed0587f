// The whole program walked as a new user would: every view, and the menu
// entries that open a window or a dialog, in both languages and at two window
// sizes (the usual one and the smallest the window allows). At each stop the
// accessibility survey must show every control fully inside the window and
// not cut by a neighbouring panel, named, and worded in the run's language
// (no word of the other one); each stop leaves a screenshot in the
// test's folder (tour/<language>-<width>x<height>/).
#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "app/edit/editor_state.h"
#include "app/ui/canvas/tool_rail.h"
#include "app/ui/frame/view_table.h"
#include "gui_harness.h"
#include "platform/files.h"

using namespace quillora;

namespace {

namespace fs = std::filesystem;

struct Stop {
  std::string name;
  std::string steps;  // what brings the stop on screen, then the survey and the shot follow
};

struct Language {
  const char* code;    // LANG of the run
  const char* tag;     // folder name
  const char* help;    // the menu whose search field finds an entry
  // Whole control texts that belong to the other language only. "Export" is not
  // among the French ones: the lower dock tab of the Poster and Board views is
  // named so in both languages.
  std::set<std::string> foreign;
  // Words of the other language only, met anywhere in a control's text (a
  // French word left in an English sentence, and the other way round).
  std::set<std::string> foreign_words;
};

const Language kFrench{"fr_FR.UTF-8", "fr", "Aide",
                       {"File", "Edit", "View", "Help", "Font", "Preview", "Poster", "Board", "Cancel", "Close",
                        "Save", "Metrics", "Kerning", "Guides", "Layers", "History", "Properties", "Glyph",
                        "Select", "Rulers", "Snap", "Compare", "Fill", "Transform"},
                       {"the", "and", "of", "with", "from", "glyph", "glyphs", "layer", "layers", "pair", "pairs",
                        "nodes", "Keys", "Inflate", "Ink", "trap", "Flop", "shared"}};
const Language kEnglish{"en_US.UTF-8", "en", "Help",
                        {"Fichier", "Édition", "Affichage", "Aide", "Fonte", "Aperçu", "Affiche", "Planche", "Labo",
                         "Annuler", "Fermer", "Enregistrer", "Exporter", "Métriques", "Crénage", "Repères", "Calques",
                         "Historique", "Propriétés", "Glyphe", "Sélection", "Règles", "Aimant", "Comparer",
                         "Remplissage", "Transformation"},
                        {"à", "le", "la", "les", "des", "du", "et", "avec", "pour", "sur", "commun", "Filet",
                         "Pinceau", "Squelette", "Feutre", "gauche", "droite", "chasse", "glyphe", "glyphes", "calque",
                         "calques", "paire", "paires", "nœuds", "vide", "vides", "réglée", "réglées", "traiter",
                         "exportés", "valeur", "seuil", "hauteur"}};

// The words of a text: its runs of letters, ASCII or accented Latin (the
// two-byte UTF-8 letters led by 0xC3, and œ led by 0xC5).
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isalpha(c)) {
      word += char(c);
    } else if ((c == 0xC3 || c == 0xC5) && i + 1 < text.size()) {
      word += text.substr(i++, 2);
    } else if (!word.empty()) {
      out.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

// A menu entry found through the menu search, as a new user finds it.
std::string menu_search(const Language& l, const std::string& query, const std::string& entry) {
  return "click \"" + std::string(l.help) + "\"\nwaitidle\ntype " + query + "\nwaitidle\nclick \"*" + entry +
         "\"\nwaitidle\n";
}

// `crossed`: a project of two crossed fonts, which alone opens the Cross view.
// The whole walk opens it as a second document after the other views, shows
// its Cross view, and goes back to the first document for the windows.
std::vector<Stop> tour_stops(const Language& l, bool whole, const fs::path& crossed) {
  const bool en = std::string(l.tag) == "en";
  std::vector<Stop> stops;
  const std::vector<std::string> views =
      whole ? std::vector<std::string>{"font", "edit", "preview", "poster", "board", "collisions", "lab"}
            : std::vector<std::string>{"font", "edit"};
  for (const std::string& v : views) stops.push_back({"view-" + v, "action view " + v + "\nwaitidle\n"});
  if (whole) stops.push_back({"view-cross", "action open " + crossed.string() + "\nwaitidle\naction view cross\nwaitidle\n"});
  struct Entry { const char* name; const char* view; const char* query_fr; const char* fr; const char* query_en; const char* en; };
  const Entry entries[] = {
      {"font-info", "font", "infos", "Fichier › Infos de fonte…", "font info", "File › Font info…"},
      {"export", "font", "exporter", "Fichier › Exporter…", "export", "File › Export…"},
      {"add-glyphs", "font", "ajouter des", "Glyphe › Ajouter des glyphes…", "add glyphs", "Glyph › Add glyphs…"},
      {"handwritten", "font", "manuscrite", "Fichier › Nouvelle fonte manuscrite…", "handwritten",
       "File › New handwritten font…"},
      {"auto-spacing", "font", "espacement auto", "Automatisations › Espacement automatique…", "automatic spacing",
       "Automations › Automatic spacing…"},
      {"compare", "edit", "comparer", "Affichage › Comparer avec…", "compare", "View › Compare with…"},
      {"writing-grid", "font", "grille d", "Fichier › Grille d’écriture…", "writing grid", "File › Writing grid…"},
      {"filters", "edit", "décaler", "Filtres › Décaler le contour…", "offset curve", "Filters › Offset curve…"},
  };
  for (const Entry& e : entries) {
    if (!whole && std::string(e.name) != "compare" && std::string(e.name) != "font-info") continue;
    stops.push_back({e.name, std::string(whole ? "action tab 0\nwaitidle\n" : "") + "action view " + e.view +
                                 "\nwaitidle\n" + menu_search(l, en ? e.query_en : e.query_fr, en ? e.en : e.fr)});
  }
  return stops;
}

struct Control {
  std::string line, label;  // the survey's line, and the control's name
  float x = 0, y = 0, w = 0, h = 0;
};

// The surveys of the run's standard error, in order, each a list of controls;
// `lang` is the run's LANG.
std::vector<std::vector<Control>> surveys(const std::string& err, const std::string& lang) {
  const RunWords& w = run_words(lang);
  std::vector<std::vector<Control>> out;
  std::istringstream in(err);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind(w.survey, 0) == 0) {
      out.emplace_back();
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.rfind("  ", 0) != 0) {
      inside = false;
      continue;
    }
    Control c;
    c.line = line;
    const std::string open_quote = w.open_quote, close_quote = w.close_quote;
    const auto open = line.find(open_quote), close = line.rfind(close_quote);
    if (open != std::string::npos && close != std::string::npos && close >= open + open_quote.size())
      c.label = line.substr(open + open_quote.size(), close - open - open_quote.size());
    const auto size_at = line.rfind(' ');
    const auto pos_at = line.rfind(' ', size_at - 1);
    const std::string pos = line.substr(pos_at + 1, size_at - pos_at - 1), size = line.substr(size_at + 1);
    const auto comma = pos.find(','), times = size.find("×");
    if (comma == std::string::npos || times == std::string::npos) continue;
    c.x = std::stof(pos.substr(0, comma));
    c.y = std::stof(pos.substr(comma + 1));
    c.w = std::stof(size.substr(0, times));
    c.h = std::stof(size.substr(times + 2));
    out.back().push_back(std::move(c));
  }
  return out;
}

class Tour : public GuiRun {
 protected:
  void walk(const Language& l, int width, int height, bool whole) {
    NEEDS_XVFB();
    const fs::path shots = fs::current_path() / "tour" / (std::string(l.tag) + "-" + std::to_string(width) + "x" +
                                                         std::to_string(height));
    fs::create_directories(shots);
    ASSERT_TRUE(write_file_safely(config_dir() / "settings.json",
                                  "{\"window_w\": " + std::to_string(width) + ", \"window_h\": " +
                                      std::to_string(height) + "}\n"));
    // The font crossed with itself: a crossing of the same font the walk opens.
    const fs::path crossed = dir.path() / "crossed.quillora";
    if (whole && !fs::exists(crossed)) {
      GuiRunOptions headless;
      headless.under_xvfb = false;
      const std::string font = std::string(QUILLORA_TEST_DATA) + "/MarksKerning.ufo";
      const auto made = run({"--cross", font, font, crossed.string()}, headless);
      ASSERT_EQ(made.exit_code, 0) << made.err << made.out;
    }
    const std::vector<Stop> stops = tour_stops(l, whole, crossed);
    std::string text = "waitidle\n";
    for (const Stop& s : stops) {
      text += s.steps + "action a11y\nwaitidle\naction shot " + (shots / (s.name + ".png")).string() +
              "\nwaitidle\nkey Escape\nwaitidle\n";
    }
    GuiRunOptions o;
    o.lang = l.code;
    o.time_limit = std::chrono::seconds(300);
    const auto r = run({std::string(QUILLORA_TEST_DATA) + "/MarksKerning.ufo", "--text=Ai", script(text),
                        "--screenshot=" + (shots / "end.png").string()},
                       o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(script_missed(r.err)) << r.err;
    const auto found = surveys(r.err, l.code);
    const RunWords& w = run_words(l.code);
    ASSERT_EQ(found.size(), stops.size()) << r.err;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      SCOPED_TRACE(stops[i].name);
      EXPECT_TRUE(fs::exists(shots / (stops[i].name + ".png")));
      for (const Control& c : found[i]) {
        // Controls scrolled wholly away are not on screen; one that shows must show whole.
        const bool shows = c.line.find(w.out_of_view) == std::string::npos && c.x < width && c.y < height &&
                           c.x + c.w > 0 && c.y + c.h > 0;
        if (shows) {
          EXPECT_TRUE(c.x >= -0.5f && c.y >= -0.5f && c.x + c.w <= width + 0.5f && c.y + c.h <= height + 0.5f)
              << "partly outside the window: " << c.line;
        }
        EXPECT_NE(c.label.find_first_not_of(" \t"), std::string::npos) << "unnamed: " << c.line;
        // The walked font's name, whole or cut to its last word where its
        // tab is narrow ("Kerning" of "Marks Kerning"), is no text of the interface.
        const std::vector<std::string> label_words = words_of(c.label);
        const bool font_name = !label_words.empty() && std::all_of(label_words.begin(), label_words.end(),
                                                                    [](const std::string& w) {
                                                                      return w == "Marks" || w == "Kerning";
                                                                    });
        if (!font_name) EXPECT_EQ(l.foreign.count(c.label), 0u) << "other language: " << c.line;
        // A row of single signs and no figure is a list of glyphs ("À à á"), not words.
        const std::vector<std::string> words = words_of(c.label);
        const bool signs = c.label.find_first_of("0123456789") == std::string::npos &&
                           std::all_of(words.begin(), words.end(), [](const std::string& w) {
                             return w.size() == 1 || (w.size() == 2 && static_cast<unsigned char>(w[0]) >= 0xC3);
                           });
        for (const std::string& w : signs ? std::vector<std::string>{} : words)
          EXPECT_EQ(l.foreign_words.count(w), 0u) << "word of the other language \"" << w << "\": " << c.line;
        EXPECT_EQ(c.line.find(w.cut), std::string::npos) << "cut by a neighbouring panel: " << c.line;
      }
    }
  }
};

// The bars of every view of the table of views at the smallest window: the
// top bar, the view's strip and tool bars, the Edit bar of every tool of the
// rail, the Preview with its screen rendering, the Collisions rows (of a font
// whose pairs meet). No control of a bar may be scrolled away or cut: a bar
// too narrow for its controls takes more rows.
class BarWalk : public Tour {
 protected:
  void walk_bars(const Language& l) {
    NEEDS_XVFB();
    const bool en = std::string(l.tag) == "en";
    ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", "{\"window_w\": 1100, \"window_h\": 680}\n"));
    const std::string font = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansBoldCondensed.ufo";
    const fs::path crossed = dir.path() / "crossed.quillora";
    GuiRunOptions headless;
    headless.under_xvfb = false;
    const auto made = run({"--cross", font, font, crossed.string()}, headless);
    ASSERT_EQ(made.exit_code, 0) << made.err << made.out;
    const fs::path shots = fs::current_path() / "bars" / l.tag;
    fs::create_directories(shots);
    std::vector<Stop> stops;
    for (const ui::ViewEntry& v : ui::view_table()) {
      if (v.needs_cross_sources) continue;
      std::string steps = "action view " + std::string(v.name) + "\nwaitidle\n";
      if (v.view == View::Collisions) steps += "waitfor \"*" + std::string(en ? "pairs scanned" : "paires balayées") + "*\" 6000\n";
      stops.push_back({std::string("view-") + v.name, steps});
      if (v.view == View::Preview)
        stops.push_back({"preview-screen-rendering",
                         steps + "click \"" + (en ? "Screen rendering" : "Rendu écran") + "\"\nwaitidle\nmove 400 400\n"
                                 "waitidle\n"});
      if (v.view == View::Edit)
        for (const ToolRailRow& row : tool_rail_table)
          stops.push_back({std::string("tool-") + row.en,
                           steps + "click \"" + ui::tool_rail_tooltip(row, en ? Lang::En : Lang::Fr) +
                               "\"\nwaitidle\nmove 400 400\nwaitidle\n"});
    }
    for (const ui::ViewEntry& v : ui::view_table())
      if (v.needs_cross_sources)
        stops.push_back({std::string("view-") + v.name,
                         "action open " + crossed.string() + "\nwaitidle\naction view " + v.name + "\nwaitidle\n"});
    std::string text = "waitidle\n";
    for (const Stop& s : stops)
      text += s.steps + "action a11y\nwaitidle\naction shot " + (shots / (s.name + ".png")).string() + "\nwaitidle\n";
    GuiRunOptions o;
    o.lang = l.code;
    o.time_limit = std::chrono::seconds(400);
    // One long word: the text mode asks for the most room it can, beside the screen rendering.
    const auto r = run({font, "--text=ABFJOPVABFJOPVJA", script(text), "--screenshot=" + (shots / "end.png").string()}, o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(script_missed(r.err)) << r.err;
    const auto found = surveys(r.err, l.code);
    const RunWords& w = run_words(l.code);
    ASSERT_EQ(found.size(), stops.size()) << r.err;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      SCOPED_TRACE(stops[i].name);
      std::size_t in_bars = 0;
      for (const Control& c : found[i]) {
        if (c.line.find(w.in_bar) == std::string::npos) continue;
        ++in_bars;
        EXPECT_EQ(c.line.find(w.out_of_view), std::string::npos) << "out of view: " << c.line;
        EXPECT_EQ(c.line.find(w.cut), std::string::npos) << "cut: " << c.line;
        EXPECT_TRUE(c.x >= -0.5f && c.y >= -0.5f && c.x + c.w <= 1100.5f && c.y + c.h <= 680.5f)
            << "partly outside the window: " << c.line;
      }
      // The top bar's tabs and menus at least.
      EXPECT_GT(in_bars, 10u) << r.err;
    }
  }
};

TEST_F(BarWalk, EveryViewsBarsHoldTheirControlsAtTheSmallestWindowInFrench) { walk_bars(kFrench); }
TEST_F(BarWalk, EveryViewsBarsHoldTheirControlsAtTheSmallestWindowInEnglish) { walk_bars(kEnglish); }

// Short walk, unlabelled: the two views and two windows most met, both languages, smallest window.
TEST_F(Tour, ShortWalkAtTheSmallestWindowInFrench) { walk(kFrench, 1100, 680, false); }
TEST_F(Tour, ShortWalkAtTheSmallestWindowInEnglish) { walk(kEnglish, 1100, 680, false); }

// The whole walk: every view, every window, both languages, both sizes.
TEST_F(Tour, WholeWalkInFrench) {
  walk(kFrench, 1360, 860, true);
  walk(kFrench, 1100, 680, true);
}
TEST_F(Tour, WholeWalkInEnglish) {
  walk(kEnglish, 1360, 860, true);
  walk(kEnglish, 1100, 680, true);
}

}  // namespace
