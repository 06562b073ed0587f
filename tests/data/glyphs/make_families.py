# Writes the small Glyphs families of the build comparison tests:
#   NoAxisLocation.glyphs  three masters on a weight axis whose user values come
#                          only from the instances' weight classes;
#   StackedMarks.glyphs    two masters placed by Axis Location, composites of a
#                          base and marks (Vietnamese, Polish, stacked accents);
#   MarkAnchorBase.glyphs  one master, base glyphs carrying "_" anchors
#                          (eogonek, periodcentered.loclCAT) beside real marks;
#   CornerMasters.glyphs   weight and width axes, a master at the far corner
#                          beside one half-way along the weight axis, and a
#                          nonspacing mark drawn with a width;
#   HandKern.glyphs        two masters with kerning and a kern feature written
#                          by hand (HandKernAsGlyphs2.glyphs: the same in the format
#                          of Glyphs 2, written by glyphsLib);
#   SecondFamily.glyphs    instances of a second family (their familyName
#                          parameter) beside the first family's, and a
#                          stylistic set with labels in two languages.
# Run: python3 make_families.py  (writes next to itself)
import os

here = os.path.dirname(os.path.abspath(__file__))


def rect(x0, y0, x1, y1):
    return "{\nclosed = 1;\nnodes = (\n(%d,%d,l),\n(%d,%d,l),\n(%d,%d,l),\n(%d,%d,l)\n);\n}" % (
        x0, y0, x1, y0, x1, y1, x0, y1)


def comp(ref, x=0, y=0):
    pos = "pos = (%d,%d);\n" % (x, y) if (x or y) else ""
    return "{\n%sref = %s;\n}" % (pos, ref)


def anchors(items):
    if not items:
        return ""
    return "anchors = (\n" + ",\n".join("{\nname = %s;\npos = (%d,%d);\n}" % (n, x, y) for n, x, y in items) + "\n);\n"


def layer(master, width, shapes, anc=()):
    s = "{\n" + anchors(anc) + "layerId = %s;\n" % master
    if shapes:
        s += "shapes = (\n" + ",\n".join(shapes) + "\n);\n"
    return s + "width = %d;\n}" % width


def glyph(name, unicode, layers, extra=""):
    u = "unicode = %d;\n" % unicode if unicode is not None else ""
    return "{\nglyphname = %s;\n%slayers = (\n%s\n);\n%s}" % (name, extra, ",\n".join(layers), u)


def family(path, family_name, masters, instances, glyph_fn, features, kerning, axes=True, extra_params=""):
    out = ["{", '.appVersion = "3219";', ".formatVersion = 3;"]
    if axes is True:
        axes = [("Weight", "wght")]
    if axes:
        out += ["axes = ("]
        out.append(",\n".join("{\nname = %s;\ntag = %s;\n}" % a for a in axes))
        out += [");"]
    if extra_params:
        out.append(extra_params)
    out.append("familyName = \"%s\";" % family_name)
    if features:
        out += ["features = ("]
        out.append(",\n".join("{\ncode = \"%s\";\n%stag = %s;\n}" % (f[1], f[2] if len(f) > 2 else "", f[0])
                               for f in features))
        out += [");"]
    out.append("fontMaster = (")
    ms = []
    for mid, name, w, params in masters:
        m = "{\n"
        if axes:
            m += "axesValues = (\n%s\n);\n" % ",\n".join("%d" % v for v in (w if isinstance(w, tuple) else (w,)))
        if params:
            m += params
        m += "id = %s;\nmetricValues = (\n{\npos = 700;\n},\n{\npos = 700;\n},\n{\npos = 500;\n},\n{\n},\n{\npos = -200;\n}\n);\nname = %s;\n}" % (mid, name)
        ms.append(m)
    out.append(",\n".join(ms))
    out.append(");")
    out.append("glyphs = (")
    out.append(",\n".join(glyph_fn(m) for m in [None]))
    out.append(");")
    if instances:
        out.append("instances = (")
        out.append(",\n".join(instances))
        out.append(");")
    if kerning:
        out.append("kerningLTR = {")
        for mid, pairs in kerning.items():
            out.append("%s = {" % mid)
            firsts = {}
            for a, b, v in pairs:
                firsts.setdefault(a, []).append((b, v))
            for a, seconds in firsts.items():
                out.append("%s = {\n%s\n};" % (a, "\n".join("%s = %d;" % sv for sv in seconds)))
            out.append("};")
        out.append("};")
    out += ["metrics = (", "{", "type = ascender;", "},", "{", 'type = "cap height";', "},", "{",
            'type = "x-height";', "},", "{", "type = baseline;", "},", "{", "type = descender;", "}", ");",
            "unitsPerEm = 1000;", "versionMajor = 1;", "versionMinor = 0;", "}"]
    with open(os.path.join(here, path), "w") as f:
        f.write("\n".join(out) + "\n")


