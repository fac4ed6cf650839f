/*
 * Builds a complete PNG in memory and can save it to disk. Each row becomes a filter byte and then
 * differences in red, green, blue order; all rows are deflated together and wrapped in chunks of
 * length, type, data and checksum. An empty vector reports failed compression, and the file
 * function checks for it before opening, so that failure leaves an existing file untouched.
 */
#include "app/render/png_writer.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <memory>

namespace app {
namespace {

// PNG integers are big-endian, so the top byte goes first: 720 is written as 0, 0, 2, 208.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  putU32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers the chunk type and its data.
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  putU32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> encodePng(const uint8_t* bgra, int width, int height, int pitch) {
  const size_t rowBytes = 1 + static_cast<size_t>(width) * 3;
  std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = bgra + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    uint8_t* dst = raw.data() + static_cast<size_t>(y) * rowBytes;
    dst[0] = 1;  // filter "Sub": each byte minus the same channel of the pixel to its left
    std::array<uint8_t, 3> left{0, 0, 0};
    for (int x = 0; x < width; ++x) {
      const std::array<uint8_t, 3> rgb{src[x * 4 + 2], src[x * 4 + 1], src[x * 4 + 0]};
      // Differences wrap modulo 256, which the decoder's addition undoes: 10 after 250 is stored
      // as 16. The first pixel of a row is stored whole, as `left` restarts at zero.
      for (int c = 0; c < 3; ++c) dst[1 + x * 3 + c] = static_cast<uint8_t>(rgb[c] - left[c]);
      left = rgb;
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
  // compress2 replaced the worst-case bound with the real length.
  packed.resize(packedSize);

  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  putU32(header, static_cast<uint32_t>(width));
  putU32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, standard filters, no interlace
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", packed);
  putChunk(png, "IEND", {});
  return png;
}

bool writePng(const std::string& file, const uint8_t* bgra, int width, int height, int pitch) {
  const std::vector<uint8_t> png = encodePng(bgra, width, height, pitch);
  if (png.empty()) return false;
  const std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!f) return false;
  return std::fwrite(png.data(), 1, png.size(), f.get()) == png.size();
}

}  // namespace app
