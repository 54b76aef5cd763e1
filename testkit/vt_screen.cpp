/*
 * Interprets a terminal output stream and keeps the grid of cells it would leave on the screen.
 * Bytes enter through a state machine that separates printable text, control characters, escape
 * sequences and strings; text is stored with the current pen, and sequences move the cursor,
 * change the pen or edit cells. Parser state, cursor, pen and scroll margins persist between
 * calls, so input must be fed in the order it was written. Positions are 0-based inside, while the
 * text and comparison functions read cells with 1-based rows and columns.
 */
#include "testkit/vt_screen.h"

#include <algorithm>
#include <cstdlib>

#include "console/glyphs.h"

namespace dozovu::testkit {
namespace {

bool isWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

// DEC special graphics, for a G0 switched with ESC ( 0.
char32_t lineDrawingOf(char32_t c) {
  switch (c) {
    case 'j':
      return U'\u2518';
    case 'k':
      return U'\u2510';
    case 'l':
      return U'\u250C';
    case 'm':
      return U'\u2514';
    case 'n':
      return U'\u253C';
    case 'q':
      return U'\u2500';
    case 't':
      return U'\u251C';
    case 'u':
      return U'\u2524';
    case 'v':
      return U'\u2534';
    case 'w':
      return U'\u252C';
    case 'x':
      return U'\u2502';
    case 'a':
      return U'\u2592';
    case '`':
      return U'\u25C6';
    case '~':
      return U'\u00B7';
    default:
      return c;
  }
}

// An absent, empty or zero parameter takes the default, so a move by 0 acts as a move by 1.
int param(const std::vector<int>& p, std::size_t i, int dflt) {
  return i < p.size() && p[i] > 0 ? p[i] : dflt;
}

}  // namespace

// The scroll margins start as the whole screen; bottom_ is the last row itself, not one past it.
VtScreen::VtScreen(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)), bottom_(rows - 1) {}

VtCell VtScreen::blank() const {
  // Erased cells take the current background (xterm's bce), nothing else.
  VtCell c;
  c.bg = pen_.bg;
  return c;
}

// All progress is kept in members, so a chunk may end in the middle of a character or sequence and
// the next call carries on from there.
void VtScreen::feed(std::string_view bytes) {
  for (char sc : bytes) {
    auto b = static_cast<unsigned char>(sc);
    switch (state_) {
      case State::kGround:
        if (utf8Left_ > 0) {
          if ((b & 0xC0) == 0x80) {
            // Each continuation byte adds six bits: E2 94 80 starts as 2, becomes 0x94, then
            // 0x2500, and only then is drawn.
            utf8Code_ = (utf8Code_ << 6) | (b & 0x3F);
            if (--utf8Left_ == 0) put(utf8Code_);
            continue;
          }
          // The character was cut short. It shows as one replacement mark, and the byte that broke
          // it is then handled afresh below, so an ESC here still starts its sequence.
          utf8Left_ = 0;
          put(U'\uFFFD');
        }
        if (b < 0x20 || b == 0x7F) {
          control(b);
        } else if (b < 0x80) {
          put(lineDrawing_ ? lineDrawingOf(b) : b);
        } else if ((b & 0xE0) == 0xC0) {
          utf8Code_ = b & 0x1F;
          utf8Left_ = 1;
        } else if ((b & 0xF0) == 0xE0) {
          utf8Code_ = b & 0x0F;
          utf8Left_ = 2;
        } else if ((b & 0xF8) == 0xF0) {
          utf8Code_ = b & 0x07;
          utf8Left_ = 3;
        } else {
          put(U'\uFFFD');
        }
        break;
      case State::kEscape:
        escape(b);
        break;
      case State::kCharset:
        // Only G0 is modelled; designations of the other sets are consumed so that their last byte
        // is not printed.
        if (charsetSlot_ == '(') lineDrawing_ = b == '0';
        state_ = State::kGround;
        break;
      case State::kSkipOne:
        state_ = State::kGround;
        break;
      case State::kCsi:
        if (b >= 0x40 && b <= 0x7E) {
          csi(b);
          state_ = State::kGround;
        } else if (b == 0x1B) {
          // ESC abandons the unfinished sequence and begins another; its collected bytes are
          // cleared when the next '[' arrives.
          state_ = State::kEscape;
        } else if (b < 0x20) {
          control(b);  // C0 inside a sequence acts at once
        } else {
          csiBuf_ += static_cast<char>(b);
        }
        break;
      case State::kString:
        // BEL ends a string at once, while ESC ends it only if a backslash follows. The contents
        // are dropped.
        if (b == 0x07) state_ = State::kGround;
        if (b == 0x1B) state_ = State::kStringEscape;
        break;
      case State::kStringEscape:
        state_ = b == '\\' ? State::kGround : State::kString;
        break;
    }
  }
}

