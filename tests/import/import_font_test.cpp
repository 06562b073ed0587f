// Compiled fonts imported as editable fonts: refusals, Info, names, code
// points, metrics from outlines, components and the notes on what was left.
#include <gtest/gtest.h>
#include <sched.h>

#include <map>

#include "core/binary/colr.h"
#include "core/binary/compiled_glyph.h"
#include "core/binary/cpal.h"
#include "core/binary/name_table.h"
#include "core/fontbuild/font_build.h"
#include "import_fixtures.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/model/outline.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// Each note is a pair, French first and English second. The font must carry a report, since it is
// dereferenced unchecked.
std::vector<std::string> french_notes(const Font& font) {
  std::vector<std::string> out;
  for (const auto& note : font.import_report->notes) out.push_back(note.first);
  return out;
}

// Keeps control points along with on-curve nodes, in contour order, and drops the node kinds.
std::vector<std::pair<double, double>> points(const Contour& c) {
  std::vector<std::pair<double, double>> out;
  for (const Node& n : c.nodes) out.emplace_back(n.x, n.y);
  return out;
}

}  // namespace

TEST(ImportRefusals, MissingOrShortRequiredTables) {
  const Bytes base = import_fixture("names.ttf");
  const std::string head_msg = "fonte sans table head (fonte bitmap ?) : non prise en charge";
  const std::string maxp_msg = "fonte sans table maxp : non prise en charge";
  // Builds a changer that cuts the table to n bytes; the table must exist and hold at least n, as
  // resize would otherwise pad it with zeros.
  auto truncate = [](size_t n) { return [n](std::optional<Bytes>& t) { t->resize(n); }; };
  // The head table is checked before maxp, so a font lacking both gets the head message. 53 bytes
  // is one short of a full head, and bytes 18 and 19 of that table hold unitsPerEm.
  const struct {
    const char* what;
    Bytes bytes;
    std::string message;
  } cases[] = {
      {"no head", without_table(base, "head"), head_msg},
      {"no head nor maxp", without_table(without_table(base, "head"), "maxp"), head_msg},
      {"53-byte head", with_table(base, "head", truncate(53)), "table head tronquée : 53 octets sur 54"},
      {"empty head", with_table(base, "head", truncate(0)), "table head tronquée : 0 octet sur 54"},
      {"zero unitsPerEm", with_table(base, "head", [](std::optional<Bytes>& t) { (*t)[18] = (*t)[19] = 0; }),
       "table head : unitsPerEm 0 (une fonte en demande de 16 à 16384)"},
      {"no maxp", without_table(base, "maxp"), maxp_msg},
      {"5-byte maxp", with_table(base, "maxp", truncate(5)), maxp_msg},
  };
  for (const auto& c : cases) {
    auto r = import_binary_font(c.bytes, Lang::Fr);
    EXPECT_EQ(message_of(r), c.message) << c.what;
  }
  // Bytes that are no font fail with the reader's own message and build nothing.
  const std::pair<Bytes, std::string> junk[] = {
      {Bytes{}, "fonte trop courte"},
      {Bytes(40, 0x41), "version sfnt 0x41414141 invalide : ce n’est pas une fonte"},
      {Bytes(base.begin(), base.begin() + 30), "table OS/2 hors du fichier"},
      {Bytes{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 40}, "fonte trop courte"},
  };
  // The 30-byte prefix holds the 12-byte header and one whole 16-byte table record, so the reader
  // gets as far as finding that the table's data lies past the end. The collection header
  // announces two fonts in 16 bytes and places the first at byte 40.
  for (const auto& [bytes, message] : junk) EXPECT_EQ(message_of(import_binary_font(bytes, Lang::Fr)), message);
  EXPECT_EQ(message_of(import_binary_font(Bytes(40, 0x41), Lang::En)), "invalid sfnt version 0x41414141: this is not a font");
}

