#include <sstream>

#include <gtest/gtest.h>

#include "app/shell/scenario.h"

using namespace quillora;
using namespace quillora::ui;

namespace {

// What one frame of a scenario did to the input.
struct Frame {
  std::vector<InputEvent> events;
  std::vector<std::string> actions;
};

// Plays the warm-up, then `count` frames, against a fixed list of visible texts.
std::vector<Frame> play(Scenario& s, int count, const std::vector<VisibleText>& visible = {},
                        std::ostream* err = nullptr) {
  std::ostringstream sink;
  std::vector<Frame> frames;
  for (int i = 0; i < 11; ++i) {
    RawInput in;
    scenario_step(s, in, visible, err ? *err : sink);
    EXPECT_TRUE(in.events.empty()) << "warm-up frame " << i;
  }
  for (int i = 0; i < count; ++i) {
    RawInput in;
    scenario_step(s, in, visible, err ? *err : sink);
    frames.push_back({in.events, s.pending_actions});
    s.pending_actions.clear();
  }
  return frames;
}

bool is_move(const Frame& f, float x, float y) {
  return f.events.size() == 1 && f.events[0].kind == InputEvent::Kind::PointerMoved && f.events[0].x == x &&
         f.events[0].y == y;
}
bool is_button(const Frame& f, bool down) {
  return f.events.size() == 1 && f.events[0].kind == InputEvent::Kind::PointerButton && f.events[0].pressed == down;
}

VisibleText text_at(std::string text, float x, float y) { return {std::move(text), {{x - 10, y - 5}, {x + 10, y + 5}}}; }

}  // namespace

