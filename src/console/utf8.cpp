/*
 * Decodes and encodes UTF-8 around one byte-wise state machine. step() holds the bits gathered so
 * far, the count of continuation bytes still due and the bounds of the next one. decodeUtf8 peels
 * characters off the front through decodeUtf8First, which starts a fresh decoder each time, so one
 * bad character fails the whole text. utf8Of goes the other way and keeps no state.
 */
#include "console/utf8.h"

namespace dozovu {

Utf8Decoder::Result Utf8Decoder::step(std::uint8_t b) {
  if (left_ > 0) {
    if (b < low_ || b > high_) {
      left_ = 0;
      return Result::kBroken;
    }
    // Six payload bits per continuation byte: E2 82 AC gives 0x02, then 0x82, then 0x20AC.
    codePoint_ = (codePoint_ << 6) | (b & 0x3F);
    // Narrowed bounds hold for the second byte only; kept longer, they would refuse the last byte
    // of E0 A0 80.
    low_ = 0x80;
    high_ = 0xBF;
    return --left_ > 0 ? Result::kPending : Result::kCharacter;
  }
  if (b < 0x80) {
    codePoint_ = b;
    return Result::kCharacter;
  }
  // The second byte's bounds carry the rules: E0 and F0 rule out the
  // overlong forms, ED the surrogates, F4 everything past U+10FFFF.
  low_ = 0x80;
  high_ = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    left_ = 1;
    codePoint_ = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    left_ = 2;
    codePoint_ = b & 0x0F;
    if (b == 0xE0) low_ = 0xA0;
    if (b == 0xED) high_ = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    left_ = 3;
    codePoint_ = b & 0x07;
    if (b == 0xF0) low_ = 0x90;
    if (b == 0xF4) high_ = 0x8F;
  } else {
    return Result::kInvalid;
  }
  return Result::kPending;
}

std::optional<Utf8Character> decodeUtf8First(std::string_view text) {
  Utf8Decoder d;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (d.step(static_cast<std::uint8_t>(text[i]))) {
      case Utf8Decoder::Result::kCharacter:
        return Utf8Character{d.codePoint(), i + 1};
      case Utf8Decoder::Result::kPending:
        continue;
      case Utf8Decoder::Result::kInvalid:
      case Utf8Decoder::Result::kBroken:
        return std::nullopt;
    }
  }
  return std::nullopt;  // empty, or cut off inside a character
}

std::optional<std::u32string> decodeUtf8(std::string_view text) {
  std::u32string out;
  while (!text.empty()) {
    auto c = decodeUtf8First(text);
    if (!c) return std::nullopt;
    out.push_back(c->codePoint);
    // A decoded character took at least one byte, so the loop ends.
    text.remove_prefix(c->length);
  }
  return out;
}

std::string utf8Of(char32_t c) {
  // Replaced before the length is chosen, so such a value comes out as the three bytes EF BF BD.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace dozovu
