#include "testkit/svg_screen.h"

#include <array>

#include "console/glyphs.h"

namespace dozovu::tools {
namespace {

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
bool isBlank(std::uint8_t ch) {
  return ch == 0 || ch == ' ' || ch == 0xFF;
}

std::string num(int v) {
  return std::to_string(v);
}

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

std::string xmlEscaped(std::string_view text) {
  std::string s;
  for (char c : text) {
    switch (c) {
      case '&':
        s += "&amp;";
        break;
      case '<':
        s += "&lt;";
        break;
      case '>':
        s += "&gt;";
        break;
      case '"':
        s += "&quot;";
        break;
      case '\'':
        s += "&apos;";
        break;
      default:
        s.push_back(c);
    }
  }
  return s;
}

std::string_view vgaColor(int color) {
  return kVga[static_cast<std::size_t>(color & 0x0F)];
}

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
  out += "\">\n";
  out += "<title>" + xmlEscaped(title) + "</title>\n";
  if (anyBlink) {
    // The VGA blink: the text vanishes for half of each period.
    out +=
        "<style>.blink{animation:blink 0.46s step-end infinite}"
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

  // Text: one element per run of inked cells of one foreground, each glyph
  // at its own x. No element holds a blank: renderers that collapse runs of
  // blanks despite xml:space would shift every glyph after them.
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
      while (last + 1 <= cols && !isBlank(screen.at(r, last + 1).ch) &&
             (screen.at(r, last + 1).attr & 0x8F) == look) {
        ++last;
      }
      std::string xs;
      std::string text;
      for (int k = c; k <= last; ++k) {
        if (k > c) xs.push_back(' ');
        xs += num((k - 1) * kCellWidth);
        text += xmlEscaped(utf8Of(glyphOf(screen.at(r, k).ch)));
      }
      out += "<text x=\"";
      out += xs;
      out += "\" y=\"";
      out += baseline;
      out += "\" fill=\"";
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
