// Opening, repairing and saving project files, and the board tests the
// project writer relies on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "../json/random_records.h"
#include "core/common/text.h"
#include "core/json/records/font_json.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "core/project/board_canvas.h"
#include "core/project/project_file.h"
#include "core/project/repair.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string open_error(std::string_view text, Lang lang = Lang::Fr) {
  auto font = parse_project(text, lang);
  return font ? std::string("(opened)") : font.error();
}

Node n(double x, double y, NodeKind kind) { return Node{x, y, kind}; }

TEST(ProjectOpen, MessagesOfUnreadableTexts) {
  const std::string invalid = "fichier tronqu\xC3\xA9 ou invalide (";
  const std::string invalid_en = "truncated or invalid file (";
  struct Case {
    std::string text;
    std::string fr;
    std::string en;
  } cases[] = {
      {"", "fichier vide", "empty file"},
      {" \n\t\r\n", "fichier vide", "empty file"},
      {"\xFF", "le fichier n\xE2\x80\x99" "est pas du texte : ce n\xE2\x80\x99" "est pas un .quillora",
       "the file is not text: not a .quillora file"},
      {"\xE9", "le fichier n\xE2\x80\x99" "est pas du texte : ce n\xE2\x80\x99" "est pas un .quillora",
       "the file is not text: not a .quillora file"},
      {std::string(1, '\0'), invalid + "valeur attendue, ligne 1, colonne 1)",
       invalid_en + "expected value at line 1 column 1)"},
      {"\xEF\xBB\xBF{}", invalid + "valeur attendue, ligne 1, colonne 1)",
       invalid_en + "expected value at line 1 column 1)"},
      {R"({"glyphs":[)", invalid + "fin du texte au milieu d’une liste, ligne 1, colonne 11)",
       invalid_en + "EOF while parsing a list at line 1 column 11)"},
      {R"({"features":"","features":""})", invalid + "champ `features` en double, ligne 1, colonne 25)",
       invalid_en + "duplicate field `features` at line 1 column 25)"},
      {"{} x", invalid + "caractères en trop après la valeur, ligne 1, colonne 4)",
       invalid_en + "trailing characters at line 1 column 4)"},
  };
  EXPECT_EQ(cases[2].fr.size(), 61u);
  for (const Case& c : cases) {
    EXPECT_EQ(open_error(c.text, Lang::Fr), c.fr) << c.text;
    EXPECT_EQ(open_error(c.text, Lang::En), c.en) << c.text;
  }
}

TEST(ProjectOpen, EmptyObjectAndEmptyMastersOpenAsNewFont) {
  for (std::string_view text : {"{}", R"({"masters":[]})", " {\n} "}) {
    auto font = parse_project(text, Lang::Fr);
    ASSERT_TRUE(font.ok()) << font.error();
    EXPECT_TRUE(same_saved_fields(*font, new_font())) << text;
    EXPECT_EQ(font->repaired_count, 0u);
    EXPECT_TRUE(font->broken_cycles.empty());
  }
}