// A CFF table FreeType cannot open for a damaged INDEX is named, where FreeType
// says only that the format is unknown. The fixture's INDEXes have one entry
// and offsets of one byte.
TEST(ImportRefusals, DamagedCffIndexIsNamed) {
  const Bytes base = import_fixture("cff.otf");
  const auto damage = [](bool top_dict) {
    return [top_dict](std::optional<Bytes>& t) {
      Bytes& cff = *t;
      // Byte 2 of a CFF header is the header's own size, which is where the Name INDEX starts.
      const size_t names = cff[2];
      ASSERT_EQ(cff[names + 2], 1);
      // An INDEX is a 2-byte count, an offset size, count + 1 offsets and the data, with offsets
      // counted from the byte before the data. With a 4-byte header and a 4-character name, the
      // end offset is 5 and the Top DICT INDEX starts at 4 + 3 + 2 - 1 + 5 = 13.
      const size_t dicts = names + 3 + 2 - 1 + cff[names + 4];
      cff[top_dict ? dicts + 2 : names + 2] = 0;  // an offset size of 0
    };
  };
  EXPECT_EQ(message_of(import_binary_font(with_table(base, "CFF ", damage(false)), Lang::Fr)),
            "table CFF endommagée : Name INDEX illisible (hors de la table ou mal formé)");
  EXPECT_EQ(message_of(import_binary_font(with_table(base, "CFF ", damage(true)), Lang::Fr)),
            "table CFF endommagée : Top DICT INDEX illisible (hors de la table ou mal formé)");
  EXPECT_EQ(message_of(import_binary_font(with_table(base, "CFF ", damage(false)), Lang::En)),
            "damaged CFF table: unreadable Name INDEX (outside the table or malformed)");
}

TEST(ImportInfo, CollectionOpensItsFirstFontWithANote) {
  Font font = imported(import_fixture("two_fonts.ttc"));
  EXPECT_EQ(font.info.family, "Premiere");
  ASSERT_TRUE(font.import_report);
  // Stops the test here when there is no note, since the next check indexes the first one.
  ASSERT_FALSE(font.import_report->notes.empty());
  EXPECT_EQ(font.import_report->notes[0],
            (ImportNote{"collection de 2 fontes : seule la première est ouverte (une fonte à la fois)",
                        "collection of 2 fonts: only the first one is opened (one font at a time)"}));
}

TEST(ImportInfo, FamilyFromTypographicNameElseFamilyElseUntitled) {
  const Bytes base = import_fixture("names.ttf");
  EXPECT_EQ(imported(with_names(base, {{3, 1, 0x409, 1, "Famille"}, {3, 1, 0x409, 16, "Typo"}})).info.family, "Typo");
  // An empty typographic name counts as absent, so the family falls back to ID 1.
  EXPECT_EQ(imported(with_names(base, {{3, 1, 0x409, 1, "Famille"}, {3, 1, 0x409, 16, ""}})).info.family, "Famille");
  // Only a designer is named here, so the family takes its placeholder while the designer is still
  // read.
  Font none = imported(with_names(base, {{3, 1, 0x409, 9, "Dessinatrice"}}));
  EXPECT_EQ(none.info.family, "Sans titre");
  EXPECT_EQ(none.info.designer, "Dessinatrice");
  EXPECT_EQ(none.info.copyright, "");  // the defaults of a new font do not survive
  // The style name (ID 17, else ID 2) names the default master.
  EXPECT_EQ(imported(with_names(base, {{3, 1, 0x409, 2, "Book"}, {3, 1, 0x409, 17, "Texte"}})).masters[0].name,
            "Texte");
  // With neither ID 17 nor ID 2, the master gets a default name.
  EXPECT_EQ(imported(with_names(base, {{3, 1, 0x409, 9, "x"}})).masters[0].name, "Regular");
}

TEST(ImportInfo, VersionFromFontRevision) {
  const Bytes base = import_fixture("names.ttf");
  const struct {
    uint32_t fixed;
    uint16_t major, minor;
  } cases[] = {
      {0x00018000, 1, 500},   // 1.5
      {0x0002FFF9, 2, 999},   // 2.9999: capped, not 1000
      {0xFFFE8000, 1, 0},     // -1.5 keeps 1.0
      {0x000C0000, 12, 0},
  };
  for (const auto& c : cases) {
    // Bytes 4 to 7 of head hold the revision as a signed 16.16 number, and the minor version is
    // its fraction in thousandths. 0x00018000 is 1 + 32768/65536, giving 1 and 500; in 0x0002FFF9
    // the fraction 65529/65536 is 999.89 thousandths, which would round up to 1000.
    Font font = imported(with_table(base, "head", [&](std::optional<Bytes>& t) { store_u32(t->data() + 4, c.fixed); }));
    EXPECT_EQ(font.info.version_major, c.major) << std::hex << c.fixed;
    EXPECT_EQ(font.info.version_minor, c.minor) << std::hex << c.fixed;
  }
}

