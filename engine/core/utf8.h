#pragma once
// Reading UTF-8 text: the one decoder that labels, wrapping, glyph loops and the
// phone's text bridge all go through, so a bad byte shows the same everywhere.
//
// Strict: only well-formed sequences are read as what they encode. An overlong
// form, an encoded surrogate, a value above U+10FFFF, a stray continuation or
// lead byte and a sequence cut short each read as U+FFFD. A bad part is as long
// as the longest start of a well-formed sequence it holds (at least one byte), so
// "\xE2\x82z" is U+FFFD then 'z', and "\xC0\x80" is two U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point at text[i] (i < text.size()); moves i past what it read.
char32_t nextCodepoint(std::string_view text, size_t& i);

// Every code point of the text.
std::u32string decodeUtf8(std::string_view text);

}  // namespace eng
