// PNG screenshots without a compression library: the pixel rows go into stored
// (uncompressed) deflate blocks, and the zlib and PNG checksums are computed here.
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// CRC-32 of PNG and zlib (reflected polynomial 0xEDB88320), built by the first
// png_write that finds entry 1 still zero.
uint32_t crc_table[256];

constexpr size_t stored_block_max = 65535;
constexpr size_t png_chunk_max = 0x7FFFFFFF;  // largest chunk length a PNG allows

void build_crc_table() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    crc_table[n] = c;
  }
}

uint32_t crc_update(uint32_t crc, const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) crc = crc_table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

void put_u32_be(uint8_t* out, uint32_t value) {
  out[0] = uint8_t(value >> 24);
  out[1] = uint8_t(value >> 16);
  out[2] = uint8_t(value >> 8);
  out[3] = uint8_t(value);
}

// Writes one chunk: length, type, data, CRC-32 of type and data. Returns false on a
// write error.
bool write_chunk(FILE* file, const char* type, const uint8_t* data, size_t length) {
  uint8_t head[8];
  put_u32_be(head, uint32_t(length));
  std::memcpy(head + 4, type, 4);
  uint32_t crc = crc_update(0xFFFFFFFFu, head + 4, 4);
  crc = crc_update(crc, data, length);
  uint8_t tail[4];
  put_u32_be(tail, ~crc);
  return std::fwrite(head, 1, 8, file) == 8 &&
         (length == 0 || std::fwrite(data, 1, length, file) == length) &&
         std::fwrite(tail, 1, 4, file) == 4;
}

// Wraps the image data into a zlib stream of stored blocks with its Adler-32 trailer;
// returns the stream's length. out must hold size + 5 * blocks + 6 bytes.
size_t build_zlib_stream(const uint8_t* data, size_t size, uint8_t* out) {
  size_t n = 0;
  out[n++] = 0x78;  // deflate, 32 KB window
  out[n++] = 0x01;  // no dictionary, fastest level; 0x7801 is a multiple of 31
  uint32_t s1 = 1, s2 = 0;
  size_t done = 0;
  do {
    size_t piece = size - done < stored_block_max ? size - done : stored_block_max;
    bool last = done + piece == size;
    out[n++] = last ? 1 : 0;  // final flag, block type 0 (stored)
    out[n++] = uint8_t(piece);
    out[n++] = uint8_t(piece >> 8);
    out[n++] = uint8_t(~piece);
    out[n++] = uint8_t(~piece >> 8);
    std::memcpy(out + n, data + done, piece);
    for (size_t i = 0; i < piece; ++i) {
      s1 = (s1 + data[done + i]) % 65521;
      s2 = (s2 + s1) % 65521;
    }
    n += piece;
    done += piece;
  } while (done < size);
  put_u32_be(out + n, s2 << 16 | s1);
  return n + 4;
}

}  // namespace

int png_write(const char* path, const uint32_t* pixels, int width, int height) {
  if (crc_table[1] == 0) build_crc_table();
  if (width <= 0 || height <= 0) return -1;

  const size_t row_bytes = 3 * size_t(width) + 1;
  const size_t image_bytes = row_bytes * size_t(height);
  const size_t blocks = (image_bytes + stored_block_max - 1) / stored_block_max;
  const size_t zlib_capacity = image_bytes + 5 * blocks + 6;
  if (zlib_capacity > png_chunk_max) return -1;

  // Both buffers exist before anything is built or the file is touched.
  uint8_t* image = static_cast<uint8_t*>(std::malloc(image_bytes));
  uint8_t* zlib = static_cast<uint8_t*>(std::malloc(zlib_capacity));
  if (!image || !zlib) {
    std::free(image);
    std::free(zlib);
    return -1;
  }

  // Rows of filter byte 0 then red, green, blue from the 0xFFRRGGBB pixels.
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image + size_t(y) * row_bytes;
    const uint32_t* src = pixels + size_t(y) * size_t(width);
    *row++ = 0;
    for (int x = 0; x < width; ++x) {
      *row++ = uint8_t(src[x] >> 16);
      *row++ = uint8_t(src[x] >> 8);
      *row++ = uint8_t(src[x]);
    }
  }
  const size_t zlib_bytes = build_zlib_stream(image, image_bytes, zlib);

  int result = -1;
  if (FILE* file = std::fopen(path, "wb")) {
    static const uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    uint8_t ihdr[13];
    put_u32_be(ihdr, uint32_t(width));
    put_u32_be(ihdr + 4, uint32_t(height));
    ihdr[8] = 8;   // bit depth
    ihdr[9] = 2;   // colour type RGB
    ihdr[10] = 0;  // compression: deflate
    ihdr[11] = 0;  // filter method
    ihdr[12] = 0;  // no interlace
    bool ok = std::fwrite(signature, 1, 8, file) == 8 && write_chunk(file, "IHDR", ihdr, 13) &&
              write_chunk(file, "IDAT", zlib, zlib_bytes) &&
              write_chunk(file, "IEND", nullptr, 0);
    if (std::fclose(file) != 0) ok = false;
    if (ok) result = 0;
  }
  std::free(image);
  std::free(zlib);
  return result;
}
