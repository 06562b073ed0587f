/*
 * Checks the settings record on its way to JSON text and back, then through the settings folder,
 * and finally in the program that starts from it. The pure conversions settings_to_json and
 * settings_from_json come first, and the loading and saving tests build on them. SettingsTest
 * points the configuration folder at a temporary directory and sets a French locale, because both
 * the file's place and the default language and sample come from the environment. The last tests
 * follow the values into the window options, a scripted command line and the first ImGui frame.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include <imgui.h>

#include "app/program/program.h"
#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "app/shell/font_facts.h"
#include "app/shell/settings.h"
#include "app/shell/window_layer.h"
#include "imgui_fixture.h"
#include "core/model/outline.h"  // the interface and the model side by side
#include "platform/files.h"
#include "test_support.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

// The French environment, and a fresh settings folder.
class SettingsTest : public ::testing::Test {
 protected:
  fs::path folder() const { return config_.path() / "Quillora"; }
  fs::path file() const { return folder() / "settings.json"; }
  // A failed ASSERT leaves only this helper, so the calling test would go on without its file.
  void write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(write_file_safely(path, text));
  }

  // The order of these members matters: config_ must exist before config_home_ reads its path, and
  // since members are destroyed in reverse, the variables go before the folder does.
  TempDir config_;
  EnvVar config_home_{"XDG_CONFIG_HOME", config_.path().c_str()};
  EnvVar lang_{"LANG", "fr_FR.UTF-8"};
  EnvVar lc_all_{"LC_ALL", nullptr};
};

// Every key of the file, in the order it is written.
const char* const kKeys[] = {
    "lang", "theme", "recent", "window_w", "window_h", "ui_zoom", "cell", "sample", "preview_size",
    "show_masters", "show_metrics", "show_fill", "show_coords", "show_scan", "show_ghost", "ghost_always",
    "show_rulers", "show_witness", "witness_h", "witness", "witness_word", "witness_table", "show_comb",
    "comb_marks", "comb_scale", "show_tunni", "harmonize_handles", "harmonize_fidelity", "seam_continuity",
    "seam_tension", "seam_ease", "seam_live", "seam_radius", "show_background", "show_guides", "show_color",
    "snap", "snap_metrics", "snap_guides", "snap_nodes", "snap_grid", "snap_italic", "grid_step", "show_grid",
    "int_coords", "backdrop_follows", "brush", "brush_preset", "pressure", "nib_source", "brush_merge",
    "brush_skeleton", "ghost_font", "smooth_radius", "smooth_strength", "export_dir", "bookmarks",
    "update_check", "update_last", "svg_scale", "font_list", "list_hidden"};

// The keys of the object's own members: the lines indented by exactly two spaces.
std::vector<std::string> top_level_keys(const std::string& text) {
  // A nested line has a third space where this pattern wants the quote, so only the outer members
  // match. Text inside a value cannot match either, because JSON writes its line breaks as an
  // escape. Adding 4 skips the line break, two spaces and quote, which leaves the position on the
  // key's first letter.
  std::vector<std::string> keys;
  size_t at = 0;
  while ((at = text.find("\n  \"", at)) != std::string::npos) {
    at += 4;
    keys.push_back(text.substr(at, text.find('"', at) - at));
  }
  return keys;
}

}  // namespace

TEST_F(SettingsTest, FrenchDefaultsAreWrittenAsTheFileShowsThem) {
  const std::string text = settings_to_json(default_settings());
  // Floating-point fields keep a decimal even when whole, as in 1360.0, while an empty list stays
  // on one line. Accented letters are written as they are, not as escapes.
  const std::string head =
      "{\n"
      "  \"lang\": \"Fr\",\n"
      "  \"theme\": \"Dark\",\n"
      "  \"recent\": [],\n"
      "  \"window_w\": 1360.0,\n"
      "  \"window_h\": 860.0,\n"
      "  \"ui_zoom\": 1.0,\n"
      "  \"cell\": 84.0,\n"
      "  \"sample\": \"Hamburgefonstiv\\nVoyez le brick géant que j’examine près du wharf\",\n"
      "  \"preview_size\": 72.0,\n";
  const std::string witness =
      "\n"
      "  \"witness\": [\n"
      "    \"\",\n"
      "    \"\",\n"
      "    \"\",\n"
      "    \"\"\n"
      "  ],\n"
      "  \"witness_word\": \"\",\n";
  // The object closes right after melt: soft_pressure does not appear for the default brush, but
  // it does in the next test, where it is true.
  const std::string brush =
      "\n"
      "  \"brush\": {\n"
      "    \"name\": \"Pinceau\",\n"
      "    \"nib\": \"Round\",\n"
      "    \"min\": 8.0,\n"
      "    \"max\": 130.0,\n"
      "    \"gamma\": 1.4,\n"
      "    \"taper\": 90.0,\n"
      "    \"angle\": 0.0,\n"
      "    \"edge\": 0.0,\n"
      "    \"smoothing\": 0.6,\n"
      "    \"melt\": 0.0\n"
      "  },\n"
      "  \"brush_preset\": 2,\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find(witness), std::string::npos) << text;
  EXPECT_NE(text.find(brush), std::string::npos) << text;
  EXPECT_NE(text.find("\n  \"bookmarks\": [],\n"), std::string::npos);
  EXPECT_NE(text.find("\n  \"grid_step\": 10.0,\n"), std::string::npos);
  EXPECT_NE(text.find("\n  \"smooth_strength\": 0.4,\n"), std::string::npos);
  EXPECT_NE(text.find("\n  \"pressure\": \"Auto\",\n  \"nib_source\": \"Fixed\",\n"), std::string::npos);
  // The text ends at the closing brace, with no line break after it.
  const std::string tail = "\n  \"list_hidden\": []\n}";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // Comparing the full list catches a key that is missing, added or moved, which the excerpts
  // above would not notice.
  EXPECT_EQ(top_level_keys(text), std::vector<std::string>(std::begin(kKeys), std::end(kKeys)));
}

TEST_F(SettingsTest, EveryFieldReadsBackAsWritten) {
  Settings s = default_settings();
  s.lang = Lang::En;
  s.theme = Theme::Light;
  // Quotes and backslashes need escaping in JSON, and the accented path has to come through as
  // UTF-8.
  s.recent = {"C:\\Fonts\\a \"b\".quillora", "/home/é/c.quillora"};
  s.window_w = 1500.5f;
  s.window_h = 900;
  s.ui_zoom = 1.25f;
  s.cell = 120;
  s.sample = "line\tone\nline two\x01";
  s.preview_size = 9.5f;
  s.show_masters = s.ghost_always = s.show_witness = s.show_comb = s.show_tunni = s.harmonize_handles = true;
  s.show_metrics = s.show_fill = s.show_coords = s.show_scan = s.show_ghost = s.show_rulers = false;
  s.witness_h = 200;
  s.witness = {"A/?B", "", "1/two", "!"};
  s.witness_word = "Hamburg/?";
  s.witness_table = s.comb_marks = s.seam_live = false;
  s.comb_scale = 0.1f;
  s.harmonize_fidelity = 0;
  // 255 is the largest value this field accepts; the refusal test below shows 256 being turned
  // down.
  s.seam_continuity = 255;
  // A very small and a very large float: the digits written must read back as exactly the same
  // value, since the whole records are compared for equality.
  s.seam_tension = 1e-7f;
  s.seam_ease = 3e12f;
  s.seam_radius = 0;
  s.show_background = s.show_guides = s.show_color = s.snap = s.snap_metrics = false;
  s.snap_guides = s.snap_nodes = s.snap_italic = s.int_coords = s.backdrop_follows = false;
  s.snap_grid = s.show_grid = s.brush_skeleton = s.font_list = true;
  s.grid_step = 0.1;
  s.brush = brush_presets()[4];
  s.brush.soft_pressure = true;
  // The largest 64-bit value would lose digits if it passed through a double, so the number must
  // be read as an integer.
  s.brush_preset = std::numeric_limits<uint64_t>::max();
  s.pressure = PressureSource::Fixed;
  s.nib_source = NibSource::Rotation;
  s.brush_merge = s.update_check = false;
  s.ghost_font = "/usr/share/fonts/x.ttf";
  s.smooth_radius = 40;
  s.smooth_strength = 1.5;
  s.export_dir = "/tmp/out";
  s.bookmarks = {{"a", "b"}, {"", "é"}};
  s.update_last = 1765000000;
  s.svg_scale = 2;
  s.list_hidden = {"preview", "note"};

  const std::string text = settings_to_json(s);
  auto back = settings_from_json(text);
  ASSERT_TRUE(back) << back.error() << "\n" << text;
  EXPECT_TRUE(*back == s) << text;
  EXPECT_NE(text.find("\n    \"C:\\\\Fonts\\\\a \\\"b\\\".quillora\",\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"line\\tone\\nline two\\u0001\""), std::string::npos);
  EXPECT_NE(text.find("  \"bookmarks\": [\n    [\n      \"a\",\n      \"b\"\n    ],\n"), std::string::npos);
  EXPECT_NE(text.find("\n    \"melt\": 0.0,\n    \"soft_pressure\": true\n  },\n"), std::string::npos);
  // The count equals the length of kKeys. The additional soft_pressure line is indented deeper, so
  // it is not counted.
  EXPECT_EQ(top_level_keys(text).size(), 62u);
}

TEST_F(SettingsTest, OnePathIsAThreeLineArray) {
  Settings s = default_settings();
  s.recent = {"/a/b.quillora"};
  EXPECT_NE(settings_to_json(s).find("\n  \"recent\": [\n    \"/a/b.quillora\"\n  ],\n"), std::string::npos);
}

TEST_F(SettingsTest, NumbersThatAreNotFiniteAreWrittenAsTheirDefaults) {
  Settings s = default_settings();
  // JSON has no notation for NaN or infinity. Writing null instead would be worse than losing one
  // number, because the reader refuses null here and the whole file would then be dropped.
  s.window_w = std::numeric_limits<float>::quiet_NaN();
  s.ui_zoom = std::numeric_limits<float>::infinity();
  s.grid_step = -std::numeric_limits<double>::infinity();
  s.brush.max = std::numeric_limits<double>::quiet_NaN();
  const std::string text = settings_to_json(s);
  EXPECT_EQ(text.find("null"), std::string::npos) << text;
  auto back = settings_from_json(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->window_w, 1360.0f);
  EXPECT_EQ(back->ui_zoom, 1.0f);
  EXPECT_EQ(back->grid_step, 10.0);
  EXPECT_EQ(back->brush.max, 130.0);
}

TEST_F(SettingsTest, ValidFilesFillMissingKeysWithDefaults) {
  const Settings d = default_settings();
  struct Case {
    const char* text;
    // Each function edits a fresh copy of the defaults, so the comparison also proves that no
    // other field moved.
    std::function<void(Settings&)> expect;  // what differs from the defaults
  };
  // Unknown keys are skipped at both levels, whatever they hold, and a whole number is accepted
  // for a floating-point field. A partial brush object keeps the default for the members it leaves
  // out.
  const Case cases[] = {
      {"{}", [](Settings&) {}},
      {" \r\n\t{ }\n\n", [](Settings&) {}},
      {R"({"lang": "En"})", [](Settings& s) { s.lang = Lang::En; }},  // the sample stays French
      {R"({"window_w": 1500})", [](Settings& s) { s.window_w = 1500; }},
      {R"({"future_key": {"deep": [1, null, "x"]}, "snap": false})", [](Settings& s) { s.snap = false; }},
      {R"({"brush": {"max": 200}})", [](Settings& s) { s.brush.max = 200; }},
      {R"({"brush": {"max": 200, "future": 1}, "seam_continuity": 255, "brush_preset": 18446744073709551615})",
       [](Settings& s) {
         s.brush.max = 200;
         s.seam_continuity = 255;
         s.brush_preset = std::numeric_limits<uint64_t>::max();
       }},
      {R"({"ui_zoom": 0, "cell": -5.5e1})",  // nothing is clamped on reading
       [](Settings& s) {
         // The zero zoom is kept as read; it is the application state that limits the zoom, as the
         // last test shows.
         s.ui_zoom = 0;
         s.cell = -55;
       }},
      {R"({"recent": ["1","2","3","4","5","6","7","8","9","10","11","12"]})",
       [](Settings& s) { s.recent = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}; }},
      {R"({"bookmarks": [["a", "b"]], "witness": ["1", "2", "3", "4"]})",
       [](Settings& s) {
         s.bookmarks = {{"a", "b"}};
         s.witness = {"1", "2", "3", "4"};
       }},
  };
  for (const auto& c : cases) {
    auto got = settings_from_json(c.text);
    ASSERT_TRUE(got) << c.text << ": " << got.error();
    Settings want = d;
    c.expect(want);
    EXPECT_TRUE(*got == want) << c.text;
  }
  // The missing sample is filled from the environment's language, not from the language named in
  // the file.
  EXPECT_EQ(settings_from_json(R"({"lang": "En"})")->sample, default_sample(Lang::Fr));
}

TEST_F(SettingsTest, AnyFaultRefusesTheWholeFile) {
  // One wrong value discards everything, including valid keys beside it. Integer fields refuse 2.0
  // as well as values out of range, enum names are case-sensitive, and witness needs exactly four
  // entries. A repeated known key is refused even when both values agree.
  const char* const cases[] = {
      "",
      "   ",
      "\xEF\xBB\xBF{}",  // a byte-order mark
      "{} x",
      "{}{}",
      "[]",
      "null",
      R"({"snap": 1})",
      R"({"seam_continuity": 256})",
      R"({"seam_continuity": 2.0})",
      R"({"svg_scale": -1})",
      R"({"brush_preset": -1})",
      R"({"update_last": 1.5})",
      R"({"nib_source": "tilt"})",
      R"({"theme": {"Light": null}})",
      R"({"witness": ["", "", ""]})",
      R"({"witness": ["", "", "", "", ""]})",
      R"({"bookmarks": [["a", "b", "c"]]})",
      R"({"recent": ["a", 1]})",
      R"({"lang": "En", "snap": true, "lang": "En"})",
      R"({"lang": null})",
      R"({"window_w": null})",
      R"({"sample": null})",
      R"({"recent": null})",
      R"({"brush": null})",
      R"({"brush": {"nib": "round"}})",
      R"({"brush": {"max": 1, "max": 2}})",
      R"({"brush": ["Pinceau"]})",
      R"({"window_w": "1360"})",
      R"({"snap": true,})",
      "{\"sample\": \"\xC3\x28\"}",  // not UTF-8
  };
  for (const char* text : cases) {
    EXPECT_FALSE(settings_from_json(text)) << text;
    // The same text then goes through the disk, where the refusal has to end in plain defaults
    // rather than an error.
    write(file(), text);
    EXPECT_TRUE(load_settings(false) == default_settings()) << text;
  }
}

TEST_F(SettingsTest, LanguageFromTheEnvironment) {
  struct Case { const char* lang; const char* lc_all; Lang want; };
  // LANG decides alone whenever it is set and valid UTF-8, even when empty: "" with LC_ALL en_US
  // gives French. Only a missing LANG hands over to LC_ALL. English needs a lowercase "en" at the
  // start, so "english" passes while "EN" and "e" fall back to French.
  const Case cases[] = {
      {"en_GB.UTF-8", nullptr, Lang::En}, {"fr_FR", "en_US", Lang::Fr}, {nullptr, "en", Lang::En},
      {"EN", nullptr, Lang::Fr},          {nullptr, nullptr, Lang::Fr}, {"e", nullptr, Lang::Fr},
      {"english", nullptr, Lang::En},     {"", "en_US", Lang::Fr},      {"en\xFF", "fr", Lang::Fr},
      {"\xFF", "en_US", Lang::En},  // LANG that is not UTF-8 counts as missing
  };
  for (const auto& c : cases) {
    // These two replace the fixture's French values for one pass of the loop.
    EnvVar l("LANG", c.lang);
    EnvVar lc("LC_ALL", c.lc_all);
    const Settings d = default_settings();
    EXPECT_EQ(d.lang, c.want) << (c.lang ? c.lang : "-") << " " << (c.lc_all ? c.lc_all : "-");
    EXPECT_EQ(d.sample, default_sample(c.want));
    EXPECT_EQ(settings_language_code(), c.want == Lang::En ? "en" : "fr");
  }
  // Sizes are in bytes: the French sample has 64 characters, but its two accented letters take two
  // bytes each and its curly apostrophe three, which makes 68.
  EXPECT_EQ(default_sample(Lang::Fr).size(), 68u);
  EXPECT_EQ(default_sample(Lang::En).size(), 52u);
}

TEST_F(SettingsTest, LoadingCreatesTheFolderButNoFile) {
  Settings s = load_settings(false);
  EXPECT_TRUE(s == default_settings());
  EXPECT_TRUE(fs::is_directory(folder()));
  EXPECT_FALSE(fs::exists(file()));
  write(file(), R"({"theme": "Light", "lang": "En"})");
  s = load_settings(false);
  EXPECT_EQ(s.theme, Theme::Light);
  // The language saved in the file wins over LANG, which is still French here.
  EXPECT_EQ(settings_language_code(), "en");
}

TEST_F(SettingsTest, ADamagedFileIsKeptAsideAndLeftInPlace) {
  // The theme is valid, but the number given for snap spoils the whole file, so Light must not
  // survive either.
  const std::string damaged = R"({"theme": "Light", "snap": 1})";
  write(file(), damaged);
  write(folder() / "settings.json.bad", "an older damaged file");
  EXPECT_TRUE(load_settings(false) == default_settings());
  // The newest damaged file replaces the older copy instead of being dropped because the name is
  // taken.
  EXPECT_EQ(*read_file(folder() / "settings.json.bad"), damaged);
  EXPECT_EQ(*read_file(file()), damaged);  // replaced only by the next save
}

TEST_F(SettingsTest, TheEarlierProgramsFileIsTakenOverOnce) {
  write(config_.path() / "Inkhollow" / "settings.json", R"({"lang": "En"})");
  EXPECT_EQ(load_settings(false).lang, Lang::En);
  EXPECT_EQ(*read_file(file()), R"({"lang": "En"})");
  // Ours wins once it exists.
  (void)write_file_safely(file(), R"({"theme": "Light"})");
  // The earlier program's file still says English. Getting French shows that it is no longer
  // consulted: our file names no language, so the environment's is used.
  const Settings s = load_settings(false);
  EXPECT_EQ(s.lang, Lang::Fr);
  EXPECT_EQ(s.theme, Theme::Light);
}

TEST_F(SettingsTest, SavingWritesTheWholeRecord) {
  Settings s = default_settings();
  s.recent = {"/x.quillora"};
  // The test never calls load_settings, so saving cannot count on an earlier load having made the
  // folder.
  save_settings(s);
  auto bytes = read_file(file());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, settings_to_json(s));
}

TEST_F(SettingsTest, ScriptedRunsNeverWrite) {
  write(config_.path() / "Inkhollow" / "settings.json", R"({"lang": "En"})");
  write(file(), "{damaged");
  // The flag marks the run as scripted, and the record carries that on as read_only, which is what
  // makes the later save_settings do nothing.
  Settings read = load_settings(true);
  EXPECT_TRUE(read.read_only);
  read.theme = Theme::Light;
  save_settings(read);
  EXPECT_EQ(*read_file(file()), "{damaged");
  EXPECT_FALSE(fs::exists(folder() / "settings.json.bad"));
  // Both fields changed since the defaults are put back first. Equality then shows that the
  // damaged file gave French defaults, not the English of the earlier program's file.
  read.read_only = false;
  read.theme = default_settings().theme;
  EXPECT_TRUE(read == default_settings());
  fs::remove(file());
  // With our file gone, a normal load would take over the earlier one and create the file; a
  // scripted load must not.
  save_settings(load_settings(true));  // no copy of the earlier program's file either
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_FALSE(load_settings(false).read_only);
}

// The command line alone makes a run scripted: the window is told so, a
// window that cannot start is reported on standard error only, and the
// settings file stays as it was.
TEST_F(SettingsTest, TheCommandLineMakesTheRunScripted) {
  write(file(), "{damaged");
  for (const bool scripted : {false, true}) {
    // The first pass leaves a copy of the damaged file. Without this removal the scripted pass
    // would find it and fail.
    fs::remove(folder() / "settings.json.bad");
    // It stays empty unless the window layer is really called, so the comparison below also fails
    // when the program stops before reaching the window.
    std::optional<bool> window_scripted;
    bool box_shown = false;
    WindowLayer layer;
    layer.run = [&](const WindowOptions& o, const AppCreator&) -> Result<int> {
      window_scripted = o.scripted;
      // Failing here ends the run before any window or application state exists, which lets the
      // test reach the error path without a display.
      return fail("no display");
    };
    layer.show_error_box = [&](const std::string&, const std::string&) { box_shown = true; };
    std::ostringstream out, err;
    const std::vector<std::string> args =
        scripted ? std::vector<std::string>{"quillora", "--screenshot=out.png"} : std::vector<std::string>{"quillora"};
    EXPECT_EQ(run_program(args, out, err, &layer), 1);
    EXPECT_EQ(window_scripted, scripted);
    EXPECT_EQ(box_shown, !scripted);
    EXPECT_NE(err.str().find("no display"), std::string::npos) << err.str();
    EXPECT_EQ(fs::exists(folder() / "settings.json.bad"), !scripted);
  }
}

TEST_F(SettingsTest, WindowOpensAtTheSavedSize) {
  Settings s = default_settings();
  s.window_w = 1500;
  s.window_h = 900;
  auto o = window_options(s, false);
  EXPECT_EQ(o.inner_w, 1500);
  EXPECT_EQ(o.inner_h, 900);
  s.window_w = std::numeric_limits<float>::infinity();
  o = window_options(s, false);
  // One unusable dimension resets both: the height returns to 860 although 900 was valid.
  EXPECT_EQ(o.inner_w, 1360);
  EXPECT_EQ(o.inner_h, 860);
}

namespace {

struct QuietContext : GuiContext {
  void request_repaint() override {}
  void request_repaint_after(double) override {}
  void request_screenshot() override {}
  void close_window() override {}
  void cancel_close() override {}
  // Removes this object from the repaint contexts, so that no pointer to it is kept once it is
  // gone.
  ~QuietContext() override { unregister_repaint_context(this); }
};

}  // namespace

// Kept apart from SettingsTest because the frame calls below need ImGui set up. That fixture's
// French locale is therefore missing here, and the test sets LANG itself.
class AppSettingsTest : public ImGuiTest {};

TEST_F(AppSettingsTest, TheStateStartsFromTheSavedSettings) {
  EnvVar lang("LANG", "fr_FR.UTF-8");
  std::filesystem::create_directories(settings_folder());
  ASSERT_TRUE(write_file_safely(settings_folder() / "settings.json",
                                R"({"lang": "En", "theme": "Light", "ui_zoom": 9.0, "backdrop_follows": false})"));
  QuietContext ctx;
  auto s = new_app_state({"quillora"}, ctx, false);
  EXPECT_EQ(s->lang, Lang::En);
  EXPECT_EQ(font_family(*doc(*s).font), "Untitled");
  EXPECT_EQ(s->palette, ui::palette_for_theme(Theme::Light));
  EXPECT_FLOAT_EQ(s->zoom_factor, 5.0f);  // applied within 0.2..5
  // The switch for backdrop_follows is checked only after input_hook has run, with no frame drawn
  // yet.
  RawInput input;
  input_hook(*s, ctx, input);
  EXPECT_FALSE(backdrop_follows_enabled());
  ImGui::NewFrame();
  frame_update(*s, ctx);
  ImGui::Render();
  // The file asked for 9. The stored setting must follow the zoom really in use, otherwise the
  // next save would write the unusable value again.
  EXPECT_FLOAT_EQ(s->settings.ui_zoom, 5.0f);  // the first frame stores the zoom applied
  // This switch does not belong to the state object, so it would stay off for later tests in the
  // same process.
  set_backdrop_follows(true);

  ASSERT_TRUE(write_file_safely(settings_folder() / "settings.json", R"({"ui_zoom": -2})"));
  s = new_app_state({"quillora"}, ctx, false);
  // A negative zoom is not raised to the lower limit of 0.2 but replaced by 1. The setting is
  // already corrected when the state is created, before any frame.
  EXPECT_FLOAT_EQ(s->settings.ui_zoom, 1.0f);
  EXPECT_FLOAT_EQ(s->zoom_factor, 1.0f);
}
