#pragma once
// Player ids and secrets: random from the system, secrets kept only as their SHA-256 and
// compared in constant time (OpenSSL's libcrypto).
#include <string>

namespace board {

/// `bytes` random bytes from the system's source, as lowercase hex.
std::string randomHex(std::size_t bytes);
/// SHA-256 of `text`, lowercase hex.
std::string sha256Hex(const std::string& text);
/// Equal strings, in time that depends only on their lengths.
bool sameSecret(const std::string& a, const std::string& b);

}  // namespace board