TEST(ImportInfo, VendorFromOs2) {
  const Bytes base = import_fixture("names.ttf");
  EXPECT_EQ(imported(base).info.vendor_id, "AB  ");  // two letters and two zero bytes
  auto vendor = [&](const char* id) {
    // The vendor identifier is the four bytes at offset 58 of OS/2, copied without a terminating
    // zero.
    return imported(with_table(base, "OS/2", [&](std::optional<Bytes>& t) { std::copy(id, id + 4, t->begin() + 58); }))
        .info.vendor_id;
  };
  // An identifier made only of spaces reads as empty, whereas a shorter one keeps its padding, as
  // checked above.
  EXPECT_EQ(vendor("    "), "");
  EXPECT_EQ(vendor("QLRA"), "QLRA");
  // At 77 bytes the vendor field is still whole, but the table is one byte short of the smallest
  // 78-byte layout, and the vendor falls back to NONE.
  EXPECT_EQ(imported(with_table(base, "OS/2", [](std::optional<Bytes>& t) { t->resize(77); })).info.vendor_id, "NONE");
  EXPECT_EQ(imported(base).info.upm, 1000);
}

TEST(ImportInfo, EmbeddingAndTrademarkKeptThroughExport) {
  const Bytes base = with_names(import_fixture("names.ttf"),
                                {{3, 1, 0x409, 1, "Marked"}, {3, 1, 0x409, 7, "Marked is a trademark of Example."}});
  // Sets the embedding permissions, a 16-bit field at byte 8 of OS/2.
  auto with_fs_type = [&](uint16_t v) {
    return with_table(base, "OS/2", [&](std::optional<Bytes>& t) { store_u16(t->data() + 8, v); });
  };
  // Zero is a stated value (installable embedding) and must come back as 0, not as an absent one.
  // 0x0104 combines two flags, so an import that kept only the low byte would fail here.
  for (uint16_t fs_type : {uint16_t{0}, uint16_t{0x0008}, uint16_t{0x0104}}) {
    SCOPED_TRACE(fs_type);
    Font font = imported(with_fs_type(fs_type));
    EXPECT_EQ(font.info.fs_type, fs_type);
    EXPECT_EQ(font.info.trademark, "Marked is a trademark of Example.");
    auto exported = compile_ttf(font);
    ASSERT_TRUE(exported) << exported.error().message;
    auto os2 = find_sfnt_table(exported->bytes, make_tag("OS/2"));
    // The size is checked first because the next line reads bytes 8 and 9.
    ASSERT_TRUE(os2 && os2->size() >= 10);
    EXPECT_EQ(load_u16(os2->data() + 8), fs_type);
    EXPECT_EQ(name_table_string(exported->bytes, 7), "Marked is a trademark of Example.");
  }
  // An OS/2 table too short to hold fsType states nothing.
  EXPECT_EQ(imported(with_table(base, "OS/2", [](std::optional<Bytes>& t) { t->resize(8); })).info.fs_type,
            std::nullopt);
}

// The names a compiled font states are built again as it states them, not
// worked out from its family and style; a family renamed in the editor
// names the font anew.
TEST(ImportInfo, NamesKeptThroughExport) {
  const Bytes base = import_fixture("names.ttf");
  using Names = std::map<uint16_t, std::string>;
  // These names break the usual pattern on purpose: full names without "Regular", a PostScript
  // name whose capitals differ from the family's, and families split between IDs 1 and 16. Names
  // derived from family and style would not match them all.
  const Names cases[] = {
      {{1, "Noto Sans CJK JP"}, {2, "Regular"}, {4, "Noto Sans CJK JP"}, {6, "NotoSansCJKjp-Regular"}},
      {{1, "Roboto"}, {2, "Regular"}, {4, "Roboto"}, {6, "Roboto-Regular"}},
      {{1, "Roboto Light"}, {2, "Regular"}, {4, "Roboto Light"}, {6, "Roboto-Light"}, {16, "Roboto"}, {17, "Light"}},
      {{1, "Serif Bold"}, {2, "Italic"}, {4, "Serif Bold Italic"}, {6, "Serif-BoldItalic"}, {16, "Serif"},
       {17, "Bold Italic"}},
  };
  auto names_of = [](ByteView font) {
    Names out;
    // IDs the font lacks stay out of the map, so comparing whole maps also catches an export that
    // adds names 16 or 17 to a font without them.
    for (uint16_t id : {1, 2, 4, 6, 16, 17})
      if (auto text = name_table_string(font, id)) out[id] = *text;
    return out;
  };
  for (const Names& names : cases) {
    SCOPED_TRACE(names.at(6));
    std::vector<NameEntry> entries;
    for (const auto& [id, text] : names) entries.push_back({3, 1, 0x409, id, text});
    Font font = imported(with_names(base, entries));
    auto exported = compile_ttf(font);
    ASSERT_TRUE(exported) << exported.error().message;
    EXPECT_EQ(names_of(exported->bytes), names);
  }
  Font renamed = imported(with_names(base, {{3, 1, 0x409, 1, "Roboto"}, {3, 1, 0x409, 6, "Roboto-Regular"}}));
  // Changing the family is enough to drop the stored names: the PostScript name Roboto-Regular
  // gives way to Robota-Regular, and a full name with the style is built.
  renamed.info.family = "Robota";
  auto exported = compile_ttf(renamed);
  ASSERT_TRUE(exported) << exported.error().message;
  EXPECT_EQ(names_of(exported->bytes), (Names{{1, "Robota"}, {2, "Regular"}, {4, "Robota Regular"}, {6, "Robota-Regular"}}));
}

