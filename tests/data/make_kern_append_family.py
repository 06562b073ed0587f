#!/usr/bin/python3
"""Writes kern_append/ beside this script: two masters on a weight axis with
kerning (glyph pairs and group pairs) and a kern feature of their own, and a
designspace whose <lib> gives the kern writer's "append" mode, where fontmake
reads it. Needs ufoLib2 and fontTools: /usr/bin/python3 make_kern_append_family.py"""
import os
import shutil

import ufoLib2
from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kern_append")


def rect(glyph, x0, y0, x1, y1):
    pen = glyph.getPen()
    pen.moveTo((x0, y0))
    pen.lineTo((x1, y0))
    pen.lineTo((x1, y1))
    pen.lineTo((x0, y1))
    pen.closePath()


def master(style, stem, kerning):
    f = ufoLib2.Font()
    f.info.familyName = "Kern Append"
    f.info.styleName = style
    f.info.unitsPerEm = 1000
    f.info.ascender, f.info.descender, f.info.xHeight, f.info.capHeight = 750, -250, 500, 700
    shapes = {
        "space": (32, 250, []),
        "A": (65, 600, [(20, 0, 20 + stem, 700), (580 - stem, 0, 580, 700)]),
        "Aacute": (0xC1, 600, [(20, 0, 20 + stem, 700), (580 - stem, 0, 580, 700), (300, 750, 360, 850)]),
        "T": (84, 560, [(0, 700 - stem, 560, 700), (280 - stem // 2, 0, 280 + stem // 2, 700)]),
        "V": (86, 600, [(20, 200, 20 + stem, 700), (580 - stem, 200, 580, 700), (200, 0, 400, 200)]),
        "o": (111, 540, [(40, 0, 500, stem), (40, 500 - stem, 500, 500)]),
        "period": (46, 240, [(60, 0, 60 + stem, stem)]),
    }
    for name, (code, width, rects) in shapes.items():
        g = f.newGlyph(name)
        g.unicodes = [code]
        g.width = width
        for r in rects:
            rect(g, *r)
    f.lib["public.glyphOrder"] = list(shapes)
    f.groups["public.kern1.A"] = ["A", "Aacute"]
    f.groups["public.kern2.A"] = ["A", "Aacute"]
    f.kerning.update(kerning)
    f.features.text = "feature kern {\n    pos T period -40;\n} kern;\n"
    return f


if os.path.isdir(HERE):
    shutil.rmtree(HERE)
os.makedirs(HERE)
master("Light", 60, {("public.kern1.A", "V"): -70, ("V", "public.kern2.A"): -60, ("T", "o"): -50}).save(
    os.path.join(HERE, "KernAppend-Light.ufo"))
master("Bold", 140, {("public.kern1.A", "V"): -90, ("V", "public.kern2.A"): -80, ("T", "o"): -30, ("V", "o"): -20}).save(
    os.path.join(HERE, "KernAppend-Bold.ufo"))

doc = DesignSpaceDocument()
axis = AxisDescriptor()
axis.name, axis.tag, axis.minimum, axis.default, axis.maximum = "Weight", "wght", 300, 300, 700
doc.addAxis(axis)
for style, value in (("Light", 300), ("Bold", 700)):
    s = SourceDescriptor()
    s.filename = "KernAppend-%s.ufo" % style
    s.name = "Kern Append %s" % style
    s.familyName, s.styleName = "Kern Append", style
    s.location = {"Weight": value}
    doc.addSource(s)
doc.lib["com.github.googlei18n.ufo2ft.featureWriters"] = [
    {"class": "KernFeatureWriter", "options": {"mode": "append"}}]
doc.write(os.path.join(HERE, "KernAppend.designspace"))
