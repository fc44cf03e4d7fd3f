#pragma once
// UTF-8 <-> UTF-16 for texts that cross into Java. JNI's own "UTF" calls speak
// modified UTF-8 (surrogates as two 3-byte sequences, NUL as two bytes), which
// garbles characters outside the Basic Multilingual Plane; Java strings are
// UTF-16, so the bridge converts through that instead.
//
// Input that is not well formed is never dropped silently: UTF-8 is read by the
// engine's decoder (engine/core/utf8.h), so each bad part becomes U+FFFD as it
// does in a label, and so does each unpaired surrogate.
#include <string>

namespace host {

std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace host