TEST(ImportGlyphs, NamesWithoutStoredNames) {
  Font font = imported(import_fixture("post3.ttf"));
  ASSERT_EQ(font.glyphs.size(), 8u);
  // Names come from code points where possible, and otherwise from the glyph index padded to five
  // digits. Glyph 2 has two code points, 0x41 and 0xC9, and is named after the first.
  EXPECT_EQ(glyph_name_list(font), (std::vector<std::string>{".notdef", "eacute", "A", "glyph00003", "glyph00004",
                                                              "glyph00005", "glyph00006", "glyph00007"}));
  EXPECT_EQ(font.glyphs[2]->unicodes, (std::vector<uint32_t>{0x41, 0xC9}));
  EXPECT_EQ(font.glyphs[1]->unicodes, (std::vector<uint32_t>{0xE9}));
  EXPECT_EQ(font.glyphs[7]->layers.at("m01").width, 570);
}

TEST(ImportGlyphs, DuplicateNamesGetSuffixesNoGlyphCarries) {
  Font font = imported(import_fixture("names.ttf"));
  // Glyphs 1 to 4 store a, a, a, a.001: the second a cannot become a.001.
  const auto names = glyph_name_list(font);
  // A suffix is tried against every stored name, including those of later glyphs: a.001 belongs to
  // glyph 4, so glyphs 2 and 3 move on to a.002 and a.003.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.begin() + 5),
            (std::vector<std::string>{"a", "a.002", "a.003", "a.001"}));
  EXPECT_TRUE(duplicate_glyph_names(font).empty());
  // The glyph that stored a.001 itself must keep it, so that lookups by that name still reach it.
  EXPECT_EQ(glyph_index(font, "a.001"), 4u);
}

TEST(ImportGlyphs, AdvancesContoursAndHeightsFromOutlines) {
  const Bytes bytes = import_fixture("names.ttf");
  Font font = imported(bytes);
  ASSERT_EQ(font.masters.size(), 1u);
  EXPECT_TRUE(font.masters[0].location.empty());
  EXPECT_EQ(font.glyphs[5]->layers.at("m01").width, 550);  // hmtx
  // OS/2 declares heights of 0: they come from the tops of x and H.
  EXPECT_EQ(font.masters[0].x_height, 512);
  EXPECT_EQ(font.masters[0].cap_height, 687);
  // TrueType contours come reversed, without a node repeating the start.
  const Layer& a = font.glyphs[1]->layers.at("m01");
  ASSERT_EQ(a.contours.size(), 1u);
  // The expected contour comes from the same font bytes through the path conversion, at the
  // default location and without smooth detection, then is turned round. Comparing ordered points
  // therefore checks the direction and the starting node as well as the coordinates.
  Contour expected = contours_from_path(compiled_glyph_path(bytes, 1, {}), SmoothDetection::Off)[0];
  reverse_contour(expected);
  EXPECT_EQ(points(a.contours[0]), points(expected));
  EXPECT_EQ(a.contours[0].nodes.size(), 4u);
  EXPECT_TRUE(a.contours[0].closed);
  // A glyph without outline has an empty layer with its advance.
  const Layer& space = glyph_named(font, "space").layers.at("m01");
  EXPECT_TRUE(space.contours.empty());
  EXPECT_EQ(space.width, 580);
}

// A colour bitmap font (CBDT strikes, no outline table, 2048 units per em)
// has no size FreeType can scale to font units: its advances are hmtx's.
TEST(ImportGlyphs, BitmapFontAdvancesAreItsHmtx) {
  Font font = imported(import_fixture("bitmap.ttf"));
  ASSERT_EQ(font.glyphs.size(), 2u);
  EXPECT_EQ(font.info.upm, 2048);
  // Both advances are in units of the 2048 em, with no scaling applied.
  EXPECT_EQ(font.glyphs[0]->layers.at("m01").width, 1024);
  EXPECT_EQ(font.glyphs[1]->layers.at("m01").width, 2550);
  EXPECT_EQ(font.glyphs[1]->unicodes, std::vector<uint32_t>{0x1F600});
  EXPECT_TRUE(font.glyphs[1]->layers.at("m01").contours.empty());
  EXPECT_EQ(french_notes(font), std::vector<std::string>{"glyphes bitmap ou SVG (CBDT)"});
}

