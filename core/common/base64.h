#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks). Decoding is
// strict: canonical padding, zero spare bits in the last symbol, nothing else.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quillora {

std::string base64_encode(std::string_view bytes);
std::string base64_encode(const std::vector<uint8_t>& bytes);

// On failure the message is one of "Invalid symbol B, offset N.",
// "Invalid last symbol B, offset N.", "Invalid input length: N" or "Invalid padding".
Result<std::vector<uint8_t>> base64_decode(std::string_view text);

}  // namespace quillora