void VtScreen::control(unsigned char b) {
  switch (b) {
    case 0x08:
      if (col_ > 0) --col_;
      pendingWrap_ = false;
      break;
    case 0x09:
      // Tab stops are every eight columns: from column 3 to 8, and from 75 on an 80-column screen
      // to 79, the last column.
      col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
      pendingWrap_ = false;
      break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
      lineFeed();
      break;
    case 0x0D:
      col_ = 0;
      pendingWrap_ = false;
      break;
    case 0x1B:
      state_ = State::kEscape;
      break;
    default:
      break;  // bell, shifts and the rest show nothing
  }
}

void VtScreen::escape(unsigned char b) {
  // Ground is the default outcome; the cases that expect more bytes override it.
  state_ = State::kGround;
  switch (b) {
    case '[':
      csiBuf_.clear();
      state_ = State::kCsi;
      break;
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      state_ = State::kString;
      break;
    case '(':
    case ')':
    case '*':
    case '+':
      charsetSlot_ = static_cast<char>(b);
      state_ = State::kCharset;
      break;
    case '#':
    case ' ':
    case '%':
      state_ = State::kSkipOne;
      break;
    case '7':
      // CSI s and u use the same saved position, but only ESC 7 and 8 also save and restore the
      // pen.
      savedRow_ = row_;
      savedCol_ = col_;
      savedPen_ = pen_;
      break;
    case '8':
      moveTo(savedRow_, savedCol_);
      pen_ = savedPen_;
      break;
    case 'D':
      lineFeed();
      break;
    case 'E':
      col_ = 0;
      lineFeed();
      break;
    case 'M':
      reverseIndex();
      break;
    case 'c':
      *this = VtScreen(rows_, cols_);
      break;
    default:
      break;  // keypad modes and the like
  }
}

// Clamping here lets callers pass any sum, such as row_ - n below zero. The limits are those of
// the screen, not the scroll margins.
void VtScreen::moveTo(int r, int c) {
  row_ = std::clamp(r, 0, rows_ - 1);
  col_ = std::clamp(c, 0, cols_ - 1);
  pendingWrap_ = false;
}

