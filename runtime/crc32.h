// CRC-32 (IEEE 802.3, reflected, as zlib and PNG compute it).
#pragma once

#include <cstddef>
#include <cstdint>

// Continues a CRC over more bytes; start with crc 0.
uint32_t crc32_update(uint32_t crc, const uint8_t* bytes, size_t length);
inline uint32_t crc32_of(const uint8_t* bytes, size_t length) { return crc32_update(0, bytes, length); }
