/*
 * Turns the current font into printable specimen pages, stores them among its posters and can
 * export them as PDF files. make_specimen first blocks until the preview matches the current
 * edits, then gathers the facts and lays out the pages with that preview font. Only after the
 * layout does it record the undo step and change the font, so a preview that fails or comes too
 * late leaves the posters as they were. Files come last, and card_command is the text entry to the
 * same path.
 */
#include "app/services/specimen_cards.h"

#include <iostream>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "app/services/preview_build.h"
#include "app/shell/app_state.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/common/text.h"
#include "core/binary/shaping.h"
#include "core/model/font.h"
#include "platform/files.h"
#include "core/specimen/specimen_card.h"
#include "core/specimen/specimen_page.h"

namespace quillora {

namespace {

// Polls (and restarts) the preview build until it stands for the current
// edit generation or the time runs out.
bool wait_for_current_preview(AppState& s, std::chrono::milliseconds limit) {
  // Blocks the calling thread. The deadline is tested after the refresh and the check, so even a
  // zero limit gets one full try.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    refresh_preview_font(s);
    const PreviewState& p = doc(s).preview;
    // A finished build counts only if its generation is the current one; a result for earlier
    // edits keeps the loop going. If the build of the current generation failed, the answer is
    // false at once, without using up the limit.
    if (!p.building() && p.preview_generation == s.edit_generation) return p.preview_font && !p.build_error;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::optional<SpecimenKind> specimen_kind_from_word(const std::string& word) {
  if (word == "a5") return SpecimenKind::CardA5;
  if (word == "a4") return SpecimenKind::CardA4;
  if (word == "page") return SpecimenKind::Page;
  return std::nullopt;
}

bool make_specimen(AppState& s, SpecimenKind kind, const std::optional<std::string>& folder,
                   std::chrono::milliseconds limit) {
  if (!doc(s).font || !wait_for_current_preview(s, limit)) {
    std::cerr << tr(s.lang, "fiche : la fonte ne compile pas", "card: the font does not compile") << '\n';
    return false;
  }
  std::vector<std::string> features;
  // Only the tags are collected, whether a feature is switched on or off in the preview.
  for (const auto& [tag, on] : doc(s).preview.features) features.push_back(tag);
  const CardFacts facts = collect_card_facts(*doc(s).font, doc(s).current_master, features, s.lang);
  // The preview font outlives this call: the layout font borrows it.
  const LayoutFont font = text_layout_ops(std::shared_ptr<const LoadedFont>(std::shared_ptr<void>(), &*doc(s).preview.preview_font));

  std::vector<std::pair<Poster, std::string>> pages;
  std::string transcription;  // the large rows printed, for reading the scan back
  if (kind == SpecimenKind::Page) {
    transcription = specimen_page_transcription(facts, font);
    pages.emplace_back(build_specimen_page(facts, font), "page.pdf");
  } else {
    transcription = specimen_card_transcription(facts, font, kind == SpecimenKind::CardA4);
    auto card = build_specimen_card(facts, font, kind == SpecimenKind::CardA4);
    pages.emplace_back(std::move(card[0]), "recto.pdf");
    pages.emplace_back(std::move(card[1]), "verso.pdf");
  }

  // Recorded before the first push_back, so that one undo removes both sides of a card together.
  record_font_undo_labelled(s, kind == SpecimenKind::Page ? tr(s.lang, "Page de spécimen", "Specimen page")
                                                          : tr(s.lang, "Fiche de spécimen", "Specimen card"));
  for (const auto& [page, file] : pages) {
    // The poster is copied, not moved, because the PDF loop below still reads `pages`.
    doc(s).font->posters.push_back(page);
    // The format is chosen at run time, so both translations must keep four placeholders in the
    // order name, width, height, item count.
    std::cerr << fmt::format(fmt::runtime(tr(s.lang, "affiche « {} » {}×{} mm, {} éléments\n", "poster \u201C{}\u201D {}×{} mm, {} items\n")),
                             page.name, page.width, page.height,
                             page.items.size());
  }
  touch(s);

  // From here on, false means that a file could not be written. The posters are already in the
  // font and stay there, and the remaining files are still tried.
  bool written = true;
  if (folder) {
    for (const auto& [page, file] : pages) {
      const auto done = write_specimen_pdf(page, font, std::filesystem::path(*folder) / file, s.lang);
      if (!done) {
        std::cerr << done.error() << '\n';
        written = false;
      }
    }
    // Beside the PDFs, the text the front (or the page's alphabets block)
    // printed: the card reader finds it
    // as "transcription.txt" in the folder of a scan kept there.
    if (!transcription.empty()) {
      const std::filesystem::path path = std::filesystem::path(*folder) / "transcription.txt";
      if (auto done = write_file_safely(path, transcription); !done) {
        std::cerr << card_write_refusal(path, done.error().description, s.lang) << '\n';
        written = false;
      }
    }
  }
  return written;
}

void card_command(AppState& s, const std::vector<std::string>& words) {
  const auto kind = words.empty() ? std::nullopt : specimen_kind_from_word(words[0]);
  if (!kind) {
    std::cerr << tr(s.lang, "fiche : a5, a4 ou page attendu", "card: a5, a4 or page expected") << '\n';
    return;
  }
  std::optional<std::string> folder;
  if (words.size() > 1) {
    std::string joined;
    // The words after the kind are joined again, so a folder name may contain spaces: "a5", "My",
    // "Cards" gives "My Cards".
    for (std::size_t i = 1; i < words.size(); ++i) joined += (i > 1 ? " " : "") + words[i];
    folder = joined;
  }
  (void)make_specimen(s, *kind, folder);
}

}  // namespace quillora
