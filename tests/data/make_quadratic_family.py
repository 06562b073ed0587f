#!/usr/bin/env python3
"""Writes quadratic_family/ beside this script: a designspace of two quadratic
UFO masters whose kerning groups, code points and mark colours differ, with
file and style names of their own (not "Family-Style.ufo"), a composite glyph
carrying the Glyphs component info lib key, and a quadratic background; and
Kept.ufo, a one-master package written by this program (its creator) with a
data folder and a notes file of its own. Run with a Python that has ufoLib2
and fontTools: /usr/bin/python3 make_quadratic_family.py"""
import os
import shutil

import ufoLib2
from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "quadratic_family")


def o_contour(glyph, x0, y0, x1, y1):
    """A closed quadratic loop: implied on-curve points between pairs of off-curves."""
    pen = glyph.getPointPen()
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    pen.beginPath()
    pen.addPoint((cx, y0), "qcurve", smooth=True)
    pen.addPoint((x1 - 40, y0))
    pen.addPoint((x1, y0 + 40))
    pen.addPoint((x1, cy), "qcurve", smooth=True)
    pen.addPoint((x1, y1))
    pen.addPoint((cx, y1), "qcurve", smooth=True)
    pen.addPoint((x0, y1))
    pen.addPoint((x0, cy), "qcurve", smooth=True)
    pen.addPoint((x0, y0 + 40))
    pen.addPoint((x0 + 40, y0))
    pen.endPath()


def master(style, weight, groups, colours, b_unicodes):
    f = ufoLib2.Font()
    f.info.familyName = "Quad Sans"
    f.info.styleName = style
    f.info.unitsPerEm = 1000
    f.info.ascender = 750
    f.info.descender = -250
    f.info.xHeight = 500
    f.info.capHeight = 700
    a = f.newGlyph("a")
    a.unicodes = [0x61]
    a.width = 500 + weight
    o_contour(a, 50, 0, 450 + weight, 500)
    bar = f.newGlyph("bar")
    bar.width = 200
    pen = bar.getPointPen()
    pen.beginPath()
    for p in [(50, -100), (150, -100), (150, 700), (50, 700)]:
        pen.addPoint(p, "line")
    pen.endPath()
    b = f.newGlyph("b")
    b.unicodes = b_unicodes
    b.width = 700 + weight
    pen = b.getPointPen()
    pen.addComponent("a", (1, 0, 0, 1, 0, 0))
    pen.addComponent("bar", (1, 0, 0, 1, 500 + weight, 0))
    b.lib["com.schriftgestaltung.Glyphs.ComponentInfo"] = [
        {"alignment": -1, "index": 1, "name": "bar", "anchor": "_right"},
    ]
    for name, colour in colours.items():
        f[name].lib["public.markColor"] = colour
    bg = f.newLayer("public.background")
    o_contour(bg.newGlyph("a"), 60, 10, 440 + weight, 490)
    f.groups.update(groups)
    f.kerning[("public.kern1.round", "public.kern2.stem")] = -20 - weight // 10
    f.kerning[("a", "bar")] = -5
    f.lib["public.glyphOrder"] = ["a", "bar", "b"]
    return f


def main():
    if os.path.exists(HERE):
        shutil.rmtree(HERE)
    os.makedirs(HERE)
    thin = master("Thin", 0, {"public.kern1.round": ["a"], "public.kern2.stem": ["bar", "b"]},
                  {"a": "1,0,0,1"}, [0x62])
    black = master("Black", 100, {"public.kern1.round": ["a", "b"], "public.kern2.stem": ["bar"],
                                  "caps": ["b"]},
                   {"a": "0,0,1,1", "b": "0,1,0,1"}, [0x62, 0x42])
    thin.save(os.path.join(HERE, "QuadSans_Thin.ufo"))
    black.save(os.path.join(HERE, "QuadSans_Black.ufo"))
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.name, axis.tag, axis.minimum, axis.default, axis.maximum = "Weight", "wght", 100, 100, 900
    doc.addAxis(axis)
    for filename, style, value in [("QuadSans_Thin.ufo", "Hairline", 100), ("QuadSans_Black.ufo", "Black", 900)]:
        s = SourceDescriptor()
        s.filename, s.familyName, s.styleName = filename, "Quad Sans", style
        s.location = {"Weight": value}
        doc.addSource(s)
    doc.write(os.path.join(HERE, "QuadSans.designspace"))

    kept = master("Regular", 0, {"public.kern1.round": ["a"], "public.kern2.stem": ["bar"]}, {"a": "1,0,0,1"}, [0x62])
    kept.data["com.example/settings.json"] = b'{"grid": 10}\n'
    kept.data["readme.txt"] = b"kept as written\n"
    path = os.path.join(HERE, "Kept.ufo")
    kept.save(path)
    # A package this program wrote earlier, with a file another tool added.
    with open(os.path.join(path, "metainfo.plist"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
                '<plist version="1.0">\n<dict>\n  <key>creator</key>\n  <string>com.brambleway.quillora</string>\n'
                '  <key>formatVersion</key>\n  <integer>3</integer>\n</dict>\n</plist>\n')
    with open(os.path.join(path, "notes.txt"), "w") as f:
        f.write("Spacing to check before the next release.\n")


if __name__ == "__main__":
    main()
