/*
 * Parses SVG text, converts it to contours at a chosen scale and appends them to the edited
 * glyph's layer. A long drawing goes through start_svg_reading, whose task take_svg_reading polls
 * until the result can be moved into the pending import; svg_contours_for_mode then serves the
 * contours and converts again when the reference height has changed. import_pasted_svg makes the
 * change to the glyph, as one undo step. open_svg_file hands a file's text to the paste code,
 * while svg_command can also import it straight away and print the outcome.
 */
#include "app/commands/svg_import.h"

#include <cmath>
#include <iostream>

#include <fmt/format.h>

#include "app/edit/canvas_frame.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/shell/saving.h"
#include "app/shell/settings.h"
#include "app/shell/tasks.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/model/font.h"
#include "platform/file_dialog.h"
#include "core/common/text.h"

namespace quillora {
namespace {

constexpr const char* kNbsp = "\xC2\xA0";

// Values other than 1 and 2 fall back to units. svg_reference_height numbers the modes the same
// way, so the two must change together.
SvgScaleMode scale_mode(int mode) { return mode == 1 ? SvgScaleMode::Cap : mode == 2 ? SvgScaleMode::X : SvgScaleMode::Units; }

// An unknown id gives the first master; null comes back only when the font has no masters. The
// pointer leads into font.masters and lasts only as long as that vector is unchanged.
const Master* master_named(const Font& font, std::string_view id) {
  for (const Master& m : font.masters)
    if (m.id == id) return &m;
  return font.masters.empty() ? nullptr : &font.masters.front();
}

// The document's issues, then the conversion's (contours that could not form an outline).
std::vector<SvgIssue> all_issues(const SvgDocument& svg, size_t dropped) {
  std::vector<SvgIssue> issues = svg.issues;
  for (size_t i = 0; i < dropped; ++i) issues.push_back(SvgIssueDegenerateContour{});
  return issues;
}

}  // namespace

// What the reading thread hands back: the document, or why there is none,
// and its contours at each scale.
struct SvgReadResult {
  std::variant<SvgDocument, SvgError> parsed;
  std::array<SvgLayerContours, 3> shown;
};

struct SvgReading {
  Task<SvgReadResult> task;
  // The heights the task was started with, kept because the font's own may change while the thread
  // runs.
  std::array<double, 3> sizes{};
};

std::shared_ptr<SvgReading> start_svg_reading(std::string text, const std::array<double, 3>& sizes) {
  // Text and sizes are owned by the lambda, since start_svg_reading returns before the thread is
  // done with them. Parsing and conversion get the same cancel flag, so a stop can reach either
  // phase.
  auto read = [text = std::move(text), sizes](TaskProgress& progress) {
    SvgReadResult out{parse_svg(text, &progress.cancel), {}};
    if (const auto* svg = std::get_if<SvgDocument>(&out.parsed))
      for (int mode = 0; mode < 3; ++mode)
        out.shown[mode] = svg_to_layer(*svg, scale_mode(mode), sizes[mode], &progress.cancel);
    return out;
  };
  return std::make_shared<SvgReading>(SvgReading{spawn_task<SvgReadResult>(0, 0, "svg", std::move(read)), sizes});
}

void stop_svg_reading(SvgReading& reading) { reading.task.progress->cancel.store(true); }

// An optional that holds false still counts as true in a condition, so a caller must test for a
// value first and then read it. After false the reading is already gone and a further call would
// return true, so the caller has to end the import then.
std::optional<bool> take_svg_reading(AppState& s, PendingSvgImport& pending) {
  // No reading means the document is already in place: either it never went through a thread, or
  // an earlier call has taken it.
  if (!pending.reading) return true;
  if (s.gui) s.gui->request_repaint_after(0.05);
  TaskOutcome<SvgReadResult> outcome = take_task_outcome(pending.reading->task);
  if (outcome.kind == OutcomeKind::Pending) return std::nullopt;
  // Copied out first, because the reset below may free the reading that holds them.
  const std::array<double, 3> sizes = pending.reading->sizes;
  pending.reading.reset();
  const std::string sep = name_separator(s.lang);
  if (outcome.kind == OutcomeKind::Cancelled) {
    s.status_text = pending.source + sep + " " + svg_error_text(SvgErrorStopped{}, s.lang);
    return false;
  }
  if (outcome.kind == OutcomeKind::Failed) {
    s.status_text = pending.source + sep + " " + outcome.text;
    return false;
  }
  SvgReadResult& read = *outcome.value;
  if (const auto* err = std::get_if<SvgError>(&read.parsed)) {
    s.status_text = "SVG" + sep + " " + svg_error_text(*err, s.lang);
    return false;
  }
  pending.document = std::move(std::get<SvgDocument>(read.parsed));
  if (pending.document.contours.empty()) {
    s.status_text = pending.source + sep + " " + tr(s.lang, "aucun contour dans ce SVG", "no contour in this SVG");
    if (!pending.document.issues.empty())
      s.status_text += std::string(" (") + tr(s.lang, "ignoré", "ignored") + sep + " " +
                       svg_issue_summary(pending.document.issues, s.lang) + ")";
    return false;
  }
  // Each height is stored beside its contours so that svg_contours_for_mode can tell when they are
  // out of date.
  for (int mode = 0; mode < 3; ++mode) {
    pending.shown[mode] = std::move(read.shown[mode]);
    pending.shown_size[mode] = sizes[mode];
  }
  return true;
}

// The mode indexes the arrays and must be 0, 1 or 2. The reference points into the pending import
// and is overwritten when the same mode is converted for another height.
const SvgLayerContours& svg_contours_for_mode(AppState& s, PendingSvgImport& pending, int mode) {
  const double size = svg_reference_height(s, mode);
  auto& shown = pending.shown[mode];
  // Exact comparison is enough, as an unchanged master gives the identical number. In units the
  // height is always 0, so those contours are made once at most.
  if (!shown || pending.shown_size[mode] != size) {
    shown = svg_to_layer(pending.document, scale_mode(mode), size);
    pending.shown_size[mode] = size;
  }
  return *shown;
}

double svg_reference_height(const AppState& s, int mode) {
  return svg_reference_height(doc(s).font.get(), doc(s).current_master, mode);
}

double svg_reference_height(const Font* font, std::string_view master, int mode) {
  const Master* m = font ? master_named(*font, master) : nullptr;
  if (mode == 1) return m ? m->cap_height : 700;
  if (mode == 2) return m ? m->x_height : 500;
  return 0;
}

std::string svg_issue_summary(const std::vector<SvgIssue>& issues, Lang lang) {
  // A list searched linearly keeps the order of first appearance. Issues are grouped by their
  // translated text: texts A, B, A give "A ×2, B".
  std::vector<std::pair<std::string, size_t>> counted;
  for (const SvgIssue& issue : issues) {
    std::string text = svg_issue_text(issue, lang);
    auto it = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first == text; });
    if (it == counted.end()) counted.emplace_back(std::move(text), 1);
    else it->second += 1;
  }
  std::string out;
  for (const auto& [text, n] : counted) {
    if (!out.empty()) out += ", ";
    out += text;
    if (n > 1) out += fmt::format(" ×{}", n);
  }
  return out;
}

