// The YM2610 adapter: construction, sample ROM reads and the thin chip functions.
#include "sound/ym_adapter.h"

#include "sound/sound.h"

orvane_ym::orvane_ym() { ym2610_construct(chip, *this, 0x36); }

orvane_ym::~orvane_ym() { ym2610_destruct(chip); }

// Only the two ADPCM access classes are served. The address walks the regions back to back: with
// sizes 0x100000 and 0x80000, address 0x120000 reads region 1 at 0x20000. Past the last region it
// returns 0.
uint8_t orvane_ym::external_read(uint32_t access_class, uint32_t address) {
    if (access_class != ym2610_access_adpcm_a && access_class != ym2610_access_adpcm_b) return 0;
    for (int i = 0; i < region_count; i++) {
        if (address < region_size[i]) return region_ptr[i][address];
        address = uint32_t(address - region_size[i]);
    }
    return 0;
}

void ym_setup(orvane_ym &ym, const uint8_t *const *ptrs, const uint64_t *sizes, int count) {
    for (int i = 0; i < 8; i++) {
        ym.region_ptr[i] = nullptr;
        ym.region_size[i] = 0;
    }
    // Counts are clamped to 0..8; unused slots stay null with size 0, so the read loop never
    // reaches them.
    ym.region_count = count < 1 ? 0 : count > 8 ? 8 : count;
    for (int i = 0; i < ym.region_count; i++) {
        ym.region_ptr[i] = ptrs[i];
        ym.region_size[i] = sizes[i];
    }
    ym.chip.fidelity = 2;
    ym2610_update_fidelity(ym.chip);
    ym2610_reset(ym.chip);
}

// ---------------------------------------------------------------------------
// The sound system's chip functions: silent until ym_create has run.
// ---------------------------------------------------------------------------

namespace {
orvane_ym *adapter = nullptr;
}

void ym_create(const uint8_t *const *sample_roms, const uint64_t *sample_sizes, int count) {
    // The adapter is made once and reused; each later call reloads the regions and resets the chip
    // through ym_setup.
    if (adapter == nullptr) adapter = new orvane_ym();
    ym_setup(*adapter, sample_roms, sample_sizes, count);
}

void ym_reset() {
    if (adapter) ym2610_reset(adapter->chip);
}

void ym_write(uint32_t offset, uint8_t value) {
    if (adapter) ym2610_write(adapter->chip, offset, value);
}

uint8_t ym_read(uint32_t offset) { return adapter ? ym2610_read(adapter->chip, offset) : 0; }

// Generates one chip frame per output frame, mixing frame[2] into both sides; with no adapter it
// writes silence.
void ym_render(int16_t *out, uint64_t n) {
    for (uint64_t i = 0; i < n; i++, out += 2) {
        if (adapter == nullptr) {
            out[0] = out[1] = 0;
            continue;
        }
        int32_t frame[3];
        ym2610_generate(adapter->chip, frame, 1);
        out[0] = ym_mix(frame[0], frame[2]);
        out[1] = ym_mix(frame[1], frame[2]);
    }
}