def glyphs_for(masters, drawings):
    """drawings: name -> (unicode, fn(stem) -> (width, shapes, anchors))"""
    def build(_):
        items = []
        for name, (u, fn) in drawings.items():
            items.append(glyph(name, u, [layer(mid, *fn(stem)) for mid, stem in masters]))
        return ",\n".join(items)
    return build


# Latin letters drawn as bars whose stems follow the weight.
def letters():
    return {
        "space": (32, lambda s: (250, [], ())),
        "A": (65, lambda s: (600, [rect(20, 0, 20 + s, 700), rect(580 - s, 0, 580, 700), rect(20, 300, 580, 300 + s // 2)],
                             (("top", 300, 700), ("bottom", 300, 0), ("ogonek", 560, 0)))),
        "L": (76, lambda s: (520, [rect(60, 0, 60 + s, 700), rect(60, 0, 500, s)], (("top", 200, 700),))),
        "V": (86, lambda s: (600, [rect(20, 200, 20 + s, 700), rect(580 - s, 200, 580, 700), rect(200, 0, 400, 200)],
                             (("top", 300, 700),))),
        "a": (97, lambda s: (500, [rect(40, 0, 460, s), rect(460 - s, 0, 460, 500)],
                             (("top", 250, 500), ("bottom", 250, 0), ("ogonek", 440, 0)))),
        "e": (101, lambda s: (500, [rect(40, 0, 40 + s, 500), rect(40, 250, 460, 250 + s // 2)],
                              (("top", 250, 500), ("bottom", 250, 0), ("ogonek", 300, 0)))),
        "f": (102, lambda s: (300, [rect(40, 0, 40 + s, 720), rect(0, 440, 300, 480)], (("top", 150, 720),))),
        "i": (105, lambda s: (240, [rect(60, 0, 60 + s, 500), rect(60, 600, 60 + s, 700)], (("bottom", 100, 0),))),
        "o": (111, lambda s: (540, [rect(40, 0, 500, s), rect(40, 500 - s, 500, 500), rect(40, 0, 40 + s, 500),
                                    rect(500 - s, 0, 500, 500)], (("top", 270, 500), ("bottom", 270, 0)))),
        "f_i": (None, lambda s: (520, [rect(40, 0, 40 + s, 720), rect(0, 440, 300, 480), rect(320, 0, 320 + s, 500)],
                                 (("top_1", 150, 720), ("top_2", 380, 500)))),
        "zero": (48, lambda s: (520, [rect(40, 0, 480, s), rect(40, 700 - s, 480, 700)], ())),
        "one": (49, lambda s: (520, [rect(220, 0, 220 + s, 700)], ())),
        "period": (46, lambda s: (240, [rect(60, 0, 60 + s, s)], ())),
    }


def marks():
    return {
        "gravecomb": (0x300, lambda s: (0, [rect(-80, 560, -80 + s // 2, 680)], (("_top", 0, 500), ("top", 0, 700)))),
        "acutecomb": (0x301, lambda s: (0, [rect(40, 560, 40 + s // 2, 680)], (("_top", 0, 500), ("top", 0, 700)))),
        "circumflexcomb": (0x302, lambda s: (0, [rect(-100, 560, 100, 560 + s // 2)], (("_top", 0, 500), ("top", 0, 720)))),
        "dotbelowcomb": (0x323, lambda s: (0, [rect(-30, -160, 30, -100)], (("_bottom", 0, 0), ("bottom", 0, -180)))),
        "ogonekcomb": (0x328, lambda s: (0, [rect(-60, -180, 0, 0)], (("_ogonek", 0, 0),))),
    }


# 1. No Axis Location: three masters at design 40, 80 and 160; the instances
# give weight classes 300, 400 (the default, left out) and 700.
m1 = [("M1", "Light", 40, ""), ("M2", "Regular", 80, ""), ("M3", "Bold", 160, "")]
spec1 = letters()
family("NoAxisLocation.glyphs", "No Axis Location", m1, [
    "{\naxesValues = (\n40\n);\nname = Light;\nweightClass = 300;\n}",
    "{\naxesValues = (\n80\n);\nname = Regular;\n}",
    "{\naxesValues = (\n120\n);\nname = SemiBold;\nweightClass = 600;\n}",
    "{\naxesValues = (\n160\n);\nname = Bold;\nweightClass = 700;\n}",
], glyphs_for([(m, w) for m, _, w, _ in m1], spec1), [("liga", "sub f i by f_i;")],
    {"M1": [("A", "V", -60), ("L", "V", -40)], "M2": [("A", "V", -80)], "M3": [("A", "V", -100), ("L", "V", -70)]})

# 2. Composites of a base and marks; masters placed by Axis Location.
m2 = [("S1", "Regular", 60, "customParameters = (\n{\nname = \"Axis Location\";\nvalue = (\n{\nAxis = Weight;\nLocation = 400;\n}\n);\n}\n);\n"),
      ("S2", "Bold", 140, "customParameters = (\n{\nname = \"Axis Location\";\nvalue = (\n{\nAxis = Weight;\nLocation = 700;\n}\n);\n}\n);\n")]
spec2 = dict(letters())
spec2.update(marks())
spec2.update({
    "adotbelow": (0x1EA1, lambda s: (500, [comp("a"), comp("dotbelowcomb", 250, 0)], ())),
    "acircumflex": (0xE2, lambda s: (500, [comp("a"), comp("circumflexcomb", 250, 0)], ())),
    "acircumflexdotbelow": (0x1EAD, lambda s: (500, [comp("a"), comp("dotbelowcomb", 250, 0), comp("circumflexcomb", 250, 0)], ())),
    "aogonek": (0x105, lambda s: (500, [comp("a"), comp("ogonekcomb", 440, 0)], ())),
    "eogonek": (0x119, lambda s: (500, [comp("e"), comp("ogonekcomb", 300, 0)], ())),
    "Aogonek": (0x104, lambda s: (600, [comp("A"), comp("ogonekcomb", 560, 0)], ())),
    "agrave": (0xE0, lambda s: (500, [comp("a"), comp("gravecomb", 250, 0)], ())),
    "odotbelow": (0x1ECD, lambda s: (540, [comp("o"), comp("dotbelowcomb", 270, 0)], ())),
})
family("StackedMarks.glyphs", "Stacked Marks", m2, [
    "{\naxesValues = (\n60\n);\nname = Regular;\n}",
    "{\naxesValues = (\n140\n);\nname = Bold;\nweightClass = 700;\n}",
], glyphs_for([(m, w) for m, _, w, _ in m2], spec2), [("liga", "sub f i by f_i;")],
    {"S1": [("A", "V", -70)], "S2": [("A", "V", -90)]})

# 3. One master; eogonek is drawn whole and carries "_ogonek" (a base glyph
# with a mark-side anchor), periodcentered.loclCAT carries "_" anchors too.
m3 = [("B1", "Regular", 80, "")]
spec3 = dict(letters())
spec3.update(marks())
spec3.update({
    "eogonek": (0x119, lambda s: (500, [rect(40, 0, 40 + s, 500), rect(300, -180, 360, 0)],
                                  (("_ogonek", 300, 0), ("top", 250, 500)))),
    "aogonek": (0x105, lambda s: (500, [comp("a"), comp("ogonekcomb", 440, 0)], ())),
    "periodcentered": (0xB7, lambda s: (240, [rect(60, 300, 60 + s, 300 + s)], ())),
    "periodcentered.loclCAT": (None, lambda s: (120, [rect(0, 300, s, 300 + s)], (("_top", 60, 700), ("_bottom", 60, 0)))),
})
family("MarkAnchorBase.glyphs", "Mark Anchor Base", m3, [], glyphs_for([(m, w) for m, _, w, _ in m3], spec3),
       [("locl", "script latn; language CAT; sub periodcentered by periodcentered.loclCAT;"),
        ("liga", "sub f i by f_i;")], {"B1": [("A", "V", -70), ("L", "V", -50)]}, axes=False)

# 4. Two axes; masters at the default, half-way and at the end of the weight
# axis, at the end of the width axis and at the far corner, whose stems grow
# more than the two axes give. Instances lie between the corner and the
# half-way master. The grave is a nonspacing mark drawn with a width.
def axis_location(weight, width):
    return ("customParameters = (\n{\nname = \"Axis Location\";\nvalue = (\n{\nAxis = Weight;\nLocation = %d;\n},"
            "\n{\nAxis = Width;\nLocation = %d;\n}\n);\n}\n);\n" % (weight, width))


m4 = [("C1", "Regular", (80, 100), axis_location(400, 100)), ("C2", "SemiBold", (120, 100), axis_location(600, 100)),
      ("C3", "Bold", (160, 100), axis_location(700, 100)), ("C4", "Wide", (80, 150), axis_location(400, 125)),
      ("C5", "WideBold", (160, 150), axis_location(700, 125))]
corner = {"C1": (80, 0), "C2": (120, 0), "C3": (160, 0), "C4": (80, 100), "C5": (200, 100)}


def corner_glyphs(_):
    def g(name, u, fn):
        return glyph(name, u, [layer(mid, *fn(*corner[mid])) for mid, _, _, _ in m4])
    return ",\n".join([
        g("space", 32, lambda s, x: (250 + x // 2, [], ())),
        g("a", 97, lambda s, x: (500 + x, [rect(40, 0, 460 + x, s), rect(460 + x - s, 0, 460 + x, 500)],
                                 (("top", 250 + x // 2, 500),))),
        g("o", 111, lambda s, x: (540 + x, [rect(40, 0, 500 + x, s), rect(40, 500 - s, 500 + x, 500)],
                                  (("top", 270 + x // 2, 500),))),
        g("A", 65, lambda s, x: (600 + x, [rect(20, 0, 20 + s, 700), rect(580 + x - s, 0, 580 + x, 700)], ())),
        g("V", 86, lambda s, x: (600 + x, [rect(20, 200, 20 + s, 700), rect(580 + x - s, 200, 580 + x, 700)], ())),
        g("gravecomb", 0x300, lambda s, x: (150, [rect(-80, 560, -80 + s // 2, 680)], (("_top", 0, 500), ("top", 0, 700)))),
        g("agrave", 0xE0, lambda s, x: (500 + x, [comp("a"), comp("gravecomb", 250 + x // 2, 0)], ())),
    ])


family("CornerMasters.glyphs", "Corner Masters", m4, [
    "{\naxesValues = (\n100,\n125\n);\nname = Medium;\n}",
    "{\naxesValues = (\n140,\n125\n);\nname = Demi;\n}",
    "{\naxesValues = (\n110,\n150\n);\nname = WideMedium;\n}",
    "{\naxesValues = (\n150,\n110\n);\nname = Heavy;\n}",
], corner_glyphs, [], {m: [("A", "V", v)] for m, v in (("C1", -60), ("C2", -70), ("C3", -80), ("C4", -60), ("C5", -100))},
    axes=[("Weight", "wght"), ("Width", "wdth")])


# 5. A kern feature written by hand beside the kerning of two masters: Glyphs
# keeps the kerning beside it. HandKernAsGlyphs2.glyphs is the same family in the
# format of Glyphs 2, written by glyphsLib from this one.
m5 = [("K1", "Regular", 60, ""), ("K2", "Bold", 140, "")]
family("HandKern.glyphs", "Hand Kern", m5, [
    "{\naxesValues = (\n60\n);\nname = Regular;\n}",
    "{\naxesValues = (\n140\n);\nname = Bold;\nweightClass = 700;\n}",
], glyphs_for([(m, w) for m, _, w, _ in m5], letters()),
    [("liga", "sub f i by f_i;"), ("kern", "pos V period -50;")],
    {"K1": [("A", "V", -70), ("L", "V", -40), ("V", "A", -60)], "K2": [("A", "V", -90), ("V", "A", -80), ("V", "o", -30)]})
try:
    import glyphsLib

    old = glyphsLib.GSFont(os.path.join(here, "HandKern.glyphs"))
    old.format_version = 2
    # Glyphs 2 names a master after its weight.
    old.masters[1].weight = "Bold"
    old.save(os.path.join(here, "HandKernAsGlyphs2.glyphs"))
except ImportError:
    print("glyphsLib is not installed: HandKernAsGlyphs2.glyphs is left as it is")

# 6. Instances of a second family beside the first's, named by the
# instances' familyName parameter; a stylistic set named in two languages.
m6 = [("N1", "Regular", 60, ""), ("N2", "Bold", 140, "")]
spec6 = dict(letters())
spec6["a.ss01"] = (None, lambda s: (500, [rect(40, 0, 460, s), rect(40, 0, 40 + s, 500)], ()))
labels = ("labels = (\n{\nlanguage = dflt;\nvalue = \"Single-storey a\";\n},\n"
          "{\nlanguage = FRA;\nvalue = \"a \u00e0 une panse\";\n}\n);\n")
second = "customParameters = (\n{\nname = familyName;\nvalue = \"Second Family Negative\";\n}\n);\n"
family("SecondFamily.glyphs", "Second Family", m6, [
    "{\naxesValues = (\n60\n);\nname = Regular;\n}",
    "{\naxesValues = (\n140\n);\nisBold = 1;\nname = Bold;\nweightClass = 700;\n}",
    "{\naxesValues = (\n60\n);\n%sname = Regular;\n}" % second,
    "{\naxesValues = (\n140\n);\n%sisBold = 1;\nname = Bold;\nweightClass = 700;\n}" % second,
    "{\naxesValues = (\n100\n);\n%sname = SemiBold;\nweightClass = 600;\n}" % second,
], glyphs_for([(m, w) for m, _, w, _ in m6], spec6), [("liga", "sub f i by f_i;"), ("ss01", "sub a by a.ss01;", labels)],
    {"N1": [("A", "V", -70)], "N2": [("A", "V", -90)]})