std::string svg_size_text(double width, double height) {
  auto number = [](double v) {
    const double r = std::round(v);
    // 119.96 is 0.04 from 120 and prints as "120", where one decimal would give "120.0"; 79.5 is
    // 0.5 from 80 and stays "79.5".
    return std::fabs(v - r) <= 0.05 ? fmt::format("{}", (long long)r) : fmt::format("{:.1f}", v);
  };
  return number(width) + " × " + number(height);
}

size_t import_pasted_svg(AppState& s, const SvgDocument& svg, int mode, const std::string& source,
                         const SvgLayerContours* given) {
  const auto g = edited_glyph(s);
  if (!g) {
    s.status_text = tr(s.lang, "Ouvrez un glyphe dans la vue Édition.", "Open a glyph in the Edit view.");
    return 0;
  }
  // A copy even when contours are given, because they are moved into the layer below and the
  // caller keeps its own.
  SvgLayerContours converted = given ? *given : svg_to_layer(svg, scale_mode(mode), svg_reference_height(s, mode));
  const std::vector<SvgIssue> issues = all_issues(svg, converted.dropped);
  const std::string sep = name_separator(s.lang);
  const size_t n = converted.contours.size();
  if (n == 0) {
    s.status_text = source + sep + " " + tr(s.lang, "aucun contour dans ce SVG", "no contour in this SVG");
    if (!issues.empty())
      s.status_text +=
          std::string(" (") + tr(s.lang, "ignoré", "ignored") + sep + " " + svg_issue_summary(issues, s.lang) + ")";
    return 0;
  }
  const std::string key = edited_layer_key(s);
  // Recorded before the layer is touched, so that undo returns to the state without the new
  // contours. The failing cases have returned by now and leave no undo step.
  push_layer_undo(s, *g, key, tr(s.lang, "Importer un SVG", "Import SVG"));
  Layer& layer = edit_glyph(*doc(s).font, *g).layers[key];
  // Selection entries are pairs of contour and node index, so new contours are numbered from here:
  // with 2 already present, 3 pasted ones become 2, 3 and 4.
  const size_t first = layer.contours.size();
  doc(s).editor.node_selection.clear();
  for (size_t i = 0; i < n; ++i) {
    // The nodes must be counted before the contour is moved away on the next line.
    for (size_t k = 0; k < converted.contours[i].nodes.size(); ++k) doc(s).editor.node_selection.insert({first + i, k});
    layer.contours.push_back(std::move(converted.contours[i]));
  }
  mark_glyph_edited(s, *g);
  touch(s);
  const char* word =
      tr(s.lang, n == 1 ? "contour collé" : "contours collés", n == 1 ? "contour pasted" : "contours pasted");
  const char* how = mode == 1   ? tr(s.lang, "à la hauteur de capitale", "to cap height")
                    : mode == 2 ? tr(s.lang, "à la hauteur d'x", "to x-height")
                                : tr(s.lang, "en unités", "in units");
  s.status_text = fmt::format("{}{} {}{}{} {}", source, sep, n, kNbsp, word, how);
  if (!issues.empty())
    s.status_text +=
        std::string(" · ") + tr(s.lang, "ignoré", "ignored") + sep + " " + svg_issue_summary(issues, s.lang);
  return n;
}

