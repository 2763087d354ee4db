// The adapter that hosts the YM2610 model and serves it the sample ROMs.
//
// The sound system owns one instance (made by ym_create); the render tool builds
// its own the same way, so both drive the chip identically.
#pragma once

#include <cstdint>

#include "platform/ym2610/ym2610.h"

class orvane_ym : public ymfm_interface {
public:
    orvane_ym();
    ~orvane_ym() override;
    // Both ADPCM units read one address space: the regions back to back in load order.
    uint8_t external_read(uint32_t access_class, uint32_t address) override;

    ym2610 chip;
    const uint8_t *region_ptr[8] = {};
    uint64_t region_size[8] = {};
    int region_count = 0;
};

// Records the regions (at most eight), sets the medium rate and resets the chip.
void ym_setup(orvane_ym &ym, const uint8_t *const *ptrs, const uint64_t *sizes, int count);

// The mix of one chip output (left or right) with the SSG output, in 16 bits.
inline int16_t ym_mix(int32_t side, int32_t ssg) {
    int32_t m = (side * 98 + ssg * 84) / 100;
    return int16_t(m < -32768 ? -32768 : m > 32767 ? 32767 : m);
}
