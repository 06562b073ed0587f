#!/usr/bin/python3
"""Writes the small binary seed files of the font and picture fuzz targets.

The seeds are committed; this script says how they were made and makes them
again (it needs fontTools with Brotli). Each font holds three or four glyphs,
so the fuzzer spends its time in the tables' structure, not in bulk data.
The whole-font import target also scatters its input over seed fonts; one
of them is MutatorSans' variable font (MIT, tests/data/third_party/mutatorsans)
cut down to five characters, so that its masters, kerning and feature
variations remain while every import stays short.
Run from anywhere: python3 tests/fuzz/seeds/make_binary_seeds.py
"""
import io
import os
import struct
import zlib

from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.fontBuilder import FontBuilder
from fontTools import subset
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.ttCollection import TTCollection
from fontTools.ttLib.woff2 import WOFF2GlyfTable
from fontTools.ttLib.tables.otTables import PaintFormat

HERE = os.path.dirname(os.path.abspath(__file__))
ORDER = [".notdef", "A", "B", "C"]
CMAP = {0x41: "A", 0x42: "B", 0x43: "C"}


def draw(pen, glyph):
    """A box for A, a box with a quadratic side for B (C becomes a composite)."""
    if glyph == ".notdef":
        return
    pen.moveTo((50, 0))
    pen.lineTo((450, 0))
    if glyph == "B":
        pen.qCurveTo((520, 350), (450, 700))
    else:
        pen.lineTo((450, 700))
    pen.lineTo((50, 700))
    pen.closePath()


def builder(cff=False, variable=False):
    fb = FontBuilder(1000, isTTF=not cff)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap(CMAP)
    metrics = {g: (500, 50) for g in ORDER}
    if cff:
        charstrings = {}
        for g in ORDER:
            pen = T2CharStringPen(None if variable else 500, None, CFF2=variable)
            if g != ".notdef":
                pen.moveTo((50, 0))
                pen.lineTo((450, 0))
                pen.curveTo((500, 200), (500, 500), (450, 700))
                pen.lineTo((50, 700))
                pen.closePath()
            charstrings[g] = pen.getCharString()
        if variable:
            fb.setupCFF2(charstrings)
        else:
            fb.setupCFF("SeedSans", {"FullName": "Seed Sans"}, charstrings, {})
    else:
        glyphs = {}
        for g in ORDER:
            pen = TTGlyphPen(None)
            draw(pen, g)
            glyphs[g] = pen.glyph()
        # C is a composite of A moved and scaled.
        from fontTools.ttLib.tables._g_l_y_f import GlyphComponent, Glyph
        comp = Glyph()
        comp.numberOfContours = -1
        c = GlyphComponent()
        c.glyphName, c.x, c.y, c.flags = "A", 20, 10, 0x4
        comp.components = [c]
        glyphs["C"] = comp
        fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Seed Sans", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    if variable:
        fb.setupFvar([("wght", 100, 400, 900, "Weight"), ("wdth", 50, 100, 100, "Width")], [])
        avar = newTable("avar")
        avar.segments = {"wght": {-1.0: -1.0, 0.0: 0.0, 0.5: 0.7, 1.0: 1.0}, "wdth": {-1.0: -1.0, 0.0: 0.0, 1.0: 1.0}}
        fb.font["avar"] = avar
        if not cff:
            from fontTools.ttLib.tables.TupleVariation import TupleVariation
            variations = {}
            for g in ORDER:
                glyph = fb.font["glyf"][g]
                n = (len(glyph.coordinates) if glyph.numberOfContours > 0 else
                     len(getattr(glyph, "components", [])))
                deltas = [(i * 3 % 17, -i) for i in range(n)] + [(0, 0)] * 4
                variations[g] = [TupleVariation({"wght": (0, 1, 1)}, deltas),
                                 TupleVariation({"wdth": (-1, -1, 0)}, [(-5, 0)] * (n + 4))]
            fb.setupGvar(variations)
    return fb