TEST(ScenarioParser, StepCountsOfTheCommands) {
  struct Case {
    const char* line;
    size_t steps;
  };
  const Case cases[] = {
      {"wait 2.9", 2},       {"wait 0", 0},          {"wait abc", 0},           {"wait", 0},
      {"move 3 4", 1},       {"click 1 2", 3},       {"click 1 2 10", 1 + 4 + 2}, {"dbl 1 2", 5},
      {"drag 0 0 100 50", 5}, {"type Bonjour | Hello", 7 * 3}, {"text  hé ", 1}, {"key S cmd", 2},
      {"key Nope", 0},       {"keydown Space", 1},   {"action a11y", 1},        {"# a comment", 0},
      {"waitfor \"Save\" 12", 1}, {"waitfor", 0},     {"click \"OK\"#2 @4,5 7", 1}, {"Click 1 2", 0},
      {"caption ^Titre | Title", 1}, {"start now", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_scenario(c.line, Lang::Fr).steps.size(), c.steps) << c.line;
  // Lines end at "\n", a "\r" before it dropped.
  EXPECT_EQ(parse_scenario("move 1 1\r\nwait 2\r\n\nup", Lang::Fr).steps.size(), 4u);
}

TEST(ScenarioParser, ClickWithFramesGlidesThenWaitsThenClicks) {
  Scenario s = parse_scenario("click 100 200 10", Lang::Fr);
  auto frames = play(s, 17);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(frames[i].events.size(), 1u) << i;
  EXPECT_TRUE(is_move(frames[9], 100, 200));
  EXPECT_GT(frames[4].events[0].x, 0);
  EXPECT_LT(frames[4].events[0].x, 100);
  for (int i = 10; i < 14; ++i) EXPECT_TRUE(frames[i].events.empty()) << i;
  EXPECT_TRUE(is_button(frames[14], true));
  EXPECT_TRUE(is_button(frames[15], false));
  EXPECT_TRUE(frames[16].events.empty());
  EXPECT_TRUE(s.steps.empty());
}

TEST(ScenarioParser, DragPassesTheMidpointOnItsThirdFrame) {
  Scenario s = parse_scenario("drag 0 0 100 50", Lang::Fr);
  auto frames = play(s, 5);
  EXPECT_TRUE(is_move(frames[0], 0, 0));
  EXPECT_TRUE(is_button(frames[1], true));
  EXPECT_TRUE(is_move(frames[2], 50, 25));
  EXPECT_TRUE(is_move(frames[3], 100, 50));
  EXPECT_TRUE(is_button(frames[4], false));
  EXPECT_TRUE(s.steps.empty());
}

TEST(ScenarioParser, LanguagePartsMarksAndKeys) {
  EXPECT_EQ(pick_language_part(" Bonjour | Hello ", Lang::Fr), "Bonjour");
  EXPECT_EQ(pick_language_part(" Bonjour | Hello ", Lang::En), "Hello");
  EXPECT_EQ(pick_language_part("a|b", Lang::En), "a|b");
  Scenario s = parse_scenario("caption ^Titre | Title\ncamera zoom 2\nstart now\nkey S cmd\naction a11y", Lang::En);
  auto frames = play(s, 3);
  EXPECT_EQ(s.pending_marks, (std::vector<std::string>{"caption ^ Title", "camera zoom 2", "start"}));
  ASSERT_EQ(frames[0].events.size(), 1u);
  EXPECT_EQ(frames[0].events[0].kind, InputEvent::Kind::Key);
  EXPECT_TRUE(frames[0].events[0].modifiers.ctrl);
  EXPECT_TRUE(frames[0].events[0].modifiers.command);
  EXPECT_FALSE(frames[0].events[0].modifiers.mac_cmd);
  EXPECT_FALSE(frames[1].events[0].pressed);
  EXPECT_EQ(s.modifiers, Modifiers{});  // nothing held afterwards
  EXPECT_EQ(frames[2].actions, std::vector<std::string>{"a11y"});
  EXPECT_EQ(s.step_label, "action a11y");
}

TEST(ScenarioTargets, LabelsMatchExactlyByPrefixSuffixOrPart) {
  const std::vector<VisibleText> texts = {text_at("Save as…", 10, 10), text_at(" Save ", 20, 20),
                                          text_at("Chargement de la fonte", 30, 30), text_at("demo.ufo", 40, 40),
                                          text_at("Save", 50, 50), text_at("*", 60, 60),
                                          text_at("6\u202F253 glyphes", 70, 70), text_at("Master LightCondensed", 80, 80)};
  struct Case {
    const char* label;
    std::optional<uint32_t> index;
    std::optional<Point2> at;
  };
  const Case cases[] = {
      {"Save", {}, Point2{50, 50}},       // the topmost of the exact matches
      {"Save", 1, Point2{20, 20}},        // trimmed texts, counted from 1
      {"Save", 0, Point2{20, 20}},        // 0 counts as 1
      {"Save", 3, std::nullopt},
      {"Save*", 1, Point2{10, 10}},
      {"*.ufo", {}, Point2{40, 40}},
      {"*fonte*", {}, Point2{30, 30}},
      {"Nope | *fonte*", {}, Point2{30, 30}},  // alternatives in order
      {"*", {}, Point2{60, 60}},
      {"save", {}, std::nullopt},              // case-sensitive
      {"*6?253*", {}, Point2{70, 70}},         // `?` is one character, however many bytes
      {"6?253*", {}, Point2{70, 70}},
      {"*6??253*", {}, std::nullopt},
      {"Master*LightCondensed", {}, Point2{80, 80}},  // a star inside the label
      {"M*r*Condensed", {}, Point2{80, 80}},
      {"Master*Light", {}, std::nullopt},      // the whole text, not a part of it
      {"S?ve", {}, Point2{50, 50}},
  };
  for (const auto& c : cases) {
    auto p = find_target(texts, c.label, c.index);
    ASSERT_EQ(p.has_value(), c.at.has_value()) << c.label;
    if (p) { EXPECT_EQ(*p, *c.at) << c.label; }
  }
}

TEST(ScenarioTargets, ClickOnAMissingLabelIsReportedAndSkipped) {
  Scenario s = parse_scenario("click \"Nope\"\nmove 5 5", Lang::Fr);
  std::ostringstream err;
  auto frames = play(s, 91, {text_at("OK", 1, 1)}, &err);
  for (int i = 0; i < 90; ++i) EXPECT_TRUE(frames[i].events.empty()) << i;
  EXPECT_EQ(err.str(), "cible introuvable : « Nope »\n");
  EXPECT_TRUE(is_move(frames[90], 5, 5));  // the scenario goes on in the same frame
}

TEST(ScenarioTargets, ClickOnAFoundLabelGoesToItsCentrePlusOffset) {
  Scenario s = parse_scenario("click \"Save | Enregistrer\" @3,-2", Lang::En);
  auto frames = play(s, 3, {text_at("Enregistrer", 100, 40)});
  EXPECT_TRUE(is_move(frames[0], 103, 38));
  EXPECT_TRUE(is_button(frames[1], true));
  EXPECT_TRUE(is_button(frames[2], false));
}

TEST(ScenarioTargets, WaitsEndWhenTheTextComesOrGoesOrTheLimitIsReached) {
  {
    Scenario s = parse_scenario("waitgone \"Chargement*\"\nmove 1 1", Lang::Fr);
    auto frames = play(s, 1, {});
    EXPECT_TRUE(is_move(frames[0], 1, 1));  // already gone: no frame spent
  }
  {
    Scenario s = parse_scenario("waitfor \"prête\" 3\nmove 1 1", Lang::Fr);
    std::ostringstream err;
    auto frames = play(s, 4, {text_at("Fonte prête à l'emploi", 200, 100), text_at("Autre", 0, 0)}, &err);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(frames[i].events.empty());
    EXPECT_TRUE(is_move(frames[3], 1, 1));
    EXPECT_EQ(err.str(),
              "texte attendu introuvable : « prête »\n"
              "  2 textes relevés, dont : [\"Autre\", \"Fonte prête à l'emploi\"]\n"
              "  à l'écran : Fonte prête à l'emploi en 200,100\n");
  }
}

// A text painted in its window's first, measuring frame is seen by nobody yet:
// `waitfor` and `click` wait for a later frame, `waitgone` still sees it.
TEST(ScenarioTargets, AWaitThatCannotMatchIsReportedAtOnce) {
  const std::vector<VisibleText> texts = {text_at("Prêt", 10, 10)};
  for (const char* script : {"waitfor \"\"\n", "waitfor \"Nope | \"\n", "waitgone \" |Prêt\"\n"}) {
    Scenario s = parse_scenario(std::string("wait 1\n") + script + "action a11y\n", Lang::En);
    std::ostringstream err;
    // After the one idle frame, the wait is given up at once and the action
    // after it runs in the same frame.
    const auto frames = play(s, 2, texts, &err);
    EXPECT_NE(err.str().find("awaited pattern that cannot match anything"), std::string::npos) << script;
    EXPECT_EQ(frames[1].actions, std::vector<std::string>{"a11y"}) << script;
  }
}

TEST(ScenarioTargets, TextsOfAWindowStillSettlingAreNotYetThere) {
  VisibleText settling = text_at("Comparer", 100, 40);
  settling.settling = true;
  const std::vector<VisibleText> first_frame = {settling};
  EXPECT_FALSE(find_target(first_frame, "Comparer", std::nullopt).has_value());
  EXPECT_TRUE(find_target(first_frame, "Comparer", std::nullopt, true).has_value());
  // Only the usable one of two alike texts counts, and its rank is among those.
  const std::vector<VisibleText> both = {settling, text_at("Comparer", 7, 7)};
  EXPECT_EQ(find_target(both, "Comparer", 1), (Point2{7, 7}));
  for (const char* line : {"waitfor \"Comparer\" 5\nmove 1 1", "click \"Comparer\"\nmove 1 1"}) {
    Scenario s = parse_scenario(line, Lang::Fr);
    auto frames = play(s, 3, first_frame);
    for (const auto& f : frames) EXPECT_TRUE(f.events.empty()) << line;
  }
  Scenario gone = parse_scenario("waitgone \"Comparer\" 5\nmove 1 1", Lang::Fr);
  auto frames = play(gone, 3, first_frame);
  for (const auto& f : frames) EXPECT_TRUE(f.events.empty());
}

TEST(ScenarioParser, ShortArrowNamesAreTheArrowKeys) {
  for (auto [short_name, long_name] : {std::pair{"Left", "ArrowLeft"}, {"Right", "ArrowRight"}, {"Up", "ArrowUp"},
                                       {"Down", "ArrowDown"}}) {
    ASSERT_TRUE(key_code(short_name).has_value()) << short_name;
    EXPECT_EQ(key_code(short_name), key_code(long_name)) << short_name;
  }
  // A step shows the key by its long name.
  Scenario s = parse_scenario("key Left", Lang::Fr);
  play(s, 1);
  EXPECT_EQ(s.step_label, "key ArrowLeft ↓");
}

// `waitidle` ends on the first frame with no background work, no window
// settling and the same texts at the same places as the frame before; past its
// limit it says what kept the program busy and the script goes on.
TEST(ScenarioTargets, WaitIdleEndsWhenTheProgramIsAtRest) {
  std::ostringstream sink;
  auto step = [&sink](Scenario& s, const std::vector<VisibleText>& visible) {
    RawInput in;
    scenario_step(s, in, visible, sink);
    return in.events;
  };
  const std::vector<VisibleText> still = {text_at("OK", 1, 1)};
  {
    Scenario s = parse_scenario("waitidle\nmove 1 1", Lang::Fr);
    play(s, 0, still);
    EXPECT_TRUE(is_move({step(s, still)}, 1, 1));  // already at rest: no frame spent
  }
  {
    // Busy, then a window settling, then a text moving, then at rest.
    Scenario s = parse_scenario("waitidle\nmove 1 1", Lang::Fr);
    play(s, 0, still);
    s.busy = "export";
    EXPECT_TRUE(step(s, still).empty());
    s.busy.clear();
    VisibleText settling = text_at("OK", 1, 1);
    settling.settling = true;
    EXPECT_TRUE(step(s, {settling}).empty());
    EXPECT_TRUE(step(s, {text_at("OK", 5, 5)}).empty());
    EXPECT_TRUE(step(s, {text_at("OK", 1, 1)}).empty());
    EXPECT_TRUE(is_move({step(s, {text_at("OK", 1, 1)})}, 1, 1));
  }
  {
    Scenario s = parse_scenario("waitidle 2\nmove 1 1", Lang::Fr);
    s.busy = "fonte d'aperçu";
    std::ostringstream err;
    auto frames = play(s, 3, still, &err);
    EXPECT_TRUE(frames[0].events.empty());
    EXPECT_TRUE(frames[1].events.empty());
    EXPECT_TRUE(is_move(frames[2], 1, 1));
    EXPECT_EQ(err.str(), "le programme ne s'est pas mis au repos : travail en cours : fonte d'aperçu\n");
  }
}
