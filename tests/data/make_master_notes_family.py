#!/usr/bin/env python3
"""Writes master_notes/ beside this script: one family as two designspaces in
one folder, the upright (MasterNotes.designspace, three masters in a folder
"masters/", the last named -Blk.ufo for its style Black) and the italic
(MasterNotes-Italic.designspace, two quadratic masters). Every master gives
its glyphs notes of its own (one master none), a composite whose accent the
Glyphs component info marks as aligned (alignment 1) although it sits off
its anchor, and a composite without component info; the first upright master
has a glyph order of its own, the default source copies its lib, groups,
features and info, and the axes carry label names.
Run with a Python that has ufoLib2 and fontTools: /usr/bin/python3 make_master_notes_family.py"""
import os
import shutil

import ufoLib2
from ufoLib2.objects import Component
from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "master_notes")
INFO_KEY = "com.schriftgestaltung.Glyphs.ComponentInfo"


def outline(glyph, points, quadratic):
    pen = glyph.getPointPen()
    pen.beginPath()
    for i, (x, y) in enumerate(points):
        if quadratic and i % 2 == 1:
            pen.addPoint((x, y))  # an off-curve point between two quadratic on-curve ones
        else:
            pen.addPoint((x, y), "qcurve" if quadratic else "line")
    pen.endPath()


def master(style, weight, quadratic, notes):
    f = ufoLib2.Font()
    for key, value in dict(familyName="Master Notes", styleName=style, unitsPerEm=1000, ascender=750,
                           descender=-250, xHeight=500, capHeight=700).items():
        setattr(f.info, key, value)
    a = f.newGlyph("a")
    a.unicodes = [0x61]
    a.width = 500 + weight
    outline(a, [(50, 0), (250, -10), (450 + weight, 0), (460 + weight, 250), (450 + weight, 500), (50, 500)], quadratic)
    a.appendAnchor({"name": "top", "x": 250, "y": 500})
    acute = f.newGlyph("acute")
    acute.width = 200
    outline(acute, [(0, 600), (50, 590), (100, 600), (50, 700)], quadratic)
    acute.appendAnchor({"name": "_top", "x": 50, "y": 600})
    aacute = f.newGlyph("aacute")
    aacute.unicodes = [0xE1]
    aacute.width = a.width
    aacute.components.append(Component("a"))
    # Placed by hand 10 units above its anchor, though marked as aligned.
    aacute.components.append(Component("acute", (1, 0, 0, 1, 200, -90)))
    aacute.lib[INFO_KEY] = [{"alignment": 1, "index": 1, "name": "acute"}]
    pair = f.newGlyph("a_a")
    pair.width = 2 * a.width
    pair.components.append(Component("a"))
    pair.components.append(Component("a", (1, 0, 0, 1, a.width, 0)))
    for name, note in notes.items():
        f[name].note = note
    f.lib["public.glyphOrder"] = ["a", "acute", "aacute", "a_a"]
    return f


def designspace(path, axis_labels, masters, folder):
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.name, axis.tag, axis.minimum, axis.default, axis.maximum = "Weight", "wght", 100, 400, 900
    axis.labelNames = axis_labels
    doc.addAxis(axis)
    for file_name, style, weight, font, default in masters:
        font.save(os.path.join(HERE, folder, file_name))
        s = SourceDescriptor()
        s.filename = os.path.join(folder, file_name) if folder else file_name
        s.familyName, s.styleName, s.location = "Master Notes", style, {"Weight": weight}
        if default:
            s.copyLib = s.copyInfo = s.copyGroups = s.copyFeatures = True
        doc.addSource(s)
    doc.write(os.path.join(HERE, path))


shutil.rmtree(HERE, ignore_errors=True)
os.makedirs(os.path.join(HERE, "masters"))
thin = master("Thin", 0, False, {"a": "Thin: the bowl is open", "aacute": "Thin: accent by hand"})
thin.lib["public.glyphOrder"] = ["a", "aacute", "acute", "a_a"]
regular = master("Regular", 60, False, {"a": "Regular: reference"})
black = master("Black", 160, False, {"a": "Black: ink trap", "aacute": "Black: accent lower", "a_a": "Black: tight"})
designspace("MasterNotes.designspace", {"en": "Weight", "fr": "Graisse"},
            [("MasterNotes-Thin.ufo", "Thin", 100, thin, False),
             ("MasterNotes-Regular.ufo", "Regular", 400, regular, True),
             ("MasterNotes-Blk.ufo", "Black", 900, black, False)], "masters")
italic = master("Italic", 60, True, {"a": "Italic: single storey"})
black_italic = master("Black Italic", 160, True, {"a": "Black Italic: heavier tail", "acute": "Black Italic: flat"})
designspace("MasterNotes-Italic.designspace", {"en": "Weight"},
            [("MasterNotes-Italic.ufo", "Italic", 400, italic, True),
             ("MasterNotes-BlkItalic.ufo", "Black Italic", 900, black_italic, False)], "")
