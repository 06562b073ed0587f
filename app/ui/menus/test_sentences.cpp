// The test sentences of the preview: a short history of type, then three
// sentences that try a font's ligatures, kerning and accents.
#include "app/ui/menu_bodies.h"

namespace quillora::ui {

const TestSentence kTestSentences[26] = {
    {{"Gutenberg", "Gutenberg"},
     {"Vers 1455, à Mayence, Gutenberg imprime sa Bible en caractères mobiles de plomb fondus dans un moule à main.",
      "Around 1455 in Mainz, Gutenberg printed his Bible with movable lead type cast in a hand mould."}},
    {{"Jenson", "Jenson"},
     {"En 1470, à Venise, Nicolas Jenson grave un romain clair et régulier qui sert encore de modèle.",
      "In 1470 in Venice, Nicolas Jenson cut a clear, even roman that is still taken as a model."}},
    {{"Alde Manuce", "Aldus Manutius"},
     {"En 1495, Alde Manuce publie le De Aetna, dont Francesco Griffo a gravé le romain ; l'italique suit en 1501.",
      "In 1495 Aldus Manutius published De Aetna in a roman cut by Francesco Griffo; the italic followed in 1501."}},
    {{"Garamont", "Garamont"},
     {"Vers 1540, à Paris, Claude Garamont grave les romains qui fixent pour deux siècles la garalde française.",
      "Around 1540 in Paris, Claude Garamont cut the romans that set the French old style for two centuries."}},
    {{"Granjon", "Granjon"},
     {"En 1557, Robert Granjon lance la civilité, imitée de l'écriture courante, puis grave pour Plantin à Anvers.",
      "In 1557 Robert Granjon launched the civilité, after everyday handwriting, then cut type for Plantin in Antwerp."}},
    {{"Plantin", "Plantin"},
     {"De 1555 à 1589, Christophe Plantin fait d'Anvers la plus grande imprimerie d'Europe, la Bible polyglotte en tête.",
      "From 1555 to 1589 Christophe Plantin made Antwerp's the largest press in Europe, led by the Polyglot Bible."}},
    {{"Romain du roi", "Romain du roi"},
     {"En 1692, l'Académie dessine sur une grille le romain du roi, que Philippe Grandjean grave pour l'Imprimerie royale.",
      "In 1692 the Académie drew the romain du roi on a grid, and Philippe Grandjean cut it for the Imprimerie royale."}},
    {{"Caslon", "Caslon"},
     {"Vers 1725, à Londres, William Caslon grave des caractères robustes ; la Déclaration d'indépendance en sera imprimée.",
      "Around 1725 in London William Caslon cut sturdy types; the Declaration of Independence was printed in them."}},
    {{"Fournier et le point", "Fournier and the point"},
     {"En 1737, Pierre-Simon Fournier propose une échelle de points typographiques ; son Manuel paraît en 1764.",
      "In 1737 Pierre-Simon Fournier proposed a scale of typographic points; his Manuel followed in 1764."}},
    {{"Baskerville", "Baskerville"},
     {"En 1757, John Baskerville imprime un Virgile au contraste accru, sur un papier vélin lissé à chaud.",
      "In 1757 John Baskerville printed a Virgil of sharper contrast on hot-pressed wove paper."}},
    {{"Le cicéro et le point Didot", "The cicero and the Didot point"},
     {"Vers 1785, François-Ambroise Didot règle le point sur le pied du roi : douze points font un cicéro.",
      "Around 1785 François-Ambroise Didot based the point on the French royal foot: twelve points make a cicero."}},
    {{"Bodoni", "Bodoni"},
     {"En 1818 paraît le Manuale tipografico de Giambattista Bodoni, sommet des didones aux déliés d'un cheveu.",
      "In 1818 appeared Giambattista Bodoni's Manuale tipografico, the peak of didones with hairline thins."}},
    {{"Égyptiennes et grotesques", "Slab serifs and grotesques"},
     {"Vers 1816, les fonderies anglaises montrent les premières linéales, puis les égyptiennes aux empattements carrés.",
      "Around 1816 English foundries showed the first sans serifs, then slab serifs with square feet."}},
    {{"Bois et affiches", "Wood type and posters"},
     {"En 1828, Darius Wells découpe des lettres de bois à la machine : l'affiche se couvre de capitales géantes.",
      "In 1828 Darius Wells cut wood letters by machine, and posters filled with giant capitals."}},
    {{"Le pica et le point américain", "The pica and the American point"},
     {"En 1886, les fondeurs américains adoptent le point pica : 72,27 points au pouce, douze points au pica.",
      "In 1886 American founders adopted the pica point: 72.27 points to the inch, twelve points to the pica."}},
    {{"Linotype et Monotype", "Linotype and Monotype"},
     {"En 1886, la Linotype de Mergenthaler fond des lignes entières ; la Monotype de Lanston fond des lettres seules.",
      "In 1886 Mergenthaler's Linotype cast whole lines; Lanston's Monotype cast single letters."}},
    {{"Futura", "Futura"},
     {"En 1927, Paul Renner publie le Futura, une linéale construite au compas et à la règle.",
      "In 1927 Paul Renner released Futura, a sans serif built with compass and ruler."}},
    {{"Times New Roman", "Times New Roman"},
     {"En 1932, le Times de Londres passe au Times New Roman, dessiné sous la direction de Stanley Morison.",
      "In 1932 The Times of London switched to Times New Roman, drawn under Stanley Morison."}},
    {{"Helvetica et Univers", "Helvetica and Univers"},
     {"En 1957, Max Miedinger dessine la Neue Haas Grotesk, future Helvetica, et Adrian Frutiger l'Univers.",
      "In 1957 Max Miedinger drew the Neue Haas Grotesk, later Helvetica, and Adrian Frutiger drew Univers."}},
    {{"Photocomposition", "Phototypesetting"},
     {"Dans les années 1960, la photocomposition remplace le plomb : la lettre devient une image projetée sur un film.",
      "In the 1960s phototypesetting replaced lead: the letter became an image projected onto film."}},
    {{"PostScript", "PostScript"},
     {"En 1984, PostScript décrit les lettres par des courbes de Bézier ; la PAO naît l'année suivante.",
      "In 1984 PostScript described letters with Bézier curves; desktop publishing was born the next year."}},
    {{"TrueType et OpenType", "TrueType and OpenType"},
     {"En 1991 arrive TrueType aux courbes quadratiques ; en 1996, OpenType réunit les deux mondes et ses tables de positionnement.",
      "In 1991 came TrueType with quadratic curves; in 1996 OpenType joined both worlds with its layout tables."}},
    {{"Fontes variables", "Variable fonts"},
     {"En 2016, les fontes variables mettent dans un seul fichier tout un continu de graisses, de chasses et de styles.",
      "In 2016 variable fonts put a whole range of weights, widths and styles into a single file."}},
    {{"Ligatures du f", "f ligatures"},
     {"Les ligatures fi, fl, ff, ffi et ffl évitent que la crosse du f heurte le point du i ; en turc, l'ı sans point les "
      "interdit.",
      "The fi, fl, ff, ffi and ffl ligatures keep the hook of the f from striking the dot of the i; in Turkish, the "
      "dotless ı rules them out."}},
    {{"Paires à créner", "Kerning pairs"},
     {"Les paires AV, Ta, To, Ty, Ya, LT, PA et F. réclament un crénage que WAVY, VOYAGE et TYPO révèlent aussitôt.",
      "The pairs AV, Ta, To, Ty, Ya, LT, PA and F. call for kerning that WAVY, VOYAGE and TYPO reveal at once."}},
    {{"Diacritiques", "Diacritics"},
     {"Œuvre, cœur, Æsir, façade, être, naïf, hâte, où, Noël : les accents éprouvent les ancres au-dessus des panses et "
      "sous le ç.",
      "Œuvre, cœur, Æsir, façade, être, naïve, hâte, où, Noël: accents test the anchors above the bowls and beneath "
      "the ç."}},
};

std::string all_test_sentences(bool english) {
  std::string out;
  for (const TestSentence& t : kTestSentences) {
    if (!out.empty()) out += '\n';
    out += t.sentence.pick(english);
  }
  return out;
}

}  // namespace quillora::ui
