#!/usr/bin/env python3
"""The bundled font maps every code point the screen draws CP437 bytes with
(a browser would silently fall back to another font for a missing one), and
font.js carries that same font."""
import base64
import re
import sys

from fontTools.ttLib import TTFont


def main():
    font_path, glyphs_path, script_path = sys.argv[1:4]
    with open(glyphs_path, encoding="ascii") as f:
        codes = [int(line, 16) for line in f if line.strip()]
    if len(codes) != 256:
        sys.exit("expected 256 code points, got %d" % len(codes))
    cmap = TTFont(font_path).getBestCmap()
    missing = [(b, c) for b, c in enumerate(codes) if c not in cmap]
    for b, c in missing:
        print("byte %d: U+%04X is not in the font" % (b, c))
    with open(script_path, encoding="ascii") as f:
        m = re.search(r'const data = "([A-Za-z0-9+/=]+)"', f.read())
    with open(font_path, "rb") as f:
        same = m is not None and base64.b64decode(m.group(1)) == f.read()
    if not same:
        print("font.js does not carry the bundled font")
    if missing or not same:
        sys.exit(1)
    print("all 256 glyphs in the font")


if __name__ == "__main__":
    main()
