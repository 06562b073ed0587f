#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/shell/tasks.h"

#include <chrono>
#include <iostream>

#include <fmt/format.h>

#include "platform/process.h"

#include "app/shell/app_state.h"
#include "app/shell/font_facts.h"
#include "app/shell/filter_preview.h"
#include "app/shell/rescue_hooks.h"
#include "app/shell/saving.h"
#include "core/formats/import/import_report.h"
#include "core/glyphdata/charsets.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/preview/script_sample.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// The components of a path written with "/" or "\", the empty ones between
// doubled or trailing separators dropped (a leading one marks the root).
std::vector<std::string> path_components(const std::string& text) {
  std::vector<std::string> out;
  if (!text.empty() && (text[0] == '/' || text[0] == '\\')) out.emplace_back("/");
  std::string part;
  for (char c : text) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) out.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) out.push_back(std::move(part));
  return out;
}

// The active document stops being shown: a filter's live preview is put
// back, and a modified document goes on being copied while it waits.
void leave_active_document(AppState& s) {
  revert_filter_preview(s);
  if (rescue_hooks().before_leave) rescue_hooks().before_leave(s);
}

// What the window keeps of the shown document only, forgotten when another
// is shown: a new edit generation so that no earlier result is taken for it.
void forget_active_document_caches(AppState& s) {
  s.preview_paint = {};
  s.edit_generation += 1;
  s.inked_cache = {};
  s.touch_scope = {};
  s.backed_up_generation = s.edit_generation;
}

// A new slot right after the active one becomes active; its poster keeps the
// specimen choice of the one left.
void insert_slot_after_active(AppState& s) {
  leave_active_document(s);
  Document fresh;
  fresh.poster = fresh_poster_state(doc(s).poster);
  s.documents.insert(s.documents.begin() + std::ptrdiff_t(s.active) + 1, std::move(fresh));
  s.active += 1;
}

// Another document became active: the Export window forgets its log, its
// folder and its defaults.
void reset_export_state(AppState& s) {
  s.export_state.log.clear();
  s.export_state.initialised = false;
  s.export_state.folder.reset();
  s.export_state.reports = ExportReports{};
}

}  // namespace

std::string lossy_text(std::string_view bytes) { return unicode::utf32_to_utf8(unicode::utf8_to_utf32(bytes)); }

std::string shown_file_name(const std::filesystem::path& path) {
  return lossy_text(path.has_filename() ? path.filename().string() : path.string());
}

uint64_t new_document_id() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return uint64_t(ns > 0 ? ns : 0) ^ (uint64_t(current_process_id()) << 40);
}

std::string name_separator(Lang lang) { return tr(lang, "\xC2\xA0:", ":"); }

std::string quoted_name(std::string_view name, Lang lang) {
  return fmt::format(fmt::runtime(tr(lang, "\xC2\xAB\xC2\xA0{}\xC2\xA0\xC2\xBB", "\xE2\x80\x9C{}\xE2\x80\x9D")), name);
}

std::shared_ptr<Font> untitled_font(Lang lang) {
  auto f = new_untitled_font(lang);
  const auto chars = charset_chars("latin1");
  add_glyphs_for_code_points(*f, chars);
  reindex_glyphs(*f);
  return f;
}

void make_active_document(AppState& s, std::shared_ptr<Font> font, std::optional<std::filesystem::path> path) {
  Document& d = doc(s);
  Document fresh;
  fresh.font = std::move(font);
  reindex_glyphs(*fresh.font);
  fresh.read_from = path;
  fresh.path = std::move(path);
  fresh.current_master = initial_master_id(*fresh.font);
  // The preview's axis settings and worker, and the poster's specimen
  // choice, carry over from the font this one replaces.
  fresh.preview = fresh_preview_state(std::move(d.preview));
  fresh.poster = fresh_poster_state(d.poster);
  fresh.view = View::Font;
  fresh.id = new_document_id();
  d = std::move(fresh);
  reset_preview_options_for_document(s.preview_options);
  s.preview_text_override = script_sample_fallback(s.settings.sample, *d.font);
  forget_active_document_caches(s);
}

void switch_document(AppState& s, size_t index) {
  reset_export_state(s);
  if (index >= s.documents.size() || index == s.active) return;
  leave_active_document(s);
  s.active = index;
  forget_active_document_caches(s);
}