def save(font, path, flavor=None):
    font.flavor = flavor
    buf = io.BytesIO()
    font.save(buf)
    with open(path, "wb") as f:
        f.write(buf.getvalue())
    return buf.getvalue()


def colr_font():
    fb = builder()
    fb.font["CPAL"] = buildCPAL([[(1, 0, 0, 1), (0, 0, 1, 0.5)], [(0, 1, 0, 1), (0, 0, 0, 1)]])
    fb.font["COLR"] = colr_v1()
    return fb.font


def colr_v0():
    return buildCOLR({"A": [("B", 0), ("C", 1)], "B": [("A", 1)]}, version=0)


def colr_v1():
    solid = {"Format": PaintFormat.PaintSolid, "PaletteIndex": 0, "Alpha": 1.0}
    gradient = {
        "Format": PaintFormat.PaintLinearGradient,
        "ColorLine": {"Extend": "repeat", "ColorStop": [(0.0, 0), (1.0, 1, 0.5)]},
        "x0": 0, "y0": 0, "x1": 500, "y1": 700, "x2": 0, "y2": 700,
    }
    radial = {
        "Format": PaintFormat.PaintRadialGradient,
        "ColorLine": {"ColorStop": [(0.0, 1), (1.0, 0)]},
        "x0": 250, "y0": 350, "r0": 10, "x1": 250, "y1": 350, "r1": 300,
    }
    return buildCOLR({
        "A": {"Format": PaintFormat.PaintColrLayers, "Layers": [
            {"Format": PaintFormat.PaintGlyph, "Paint": solid, "Glyph": "B"},
            {"Format": PaintFormat.PaintTransform, "Transform": (1, 0, 0.2, 1, 10, 0),
             "Paint": {"Format": PaintFormat.PaintGlyph, "Paint": gradient, "Glyph": "C"}},
        ]},
        "B": {"Format": PaintFormat.PaintTranslate, "dx": 30, "dy": -20,
              "Paint": {"Format": PaintFormat.PaintColrGlyph, "Glyph": "C"}},
        "C": {"Format": PaintFormat.PaintComposite, "CompositeMode": 3,
              "SourcePaint": {"Format": PaintFormat.PaintGlyph, "Paint": radial, "Glyph": "A"},
              "BackdropPaint": {"Format": PaintFormat.PaintRotate, "angle": 45,
                                "Paint": {"Format": PaintFormat.PaintGlyph, "Paint": solid, "Glyph": "B"}}},
    }, version=1, glyphMap={g: i for i, g in enumerate(ORDER)})


def table_bytes(table, font):
    return table.compile(font)


def png(width, height, colour_type, depth, rows, extra=b"", interlace=0):
    """A PNG file of the given rows (each row's bytes without the filter byte)."""
    def chunk(kind, data):
        return len(data).to_bytes(4, "big") + kind + data + zlib.crc32(kind + data).to_bytes(4, "big")
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    raw = b"".join(bytes([i % 5]) + row for i, row in enumerate(rows))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def images(folder):
    pngs = {
        "grey8.png": png(4, 3, 0, 8, [bytes([0, 80, 160, 255])] * 3),
        "grey1.png": png(9, 2, 0, 1, [b"\xaa\x80", b"\x55\x00"]),
        "rgb8.png": png(3, 2, 2, 8, [bytes(range(9)), bytes(range(100, 109))]),
        "rgba16.png": png(2, 2, 6, 16, [bytes(range(16)), bytes(range(16, 32))]),
        "grey_alpha.png": png(2, 2, 4, 8, [b"\x10\xff\x20\x00", b"\x30\x80\x40\x40"]),
        "palette.png": png(4, 2, 3, 2, [b"\x1b", b"\xe4"],
                           extra=b"".join(
                               len(d).to_bytes(4, "big") + k + d + zlib.crc32(k + d).to_bytes(4, "big")
                               for k, d in ((b"PLTE", bytes(range(12))), (b"tRNS", b"\xff\x80\x00")))),
        "interlaced.png": png(3, 3, 0, 8, [b"\x00\x7f\xff"] * 3, interlace=1),
    }
    for name, data in pngs.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def mutator_subset(path):
    """MutatorSans-VF with A, Aacute (a composite), S (its S.closed through rvrn), V and period."""
    source = os.path.join(HERE, "..", "..", "data", "third_party", "mutatorsans", "MutatorSans-VF.ttf")
    options = subset.Options()
    options.layout_features = ["*"]
    options.glyph_names = True
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["DSIG"]
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="AÁSV.")
    subsetter.subset(font)
    font.save(path)


