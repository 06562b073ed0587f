#!/usr/bin/env python3
"""Writes quadratic_outlines/ beside this script: two compatible quadratic UFO
masters (Light, Bold) and a designspace of one weight axis. Their glyphs draw
what TrueType outlines hold and a build must keep as drawn:
  o       an outer and an inner loop of qcurves whose on-curve points are
          implied between pairs of off-curves, several midpoints falling on
          half units;
  period  a circle of off-curve points only, with no on-curve point at all;
  D       lines and qcurves in one contour, an on-curve point written out
          although it is the midpoint of its two off-curves, and a hole with
          a qcurve of a single off-curve;
  ring    a circle of eight off-curve points around a square hole of lines.
Run with a Python that has ufoLib2 and fontTools:
/usr/bin/python3 make_quadratic_outlines.py"""
import os
import shutil

import ufoLib2
from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "quadratic_outlines")


def contour(glyph, points):
    """points: (x, y, type) with type None for an off-curve point."""
    pen = glyph.getPointPen()
    pen.beginPath()
    for x, y, kind in points:
        pen.addPoint((x, y), kind)
    pen.endPath()


def master(style, w):
    f = ufoLib2.Font()
    for key, value in dict(familyName="Quad Outlines", styleName=style, unitsPerEm=1000, ascender=750,
                           descender=-250, xHeight=500, capHeight=700).items():
        setattr(f.info, key, value)

    o = f.newGlyph("o")
    o.unicodes = [0x6F]
    o.width = 560 + w
    # Outer loop, counter-clockwise; three implied on-curve points per side pair.
    contour(o, [
        (281 + w // 2, 0, "qcurve"),
        (431 + w, 0, None), (511 + w, 81, None), (511 + w, 251, "qcurve"),
        (511 + w, 419, None), (431 + w, 501, None), (281 + w // 2, 501, "qcurve"),
        (131, 501, None), (49, 419, None), (49, 251, None), (49, 81, None), (131, 0, None),
    ])
    # Inner loop, clockwise, thinner by the weight.
    contour(o, [
        (281 + w // 2, 81 + w // 4, "qcurve"),
        (187 + w // 2, 81 + w // 4, None), (137 + w // 2, 163, None), (137 + w // 2, 251, "qcurve"),
        (137 + w // 2, 339, None), (187 + w // 2, 421 - w // 4, None), (281 + w // 2, 421 - w // 4, "qcurve"),
        (375 + w // 2, 421 - w // 4, None), (425 + w // 2, 339, None), (425 + w // 2, 163, None),
        (375 + w // 2, 81 + w // 4, None),
    ])

    period = f.newGlyph("period")
    period.unicodes = [0x2E]
    period.width = 240 + w // 2
    r = 61 + w // 4
    c = 120 + w // 4
    contour(period, [(c + r, c - r, None), (c + r, c + r, None), (c - r, c + r, None), (c - r, c - r, None)])

    d = f.newGlyph("D")
    d.unicodes = [0x44]
    d.width = 640 + w
    contour(d, [
        (80, 0, "line"),
        (301, 0, "line"),
        (461 + w, 0, None), (561 + w, 121, None), (561 + w, 351, "qcurve"),
        (561 + w, 461, None), (531 + w, 551, "qcurve"),
        (501 + w, 641, None), (401 + w, 700, None), (301, 700, "qcurve"),
        (80, 700, "line"),
    ])
    contour(d, [
        (180 + w // 3, 100, "line"),
        (180 + w // 3, 600, "line"),
        (300, 600, "line"),
        (421, 600, None), (461, 441, None), (461, 351, "qcurve"),
        (461, 100, None), (300, 100, "qcurve"),
    ])

    ring = f.newGlyph("ring")
    ring.unicodes = [0x2DA]
    ring.width = 400 + w
    cx, cy, k, m = 200 + w // 2, 350, 121 + w // 2, 50 + w // 4
    contour(ring, [
        (cx + m, cy - k, None), (cx + k, cy - m, None), (cx + k, cy + m, None), (cx + m, cy + k, None),
        (cx - m, cy + k, None), (cx - k, cy + m, None), (cx - k, cy - m, None), (cx - m, cy - k, None),
    ])
    contour(ring, [
        (cx - 31, cy - 31, "line"), (cx - 31, cy + 31, "line"), (cx + 31, cy + 31, "line"), (cx + 31, cy - 31, "line"),
    ])

    space = f.newGlyph("space")
    space.unicodes = [0x20]
    space.width = 250
    f.lib["public.glyphOrder"] = ["space", "o", "period", "D", "ring"]
    return f


def main():
    if os.path.exists(HERE):
        shutil.rmtree(HERE)
    os.makedirs(HERE)
    light = master("Light", 0)
    bold = master("Bold", 60)
    light.save(os.path.join(HERE, "QuadOutlines-Light.ufo"))
    bold.save(os.path.join(HERE, "QuadOutlines-Bold.ufo"))
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.name, axis.tag, axis.minimum, axis.default, axis.maximum = "Weight", "wght", 300, 300, 700
    doc.addAxis(axis)
    for filename, style, value in [("QuadOutlines-Light.ufo", "Light", 300), ("QuadOutlines-Bold.ufo", "Bold", 700)]:
        s = SourceDescriptor()
        s.filename, s.familyName, s.styleName = filename, "Quad Outlines", style
        s.location = {"Weight": value}
        doc.addSource(s)
    doc.write(os.path.join(HERE, "QuadOutlines.designspace"))


if __name__ == "__main__":
    main()
