// The line-drawing bytes (CP437 176 to 223: shades, single and double box
// lines, blocks) drawn as rectangles of whole device pixels that reach the
// cell's edges, so that lines join from cell to cell and from row to row
// without a seam at any pixel ratio and whatever the row's height. A
// font's glyphs for them end a little inside or beyond the cell, drawn
// where the device's pixels fall.
"use strict";

window.dozovuLines = (function () {
  // Each box glyph as strokes: "h BAND FROM TO" across, "v BAND FROM TO"
  // down. Bands: s (single), a and b (the two of a double) across; S, A, B
  // down. FROM and TO are the cell's edges (0, E) or a stroke's near or far
  // side along the other axis (S, S+ across; s, s+ down; and so on).
  const BOXES = {
    179: "v S 0 E",                                       // │
    180: "v S 0 E, h s 0 S+",                             // ┤
    181: "v S 0 E, h a 0 S, h b 0 S",                     // ╡
    182: "v A 0 E, v B 0 E, h s 0 A",                     // ╢
    183: "h s 0 B+, v A s E, v B s E",                    // ╖
    184: "h a 0 S+, h b 0 S+, v S a E",                   // ╕
    185: "v B 0 E, h a 0 A+, v A 0 a+, h b 0 A+, v A b E",  // ╣
    186: "v A 0 E, v B 0 E",                              // ║
    187: "h a 0 B+, v B a E, h b 0 A+, v A b E",           // ╗
    188: "h b 0 B+, v B 0 b+, h a 0 A+, v A 0 a+",         // ╝
    189: "h s 0 B+, v A 0 s+, v B 0 s+",                  // ╜
    190: "h a 0 S+, h b 0 S+, v S 0 b+",                  // ╛
    191: "h s 0 S+, v S s E",                             // ┐
    192: "h s S E, v S 0 s+",                             // └
    193: "h s 0 E, v S 0 s+",                             // ┴
    194: "h s 0 E, v S s E",                              // ┬
    195: "v S 0 E, h s S E",                              // ├
    196: "h s 0 E",                                       // ─
    197: "h s 0 E, v S 0 E",                              // ┼
    198: "v S 0 E, h a S+ E, h b S+ E",                   // ╞
    199: "v A 0 E, v B 0 E, h s B+ E",                    // ╟
    200: "h b A E, v A 0 b+, h a B E, v B 0 a+",          // ╚
    201: "h a A E, v A a E, h b B E, v B b E",            // ╔
    202: "h b 0 E, h a 0 A+, v A 0 a+, h a B E, v B 0 a+",  // ╩
    203: "h a 0 E, h b 0 A+, v A b E, h b B E, v B b E",  // ╦
    204: "v A 0 E, h a B E, v B 0 a+, h b B E, v B b E",  // ╠
    205: "h a 0 E, h b 0 E",                              // ═
    206: "h a 0 A+, v A 0 a+, h a B E, v B 0 a+, h b 0 A+, v A b E, h b B E, v B b E",  // ╬
    207: "h a 0 E, h b 0 E, v S 0 a",                     // ╧
    208: "h s 0 E, v A 0 s, v B 0 s",                     // ╨
    209: "h a 0 E, h b 0 E, v S b+ E",                    // ╤
    210: "h s 0 E, v A s+ E, v B s+ E",                   // ╥
    211: "h s A E, v A 0 s+, v B 0 s+",                   // ╙
    212: "h a S E, h b S E, v S 0 b+",                    // ╘
    213: "h a S E, h b S E, v S a E",                     // ╒
    214: "h s A E, v A s E, v B s E",                     // ╓
    215: "v A 0 E, v B 0 E, h s 0 E",                     // ╫
    216: "h a 0 E, h b 0 E, v S 0 E",                     // ╪
    217: "h s 0 S+, v S 0 s+",                            // ┘
    218: "h s S E, v S s E",                              // ┌
  };
  const strokes = new Map();
  for (const [byte, text] of Object.entries(BOXES)) {
    strokes.set(Number(byte), text.split(", ").map((s) => s.split(" ")));
  }
  const SHADES = { 176: 0.25, 177: 0.5, 178: 0.75 };  // ░ ▒ ▓

  const isLine = (byte) => byte >= 176 && byte <= 223;

  // Where a band's strokes lie along an axis from `start`, `size` long,
  // strokes `t` thick: the single one centred, the double ones centred with
  // a stroke's gap between them.
  function bands(start, size, t) {
    const single = start + Math.floor((size - t) / 2);
    const first = start + Math.floor((size - 3 * t) / 2);
    return { 0: start, E: start + size, S: single, "S+": single + t, A: first, "A+": first + t,
      B: first + 2 * t, "B+": first + 3 * t };
  }

  // Draws `byte` in the cell at (x, y), w by h, in the context's fill style
  // over `background` (shades blend the two); strokes are `t` thick. False
  // for a byte that is not a line-drawing one.
  function draw(ctx, byte, x, y, w, h, t) {
    if (!isLine(byte)) return false;
    if (byte in SHADES) {
      const alpha = ctx.globalAlpha;
      ctx.globalAlpha = SHADES[byte];
      ctx.fillRect(x, y, w, h);
      ctx.globalAlpha = alpha;
      return true;
    }
    const halfW = Math.floor(w / 2);
    const halfH = Math.floor(h / 2);
    switch (byte) {
      case 219: ctx.fillRect(x, y, w, h); return true;                  // █
      case 220: ctx.fillRect(x, y + halfH, w, h - halfH); return true;  // ▄
      case 221: ctx.fillRect(x, y, halfW, h); return true;              // ▌
      case 222: ctx.fillRect(x + halfW, y, w - halfW, h); return true;  // ▐
      case 223: ctx.fillRect(x, y, w, halfH); return true;              // ▀
      default: break;
    }
    const across = bands(x, w, t);
    const down = bands(y, h, t);
    for (const [dir, band, from, to] of strokes.get(byte)) {
      if (dir === "h") {
        const top = down[band.toUpperCase()];
        const x0 = across[from];
        ctx.fillRect(x0, top, across[to] - x0, t);
      } else {
        const left = across[band];
        const y0 = down[from.toUpperCase()];
        ctx.fillRect(left, y0, t, down[to.toUpperCase()] - y0);
      }
    }
    return true;
  }

  return Object.freeze({ isLine, draw });
})();
