/*
 * Parses a line-based script into a queue of steps and replays them as raw input, frame by frame.
 * parse_line turns a line into steps; scenario_step then works through those that take no frame,
 * such as marks, found targets and fulfilled waits, until one input step or an unfinished wait
 * ends the frame. Glides and targets are expanded at the front of the queue only when reached,
 * because they depend on the pointer and the screen of that moment. The Scenario keeps the
 * pointer, modifiers and previous screen between frames, and collects marks and actions for its
 * callers to take.
 */
#include "app/shell/scenario.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ostream>

#include <fmt/format.h>

#include "platform/files.h"

namespace quillora {
namespace {

using namespace step;

// Frames the window is given to settle before the first step.
constexpr uint32_t kWarmUpFrames = 11;
// Frames a Target is looked for before it is reported and skipped.
constexpr uint32_t kTargetTries = 91;
// Frames a wait lasts when the script gives no limit or an unreadable one. At the recorder's 30
// frames a second that is 30 s of film.
constexpr uint32_t kDefaultWaitLimit = 900;

// Unlike std::isspace, this accepts the negative char values of UTF-8 bytes and does not depend on
// the locale.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> words_of(std::string_view s) { return split_at_white_space(s); }

// A decimal number as a 32-bit float; 0 when missing or unreadable.
float number(std::string_view w) {
  // std::from_chars does not accept a leading "+", so it is taken off first.
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  float v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  // The whole word must be a finite number: "12px", "inf" and "nan" all give 0.
  if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(v)) return 0;
  return v;
}

// A frame count: the number cut toward zero, negative values giving 0.
uint32_t frames_of(std::string_view w) {
  const float v = number(w);
  if (!(v > 0)) return 0;
  // As a float, 4294967295 is rounded to 2^32, the first value that no longer fits. Converting it
  // or anything larger would be undefined, so the count stops at the maximum. "2.9" gives 2.
  return v >= 4294967295.0f ? UINT32_MAX : uint32_t(v);
}

// An unsigned decimal integer with an optional leading "+".
std::optional<uint32_t> unsigned_of(std::string_view w) {
  // Stricter than frames_of: "2.5", "-1" and "4294967296" give nothing, so a caller can tell an
  // unreadable word from a zero.
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  if (w.empty()) return std::nullopt;
  uint32_t v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || p != w.data() + w.size()) return std::nullopt;
  return v;
}

// A quoted label at the start of `rest` (after white space), with its "#N"
// index; `after` is what follows.
struct Label {
  std::string text;
  // Counted from 1. Absent without "#N", and also when N does not fit in 32 bits.
  std::optional<uint32_t> index;
  // A view into the parsed line, valid as long as that line is.
  std::string_view after;
};
// A label has no escape for a quote: the next one closes it. From "Save"#2 @5,0 come the text
// Save, the index 2 and the remainder " @5,0". A "#" without digits is left in the remainder.
std::optional<Label> quoted_label(std::string_view rest) {
  while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
  if (rest.empty() || rest.front() != '"') return std::nullopt;
  const size_t close = rest.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  Label l;
  l.text = std::string(rest.substr(1, close - 1));
  rest.remove_prefix(close + 1);
  if (!rest.empty() && rest.front() == '#') {
    size_t n = 1;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    if (n > 1) {
      l.index = unsigned_of(rest.substr(1, n - 1));
      rest.remove_prefix(n);
    }
  }
  l.after = rest;
  return l;
}

// Press and release are separate steps, so a click takes two frames. After a glide, four idle
// frames leave the interface time to react to the pointer before the press. A double click with a
// glide of 3 frames takes 3 + 4 + 4 = 11 frames. scenario_step lays out clicks on labels in the
// same way, so a change here belongs there too.
void append_click(std::deque<ScenarioStep>& out, float x, float y, std::optional<uint32_t> frames, int clicks) {
  if (frames && *frames >= 1) {
    out.push_back(GlideTo{x, y, *frames});
    for (int i = 0; i < 4; ++i) out.push_back(Idle{});
  } else {
    out.push_back(MoveTo{x, y});
  }
  for (int i = 0; i < clicks; ++i) {
    out.push_back(Button{true});
    out.push_back(Button{false});
  }
}

