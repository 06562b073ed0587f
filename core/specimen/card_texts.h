/*
 * Supplies compile-time strings; nothing here runs. The character rows are language-free views
 * that the page builder filters by what the font can draw, so a missing letter drops out of the
 * row. The worded entries are pairs resolved with `in(lang)` where they are used, and a space at
 * either end of a pair is part of how it joins its neighbours.
 */
#pragma once
// The texts of the specimen card and page, French first, English second.
#include <string>
#include <string_view>
#include "base/lang_text.h"

namespace quillora {

namespace card_text {

inline constexpr std::string_view kLowercase = "abcdefghijklmnopqrstuvwxyz";
inline constexpr std::string_view kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// 1 comes first and 0 last because the string's order is the printed order. The page uses it
// twice, in the alphabets block and again at display size.
inline constexpr std::string_view kFigures = "1234567890";
// The ligatures the card shows after the lowercase when the font forms them
// (ß, a letter of its own, with them).
inline constexpr std::string_view kLigatures[] = {"ch", "ck", "ff", "fi", "fl", "ffi", "ffl", "\u00DF"};

// Begins the page's name, before the family; the lowercase form below closes its footer.
inline constexpr TextPair kSpecimen = {"Spécimen", "Specimen"};
// The glyphs counted are the exported ones, as count_glyphs counts them.
inline constexpr TextPair kGlyphs = {"glyphes exportés", "exported glyphs"};
inline constexpr TextPair kPosterView = {"vue Affiche", "Poster view"};
inline constexpr TextPair kSpecimenLower = {"spécimen", "specimen"};
// The page splits these at white space and drops a word the font cannot draw. Adjacent literals
// join with nothing between them, so the space before a closing quote matters: without it "de "
// and "kiwis." would give "dekiwis.".
inline constexpr TextPair kSampleSentences = {
    "Portez ce vieux whisky au juge blond qui fume. Voix ambiguë d’un cœur qui, au zéphyr, préfère les jattes de "
    "kiwis.",
    "The quick brown fox jumps over the lazy dog. Sphinx of black quartz, judge my vow."};
// Shares the sample sentences' frame height and type size on the page; that height is fixed, not
// measured from the text.
inline constexpr TextPair kFrameNote = {
    "Chaque cadre se compose avec la fonte ouverte, ses chasses, son crénage et ses fonctions OpenType, par le même "
    "moteur que l’aperçu. Les lignes tombent sur la grille de base ; les bords s’aimantent aux colonnes.",
    "Each frame is set with the open font, its widths, its kerning and its OpenType features, by the same engine as "
    "the preview. Lines fall on the baseline grid; edges snap to the columns."};

}  // namespace card_text

}  // namespace quillora

namespace quillora::card_text {

// The card front.
inline constexpr TextPair kFrontName = {"fiche recto", "card front"};
// The colon belongs to the pair because French sets a space before it and English does not.
inline constexpr TextPair kDesignerPrefix = {"Dessin :", "Design:"};
inline constexpr TextPair kOverleaf = {"Composée au verso en", "Set overleaf in"};
inline constexpr TextPair kOtherStyles = {"AUTRES STYLES", "OTHER STYLES"};
// Carries its own spaces at both ends, so it sits directly between a number and what follows;
// kGlyphs has none and its caller adds one.
inline constexpr TextPair kGlyphCount = {" glyphes exportés, ", " exported glyphs, "};
inline constexpr TextPair kUnits = {" unités", " units"};
inline constexpr TextPair kKerningPairs = {"paires de crénage", "kerning pairs"};
inline constexpr TextPair kNoKerning = {"Sans crénage", "No kerning"};
inline constexpr TextPair kSmallCaps = {"Petites capitales", "Small caps"};
inline constexpr TextPair kNoSmallCaps = {"Sans petites capitales", "No small caps"};
inline constexpr TextPair kTabularFigures = {"Chiffres à chasse fixe :", "Tabular figures:"};
// No leading space in either language, so it closes up to the number before it.
inline constexpr TextPair kOfTheEm = {"% du cadratin", "% of the em"};
inline constexpr TextPair kProportionalFigures = {"Chiffres proportionnels", "Proportional figures"};
inline constexpr TextPair kOptionalTabular = {"tabulaires en option (tnum)", "tabular on request (tnum)"};
inline constexpr TextPair kFigureHeight = {"Hauteur des chiffres", "Figure height"};
inline constexpr TextPair kCharacterSet = {"Jeu de caractères", "Character set"};
inline constexpr TextPair kAccents = {"Accents et signes", "Accents and signs"};
inline constexpr TextPair kPerLine = {"Signes par ligne de :", "Characters per line:"};
inline constexpr TextPair kLowercaseCount = {"Nombre de bas-de-casse", "Number of lowercase letters"};
inline constexpr TextPair kStandard = {
    "Fiche de spécimen d’après la Schriftmuster-Karteikarte, norme DIN 16517 (1958).",
    "Specimen card after the German Schriftmuster-Karteikarte, standard DIN 16517 (1958)."};
inline constexpr TextPair kMaker = {"Composée avec Quillora.", "Set with Quillora."};

}  // namespace quillora::card_text
