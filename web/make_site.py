#!/usr/bin/env python3
"""Writes the static site: index.html with the page's style, the font subset
(the glyphs the screen can show) inlined so that the page also works opened
from disk, page.js and record.js beside it, and the font with its licence."""
import argparse
import base64
import os
import shutil

from fontTools import subset


def main():
    ap = argparse.ArgumentParser()
    for name in ("template", "page", "record", "font", "licence", "glyphs", "out"):
        ap.add_argument("--" + name, required=True)
    args = ap.parse_args()

    with open(args.glyphs, encoding="ascii") as f:
        codes = sorted({int(line, 16) for line in f if line.strip()})
    if len(codes) < 200:
        raise SystemExit("make_site: the glyph list is too short: %d" % len(codes))

    fonts = os.path.join(args.out, "fonts")
    os.makedirs(fonts, exist_ok=True)
    font_out = os.path.join(fonts, "DejaVuSansMono-cp437.ttf")
    options = subset.Options()
    options.layout_features = []
    options.hinting = False
    options.name_IDs = ["*"]
    options.notdef_outline = True
    font = subset.load_font(args.font, options)
    sub = subset.Subsetter(options)
    sub.populate(unicodes=codes)
    sub.subset(font)
    subset.save_font(font, font_out, options)
    shutil.copyfile(args.licence, os.path.join(fonts, "LICENSE-DejaVu.txt"))

    with open(font_out, "rb") as f:
        font_data = base64.b64encode(f.read()).decode("ascii")
    with open(args.template, encoding="utf-8") as f:
        html = f.read()
    if "@FONT_DATA@" not in html:
        raise SystemExit("make_site: the template has no @FONT_DATA@")
    html = html.replace("@FONT_DATA@", font_data)
    with open(os.path.join(args.out, "index.html"), "w", encoding="utf-8") as f:
        f.write(html)
    shutil.copyfile(args.page, os.path.join(args.out, "page.js"))
    shutil.copyfile(args.record, os.path.join(args.out, "record.js"))


if __name__ == "__main__":
    main()