TEST(ImportGlyphs, CffContoursKeepTheirDirection) {
  Font font = imported(import_fixture("cff.otf"));
  const Contour& tri = glyph_named(font, "tri").layers.at("m01").contours.at(0);
  // The points keep the order in which the charstring draws them, unlike TrueType contours, which
  // are reversed on import.
  EXPECT_EQ(points(tri), (std::vector<std::pair<double, double>>{{0, 0}, {250, 500}, {500, 0}}));
  EXPECT_EQ(tri.nodes[0].kind, NodeKind::Line);  // the implicit closing line
  const Contour& drop = glyph_named(font, "drop").layers.at("m01").contours.at(0);
  ASSERT_EQ(drop.nodes.size(), 4u);  // the last curve ends on the start: no repeated node
  // A node's kind describes the segment arriving at it. The closing curve ends on node 0, which is
  // therefore a Curve node, and node 3 is one of that curve's control points.
  EXPECT_EQ(drop.nodes[0].kind, NodeKind::Curve);
  EXPECT_EQ(drop.nodes[3].kind, NodeKind::Off);
  EXPECT_EQ(glyph_named(font, "tri").unicodes, std::vector<uint32_t>{0x74});
}

// The CFF table with the charstring of one glyph made unreadable (it calls a
// subroutine the font does not have). The fixture has one font name and a
// Top DICT whose operands are all integers.
Bytes with_bad_charstring(const Bytes& font, uint32_t glyph) {
  return with_table(font, "CFF ", [glyph](std::optional<Bytes>& t) {
    // A failed ASSERT in this lambda leaves the lambda only: the failure is recorded and the font
    // is still written with the table as it stands.
    ASSERT_TRUE(t);
    Bytes& cff = *t;
    // Skips the Name INDEX. The second offset sits at names + 4 only when there is one name and
    // its offsets take one byte.
    const size_t names = cff[2], dicts = names + 3 + 2 * cff[names + 2] - 1 + cff[names + 4];
    ASSERT_EQ(cff[dicts + 2], 1);  // offsets of one byte
    // The single dictionary follows the 2-byte count, the offset size and two 1-byte offsets,
    // hence + 5. Its end is the second offset counted from dicts + 4, the byte before the data.
    const size_t dict = dicts + 5, dict_end = dicts + 4 + cff[dicts + 4];
    size_t at = 0;
    long operand = 0;
    // Walks the Top DICT, where operands precede their operator, to find operator 17, which gives
    // the offset of the CharStrings INDEX. The bytes 28, 1, 44, 17 read as operand 0x012C = 300,
    // then the operator, so at becomes 300. Operators starting with byte 12 take two bytes. A real
    // number (byte 30) is not decoded, which is why all operands must be integers.
    for (size_t i = dict; i < dict_end;) {
      const uint8_t b = cff[i];
      if (b >= 32 && b <= 246) operand = b - 139, i += 1;
      else if (b >= 247 && b <= 250) operand = (b - 247) * 256 + cff[i + 1] + 108, i += 2;
      else if (b >= 251 && b <= 254) operand = -(b - 251) * 256 - cff[i + 1] - 108, i += 2;
      else if (b == 28) operand = static_cast<int16_t>(load_u16(cff.data() + i + 1)), i += 3;
      else if (b == 29) operand = static_cast<int32_t>(load_u32(cff.data() + i + 1)), i += 5;
      else if (b == 17) at = static_cast<size_t>(operand), i = dict_end;
      else i += b == 12 ? 2 : 1;
    }
    // Zero means that operator 17 was not met; the offset cannot be 0, as the CFF header stands
    // there.
    ASSERT_GT(at, 0u);
    const uint16_t count = load_u16(cff.data() + at);
    const uint8_t off_size = cff[at + 2];
    ASSERT_LT(glyph, count);
    // Reads the k-th offset, big-endian in off_size bytes: with two bytes, 1 and 4 give 260.
    auto offset = [&](uint32_t k) {
      size_t v = 0;
      for (uint8_t b = 0; b < off_size; ++b) v = (v << 8) | cff[at + 3 + k * off_size + b];
      return v;
    };
    // Offsets are counted from the byte before the data, hence the - 1. With 3 glyphs and 1-byte
    // offsets, data is at + 6, and the first charstring, whose offset is 1, starts at + 7.
    const size_t data = at + 3 + (count + 1u) * off_size - 1;
    const size_t start = data + offset(glyph), end = data + offset(glyph + 1);
    // Two bytes are needed for the operand and the call written below.
    ASSERT_GE(end - start, 2u);
    // The charstring is overwritten in place and keeps its length, so no offset in the table has
    // to change.
    cff[start] = 139;     // 0
    cff[start + 1] = 10;  // callsubr
    // Fills what remains of the old charstring, so that none of its drawing operators are left.
    for (size_t i = start + 2; i < end; ++i) cff[i] = 14;  // endchar
  });
}

