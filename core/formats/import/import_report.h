#pragma once
// What an import of a compiled font read and what it left behind, the texts
// made from it (the report paragraph, the notes line at the top of the
// feature code) and the master an imported font shows first.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/font.h"
#include "base/lang_text.h"

namespace quillora {

// The kind of a font's own licence, as far as an import tells it.
enum class FontLicenceKind : uint8_t { Free, CommercialOrProprietary, NotRecognised, NotStated };

// One note: its French text, then its English text.
using ImportNote = std::pair<std::string, std::string>;

struct ImportReport {
  std::vector<std::string> axis_tags;
  std::vector<std::string> gsub_feature_tags;
  std::vector<ImportNote> notes;
  std::uint64_t glyph_count = 0;
  std::uint64_t master_count = 0;
  std::uint64_t instance_count = 0;
  std::uint64_t kerning_pairs = 0;
  std::uint64_t kerning_groups = 0;
  std::uint64_t anchor_count = 0;
  std::uint64_t gsub_lookup_count = 0;
  std::optional<FontLicenceKind> licence;  // none: never classified (reads as not stated)
};

void push_import_note(ImportReport& report, TextPair note);

// The notes of one language: joined by " ; " in French, "; " in English.
std::string import_notes_text(const ImportReport& report, Lang lang);
// What was read: glyphs, masters, instances, kerning, anchors, GSUB lookups.
std::string import_summary_text(const ImportReport& report, Lang lang);
// What the font's own licence allows.
std::string font_licence_text(const ImportReport& report, Lang lang);
// The whole report paragraph: read, not read (when notes exist), licence.
std::string import_report_text(const ImportReport& report, Lang lang);

// The first line of the feature code of an imported font with notes.
std::string import_notes_comment(const ImportReport& report, Lang lang);

// Rewrites the import comment lines of the feature code in one language; a
// line the user changed stays as it is. Nothing happens without a report.
void set_import_comments_language(Font& font, Lang lang);

// The master to show first: the default-location master of an imported font,
// else the first master; empty for a font without masters.
std::string initial_master_id(const Font& font);

}  // namespace quillora
