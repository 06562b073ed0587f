#!/usr/bin/env python3
"""Writes the fixtures of build_values/ beside this script: small UFO 3 fonts
whose stated values a build must carry into its tables.
- KernAppend.ufo: a kern feature of its own in features.fea and the kern
  writer's "append" mode in its lib, beside kerning.plist;
- KernMarker.ufo: the same kerning with the "# Automatic Code" marker in the
  kern block, no writer settings;
- KernSkip.ufo: a kern block with neither: the pairs are left out;
- Mono.ufo: a monospaced font stating postscriptIsFixedPitch, head flags and
  the lowest recommended size, with a .null glyph and the printable ASCII,
  per mille and n-ary summation characters;
- Hints.ufo: stated stems, blue zones off the metrics, blue fuzz, scale,
  shift and force bold, and five stylistic sets with their names;
- family/: a designspace at the top, its source in sources/ including
  ../features/shared.fea, and Outside.ufo including a file beyond the family.
Only the standard library is used: python3 make_build_values_ufos.py"""
import os
import shutil
from make_marks_kerning_ufo import glif, plist, rect, value

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "build_values")


def file_name(glyph):
    stem = "".join(c + "_" if c.isupper() else c for c in glyph)
    return ("_" + stem[1:] if stem.startswith(".") else stem) + ".glif"


def write_ufo(path, info, glyphs, features=None, groups=None, kerning=None, lib=None):
    shutil.rmtree(path, ignore_errors=True)

    def write(rel, text):
        full = os.path.join(path, rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)

    write("metainfo.plist", plist(value({"creator": "org.quillora.tests", "formatVersion": 3}, 0)))
    base = {"unitsPerEm": 1000, "ascender": 750, "descender": -250, "xHeight": 500, "capHeight": 700,
            "versionMajor": 1, "versionMinor": 0, "openTypeOS2VendorID": "QLLR"}
    base.update(info)
    write("fontinfo.plist", plist(value(base, 0)))
    full_lib = {"public.glyphOrder": [g[0] for g in glyphs]}
    full_lib.update(lib or {})
    write("lib.plist", plist(value(full_lib, 0)))
    if groups:
        write("groups.plist", plist(value(groups, 0)))
    if kerning:
        write("kerning.plist", plist(value(kerning, 0)))
    if features is not None:
        write("features.fea", features)
    write("layercontents.plist", plist(value([["public.default", "glyphs"]], 0)))
    contents = {}
    for g in glyphs:
        contents[g[0]] = file_name(g[0])
        write(os.path.join("glyphs", contents[g[0]]), glif(*g, [], []))
    write(os.path.join("glyphs", "contents.plist"), plist(value(contents, 0)))


LETTERS = [
    (".notdef", None, 500, rect(50, 0, 450, 700)),
    ("space", 0x20, 250, []),
    ("A", 0x41, 600, [[(20, 0, "line"), (300, 700, "line"), (580, 0, "line")]]),
    ("T", 0x54, 560, rect(230, 0, 330, 700)),
    ("V", 0x56, 600, [[(20, 700, "line"), (300, 0, "line"), (580, 700, "line")]]),
    ("W", 0x57, 800, [[(20, 700, "line"), (400, 0, "line"), (780, 700, "line")]]),
    ("Y", 0x59, 580, rect(240, 0, 340, 700)),
    ("a", 0x61, 500, rect(60, 0, 440, 500)),
    ("o", 0x6F, 520, rect(40, 0, 480, 500)),
    ("period", 0x2E, 250, rect(80, 0, 170, 90)),
    ("comma", 0x2C, 250, rect(80, -120, 170, 90)),
]
GROUPS = {"public.kern1.diagonal": ["V", "W"], "public.kern2.diagonal": ["V", "W"],
          "public.kern2.round": ["o", "a"]}
KERNING = {"A": {"public.kern2.diagonal": -80, "T": -40},
           "public.kern1.diagonal": {"A": -70, "public.kern2.round": -50, "period": -90},
           "T": {"public.kern2.round": -60, "comma": -70},
           "Y": {"o": -55}}
# The hand block kerns pairs the plist does not, and one it does (T o), whose
# values then add up as two lookups apply.
HAND_RULES = "  pos T period -50;\n  pos Y A -45;\n  pos T o -10;\n"
WRITER = {"com.github.googlei18n.ufo2ft.featureWriters": [
    {"class": "KernFeatureWriter", "options": {"mode": "append"}}]}
LATIN = "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n\n"


