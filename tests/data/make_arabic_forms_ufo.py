#!/usr/bin/env python3
"""Writes ArabicForms.ufo beside this script: a small UFO 3 font of five
Arabic letters (beh, meem, noon, lam, alef) drawn as plain rectangles, each
form a different shape. Only the isolated forms carry a code point; the
initial, medial and final forms come from init/medi/fina feature code, and
lam + alef join into one ligature glyph by rlig. Only the standard library
is used, so the fixture can be made again anywhere:
python3 make_arabic_forms_ufo.py"""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
UFO = os.path.join(HERE, "ArabicForms.ufo")

# letter: (code point, forms it has besides the isolated one)
LETTERS = [
    ("beh", 0x0628, ["init", "medi", "fina"]),
    ("meem", 0x0645, ["init", "medi", "fina"]),
    ("noon", 0x0646, ["init", "medi", "fina"]),
    ("lam", 0x0644, ["init", "medi", "fina"]),
    ("alef", 0x0627, ["fina"]),
]
# Each form its own height, so that the joined forms show on screen.
HEIGHTS = {"isol": 500, "init": 300, "medi": 150, "fina": 400}


def rect(x0, y0, x1, y1):
    points = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    return "\n".join(f'      <point x="{x}" y="{y}" type="line"/>' for x, y in points)


def glif(name, unicode, width, x0, x1, height, base=0):
    uni = f'  <unicode hex="{unicode:04X}"/>\n' if unicode is not None else ""
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<glyph name="{name}" format="2">\n'
            f'  <advance width="{width}"/>\n{uni}  <outline>\n    <contour>\n'
            f'{rect(x0, base, x1, base + height)}\n    </contour>\n  </outline>\n</glyph>\n')


def plist(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            f'<plist version="1.0">\n{body}</plist>\n')


def main():
    shutil.rmtree(UFO, ignore_errors=True)
    os.makedirs(os.path.join(UFO, "glyphs"))
    glyphs = [(".notdef", None, 500, 50, 450, 600)]
    for letter, cp, forms in LETTERS:
        name = letter
        glyphs.append((name, cp, 500, 50, 450, HEIGHTS["isol"]))
        for form in forms:
            # Joining forms reach the side they join on: init and medi the
            # left edge, medi and fina the right edge.
            x0 = 0 if form in ("init", "medi") else 50
            x1 = 500 if form in ("medi", "fina") else 450
            glyphs.append((f"{name}.{form}", None, 500, x0, x1, HEIGHTS[form]))
    glyphs.append(("lam_alef", None, 700, 50, 650, 650))
    contents = ""
    for name, cp, width, x0, x1, height in glyphs:
        file = name.replace(".notdef", "_notdef") + ".glif"
        with open(os.path.join(UFO, "glyphs", file), "w", encoding="utf-8") as f:
            f.write(glif(name, cp, width, x0, x1, height))
        contents += f"  <key>{name}</key>\n  <string>{file}</string>\n"
    with open(os.path.join(UFO, "glyphs", "contents.plist"), "w", encoding="utf-8") as f:
        f.write(plist(f"<dict>\n{contents}</dict>\n"))
    with open(os.path.join(UFO, "metainfo.plist"), "w", encoding="utf-8") as f:
        f.write(plist("<dict>\n  <key>creator</key>\n  <string>org.quillora.tests</string>\n"
                      "  <key>formatVersion</key>\n  <integer>3</integer>\n</dict>\n"))
    with open(os.path.join(UFO, "layercontents.plist"), "w", encoding="utf-8") as f:
        f.write(plist("<array>\n  <array>\n    <string>public.default</string>\n    <string>glyphs</string>\n"
                      "  </array>\n</array>\n"))
    info = {"familyName": "Arabic Forms", "styleName": "Regular"}
    numbers = {"unitsPerEm": 1000, "ascender": 800, "descender": -200, "xHeight": 500, "capHeight": 700}
    body = "".join(f"  <key>{k}</key>\n  <string>{v}</string>\n" for k, v in info.items())
    body += "".join(f"  <key>{k}</key>\n  <integer>{v}</integer>\n" for k, v in numbers.items())
    with open(os.path.join(UFO, "fontinfo.plist"), "w", encoding="utf-8") as f:
        f.write(plist(f"<dict>\n{body}</dict>\n"))
    fea = "languagesystem DFLT dflt;\nlanguagesystem arab dflt;\n\n"
    for form in ("init", "medi", "fina"):
        names = [l for l, _, forms in LETTERS if form in forms]
        fea += (f"feature {form} {{\n  sub [{' '.join(names)}] by "
                f"[{' '.join(n + '.' + form for n in names)}];\n}} {form};\n\n")
    fea += "feature rlig {\n  sub lam.init alef.fina by lam_alef;\n} rlig;\n"
    with open(os.path.join(UFO, "features.fea"), "w", encoding="utf-8") as f:
        f.write(fea)


if __name__ == "__main__":
    main()
