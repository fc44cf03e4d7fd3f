/*
 * Turns bytes into base64 text and back, in groups of three bytes and four characters that pass
 * through one 24-bit number. The decoder is strict: a wrong length, a foreign character or
 * misplaced padding gives nothing at all, not a partial result.
 */
#include "host/base64.h"

namespace host {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // '=' also lands here, which is how the decoder rejects padding in the wrong place.
    return -1;
}

}  // namespace

std::string base64Encode(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        // The cast stops bytes above 127 from being sign-extended over the other bits. For "Ma"
        // the value is 0x4D6100, giving sextets 19, 22 and 4 and then padding: "TWE=".
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) value |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(value >> 18) & 63];
        out += kAlphabet[(value >> 12) & 63];
        out += n > 1 ? kAlphabet[(value >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[value & 63] : '=';
    }
    return out;
}

std::optional<std::string> base64Decode(const std::string& text) {
    // Empty text passes and decodes to an empty string, which differs from nothing.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        // Padding counts in the last group alone, as one or two characters.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        unsigned value = 0;
        for (size_t j = 0; j < 4; ++j) {
            int bits = 0;
            if (j < 4 - static_cast<size_t>(pad)) {
                bits = sextet(text[i + j]);
                if (bits < 0) return std::nullopt;
            }
            // Padded places shift in zeros to keep the bytes aligned; the bytes they leave
            // incomplete are not written below.
            value = (value << 6) | static_cast<unsigned>(bits);
        }
        out += static_cast<char>((value >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((value >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(value & 0xFF);
    }
    return out;
}

}  // namespace host