TEST(ImportGlyphs, OnlyTheGlyphsTheTablesHold) {
  // maxp declares 40 000 glyphs, loca locates 8: no empty glyph is made up.
  const Bytes bytes = with_table(import_fixture("post3.ttf"), "maxp", [](std::optional<Bytes>& t) {
    ASSERT_TRUE(t && t->size() >= 6);
    // The glyph count is the 16-bit field at byte 4 of maxp.
    store_u16(t->data() + 4, 40000);
  });
  Font font = imported(bytes);
  EXPECT_EQ(font.glyphs.size(), 8u);
  EXPECT_EQ(font.import_report->glyph_count, 8u);
  EXPECT_EQ(font.import_report->notes.at(0).second,
            "maxp declares 40000 glyphs, the outline tables hold only 8: only these are read");
  EXPECT_EQ(font.import_report->notes.at(0).first,
            "maxp annonce 40000 glyphes, les tables de contours n’en contiennent que 8 : seuls ceux-là sont relus");
  // The same holds for the charstrings of a CFF font.
  const Bytes cff = with_table(import_fixture("cff.otf"), "maxp", [](std::optional<Bytes>& t) {
    store_u16(t->data() + 4, 900);
  });
  // maxp now declares 900 glyphs, but the font holds three charstrings, so three glyphs are
  // imported.
  Font from_cff = imported(cff);
  EXPECT_EQ(glyph_name_list(from_cff), (std::vector<std::string>{".notdef", "tri", "drop"}));
}

TEST(ImportGlyphs, UnreadableOutlinesAreNamedInTheReport) {
  // Glyph 1 is tri. The damage must stay within it: the glyph keeps its place with an empty layer,
  // and drop, the glyph after it, is still drawn.
  Font font = imported(with_bad_charstring(import_fixture("cff.otf"), 1));
  ASSERT_EQ(font.glyphs.size(), 3u);
  EXPECT_TRUE(glyph_named(font, "tri").layers.at("m01").contours.empty());
  EXPECT_FALSE(glyph_named(font, "drop").layers.at("m01").contours.empty());
  EXPECT_EQ(font.import_report->notes.at(0).second, "1 glyph with unreadable outlines, kept empty: tri");
  // The full report text must name the glyph too, not only the list of notes.
  EXPECT_NE(import_report_text(*font.import_report, Lang::En).find("kept empty: tri"), std::string::npos);
  // Glyphs that are drawn empty on purpose (a space) are not named.
  EXPECT_EQ(french_notes(imported(import_fixture("cff.otf"))),
            std::vector<std::string>{"hints PostScript (recalculés à l’export)"});
}

TEST(ImportGlyphs, CompiledClassesFromGdef) {
  Font font = imported(import_fixture("layout.ttf"));
  size_t marks = 0;
  for (const auto& g : font.glyphs) {
    if (g->category == "mark") {
      ++marks;
      // The stored category must also be the one the model works out for the glyph, whatever its
      // name or code points.
      EXPECT_EQ(glyph_category(*g), GlyphCategory::Mark) << g->name;
    }
  }
  // Without this check the test would pass on a font where no glyph is classed as a mark.
  EXPECT_GT(marks, 0u);
}

TEST(ImportInfo, LicenceFromTheNames) {
  const Bytes base = import_fixture("post3.ttf");
  const std::pair<std::vector<NameEntry>, FontLicenceKind> cases[] = {
      {{{3, 1, 0x409, 13, "This Font Software is licensed under the SIL Open Font License, Version 1.1."},
        {3, 1, 0x409, 14, "https://openfontlicense.org"}},
       FontLicenceKind::Free},
      {{{3, 1, 0x409, 14, "http://www.apache.org/licenses/LICENSE-2.0"}}, FontLicenceKind::Free},
      {{{3, 1, 0x409, 0, "Copyright 2020 Someone. All rights reserved."}}, FontLicenceKind::CommercialOrProprietary},
      {{{3, 1, 0x409, 13, "Use it kindly."}}, FontLicenceKind::NotRecognised},
      {{{3, 1, 0x409, 1, "Plain"}}, FontLicenceKind::NotStated},
  };
  for (const auto& [names, kind] : cases) {
    Font font = imported(with_names(base, names));
    EXPECT_EQ(font.import_report->licence, kind) << names.front().text;
  }
}