// A value of the wrong type or out of its range stops the opening at that
// value, where it would otherwise open with a default or another number.
TEST(ProjectOpen, WrongTypesAndRangesFailAtTheValue) {
  const std::string glyph = R"({"glyphs":[{"name":"a","layers":{"m01":{"contours":[{"nodes":[[)";
  struct Case {
    std::string text;
    std::string en;
    std::string fr;
  } cases[] = {
      {R"({"info":[],"masters":[{"ascender":900}]})", "invalid type: sequence, expected struct Info at line 1 column 8",
       "type invalide : une liste (attendu : un bloc d’infos de fonte), ligne 1, colonne 8"},
      {R"({"info":["Karla"]})", "invalid type: sequence, expected struct Info at line 1 column 8",
       "type invalide : une liste (attendu : un bloc d’infos de fonte), ligne 1, colonne 8"},
      {R"({"masters":[[],{"id":"m02"}]})", "invalid type: sequence, expected struct Master at line 1 column 12",
       "type invalide : une liste (attendu : un master), ligne 1, colonne 12"},
      {R"({"info":{"upm":0}})", "invalid value: integer `0`, expected units per em from 16 to 16384 at line 1 column 16",
       "valeur invalide : l’entier `0` (attendu : un nombre d’unités par em de 16 à 16384), ligne 1, colonne 16"},
      {R"({"info":{"upm":16385}})",
       "invalid value: integer `16385`, expected units per em from 16 to 16384 at line 1 column 20",
       "valeur invalide : l’entier `16385` (attendu : un nombre d’unités par em de 16 à 16384), ligne 1, colonne 20"},
      {glyph + R"(1e308,0,"Line"]],"closed":false}]}}}]})",
       "invalid value: floating point `1e+308`, expected a coordinate from -1000000 to 1000000 at line 1 column 68",
       "valeur invalide : le nombre décimal `1e+308` (attendu : une coordonnée de -1000000 à 1000000), ligne 1, "
       "colonne 68"},
      {glyph + R"(0,-1000001,"Line"]],"closed":false}]}}}]})",
       "invalid value: integer `-1000001`, expected a coordinate from -1000000 to 1000000 at line 1 column 73",
       "valeur invalide : l’entier `-1000001` (attendu : une coordonnée de -1000000 à 1000000), ligne 1, colonne 73"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(open_error(c.text, Lang::En), "truncated or invalid file (" + c.en + ")") << c.text;
    EXPECT_EQ(open_error(c.text, Lang::Fr), "fichier tronqu\xC3\xA9 ou invalide (" + c.fr + ")") << c.text;
  }

  // The edges of the ranges open; so does an empty master list (a default
  // master is added) and a board drawn beyond the glyph coordinate limit.
  for (std::string_view text :
       {R"({"info":{"upm":16},"masters":[]})", R"({"info":{"upm":16384}})",
        R"({"glyphs":[{"name":"a","layers":{"m01":{"contours":[{"nodes":[[-1000000,40000,"Line"],[null,0,"Line"]],"closed":false}]}}}]})",
        R"({"boards":[{"canvas":{"contours":[{"nodes":[[90000,-1e12,"Line"],[1,1,"Line"]],"closed":false}]}}]})"})
    EXPECT_TRUE(parse_project(text, Lang::Fr).ok()) << text;
}

// The repair table: each text holds one fault; the count and what is left.
TEST(ProjectOpen, RepairsNonFiniteValuesAndCounts) {
  auto open = [](std::string_view text) {
    auto font = parse_project(text, Lang::Fr);
    EXPECT_TRUE(font.ok()) << font.error();
    return font ? *font : Font{};
  };
  auto layer_of = [](const Font& font) { return font.glyphs.at(0)->layers.at("m01"); };
  auto glyph_text = [](std::string_view layer) {
    return std::string(R"({"glyphs":[{"name":"a","layers":{"m01":)") + std::string(layer) + "}}]}";
  };

  Font width = open(glyph_text(R"({"width":null})"));
  EXPECT_EQ(width.repaired_count, 1u);
  EXPECT_EQ(layer_of(width).width, 0);

  Font anchors = open(glyph_text(R"({"anchors":[{"name":"a","x":1,"y":2},{"name":"b","x":null,"y":0},{"name":"c","x":3,"y":4}]})"));
  EXPECT_EQ(anchors.repaired_count, 1u);
  ASSERT_EQ(layer_of(anchors).anchors.size(), 2u);
  EXPECT_EQ(layer_of(anchors).anchors[1].name, "c");

  Font kerning = open(R"({"masters":[{"ascender":null,"kerning":{"A":{"V":null},"B":{"W":-5},"T":{}}}]})");
  EXPECT_EQ(kerning.repaired_count, 2u);
  EXPECT_EQ(kerning.masters[0].ascender, 800);
  EXPECT_EQ(kerning.masters[0].kerning.size(), 1u);
  EXPECT_EQ(kerning.masters[0].kerning.at("B").at("W"), -5);

  Font guides = open(R"({"masters":[{"guides":[{"x":0,"y":0,"angle":null}],"line_gap":null}]})");
  EXPECT_EQ(guides.repaired_count, 2u);
  EXPECT_TRUE(guides.masters[0].guides.empty());

  Font component = open(glyph_text(R"({"components":[{"base":"b","xform":[1,0,0,1,5,5]}],"contours":[{"nodes":[[0,null,"Line"],[1,1,"Line"],[2,2,"Line"]],"closed":true}]})"));
  EXPECT_EQ(component.repaired_count, 1u);
  EXPECT_EQ(layer_of(component).contours[0].nodes.size(), 2u);

  // A board canvas node is set to 0 rather than removed.
  Font board = open(R"({"boards":[{"canvas":{"contours":[{"nodes":[[null,null,"Line"],[1,1,"Line"]],"closed":false}]}}]})");
  EXPECT_EQ(board.repaired_count, 1u);
  EXPECT_EQ(board.boards[0].canvas.contours[0].nodes[0].x, 0);
  EXPECT_EQ(board.boards[0].canvas.contours[0].nodes[0].y, 0);
}

TEST(ProjectRepair, ContourNodes) {
  struct Case {
    Contour in;
    std::vector<Node> out;
    uint64_t count;
  } cases[] = {
      {{{n(0, 0, NodeKind::Move), n(10, kNaN, NodeKind::Off), n(20, 10, NodeKind::Off), n(30, 0, NodeKind::Curve)}, false},
       {n(0, 0, NodeKind::Move), n(30, 0, NodeKind::Line)}, 1},
      {{{n(0, 10, NodeKind::Off), n(0, 0, NodeKind::Line), n(5, kNaN, NodeKind::Off), n(10, 0, NodeKind::Curve)}, true},
       {n(0, 0, NodeKind::Line), n(10, 0, NodeKind::Line), n(0, 10, NodeKind::Off)}, 1},
      {{{n(kNaN, 0, NodeKind::Off), n(1, 1, NodeKind::Off)}, true}, {}, 1},
      {{{n(0, 0, NodeKind::Move), n(kInf, 0, NodeKind::Line), n(1, 1, NodeKind::Off), n(2, 2, NodeKind::Off)}, false},
       {n(0, 0, NodeKind::Move), n(1, 1, NodeKind::Off), n(2, 2, NodeKind::Off)}, 1},
      {{{n(0, 0, NodeKind::Line)}, true}, {n(0, 0, NodeKind::Line)}, 0},
  };
  for (Case& c : cases) {
    EXPECT_EQ(repair_contour_nodes(c.in), c.count);
    EXPECT_EQ(c.in.nodes, c.out);
  }
  Layer layer;
  layer.contours.push_back({{n(0, 0, NodeKind::Line), n(kNaN, 1, NodeKind::Line), n(1, kNaN, NodeKind::Line)}, true});
  layer.contours.push_back({{n(0, 0, NodeKind::Line)}, false});  // needs no repair: stays
  EXPECT_EQ(repair_layer_non_finite(layer), 3u);
  EXPECT_EQ(layer.contours.size(), 1u);
}

TEST(ProjectRepair, AllValuesFiniteMatchesRepair) {
  Font font;
  font.masters[0].line_gap = kInf;
  EXPECT_FALSE(all_values_finite(font));
  EXPECT_EQ(repair_non_finite(font), 1u);
  EXPECT_TRUE(all_values_finite(font));
  Board board;
  board.items.push_back(Guide{0, 0, kNaN});
  board.items.push_back(Staff{0, 0, 1000, "", kInf});
  EXPECT_FALSE(board_values_finite(board));
  EXPECT_EQ(repair_board(board), 2u);
  ASSERT_EQ(board.items.size(), 1u);
  EXPECT_EQ(std::get<Staff>(board.items[0]).ascender, 800);
}

TEST(ProjectOpen, ReportsDuplicateNamesAndBrokenCycles) {
  std::vector<std::string> duplicates;
  auto font = parse_project(
      R"({"glyphs":[{"name":"a","layers":{"m01":{"components":[{"base":"b","xform":[1,0,0,1,0,0]}]}}},)"
      R"({"name":"b","layers":{"m01":{"components":[{"base":"a","xform":[1,0,0,1,0,0]}]}}},{"name":"a"}]})", Lang::Fr,
      &duplicates);
  ASSERT_TRUE(font.ok()) << font.error();
  EXPECT_EQ(duplicates, std::vector<std::string>{"a"});
  EXPECT_EQ(font->broken_cycles.size(), 1u);
  EXPECT_EQ(*glyph_index(*font, "a"), 0u);
}

// What opening changes in a value the file holds is named in the opening
// report: each text holds one such value, the font keeps every glyph.
TEST(ProjectOpen, NamesEveryValueItChanges) {
  struct Case {
    std::string text;
    std::vector<std::string> names;  // the glyph names after opening
    std::vector<std::string> repairs;  // the French texts of opening_repairs
  } cases[] = {
      {R"({"masters":[],"glyphs":[{"name":"a"}]})",
       {"a"},
       {"le fichier ne tient aucun master : un master « Regular » par défaut est ajouté (ascendante 800, "
        "descendante -200, hauteur d’x 500, capitales 700, sans crénage)"}},
      // The later glyph is renamed past every name of the font, "a.1" included.
      {R"({"glyphs":[{"name":"a","unicodes":[97]},{"name":"b"},{"name":"a","unicodes":[98]},{"name":"a.1"}]})",
       {"a", "b", "a.2", "a.1"},
       {"glyphe « a » en double (position 3) renommé « a.2 »"}},
      {R"({"glyphs":[{"name":""},{"name":"unnamed"},{"name":""}]})",
       {"unnamed.1", "unnamed", "unnamed.2"},
       {"glyphe sans nom (position 1) nommé « unnamed.1 »", "glyphe sans nom (position 3) nommé « unnamed.2 »"}},
      {R"({"glyphs":[{"name":"a","unicodes":[97,1114112,55296,57343,1114111]}]})",
       {"a"},
       {"glyphe « a » : U+110000, U+D800, U+DFFF retirés (pas de caractère Unicode : au-delà de U+10FFFF ou "
        "demi-code de U+D800 à U+DFFF)"}},
      {R"({"glyphs":[{"name":"a","unicodes":[97,65,1114111]},{"name":"b"}]})", {"a", "b"}, {}},
      {"{}", {}, {}},
  };
  for (const Case& c : cases) {
    auto font = parse_project(c.text, Lang::Fr);
    ASSERT_TRUE(font.ok()) << font.error();
    std::vector<std::string> names, repairs;
    for (const GlyphHandle& g : font->glyphs) names.push_back(g->name);
    for (const auto& repair : font->opening_repairs) repairs.push_back(repair.first);
    EXPECT_EQ(names, c.names) << c.text;
    EXPECT_EQ(repairs, c.repairs) << c.text;
    EXPECT_EQ(font->opening_repairs.size(), c.repairs.size());
    // Every glyph is reachable by its name, and the earlier glyph keeps its own.
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(glyph_index(*font, names[i]), i) << c.text;
  }
  auto points = parse_project(R"({"glyphs":[{"name":"a","unicodes":[97,1114112,55296,57343,1114111]}]})", Lang::Fr);
  ASSERT_TRUE(points.ok());
  EXPECT_EQ(points->glyphs[0]->unicodes, (std::vector<std::uint32_t>{97, 1114111}));
  EXPECT_EQ(points->opening_repairs[0].second,
            "glyph “a”: U+110000, U+D800, U+DFFF removed (no Unicode character: past U+10FFFF or a surrogate from "
            "U+D800 to U+DFFF)");
}

TEST(ProjectFormat, MajorVersion) {
  EXPECT_EQ(format_major_version("quillora/1"), 1u);
  EXPECT_EQ(format_major_version("quillora/2.7"), 2u);
  EXPECT_EQ(format_major_version("quillora/+3"), 3u);
  for (std::string_view tag : {"quillora/", "quillora/-1", "quillora/x", "quillora/4294967296", "inkhollow/2"})
    EXPECT_FALSE(format_major_version(tag)) << tag;
  EXPECT_TRUE(is_newer_format("quillora/2"));
  EXPECT_TRUE(is_newer_format("quillora/10.1"));
  EXPECT_FALSE(is_newer_format("quillora/1.9"));
  EXPECT_FALSE(is_newer_format("quillora/"));
}

TEST(ProjectBoards, DefaultNamesAndCanvasGlyphNames) {
  for (std::string_view name : {"Planche 12", "  Board 3  ", "Board", "", "Planche", "\xC2\xA0" "Board 1\xE2\x80\x83"})
    EXPECT_TRUE(is_default_board_name(name)) << name;
  for (std::string_view name : {"Board 1a", "board 1", "Planche  2", "Planche -2", "Board 1 2", "Board3",
                                "Board \xD9\xA3"})
    EXPECT_FALSE(is_default_board_name(name)) << name;

  const std::string prefix(kCanvasGlyphPrefix);
  EXPECT_EQ(prefix.size(), 11u);
  EXPECT_EQ(canvas_glyph_name(0), prefix + "0");
  EXPECT_EQ(canvas_glyph_board_index(prefix + "07"), 7u);
  EXPECT_EQ(canvas_glyph_board_index(prefix + "+3"), 3u);
  for (std::string rest : {"", "+", "-1", "--1", "3a", "x", "99999999999999999999"})
    EXPECT_FALSE(canvas_glyph_board_index(prefix + rest)) << rest;

  std::vector<Board> boards(2);
  boards[0].name = " Board 3 ";
  boards[1].canvas.anchors.push_back({"a", 0, 0});  // anchors alone do not count
  EXPECT_TRUE(boards_are_default(boards));
  boards[1].canvas.guides.push_back({});
  EXPECT_FALSE(boards_are_default(boards));
}

TEST(ProjectSave, CanvasGlyphsFoldedIntoBoardsOnTheWrittenCopy) {
  Font font;
  font.boards.edit().resize(3);
  Glyph canvas = new_glyph(canvas_glyph_name(2));
  Layer drawing;
  drawing.contours.push_back({{n(0, 0, NodeKind::Move), n(5, 5, NodeKind::Line)}, false});
  canvas.layers["m01"] = drawing;
  font.glyphs.emplace_back(canvas);
  font.glyphs.emplace_back(new_glyph(canvas_glyph_name(9)));
  font.glyphs.emplace_back(new_glyph(std::string(kCanvasGlyphPrefix) + "x"));
  auto text = project_to_json(font);
  ASSERT_TRUE(text.ok());
  auto back = parse_project(*text, Lang::Fr);
  ASSERT_TRUE(back.ok()) << back.error();
  ASSERT_EQ(back->glyphs.size(), 1u);
  EXPECT_EQ(back->glyphs[0]->name, std::string(kCanvasGlyphPrefix) + "x");
  EXPECT_EQ(back->boards.at(2).canvas, drawing);
  EXPECT_EQ(font.glyphs.size(), 3u);
}

class ProjectSaveFiles : public ::testing::Test {
 protected:
  void TearDown() override { set_safe_write_fault(SafeWriteFault::None); }
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir;
};

TEST_F(ProjectSaveFiles, OpenSaveOpenSaveIsByteIdentical) {
  test_records::RandomRecords random(7);
  Font drawn = random.font();
  for (GlyphHandle& glyph : drawn.glyphs)
    for (auto& [key, layer] : glyph.edit().layers)
      for (Component& component : layer.components) component.aligned = false;
  Font kerned;
  kerned.glyphs.emplace_back(new_glyph("A", 0x41));
  kerned.masters[0].kerning["A"]["V"] = -40;
  for (const Font& font : {new_font(), kerned, drawn}) {
    fs::path path = dir.path() / "Alphabet.quillora";
    ASSERT_TRUE(save_project(font, path, Lang::Fr).ok());
    auto first = open_project(path, Lang::Fr);
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(save_project(*first, path, Lang::Fr).ok());
    std::string saved = slurp(path);
    auto second = open_project(path, Lang::Fr);
    ASSERT_TRUE(second.ok()) << second.error();
    ASSERT_TRUE(save_project(*second, path, Lang::Fr).ok());
    EXPECT_EQ(slurp(path), saved);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"Alphabet.quillora"});
  }
}

