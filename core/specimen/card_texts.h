#pragma once
// The texts of the specimen card and page, French first, English second.
#include <string>
#include <string_view>

namespace quillora {

struct CardText {
  std::string_view french;
  std::string_view english;
};

inline std::string pick(bool english, const CardText& text) {
  return std::string(english ? text.english : text.french);
}

namespace card_text {

inline constexpr CardText kSpecimen = {"Spécimen", "Specimen"};
inline constexpr CardText kGlyphs = {"glyphes", "glyphs"};
inline constexpr CardText kPosterView = {"vue Affiche", "Poster view"};
inline constexpr CardText kSpecimenLower = {"spécimen", "specimen"};
inline constexpr CardText kSampleSentences = {
    "Portez ce vieux whisky au juge blond qui fume. Voix ambiguë d’un cœur qui, au zéphyr, préfère les jattes de "
    "kiwis.",
    "The quick brown fox jumps over the lazy dog. Sphinx of black quartz, judge my vow."};
inline constexpr CardText kFrameNote = {
    "Chaque cadre se compose avec la fonte ouverte, ses chasses, son crénage et ses fonctions OpenType, par le même "
    "moteur que l’aperçu. Les lignes tombent sur la grille de base ; les bords s’aimantent aux colonnes.",
    "Each frame is set with the open font, its widths, its kerning and its OpenType features, by the same engine as "
    "the preview. Lines fall on the baseline grid; edges snap to the columns."};

}  // namespace card_text

}  // namespace quillora
