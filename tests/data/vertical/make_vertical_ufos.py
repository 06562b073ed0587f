# Writes the sources of the vertical-metrics tests: Static.ufo (four glyphs,
# vhea values, one glyph with its own vertical origin) and two masters,
# Light.ufo and Bold.ufo, whose advance heights and vhea ascender vary.
import ufoLib2


def glyphs(font, height, width, origin=None):
    for name, code, h in [(".notdef", None, height), ("a", 0x61, height), ("space", 0x20, height), ("b", 0x62, height + 50)]:
        g = font.newGlyph(name)
        g.width = 500
        g.height = h
        if code:
            g.unicodes = [code]
        if name != "space":
            p = g.getPen()
            p.moveTo((100, 100)); p.lineTo((100 + width, 100)); p.lineTo((100 + width, 600)); p.lineTo((100, 600)); p.closePath()
        if origin and name == "b":
            g.lib["public.verticalOrigin"] = origin


def font(style, ascent, line_gap=0):
    f = ufoLib2.Font()
    f.info.familyName = "T"; f.info.styleName = style; f.info.unitsPerEm = 1000
    f.info.ascender = 800; f.info.descender = -200
    f.info.openTypeVheaVertTypoAscender = ascent
    f.info.openTypeVheaVertTypoDescender = -500
    f.info.openTypeVheaVertTypoLineGap = line_gap
    return f


static = font("Regular", 500, 100)
static.info.openTypeOS2TypoAscender = 750
static.info.openTypeVheaCaretOffset = 3
glyphs(static, 900, 300, origin=880)
static.save("Static.ufo", overwrite=True)
for style, height, ascent, width in [("Light", 900, 500, 100), ("Bold", 1000, 520, 300)]:
    f = font(style, ascent)
    glyphs(f, height, width)
    f.save(style + ".ufo", overwrite=True)
