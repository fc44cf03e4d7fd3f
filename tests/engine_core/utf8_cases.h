#pragma once
// UTF-8 byte strings and the code points a strict reader gives for them: each
// ill-formed part is one U+FFFD, as long as the longest start of a well-formed
// sequence it holds. Shared by every place that reads UTF-8, so they all agree.
// No spaces, line breaks or NULs: a label wraps at the first two, and a label
// test puts each character on a line of its own.
#include <string>

namespace zdtest {

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string codepoints;
};

inline const Utf8Case kUtf8Cases[] = {
    {"ascii", "Gold100", U"Gold100"},
    {"hangul", "\xea\xb3\xa8\xeb\x93\x9c", U"골드"},
    {"emoji outside the BMP", "\xf0\x9f\x98\x80", U"\U0001F600"},
    {"last of each length", "\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf", U"\u07FF\uFFFF\U0010FFFF"},
    {"first of each length", "\xc2\xa9\xe0\xa0\x80\xf0\x90\x80\x80", U"\u00A9\u0800\U00010000"},
    {"just below and above the surrogates", "\xed\x9f\xbf\xee\x80\x80", U"\uD7FF\uE000"},

    {"overlong two bytes", "\xc0\x80", U"\uFFFD\uFFFD"},
    {"overlong slash", "\xc1\xbf", U"\uFFFD\uFFFD"},
    {"overlong three bytes", "\xe0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"overlong three bytes at the top", "\xe0\x9f\xbf", U"\uFFFD\uFFFD\uFFFD"},
    {"overlong four bytes", "\xf0\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"overlong four bytes at the top", "\xf0\x8f\xbf\xbf", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"first surrogate", "\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"last surrogate", "\xed\xbf\xbf", U"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lead F5", "\xf5\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lead F8 of an old five byte form", "\xf8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"leads FC FE FF", "\xfc\xfe\xff", U"\uFFFD\uFFFD\uFFFD"},
    {"stray continuation", "a\x80z", U"a\uFFFDz"},
    {"stray continuations in a row", "\x80\xbf\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"lead with no continuation", "\xc3z", U"\uFFFDz"},
    {"two leads in a row", "\xe2\xe2\x82\xac", U"\uFFFD\u20AC"},
    {"cut short at the end, two bytes", "ok\xc3", U"ok\uFFFD"},
    {"cut short at the end, three bytes", "ok\xe2\x82", U"ok\uFFFD"},
    {"cut short at the end, four bytes", "ok\xf0\x9f\x98", U"ok\uFFFD"},
    {"cut short before a letter", "\xf0\x9f\x98" "z", U"\uFFFDz"},
    {"cut short before a new sequence", "\xe2\x82\xea\xb3\xa8", U"\uFFFD골"},
    {"bad byte inside hangul", "\xea\xb3\xa8\xff\xeb\x93\x9c", U"골\uFFFD드"},
    {"mixed example of the standard", "a\xf1\x80\x80\xe1\x80\xc2" "b\x80" "c\x80\xbf" "d",
     U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
};

}  // namespace zdtest
