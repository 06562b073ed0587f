#!/usr/bin/env python3
"""Writes MarksKerning.ufo beside this script: a small UFO 3 font with marks
that stack (mark-to-base and mark-to-mark from "x"/"_x" anchors; one mark
with two attaching anchors), kerning
with groups on both sides and exceptions at glyph and group level, a
composite glyph in a group, and feature code that includes a file from the
folder holding the package. Only the standard library is used, so the
fixture can be made again anywhere: python3 make_marks_kerning_ufo.py"""
import os
import shutil
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
UFO = os.path.join(HERE, "MarksKerning.ufo")


def rect(x0, y0, x1, y1):
    # counter-clockwise, as UFO outer contours go
    return [[(x0, y0, "line"), (x1, y0, "line"), (x1, y1, "line"), (x0, y1, "line")]]


def ring(cx, cy, rx, ry):
    k = 0.5523
    return [[
        (cx + rx, cy, "curve"), (cx + rx, cy + k * ry, None), (cx + k * rx, cy + ry, None),
        (cx, cy + ry, "curve"), (cx - k * rx, cy + ry, None), (cx - rx, cy + k * ry, None),
        (cx - rx, cy, "curve"), (cx - rx, cy - k * ry, None), (cx - k * rx, cy - ry, None),
        (cx, cy - ry, "curve"), (cx + k * rx, cy - ry, None), (cx + rx, cy - k * ry, None),
    ]]


# name: (unicode, width, contours, components, anchors)
GLYPHS = [
    ("space", 0x20, 250, [], [], []),
    ("A", 0x41, 600, [[(20, 0, "line"), (300, 700, "line"), (580, 0, "line"), (460, 0, "line"), (300, 420, "line"), (140, 0, "line")]], [],
     [("top", 300, 700), ("bottom", 300, 0)]),
    ("T", 0x54, 560, [[(230, 0, "line"), (330, 0, "line"), (330, 620, "line"), (540, 620, "line"), (540, 700, "line"),
                       (20, 700, "line"), (20, 620, "line"), (230, 620, "line")]], [],
     [("top", 280, 700), ("bottom", 280, 0)]),
    ("V", 0x56, 600, [[(240, 0, "line"), (360, 0, "line"), (580, 700, "line"), (460, 700, "line"), (300, 260, "line"), (140, 700, "line"),
                       (20, 700, "line")]], [],
     [("top", 300, 700), ("bottom", 300, 0)]),
    ("a", 0x61, 500, rect(60, 0, 440, 500), [], [("top", 250, 500), ("bottom", 250, 0)]),
    ("e", 0x65, 500, rect(50, 0, 450, 500), [], [("top", 250, 500), ("bottom", 250, 0)]),
    ("o", 0x6F, 520, ring(260, 250, 220, 250), [], [("top", 260, 500), ("bottom", 260, 0)]),
    ("f", 0x66, 300, rect(60, 0, 160, 720), [], []),
    ("i", 0x69, 250, rect(80, 0, 170, 500), [], [("top", 125, 560), ("top.case", 125, 600)]),
    ("f_i", None, 550, rect(60, 0, 160, 720) + rect(380, 0, 470, 500), [], []),
    ("Aacute", 0xC1, 600, [], [("A", 0, 0), ("acutecomb", 300, 200)], [("top", 300, 900), ("bottom", 300, 0)]),
    ("gravecomb", 0x300, 0, [[(-60, 640, "line"), (-10, 520, "line"), (40, 520, "line"), (-10, 640, "line")]], [],
     [("_top", 0, 500), ("top", 0, 660)]),
    ("acutecomb", 0x301, 0, [[(10, 640, "line"), (-40, 520, "line"), (10, 520, "line"), (60, 640, "line")]], [],
     [("_top", 0, 500), ("top", 0, 660)]),
    ("macroncomb", 0x304, 0, rect(-90, 560, 90, 600), [], [("_top", 0, 500), ("top", 0, 620)]),
    # two attaching anchors: in two mark classes
    ("dotbelowcomb", 0x323, 0, rect(-40, -120, 40, -40), [], [("_bottom", 0, 0), ("_top.case", 0, 700), ("bottom", 0, -140)]),
]

