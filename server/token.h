// Player identifiers and tokens. A token is the player's identifier, a dot and 32 random bytes in
// hex; the server keeps only its SHA-256 and compares hashes in constant time.
#pragma once

#include <string>

namespace scores {

std::string randomHex(size_t bytes);  // from the system's cryptographic generator
std::string sha256Hex(const std::string& text);
bool sameInConstantTime(const std::string& a, const std::string& b);
// The identifier a token names, or empty when it is not shaped like one.
std::string playerOfToken(const std::string& token);

inline constexpr size_t kIdBytes = 8;
inline constexpr size_t kSecretBytes = 32;

}  // namespace scores