TEST_F(ProjectSaveFiles, FailedWritesLeaveTheTargetAsItWas) {
  fs::path path = dir.path() / "Alphabet.quillora";
  put(path, "old text");
  Font font;
  for (SafeWriteFault fault : {SafeWriteFault::Create, SafeWriteFault::Write, SafeWriteFault::Sync, SafeWriteFault::Rename}) {
    set_safe_write_fault(fault);
    auto saved = save_project(font, path, Lang::Fr);
    set_safe_write_fault(SafeWriteFault::None);
    ASSERT_FALSE(saved.ok());
    EXPECT_FALSE(saved.error().empty());
    EXPECT_EQ(saved.error().find("quillora"), std::string::npos) << saved.error();
    EXPECT_EQ(slurp(path), "old text");
    EXPECT_EQ(folder_names(), std::vector<std::string>{"Alphabet.quillora"});
  }
  set_safe_write_fault(SafeWriteFault::Write);
  EXPECT_EQ(save_project(font, path, Lang::Fr).error(), "disque plein");
}

TEST_F(ProjectSaveFiles, ReadOnlyTargetRefusedAndModeKept) {
  fs::path path = dir.path() / "Alphabet.quillora";
  put(path, "old text");
  ::chmod(path.c_str(), 0444);
  auto saved = save_project(Font{}, path, Lang::Fr);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "fichier en lecture seule");
  EXPECT_EQ(slurp(path), "old text");
  EXPECT_EQ(folder_names(), std::vector<std::string>{"Alphabet.quillora"});

  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(save_project(Font{}, path, Lang::Fr).ok());
  struct stat st {};
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ProjectSaveFiles, StaleTemporaryFileIsNeitherUsedNorClobbered) {
  fs::path path = dir.path() / "Alphabet.quillora";
  fs::path stale = dir.path() / "Alphabet.quillora.tmp";
  put(path, "old text");
  put(stale, "someone else's");
  ::chmod(stale.c_str(), 0444);
  ASSERT_TRUE(save_project(Font{}, path, Lang::Fr).ok());
  EXPECT_EQ(slurp(stale), "someone else's");
  EXPECT_TRUE(parse_project(slurp(path), Lang::Fr).ok());
  fs::path json = dir.path() / "notes.json";
  ASSERT_TRUE(save_project(Font{}, json, Lang::Fr).ok());
  EXPECT_TRUE(fs::exists(json));
}

