// CRC-32 with a table built once on first use.
#include "runtime/crc32.h"

namespace {

// Lookup table: entry n is the register after eight reflected shift-and-xor steps starting from
// byte n, so the loop below handles one byte per step.
struct crc_table {
    uint32_t entry[256];
    crc_table() {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entry[n] = c;
        }
    }
};

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t* bytes, size_t length) {
    // Built on the first call; the language makes this initialisation happen only once, even
    // across threads.
    static const crc_table table;
    // Undoing the final inversion lets a returned CRC be passed back in to continue it, and turns
    // a start value of 0 into all ones.
    crc = ~crc;
    for (size_t i = 0; i < length; i++) crc = table.entry[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
