#pragma once
// A small model of an xterm-like terminal: enough of ECMA-48 and the xterm
// extensions that curses sends for xterm-256color to know what every cell
// shows. The benchmarks feed it the program's output to count changed cells
// and to see when a screen is complete. Unknown sequences are skipped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dozovu::testkit {

struct VtCell {
  char32_t ch = U' ';    // 0: the right half of a wide glyph
  std::int16_t fg = -1;  // -1: the terminal's default colour
  std::int16_t bg = -1;
  std::uint8_t flags = 0;  // VtScreen::Flag bits
  bool operator==(const VtCell&) const = default;
};

class VtScreen {
 public:
  enum Flag : std::uint8_t {
    kBold = 1,
    kDim = 2,
    kItalic = 4,
    kUnderline = 8,
    kBlink = 16,
    kReverse = 32,
    kInvisible = 64,
  };

  VtScreen() : VtScreen(25, 80) {}
  VtScreen(int rows, int cols);

  void feed(std::string_view bytes);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // 1-based, like the program's own screen positions.
  const VtCell& at(int row, int col) const { return cells_[index(row - 1, col - 1)]; }
  int cursorRow() const { return row_ + 1; }
  int cursorCol() const { return col_ + 1; }
  bool cursorVisible() const { return cursorVisible_; }

  // Row `row` as UTF-8 text, each wide glyph once.
  std::string rowText(int row) const;
  bool contains(std::string_view utf8) const;

  // Cells that look different on `after` than on `before`, the default
  // colours taken as light grey on black (what the program assumes).
  // `glyphBytes` gets the UTF-8 length of the new glyphs, `first*` the
  // top-left-most changed cell (1-based; 0 when nothing changed).
  struct Diff {
    int cells = 0;
    std::size_t glyphBytes = 0;
    int firstRow = 0;
    int firstCol = 0;
  };
  static Diff diff(const VtScreen& before, const VtScreen& after);

 private:
  enum class State { kGround, kEscape, kCharset, kSkipOne, kCsi, kString, kStringEscape };

  std::size_t index(int r, int c) const {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) +
           static_cast<std::size_t>(c);
  }
  VtCell blank() const;
  void put(char32_t ch);
  void control(unsigned char b);
  void escape(unsigned char b);
  void csi(unsigned char final);
  void sgr(const std::vector<int>& p);
  void lineFeed();
  void reverseIndex();
  void scrollUp(int top, int bottom, int n);
  void scrollDown(int top, int bottom, int n);
  void eraseCells(int r, int c0, int c1);  // columns c0..c1 inclusive, 0-based
  void moveTo(int r, int c);

  int rows_;
  int cols_;
  std::vector<VtCell> cells_;
  std::vector<VtCell> mainCells_;  // the main screen while the alternate one is up
  int row_ = 0;
  int col_ = 0;
  bool pendingWrap_ = false;
  bool autowrap_ = true;
  bool cursorVisible_ = true;
  bool lineDrawing_ = false;  // G0 is the DEC special graphics set
  int top_ = 0;
  int bottom_;
  VtCell pen_{};  // current colours and flags; ch unused
  int savedRow_ = 0, savedCol_ = 0;
  VtCell savedPen_{};

  State state_ = State::kGround;
  std::string csiBuf_;
  char charsetSlot_ = '(';
  char32_t utf8Code_ = 0;
  int utf8Left_ = 0;
};

}  // namespace dozovu::testkit
