// A small PNG encoder for screenshots: 8-bit RGB, one zlib stream, rows filtered by their left
// neighbour, which keeps the flat areas of our art tiny.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// Encodes rows of 32-bit pixels whose bytes in memory are B, G, R, A (SDL's ARGB8888 on a
// little-endian machine); alpha is dropped. `pitch` is the byte length of a row.
std::vector<uint8_t> encodePng(const uint8_t* bgra, int width, int height, int pitch);

// Writes the encoded picture to a file; false when the file cannot be written.
bool writePng(const std::string& file, const uint8_t* bgra, int width, int height, int pitch);

}  // namespace app