bool label_cannot_match(std::string_view label);

// Appends the steps of one script line.
void parse_line(std::string_view line, Lang lang, std::deque<ScenarioStep>& out) {
  const auto words = words_of(line);
  if (words.empty()) return;
  const std::string_view cmd = words[0];
  // The words are views into `line`, which makes this pointer difference the end of the command.
  // `rest` keeps the inner spacing that labels and typed text need and that `words` loses.
  const size_t cmd_end = size_t(cmd.data() + cmd.size() - line.data());
  const std::string_view rest = line.substr(cmd_end);
  // A missing word reads as empty, which number turns into 0: "move 50" goes to (50, 0).
  auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string_view(); };

  if (cmd == "wait") {
    const uint32_t n = frames_of(word(1));
    for (uint32_t i = 0; i < n; ++i) out.push_back(Idle{});
  } else if (cmd == "waitfor" || cmd == "waitgone") {
    auto l = quoted_label(rest);
    if (!l) return;
    WaitFor w{l->text};
    w.disappear = cmd == "waitgone";
    // Worked out once here but reported only when the step is reached, so the message comes at its
    // place in the run.
    w.cannot_match = label_cannot_match(w.label);
    const auto after = words_of(l->after);
    w.limit = after.empty() ? kDefaultWaitLimit : unsigned_of(after[0]).value_or(kDefaultWaitLimit);
    out.push_back(std::move(w));
  } else if (cmd == "waitidle") {
    out.push_back(WaitIdle{word(1).empty() ? kDefaultWaitLimit : unsigned_of(word(1)).value_or(kDefaultWaitLimit)});
  } else if (cmd == "glide" || cmd == "click" || cmd == "dbl") {
    // With a quoted label the position is looked up on screen when the step runs; without one the
    // coordinates are fixed now.
    if (auto l = quoted_label(rest)) {
      Target t{l->text, l->index};
      t.kind = cmd == "glide" ? TargetKind::Glide : cmd == "click" ? TargetKind::Click : TargetKind::DoubleClick;
      t.frames = cmd == "glide" ? 20 : 0;
      // The offset and the frame count may come in either order, and other words are ignored. For
      // a click on "Save" followed by "@10,-5 8", the pointer glides for 8 frames to the text's
      // centre moved by (10, -5). "@10" alone leaves dy at 0.
      for (std::string_view w : words_of(l->after)) {
        if (w.substr(0, 1) == "@") {
          w.remove_prefix(1);
          const size_t comma = w.find(',');
          t.dx = number(w.substr(0, comma));
          t.dy = comma == std::string_view::npos ? 0 : number(w.substr(comma + 1));
        } else if (auto n = unsigned_of(w)) {
          t.frames = *n;
        }
      }
      out.push_back(std::move(t));
      return;
    }
    const float x = number(word(1)), y = number(word(2));
    if (cmd == "glide") {
      // Without a frame count this is a jump in one frame, whereas a glide to a label takes 20 by
      // default.
      out.push_back(GlideTo{x, y, std::max<uint32_t>(frames_of(word(3)), 1)});
      return;
    }
    std::optional<uint32_t> frames;
    if (words.size() > 3) frames = frames_of(word(3));
    append_click(out, x, y, frames, cmd == "click" ? 1 : 2);
  } else if (cmd == "move") {
    out.push_back(MoveTo{number(word(1)), number(word(2))});
  } else if (cmd == "touch" && (word(1) == "down" || word(1) == "move" || word(1) == "up")) {
    Touch t{uint8_t(word(1) == "down" ? 0 : word(1) == "move" ? 1 : 2), std::nullopt};
    // Without both coordinates the position stays unset, and scenario_step reuses that of the last
    // touch, so "touch up" lifts the finger where it is.
    if (words.size() > 3) t.at = ui::Point2{number(word(2)), number(word(3))};
    out.push_back(t);
  } else if (cmd == "nudge") {
    out.push_back(Nudge{number(word(1)), number(word(2)), std::max<uint32_t>(frames_of(word(3)), 1)});
  } else if (cmd == "down" || cmd == "up") {
    out.push_back(Button{cmd == "down"});
  } else if (cmd == "drag") {
    // The midpoint makes the pointer pass through a place between the two ends with the button
    // held. "drag 0 0 100 40" presses at (0, 0), moves to (50, 20), then (100, 40), and releases:
    // five frames.
    const float x1 = number(word(1)), y1 = number(word(2)), x2 = number(word(3)), y2 = number(word(4));
    out.push_back(MoveTo{x1, y1});
    out.push_back(Button{true});
    out.push_back(MoveTo{(x1 + x2) / 2, (y1 + y2) / 2});
    out.push_back(MoveTo{x2, y2});
    out.push_back(Button{false});
  } else if (cmd == "type") {
    // The language is chosen before the text is split, so the part not chosen costs no frames. A
    // character takes three frames, the event and two idle ones: "abc" takes nine.
    const std::string text = pick_language_part(rest, lang);
    for (size_t i = 0; i < text.size();) {
      // One character: a UTF-8 lead byte and its continuation bytes.
      size_t j = i + 1;
      while (j < text.size() && (uint8_t(text[j]) & 0xC0) == 0x80) ++j;
      out.push_back(TextEvent{text.substr(i, j - i)});
      out.push_back(Idle{});
      out.push_back(Idle{});
      i = j;
    }
  } else if (cmd == "text") {
    // Sent whole in one event and, unlike "type", without a choice of language: a " | " in it is
    // kept.
    out.push_back(TextEvent{std::string(trim(rest))});
  } else if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
    auto code = key_code(word(1));
    // An unknown key name adds no step, so the rest of the script goes on without it.
    if (!code) return;
    if (cmd == "key") {
      Modifiers m;
      for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "alt") m.alt = true;
        if (words[i] == "shift") m.shift = true;
        // Sets both flags, so a shortcut matches whether the interface tests ctrl or command.
        if (words[i] == "cmd") m.ctrl = m.command = true;
      }
      out.push_back(KeyEvent{*code, true, m});
      out.push_back(KeyEvent{*code, false, m});
    } else {
      out.push_back(KeyEvent{*code, cmd == "keydown", {}});
    }
  } else if (cmd == "action") {
    out.push_back(Action{std::string(trim(rest))});
  } else if (cmd == "caption") {
    std::string_view t = trim(rest);
    std::string mark = "caption ";
    // The caret is taken off before the language is chosen; otherwise it would belong to the
    // French part and be lost in English. In English, "caption ^ Bonjour | Hello" gives "caption ^
    // Hello".
    if (!t.empty() && t.front() == '^') {
      mark += "^ ";
      t.remove_prefix(1);
    }
    mark += pick_language_part(t, lang);
    out.push_back(Mark{std::move(mark)});
  } else if (cmd == "camera" || cmd == "speed") {
    // The whole line is kept, command word included, since that word tells these marks apart.
    out.push_back(Mark{std::string(trim(line))});
  } else if (cmd == "start") {
    out.push_back(Mark{"start"});
  }
}

