/*
 * Turns UTF-8 bytes into code points: nextCodepoint reads the lead byte, gathers its continuation
 * bytes and moves the caller's index on, and decodeUtf8 repeats that to the end of the text. A
 * call moves the index by at least one byte, so such a loop also ends on malformed input.
 */
#include "engine/core/utf8.h"

namespace eng {

char32_t nextCodepoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length = 0;
    char32_t cp = 0;
    // The second byte's range is what rules out overlong forms, surrogates and
    // values above U+10FFFF; later bytes are any continuation byte.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        ++i;
        return kReplacementCharacter;
    }
    size_t k = i + 1;
    for (size_t n = 1; n < length; ++n, ++k) {
        const bool ok = k < text.size() && byte(k) >= (n == 1 ? low : 0x80) && byte(k) <= (n == 1 ? high : 0xBF);
        if (!ok) {
            // Stops on the byte that failed, not past it, as it may begin the next character.
            i = k;
            return kReplacementCharacter;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    i = k;
    return cp;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so the output cannot outgrow this.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out += nextCodepoint(text, i);
    return out;
}

}  // namespace eng
