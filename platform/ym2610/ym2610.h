// Our YM2610 model: FM (four of six channels), SSG, ADPCM-A and ADPCM-B.
//
// The host reaches the chip through six plain operations on a `ym2610` object and
// gives it a `ymfm_interface` through which the chip reads its sample ROM. The
// chip's own timers, busy flag and IRQ line are inert: the host runs the timers.
//
// Output: one call of ym2610_generate per output frame (chip clock / 144), giving
// left and right (FM + ADPCM-A + ADPCM-B, clamped to 16 bits) and the SSG mix.
#pragma once

#include <cstdint>

struct ym2610_state;

// The host side of the chip: ten virtual slots (two destructor slots, then eight
// operations). The defaults keep the chip's timers, busy flag and IRQ inert.
class ymfm_interface {
public:
    virtual ~ymfm_interface();
    // A write of FM register 0x27 (mode); passed straight on to the engine.
    virtual void request_mode_write(uint8_t data);
    // The engine asks for its IRQ state to be checked; checked at once.
    virtual void request_interrupt_check();
    // The engine asks for a timer; nothing runs it.
    virtual void set_timer(uint32_t timer_number, int32_t duration_in_clocks);
    virtual void set_busy_end(uint32_t clocks);
    virtual bool is_busy();
    virtual void update_irq(bool asserted);
    // Sample memory. Access class 1 is ADPCM-A, 2 is ADPCM-B.
    virtual uint8_t external_read(uint32_t access_class, uint32_t address);
    virtual void external_write(uint32_t access_class, uint32_t address, uint8_t data);

    // The engine bound by ym2610_construct.
    ym2610_state *engine = nullptr;
};

enum : uint32_t {
    ym2610_access_adpcm_a = 1,
    ym2610_access_adpcm_b = 2,
};

// The chip object. The channel blocks and all engine state live in `state`,
// allocated by ym2610_construct and released by ym2610_destruct.
struct ym2610 {
    ymfm_interface *intf = nullptr;
    ym2610_state *state = nullptr;
    uint8_t fm_channel_mask = 0;
    // 2 = one output frame per 144 chip clocks with the SSG resampled to it; the
    // only rate this model renders. Applied by ym2610_update_fidelity.
    uint8_t fidelity = 2;
};

// Builds the model, binds it to intf; only the FM channels set in channel_mask
// (bits 0-5) are clocked and heard.
void ym2610_construct(ym2610 &chip, ymfm_interface &intf, uint8_t channel_mask);
void ym2610_destruct(ym2610 &chip);
void ym2610_update_fidelity(ym2610 &chip);
void ym2610_reset(ym2610 &chip);
// Offsets 0 and 2 latch a register address of part 0 or 1; 1 and 3 write data.
void ym2610_write(ym2610 &chip, uint32_t offset, uint8_t data);
// Offset 2: end-of-sample flags & flag mask; offsets 0, 1 and 3 read 0.
uint8_t ym2610_read(ym2610 &chip, uint32_t offset);
// Writes count frames of three values each: left, right, SSG.
void ym2610_generate(ym2610 &chip, int32_t *out, uint32_t count);