def main():
    shutil.rmtree(HERE, ignore_errors=True)
    os.makedirs(HERE)
    kern_info = {"familyName": "Kern Beside"}
    write_ufo(os.path.join(HERE, "KernAppend.ufo"), dict(kern_info, styleName="Append"), LETTERS,
              LATIN + "feature kern {\n" + HAND_RULES + "} kern;\n", GROUPS, KERNING, WRITER)
    write_ufo(os.path.join(HERE, "KernMarker.ufo"), dict(kern_info, styleName="Marker"), LETTERS,
              LATIN + "feature kern {\n" + HAND_RULES + "  # Automatic Code\n} kern;\n", GROUPS, KERNING)
    write_ufo(os.path.join(HERE, "KernSkip.ufo"), dict(kern_info, styleName="Skip"), LETTERS,
              LATIN + "feature kern {\n" + HAND_RULES + "} kern;\n", GROUPS, KERNING)

    mono = [(".notdef", None, 600, rect(50, 0, 550, 700)), (".null", None, 0, [])]
    for cp in range(0x20, 0x7F):
        mono.append(("uni%04X" % cp if cp != 0x20 else "space", cp, 600,
                     [] if cp == 0x20 else rect(100, 0, 500, 100 + (cp % 7) * 80)))
    mono += [("perthousand", 0x2030, 600, rect(60, 0, 540, 700)), ("summation", 0x2211, 600, rect(80, -100, 520, 700))]
    write_ufo(os.path.join(HERE, "Mono.ufo"),
              {"familyName": "Fixed Pitch", "styleName": "Regular", "postscriptIsFixedPitch": True,
               "openTypeHeadFlags": [0, 1, 3], "openTypeHeadLowestRecPPEM": 9}, mono)

    stylistic = "".join(
        "feature ss0%d {\n  featureNames {\n    name \"%s\";\n    name 1 0 0 \"%s\";\n  };\n  sub %s by %s;\n} ss0%d;\n\n"
        % (i, label, label, src, dst, i)
        for i, (label, src, dst) in enumerate([("Open forms", "a", "a.ss01"), ("Round o", "o", "o.ss02"),
                                               ("Straight T", "T", "T.ss03"), ("Flat A", "A", "A.ss04"),
                                               ("Wide V", "V", "V.ss05")], 1))
    hinted = LETTERS + [("a.ss01", None, 500, rect(70, 0, 430, 500)), ("o.ss02", None, 520, rect(50, 0, 470, 500)),
                        ("T.ss03", None, 560, rect(220, 0, 340, 700)), ("A.ss04", None, 600, rect(20, 0, 580, 700)),
                        ("V.ss05", None, 600, rect(20, 0, 580, 700))]
    write_ufo(os.path.join(HERE, "Hints.ufo"),
              {"familyName": "Stated Hints", "styleName": "Bold", "openTypeOS2WeightClass": 700,
               "postscriptBlueValues": [-12, 0, 486, 498, 690, 702, 712, 724],
               "postscriptOtherBlues": [-262, -250, -180, -170],
               "postscriptFamilyBlues": [-10, 0, 480, 496],
               "postscriptFamilyOtherBlues": [-250, -240],
               "postscriptStemSnapH": [78, 84, 90], "postscriptStemSnapV": [96, 100, 112],
               "postscriptBlueFuzz": 0, "postscriptBlueScale": 0.0625, "postscriptBlueShift": 9,
               "postscriptForceBold": True},
              hinted, LATIN + stylistic)

    family = os.path.join(HERE, "family")
    os.makedirs(os.path.join(family, "features"))
    with open(os.path.join(family, "features", "shared.fea"), "w", newline="\n") as f:
        f.write("feature liga {\n  sub T o by T;\n} liga;\n")
    with open(os.path.join(HERE, "beyond.fea"), "w", newline="\n") as f:
        f.write("feature liga {\n  sub o o by o;\n} liga;\n")
    write_ufo(os.path.join(family, "sources", "Sibling.ufo"), {"familyName": "Sibling Features", "styleName": "Regular"},
              LETTERS, LATIN + "include (../features/shared.fea);\n")
    write_ufo(os.path.join(family, "sources", "Outside.ufo"), {"familyName": "Outside Features", "styleName": "Regular"},
              LETTERS, LATIN + "include(../../beyond.fea);\n")
    for name in ("Sibling", "Outside"):
        with open(os.path.join(family, name + ".designspace"), "w", newline="\n") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<designspace format="4.1">\n  <axes>\n'
                    '    <axis tag="wght" name="Weight" minimum="400" maximum="400" default="400"/>\n  </axes>\n'
                    '  <sources>\n    <source filename="sources/%s.ufo" name="%s">\n'
                    '      <location><dimension name="Weight" xvalue="400"/></location>\n'
                    '    </source>\n  </sources>\n</designspace>\n' % (name, name))


if __name__ == "__main__":
    main()
