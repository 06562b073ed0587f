/*
 * Manages the tab slots of the open documents by moving data between AppState's active fields and
 * the parked Document records. The slot of the active document is empty, and park_active and
 * activate keep it so: switching parks first and activates second, while a new document is parked,
 * inserted and then filled by make_active_document. Closing drops the active fields by overwriting
 * them with a neighbour or a fresh font.
 */
#include "app/documents.h"

#include <chrono>
#include <iostream>

#include "platform/process.h"

#include "app/app_state.h"
#include "app/entry.h"
#include "app/font_facts.h"

namespace quillora {
namespace {

// Moves the active fields into slot `active`.
void park_active(AppState& s) {
  // Font, path and master are moved out, so s.font is null afterwards; activate or
  // make_active_document must follow before the active fields are read.
  Document d;
  d.font = std::move(s.font);
  d.path = std::move(s.path);
  d.current_master = std::move(s.current_master);
  d.id = s.id;
  d.modified = s.modified;
  d.view = s.view;
  s.documents[s.active] = std::move(d);
}

// Takes slot `index` into the active fields, leaving the slot empty.
void activate(AppState& s, size_t index) {
  // The optional is dereferenced untested, so the slot must hold a document. switch_document
  // checks that; close_document relies on only the active slot being empty.
  Document d = std::move(*s.documents[index]);
  s.documents[index].reset();
  s.active = index;
  s.font = std::move(d.font);
  s.path = std::move(d.path);
  s.current_master = std::move(d.current_master);
  s.id = d.id;
  s.modified = d.modified;
  s.view = d.view;
  // A new generation keeps results cached for the previously active font from matching this one.
  s.edit_generation += 1;
}

}  // namespace

uint64_t new_document_id() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  // Two processes reading the same nanosecond still get different ids if the low 24 bits of their
  // process ids differ. A clock set before 1970 counts as 0.
  return uint64_t(ns > 0 ? ns : 0) ^ (uint64_t(current_process_id()) << 40);
}

void make_active_document(AppState& s, std::shared_ptr<Font> font, std::optional<std::filesystem::path> path) {
  s.font = std::move(font);
  s.path = std::move(path);
  s.current_master = s.font ? first_master_id(*s.font) : std::string();
  s.id = new_document_id();
  s.modified = false;
  s.edit_generation += 1;
  // A slot is created only for the very first document; otherwise the caller must already have
  // pointed s.active at an empty slot. The view is left as it was, so callers set it themselves.
  if (s.documents.empty()) {
    s.documents.emplace_back();
    s.active = 0;
  }
}

void switch_document(AppState& s, size_t index) {
  // The range test has to come first, as the last test reads the slot.
  if (index >= s.documents.size() || index == s.active || !s.documents[index]) return;
  park_active(s);
  activate(s, index);
}

void new_document(AppState& s) {
  if (s.show_welcome && s.view == View::Font && !s.modified && !s.path) {
    s.show_welcome = false;
    return;
  }
  park_active(s);
  // With documents A, B and C and A active, A is parked in slot 0 and the empty slot goes in at 1,
  // which shifts B and C to 2 and 3.
  s.active += 1;
  s.documents.insert(s.documents.begin() + std::ptrdiff_t(s.active), std::nullopt);
  make_active_document(s, new_untitled_font(s.lang), std::nullopt);
  s.view = View::Font;
}

void close_document(AppState& s) {
  if (s.modified) {
    s.status_text = s.lang == Lang::En ? "The font has unsaved changes: it stays open."
                                       : "La fonte a des modifications non enregistrées : elle reste ouverte.";
    return;
  }
  if (s.documents.size() <= 1) {
    s.documents.assign(1, std::nullopt);
    s.active = 0;
    make_active_document(s, new_untitled_font(s.lang), std::nullopt);
    s.view = View::Font;
    s.show_welcome = true;
    return;
  }
  // The erased slot is the active, empty one. Closing slot 2 of three leaves two slots and
  // activates slot 1; closing slot 0 activates the new slot 0. Until activate sets it, s.active is
  // out of date.
  const size_t closed = s.active;
  s.documents.erase(s.documents.begin() + std::ptrdiff_t(closed));
  // The tab to the right takes the place, or the one to the left at the end.
  const size_t next = closed < s.documents.size() ? closed : s.documents.size() - 1;
  activate(s, next);
}

bool modal_dialog_allowed(std::string_view title) {
  if (!is_scripted_mode()) return true;
  std::cerr << "mode scripté : la boîte de dialogue « " << title << " » n'est pas ouverte (réponse : Annuler)\n";
  return false;
}

void open_request(AppState& s, const std::optional<std::filesystem::path>& recent) {
  // Reading font files joins the shell with the file opener; until then the
  // request is answered in the status line.
  if (!recent && !modal_dialog_allowed(s.lang == Lang::En ? "Open" : "Ouvrir")) return;
  s.status_text = s.lang == Lang::En ? "Opening fonts is not available in this version yet."
                                     : "L'ouverture de fontes n'est pas encore disponible dans cette version.";
}

std::string document_title(const AppState& s, const std::optional<std::filesystem::path>& path) {
  if (path) return path->filename().string();
  // With neither a path nor a font the title is empty.
  return s.font ? font_family(*s.font) : std::string();
}

}  // namespace quillora