TEST_F(ProjectSaveFiles, RepairedCopyWrittenFontUnchanged) {
  Font font;
  font.masters[0].ascender = kInf;
  font.axes.push_back(Axis{"wght", "Weight", 100, kNaN, 900});
  // A kept real that is not finite is written as 0 and counted with the others.
  KeptValue lib = KeptValue::dict();
  lib.items.push_back(KeptValue::number(kInf, "com.example.scale"));
  font.masters[0].kept.set("ufo.lib", lib);
  fs::path path = dir.path() / "a.quillora";
  auto saved = save_project(font, path, Lang::Fr);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(*saved, 3u);
  EXPECT_TRUE(std::isinf(font.masters[0].ascender));
  EXPECT_TRUE(std::isnan(font.axes[0].default_));
  auto back = open_project(path, Lang::Fr);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->masters[0].ascender, 800);
  EXPECT_EQ(back->masters[0].kept.find("ufo.lib")->find("com.example.scale")->real, 0.0);
  EXPECT_EQ(back->repaired_count, 0u);
  EXPECT_NE(slurp(path).find(R"("ascender":800.0)"), std::string::npos);
}

// Every save either reopens or is refused before a byte is written.
TEST_F(ProjectSaveFiles, FontsItsReaderWouldRefuseAreNotWritten) {
  auto deep_kept = [](int levels) {
    KeptValue value = KeptValue::string("x", "k");
    for (int i = 0; i < levels; ++i) {
      KeptValue dict = KeptValue::dict("k");
      dict.items.push_back(std::move(value));
      value = std::move(dict);
    }
    KeptValue section = KeptValue::dict();
    section.items.push_back(std::move(value));
    Kept kept;
    kept.set("ufo.lib", std::move(section));
    return kept;
  };
  auto with_glyph = [](std::string name, double x) {
    Font font;
    Glyph glyph = new_glyph(std::move(name));
    Contour contour;
    contour.nodes = {n(0, 0, NodeKind::Line), n(x, 0, NodeKind::Line), n(0, 10, NodeKind::Line)};
    glyph.layers[font.masters[0].id].contours.push_back(contour);
    font.glyphs.emplace_back(std::move(glyph));
    return font;
  };
  struct Case {
    const char* what;
    std::function<void(Font&)> damage;
    const char* said;
  } cases[] = {
      {"upm 1", [](Font& f) { f.info.upm = 1; }, "1 units per em, outside 16 to 16384"},
      {"upm 65535", [](Font& f) { f.info.upm = 65535; }, "65535 units per em"},
      {"node 1e23", [&](Font& f) { f = with_glyph("a", 1e23); }, "glyph “a”, layer m01: a node beyond"},
      {"lone surrogate", [&](Font& f) { f = with_glyph("a\xED\xA0\x80", 10); }, "not valid Unicode, after “"},
      {"past U+10FFFF", [](Font& f) { f.info.family = "Z\xF4\x90\x80\x80"; }, "not valid Unicode"},
      {"kept 40 deep", [&](Font& f) { f.kept = deep_kept(40); }, "font: kept values nested more than 32 levels deep (ufo.lib > k > k"},
      {"glyph kept", [&](Font& f) { f = with_glyph("a", 10); f.glyphs[0].edit().kept = deep_kept(40); }, "glyph “a”: kept values"},
  };
  const fs::path path = dir.path() / "a.quillora";
  for (const Case& c : cases) {
    Font font;
    c.damage(font);
    auto saved = save_project(font, path, Lang::En);
    ASSERT_FALSE(saved.ok()) << c.what;
    EXPECT_NE(saved.error().find("save refused, the project could not be opened again: "), std::string::npos) << saved.error();
    EXPECT_NE(saved.error().find(c.said), std::string::npos) << c.what << ": " << saved.error();
    EXPECT_FALSE(fs::exists(path)) << c.what;
    EXPECT_FALSE(save_project(font, path, Lang::Fr).error().empty());
  }
  // At the bounds the project is written and reads back the same.
  Font font = with_glyph("a\xF0\x9F\x98\x80", 1e6);
  font.info.upm = 16384;
  font.kept = deep_kept(30);
  ASSERT_TRUE(save_project(font, path, Lang::En).ok());
  auto back = open_project(path, Lang::En);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->kept, font.kept);
  EXPECT_EQ(back->info.upm, 16384);
  EXPECT_EQ(back->glyphs[0]->layers.at("m01").contours[0].nodes[1].x, 1e6);
}

