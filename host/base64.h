#pragma once
// The hosts' stored-record encoder: standard base64 with padding. Any bytes
// round-trip, the empty text included.
#include <optional>
#include <string>

namespace host {

std::string base64Encode(const std::string& bytes);
// Nothing when the text is not well-formed base64.
std::optional<std::string> base64Decode(const std::string& text);

}  // namespace host