void VtScreen::csi(unsigned char final) {
  char prefix = 0;
  std::string_view body = csiBuf_;
  if (!body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '=' || body[0] == '<')) {
    prefix = body[0];
    body.remove_prefix(1);
  }
  bool intermediate = !body.empty() && body.back() >= 0x20 && body.back() <= 0x2F;
  std::vector<int> p;
  if (!body.empty()) {
    // -1 marks an empty parameter, so "5;;7" gives 5, -1, 7 and the positions of later ones are
    // kept. A colon separates like a semicolon.
    int v = -1;
    for (char ch : body) {
      if (ch >= '0' && ch <= '9') {
        v = (v < 0 ? 0 : v) * 10 + (ch - '0');
      } else if (ch == ';' || ch == ':') {
        p.push_back(v);
        v = -1;
      }
    }
    p.push_back(v);
  }
  if (intermediate) return;  // DECSCUSR and the like: nothing on the screen
  int n = param(p, 0, 1);
  if (prefix == '?') {
    if (final != 'h' && final != 'l') return;
    bool set = final == 'h';
    for (int mode : p) {
      if (mode == 7) autowrap_ = set;
      if (mode == 25) cursorVisible_ = set;
      if (mode == 1049 || mode == 1047 || mode == 47) {
        // A non-empty mainCells_ means the alternate screen is on. Testing it keeps a repeated
        // "set" from overwriting the saved main screen, and a stray "reset" from restoring
        // nothing.
        if (set && mainCells_.empty()) {
          mainCells_ = cells_;
          std::fill(cells_.begin(), cells_.end(), blank());
        } else if (!set && !mainCells_.empty()) {
          cells_ = mainCells_;
          mainCells_.clear();
        }
      }
    }
    return;
  }
  if (prefix != 0) return;
  switch (final) {
    case 'H':
    case 'f':
      // Positions arrive 1-based: "CSI ;5H" has an empty row, taken as 1, and moves to row 0,
      // column 4.
      moveTo(param(p, 0, 1) - 1, param(p, 1, 1) - 1);
      break;
    case 'A':
      moveTo(row_ - n, col_);
      break;
    case 'B':
    case 'e':
      moveTo(row_ + n, col_);
      break;
    case 'C':
    case 'a':
      moveTo(row_, col_ + n);
      break;
    case 'D':
      moveTo(row_, col_ - n);
      break;
    case 'E':
      moveTo(row_ + n, 0);
      break;
    case 'F':
      moveTo(row_ - n, 0);
      break;
    case 'G':
    case '`':
      moveTo(row_, n - 1);
      break;
    case 'd':
      moveTo(n - 1, col_);
      break;
    case 'K': {
      // Read without param(), because 0 is a mode of its own here: erase from the cursor to the
      // end.
      int mode = p.empty() || p[0] < 0 ? 0 : p[0];
      if (mode == 0) eraseCells(row_, col_, cols_ - 1);
      if (mode == 1) eraseCells(row_, 0, col_);
      if (mode == 2) eraseCells(row_, 0, cols_ - 1);
      pendingWrap_ = false;
      break;
    }
    case 'J': {
      int mode = p.empty() || p[0] < 0 ? 0 : p[0];
      if (mode == 0) {
        eraseCells(row_, col_, cols_ - 1);
        for (int r = row_ + 1; r < rows_; ++r) eraseCells(r, 0, cols_ - 1);
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r) eraseCells(r, 0, cols_ - 1);
        eraseCells(row_, 0, col_);
      } else if (mode == 2) {
        for (int r = 0; r < rows_; ++r) eraseCells(r, 0, cols_ - 1);
      }
      pendingWrap_ = false;
      break;
    }
    case 'X':
      eraseCells(row_, col_, std::min(cols_ - 1, col_ + n - 1));
      pendingWrap_ = false;
      break;
    case 'L':
      // Inserting lines is a scroll of the part from the cursor to the bottom margin; with the
      // cursor outside the margins no row moves.
      if (row_ >= top_ && row_ <= bottom_) scrollDown(row_, bottom_, n);
      col_ = 0;
      pendingWrap_ = false;
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) scrollUp(row_, bottom_, n);
      col_ = 0;
      pendingWrap_ = false;
      break;
    case '@': {
      auto base = cells_.begin() + static_cast<std::ptrdiff_t>(index(row_, 0));
      int k = std::min(n, cols_ - col_);
      // The ranges overlap, so the copy runs from the right. With 80 columns, the cursor at 10 and
      // n = 3, cells 10 to 76 move to 13 to 79, then 10 to 12 are blanked.
      std::copy_backward(base + col_, base + cols_ - k, base + cols_);
      std::fill(base + col_, base + col_ + k, blank());
      pendingWrap_ = false;
      break;
    }
    case 'P': {
      auto base = cells_.begin() + static_cast<std::ptrdiff_t>(index(row_, 0));
      int k = std::min(n, cols_ - col_);
      // The reverse of '@': the tail moves left, which a forward copy does correctly on
      // overlapping ranges, and k blanks enter at the right edge.
      std::copy(base + col_ + k, base + cols_, base + col_);
      std::fill(base + cols_ - k, base + cols_, blank());
      pendingWrap_ = false;
      break;
    }
    case 'S':
      scrollUp(top_, bottom_, n);
      break;
    case 'T':
      scrollDown(top_, bottom_, n);
      break;
    case 'm':
      sgr(p);
      break;
    case 'r': {
      int t = param(p, 0, 1) - 1;
      int b = param(p, 1, rows_) - 1;
      // A region needs at least two rows inside the screen; otherwise the old margins stay. The
      // cursor goes home either way.
      if (t < b && b < rows_) {
        top_ = t;
        bottom_ = b;
      }
      moveTo(0, 0);
      break;
    }
    case 's':
      savedRow_ = row_;
      savedCol_ = col_;
      break;
    case 'u':
      moveTo(savedRow_, savedCol_);
      break;
    default:
      break;  // window ops, reports, modes without effect here
  }
}