def main():
    out = {t: os.path.join(HERE, t) for t in ("sfnt_reader", "woff_reader", "woff2_reader", "colr_reader", "compiled_glyph", "scan_image")}
    for d in out.values():
        os.makedirs(d, exist_ok=True)
    fonts = {
        "glyf": builder().font,
        "cff": builder(cff=True).font,
        "gvar": builder(variable=True).font,
        "cff2": builder(cff=True, variable=True).font,
        "colr": colr_font(),
    }
    blobs = {}
    for name, font in fonts.items():
        suffix = ".otf" if name.startswith("cff") else ".ttf"
        blobs[name] = save(font, os.path.join(out["sfnt_reader"], name + suffix))
    collection = TTCollection()
    collection.fonts = [TTFont(io.BytesIO(blobs["glyf"])), TTFont(io.BytesIO(blobs["gvar"]))]
    collection.save(os.path.join(out["sfnt_reader"], "two.ttc"))
    for name in ("glyf", "cff", "gvar", "colr"):
        save(TTFont(io.BytesIO(blobs[name])), os.path.join(out["woff_reader"], name + ".woff"), "woff")
        save(TTFont(io.BytesIO(blobs[name])), os.path.join(out["woff2_reader"], name + ".woff2"), "woff2")
    for name in ("glyf", "cff", "gvar", "cff2", "colr"):
        with open(os.path.join(out["compiled_glyph"], name + ".font"), "wb") as f:
            f.write(blobs[name])
    with open(os.path.join(out["compiled_glyph"], "two.ttc"), "wb") as f:
        f.write(open(os.path.join(out["sfnt_reader"], "two.ttc"), "rb").read())
    # The WOFF2 target also takes its glyf transforms directly: byte 0 odd,
    # then a transformed glyf table; byte 0 = 2, the loca length, loca, glyf.
    for name in ("glyf", "gvar"):
        font = TTFont(io.BytesIO(blobs[name]))
        glyf = font.getTableData("glyf")
        loca = font.getTableData("loca")
        font["glyf"].compile(font)
        transformed = WOFF2GlyfTable()
        for attr in ("glyphs", "glyphOrder"):
            setattr(transformed, attr, getattr(font["glyf"], attr))
        transformed.padding = 4
        data = transformed.transform(font)
        with open(os.path.join(out["woff2_reader"], name + ".glyf-transformed"), "wb") as f:
            f.write(b"\x01" + data)
        index_format = font["head"].indexToLocFormat
        with open(os.path.join(out["woff2_reader"], name + ".glyf-loca"), "wb") as f:
            f.write(bytes([2 | (index_format << 7)]) + len(loca).to_bytes(2, "big") + loca + glyf)
    images(out["scan_image"])
    os.makedirs(os.path.join(HERE, "binary_import"), exist_ok=True)
    mutator_subset(os.path.join(HERE, "binary_import", "mutatorsans-subset.ttf"))
    font = TTFont(io.BytesIO(blobs["colr"]))
    for name, table in (("v0.colr", colr_v0()), ("v1.colr", colr_v1()), ("palettes.cpal", font["CPAL"])):
        with open(os.path.join(out["colr_reader"], name), "wb") as f:
            f.write(table_bytes(table, font))


if __name__ == "__main__":
    main()
