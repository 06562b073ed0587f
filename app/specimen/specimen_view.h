#pragma once
// What the scanned-specimen window shows, computed without the toolkit: the
// labelled boxes of the signs, the counts of the transcription, the labels
// of mismatched lines, the vectorisation presets and the scales of the image
// and of the preview box.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/specimen/specimen_state.h"
#include "base/lang_text.h"

namespace quillora {

// A sign whose glyph the judgement lists to check is doubtful.
SignBoxes sign_boxes(const std::vector<SpecimenMark>& signs, const NamingResult& naming,
                     const SpecimenJudgement& judgement);

// The judgement's status as the window words it: "complet" or "à vérifier"
// with the count of glyphs to check, in the window's language.
std::string judgement_label(Lang lang, const SpecimenJudgement& judgement);
// Why a photo's reading is to check when its perspective was left; empty
// when it was not.
std::string perspective_note(Lang lang, const SpecimenJudgement& judgement);

// "3 caractères pour 2 taches", with the line ("ligne 2 : …") when asked; a
// no-break space between each number and its word.
std::string line_counts_label(Lang lang, const AlignmentSegment& line, bool with_line_number);
// The units of every line of the transcription, added up.
std::size_t transcription_char_count(std::string_view text);

// The labels of the lines whose character count differs from their mark
// count, at most 8, and how many more there are.
struct MismatchedLines {
  std::vector<std::string> labels;
  std::size_t more = 0;
};
MismatchedLines mismatched_lines(Lang lang, const TranscriptionAlignment& naming);
// "… 3 more lines" under the mismatched lines shown.
std::string specimen_more_lines_text(Lang lang, std::size_t more);
// "line 4: to check (cost 0.42) · not found: A B", for line index `line`.
std::string specimen_line_to_check_text(Lang lang, std::size_t line, double cost,
                                        const std::vector<std::string>& missing);
// "line 2 of the text matches no line of marks: ABC", for text line index `line`.
std::string specimen_unplaced_text_line(Lang lang, std::size_t line, std::string_view text);
// "A large line of 7 signs is not transcribed (orange frame)".
std::string specimen_untranscribed_line_text(Lang lang, std::uint64_t signs);

struct VecPreset {
  const char* fr;
  const char* en;
  double close, ink, speckle, smooth, corner, straighten;
};
extern const std::array<VecPreset, 3> kVecPresets;
bool preset_selected(const VecParams& params, const VecPreset& preset);
void apply_preset(VecParams& params, const VecPreset& preset);

// The image's zoom in the window: fits the room left of the 340 px column,
// at most 1, at least 0.05.
float specimen_image_zoom(float available_width, float available_height, float texture_width, float texture_height);
// The preview box's scale: the glyphs' advances across, ascender to descender
// down (at least one unit, so never mirrored nor infinite).
float specimen_preview_scale(float box_width, float box_height, double advances, double ascender, double descender);

}  // namespace quillora