TEST(ImportInfo, InstalledNotoSansStatesItsLicence) {
  const char* path = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
  // The font comes from the system, so the test is skipped where it is not installed.
  if (!fs::exists(path)) GTEST_SKIP() << "Noto Sans (fonts-noto-core) is not installed";
  Font font = imported(read_bytes(path));
  ASSERT_TRUE(font.import_report);
  EXPECT_EQ(font.import_report->licence, FontLicenceKind::Free);
  const std::string text = import_report_text(*font.import_report, Lang::En);
  EXPECT_EQ(text.find("licence not stated"), std::string::npos) << text;
  EXPECT_NE(text.find("free licence"), std::string::npos) << text;
}

TEST(ImportComponents, CompositeRecordsBecomeComponents) {
  Font font = imported(import_fixture("names.ttf"));
  // TrueType computes x' = xscale·x + scale10·y + dx and y' = scale01·x + yscale·y + dy. With the
  // values below this is a quarter turn and a shift: (10, 0) goes to (100, 30). Swapping the two
  // middle terms would turn the part the other way.
  const Layer& rotated = glyph_named(font, "rotated").layers.at("m01");
  EXPECT_TRUE(rotated.contours.empty());
  ASSERT_EQ(rotated.components.size(), 1u);
  EXPECT_EQ(rotated.components[0].base, "a");
  // scale01 goes to xy, scale10 to yx.
  EXPECT_EQ(rotated.components[0].xform, (Affine{0, 1, -1, 0, 100, 20}));
  const Layer& with_space = glyph_named(font, "withspace").layers.at("m01");
  ASSERT_EQ(with_space.components.size(), 2u);
  // A part whose glyph draws nothing is kept as a component all the same, so the second one stays
  // at index 1.
  EXPECT_EQ(with_space.components[0].base, "space");
  EXPECT_EQ(with_space.components[1].xform.dx, 50);
  EXPECT_EQ(with_space.components[1].xform.dy, 60);
  // A part placed by matching points cannot be an offset component: the drawn outline stays.
  const Layer& matched = glyph_named(font, "matched").layers.at("m01");
  EXPECT_TRUE(matched.components.empty());
  EXPECT_EQ(matched.contours.size(), 2u);
}

TEST(ImportComponents, LoopsAreBroken) {
  Font font = imported(import_fixture("names.ttf"));
  // The loop passes through two glyphs but is reported once, as a path that ends on the glyph it
  // started from.
  EXPECT_EQ(font.broken_cycles.size(), 1u);
  EXPECT_FALSE(find_component_cycle(font));
  EXPECT_EQ(font.broken_cycles[0], "loopA → loopB → loopA");
  // loopB loses its component loopA and keeps its other one.
  const auto& left = glyph_named(font, "loopB").layers.at("m01").components;
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].base, "a");
}

TEST(ImportNotes, TablesLeftBehind) {
  Bytes bytes = import_fixture("names.ttf");
  // Sixteen zero bytes stand in for each table: the notes expected below do not need readable
  // contents.
  auto add = [](std::optional<Bytes>& t) { t = Bytes(16, 0); };
  for (const char* tag : {"fpgm", "kerx", "morx", "SVG ", "vmtx", "JSTF", "MATH"}) bytes = with_table(bytes, tag, add);
  // The version is the big-endian number in bytes 0 and 1, so setting byte 1 makes it 1; 14 bytes
  // is the length of a version 0 header.
  bytes = with_table(bytes, "COLR", [](std::optional<Bytes>& t) {
    t = Bytes(14, 0);
    (*t)[1] = 1;  // version 1
  });
  // Language 0x409 is US English, 0x40C French and 0x407 German. French appears twice but counts
  // once, so the note speaks of two localised languages.
  bytes = with_names(bytes, {{3, 1, 0x409, 1, "Noms"}, {3, 1, 0x40C, 1, "Noms"}, {3, 1, 0x407, 1, "Namen"},
                             {3, 1, 0x40C, 2, "Normal"}});
  Font font = imported(bytes);
  // The whole list is compared, so the order counts too. Within a note, morx comes before kerx and
  // MATH before JSTF, which is neither the order they were added in nor the alphabetical one.
  EXPECT_EQ(french_notes(font), (std::vector<std::string>{
                                    "glyphes COLR v1 (dégradés, transformations) gardés monochromes",
                                    "hinting TrueType (à refaire à l’export)",
                                    "tables AAT (morx, kerx)",
                                    "glyphes bitmap ou SVG (SVG)",
                                    "métriques verticales (vmtx)",
                                    "tables MATH, JSTF",
                                    "noms localisés (2 langues)",
                                }));
  EXPECT_EQ(font.import_report->notes[2].second, "AAT tables (morx, kerx)");
  // The notes head the feature code, in French.
  EXPECT_EQ(font.features, "# Import : non relu — " + import_notes_text(*font.import_report, Lang::Fr));
}

