#!/usr/bin/python3
"""Writes StatedMetrics.ufo beside this script: a bold italic UFO 3 master
that states what a family sets by hand (typo, hhea and Windows metrics with a
line gap, underline, strikeout, style-linking names, weight and width
classes, panose, code-page and Unicode ranges with a bit Glyphs has no code
page for, blue zones on its metrics and off them, family zones, stems) and whose
features hold a `table GDEF { … }` block naming its glyph classes through a
class, with a ligature's caret; and import/StatedMetrics.ttf and .otf, that master built by fontmake. Needs ufoLib2
and fontmake: /usr/bin/python3 make_stated_metrics_ufo.py"""
import os

import ufoLib2

HERE = os.path.dirname(os.path.abspath(__file__))

f = ufoLib2.Font()
i = f.info
i.familyName = "Stated"
i.styleName = "Bold Italic"
i.unitsPerEm = 1000
i.ascender, i.descender, i.xHeight, i.capHeight, i.italicAngle = 750, -250, 500, 700, -10
i.styleMapFamilyName, i.styleMapStyleName = "Stated Bold", "italic"
i.openTypeOS2TypoAscender, i.openTypeOS2TypoDescender, i.openTypeOS2TypoLineGap = 800, -200, 218
i.openTypeHheaAscender, i.openTypeHheaDescender, i.openTypeHheaLineGap = 950, -268, 0
i.openTypeOS2WinAscent, i.openTypeOS2WinDescent = 1000, 300
i.postscriptUnderlinePosition, i.postscriptUnderlineThickness = -120, 60
i.openTypeOS2StrikeoutPosition, i.openTypeOS2StrikeoutSize = 300, 50
i.openTypeOS2WeightClass, i.openTypeOS2WidthClass = 700, 5
i.openTypeOS2CodePageRanges = [0, 1, 29]
i.openTypeOS2UnicodeRanges = [0, 1, 2]
i.openTypeOS2Selection = [8]
i.openTypeOS2Panose = [2, 11, 8, 3, 3, 4, 3, 9, 2, 4]
i.openTypeOS2VendorID = "QLRA"
# Zones on the metrics and off them (a zone at 942 over an x-height of 500,
# a descender zone at -466 below the descender at -250), family zones.
i.postscriptBlueValues = [-12, 0, 500, 512, 700, 712, 942, 950]
i.postscriptOtherBlues = [-466, -456, -260, -250]
i.postscriptFamilyBlues = [-12, 0, 500, 514]
i.postscriptFamilyOtherBlues = [-260, -248]
i.postscriptStemSnapH = [80, 90]
i.postscriptStemSnapV = [100, 110]

g = f.newGlyph("space")
g.unicodes, g.width = [0x20], 250
g = f.newGlyph("A")
g.unicodes, g.width = [0x41], 600
p = g.getPen()
p.moveTo((0, 0)); p.lineTo((300, 700)); p.lineTo((600, 0)); p.closePath()
g.appendAnchor({"name": "top", "x": 300, "y": 700})
g = f.newGlyph("acutecomb")
g.unicodes, g.width = [0x301], 0
p = g.getPen()
p.moveTo((-50, 720)); p.lineTo((50, 800)); p.lineTo((60, 720)); p.closePath()
g.appendAnchor({"name": "_top", "x": 0, "y": 700})
g = f.newGlyph("Aacute")
g.unicodes, g.width = [0xC1], 600
p = g.getPen()
p.addComponent("A", (1, 0, 0, 1, 0, 0)); p.addComponent("acutecomb", (1, 0, 0, 1, 300, 0))
g = f.newGlyph("A_A")
g.width = 1200
p = g.getPen()
p.addComponent("A", (1, 0, 0, 1, 0, 0)); p.addComponent("A", (1, 0, 0, 1, 600, 0))
f.lib["public.glyphOrder"] = ["space", "A", "acutecomb", "Aacute", "A_A"]
f.features.text = """@bases = [A Aacute];

table GDEF {
  # bases, ligatures, marks, components
  GlyphClassDef @bases, [A_A], [acutecomb], ;
  LigatureCaretByPos A_A 600;
} GDEF;

feature mark {
  markClass acutecomb <anchor 0 700> @top;
  pos base A <anchor 300 700> mark @top;
} mark;
"""
f.save(os.path.join(HERE, "StatedMetrics.ufo"), overwrite=True)

# The same master compiled, for the road from a compiled font:
# import/StatedMetrics.ttf, and import/StatedMetrics.otf, whose private
# dictionary holds the zones and stems.
import subprocess
import tempfile

for kind in ("ttf", "otf"):
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["fontmake", "-u", os.path.join(HERE, "StatedMetrics.ufo"), "-o", kind, "--output-dir", out],
                       check=True)
        (built_name,) = os.listdir(out)
        with open(os.path.join(out, built_name), "rb") as built, \
                open(os.path.join(HERE, "import", "StatedMetrics." + kind), "wb") as kept:
            kept.write(built.read())
