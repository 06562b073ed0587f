/*
 * Builds one CardContext from the facts and the font, then hands it to the front, the back or the
 * transcription, so that they agree on location and scale. Writing is a separate step that takes a
 * finished page and reports failure through Result.
 */
#include "core/specimen/specimen_card.h"

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/binary/compiled_glyph.h"
#include "core/common/text.h"
#include "platform/files.h"
#include "core/poster/pdf_writer.h"
#include "core/specimen/card_back.h"
#include "core/specimen/card_front.h"

namespace quillora {

namespace {

CardContext specimen_card_context(const CardFacts& facts, const LayoutFont& font, bool large) {
  CardContext context = new_card_font(font, facts.location);
  context.page = card_template_page();
  context.facts = facts;
  context.scale = large ? kLargeCardScale : 1.0;
  return context;
}

}  // namespace

std::array<Poster, 2> build_specimen_card(const CardFacts& facts, const LayoutFont& font, bool large) {
  // Both pages ask for thousands of single outlines: each font is opened once.
  const GlyphFaceScope faces;
  const CardContext context = specimen_card_context(facts, font, large);
  Poster front = build_card_front(context, large);
  Poster back = build_card_back(context, large);
  return {std::move(front), std::move(back)};
}

std::string specimen_card_transcription(const CardFacts& facts, const LayoutFont& font, bool large) {
  return card_front_transcription(specimen_card_context(facts, font, large));
}

// The template is picked by language at run time, hence fmt::runtime and no compile-time check:
// both wordings must keep two placeholders, path first, reason second.
std::string card_write_refusal(const std::filesystem::path& path, std::string_view reason, Lang lang) {
  return fmt::format(fmt::runtime(tr(lang, "fiche : échec d'écriture {} : {}", "card: could not write {}: {}")),
                     path.string(), reason);
}

Result<void> write_specimen_pdf(const Poster& page, const LayoutFont& font, const std::filesystem::path& path,
                                Lang lang) {
  // Declared outside the block so that the bytes outlive the face scope, which ends before the
  // file is written.
  std::vector<std::uint8_t> pdf;
  {
    const GlyphFaceScope faces;
    pdf = posters_to_pdf({page}, font, {});
  }
  // The view borrows the buffer without copying, so `pdf` must stay alive and unchanged during the
  // call.
  const auto written =
      write_file_safely(path, std::string_view(reinterpret_cast<const char*>(pdf.data()), pdf.size()));
  if (!written) return fail(card_write_refusal(path, written.error().description, lang));
  return {};
}

}  // namespace quillora
