/*
 * Makes random identifiers and secrets, hashes tokens, and takes the player's identifier out of a
 * token's text. Random bytes and digests both leave as lowercase hex, the one form the token
 * parser accepts.
 */
#include "server/token.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace scores {

namespace {

std::string hex(const unsigned char* bytes, size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return out;
}

bool isLowerHex(const std::string& s) {
  for (const char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string randomHex(size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  // Without the throw, a failed call would leave the buffer's zeros to be used as a secret.
  if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1)
    throw std::runtime_error("no random bytes from the system");
  return hex(buf.data(), buf.size());
}

std::string sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // Fetched once: an implicit fetch on every digest takes a lock that all request threads share.
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (!sha256 || EVP_Digest(text.data(), text.size(), digest, &size, sha256, nullptr) != 1)
    throw std::runtime_error("sha256 failed");
  return hex(digest, size);
}

bool sameInConstantTime(const std::string& a, const std::string& b) {
  // CRYPTO_memcmp takes a single length, so the sizes must match first.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string playerOfToken(const std::string& token) {
  const size_t dot = token.find('.');
  // With 8 and 32 bytes, the dot must stand at 16 and the token be 81 characters long. A token
  // without a dot gives npos and fails the first test.
  if (dot != kIdBytes * 2 || token.size() != dot + 1 + kSecretBytes * 2) return {};
  const std::string id = token.substr(0, dot);
  return isLowerHex(id) && isLowerHex(token.substr(dot + 1)) ? id : std::string();
}

}  // namespace scores