GROUPS = {
    "public.kern1.A": ["A", "Aacute"],
    "public.kern2.A": ["A", "Aacute"],
    "public.kern1.round": ["o", "e"],
    "public.kern2.round": ["o", "e", "a"],
    "public.kern2.V": ["V", "T"],
}

KERNING = {
    "public.kern1.A": {"public.kern2.V": -80, "T": -60},  # group-group, group-glyph
    "A": {"V": -100},                                      # glyph exception to group-group
    "Aacute": {"T": -20},                                  # glyph exception to group-glyph
    "T": {"public.kern2.round": -70, "e": -40, "public.kern2.A": -50},  # glyph-group and its exception
    "V": {"public.kern2.round": -50, "public.kern2.A": -90},
    "public.kern1.round": {"public.kern2.V": -30},
    "o": {"V": -35},                                       # glyph exception inside two groups
}

FEATURES = """languagesystem DFLT dflt;
languagesystem latn dflt;

include(marks_kerning_liga.fea);
"""


def plist(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n' + body + "</plist>\n")


def value(v, indent):
    pad = "  " * indent
    if isinstance(v, dict):
        out = pad + "<dict>\n"
        for k in sorted(v):
            out += pad + "  <key>" + escape(k) + "</key>\n" + value(v[k], indent + 1)
        return out + pad + "</dict>\n"
    if isinstance(v, list):
        return pad + "<array>\n" + "".join(value(x, indent + 1) for x in v) + pad + "</array>\n"
    if isinstance(v, bool):
        return pad + ("<true/>\n" if v else "<false/>\n")
    if isinstance(v, int):
        return pad + "<integer>%d</integer>\n" % v
    if isinstance(v, float):
        return pad + "<real>%r</real>\n" % v
    return pad + "<string>" + escape(v) + "</string>\n"


def write(rel, text):
    path = os.path.join(UFO, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def glif(name, uni, width, contours, components, anchors):
    out = '<?xml version="1.0" encoding="UTF-8"?>\n<glyph name="%s" format="2">\n' % name
    out += '  <advance width="%d"/>\n' % width
    if uni is not None:
        out += '  <unicode hex="%04X"/>\n' % uni
    for a, x, y in anchors:
        out += '  <anchor x="%d" y="%d" name="%s"/>\n' % (x, y, a)
    if contours or components:
        out += "  <outline>\n"
        for c in components:
            out += '    <component base="%s" xOffset="%d" yOffset="%d"/>\n' % c
        for contour in contours:
            out += "    <contour>\n"
            for x, y, t in contour:
                x, y = round(x), round(y)
                out += ('      <point x="%d" y="%d" type="%s"/>\n' % (x, y, t)) if t else ('      <point x="%d" y="%d"/>\n' % (x, y))
            out += "    </contour>\n"
        out += "  </outline>\n"
    return out + "</glyph>\n"


def main():
    shutil.rmtree(UFO, ignore_errors=True)
    write("metainfo.plist", plist(value({"creator": "org.quillora.tests", "formatVersion": 3}, 0)))
    write("fontinfo.plist", plist(value({
        "familyName": "Marks Kerning", "styleName": "Regular", "unitsPerEm": 1000, "ascender": 800,
        "descender": -200, "xHeight": 500, "capHeight": 700, "versionMajor": 1, "versionMinor": 0,
        "openTypeOS2VendorID": "QLRA"}, 0)))
    write("groups.plist", plist(value(GROUPS, 0)))
    write("kerning.plist", plist(value(KERNING, 0)))
    categories = {g[0]: "mark" for g in GLYPHS if any(a[0].startswith("_") for a in g[5])}
    categories.update({g[0]: "base" for g in GLYPHS if g[5] and g[0] not in categories})
    categories["f_i"] = "ligature"
    write("lib.plist", plist(value({"public.glyphOrder": [g[0] for g in GLYPHS],
                                    "public.openTypeCategories": categories}, 0)))
    write("features.fea", FEATURES)
    write("layercontents.plist", plist(value([["public.default", "glyphs"]], 0)))
    contents = {}
    for g in GLYPHS:
        file = "".join(c + "_" if c.isupper() else c for c in g[0]) + ".glif"
        contents[g[0]] = file
        write(os.path.join("glyphs", file), glif(*g))
    write(os.path.join("glyphs", "contents.plist"), plist(value(contents, 0)))


if __name__ == "__main__":
    main()