// The length in bytes of the UTF-8 character that starts at `i`.
size_t char_length(std::string_view s, size_t i) {
  // The result is at least 1, so a loop that adds it moves on even from a malformed byte.
  size_t n = 1;
  while (i + n < s.size() && (uint8_t(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// A pattern against a whole text: `*` stands for any run of characters (none
// too), `?` for one character (a group separator of a count, whichever space
// the language uses); everything else stands for itself.
bool glob_matches(std::string_view pattern, std::string_view text) {
  // Only the last star is remembered. On a mismatch the match restarts just after it, with the
  // star taking one character more; earlier stars need no second look. For "*ab" against "aab",
  // the star first takes nothing, "b" fails on the second "a", then the star takes one "a" and the
  // rest matches.
  size_t p = 0, t = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = ++p;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      t += char_length(text, t);
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star;
      // Moves by whole characters, so a "?" tried from here does not start in the middle of one.
      resume += char_length(text, resume);
      t = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool alternative_matches(std::string_view alt, std::string_view text) {
  text = trim(text);
  // A lone star names the text "*" itself.
  if (alt == "*") return text == "*";
  // Two stars escape the special case above and match whatever the text is.
  return glob_matches(alt, text);
}

// Whether a label has an alternative that no text on screen can be: an empty
// one (texts on screen are never empty).
bool label_cannot_match(std::string_view label) {
  size_t start = 0;
  // The "<=" lets the empty part after a final bar be seen: "Save|" is read as "Save" and "", so
  // the label is flagged. An empty label is flagged on the first pass.
  while (start <= label.size()) {
    size_t bar = label.find('|', start);
    if (bar == std::string_view::npos) bar = label.size();
    if (trim(label.substr(start, bar - start)).empty()) return true;
    start = bar + 1;
  }
  return false;
}

std::string round_text(float v) { return fmt::format("{}", long(std::lround(v))); }

// A text as a double-quoted item: quotes and backslashes escaped, control
// characters written as escapes.
std::string quoted_item(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (uint8_t(c) < 0x20 || c == 0x7f) out += fmt::format("\\u{{{:x}}}", unsigned(uint8_t(c)));
    else out += c;
  }
  return out + "\"";
}

// The first `n` characters of a UTF-8 text.
std::string first_chars(std::string_view s, size_t n) {
  // Counts characters but cuts at bytes, between two characters: the first 40 of an accented text
  // may be up to 80 bytes or more.
  size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    ++i;
    while (i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return std::string(s.substr(0, i));
}

// Runs of letters and digits longer than 4 bytes (bytes above 0x7F count as
// letters, so accented words stay whole).
std::vector<std::string_view> long_words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  // The casts matter: std::isalnum is undefined for negative values, which the bytes of accented
  // letters are where char is signed.
  auto word_byte = [](char c) { return std::isalnum(uint8_t(c)) || uint8_t(c) >= 0x80; };
  while (i < s.size()) {
    while (i < s.size() && !word_byte(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && word_byte(s[j])) ++j;
    // The length is in bytes, so "été", with 5 bytes, is kept while "file", with 4, is not.
    if (j - i > 4) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// A text between the language's quotation marks.
std::string quoted_in(Lang lang, std::string_view text) {
  return tr(lang, "« ", "\u201C") + std::string(text) + tr(lang, " »", "\u201D");
}

void report_wait_gave_up(const WaitFor& w, const std::vector<VisibleText>& visible, Lang lang, std::ostream& err) {
  err << tr(lang, "texte attendu introuvable : ", "awaited text not found: ") << quoted_in(lang, w.label) << '\n';
  std::string list = "[";
  size_t shown = 0;
  // Goes from the end of the list, the side find_target prefers when no index is given, and stops
  // after 12 texts.
  for (auto it = visible.rbegin(); it != visible.rend() && shown < 12; ++it, ++shown) {
    if (shown) list += ", ";
    list += quoted_item(first_chars(it->text, 40));
  }
  list += "]";
  err << "  " << visible.size() << tr(lang, " textes relevés, dont : ", " texts on screen, among them: ") << list << '\n';
  // Lists up to six texts sharing a long word with the label, which shows a label that is nearly
  // right. The break below gives a text one line even when several words match.
  const auto words = long_words(w.label);
  int lines = 0;
  for (const auto& v : visible) {
    if (lines >= 6) break;
    for (auto word : words) {
      if (v.text.find(word) == std::string::npos) continue;
      const ui::Point2 c = v.rect.centre();
      err << tr(lang, "  à l'écran : ", "  on screen: ") << first_chars(v.text, 120) << tr(lang, " en ", " at ")
          << round_text(c.x) << "," << round_text(c.y) << '\n';
      ++lines;
      break;
    }
  }
}

// Why the program is not at rest yet, or nothing when it is: its background
// work, a window still settling, or a text that appeared, went, moved, or
// took or lost the keyboard focus since the frame before.
std::optional<std::string> unrest(const Scenario& s, const std::vector<VisibleText>& visible) {
  const Lang lang = s.lang;
  if (!s.busy.empty()) return tr(lang, "travail en cours : ", "work in progress: ") + s.busy;
  for (const auto& v : visible)
    if (v.settling)
      return tr(lang, "fenêtre en cours de placement : ", "window still being placed: ") + quoted_in(lang, first_chars(v.text, 60));
  if (visible == s.screen_before) return std::nullopt;
  const size_t n = std::min(visible.size(), s.screen_before.size());
  size_t i = 0;
  while (i < n && visible[i] == s.screen_before[i]) ++i;
  // The lists differ, so if their common part is equal the longer one holds the change: a text
  // added at the end is visible[i], one gone from the end is screen_before[i]. The index is
  // therefore in range in both cases.
  const auto& changed = i < visible.size() ? visible[i] : s.screen_before[i];
  return tr(lang, "l'écran change encore : ", "the screen is still changing: ") + quoted_in(lang, first_chars(changed.text, 60));
}

// Keeps the order of `front`, whose first step is the next to run. The callers remove the step
// being replaced beforehand, so the new ones take its place.
void put_front(std::deque<ScenarioStep>& steps, std::vector<ScenarioStep> front) {
  steps.insert(steps.begin(), std::make_move_iterator(front.begin()), std::make_move_iterator(front.end()));
}

// The n pointer positions of a glide from `from` to `to` along a smoothstep.
std::vector<ScenarioStep> glide_steps(ui::Point2 from, float x, float y, uint32_t n) {
  std::vector<ScenarioStep> out;
  n = std::max<uint32_t>(n, 1);
  out.reserve(n);
  for (uint32_t k = 1; k <= n; ++k) {
    const float t = float(k) / float(n);
    // Slow at both ends and fast in the middle: from 0 to 100 in 4 frames the positions are
    // 15.625, 50, 84.375 and 100. The starting point is not repeated, and the last step takes x
    // and y as given, free of rounding.
    const float s = (3 - 2 * t) * t * t;
    out.push_back(k == n ? MoveTo{x, y} : MoveTo{from.x + s * (x - from.x), from.y + s * (y - from.y)});
  }
  return out;
}

// The key table: names as the toolkit spells them, codes as the window
// layer's USB HID usage numbers.
struct KeyName {
  std::string_view name;
  int code;
};
// Searched in order both ways: key_code takes the code of a name, and scenario_step shows the
// first name that has a code, so a key written Plus is shown as Equals. Letters and digits are
// left out because both compute them.
constexpr KeyName kKeys[] = {
    {"Enter", 40},     {"Escape", 41},    {"Backspace", 42}, {"Tab", 43},        {"Space", 44},
    {"Minus", 45},     {"Equals", 46},    {"Plus", 46},      {"OpenBracket", 47}, {"CloseBracket", 48},
    {"Backslash", 49}, {"Semicolon", 51}, {"Quote", 52},     {"Backtick", 53},   {"Comma", 54},
    {"Period", 55},    {"Slash", 56},     {"F1", 58},        {"F2", 59},         {"F3", 60},
    {"F4", 61},        {"F5", 62},        {"F6", 63},        {"F7", 64},         {"F8", 65},
    {"F9", 66},        {"F10", 67},       {"F11", 68},       {"F12", 69},        {"Insert", 73},
    {"Home", 74},      {"PageUp", 75},    {"Delete", 76},    {"End", 77},        {"PageDown", 78},
    {"ArrowRight", 79}, {"ArrowLeft", 80}, {"ArrowDown", 81}, {"ArrowUp", 82},
    // Short names of the arrows, after the long ones that steps are shown by.
    {"Right", 79},     {"Left", 80},      {"Down", 81},      {"Up", 82},
};

}  // namespace

// Gives the character a key has without shift: code 4 gives 'a' and code 30 gives '1'. The digit 0
// needs its own case because its code, 39, comes after that of 9.
int us_layout_keycode(int key) {
  if (key >= 4 && key <= 29) return 'a' + (key - 4);
  if (key >= 30 && key <= 38) return '1' + (key - 30);
  switch (key) {
    case 39: return '0';
    case 40: return '\r';
    case 41: return 27;
    case 42: return '\b';
    case 43: return '\t';
    case 44: return ' ';
    case 45: return '-';
    case 46: return '=';
    case 47: return '[';
    case 48: return ']';
    case 49: return '\\';
    case 51: return ';';
    case 52: return '\'';
    case 53: return '`';
    case 54: return ',';
    case 55: return '.';
    case 56: return '/';
    case 76: return 127;
    // Bit 30 keeps keys without a character apart from the characters above: ArrowRight, 79, gives
    // 0x4000004F.
    default: return key | (1 << 30);
  }
}

std::optional<int> key_code(std::string_view name) {
  // Letters are accepted as capitals only, so "key a" names no key and parse_line drops the line.
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'A' && c <= 'Z') return 4 + (c - 'A');
    if (c >= '1' && c <= '9') return 30 + (c - '1');
    if (c == '0') return 39;
  }
  for (const auto& k : kKeys)
    if (k.name == name) return k.code;
  return std::nullopt;
}

std::string scripted_result_line(std::string_view command, bool ok, Lang lang) {
  return std::string(command) + tr(lang, " : ", ": ") + (ok ? "ok" : tr(lang, "échec", "failed"));
}

std::string pick_language_part(std::string_view text, Lang lang) {
  // The bar must have a space on each side, so "a|b" is one text for both languages. Of "Bonjour |
  // Hello", French takes the part before the first bar and English what follows it.
  const size_t bar = text.find(" | ");
  if (bar == std::string_view::npos) return std::string(trim(text));
  return std::string(trim((lang == Lang::Fr) ? text.substr(0, bar) : text.substr(bar + 3)));
}

Scenario parse_scenario(std::string_view text, Lang lang) {
  Scenario s;
  s.lang = lang;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Accepts files with Windows line ends. The last line needs no line end.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    parse_line(line, lang, s.steps);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return s;
}

std::optional<Scenario> load_scenario(const std::filesystem::path& path, Lang lang) {
  auto bytes = read_file(path);
  if (!bytes) return std::nullopt;
  const std::string text(bytes->begin(), bytes->end());
  return parse_scenario(text, lang);
}

std::optional<ui::Point2> find_target(const std::vector<VisibleText>& texts, std::string_view label,
                                  std::optional<uint32_t> index, bool settling_too) {
  size_t start = 0;
  // Alternatives are tried from left to right, and the first one on screen wins even if a later
  // one is there too. An empty label still gets one pass.
  while (start <= label.size()) {
    size_t bar = label.find('|', start);
    if (bar == std::string_view::npos) bar = label.size();
    const std::string_view alt = trim(label.substr(start, bar - start));
    start = bar + 1;
    std::vector<const VisibleText*> found;
    for (const auto& t : texts)
      if ((settling_too || !t.settling) && alternative_matches(alt, t.text)) found.push_back(&t);
    // Without an index the last match in the list is taken. With one, matches count from 1 and #0
    // is read as #1; an alternative with fewer matches than that gives way to the next.
    if (!index) {
      if (!found.empty()) return found.back()->rect.centre();
    } else {
      const size_t n = std::max<uint32_t>(*index, 1);
      if (found.size() >= n) return found[n - 1]->rect.centre();
    }
  }
  return std::nullopt;
}

void scenario_step(Scenario& s, RawInput& input, const std::vector<VisibleText>& visible, std::ostream& err) {
  s.frame_count += 1;
  // The frame before is kept after the step, whatever it does.
  struct KeepScreen {
    Scenario& s;
    const std::vector<VisibleText>& visible;
    // Done in a destructor because the function returns from many places. Storing the screen at
    // the start instead would make unrest compare it with itself and find the program at rest too
    // early.
    ~KeepScreen() { s.screen_before = visible; }
  } keep{s, visible};
  if (s.frame_count <= kWarmUpFrames) return;
  // Modifiers set by a key step stay in force over later frames, until a key release clears them.
  input.modifiers = s.modifiers;
  s.pressed_now = false;
  while (!s.steps.empty()) {
    ScenarioStep& front = s.steps.front();
    if (auto* m = std::get_if<Mark>(&front)) {
      s.pending_marks.push_back(std::move(m->text));
      s.steps.pop_front();
      continue;
    }
    if (auto* g = std::get_if<GlideTo>(&front)) {
      // Worked out before pop_front, which destroys the step that `g` points into.
      auto moves = glide_steps(s.pointer_pos, g->x, g->y, g->frames);
      s.steps.pop_front();
      put_front(s.steps, std::move(moves));
      continue;
    }
    if (auto* n = std::get_if<Nudge>(&front)) {
      auto moves = glide_steps(s.pointer_pos, s.pointer_pos.x + n->dx, s.pointer_pos.y + n->dy, n->frames);
      s.steps.pop_front();
      put_front(s.steps, std::move(moves));
      continue;
    }
    if (auto* t = std::get_if<Target>(&front)) {
      auto c = find_target(visible, t->label, t->index);
      if (!c) {
        // The step stays at the front with its count of tries, so the same label is looked for
        // again in the next frame.
        t->tries += 1;
        if (t->tries < kTargetTries) {
          s.step_label = tr(s.lang, "cible ", "target ") + quoted_in(s.lang, t->label);
          return;
        }
        err << tr(s.lang, "cible introuvable : ", "target not found: ") << quoted_in(s.lang, t->label) << '\n';
        s.steps.pop_front();
        continue;
      }
      // Moved out first, since `t` points into the step that pop_front destroys.
      const Target target = std::move(*t);
      s.steps.pop_front();
      const float x = c->x + target.dx, y = c->y + target.dy;
      std::vector<ScenarioStep> expanded;
      if (target.kind == TargetKind::Glide) {
        if (target.frames > 0) expanded.push_back(GlideTo{x, y, target.frames});
        else expanded.push_back(MoveTo{x, y});
      } else {
        if (target.frames == 0) {
          expanded.push_back(MoveTo{x, y});
        } else {
          expanded.push_back(GlideTo{x, y, target.frames});
          for (int i = 0; i < 4; ++i) expanded.push_back(Idle{});
        }
        const int clicks = target.kind == TargetKind::Click ? 1 : 2;
        for (int i = 0; i < clicks; ++i) {
          expanded.push_back(Button{true});
          expanded.push_back(Button{false});
        }
      }
      put_front(s.steps, std::move(expanded));
      continue;
    }
    if (auto* w = std::get_if<WaitFor>(&front)) {
      // A wait for what can never come is a fault of the script: said at
      // once rather than after the whole limit.
      if (w->cannot_match) {
        err << tr(s.lang, "motif d'attente qui ne peut rien trouver : ", "awaited pattern that cannot match anything: ")
            << quoted_in(s.lang, w->label) << '\n';
        s.steps.pop_front();
        continue;
      }
      // A text still settling counts as present for "waitgone" but not yet for "waitfor". The wait
      // ends when the text is found for "waitfor" and when it is not for "waitgone".
      const bool found = find_target(visible, w->label, std::nullopt, w->disappear).has_value();
      if (found != w->disappear) {
        s.steps.pop_front();
        continue;
      }
      // The screen is examined before the limit, so a limit of 0 looks once and gives up in the
      // same frame. Giving up costs no frame either: the next step runs at once.
      if (w->waited < w->limit) {
        w->waited += 1;
        s.step_label = tr(s.lang, "attente de ", "waiting for ") + quoted_in(s.lang, w->label);
        return;
      }
      report_wait_gave_up(*w, visible, s.lang, err);
      s.steps.pop_front();
      continue;
    }
    if (auto* w = std::get_if<WaitIdle>(&front)) {
      // Rest takes two screens in a row that are equal, so a change during this frame is noticed
      // at the next one.
      const auto why = unrest(s, visible);
      if (!why) {
        s.steps.pop_front();
        continue;
      }
      if (w->waited < w->limit) {
        w->waited += 1;
        s.step_label = tr(s.lang, "attente du repos", "waiting for rest");
        return;
      }
      err << tr(s.lang, "le programme ne s'est pas mis au repos : ", "the program did not come to rest: ") << *why << '\n';
      s.steps.pop_front();
      continue;
    }
    // One input step, and the frame ends.
    ScenarioStep one = std::move(front);
    s.steps.pop_front();
    if (auto* m = std::get_if<MoveTo>(&one)) {
      s.step_label = "move " + round_text(m->x) + " " + round_text(m->y);
      // Later buttons, glides and nudges start from this position.
      s.pointer_pos = {m->x, m->y};
      InputEvent e;
      e.kind = InputEvent::Kind::PointerMoved;
      e.x = m->x, e.y = m->y;
      input.events.push_back(e);
    } else if (auto* b = std::get_if<Button>(&one)) {
      s.step_label = b->down ? "down" : "up";
      s.button_down = b->down;
      // True for the frame of the press alone, whereas button_down lasts until the release.
      // record_frame copies both into the film's journal.
      s.pressed_now = b->down;
      InputEvent e;
      e.kind = InputEvent::Kind::PointerButton;
      e.x = s.pointer_pos.x, e.y = s.pointer_pos.y;
      e.pressed = b->down;
      e.modifiers = s.modifiers;
      input.events.push_back(e);
    } else if (auto* t = std::get_if<Touch>(&one)) {
      if (t->at) s.touch_pos = *t->at;
      s.step_label = fmt::format("touch {} {} {}", t->phase == 0 ? "down" : t->phase == 1 ? "move" : "up",
                                 round_text(s.touch_pos.x), round_text(s.touch_pos.y));
      // One finger, as the window layer gives it; the pointer stays where
      // it is (the scripted pointer is the mouse).
      InputEvent e;
      e.kind = InputEvent::Kind::Touch;
      e.touch_phase = t->phase;
      e.x = s.touch_pos.x, e.y = s.touch_pos.y;
      e.finger = 1;
      input.events.push_back(e);
    } else if (auto* k = std::get_if<KeyEvent>(&one)) {
      std::string name = std::to_string(k->key);
      for (const auto& entry : kKeys)
        if (entry.code == k->key) {
          name = std::string(entry.name);
          break;
        }
      if (k->key >= 4 && k->key <= 29) name = std::string(1, char('A' + k->key - 4));
      if (k->key >= 30 && k->key <= 38) name = std::string(1, char('1' + k->key - 30));
      if (k->key == 39) name = "0";
      s.step_label = "key " + name + (k->pressed ? " ↓" : " ↑");
      // A release clears all modifiers, though its own event still carries those of the key. The
      // input's copy, made at the top of the frame, is renewed so that it agrees with this step.
      s.modifiers = k->pressed ? k->modifiers : Modifiers{};
      input.modifiers = s.modifiers;
      InputEvent e;
      e.kind = InputEvent::Kind::Key;
      e.key = k->key;
      e.keycode = us_layout_keycode(k->key);
      e.pressed = k->pressed;
      e.modifiers = k->modifiers;
      input.events.push_back(e);
    } else if (auto* t = std::get_if<TextEvent>(&one)) {
      s.step_label = "text " + t->text;
      InputEvent e;
      e.kind = InputEvent::Kind::Text;
      e.text = t->text;
      input.events.push_back(std::move(e));
    } else if (auto* a = std::get_if<Action>(&one)) {
      s.step_label = "action " + a->line;
      // No input event is made: the line waits in pending_actions for the code that carries out
      // actions.
      s.pending_actions.push_back(a->line);
    } else {
      s.step_label = "wait";
    }
    return;
  }
}

// The results are views into `s`, which parse_line relies on to find where the command word ends.
std::vector<std::string_view> split_at_white_space(std::string_view s) {
  std::vector<std::string_view> w;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_space(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !is_space(s[j])) ++j;
    if (j > i) w.push_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

}  // namespace quillora