void VtScreen::sgr(const std::vector<int>& p) {
  if (p.empty()) {
    pen_ = VtCell{};
    return;
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    int v = p[i] < 0 ? 0 : p[i];
    switch (v) {
      case 0:
        pen_ = VtCell{};
        break;
      case 1:
        pen_.flags |= kBold;
        break;
      case 2:
        pen_.flags |= kDim;
        break;
      case 3:
        pen_.flags |= kItalic;
        break;
      case 4:
        pen_.flags |= kUnderline;
        break;
      case 5:
        pen_.flags |= kBlink;
        break;
      case 7:
        pen_.flags |= kReverse;
        break;
      case 8:
        pen_.flags |= kInvisible;
        break;
      case 22:
        // One code ends both bold and dim.
        pen_.flags &= static_cast<std::uint8_t>(~(kBold | kDim));
        break;
      case 23:
        pen_.flags &= static_cast<std::uint8_t>(~kItalic);
        break;
      case 24:
        pen_.flags &= static_cast<std::uint8_t>(~kUnderline);
        break;
      case 25:
        pen_.flags &= static_cast<std::uint8_t>(~kBlink);
        break;
      case 27:
        pen_.flags &= static_cast<std::uint8_t>(~kReverse);
        break;
      case 28:
        pen_.flags &= static_cast<std::uint8_t>(~kInvisible);
        break;
      case 39:
        pen_.fg = -1;
        break;
      case 49:
        pen_.bg = -1;
        break;
      case 38:
      case 48: {
        std::int16_t colour = 256;  // direct colour: one value is enough here
        if (i + 2 < p.size() && p[i + 1] == 5) {
          colour = static_cast<std::int16_t>(p[i + 2]);
          // The colour's own parameters must be skipped, or the 5 in "38;5;196" would next be read
          // as blink. The direct form "38;2;r;g;b" skips four and keeps 256, a value outside the 0
          // to 255 palette.
          i += 2;
        } else if (i + 4 < p.size() && p[i + 1] == 2) {
          i += 4;
        }
        (v == 38 ? pen_.fg : pen_.bg) = colour;
        break;
      }
      default:
        if (v >= 30 && v <= 37) pen_.fg = static_cast<std::int16_t>(v - 30);
        if (v >= 40 && v <= 47) pen_.bg = static_cast<std::int16_t>(v - 40);
        // Bright colours follow the eight basic ones: 91 becomes 9.
        if (v >= 90 && v <= 97) pen_.fg = static_cast<std::int16_t>(v - 90 + 8);
        if (v >= 100 && v <= 107) pen_.bg = static_cast<std::int16_t>(v - 100 + 8);
        break;
    }
  }
}

void VtScreen::put(char32_t ch) {
  int width = isWide(ch) ? 2 : 1;
  // A character that filled the last column left the cursor there. The wrap happens only now, when
  // another one comes, so a full bottom line does not scroll by itself.
  if (pendingWrap_) {
    pendingWrap_ = false;
    col_ = 0;
    lineFeed();
  }
  if (width == 2 && col_ == cols_ - 1) {
    // A two-cell character does not fit in the last column: it moves to the next line, or is
    // dropped when autowrap is off.
    if (!autowrap_) return;
    col_ = 0;
    lineFeed();
  }
  VtCell c = pen_;
  c.ch = ch;
  cells_[index(row_, col_)] = c;
  if (width == 2) {
    // Character 0 marks the right half of a wide character; it carries the same pen but adds
    // nothing to the row's text.
    c.ch = 0;
    cells_[index(row_, col_ + 1)] = c;
  }
  if (col_ + width >= cols_) {
    col_ = cols_ - 1;
    // Without autowrap the cursor simply stays, and later characters overwrite the last column.
    pendingWrap_ = autowrap_;
  } else {
    col_ += width;
  }
}