TEST(ImportNotes, CffFontsAndCleanFonts) {
  EXPECT_EQ(french_notes(imported(import_fixture("cff.otf"))),
            std::vector<std::string>{"hints PostScript (recalculés à l’export)"});
  Font clean = imported(import_fixture("post3.ttf"));
  EXPECT_TRUE(clean.import_report->notes.empty());
  // With nothing to report, the feature code stays empty instead of starting with an import
  // comment.
  EXPECT_EQ(clean.features, "");
  EXPECT_EQ(clean.import_report->glyph_count, 8u);
  EXPECT_EQ(clean.import_report->licence, FontLicenceKind::NotStated);
}

TEST(ImportColour, PalettesAndColourLayers) {
  Bytes bytes = import_fixture("names.ttf");
  // Glyph 1 gets three layers, written as glyph and palette entry: glyph 5 (x) in entry 0, glyph 6
  // (H) in the text colour, and glyph 900, which the font lacks.
  auto colr = write_colr_table({{1, {{5, 0}, {6, kTextColorEntry}, {900, 1}}}}, Lang::Fr);
  auto cpal = write_cpal_table({{{255, 0, 0, 255}, {0, 0, 255, 128}}}, Lang::Fr);
  // Both tables are dereferenced in the changers below, so a failed write has to stop the test
  // here.
  ASSERT_TRUE(colr && cpal);
  bytes = with_table(bytes, "COLR", [&](std::optional<Bytes>& t) { t = *colr; });
  bytes = with_table(bytes, "CPAL", [&](std::optional<Bytes>& t) { t = *cpal; });
  Font font = imported(bytes);
  ASSERT_EQ(font.palettes.size(), 1u);
  EXPECT_EQ(font.palettes[0], (Palette{{255, 0, 0, 255}, {0, 0, 255, 128}}));
  // A layer glyph id the font does not have is skipped.
  EXPECT_EQ(font.glyphs[1]->color_layers, (std::vector<ColorLayer>{{"x", 0}, {"H", kTextColorEntry}}));
  // Glyph 2 has no record in the colour table and must not inherit the layers of its neighbour.
  EXPECT_TRUE(font.glyphs[2]->color_layers.empty());
}

// The glyphs are drawn in blocks shared by the caller's thread and helper
// threads: a font of thousands of glyphs (components among them) imports to
// the same glyphs on one core as on several, each block drawn once.
TEST(ImportGlyphs, SameGlyphsOnOneCoreAsOnSeveral) {
  const fs::path path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(path)) GTEST_SKIP() << path << " is not installed";
  const Bytes bytes = read_bytes(path);
  // Imported before the affinity is narrowed, with all the cores this process may use.
  const Font several = imported(bytes);
  ASSERT_GT(several.glyphs.size(), 1000u);
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one core only: nothing to compare";
  cpu_set_t one;
  CPU_ZERO(&one);
  // Takes the first core in the current mask rather than core 0, which the process may not be
  // allowed to use.
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &one);
      break;
    }
  }
  // Process id 0 means the calling thread; threads it starts from here on inherit the mask, so
  // helpers would share the one core.
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const Font alone = imported(bytes);
  // Restored before any comparison, because a failed ASSERT leaves the test at once and would keep
  // later tests in this process on one core.
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  ASSERT_EQ(alone.glyphs.size(), several.glyphs.size());
  size_t drawn = 0, composites = 0;
  for (size_t g = 0; g < several.glyphs.size(); ++g) {
    const Glyph& a = *alone.glyphs[g];
    const Glyph& b = *several.glyphs[g];
    // Compares whole glyphs, in the same order, and stops at the first difference instead of
    // reporting thousands.
    ASSERT_EQ(a, b) << b.name;
    const Layer& layer = b.layers.begin()->second;
    drawn += !layer.contours.empty();
    composites += !layer.components.empty();
  }
  // These two checks make sure the comparison covered real work: more than half the glyphs have
  // contours and over a hundred are composites, so two equally empty imports would not pass.
  EXPECT_GT(drawn, several.glyphs.size() / 2);
  EXPECT_GT(composites, 100u);
}
