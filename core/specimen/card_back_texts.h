#pragma once
// The running texts and headlines of the card back. The German passages and
// headlines serve both interface languages; the paragraphs and the other
// headlines exist in French and in English.
#include <array>
#include <string_view>

#include "core/specimen/card_texts.h"

namespace quillora::card_text {

inline constexpr std::array<TextPair, 8> kBackParagraphs = {{
    {"Une fiche de spécimen tient dans la main et résume une police entière. On y lit son nom, son origine, ses "
     "mesures et son jeu de caractères. Elle se range dans un tiroir avec les autres. Le typographe la sort quand "
     "il hésite entre deux dessins.",
     "A specimen card fits in the hand and sums up a whole typeface. It gives the name, the origin, the measures "
     "and the character set. It is filed in a drawer beside the others. The typesetter takes it out when torn "
     "between two designs."},
    {"Le texte courant montre la couleur d’une page. Un paragraphe trop clair paraît maigre, un paragraphe trop "
     "sombre fatigue l’œil. Entre les deux se trouve le gris régulier que cherche tout dessinateur. Seule une "
     "longue composition le révèle vraiment.",
     "Running text shows the colour of a page. A paragraph that is too light looks thin, one that is too dark tires "
     "the eye. Between the two lies the even grey every designer is after. Only a long setting truly reveals it."},
    {"Chaque corps a ses exigences. Les petits corps demandent des approches généreuses et des formes ouvertes. "
     "Les grands corps montrent chaque courbe et chaque défaut. Une bonne police garde son caractère du plus petit "
     "au plus grand.",
     "Every size has its demands. Small sizes ask for generous spacing and open shapes. Large sizes show every "
     "curve and every flaw. A good typeface keeps its character from the smallest size to the largest one."},
    {"Les caractères de plomb étaient fondus corps par corps, chacun avec son propre dessin. Le graveur adaptait "
     "les formes à la taille de la lettre. Les caractères numériques sont dessinés une fois puis agrandis ou "
     "réduits. La fiche aide à juger ce qu’on a perdu.",
     "Metal type was cast size by size, each with a drawing of its own. The punchcutter adapted the shapes to the "
     "size of the letter. Digital type is drawn once and then scaled up or down. The card helps to judge what was "
     "lost on the way."},
    {"Imprimez cette fiche et regardez-la de près, puis de loin. Notez les lettres qui accrochent le regard. "
     "Corrigez-les dans l’éditeur, puis imprimez de nouveau. Chaque tour de ce cycle rend le dessin plus sûr et "
     "plus calme.",
     "Print this card and look at it closely, then from afar. Note the letters that catch the eye. Correct them in "
     "the editor, then print again. Each turn of this cycle makes the design steadier and calmer."},
    {"Une police n’est jamais finie. Il reste toujours une courbe à reprendre ou une paire à crêner. La fiche "
     "porte le numéro de version pour garder la trace de chaque étape. Comparer deux fiches montre le chemin "
     "parcouru.",
     "A typeface is never finished. There is always a curve to redraw or a pair to kern. The card carries the "
     "version number to keep track of each stage. Comparing two cards shows how far the work has come."},
    {"Les chiffres méritent autant de soin que les lettres. Ils se lisent dans les tableaux, les dates et les "
     "prix. Un zéro trop étroit ou un un trop large dérange toute une colonne. Vérifiez-les côte à côte, à chasse "
     "fixe et proportionnelle.",
     "Figures deserve as much care as letters. They are read in tables, dates and prices. A zero that is too "
     "narrow or a one that is too wide upsets a whole column. Check them side by side, tabular and proportional."},
    {"Le blanc fait la moitié du travail. L’espace entre les lettres, les mots et les lignes compte autant que le "
     "noir des traits. Une page bien composée respire. Le lecteur ne le remarque pas, mais il lit plus longtemps "
     "sans fatigue.",
     "White space does half the work. The space between letters, words and lines counts as much as the black of "
     "the strokes. A well set page breathes. Readers do not notice it, yet they read longer without tiring."},
}};

inline constexpr std::array<std::string_view, 2> kGermanPassages = {
    "Die kleine Stadt an der Förde ist bekannt für ihre Brücken, ihre Märkte und die schmalen Gäßchen hinter dem "
    "Hafen. Früh am Morgen öffnen die Bäcker ihre Läden, und der Duft von süßem Gebäck zieht über die Straßen. Auf "
    "dem Marktplatz stehen Händler mit Äpfeln, Birnen und Kürbissen; sie grüßen einander laut und lachen über die "
    "Möwen, die über den Körben kreisen. Im Rathaus hängt eine alte Karte, auf der die Gräben und Mühlen früherer "
    "Jahrhunderte verzeichnet sind. Wer sie genau betrachtet, erkennt die Straßen von heute wieder, nur kürzer und "
    "ärmer an Häusern. Die Schüler der Gewerbeschule müssen sie einmal im Jahr abzeichnen, und jedes Mal fällt ihnen "
    "etwas Neues auf: ein Brunnen, ein Tor, ein vergessener Fußweg. Am Nachmittag füllen sich die Cafés am Ufer. "
    "Ältere Herren lesen die Zeitung, Studentinnen streiten über Bücher, und ein Straßenmusiker spielt müde Weisen "
    "auf seiner Geige. Über dem Wasser liegt ein blasses Licht, das die Fassaden golden färbt. Wenn der Wind dreht, "
    "riecht es nach Salz und Teer, und die Fähren tuten, bevor sie ablegen. Abends schließen die Geschäfte, doch in "
    "den Gaststuben wird es lebhaft: Man ißt Fisch mit Kartoffeln, trinkt kühles Bier und erzählt sich Geschichten "
    "über Stürme, Schiffbrüche und glückliche Rückkehr. Niemand weiß genau, welche davon wahr sind. Später, wenn die "
    "Laternen flackern, gehen die Gäste nach Hause, über das Kopfsteinpflaster und an dunklen Schaufenstern vorbei. "
    "Nur der Wächter des Museums dreht noch seine Runde. Er prüft die Türen, schaut nach den Gemälden und grüßt die "
    "Katze, die jede Nacht auf der Treppe schläft. Im Hafen knarren die Taue, und irgendwo bellt ein Hund. So "
    "endet ein gewöhnlicher Tag in einer Stadt, die größer wirkt, als sie ist.",
    "Als der Setzer Jörg Bäumler an einem grauen Montag die Werkstatt betrat, war der Ofen längst erloschen. Er "
    "rieb sich die Hände, zündete das Feuer an und öffnete die Fensterläden. Draußen fiel feiner Regen auf die "
    "Dächer, und die Straße glänzte wie frisch gewalzt. Auf dem Tisch lagen die Fahnen vom Freitag, übersät mit "
    "roten Zeichen des Korrektors. Bäumler seufzte, denn er wußte, daß ihn ein langer Tag erwartete. Zuerst müßte "
    "er die falschen Buchstaben austauschen, dann die Zeilen neu ausschließen und schließlich die Seiten wieder "
    "zusammenfügen. Die Arbeit verlangte Geduld, Übung und ein ruhiges Gemüt. Gegen neun Uhr kam der Lehrling, "
    "ein schüchterner Junge aus dem Nachbardorf, mit nassen Schuhen und geröteten Wangen. Er grüßte höflich und "
    "begann sofort, die Kästen zu säubern. Bäumler beobachtete ihn eine Weile und erinnerte sich an seine eigenen "
    "Anfänge, an die strengen Blicke des Meisters und an die Furcht, eine ganze Form fallen zu lassen. Später "
    "brachte die Bäckerin vom Eck heiße Brötchen und süßen Kaffee. Während sie aßen, sprachen sie über das Wetter, "
    "über die Preise und über die neue Maschine, die der Drucker gegenüber gekauft hatte. Der Junge fragte, ob "
    "solche Maschinen das Handwerk überflüssig machten. Bäumler lächelte und schüttelte den Kopf. Eine Maschine, "
    "sagte er, könne schneller sein, aber sie sehe nicht, ob eine Zeile zu locker oder ein Wort zu eng gesetzt "
    "sei. Dafür brauche es ein geübtes Auge, und das wachse nur mit den Jahren. Am Nachmittag hörte der Regen auf. "
    "Die Sonne schien schräg durch die staubigen Scheiben und ließ die Bleibuchstaben in den Fächern schimmern. "
    "Bäumler prüfte die letzte Seite, nickte zufrieden und schickte den Lehrling mit dem Abzug zum Verlag. Dann "
    "setzte er sich ans Fenster, stopfte seine Pfeife und genoß die Stille der Werkstatt, bis die Glocken zum "
    "Feierabend läuteten.",
};

inline constexpr std::array<std::string_view, 7> kGermanHeadlines = {
    "Fußballmeisterschaft der Amateure", "Betrachtung zur antiken Kunst", "Universitätsstadt Mainz",
    "Zeichnung eines Altmeisters",       "Gebrauchsartikel",              "Forschungsort",
    "Kunstfaser"};

inline constexpr std::array<std::string_view, 62> kFrenchHeadlines = {
    "Championnat régional de cyclisme", "Inauguration du nouveau pont", "Conférence sur l’art moderne",
    "Société des amis du livre", "Assemblée générale annuelle", "Exportation de vins fins", "Le marché aux fleurs",
    "Rédaction du journal", "Cinéma de quartier", "Exposition universelle", "Musée des beaux-arts",
    "Gazette du dimanche", "Atelier de reliure", "Galerie marchande", "Théâtre municipal", "Concert de printemps",
    "Kiosque à musique", "Salle des machines", "Plan de la ville", "Voyage en Bretagne", "Atlas géographique",
    "Chemin de fer", "Bureau de poste", "Lumière du nord", "Fête foraine", "Correspondance", "Encyclopédie",
    "Mathématiques", "Herboristerie", "Bibliothèque", "Observatoire", "Quincaillerie", "Dictionnaire", "Manufacture",
    "Typographie", "Composition", "Architecte", "Imprimerie", "Typographe", "Chronique", "Promenade", "Quinzaine",
    "Vélodrome", "Boulevard", "Jardinier", "Papeterie", "Hydravion", "Symphonie", "Kilomètre", "Harmonie",
    "Équinoxe", "Ébéniste", "Horloger", "Fonderie", "Caractère", "Zoologie", "Gravure", "Épreuve", "Wagon", "Ozone",
    "Kayak", "Jazz"};

inline constexpr std::array<std::string_view, 59> kEnglishHeadlines = {
    "Regional Cycling Championship", "Society of Book Lovers", "Opening of the New Bridge", "Lecture on Modern Art",
    "Annual General Meeting", "Fine Wine Exports", "The Flower Market", "Newspaper Office", "Neighbourhood Cinema",
    "World Exhibition", "Museum of Fine Arts", "The Sunday Gazette", "Bookbinding Workshop", "Shopping Arcade",
    "Municipal Theatre", "Spring Concert", "Map of the City", "Journey to Cornwall", "Geographical Atlas",
    "Northern Lights", "Engine Room", "Post Office", "Correspondence", "Encyclopaedia", "Cabinetmaker",
    "Hardware Shop", "Mathematics", "Observatory", "Manufacture", "Typography", "Composition", "Printing House",
    "Typesetter", "Watchmaker", "Dictionary", "Velodrome", "Boulevard", "Architect", "Chronicle", "Promenade",
    "Fortnight", "Gardener", "Stationery", "Herbalist", "Bandstand", "Kilometre", "Symphony", "Seaplane", "Equinox",
    "Library", "Harmony", "Foundry", "Railway", "Zoology", "Boxing", "Proof", "Ozone", "Kayak", "Jazz"};

inline constexpr TextPair kBackName = {"fiche verso", "card back"};
inline constexpr TextPair kLeading = {"interligne", "leading"};
inline constexpr std::array<TextPair, 10> kTechnicalRows = {{
    {"Glyphes", "Glyphs"},
    {"Crénage", "Kerning"},
    {"Cadratin", "Em"},
    {"Hauteur d’x", "x-height"},
    {"Capitales", "Caps"},
    {"Ascendantes", "Ascender"},
    {"Descendantes", "Descender"},
    {"Pente", "Slant"},
    {"Masters", "Masters"},
    {"Version", "Version"},
}};
inline constexpr TextPair kOpenTypeFeatures = {"Fonctions OpenType", "OpenType features"};
inline constexpr TextPair kUnitsNote = {"Mesures en unités de fonte, cadratin de", "Measures in font units, em of"};

}  // namespace quillora::card_text
