#!/usr/bin/env python3
"""Writes MarkClasses-Categories.ufo and MarkClasses-GlyphClassDef.ufo beside
this script: two small UFO 3 fonts in which base glyphs carry mark-side
anchors ("_ogonek" on eogonek, "_top" on periodcentered.loclCAT, the Catalan
middle dot), as fonts made from Glyphs sources often do, and a ligature takes
marks on each of its components. The first says which
glyphs are marks in its lib (public.openTypeCategories), the second in the
GlyphClassDef of its feature code, with categories in its lib that say
otherwise (the feature code wins). MarkClassesVariable/ holds a designspace
of two masters made like the first. Only the standard library and the helpers
of make_marks_kerning_ufo.py are used: python3 make_mark_classes_ufo.py"""
import os
import shutil

from make_marks_kerning_ufo import HERE, glif, plist, rect, value

# name: (unicode, width, contours, components, anchors)
GLYPHS = [
    ("space", 0x20, 250, [], [], []),
    ("L", 0x4C, 520, [[(60, 0, "line"), (480, 0, "line"), (480, 90, "line"), (160, 90, "line"), (160, 700, "line"),
                       (60, 700, "line")]], [], [("top", 110, 700)]),
    ("a", 0x61, 500, rect(60, 0, 440, 500), [], [("top", 250, 500), ("ogonek", 420, 0)]),
    ("e", 0x65, 500, rect(50, 0, 450, 500), [], [("top", 250, 500), ("ogonek", 300, 0)]),
    ("periodcentered", 0xB7, 250, rect(85, 300, 165, 380), [], []),
    ("periodcentered.loclCAT", None, 200, rect(60, 300, 140, 380), [], [("_top", 100, 700)]),
    ("a_e", None, 1000, rect(60, 0, 440, 500) + rect(550, 0, 950, 500), [], [("top_1", 250, 500), ("top_2", 750, 500)]),
    ("aogonek", 0x105, 500, [], [("a", 0, 0), ("ogonekcomb", 420, 0)], [("top", 250, 500)]),
    ("eogonek", 0x119, 500, [], [("e", 0, 0), ("ogonekcomb", 300, 0)], [("top", 250, 500), ("_ogonek", 300, 0)]),
    ("acutecomb", 0x301, 0, [[(10, 640, "line"), (-40, 520, "line"), (10, 520, "line"), (60, 640, "line")]], [],
     [("_top", 0, 500), ("top", 0, 660)]),
    ("ogonekcomb", 0x328, 0, rect(-60, -160, 0, 0), [], [("_ogonek", 0, 0)]),
]

MARKS = ["acutecomb", "ogonekcomb"]
LIGATURES = ["a_e"]

LOCL = """languagesystem DFLT dflt;
languagesystem latn dflt;
languagesystem latn CAT;

feature locl {
    script latn;
    language CAT;
    sub periodcentered by periodcentered.loclCAT;
} locl;

feature liga {
    sub a e by a_e;
} liga;
"""

GLYPH_CLASS_DEF = """
table GDEF {
    GlyphClassDef [%s], [%s], [%s], ;
} GDEF;
""" % (" ".join(g[0] for g in GLYPHS if g[0] not in MARKS + LIGATURES), " ".join(LIGATURES), " ".join(MARKS))


DESIGNSPACE = """<?xml version="1.0" encoding="UTF-8"?>
<designspace format="4.1">
  <axes>
    <axis tag="wght" name="Weight" minimum="400" maximum="700" default="400"/>
  </axes>
  <sources>
    <source filename="MarkClasses-Regular.ufo" name="Regular" familyname="Mark Classes" stylename="Regular">
      <location><dimension name="Weight" xvalue="400"/></location>
    </source>
    <source filename="MarkClasses-Bold.ufo" name="Bold" familyname="Mark Classes" stylename="Bold">
      <location><dimension name="Weight" xvalue="700"/></location>
    </source>
  </sources>
</designspace>
"""


def bolder(glyph):
    """The glyph of a bold master: wider, its anchors moved."""
    name, uni, width, contours, components, anchors = glyph
    return (name, uni, width + 40 if width else 0, contours, components,
            [(a, x + 20, y + 10) for a, x, y in anchors])


def write_ufo(name, categories, features, style="Regular", glyphs=GLYPHS):
    ufo = os.path.join(HERE, name)
    shutil.rmtree(ufo, ignore_errors=True)

    def write(rel, text):
        path = os.path.join(ufo, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)

    write("metainfo.plist", plist(value({"creator": "org.quillora.tests", "formatVersion": 3}, 0)))
    write("fontinfo.plist", plist(value({
        "familyName": "Mark Classes", "styleName": style, "unitsPerEm": 1000, "ascender": 800,
        "descender": -200, "xHeight": 500, "capHeight": 700, "versionMajor": 1, "versionMinor": 0,
        "openTypeOS2VendorID": "QLRA"}, 0)))
    write("lib.plist", plist(value({"public.glyphOrder": [g[0] for g in glyphs],
                                    "public.openTypeCategories": categories}, 0)))
    write("features.fea", features)
    write("layercontents.plist", plist(value([["public.default", "glyphs"]], 0)))
    contents = {}
    for g in glyphs:
        file = "".join(c + "_" if c.isupper() else c for c in g[0]) + ".glif"
        contents[g[0]] = file
        write(os.path.join("glyphs", file), glif(*g))
    write(os.path.join("glyphs", "contents.plist"), plist(value(contents, 0)))


def main():
    categories = {g[0]: "mark" if g[0] in MARKS else "ligature" if g[0] in LIGATURES else "base"
                  for g in GLYPHS if g[0] != "space"}
    write_ufo("MarkClasses-Categories.ufo", categories, LOCL)
    # Categories that the feature code's GlyphClassDef overrules.
    wrong = dict(categories, eogonek="mark", **{"periodcentered.loclCAT": "mark"})
    write_ufo("MarkClasses-GlyphClassDef.ufo", wrong, LOCL + GLYPH_CLASS_DEF)
    # A variable family of two masters with the same categories.
    folder = "MarkClassesVariable"
    shutil.rmtree(os.path.join(HERE, folder), ignore_errors=True)
    write_ufo(os.path.join(folder, "MarkClasses-Regular.ufo"), categories, LOCL)
    write_ufo(os.path.join(folder, "MarkClasses-Bold.ufo"), categories, LOCL, "Bold", [bolder(g) for g in GLYPHS])
    with open(os.path.join(HERE, folder, "MarkClasses.designspace"), "w", encoding="utf-8", newline="\n") as f:
        f.write(DESIGNSPACE)


if __name__ == "__main__":
    main()
