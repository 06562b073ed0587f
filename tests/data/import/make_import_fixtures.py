#!/usr/bin/python3
"""Writes the small compiled fonts that the import tests open.

Run from this folder with Debian's python3-fonttools:
    /usr/bin/python3 make_import_fixtures.py
Each font is tiny and shows one thing the import must get right; the tests
say which.
"""
import io
import struct

from fontTools import varLib
from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._g_l_y_f import GlyphComponent, Glyph
from fontTools.ttLib.tables.TupleVariation import TupleVariation
from fontTools.ttLib.ttCollection import TTCollection


def box(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def tt_glyph(draw):
    pen = TTGlyphPen(None)
    draw(pen)
    return pen.glyph()


def composite(parts, points=None):
    """parts: (base, dx, dy, matrix or None); points: index of a point-matched part."""
    g = Glyph()
    g.numberOfContours = -1
    g.components = []
    for i, (base, dx, dy, matrix) in enumerate(parts):
        c = GlyphComponent()
        c.glyphName = base
        c.flags = 0
        if points is not None and i == points:
            c.firstPt, c.secondPt = 0, 1
        else:
            c.x, c.y = dx, dy
        if matrix:
            c.transform = matrix
        g.components.append(c)
    return g


def static_font(family, glyphs, cmap, post_format=2.0, os2=None):
    fb = FontBuilder(1000, isTTF=True)
    order = [name for name, _ in glyphs]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({name: g for name, g in glyphs})
    fb.setupHorizontalMetrics({name: (500 + 10 * i, 0) for i, name in enumerate(order)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(**(os2 or {}))
    fb.setupPost(keepGlyphNames=post_format == 2.0)
    if post_format != 2.0:
        fb.font["post"].formatType = post_format
    return fb.font


def fixed_time(font):
    """The same bytes on every run: head's dates are fixed."""
    font.recalcTimestamp = False
    font["head"].created = font["head"].modified = 3_700_000_000
    return font


def save(font, path, recalc=True):
    font.recalcBBoxes = recalc
    fixed_time(font).save(path)


def table_range(data, tag):
    count = struct.unpack(">H", data[4:6])[0]
    for i in range(count):
        rec = data[12 + 16 * i: 28 + 16 * i]
        if rec[:4] == tag:
            offset, length = struct.unpack(">II", rec[8:16])
            return offset, length
    raise KeyError(tag)


def names_font():
    """post 2 names a, q, r, a.001 where q and r are given the name of a in the bytes;
    x and H drawn with OS/2 heights of 0; a quadratic; composites with a two
    by two matrix, a point-matched part, an empty base and a loop."""
    empty = tt_glyph(lambda p: None)
    def quad(p):
        p.moveTo((0, 0))
        p.qCurveTo((30, 60), (60, 0))
        p.closePath()
    glyphs = [
        (".notdef", tt_glyph(lambda p: box(p, 0, 0, 400, 700))),
        ("a", tt_glyph(lambda p: box(p, 0, 0, 300, 450))),
        ("q", tt_glyph(lambda p: box(p, 0, 0, 310, 450))),
        ("r", tt_glyph(lambda p: box(p, 0, 0, 320, 450))),
        ("a.001", tt_glyph(lambda p: box(p, 0, 0, 330, 450))),
        ("x", tt_glyph(lambda p: box(p, 0, 0, 400, 512))),
        ("H", tt_glyph(lambda p: box(p, 0, 0, 600, 687))),
        ("quad", tt_glyph(quad)),
        ("space", empty),
        ("rotated", composite([("a", 100, 20, ((0, 1), (-1, 0)))])),
        ("matched", composite([("a", 0, 0, None), ("x", 0, 0, None)], points=1)),
        ("withspace", composite([("space", 40, 0, None), ("a", 50, 60, None)])),
        ("loopA", composite([("loopB", 0, 0, None)])),
        ("loopB", composite([("a", 0, 0, None), ("a", 5, 0, None)])),
    ]
    font = static_font("Noms", glyphs, {0x61: "a", 0x78: "x", 0x48: "H", 0x20: "space"},
                       os2={"sxHeight": 0, "sCapHeight": 0, "achVendID": "AB\0\0"})
    # The loop is closed after the bounding boxes were computed.
    font["glyf"]["loopB"].components[0].glyphName = "loopA"
    buf = io.BytesIO()
    font.recalcBBoxes = False
    fixed_time(font).save(buf)
    data = bytearray(buf.getvalue())
    offset, length = table_range(data, b"post")
    # glyphNameIndex of glyphs 2 and 3 (q and r) set to that of glyph 1 (a).
    index_a = data[offset + 34 + 2: offset + 34 + 4]
    data[offset + 34 + 4: offset + 34 + 8] = index_a * 2
    # Table checksums are not fixed: neither the import nor FreeType checks them.
    open("names.ttf", "wb").write(bytes(data))


def post3_font():
    glyphs = [(".notdef", tt_glyph(lambda p: box(p, 0, 0, 400, 700)))]
    glyphs += [("g%d" % i, tt_glyph(lambda p, i=i: box(p, 0, 0, 100 + i, 500))) for i in range(1, 8)]
    font = static_font("Trois", glyphs, {0xE9: "g1", 0x41: "g2", 0xC9: "g2"}, post_format=3.0)
    save(font, "post3.ttf")


def collection():
    fonts = []
    for family in ("Premiere", "Seconde"):
        glyphs = [(".notdef", tt_glyph(lambda p: box(p, 0, 0, 400, 700))),
                  ("A", tt_glyph(lambda p: box(p, 0, 0, 500, 700)))]
        buf = io.BytesIO()
        fixed_time(static_font(family, glyphs, {0x41: "A"})).save(buf)
        buf.seek(0)
        fonts.append(fixed_time(TTFont(buf)))
    tc = TTCollection()
    tc.fonts = fonts
    tc.save("two_fonts.ttc")


# Twenty intermediate peaks on wght (100…400…900), peak k used by k glyphs,
# plus a +1 peak that every glyph uses; avar is the identity.
PEAKS = [0.05 * k for k in range(1, 20)] + [-0.5]


def peaks_font():
    n = len(PEAKS)
    order = [".notdef"] + ["g%02d" % i for i in range(n)]
    glyphs = {name: tt_glyph(lambda p: box(p, 0, 0, 400, 700)) for name in order}
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (500, 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Sommets", "styleName": "Regular"})
    fb.setupOS2(sxHeight=480, sCapHeight=690)
    fb.setupPost()
    fb.setupFvar([("wght", 100, 400, 900, "Weight")],
                 [{"location": {"wght": 700}, "stylename": "Bold"},
                  {"location": {"wght": 400}, "stylename": "Regular"}])
    variations = {}
    for gi, name in enumerate(order[1:]):
        tuples = [TupleVariation({"wght": (0.0, 1.0, 1.0)}, [(10, 0)] * 4 + [(0, 0), (10, 0), (0, 0), (0, 0)])]
        for k, peak in enumerate(PEAKS):
            if k + 1 > gi:  # peak k is used by glyphs 0 … k: k + 1 of them
                region = (min(0.0, peak), peak, max(0.0, peak))
                tuples.append(TupleVariation({"wght": region}, [(1, 0)] * 4 + [(0, 0)] * 4))
        variations[name] = tuples
    fb.setupGvar(variations)
    avar = newTable("avar")
    avar.segments = {"wght": {-1.0: -1.0, 0.0: 0.0, 1.0: 1.0}}
    fb.font["avar"] = avar
    save(fb.font, "peaks.ttf")


def cff_font():
    """A triangle closed without returning to its start and a shape whose last
    curve ends on its start."""
    order = [".notdef", "tri", "drop"]
    def charstring(draw):
        pen = T2CharStringPen(500, None)
        draw(pen)
        return pen.getCharString()
    def tri(p):
        p.moveTo((0, 0))
        p.lineTo((250, 500))
        p.lineTo((500, 0))
        p.closePath()
    def drop(p):
        p.moveTo((0, 0))
        p.lineTo((100, 0))
        p.curveTo((100, 100), (0, 100), (0, 0))
        p.closePath()
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x74: "tri", 0x64: "drop"})
    fb.setupCFF("Courbes-Regular", {"FullName": "Courbes"},
                {".notdef": charstring(lambda p: box(p, 0, 0, 400, 700)), "tri": charstring(tri),
                 "drop": charstring(drop)}, {})
    fb.setupHorizontalMetrics({name: (500, 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Courbes", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    save(fb.font, "cff.otf")


def cff2_font():
    """A CFF2 variable font on wght 100…400…900 built from three masters."""
    def master(width):
        order = [".notdef", "bar"]
        pen = T2CharStringPen(width + 100, None)
        box(pen, 0, 0, width, 700)
        bar = pen.getCharString()
        fb = FontBuilder(1000, isTTF=False)
        fb.setupGlyphOrder(order)
        fb.setupCharacterMap({0x7C: "bar"})
        fb.setupCFF("Variable-Regular", {"FullName": "Variable"}, {".notdef": bar, "bar": bar}, {})
        fb.setupHorizontalMetrics({name: (width + 100, 0) for name in order})
        fb.setupHorizontalHeader(ascent=800, descent=-200)
        fb.setupNameTable({"familyName": "Variable", "styleName": "Regular"})
        fb.setupOS2()
        fb.setupPost()
        return fb.font
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.tag, axis.name, axis.minimum, axis.default, axis.maximum = "wght", "Weight", 100, 400, 900
    doc.addAxis(axis)
    for width, weight in ((100, 100), (200, 400), (400, 900)):
        source = SourceDescriptor()
        source.font, source.location, source.name = master(width), {"Weight": weight}, "w%d" % weight
        doc.addSource(source)
    font, _, _ = varLib.build(doc, exclude=["MVAR", "STAT"])
    save(font, "cff2.otf")


LAYOUT_FEATURES = """
languagesystem DFLT dflt;
languagesystem latn dflt;
@A = [A Aacute];
@V = [V W];
markClass acute <anchor 100 {mark_y}> @TOP;
feature liga {{ sub f i by f_i; }} liga;
feature salt {{ sub A from [Aacute A]; }} salt;
feature ccmp {{ sub Aacute by A acute; }} ccmp;
feature kern {{ pos T V {tv}; pos @A @V {av}; }} kern;
feature mark {{ pos base [A T] <anchor 250 {top}> mark @TOP; }} mark;
"""


def layout_font():
    """A variable font with substitutions, kerning by class and by glyph that
    varies on wght, a mark attachment whose anchors vary, and a legacy kern
    table beside GPOS: what the layout import reads, and a fuzzing seed."""
    from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
    from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

    order = [".notdef", "A", "Aacute", "T", "V", "W", "f", "i", "f_i", "acute"]
    cmap = {0x41: "A", 0xC1: "Aacute", 0x54: "T", 0x56: "V", 0x57: "W", 0x66: "f", 0x69: "i", 0x301: "acute"}

    def master(width, values):
        glyphs = {name: tt_glyph(lambda p: box(p, 50, 0, width, 700)) for name in order}
        fb = FontBuilder(1000, isTTF=True)
        fb.setupGlyphOrder(order)
        fb.setupCharacterMap(cmap)
        fb.setupGlyf(glyphs)
        fb.setupHorizontalMetrics({name: (0 if name == "acute" else 500, 0) for name in order})
        fb.setupHorizontalHeader(ascent=800, descent=-200)
        fb.setupNameTable({"familyName": "Mise", "styleName": "Regular"})
        fb.setupOS2(sxHeight=500, sCapHeight=700)
        fb.setupPost()
        addOpenTypeFeaturesFromString(fb.font, LAYOUT_FEATURES.format(**values))
        return fb.font

    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.tag, axis.name, axis.minimum, axis.default, axis.maximum = "wght", "Weight", 400, 400, 700
    doc.addAxis(axis)
    for width, weight, values in ((400, 400, {"tv": -40, "av": -80, "top": 700, "mark_y": 500}),
                                  (450, 700, {"tv": -60, "av": -120, "top": 740, "mark_y": 520})):
        source = SourceDescriptor()
        source.font, source.location, source.name = master(width, values), {"Weight": weight}, "w%d" % weight
        doc.addSource(source)
    font, _, _ = varLib.build(doc, exclude=["MVAR", "STAT", "HVAR"])
    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version, sub.coverage, sub.format = 0, 1, 0
    sub.kernTable = {("A", "T"): -30}
    kern.kernTables = [sub]
    font["kern"] = kern
    save(font, "layout.ttf")


def png_pixel():
    """A one-pixel RGBA PNG."""
    import zlib
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00\xff")) + chunk(b"IEND", b""))


def bitmap_font():
    """A colour bitmap font as emoji fonts are made: 2048 units per em, no
    outline table, one CBDT strike of PNG glyphs; advances 1024 and 2550."""
    fb = FontBuilder(2048, isTTF=True)
    order = [".notdef", "smile"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x1F600: "smile"})
    fb.setupGlyf({name: tt_glyph(lambda p: None) for name in order})
    fb.setupHorizontalMetrics({".notdef": (1024, 0), "smile": (2550, 0)})
    fb.setupHorizontalHeader(ascent=1900, descent=-500)
    fb.setupNameTable({"familyName": "Bitmap", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost(keepGlyphNames=False)
    font = fb.font
    del font["glyf"], font["loca"]
    font["maxp"].tableVersion = 0x5000
    png = png_pixel()
    # CBDT: its header, then the glyphs in format 17 (small metrics, PNG).
    ppem = 109
    images = b""
    offsets = []
    for advance in (62, 136):
        offsets.append(4 + len(images))
        images += struct.pack(">BBbbB", 1, 1, 0, 1, advance) + struct.pack(">I", len(png)) + png
    offsets.append(4 + len(images))
    cbdt = struct.pack(">HH", 3, 0) + images
    # CBLC: one strike of glyphs 0 and 1 in an index subtable of format 1.
    subtable = struct.pack(">HHI", 1, 17, 0) + b"".join(struct.pack(">I", o) for o in offsets)
    array = struct.pack(">HHI", 0, 1, 8)
    line = struct.pack(">bbBbbbbbbbbb", 100, -25, 136, 1, 0, 0, 0, 0, 0, 0, 0, 0)
    size = (struct.pack(">IIII", 8 + 48, len(array) + len(subtable), 1, 0) + line + line
            + struct.pack(">HHBBBb", 0, 1, ppem, ppem, 32, 1))
    cblc = struct.pack(">HHI", 3, 0, 1) + size + array + subtable
    for tag, data in (("CBLC", cblc), ("CBDT", cbdt)):
        table = newTable(tag)
        table.decompile(data, font)
        font[tag] = table
    save(font, "bitmap.ttf", recalc=False)


if __name__ == "__main__":
    names_font()
    post3_font()
    collection()
    peaks_font()
    cff_font()
    cff2_font()
    layout_font()
    bitmap_font()