void VtScreen::lineFeed() {
  pendingWrap_ = false;
  // Only the bottom margin scrolls. On the screen's last row below the region, the cursor stays
  // and nothing moves.
  if (row_ == bottom_) {
    scrollUp(top_, bottom_, 1);
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

void VtScreen::reverseIndex() {
  pendingWrap_ = false;
  if (row_ == top_) {
    scrollDown(top_, bottom_, 1);
  } else if (row_ > 0) {
    --row_;
  }
}

void VtScreen::scrollUp(int top, int bottom, int n) {
  // Limiting n to the region's height makes a larger scroll simply blank the region.
  n = std::min(n, bottom - top + 1);
  // Top to bottom, so each source row r + n is read before it is overwritten; scrollDown goes the
  // other way for the same reason.
  for (int r = top; r <= bottom; ++r) {
    for (int c = 0; c < cols_; ++c) {
      cells_[index(r, c)] = r + n <= bottom ? cells_[index(r + n, c)] : blank();
    }
  }
}

void VtScreen::scrollDown(int top, int bottom, int n) {
  n = std::min(n, bottom - top + 1);
  for (int r = bottom; r >= top; --r) {
    for (int c = 0; c < cols_; ++c) {
      cells_[index(r, c)] = r - n >= top ? cells_[index(r - n, c)] : blank();
    }
  }
}

void VtScreen::eraseCells(int r, int c0, int c1) {
  for (int c = std::max(0, c0); c <= std::min(cols_ - 1, c1); ++c) cells_[index(r, c)] = blank();
}

std::string VtScreen::rowText(int row) const {
  std::string s;
  // Trailing blanks are kept, so the text covers the full width.
  for (int c = 1; c <= cols_; ++c) {
    char32_t ch = at(row, c).ch;
    if (ch != 0) s += dozovu::utf8Of(ch);
  }
  return s;
}

// Rows are searched one at a time, so text wrapped across two rows is not found.
bool VtScreen::contains(std::string_view utf8) const {
  for (int r = 1; r <= rows_; ++r) {
    if (rowText(r).find(utf8) != std::string::npos) return true;
  }
  return false;
}

namespace {
// What a person sees in a cell: default colours as light grey on black,
// reverse applied, and for a blank only what a blank can show.
struct Look {
  char32_t ch;
  int fg;
  int bg;
  std::uint8_t flags;
  bool operator==(const Look&) const = default;
};
Look lookOf(const VtCell& c) {
  // Defaults become real colours before the swap below, so reversed default text compares as 0 on
  // 7, the same as those colours set outright.
  Look l{c.ch, c.fg < 0 ? 7 : c.fg, c.bg < 0 ? 0 : c.bg, c.flags};
  if ((l.flags & VtScreen::kReverse) != 0) {
    std::swap(l.fg, l.bg);
    l.flags &= static_cast<std::uint8_t>(~VtScreen::kReverse);
  }
  if ((l.flags & VtScreen::kInvisible) != 0) l.ch = U' ';
  if (l.ch == U' ') {
    // A blank shows no foreground, so a change of text colour alone does not count; its background
    // and underline still do.
    l.fg = -1;
    l.flags &= VtScreen::kUnderline;
  }
  return l;
}
}  // namespace

// Compares by look, not by stored attributes, over the size of `after`; both screens are expected
// to have the same size. firstRow stays 0 when nothing differs.
VtScreen::Diff VtScreen::diff(const VtScreen& before, const VtScreen& after) {
  Diff d;
  for (int r = 1; r <= after.rows(); ++r) {
    for (int c = 1; c <= after.cols(); ++c) {
      if (lookOf(before.at(r, c)) == lookOf(after.at(r, c))) continue;
      ++d.cells;
      char32_t ch = after.at(r, c).ch;
      // The right half of a wide character counts as a changed cell but adds no bytes, since its
      // glyph was counted with the left half if that changed.
      if (ch != 0) d.glyphBytes += dozovu::utf8Of(ch).size();
      if (d.firstRow == 0) {
        d.firstRow = r;
        d.firstCol = c;
      }
    }
  }
  return d;
}

}  // namespace dozovu::testkit