void open_svg_file(AppState& s, const std::filesystem::path& path) {
  auto text = read_svg_text(path, s.lang);
  if (auto* err = std::get_if<SvgError>(&text)) {
    show_error(s, svg_error_text(*err, s.lang));
    return;
  }
  // Needs an open font, which is dereferenced here. svg_command checks for it first, and
  // import_svg_file_dialog checks for an edited glyph.
  CanvasContext c{*doc(s).font, doc(s).editor, s.settings, doc(s).current_master, doc(s).selected_layer.value_or(""), s.lang,
                  s.status_text};
  c.svg_import = &s.svg_import;
  paste_svg_into_glyph(c, std::get<std::string>(text), lossy_text(path.filename().string()));
}

void import_svg_file_dialog(AppState& s) {
  if (!edited_glyph(s)) {
    s.status_text = tr(s.lang, "Ouvrez un glyphe dans la vue Édition.", "Open a glyph in the Edit view.");
    return;
  }
  auto chosen = open_file_dialog(tr(s.lang, "Importer un SVG dans le glyphe", "Import an SVG into the glyph"),
                                 {FileFilter{"SVG", {"svg"}}});
  if (chosen && *chosen) open_svg_file(s, **chosen);
}

void show_paste_hint(AppState& s) {
  s.status_text = tr(s.lang, "Collez avec Ctrl+V dans la vue Édition.", "Paste with Ctrl+V in the Edit view.");
}

void svg_command(AppState& s, const std::vector<std::string>& words) {
  if (words.empty() || !doc(s).font) return;
  // One space between words puts a path such as "my logo.svg" together again after it was split.
  auto join = [](std::vector<std::string>::const_iterator a, std::vector<std::string>::const_iterator b) {
    std::string out;
    for (; a != b; ++a) out += (out.empty() ? "" : " ") + *a;
    return out;
  };
  if (words[0] == "window") {
    open_svg_file(s, join(words.begin() + 1, words.end()));
    return;
  }
  int mode = s.settings.svg_scale;
  auto end = words.end();
  const std::string& last = words.back();
  // A lone word is always the path, so a file called "x" can be imported. With "my logo.svg cap"
  // the last word sets mode 1 and the path ends before it.
  if (words.size() > 1) {
    if (last == "x") mode = 2, --end;
    else if (last == "cap") mode = 1, --end;
    else if (last == "units" || last == "unites" || last == "unités") mode = 0, --end;
  }
  const std::string path = join(words.begin(), end);
  auto parsed = parse_svg_file(path, s.lang);
  if (auto* err = std::get_if<SvgError>(&parsed)) {
    show_error(s, svg_error_text(*err, s.lang));
    return;
  }
  const SvgDocument& svg = std::get<SvgDocument>(parsed);
  const size_t n = import_pasted_svg(s, svg, mode, lossy_text(std::filesystem::path(path).filename().string()));
  // Converted a second time for its dropped count, as import_pasted_svg returns only the number of
  // contours added.
  const SvgLayerContours converted = svg_to_layer(svg, scale_mode(mode), svg_reference_height(s, mode));
  std::string listed = "[";
  for (const SvgIssue& issue : all_issues(svg, converted.dropped))
    listed += fmt::format("{}\"{}\"", listed.size() > 1 ? ", " : "", svg_issue_text(issue, s.lang));
  listed += "]";
  std::cout << counted_format_plain(tr(s.lang, "svg {} : {} {contour|contours}, ignoré {}\n", "svg {}: {} {contour|contours}, left out {}\n"),
                                    s.lang, path, n, listed)
            << std::flush;
}

}  // namespace quillora