// Mutations of a rich project text open or fail with an opening message, never otherwise.
TEST(ProjectOpen, MutatedTextsGiveOnlyOpeningMessages) {
  test_records::RandomRecords random(11);
  std::string base = *project_to_json(random.font());
  std::mt19937_64 rng(5);
  const std::string prefixes[] = {"fichier vide", "fichier tronqu\xC3\xA9 ou invalide (",
                                  "le fichier n\xE2\x80\x99" "est pas du texte"};
  for (int i = 0; i < 20000; ++i) {
    std::string text = base;
    for (int k = int(rng() % 4); k >= 0; --k) {
      size_t at = rng() % (text.size() + 1);
      switch (rng() % 4) {
        case 0: text.insert(at, 1, "{}[],:\"0n-e\\ \x80"[rng() % 15]); break;
        case 1: if (at < text.size()) text.erase(at, 1 + rng() % 8); break;
        case 2: if (at < text.size()) text[at] = char(rng()); break;
        default: text.resize(at); break;
      }
    }
    auto font = parse_project(text, Lang::Fr);
    if (font) continue;
    bool known = false;
    for (const std::string& prefix : prefixes) known = known || font.error().starts_with(prefix);
    ASSERT_TRUE(known) << font.error();
  }
}

}  // namespace
}  // namespace quillora
