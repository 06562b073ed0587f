# Writes two small families with bracket layers (alternate drawings of a glyph
# in part of the weight axis), for the bracket tests:
#   BracketLayers3.glyphs  Glyphs 3: two masters (weight 100 and 900), "a"
#                          with a bracket layer from 500 on in both masters,
#                          "b" below 400 in the Bold master only (the Light
#                          master's own drawing serves there), "c" with two
#                          brackets, from 300 and from 600, and "d" a
#                          composite of "a";
#   BracketLayers2.glyphs  Glyphs 2: the same glyphs, the brackets in the
#                          layer names ("Bold [500]", "Bold ]400]").
# "a" kerns with "c" in both masters.
# The alternates are twice as wide as their glyphs.
# Run: python3 make_bracket_families.py  (writes next to itself)
import os

here = os.path.dirname(os.path.abspath(__file__))
MASTERS = [("m01", "Light", 100, 40), ("m02", "Bold", 900, 120)]
# glyph → [(kind, value, masters)], kind "min" (from the value on) or "max" (below it)
BRACKETS = {"a": [("min", 500, ("m01", "m02"))], "b": [("max", 400, ("m02",))],
            "c": [("min", 300, ("m01", "m02")), ("min", 600, ("m01", "m02"))]}


def rect3(x0, y0, x1, y1):
    return "{\nclosed = 1;\nnodes = (\n(%d,%d,l),\n(%d,%d,l),\n(%d,%d,l),\n(%d,%d,l)\n);\n}" % (
        x0, y0, x1, y0, x1, y1, x0, y1)


def rect2(x0, y0, x1, y1):
    return '{\nclosed = 1;\nnodes = (\n"%d %d LINE",\n"%d %d LINE",\n"%d %d LINE",\n"%d %d LINE"\n);\n}' % (
        x0, y0, x1, y0, x1, y1, x0, y1)


def glyph_layers(name, version):
    layers = []
    stems = {m: s for m, _, _, s in MASTERS}
    names = {m: n for m, n, _, _ in MASTERS}
    counter = 0
    for master, _, _, _ in MASTERS:
        layers.append(layer(version, master, None, None, name, stems[master], 1))
    for kind, value, masters in BRACKETS.get(name, []):
        for master in masters:
            counter += 1
            uid = "BR-%s-%d" % (name, counter)
            layers.append(layer(version, master, uid, (kind, value, names[master]), name, stems[master], 2))
    return layers


def layer(version, master, uid, bracket, name, stem, scale):
    if name == "d":
        shapes = "shapes = (\n{\nref = a;\n}\n);\n" if version == 3 else "components = (\n{\nname = a;\n}\n);\n"
        width = 300
    elif name == "space":
        shapes, width = "", 250
    else:
        shape = (rect3 if version == 3 else rect2)(50, 0, 50 + stem * scale, 700)
        shapes = ("shapes" if version == 3 else "paths") + " = (\n" + shape + "\n);\n"
        width = 300 * scale
    s = "{\n"
    if bracket:
        kind, value, master_name = bracket
        s += "associatedMasterId = %s;\n" % master
        if version == 3:
            s += "attr = {\naxisRules = (\n{\n%s = %d;\n}\n);\n};\n" % (kind, value)
            s += "layerId = \"%s\";\nname = \"%s [%d]\";\n" % (uid, master_name, value)
        else:
            s += "layerId = \"%s\";\nname = \"%s %s%d]\";\n" % (uid, master_name, "[" if kind == "min" else "]", value)
    else:
        s += "layerId = %s;\n" % master
    return s + shapes + "width = %d;\n}" % width


def family(path, version):
    out = ["{"]
    if version == 3:
        out += ['.appVersion = "3219";', ".formatVersion = 3;", "axes = (", "{\nname = Weight;\ntag = wght;\n}", ");"]
    else:
        out += ['.appVersion = "1342";']
    out.append('familyName = "Brackets";')
    out.append("fontMaster = (")
    ms = []
    for mid, name, value, _ in MASTERS:
        if version == 3:
            ms.append("{\naxesValues = (\n%d\n);\nid = %s;\nmetricValues = (\n{\npos = 800;\n},\n{\npos = 700;\n},\n"
                      "{\npos = 500;\n},\n{\n},\n{\npos = -200;\n}\n);\nname = %s;\n}" % (value, mid, name))
        else:
            ms.append("{\nascender = 800;\ncapHeight = 700;\ndescender = -200;\nid = %s;\nweight = %s;\n"
                      "weightValue = %d;\nxHeight = 500;\n}" % (mid, name, value))
    out.append(",\n".join(ms))
    out.append(");")
    gs = []
    for name, code in (("a", 0x61), ("b", 0x62), ("c", 0x63), ("d", 0x64), ("space", 0x20)):
        u = ("unicode = %d;\n" % code) if version == 3 else ("unicode = %04X;\n" % code)
        gs.append("{\nglyphname = %s;\nlayers = (\n%s\n);\n%s}" % (name, ",\n".join(glyph_layers(name, version)), u))
    out.append("glyphs = (\n" + ",\n".join(gs) + "\n);")
    instances = []
    for _, name, value, _ in MASTERS:
        if version == 3:
            instances.append("{\naxesValues = (\n%d\n);\nname = %s;\nweightClass = %d;\n}" % (value, name, value))
        else:
            instances.append("{\ninterpolationWeight = %d;\nname = %s;\nweightClass = %s;\n}" % (
                value, name, "Thin" if value == 100 else "Black"))
    out.append("instances = (\n" + ",\n".join(instances) + "\n);")
    # a kerns with c in both masters: the alternates take their glyph's pairs.
    out.append("%s = {\n%s\n};" % ("kerningLTR" if version == 3 else "kerning", "\n".join(
        "%s = {\na = {\nc = %d;\n};\n};" % (m, k) for m, k in (("m01", -20), ("m02", -40)))))
    if version == 3:
        out += ["metrics = (", "{\ntype = ascender;\n},\n{\ntype = \"cap height\";\n},\n{\ntype = \"x-height\";\n},\n"
                "{\ntype = baseline;\n},\n{\ntype = descender;\n}", ");"]
    out.append("unitsPerEm = 1000;")
    out.append("versionMajor = 1;\nversionMinor = 0;\n}")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


family(os.path.join(here, "BracketLayers3.glyphs"), 3)
family(os.path.join(here, "BracketLayers2.glyphs"), 2)
