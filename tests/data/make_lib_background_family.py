#!/usr/bin/env python3
"""Writes lib_background/ beside this script: a designspace of two UFO masters
for a save as .glyphs: quadratic glyphs (one with an implied on-curve point
between two handles, one made of handles only), a cubic glyph with
coordinates off the unit grid, a "public.background" layer with a quadratic
and a cubic background, lib keys of the designspace, of each package and of
some glyphs (beside public and Glyphs keys), and a creation date.
Run with a Python that has ufoLib2 and fontTools:
/usr/bin/python3 make_lib_background_family.py"""
import os
import shutil

import ufoLib2
from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib_background")


def points(glyph, pts):
    pen = glyph.getPointPen()
    pen.beginPath()
    for x, y, kind in pts:
        pen.addPoint((x, y), kind, smooth=kind == "qcurve")
    pen.endPath()


def master(style, w):
    f = ufoLib2.Font()
    f.info.familyName = "Lib Background"
    f.info.styleName = style
    f.info.unitsPerEm = 1000
    f.info.ascender = 750
    f.info.descender = -250
    f.info.xHeight = 500
    f.info.capHeight = 700
    f.info.openTypeHeadCreated = "2021/03/04 05:06:07"
    o = f.newGlyph("o")
    o.unicodes = [0x6F]
    o.width = 520 + w
    # Two handles in a row on the right: an implied on-curve point between them.
    points(o, [(260, 0, "qcurve"), (470 + w, 0, None), (470 + w, 250, None), (470 + w, 500, None),
               (260, 500, "qcurve"), (50, 500, None), (50, 0, None)])
    o.lib["com.example.glyphNote"] = "round " + style
    o.lib["public.markColor"] = "1,0,0,1"
    ring = f.newGlyph("ring")
    ring.width = 400
    points(ring, [(200, 0, None), (350 + w, 150, None), (200, 300, None), (50, 150, None)])
    l = f.newGlyph("l")
    l.unicodes = [0x6C]
    l.width = 250.5
    points(l, [(60, 0, "line"), (190.25 + w, 0, "line"), (190.25 + w, 700, "curve"), (150, 760, None),
               (100.75, 760, None), (60, 700, "curve")])
    l.lib["com.example.stem"] = 130 + w
    bg = f.newLayer("public.background")
    points(bg.newGlyph("o"), [(250, 10, "qcurve"), (460, 10, None), (460, 490, None), (250, 490, "qcurve"),
                              (60, 490, None), (60, 10, None)])
    points(bg.newGlyph("l"), [(70, 0, "line"), (180, 0, "line"), (180, 690, "curve"), (150, 750, None),
                              (100, 750, None), (70, 690, "curve")])
    f.lib["public.glyphOrder"] = ["o", "ring", "l"]
    f.lib["com.example.master"] = {"weight": style, "spacing": [10, 20 + w]}
    return f


def main():
    if os.path.exists(HERE):
        shutil.rmtree(HERE)
    os.makedirs(HERE)
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.name, axis.tag, axis.minimum, axis.default, axis.maximum = "Weight", "wght", 300, 300, 700
    doc.addAxis(axis)
    for style, w, value in [("Light", 0, 300), ("Bold", 40, 700)]:
        name = "LibBackground-%s.ufo" % style
        master(style, w).save(os.path.join(HERE, name))
        s = SourceDescriptor()
        s.filename, s.familyName, s.styleName = name, "Lib Background", style
        s.location = {"Weight": value}
        doc.addSource(s)
    doc.lib["com.example.family"] = "designspace note"
    doc.write(os.path.join(HERE, "LibBackground.designspace"))


if __name__ == "__main__":
    main()
