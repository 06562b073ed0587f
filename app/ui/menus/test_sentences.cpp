// The test sentences of the preview: a short history of type, then four
// technical sentences (units of measure, f ligatures, kerning, accents).
#include "app/ui/menu_bodies.h"

namespace quillora::ui {

const TestSentence kTestSentences[26] = {
    {{"Gutenberg, 1455", "Gutenberg, 1455"},
     {"En 1455, à Mayence, Gutenberg achève la Bible à quarante-deux lignes, composée en textura sur deux "
      "colonnes avec des caractères mobiles.",
      "In Mainz, in 1455, Gutenberg finishes the forty-two-line Bible, set in textura on two columns with "
      "movable type."}},
    {{"Jenson, 1470", "Jenson, 1470"},
     {"En 1470, à Venise, Nicolas Jenson grave un romain clair et régulier, que Bruce Rogers fait revivre "
      "en 1914 sous le nom de Centaur.",
      "In Venice, in 1470, Nicolas Jenson cuts a clear, even roman, which Bruce Rogers revives in 1914 "
      "under the name Centaur."}},
    {{"Alde Manuce, 1501", "Aldus Manutius, 1501"},
     {"En 1501, Alde Manuce publie un Virgile au format in-octavo, composé dans le premier italique, que "
      "Francesco Griffo a gravé.",
      "In 1501 Aldus Manutius publishes a Virgil in octavo, set in the first italic type, which Francesco "
      "Griffo has cut."}},
    {{"Grecs du roi, 1541", "Grecs du roi, 1541"},
     {"À partir de 1541, Claude Garamont grave pour François Ier les Grecs du roi, des caractères grecs "
      "riches en ligatures et en abréviations.",
      "From 1541 Claude Garamont cuts the Grecs du roi for Francis I, Greek types rich in ligatures and "
      "abbreviations."}},
    {{"Jannon, 1621", "Jannon, 1621"},
     {"Vers 1621, à Sedan, Jean Jannon grave le romain de l’Imprimerie nationale, que l’on a longtemps "
      "attribué à Claude Garamont.",
      "Around 1621, in Sedan, Jean Jannon cuts the roman of the Imprimerie nationale, which was long "
      "credited to Claude Garamont."}},
    {{"Romain du Roi, 1692", "Romain du Roi, 1692"},
     {"En 1692, l’Académie des sciences dessine le Romain du Roi sur une grille de 2\u00a0304 carrés, que "
      "Philippe Grandjean grave ensuite.",
      "In 1692 the Académie des sciences draws the Romain du Roi on a grid of 2,304 squares, which "
      "Philippe Grandjean then cuts."}},
    {{"Fournier et Didot", "Fournier and Didot"},
     {"Fixé par Fournier en 1737 puis aligné par Didot sur le pied du roi, le point mesure 0,376\u00a0mm, et "
      "douze points font un cicéro.",
      "Fixed by Fournier in 1737, then aligned by Didot with the royal foot, the point measures 0.376 mm, "
      "and twelve points make a cicero."}},
    {{"Baskerville, 1757", "Baskerville, 1757"},
     {"En 1757, John Baskerville imprime un Virgile sur un papier vélin lissé à chaud, et son contraste "
      "accru annonce le style moderne.",
      "In 1757 John Baskerville prints a Virgil on hot-pressed wove paper, and its sharper contrast "
      "heralds the modern face."}},
    {{"Bodoni, 1818", "Bodoni, 1818"},
     {"En 1818, à Parme, la veuve de Giambattista Bodoni publie le Manuale tipografico, le recueil "
      "posthume de ses caractères.",
      "In 1818, in Parma, the widow of Giambattista Bodoni publishes the Manuale tipografico, the "
      "posthumous specimen of his types."}},
    {{"Caslon IV, 1816", "Caslon IV, 1816"},
     {"En 1816, William Caslon IV met en vente la première linéale, une Egyptian en capitales seules et "
      "dans un seul corps.",
      "In 1816 William Caslon IV offers the first sans serif for sale, an Egyptian in capitals only and in "
      "a single size."}},
    {{"Égyptiennes et grasses", "Slab serifs and fat faces"},
     {"Vers 1815, Vincent Figgins montre la première égyptienne aux empattements carrés, après les grasses "
      "lancées par Robert Thorne.",
      "Around 1815 Vincent Figgins shows the first slab serif with square serifs, after the fat faces "
      "launched by Robert Thorne."}},
    {{"Benton, Linotype, Monotype", "Benton, Linotype, Monotype"},
     {"Le pantographe de Benton en 1885, la Linotype en 1886 et la Monotype en 1887 rendent mécaniques la "
      "gravure des poinçons et la composition.",
      "Benton’s pantograph in 1885, the Linotype in 1886 and the Monotype in 1887 make punchcutting and "
      "typesetting mechanical."}},
    {{"Times New Roman, 1932", "Times New Roman, 1932"},
     {"Le 3 octobre 1932, The Times paraît pour la première fois en Times New Roman, dessiné sous la "
      "direction de Stanley Morison.",
      "On 3 October 1932 The Times appears for the first time in Times New Roman, drawn under the "
      "direction of Stanley Morison."}},
    {{"Helvetica et Univers, 1957", "Helvetica and Univers, 1957"},
     {"En 1957 naissent la Neue Haas Grotesk, vendue sous le nom d’Helvetica dès 1960, et l’Univers de "
      "Frutiger aux vingt et une variantes numérotées.",
      "In 1957 come the Neue Haas Grotesk, sold as Helvetica from 1960, and Frutiger’s Univers with its "
      "twenty-one numbered variants."}},
    {{"Classification Vox, 1954", "Vox classification, 1954"},
     {"En 1954, Maximilien Vox propose une classification des caractères, adoptée par l’ATypI en 1962, qui "
      "compte neuf classes.",
      "In 1954 Maximilien Vox proposes a classification of typefaces, adopted by ATypI in 1962, which "
      "counts nine classes."}},
    {{"Excoffon et la Fonderie Olive", "Excoffon and Fonderie Olive"},
     {"De 1951 à 1962, Roger Excoffon dessine pour la Fonderie Olive de Marseille le Banco, le Mistral, le "
      "Choc et l’Antique Olive.",
      "From 1951 to 1962 Roger Excoffon draws Banco, Mistral, Choc and Antique Olive for the Fonderie "
      "Olive in Marseille."}},
    {{"Cassandre, 1937", "Cassandre, 1937"},
     {"Après le Bifur de 1929, Cassandre dessine en 1937 le Peignot, dont les minuscules sont presque "
      "toutes faites de capitales.",
      "After Bifur in 1929, Cassandre draws Peignot in 1937, a face whose lowercase is made almost "
      "entirely of capitals."}},
    {{"Zapf et Frutiger", "Zapf and Frutiger"},
     {"Hermann Zapf dessine le Palatino en 1949 et l’Optima en 1958, puis Adrian Frutiger crée en 1976 une "
      "linéale pour la signalétique de Roissy.",
      "Hermann Zapf draws Palatino in 1949 and Optima in 1958, then in 1976 Adrian Frutiger creates a sans "
      "serif for the signs of Roissy airport."}},
    {{"Knuth, 1979", "Knuth, 1979"},
     {"En 1979, Donald Knuth publie METAFONT, qui décrit les lettres par des paramètres, et TeX, le "
      "programme de composition qui les assemble.",
      "In 1979 Donald Knuth publishes METAFONT, which describes letters by parameters, and TeX, the "
      "typesetting program that sets them."}},
    {{"D'Ikarus aux fontes variables", "From Ikarus to variable fonts"},
     {"Ikarus numérise les contours en 1975, puis viennent PostScript en 1984, TrueType en 1991, OpenType "
      "en 1996 et les fontes variables en 2016.",
      "Ikarus digitises outlines in 1975, then come PostScript in 1984, TrueType in 1991, OpenType in 1996 "
      "and variable fonts in 2016."}},
    {{"Le Monde Journal, 1994", "Le Monde Journal, 1994"},
     {"En 1994, Jean-François Porchez dessine pour Le Monde un caractère de texte plus étroit que le Times "
      "qu’il remplace, avec un œil plus grand.",
      "In 1994 Jean-François Porchez draws for Le Monde a text face narrower than the Times it replaces, "
      "with a larger x-height."}},
    {{"Verdana et Georgia, 1996", "Verdana and Georgia, 1996"},
     {"En 1996, Matthew Carter dessine Verdana et Georgia pour l’écran, et leur netteté doit beaucoup au "
      "hinting de Tom Rickner.",
      "In 1996 Matthew Carter draws Verdana and Georgia for the screen, and their sharpness owes much to "
      "the hinting by Tom Rickner."}},
    {{"Cicéro, pica, point", "Cicero, pica, point"},
     {"Le cicéro vaut 12 points du système français, soit 4,51\u00a0mm, le pica 12 points anglo-américains, "
      "soit 4,22\u00a0mm, et le point PostScript 1/72 de pouce.",
      "The cicero is 12 points of the French system, or 4.51 mm, the pica 12 Anglo-American points, or "
      "4.22 mm, and the PostScript point 1/72 inch."}},
    {{"Ligatures du f", "f ligatures"},
     {"Les ligatures fi, fl, ff, ffi et ffl évitent que la crosse du f heurte le point du i, mais en turc "
      "l’ı sans point les interdit.",
      "The fi, fl, ff, ffi and ffl ligatures keep the hook of the f from striking the dot of the i, but in "
      "Turkish the dotless ı rules them out."}},
    {{"Paires à créner", "Kerning pairs"},
     {"Les paires AV, Ta, To, Ty, Ya, LT, PA et F. réclament un crénage que WAVY, VOYAGE et TYPO révèlent aussitôt.",
      "The pairs AV, Ta, To, Ty, Ya, LT, PA and F. call for kerning that WAVY, VOYAGE and TYPO reveal at once."}},
    {{"Diacritiques", "Diacritics"},
     {"Œuvre, cœur, Æsir, façade, être, naïf, hâte, où, Noël : les accents éprouvent les ancres au-dessus "
      "des panses et sous le ç.",
      "Œuvre, cœur, Æsir, façade, être, naïve, hâte, où, Noël: accents test the anchors above the bowls "
      "and beneath the ç."}},
};

// Walks the table once and builds a new string that the caller owns, taking from each row the
// sentence in the given language and leaving the label out. The View menu calls it for its "All
// sentences" entry and stores the result as the preview sample, so the text is fixed at that
// moment: a later change of language does not translate what was stored. A row added to the table
// is picked up here with no other change.
std::string all_test_sentences(Lang lang) {
  // Starts empty, and that emptiness is what the loop tests to recognise the first sentence, so
  // nothing may be put in front, such as a heading, without also changing the separator test
  // below.
  std::string out;
  // Goes by reference, so no row is copied, and takes the bound from the array itself: the loop
  // follows the table when its size changes. The order of the lines in the result is the order of
  // the rows, from Gutenberg down to the diacritics.
  for (const TestSentence& t : kTestSentences) {
    // Puts the line break before a sentence rather than after it, so the text neither begins nor
    // ends with an empty line. On the first row the string is still empty and no break is added;
    // each of the other 25 rows adds one, which gives 26 lines parted by 25 breaks. This counts on
    // the first sentence having text: were it empty, the second row would add no break either.
    if (!out.empty()) out += '\n';
    // Appends only the half of the pair that matches the language, so one result never mixes the
    // French and English versions of the rows. The sentences hold no line break of their own,
    // their source lines being joined by the compiler, so one row stays one line of the result.
    out += t.sentence.in(lang);
  }
  // With the table as it stands the result is not empty, and it carries no final line break, so a
  // caller that adds more text has to supply its own separator.
  return out;
}

}  // namespace quillora::ui
