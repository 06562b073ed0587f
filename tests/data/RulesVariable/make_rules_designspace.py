#!/usr/bin/env python3
"""Writes Rules.designspace and its two sources: a weight axis with a map and a
width axis, and rules with several conditions in one set, with two sets, and
enough overlapping sets (16 boxes) that every combination of rules matters,
two of them rules a Glyphs bracket layer can say.
Each glyph is a bar whose width tells it from its alternate (alternates are
twice as wide). Run from this folder: python3 make_rules_designspace.py"""
import os
import shutil
from fontTools.designspaceLib import (AxisDescriptor, DesignSpaceDocument, RuleDescriptor,
                                      SourceDescriptor)
from fontTools.pens.pointPen import SegmentToPointPen
from fontTools.ufoLib import UFOWriter
from fontTools.ufoLib.glifLib import Glyph

BASES = "abcdefghij"
HERE = os.path.dirname(os.path.abspath(__file__))


def draw(pen, x0, x1, top):
    pen.moveTo((x0, 0))
    pen.lineTo((x1, 0))
    pen.lineTo((x1, top))
    pen.lineTo((x0, top))
    pen.closePath()


def write_source(path, style, top):
    if os.path.exists(path):
        shutil.rmtree(path)
    writer = UFOWriter(path, formatVersion=3)

    class Info:
        pass
    info = Info()
    info.familyName = "Rules"
    info.styleName = style
    info.unitsPerEm = 1000
    info.ascender = 800
    info.descender = -200
    info.xHeight = 500
    info.capHeight = 700
    writer.writeInfo(info)
    glyphs = writer.getGlyphSet()
    order = []
    for i, base in enumerate(BASES):
        for alt in (False, True):
            name = base + (".alt" if alt else "")
            g = Glyph(name, glyphs)
            g.width = 600 if alt else 300
            if not alt:
                g.unicodes = [ord(base)]
            width = 40 + 10 * i
            glyphs.writeGlyph(name, g, lambda pp, w=width, alt=alt: draw(
                SegmentToPointPen(pp), 50, 50 + (2 * w if alt else w), top))
            order.append(name)
    g = Glyph("space", glyphs)
    g.width = 250
    g.unicodes = [0x20]
    glyphs.writeGlyph("space", g, lambda pp: None)
    order.append("space")
    glyphs.writeContents()
    writer.writeLayerContents()
    writer.writeLib({"public.glyphOrder": order})


def rule(name, sets, glyph):
    r = RuleDescriptor()
    r.name = name
    r.conditionSets = [[{"name": axis, "minimum": lo, "maximum": hi} for axis, lo, hi in s] for s in sets]
    r.subs = [(glyph, glyph + ".alt")]
    return r


def main():
    write_source(os.path.join(HERE, "Rules-Light.ufo"), "Light", 600)
    write_source(os.path.join(HERE, "Rules-Bold.ufo"), "Bold", 700)
    doc = DesignSpaceDocument()
    weight = AxisDescriptor()
    weight.name, weight.tag = "Weight", "wght"
    weight.minimum, weight.default, weight.maximum = 100, 100, 900
    weight.map = [(100, 20), (400, 45), (900, 90)]  # conditions are design values
    width = AxisDescriptor()
    width.name, width.tag = "Width", "wdth"
    width.minimum, width.default, width.maximum = 75, 100, 125
    doc.addAxis(weight)
    doc.addAxis(width)
    for file, style, wght, wdth in (("Rules-Light.ufo", "Light", 20, 100), ("Rules-Bold.ufo", "Bold", 90, 100)):
        s = SourceDescriptor()
        s.filename, s.familyName, s.styleName = file, "Rules", style
        s.location = {"Weight": wght, "Width": wdth}
        doc.addSource(s)
    # Several conditions in one set; two sets; then overlapping sets.
    doc.addRule(rule("heavy_wide", [[("Weight", 45, 90), ("Width", 100, 125)]], "a"))
    doc.addRule(rule("light_or_narrow", [[("Weight", 20, 30)], [("Width", 75, 90)]], "b"))
    doc.addRule(rule("c_two", [[("Weight", 35, 70)], [("Width", 110, 125), ("Weight", 20, 60)]], "c"))
    doc.addRule(rule("d_two", [[("Weight", 50, 90), ("Width", 75, 110)], [("Width", 120, 125)]], "d"))
    doc.addRule(rule("e_two", [[("Weight", 30, 55)], [("Weight", 80, 90)]], "e"))
    doc.addRule(rule("f_two", [[("Width", 85, 115)], [("Weight", 60, 90), ("Width", 115, 125)]], "f"))
    doc.addRule(rule("g_two", [[("Weight", 40, 90), ("Width", 75, 95)], [("Weight", 20, 40), ("Width", 105, 125)]], "g"))
    doc.addRule(rule("h_one", [[("Weight", 45, 50)]], "h"))
    # Rules a Glyphs bracket layer can say: from a weight on, and below one.
    doc.addRule(rule("i_heavy", [[("Weight", 60, 90)]], "i"))
    doc.addRule(rule("j_light", [[("Weight", 20, 40)]], "j"))
    doc.write(os.path.join(HERE, "Rules.designspace"))


if __name__ == "__main__":
    main()
