#!/usr/bin/env python3
"""Writes the static site: index.html, the style, boot.js (it asks for the
wasm before the rest arrives), the page's scripts in one
file (site.js: the sources in order, with the numbers the page shares with
the program, from the program's own table), the font subset (the glyphs
the screen can show) in fonts/ and as a script that hands its bytes to the
FontFace API (font.js), the module's loader, its wasm as a file (fetched
and compiled as it arrives over http(s)) and as a script that hands its
bytes to the loader (wasm.js, for the page opened from disk, where nothing
may be fetched), and a default site.json. The page works opened from disk
and under a policy of default-src 'self'; script-src 'self'
'wasm-unsafe-eval'. One file for the page's sources saves a visit a round
trip each; it goes out without their comments and blanks (rjsmin), which
halves what a visit transfers of it and what the browser parses before the
first screen."""
import argparse
import base64
import json
import os
import shutil

import rjsmin
from fontTools import subset

PAGE_FILES = ("index.html", "style.css")
# The page's scripts, in the order they run (page.js first: it asks for the
# wasm at once); contract.js is written here.
PAGE_SCRIPTS = ("page.js", "contract.js", "events.js", "lines.js", "grid.js", "fit.js", "input.js", "tap.js",
                "a11y.js", "record_site.js", "record_keep.js", "record_send.js", "record_result.js", "record.js")
# What the page must find in the contract, each a number, an object of
# numbers or a list of numbers.
CONTRACT_KEYS = ("EXTENDED", "TYPED", "KEYS", "SCAN", "EVENTS", "KEPT", "QUEUE_LIMIT")


def main():
    ap = argparse.ArgumentParser()
    for name in ("source", "font", "licence", "glyphs", "contract", "icon", "module", "wasm", "out"):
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

    # A browser refuses font files over file://, and FontFace from bytes
    # needs no font-src: the font travels in a script.
    with open(font_out, "rb") as f:
        font_data = base64.b64encode(f.read()).decode("ascii")
    write(args.out, "font.js",
          "// DejaVu Sans Mono's CP437 glyphs (licence: fonts/LICENSE-DejaVu.txt), given to the\n"
          "// page through the FontFace API.\n"
          '"use strict";\n'
          "(function () {\n"
          '  const data = "' + font_data + '";\n'
          "  if (typeof FontFace === \"undefined\" || !document.fonts) return;\n"
          "  let bytes;\n"
          "  if (typeof Uint8Array.fromBase64 === \"function\") {\n"
          "    bytes = Uint8Array.fromBase64(data);\n"
          "  } else {\n"
          "    const text = atob(data);\n"
          "    bytes = new Uint8Array(text.length);\n"
          "    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);\n"
          "  }\n"
          '  const face = new FontFace("DozovuMono", bytes);\n'
          "  document.fonts.add(face);\n"
          "  face.load().catch(() => {});\n"
          "})();\n")

    with open(args.wasm, "rb") as f:
        wasm_data = base64.b64encode(f.read()).decode("ascii")
    write(args.out, "wasm.js",
          "// The program's WebAssembly, for dozovu.js (see page.js).\n"
          'window.dozovuWasm = "' + wasm_data + '";\n')

    with open(args.contract, encoding="ascii") as f:
        contract = json.load(f)
    if sorted(contract) != sorted(CONTRACT_KEYS):
        raise SystemExit("make_site: the contract has %s, not %s" % (sorted(contract), sorted(CONTRACT_KEYS)))
    contract_js = (
        "// The numbers the page shares with the program, written by make_site.py from\n"
        "// web/page_events.h, src/console/key.h and the input gate's queue bound: the\n"
        "// keys' codes (EXTENDED + a scan code for a key without a character), a\n"
        "// character the screen lacks (TYPED times its code point), the page's\n"
        "// events, those a full queue never drops (KEPT) and the queue's bound.\n"
        '"use strict";\n'
        "window.dozovuContract = " + frozen(contract) + ";\n")

    generated = {"contract.js": contract_js}
    sections = []
    for name in PAGE_SCRIPTS:
        if name in generated:
            text = generated[name]
        else:
            with open(os.path.join(args.source, name), encoding="utf-8") as f:
                text = f.read()
        sections.append("// ---- " + name + "\n" + text)
    write(args.out, "site.js", rjsmin.jsmin("\n".join(sections)) + "\n")
    # The wasm's request, in a file of its own that runs before site.js.
    with open(os.path.join(args.source, "boot.js"), encoding="utf-8") as f:
        write(args.out, "boot.js", rjsmin.jsmin(f.read()) + "\n")
    # What an earlier build left as files of their own.
    for name in PAGE_SCRIPTS:
        stale = os.path.join(args.out, name)
        if os.path.exists(stale):
            os.remove(stale)

    for name in PAGE_FILES:
        shutil.copyfile(os.path.join(args.source, name), os.path.join(args.out, name))
    shutil.copyfile(args.module, os.path.join(args.out, "dozovu.js"))
    shutil.copyfile(args.wasm, os.path.join(args.out, "dozovu.wasm"))
    shutil.copyfile(args.icon, os.path.join(args.out, "favicon.svg"))
    # A site without its own delivery settings offers the record as a
    # download; the file is there so that asking for it fails nowhere.
    write(args.out, "site.json", "{}\n")


def frozen(value):
    """`value` as a JavaScript expression, every object and array frozen."""
    if isinstance(value, dict):
        return "Object.freeze({" + ", ".join("%s: %s" % (k, frozen(v)) for k, v in value.items()) + "})"
    if isinstance(value, list):
        return "Object.freeze([" + ", ".join(frozen(v) for v in value) + "])"
    if isinstance(value, int) and not isinstance(value, bool):
        return str(value)
    raise SystemExit("make_site: the contract holds %r, not a number" % (value,))


def write(out, name, text):
    with open(os.path.join(out, name), "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
