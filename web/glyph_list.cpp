// Prints the code point each CP437 byte is drawn with, one hexadecimal
// number a line, bytes 0 to 255 in order.
#include <cstdio>

#include "console/glyphs.h"

int main() {
  for (int b = 0; b < 256; ++b) {
    std::printf("%04X\n", static_cast<unsigned>(dozovu::glyphOf(static_cast<std::uint8_t>(b))));
  }
  return 0;
}
