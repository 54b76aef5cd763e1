#include "console/glyphs.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace dozovu {
namespace {

// Glyphs of bytes 0 to 31 and 127 to 255; 32 to 126 are ASCII.
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18
};

// Byte 127 lies between the two tables, so it has its own constant and its own branch in the
// lookups.
constexpr char32_t kDelete = 0x2302;

constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

// ASCII stand-ins for bytes 0 to 31 and 127 to 255, in the order above.
constexpr std::string_view kAsciiLow = " oov****#o#mfdd*><|!PS-|^v><L-^v";
constexpr char kAsciiDelete = '^';
// The pieces join into one string of 16 characters per row, so byte 0xB3 is found in the fourth
// row at index 3, a '|'.
constexpr std::string_view kAsciiHigh =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..Vn2# ";
// The lookups index without a bounds check, so a character dropped or added while editing must
// stop the build.
static_assert(kAsciiLow.size() == 32 && kAsciiHigh.size() == 128);

struct BoxRow {
  std::uint8_t byte;
  BoxPiece piece;
};

using S = BoxShape;
// Pieces that mix single and double arms keep only their shape: 181 and 182 carry the same entry
// as 180. Just the purely double ones, such as 185, are marked true.
constexpr BoxRow kBoxPieces[] = {
    {179, {S::kVertical, false}},       {180, {S::kVerticalLeft, false}},
    {181, {S::kVerticalLeft, false}},   {182, {S::kVerticalLeft, false}},
    {183, {S::kDownLeft, false}},       {184, {S::kDownLeft, false}},
    {185, {S::kVerticalLeft, true}},    {186, {S::kVertical, true}},
    {187, {S::kDownLeft, true}},        {188, {S::kUpLeft, true}},
    {189, {S::kUpLeft, false}},         {190, {S::kUpLeft, false}},
    {191, {S::kDownLeft, false}},       {192, {S::kUpRight, false}},
    {193, {S::kUpHorizontal, false}},   {194, {S::kDownHorizontal, false}},
    {195, {S::kVerticalRight, false}},  {196, {S::kHorizontal, false}},
    {197, {S::kCross, false}},          {198, {S::kVerticalRight, false}},
    {199, {S::kVerticalRight, false}},  {200, {S::kUpRight, true}},
    {201, {S::kDownRight, true}},       {202, {S::kUpHorizontal, true}},
    {203, {S::kDownHorizontal, true}},  {204, {S::kVerticalRight, true}},
    {205, {S::kHorizontal, true}},      {206, {S::kCross, true}},
    {207, {S::kUpHorizontal, false}},   {208, {S::kUpHorizontal, false}},
    {209, {S::kDownHorizontal, false}}, {210, {S::kDownHorizontal, false}},
    {211, {S::kUpRight, false}},        {212, {S::kUpRight, false}},
    {213, {S::kDownRight, false}},      {214, {S::kDownRight, false}},
    {215, {S::kCross, false}},          {216, {S::kCross, false}},
    {217, {S::kUpLeft, false}},         {218, {S::kDownRight, false}},
};
constexpr int kFirstBox = 179;
// Proves at compile time that the row for a byte sits at index byte - 179 and that all 40 rows up
// to 218 are there; boxPieceOf relies on both.
constexpr bool boxRowsInOrder() {
  for (std::size_t i = 0; i < std::size(kBoxPieces); ++i) {
    if (kBoxPieces[i].byte != kFirstBox + i) return false;
  }
  return std::size(kBoxPieces) == 218 - kFirstBox + 1;
}
static_assert(boxRowsInOrder());

}  // namespace

char32_t glyphOf(std::uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte < 127) return byte;
  if (byte == 127) return kDelete;
  // Byte 128 reads entry 0, which is 0x00C7, and byte 255 reads entry 127.
  return kHigh[byte - 128];
}

std::optional<std::uint8_t> byteOfGlyph(char32_t codePoint) {
  // Sorted by glyph once; byte 0 stays out, its blank belongs to 32.
  static const auto table = [] {
    // 255 entries hold bytes 1 to 255, each at index b - 1 until the sort. The static is filled
    // once, on the first call.
    std::array<std::pair<char32_t, std::uint8_t>, 255> t{};
    for (int b = 1; b < 256; ++b) {
      t[b - 1] = {glyphOf(static_cast<std::uint8_t>(b)), static_cast<std::uint8_t>(b)};
    }
    // Pairs compare by glyph first, which gives the order the binary search below needs.
    std::sort(t.begin(), t.end());
    return t;
  }();
  auto it = std::lower_bound(table.begin(), table.end(), codePoint,
                             [](const auto& entry, char32_t cp) { return entry.first < cp; });
  // lower_bound stops at the first glyph not below codePoint, which may be a larger one or the
  // end, so equality has to be checked.
  if (it == table.end() || it->first != codePoint) return std::nullopt;
  return it->second;
}

char asciiGlyphOf(std::uint8_t byte) {
  if (byte < 32) return kAsciiLow[byte];
  if (byte < 127) return static_cast<char>(byte);
  if (byte == 127) return kAsciiDelete;
  return kAsciiHigh[byte - 128];
}

std::optional<BoxPiece> boxPieceOf(std::uint8_t byte) {
  if (byte < kFirstBox || byte > 218) return std::nullopt;
  return kBoxPieces[byte - kFirstBox].piece;
}

std::optional<char32_t> fullwidthGlyphOf(std::uint8_t byte) {
  if (byte < 0x21 || byte > 0x7E) return std::nullopt;
  // 'A' is 0x41, so it becomes 0xFF01 + 0x20 = 0xFF21.
  return 0xFF01 + (byte - 0x21);
}

TerminalGlyph terminalGlyphOf(std::uint8_t byte, bool utf8,
                              const std::function<bool(char32_t)>& oneCell,
                              const std::function<bool(BoxPiece)>& inLineSet) {
  TerminalGlyph g{static_cast<char32_t>(asciiGlyphOf(byte)), std::nullopt};
  if (utf8) {
    // The line set is not consulted for a Unicode terminal: a box glyph that fails oneCell also
    // falls back to ASCII.
    if (char32_t wc = glyphOf(byte); oneCell(wc)) g.ch = wc;
    return g;
  }
  auto piece = boxPieceOf(byte);
  if (!piece) return g;
  if (inLineSet(*piece)) {
    g.line = *piece;
  } else if (BoxPiece single{piece->shape, false}; piece->doubled && inLineSet(single)) {
    g.line = single;
  }
  return g;
}

}  // namespace dozovu
