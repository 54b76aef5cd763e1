#include "testkit/svg_screen.h"

#include <array>

namespace dozovu::tools {
namespace {

// Code page 437: byte 0 shows as a blank, 1..31 and 127 as the PC's
// graphic glyphs, 32..126 as ASCII.
constexpr std::array<char16_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr std::array<std::string_view, 16> kVga = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// DejaVu Sans Mono (and Menlo, of the same metrics) at this size advances
// exactly one 10-pixel cell per glyph, which keeps the grid in renderers that
// take only the first of the glyph positions given. Its box pieces are then
// a little short of the 20-pixel row, so the text is stretched by 26/25 in
// height to make vertical frame lines join from row to row.
constexpr std::string_view kFontSize = "16.61";
constexpr int kStretchNum = 26;
constexpr int kStretchDen = 25;
constexpr int kBaseline = 16;  // in the cell, before the stretch
// The VGA cursor: the two bottom scan lines of sixteen.
constexpr int kCursorTop = 17;
constexpr int kCursorHeight = 3;

// Cells that draw no ink, so a text run may pass over them.
bool isBlank(std::uint8_t ch) { return ch == 0 || ch == ' ' || ch == 0xFF; }

std::string num(int v) { return std::to_string(v); }

// A count of hundredths as a decimal, "1538" -> "15.38"; exact, unlike
// printing a double.
std::string hundredths(int v) {
  const int frac = v % 100;
  return num(v / 100) + "." + (frac < 10 ? "0" : "") + num(frac);
}

void appendRect(std::string& out, int x, int y, int w, int h, std::string_view fill) {
  out += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
         num(h) + "\" fill=\"";
  out += fill;
  out += "\"/>\n";
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte == 127) return 0x2302;
  if (byte < 127) return byte;
  return kHigh[byte - 128];
}

std::string utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return s;
}

std::string xmlEscaped(std::string_view text) {
  std::string s;
  for (char c : text) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      case '\'': s += "&apos;"; break;
      default: s.push_back(c);
    }
  }
  return s;
}

std::string_view vgaColor(int color) { return kVga[static_cast<std::size_t>(color & 0x0F)]; }

std::string screenSvg(const Screen& screen, std::string_view title) {
  const int width = kCellWidth * Screen::kMaxWidth;
  const int height = kCellHeight * Screen::kRows;
  // A 40-column screen is drawn on the 80-column grid, stretched twice.
  const bool wide = screen.width <= Screen::kMaxWidth / 2;
  const int cols = screen.width;

  bool anyBlink = false;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const Cell& cell = screen.at(r, c);
      if (blinks(cell.attr) && !isBlank(cell.ch)) anyBlink = true;
    }
  }

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" +
         num(height) + "\" viewBox=\"0 0 " + num(width) + " " + num(height) +
         "\" font-family=\"'DejaVu Sans Mono', Menlo, Consolas, 'Liberation Mono', monospace\" "
         "font-size=\"";
  out += kFontSize;
  out += "\" xml:space=\"preserve\">\n";
  out += "<title>" + xmlEscaped(title) + "</title>\n";
  if (anyBlink) {
    // The VGA blink: the text vanishes for half of each period.
    out += "<style>.blink{animation:blink 0.46s step-end infinite}"
           "@keyframes blink{50%{opacity:0}}</style>\n";
  }
  appendRect(out, 0, 0, width, height, vgaColor(0));
  if (wide) out += "<g transform=\"scale(2 1)\">\n";

  // Background: one rectangle per run of one colour, black being the base.
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= cols;) {
      const int bg = backgroundOf(screen.at(r, c).attr);
      int end = c;
      while (end + 1 <= cols && backgroundOf(screen.at(r, end + 1).attr) == bg) ++end;
      if (bg != 0) {
        appendRect(out, (c - 1) * kCellWidth, (r - 1) * kCellHeight, (end - c + 1) * kCellWidth,
                   kCellHeight, vgaColor(bg));
      }
      c = end + 1;
    }
  }

  // Text: one element per run of one foreground (blanks join any run).
  out += "<g transform=\"scale(1 " + hundredths(kStretchNum * 100 / kStretchDen) + ")\">\n";
  for (int r = 1; r <= Screen::kRows; ++r) {
    const int y = ((r - 1) * kCellHeight + kBaseline) * kStretchDen * 100;
    const std::string baseline = hundredths((y + kStretchNum / 2) / kStretchNum);
    for (int c = 1; c <= cols;) {
      if (isBlank(screen.at(r, c).ch)) {
        ++c;
        continue;
      }
      const std::uint8_t look = screen.at(r, c).attr & 0x8F;
      int last = c;
      for (int k = c + 1; k <= cols; ++k) {
        const Cell& cell = screen.at(r, k);
        if (isBlank(cell.ch)) continue;
        if ((cell.attr & 0x8F) != look) break;
        last = k;
      }
      std::string xs;
      std::string text;
      for (int k = c; k <= last; ++k) {
        if (k > c) xs.push_back(' ');
        xs += num((k - 1) * kCellWidth);
        text += xmlEscaped(utf8(cp437ToUnicode(screen.at(r, k).ch)));
      }
      out += "<text x=\"" + xs + "\" y=\"" + baseline + "\" fill=\"";
      out += vgaColor(look & 0x0F);
      out += blinks(look) ? "\" class=\"blink\">" : "\">";
      out += text + "</text>\n";
      c = last + 1;
    }
  }
  out += "</g>\n";

  if (screen.cursorVisible && screen.row >= 1 && screen.row <= Screen::kRows &&
      screen.column >= 1 && screen.column <= cols) {
    appendRect(out, (screen.column - 1) * kCellWidth, (screen.row - 1) * kCellHeight + kCursorTop,
               kCellWidth, kCursorHeight,
               vgaColor(foregroundOf(screen.at(screen.row, screen.column).attr)));
  }
  if (wide) out += "</g>\n";
  out += "</svg>\n";
  return out;
}

}  // namespace dozovu::tools