void cycle_document(AppState& s, int step) {
  const auto n = std::ptrdiff_t(s.documents.size());
  if (n < 2) return;
  std::ptrdiff_t next = (std::ptrdiff_t(s.active) + step) % n;
  if (next < 0) next += n;
  switch_document(s, size_t(next));
}

bool active_document_untouched(const AppState& s) {
  if (doc(s).modified || doc(s).path || doc(s).read_from || !doc(s).undo.empty()) return false;
  return !doc(s).font || !(has_cross_sources(*doc(s).font) || has_drawn_glyph(*doc(s).font));
}

void install_document(AppState& s, std::shared_ptr<Font> font, std::optional<std::filesystem::path> path) {
  reset_export_state(s);
  s.show_welcome = false;
  if (!active_document_untouched(s)) insert_slot_after_active(s);
  make_active_document(s, std::move(font), std::move(path));
}

void new_document(AppState& s) {
  if (s.show_welcome && doc(s).view == View::Font && active_document_untouched(s)) {
    s.show_welcome = false;
    return;
  }
  insert_slot_after_active(s);
  make_active_document(s, untitled_font(s.lang), std::nullopt);
}

void close_document(AppState& s) {
  if (!confirm_close(s)) return;
  // The font's jobs stop now rather than at their next look at the font.
  cancel_document_jobs(s);
  if (rescue_hooks().drop_copy) rescue_hooks().drop_copy(s);
  if (s.documents.size() <= 1) {
    s.documents.resize(1);
    s.active = 0;
    make_active_document(s, untitled_font(s.lang), std::nullopt);
    s.show_welcome = true;
    // The welcome screen's status line, as at start: nothing of the closed font.
    s.status_text.clear();
    return;
  }
  s.documents.erase(s.documents.begin() + std::ptrdiff_t(s.active));
  // The tab to the right takes the place, or the one to the left at the end.
  if (s.active >= s.documents.size()) s.active = s.documents.size() - 1;
  forget_active_document_caches(s);
}

bool same_document_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_components(a.string()) == path_components(b.string());
}

std::optional<size_t> find_document_by_path(const AppState& s, const std::filesystem::path& path) {
  const auto wanted = canonical_or_same(path);
  auto at = [&](const std::optional<std::filesystem::path>& p) {
    return p && same_document_path(canonical_or_same(*p), wanted);
  };
  for (size_t i = 0; i < s.documents.size(); ++i)
    if (at(s.documents[i].path) || at(s.documents[i].read_from)) return i;
  return std::nullopt;
}

std::filesystem::path canonical_or_same(const std::filesystem::path& path) {
  std::error_code ec;
  auto c = std::filesystem::canonical(path, ec);
  return ec ? path : c;
}

std::optional<std::filesystem::path> check_already_open(AppState& s, const std::filesystem::path& path) {
  const auto canonical = canonical_or_same(path);
  const auto found = find_document_by_path(s, canonical);
  if (!found) return canonical;
  switch_document(s, *found);
  s.status_text = lossy_text(canonical.filename().string()) + name_separator(s.lang) + " " +
                  tr(s.lang, "déjà ouverte", "already open");
  return std::nullopt;
}

bool modal_dialog_allowed(const AppState& s, std::string_view title) {
  if (!s.scripted) return true;
  std::cerr << tr(s.lang, "mode scripté : la boîte de dialogue « ", "scripted mode: the dialog \u201C") << title
            << tr(s.lang, " » n'est pas ouverte (réponse : Annuler)\n", "\u201D is not opened (answer: Cancel)\n");
  return false;
}

std::string document_title(const AppState& s, const std::optional<std::filesystem::path>& path) {
  if (path) return lossy_text(path->filename().string());
  return doc(s).font ? font_family(*doc(s).font) : std::string();
}

std::optional<std::string> translate_untitled_name(std::string_view family,
                                                   const std::optional<std::filesystem::path>& path, Lang lang) {
  if (path || (family != "Untitled" && family != "Sans titre")) return std::nullopt;
  const std::string name = tr(lang, "Sans titre", "Untitled");
  if (name == family) return std::nullopt;
  return name;
}

RescueHooks& rescue_hooks() {
  static RescueHooks hooks;
  return hooks;
}

}  // namespace quillora
