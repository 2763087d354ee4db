// The YM2610 model: FM engine, SSG, ADPCM-A and ADPCM-B, clocked once per output
// frame (chip clock / 144).
//
// Register map as the chip decodes it:
//
//   part 0  0x00-0x0D  SSG
//           0x0E-0x0F  I/O ports (absent on this chip, ignored)
//           0x10-0x1B  ADPCM-B (0x10 always has external memory on, recording off)
//           0x1C       end-of-sample flag control (clear and mask)
//           0x1D-      FM: 0x22 LFO, 0x27 mode, 0x28 key on/off, 0x30-0xB6 channels 0-2
//   part 1  0x00-0x2F  ADPCM-A
//           0x30-      FM channels 3-5
#include "platform/ym2610/ym2610.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Shared tables
// ---------------------------------------------------------------------------

// Quarter sine wave as attenuation, 4.8 fixed point: -log2(sin) * 256.
uint16_t sin_attenuation[256];
// 2^(-x/256) mantissas with the implied leading one, pre-shifted by two; indexed by
// the fractional part of an attenuation, reversed so no complement is needed.
uint16_t power_table[256];
// A full sine wave: bit 15 is the sign, the rest the attenuation.
uint16_t sine_wave[1024];
bool tables_ready = false;

void build_tables() {
    if (tables_ready) return;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 256; i++) {
        double s = std::sin((2 * i + 1) * pi / 1024.0);
        sin_attenuation[i] = uint16_t(std::lround(-std::log2(s) * 256.0));
        int mantissa = int(std::lround(1024.0 * std::exp2((255 - i) / 256.0))) - 1024;
        power_table[i] = uint16_t((mantissa | 0x400) << 2);
    }
    for (int i = 0; i < 1024; i++) {
        uint32_t index = (i & 0x100) ? (~i & 0xff) : (i & 0xff);
        sine_wave[i] = uint16_t(sin_attenuation[index] | ((i & 0x200) ? 0x8000 : 0));
    }
    tables_ready = true;
}

inline uint32_t bits(uint32_t value, int start, int length) {
    return (value >> start) & ((1u << length) - 1);
}

// Attenuation (x.8) to a 13-bit linear magnitude.
inline int32_t attenuation_to_volume(uint32_t attenuation) {
    return power_table[attenuation & 0xff] >> (attenuation >> 8);
}

// Envelope step for a 6-bit rate, eight sub-steps per rate, one nibble each.
uint32_t attenuation_increment(uint32_t rate, uint32_t index) {
    static const uint32_t increments[64] = {
        0x00000000, 0x00000000, 0x10101010, 0x10101010,  // 0-3
        0x10101010, 0x10101010, 0x11101110, 0x11101110,  // 4-7
        0x10101010, 0x10111010, 0x11101110, 0x11111110,  // 8-11
        0x10101010, 0x10111010, 0x11101110, 0x11111110,  // 12-15
        0x10101010, 0x10111010, 0x11101110, 0x11111110,  // 16-19
        0x10101010, 0x10111010, 0x11101110, 0x11111110,  // 20-23
        0x10101010, 0x10111010, 0x11101110, 0x11111110,  // 24-27
        0x10101010, 0x10111010, 0x11101110, 0x11111110,  // 28-31
        0x10101010, 0x10111010, 0x11101110, 0x11111110,  // 32-35
        0x10101010, 0x10111010, 0x11101110, 0x11111110,  // 36-39
        0x10101010, 0x10111010, 0x11101110, 0x11111110,  // 40-43
        0x10101010, 0x10111010, 0x11101110, 0x11111110,  // 44-47
        0x11111111, 0x21112111, 0x21212121, 0x22212221,  // 48-51
        0x22222222, 0x42224222, 0x42424242, 0x44424442,  // 52-55
        0x44444444, 0x84448444, 0x84848484, 0x88848884,  // 56-59
        0x88888888, 0x88888888, 0x88888888, 0x88888888,  // 60-63
    };
    return bits(increments[rate], 4 * index, 4);
}

// Frequency offset per key code (0-31) and detune magnitude (0-3).
int32_t detune_adjustment(uint32_t detune, uint32_t keycode) {
    static const uint8_t table[32][4] = {
        {0, 0, 1, 2},  {0, 0, 1, 2},  {0, 0, 1, 2},   {0, 0, 1, 2},
        {0, 1, 2, 2},  {0, 1, 2, 3},  {0, 1, 2, 3},   {0, 1, 2, 3},
        {0, 1, 2, 4},  {0, 1, 3, 4},  {0, 1, 3, 4},   {0, 1, 3, 5},
        {0, 2, 4, 5},  {0, 2, 4, 6},  {0, 2, 4, 6},   {0, 2, 5, 7},
        {0, 2, 5, 8},  {0, 3, 6, 8},  {0, 3, 6, 9},   {0, 3, 7, 10},
        {0, 4, 8, 11}, {0, 4, 8, 12}, {0, 4, 9, 13},  {0, 5, 10, 14},
        {0, 5, 11, 16}, {0, 6, 12, 17}, {0, 6, 13, 19}, {0, 7, 14, 20},
        {0, 8, 16, 22}, {0, 8, 16, 22}, {0, 8, 16, 22}, {0, 8, 16, 22},
    };
    int32_t result = table[keycode][detune & 3];
    return (detune & 4) ? -result : result;
}

// LFO pitch modulation of the upper seven F-number bits: two right shifts per
// sensitivity and LFO level (low nibble and high nibble), summed.
int32_t lfo_pm_adjustment(uint32_t fnum_bits, uint32_t sensitivity, int32_t lfo_raw_pm) {
    static const uint8_t shifts_table[8][8] = {
        {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77},
        {0x77, 0x77, 0x77, 0x77, 0x72, 0x72, 0x72, 0x72},
        {0x77, 0x77, 0x77, 0x72, 0x72, 0x72, 0x17, 0x17},
        {0x77, 0x77, 0x72, 0x72, 0x17, 0x17, 0x12, 0x12},
        {0x77, 0x77, 0x72, 0x17, 0x17, 0x17, 0x12, 0x07},
        {0x77, 0x77, 0x17, 0x12, 0x07, 0x07, 0x02, 0x01},
        {0x77, 0x77, 0x17, 0x12, 0x07, 0x07, 0x02, 0x01},
        {0x77, 0x77, 0x17, 0x12, 0x07, 0x07, 0x02, 0x01},
    };
    int32_t level = lfo_raw_pm < 0 ? -lfo_raw_pm : lfo_raw_pm;
    uint32_t shifts = shifts_table[sensitivity][level & 7];
    int32_t adjust = int32_t((fnum_bits >> (shifts & 0xf)) + (fnum_bits >> (shifts >> 4)));
    if (sensitivity > 5) adjust <<= sensitivity - 5;
    adjust >>= 2;
    return lfo_raw_pm < 0 ? -adjust : adjust;
}

// ---------------------------------------------------------------------------
// FM engine
// ---------------------------------------------------------------------------

enum envelope_state : uint8_t { eg_attack = 1, eg_decay = 2, eg_sustain = 3, eg_release = 4 };
constexpr uint32_t eg_quiet = 0x380;
constexpr uint32_t silent_attenuation = 0x1000;
constexpr int fm_channels = 6;

// Per-operator values derived from the registers, refreshed after any FM write.
struct op_cache {
    uint32_t block_freq;   // block (3 bits) and F-number (11 bits)
    int32_t detune;
    uint32_t multiple;     // x.1: 0 means one half
    uint32_t total_level;  // TL << 3
    uint32_t eg_sustain;   // 10-bit attenuation
    uint8_t eg_rate[5];    // 6-bit effective rates by envelope state
    bool dynamic_phase;    // pitch modulated by the LFO: step follows the LFO level
    int32_t phase_step_pm; // the LFO level phase_step was computed for
    uint32_t phase_step;
    bool am_enable;
    bool ssg_eg_enable;
    uint8_t ssg_eg_mode;
};

struct fm_operator {
    uint32_t choffs = 0, opoffs = 0;
    uint32_t phase = 0;
    uint16_t env_attenuation = 0x3ff;
    uint8_t env_state = eg_release;
    bool ssg_inverted = false;
    uint8_t key_state = 0;
    uint8_t keyon_live = 0;
    // The attenuation heard (envelope, SSG-type inversion, AM and total level) as
    // x.8; refreshed by the clock when it changes. A silent operator gets one deep
    // enough that every sample comes out 0.
    uint32_t env_total = silent_attenuation;
    op_cache cache{};
};

struct fm_channel {
    uint32_t choffs = 0;
    int16_t feedback[2] = {0, 0};
    int16_t feedback_in = 0;
    fm_operator op[4];  // in algorithm order O1-O4
    // Register fields, refreshed with the operators.
    uint32_t algorithm = 0;
    uint32_t feedback_shift = 0;  // 0: no feedback
    uint32_t am_shift = 7;
    bool left = true, right = true;
    bool ssg_eg_any = false;     // an operator runs the SSG-type envelope
    bool dynamic_phase = false;  // the LFO modulates the pitch
};

// The F-number latch of one group: the high byte (block and top bits) waiting for
// its low byte.
struct fnum_latch {
    uint8_t high;
    bool full;
};

struct fm_engine {
    uint8_t regs[0x200];
    // Per part, one latch for the channel pairs (A0-A2/A4-A6) and one for the
    // operator pairs (A8-AA/AC-AE). They live here and not in the register array so
    // that no register write reaches them: B8-BF are not chip registers, and a write
    // there lands in the array where nothing reads it.
    fnum_latch latch[2][2];
    uint32_t lfo_counter;
    uint32_t lfo_am;
    uint32_t env_counter;
    uint32_t modified;        // nonzero: refresh caches and key states at the next clock
    uint32_t prepare_count;
    uint32_t active_channels;
    int32_t last_raw_pm;      // the LFO's pitch level at the previous clock
    fm_channel channel[fm_channels];
};

// Register offset of an operator number: four per channel in groups of three channels.
uint32_t operator_offset(uint32_t opnum) {
    return (opnum % 12) + ((opnum % 12) / 3) + 0x100 * (opnum / 12);
}
uint32_t channel_offset(uint32_t chnum) { return (chnum % 3) + 0x100 * (chnum / 3); }

// Register fields. Per channel (offset c): A0/A4 F-number and block, B0 feedback
// (bits 3-5) and algorithm (0-2), B4 left (7), right (6), AM sensitivity (4-5),
// PM sensitivity (0-2). Per operator (offset o): 30 detune (4-6) and multiple (0-3),
// 40 total level (0-6), 50 key scale (6-7) and attack rate (0-4), 60 AM enable (7)
// and decay rate (0-4), 70 sustain rate (0-4), 80 sustain level (4-7) and release
// rate (0-3), 90 SSG-type envelope enable (3) and mode (0-2).
struct fm_regs {
    const uint8_t *r;
    uint32_t lfo_enable() const { return bits(r[0x22], 3, 1); }
    uint32_t lfo_rate() const { return bits(r[0x22], 0, 3); }
    uint32_t multi_freq() const { return bits(r[0x27], 6, 2) != 0; }
    uint32_t multi_block_freq(uint32_t n) const { return r[0xa8 + n] | (bits(r[0xac + n], 0, 6) << 8); }
    uint32_t ch_block_freq(uint32_t c) const { return r[0xa0 + c] | (bits(r[0xa4 + c], 0, 6) << 8); }
    uint32_t ch_feedback(uint32_t c) const { return bits(r[0xb0 + c], 3, 3); }
    uint32_t ch_algorithm(uint32_t c) const { return bits(r[0xb0 + c], 0, 3); }
    uint32_t ch_output_left(uint32_t c) const { return bits(r[0xb4 + c], 7, 1); }
    uint32_t ch_output_right(uint32_t c) const { return bits(r[0xb4 + c], 6, 1); }
    uint32_t ch_am_sens(uint32_t c) const { return bits(r[0xb4 + c], 4, 2); }
    uint32_t ch_pm_sens(uint32_t c) const { return bits(r[0xb4 + c], 0, 3); }
    uint32_t op_detune(uint32_t o) const { return bits(r[0x30 + o], 4, 3); }
    uint32_t op_multiple(uint32_t o) const { return bits(r[0x30 + o], 0, 4); }
    uint32_t op_total_level(uint32_t o) const { return bits(r[0x40 + o], 0, 7); }
    uint32_t op_ksr(uint32_t o) const { return bits(r[0x50 + o], 6, 2); }
    uint32_t op_attack_rate(uint32_t o) const { return bits(r[0x50 + o], 0, 5); }
    uint32_t op_am_enable(uint32_t o) const { return bits(r[0x60 + o], 7, 1); }
    uint32_t op_decay_rate(uint32_t o) const { return bits(r[0x60 + o], 0, 5); }
    uint32_t op_sustain_rate(uint32_t o) const { return bits(r[0x70 + o], 0, 5); }
    uint32_t op_sustain_level(uint32_t o) const { return bits(r[0x80 + o], 4, 4); }
    uint32_t op_release_rate(uint32_t o) const { return bits(r[0x80 + o], 0, 4); }
    uint32_t op_ssg_eg_enable(uint32_t o) const { return bits(r[0x90 + o], 3, 1); }
    uint32_t op_ssg_eg_mode(uint32_t o) const { return bits(r[0x90 + o], 0, 3); }
};

uint32_t effective_rate(uint32_t raw, uint32_t ksr) { return raw == 0 ? 0 : std::min<uint32_t>(raw + ksr, 63); }

uint32_t compute_phase_step(const fm_regs &regs, uint32_t choffs, const op_cache &cache, int32_t lfo_raw_pm) {
    uint32_t fnum = bits(cache.block_freq, 0, 11) << 1;
    uint32_t pm_sens = regs.ch_pm_sens(choffs);
    if (pm_sens != 0) {
        fnum += uint32_t(lfo_pm_adjustment(bits(cache.block_freq, 4, 7), pm_sens, lfo_raw_pm));
        fnum &= 0xfff;
    }
    uint32_t block = bits(cache.block_freq, 11, 3);
    uint32_t step = (fnum << block) >> 2;
    step += uint32_t(cache.detune);
    step &= 0x1ffff;  // a negative detune at the bottom wraps to 17 bits
    return (step * cache.multiple) >> 1;
}

[[gnu::noinline]] void cache_operator(const fm_regs &regs, const fm_operator &op, op_cache &cache) {
    uint32_t choffs = op.choffs, opoffs = op.opoffs;
    uint32_t block_freq = regs.ch_block_freq(choffs);
    // Channel 2 in multi-frequency mode: operators 1-3 take their own frequencies.
    if (choffs == 2 && regs.multi_freq()) {
        if (opoffs == 2) block_freq = regs.multi_block_freq(1);
        else if (opoffs == 10) block_freq = regs.multi_block_freq(2);
        else if (opoffs == 6) block_freq = regs.multi_block_freq(0);
    }
    cache.block_freq = block_freq;

    // Key code: block and the top F-number bit, and a low bit from the next three.
    uint32_t keycode = bits(block_freq, 10, 4) << 1;
    keycode |= bits(0xfe80, bits(block_freq, 7, 4), 1);

    cache.detune = detune_adjustment(regs.op_detune(opoffs), keycode);
    cache.multiple = regs.op_multiple(opoffs) * 2;
    if (cache.multiple == 0) cache.multiple = 1;
    cache.dynamic_phase = regs.lfo_enable() && regs.ch_pm_sens(choffs) != 0;
    cache.phase_step = compute_phase_step(regs, choffs, cache, 0);
    cache.phase_step_pm = 0;
    cache.am_enable = regs.op_am_enable(opoffs);
    cache.ssg_eg_enable = regs.op_ssg_eg_enable(opoffs);
    cache.ssg_eg_mode = uint8_t(regs.op_ssg_eg_mode(opoffs));
    cache.total_level = regs.op_total_level(opoffs) << 3;

    // Sustain level 15 means the bottom of the range (31).
    uint32_t sl = regs.op_sustain_level(opoffs);
    sl |= (sl + 1) & 0x10;
    cache.eg_sustain = sl << 5;

    uint32_t ksrval = keycode >> (regs.op_ksr(opoffs) ^ 3);
    cache.eg_rate[eg_attack] = uint8_t(effective_rate(regs.op_attack_rate(opoffs) * 2, ksrval));
    cache.eg_rate[eg_decay] = uint8_t(effective_rate(regs.op_decay_rate(opoffs) * 2, ksrval));
    cache.eg_rate[eg_sustain] = uint8_t(effective_rate(regs.op_sustain_rate(opoffs) * 2, ksrval));
    cache.eg_rate[eg_release] = uint8_t(effective_rate(regs.op_release_rate(opoffs) * 4 + 2, ksrval));
    cache.eg_rate[0] = 0;
}

void start_attack(const fm_regs &regs, fm_operator &op, bool restart) {
    if (op.env_state == eg_attack) return;
    op.env_state = eg_attack;
    // A key-on starts inverted in the SSG-type modes 4-7; a restart keeps the state.
    if (!restart) {
        op.ssg_inverted = regs.op_ssg_eg_enable(op.opoffs) && (regs.op_ssg_eg_mode(op.opoffs) & 4);
        op.phase = 0;
    }
    if (op.cache.eg_rate[eg_attack] >= 62) op.env_attenuation = 0;
}

void start_release(fm_operator &op) {
    if (op.env_state >= eg_release) return;
    op.env_state = eg_release;
    // Release starts from the level heard, not the inverted counter.
    if (op.ssg_inverted) {
        op.env_attenuation = uint16_t((0x200 - op.env_attenuation) & 0x3ff);
        op.ssg_inverted = false;
    }
}

void clock_keystate(const fm_regs &regs, fm_operator &op, uint32_t keystate) {
    if ((keystate ^ op.key_state) == 0) return;
    op.key_state = uint8_t(keystate);
    if (keystate) start_attack(regs, op, false);
    else start_release(op);
}

// Returns whether the operator is still sounding.
[[gnu::noinline]] bool prepare_operator(const fm_regs &regs, fm_operator &op) {
    cache_operator(regs, op, op.cache);
    clock_keystate(regs, op, op.keyon_live != 0);
    // Without the SSG-type envelope nothing is inverted.
    if (!op.cache.ssg_eg_enable) op.ssg_inverted = false;
    return op.env_state != eg_release || op.env_attenuation < eg_quiet;
}

// SSG-type envelope: acts once the attenuation reaches the midpoint (0x200).
//   mode bit 0: hold at the end instead of repeating
//   mode bit 1: alternate direction (invert) on each repeat
//   mode bit 2: start inverted (attack-like)
[[gnu::noinline]] void clock_ssg_eg(const fm_regs &regs, fm_operator &op) {
    if (!(op.env_attenuation & 0x200)) return;
    uint32_t mode = regs.op_ssg_eg_mode(op.opoffs);
    if (mode & 1) {
        op.ssg_inverted = ((mode >> 2) ^ (mode >> 1)) & 1;
        if (op.env_state != eg_attack) op.env_attenuation = op.ssg_inverted ? 0x200 : 0x3ff;
    } else {
        op.ssg_inverted ^= (mode >> 1) & 1;
        if (op.env_state == eg_decay || op.env_state == eg_sustain) start_attack(regs, op, true);
        if ((mode & 2) == 0) op.phase = 0;
    }
    if (op.env_state == eg_release) op.env_attenuation = 0x3ff;
}

void clock_envelope(const fm_regs &regs, fm_operator &op, uint32_t env_counter) {
    if (op.env_state == eg_attack && op.env_attenuation == 0) op.env_state = eg_decay;
    // Straight on to sustain when the sustain level is already reached.
    if (op.env_state == eg_decay && op.env_attenuation >= op.cache.eg_sustain) op.env_state = eg_sustain;

    uint32_t rate = op.cache.eg_rate[op.env_state];
    uint32_t rate_shift = rate >> 2;
    env_counter <<= rate_shift;
    if (bits(env_counter, 0, 11) != 0) return;
    uint32_t relevant = bits(env_counter, rate_shift <= 11 ? 11 : int(rate_shift), 3);
    uint32_t increment = attenuation_increment(rate, relevant);

    if (op.env_state == eg_attack) {
        // Rates 62 and 63 jump at key-on only; later they do not move.
        if (rate < 62) {
            int32_t att = op.env_attenuation;
            op.env_attenuation = uint16_t(att + ((~att * int32_t(increment)) >> 4));
        }
    } else {
        if (!op.cache.ssg_eg_enable) op.env_attenuation = uint16_t(op.env_attenuation + increment);
        else if (op.env_attenuation < 0x200) op.env_attenuation = uint16_t(op.env_attenuation + 4 * increment);
        if (op.env_attenuation >= 0x400) op.env_attenuation = 0x3ff;
    }
}

inline void clock_operator(const fm_regs &regs, fm_operator &op, bool envelope_tick, uint32_t env_counter,
                           int32_t lfo_raw_pm) {
    if (op.cache.ssg_eg_enable) clock_ssg_eg(regs, op);
    if (envelope_tick) clock_envelope(regs, op, env_counter >> 2);
    // The LFO's pitch level changes only every few hundred clocks: recompute then.
    if (op.cache.dynamic_phase && op.cache.phase_step_pm != lfo_raw_pm) {
        op.cache.phase_step = compute_phase_step(regs, op.choffs, op.cache, lfo_raw_pm);
        op.cache.phase_step_pm = lfo_raw_pm;
    }
    op.phase += op.cache.phase_step;
}

inline uint32_t envelope_attenuation(const fm_operator &op, uint32_t am_offset) {
    uint32_t result = op.env_attenuation;
    if (op.ssg_inverted) result = (0x200 - result) & 0x3ff;
    if (op.cache.am_enable) result += am_offset;
    result += op.cache.total_level;
    return std::min<uint32_t>(result, 0x3ff);
}

// One operator's signed 14-bit output for a 10-bit phase.
inline void refresh_attenuation(fm_operator &op, uint32_t am_offset) {
    op.env_total = op.env_attenuation > eg_quiet ? silent_attenuation : envelope_attenuation(op, am_offset) << 2;
}

inline int32_t compute_volume(const fm_operator &op, uint32_t phase) {
    uint32_t sin_att = sine_wave[phase & 0x3ff];
    int32_t result = attenuation_to_volume((sin_att & 0x7fff) + op.env_total);
    return (sin_att & 0x8000) ? -result : result;
}


// One channel's output, added to the left/right sums. Operators O1-O4 are computed
// in order; a modulating value enters the next operator's phase halved, and each
// carrier's 14-bit value is halved before the sum, which is clipped to 16 bits.
//   0: O1 -> O2 -> O3 -> O4             4: (O1 -> O2) + (O3 -> O4)
//   1: (O1 + O2) -> O3 -> O4            5: O1 -> each of O2, O3, O4; all three heard
//   2: (O1 + (O2 -> O3)) -> O4          6: (O1 -> O2) + O3 + O4
//   3: ((O1 -> O2) + O3) -> O4          7: O1 + O2 + O3 + O4
void output_channel(fm_channel &ch, int32_t *out) {
    int32_t fb = 0;
    if (ch.feedback_shift != 0) fb = (ch.feedback[0] + ch.feedback[1]) >> ch.feedback_shift;
    const int32_t o1 = compute_volume(ch.op[0], (ch.op[0].phase >> 10) + uint32_t(fb));
    ch.feedback_in = int16_t(o1);

    if (!ch.left && !ch.right) return;

    // Operator n (1-3 here) with a modulating value.
    auto op = [&ch](int n, int32_t mod) {
        return compute_volume(ch.op[n], (ch.op[n].phase >> 10) + uint32_t(mod >> 1));
    };
    int32_t o2, o3, result;
    switch (ch.algorithm) {
    case 0:
        o2 = op(1, o1);
        o3 = op(2, o2);
        result = op(3, o3) >> 1;
        break;
    case 1:
        o2 = op(1, 0);
        o3 = op(2, o1 + o2);
        result = op(3, o3) >> 1;
        break;
    case 2:
        o2 = op(1, 0);
        o3 = op(2, o2);
        result = op(3, o1 + o3) >> 1;
        break;
    case 3:
        o2 = op(1, o1);
        o3 = op(2, 0);
        result = op(3, o2 + o3) >> 1;
        break;
    case 4:
        o2 = op(1, o1);
        o3 = op(2, 0);
        result = (op(3, o3) >> 1) + (o2 >> 1);
        break;
    case 5:
        o2 = op(1, o1);
        o3 = op(2, o1);
        result = (op(3, o1) >> 1) + (o2 >> 1) + (o3 >> 1);
        break;
    case 6:
        o2 = op(1, o1);
        o3 = op(2, 0);
        result = (op(3, 0) >> 1) + (o2 >> 1) + (o3 >> 1);
        break;
    default:
        o2 = op(1, 0);
        o3 = op(2, 0);
        result = (op(3, 0) >> 1) + (o1 >> 1) + (o2 >> 1) + (o3 >> 1);
        break;
    }
    result = std::clamp(result, -32768, 32767);
    if (ch.left) out[0] += result;
    if (ch.right) out[1] += result;
}

// Advances the LFO one step; returns the signed pitch level (-7..7) and sets lfo_am.
int32_t clock_lfo(fm_engine &fm, const fm_regs &regs) {
    if (!regs.lfo_enable()) {
        // Stopped, the LFO sits at position 0, whose AM value is the deepest.
        fm.lfo_counter = 0;
        fm.lfo_am = 0x3f;
        return 0;
    }
    // Clocks per LFO step for rates 0-7; the step lives in bits 8-14.
    static const uint8_t max_count[8] = {109, 78, 72, 68, 63, 45, 9, 6};
    uint32_t subcount = uint8_t(fm.lfo_counter++);
    if (subcount >= max_count[regs.lfo_rate()]) fm.lfo_counter += 0x101 - subcount;
    fm.lfo_am = bits(fm.lfo_counter, 8, 6);
    if (bits(fm.lfo_counter, 14, 1) == 0) fm.lfo_am ^= 0x3f;
    int32_t pm = int32_t(bits(fm.lfo_counter, 10, 3));
    if (bits(fm.lfo_counter, 13, 1)) pm ^= 7;
    return bits(fm.lfo_counter, 14, 1) ? -pm : pm;
}

// One FM clock; returns the envelope counter (x.2), whose whole steps also clock ADPCM-A.
[[gnu::noinline]] void prepare_channel(const fm_regs &regs, fm_channel &ch) {
    uint32_t choffs = ch.choffs;
    ch.algorithm = regs.ch_algorithm(choffs);
    uint32_t feedback = regs.ch_feedback(choffs);
    ch.feedback_shift = feedback == 0 ? 0 : 10 - feedback;
    // AM depth by sensitivity 0-3: the LFO's 6-bit value doubled, shifted by 7, 3, 1, 0.
    ch.am_shift = (1u << (regs.ch_am_sens(choffs) ^ 3)) - 1;
    ch.left = regs.ch_output_left(choffs);
    ch.right = regs.ch_output_right(choffs);
}

// Clocks the engine and adds each sounding channel's output to sum. A channel's
// output depends only on its own state and the LFO, so each is heard right after
// its own clock.
uint32_t clock_fm(fm_engine &fm, uint32_t chanmask, int32_t *sum) {
    fm_regs regs{fm.regs};
    bool prepared = false;
    if (fm.modified != 0 || fm.prepare_count++ >= 4096) {
        fm.active_channels = 0;
        for (int c = 0; c < fm_channels; c++) {
            if (!bits(chanmask, c, 1)) continue;
            prepare_channel(regs, fm.channel[c]);
            fm_channel &ch = fm.channel[c];
            bool active = false;
            ch.ssg_eg_any = false;
            for (fm_operator &op : ch.op) {
                active |= prepare_operator(regs, op);
                ch.ssg_eg_any |= op.cache.ssg_eg_enable;
            }
            ch.dynamic_phase = ch.op[0].cache.dynamic_phase;
            if (active) fm.active_channels |= 1u << c;
        }
        fm.modified = 0;
        fm.prepare_count = 0;
        prepared = true;
    }
    // The envelope runs at a third of the output rate.
    if (bits(++fm.env_counter, 0, 2) == 3) fm.env_counter += 1;
    bool envelope_tick = bits(fm.env_counter, 0, 2) == 0;

    uint32_t old_am = fm.lfo_am;
    int32_t lfo_raw_pm = clock_lfo(fm, regs);
    // The heard attenuation moves only with the envelope, the AM level or a write,
    // except under an SSG-type envelope, which may change it on any clock.
    bool refresh = prepared || envelope_tick || fm.lfo_am != old_am;
    bool pm_moved = lfo_raw_pm != fm.last_raw_pm;
    fm.last_raw_pm = lfo_raw_pm;
    for (int c = 0; c < fm_channels; c++) {
        if (!bits(chanmask, c, 1)) continue;
        fm_channel &ch = fm.channel[c];
        ch.feedback[0] = ch.feedback[1];
        ch.feedback[1] = ch.feedback_in;
        if (!refresh && !ch.ssg_eg_any && !(ch.dynamic_phase && pm_moved)) {
            // Most clocks: no envelope step, no new AM or pitch level, nothing
            // written; only the phases move.
            for (fm_operator &op : ch.op) op.phase += op.cache.phase_step;
        } else {
            uint32_t am_offset = (fm.lfo_am << 1) >> ch.am_shift;
            for (fm_operator &op : ch.op) {
                clock_operator(regs, op, envelope_tick, fm.env_counter, lfo_raw_pm);
                if (refresh || op.cache.ssg_eg_enable) refresh_attenuation(op, am_offset);
            }
        }
        if (bits(fm.active_channels, c, 1)) output_channel(ch, sum);
    }
    return fm.env_counter;
}

void fm_write(fm_engine &fm, uint32_t regnum, uint8_t data) {
    fm.modified = 1;
    uint32_t index = regnum & 0xff;
    // A0-AF: F-number pairs, in two groups per part: A0-A2/A4-A6 for the channels,
    // A8-AA/AC-AE for the operators of the channel with per-operator frequencies.
    // Each group has its own latch. A high-byte write (A4-A6, AC-AE) only fills its
    // group's latch. A low-byte write commits itself and the latched high byte
    // together and empties the latch; with the latch empty it is ignored. A3, A7, AB
    // and AF do nothing.
    if ((index & 0xf0) == 0xa0) {
        if (bits(index, 0, 2) == 3) return;
        fnum_latch &latch = fm.latch[bits(regnum, 8, 1)][bits(index, 3, 1)];
        if (index & 4) {
            latch = {uint8_t(data & 0x3f), true};
        } else if (latch.full) {
            fm.regs[regnum] = data;
            fm.regs[regnum | 4] = latch.high;
            latch.full = false;
        }
        return;
    }
    fm.regs[regnum] = data;
    // 0x28: key on/off. Bits 0-1 channel of the group, bit 2 the group, 4-7 operators.
    if (regnum == 0x28) {
        uint32_t c = bits(data, 0, 2);
        if (c == 3) return;
        c += bits(data, 2, 1) * 3;
        uint32_t opmask = bits(data, 4, 4);
        for (int i = 0; i < 4; i++) fm.channel[c].op[i].keyon_live = uint8_t(bits(opmask, i, 1));
    }
}

void fm_reset(fm_engine &fm) {
    std::memset(fm.regs, 0, sizeof fm.regs);
    std::memset(fm.latch, 0, sizeof fm.latch);
    // Both outputs on for every channel.
    fm.regs[0xb4] = fm.regs[0xb5] = fm.regs[0xb6] = 0xc0;
    fm.regs[0x1b4] = fm.regs[0x1b5] = fm.regs[0x1b6] = 0xc0;
    fm.lfo_counter = 0;
    fm.lfo_am = 0;
    fm.modified = 1;
    fm.last_raw_pm = 0;
    for (fm_channel &ch : fm.channel) {
        ch.feedback[0] = ch.feedback[1] = ch.feedback_in = 0;
        for (fm_operator &op : ch.op) {
            op.phase = 0;
            op.env_attenuation = 0x3ff;
            op.env_state = eg_release;
            op.ssg_inverted = false;
            op.key_state = 0;
            op.keyon_live = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// SSG: three square-wave tones, a noise generator and an envelope generator.
//   0-5: tone periods A, B, C (12 bits)   6: noise period (5 bits)
//   7: mixer, bits 0-2 tone off, bits 3-5 noise off (per channel)
//   8-10: level (0-3), bit 4 envelope instead of level
//   11-12: envelope period   13: envelope shape (0 hold, 1 alternate, 2 attack, 3 continue)
// ---------------------------------------------------------------------------

struct ssg_engine {
    uint8_t regs[16];
    uint32_t tone_count[3];
    uint32_t tone_state[3];
    uint32_t envelope_count;
    uint32_t envelope_state;
    uint32_t noise_count;
    uint32_t noise_state;
    // Periods decoded from the registers at each write.
    uint32_t tone_period[3];
    uint32_t noise_period;
    uint32_t envelope_period;
    // The output changes only on a toggle, a noise bit, an envelope step or a
    // write; until then the last sum stands.
    bool changed;
    int32_t last_output;
    // Clocks ahead in which no counter reaches its period: they only count, and are
    // added to the counters in one go (settled) before the next real clock or write.
    uint32_t quiet_clocks;
    uint32_t skipped;
};

// Clocks that pass before a counter at count reaches threshold on its next increment.
inline uint32_t clocks_before(uint32_t count, uint32_t threshold) {
    return threshold > count + 1 ? threshold - count - 1 : 0;
}

void ssg_settle(ssg_engine &ssg) {
    if (ssg.skipped == 0) return;
    for (uint32_t &count : ssg.tone_count) count += ssg.skipped;
    ssg.noise_count += ssg.skipped;
    ssg.envelope_count += ssg.skipped;
    ssg.skipped = 0;
}

void ssg_plan(ssg_engine &ssg) {
    uint32_t q = clocks_before(ssg.noise_count, std::max<uint32_t>(2 * ssg.noise_period, 2));
    q = std::min(q, clocks_before(ssg.envelope_count, ssg.envelope_period));
    for (int c = 0; c < 3; c++) q = std::min(q, clocks_before(ssg.tone_count[c], ssg.tone_period[c]));
    ssg.quiet_clocks = q;
}

void ssg_reset(ssg_engine &ssg) {
    std::memset(&ssg, 0, sizeof ssg);
    ssg.noise_state = 1;
    ssg.changed = true;
}

void ssg_write(ssg_engine &ssg, uint32_t regnum, uint8_t data) {
    ssg_settle(ssg);
    const uint8_t *r = ssg.regs;
    ssg.regs[regnum] = data;
    for (int c = 0; c < 3; c++) ssg.tone_period[c] = r[c * 2] | ((r[c * 2 + 1] & 0xf) << 8);
    ssg.noise_period = r[6] & 0x1f;
    ssg.envelope_period = r[11] | (r[12] << 8);
    // A write of the shape restarts the envelope.
    if (regnum == 0x0d) ssg.envelope_state = 0;
    ssg.changed = true;
    ssg_plan(ssg);
}

// One SSG clock (chip clock / 32).
inline void ssg_clock(ssg_engine &ssg) {
    if (ssg.quiet_clocks != 0) {
        ssg.quiet_clocks--;
        ssg.skipped++;
        return;
    }
    ssg_settle(ssg);
    for (int c = 0; c < 3; c++) {
        if (++ssg.tone_count[c] >= ssg.tone_period[c]) {
            ssg.tone_state[c] ^= 1;
            ssg.tone_count[c] = 0;
            ssg.changed = true;
        }
    }
    // Noise periods count at half this rate; 0 acts as 1.
    ssg.noise_count++;
    if ((ssg.noise_count >> 1) >= ssg.noise_period && ssg.noise_count != 1) {
        uint32_t old = ssg.noise_state;
        ssg.noise_state ^= ((old ^ (old >> 3)) & 1) << 17;
        ssg.noise_state >>= 1;
        ssg.noise_count = 0;
        ssg.changed |= ((old ^ ssg.noise_state) & 1) != 0;
    }
    ssg.envelope_count++;
    if (ssg.envelope_count >= ssg.envelope_period) {
        ssg.envelope_state++;
        ssg.envelope_count = 0;
        ssg.changed = true;
    }
    ssg_plan(ssg);
}

// The sum of the three channels' amplitudes.
inline int32_t ssg_output(ssg_engine &ssg) {
    if (!ssg.changed) return ssg.last_output;
    ssg.changed = false;
    // Level (0-31 in half steps of 1.5 dB) to amplitude.
    static const int16_t amplitudes[32] = {
        0,    32,   78,   141,  178,  222,  262,  306,  369,  441,  509,  585,  701,  836,  965,  1112,
        1334, 1595, 1853, 2146, 2576, 3081, 3576, 4135, 5000, 6006, 7023, 8155, 9963, 11976, 14132, 16382,
    };
    const uint8_t *r = ssg.regs;
    uint32_t shape = r[13];
    uint32_t hold = shape & 1, alternate = (shape >> 1) & 1, attack = (shape >> 2) & 1, cont = (shape >> 3) & 1;
    uint32_t envelope_volume;
    if ((hold | (cont ^ 1)) && ssg.envelope_state >= 32) {
        ssg.envelope_state = 32;
        envelope_volume = ((attack ^ alternate) & cont) ? 31 : 0;
    } else {
        uint32_t a = attack;
        if (alternate) a ^= bits(ssg.envelope_state, 5, 1);
        envelope_volume = (ssg.envelope_state & 31) ^ (a ? 0 : 31);
    }
    int32_t total = 0;
    for (int c = 0; c < 3; c++) {
        uint32_t noise_on = bits(r[7], 3 + c, 1) | (ssg.noise_state & 1);
        uint32_t tone_on = bits(r[7], c, 1) | ssg.tone_state[c];
        uint32_t volume;
        if ((noise_on & tone_on) == 0) volume = 0;
        else if (r[8 + c] & 0x10) volume = envelope_volume;
        else {
            volume = (r[8 + c] & 0xf) * 2;
            if (volume != 0) volume |= 1;
        }
        total += amplitudes[volume];
    }
    ssg.last_output = total;
    return total;
}

// ---------------------------------------------------------------------------
// ADPCM-A: six channels of 4-bit ADPCM from sample memory, one nibble per clock.
//   0x00: bit 7 key off (else key on), bits 0-5 channels   0x01: total level (0-5)
//   0x08-0x0D: left (7), right (6), level (0-4)
//   0x10-0x15 / 0x18-0x1D: start block low / high   0x20-0x25 / 0x28-0x2D: end block
// Addresses count 256-byte blocks; the end block is played to its last byte.
// ---------------------------------------------------------------------------

struct adpcm_a_channel {
    bool playing;
    uint32_t curnibble;
    uint32_t curbyte;
    uint32_t curaddress;
    int32_t accumulator;
    int32_t step_index;
    // Volume from the channel and total levels, decoded at each write.
    bool heard, left, right;
    int32_t mul, shift;
};

// Channel level plus total level in 0.75 dB steps: a multiplier for the low three
// bits, a shift for the rest; the sum 63 is silent.
void adpcm_a_levels(adpcm_a_channel &ch, uint8_t creg, uint8_t total_level_reg) {
    int vol = int((creg & 0x1f) ^ 0x1f) + int((total_level_reg & 0x3f) ^ 0x3f);
    ch.heard = vol < 63;
    ch.mul = 15 - (vol & 7);
    ch.shift = 4 + 1 + (vol >> 3);
    ch.left = creg & 0x80;
    ch.right = creg & 0x40;
}

struct adpcm_a_engine {
    uint8_t regs[0x30];
    adpcm_a_channel channel[6];
    // The summed output changes only on a clock or a write.
    bool changed;
    int32_t output[2];
};

void adpcm_a_reset(adpcm_a_engine &a) {
    std::memset(&a, 0, sizeof a);
    for (int c = 0; c < 6; c++) {
        a.regs[0x08 + c] = 0xdf;
        adpcm_a_levels(a.channel[c], a.regs[0x08 + c], a.regs[0x01]);
    }
    a.changed = true;
}

void adpcm_a_write(adpcm_a_engine &a, uint32_t regnum, uint8_t data) {
    a.regs[regnum] = data;
    a.changed = true;
    if (regnum == 0x01 || (regnum >= 0x08 && regnum <= 0x0d))
        for (int c = 0; c < 6; c++) adpcm_a_levels(a.channel[c], a.regs[0x08 + c], a.regs[0x01]);
    if (regnum != 0) return;
    for (int c = 0; c < 6; c++) {
        if (!bits(data, c, 1)) continue;
        adpcm_a_channel &ch = a.channel[c];
        ch.playing = !(data & 0x80);
        if (ch.playing) {
            ch.curaddress = uint32_t(a.regs[0x10 + c] | (a.regs[0x18 + c] << 8)) << 8;
            ch.curnibble = 0;
            ch.curbyte = 0;
            ch.accumulator = 0;
            ch.step_index = 0;
        }
    }
}

// Returns the channels that reached their end on this clock.
[[gnu::noinline]] uint32_t adpcm_a_clock(adpcm_a_engine &a, ymfm_interface &intf) {
    static const uint16_t steps[49] = {
        16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,   50,   55,   60,   66,   73,
        80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230,  253,  279,  307,  337,  371,
        408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552,
    };
    static const int8_t step_inc[8] = {-1, -1, -1, -1, 2, 5, 7, 9};
    uint32_t ended = 0;
    a.changed = true;
    for (int c = 0; c < 6; c++) {
        adpcm_a_channel &ch = a.channel[c];
        if (!ch.playing) {
            ch.accumulator = 0;
            continue;
        }
        uint32_t data;
        if (ch.curnibble == 0) {
            // Only the low 20 address bits take part in the end comparison.
            uint32_t end = uint32_t((a.regs[0x20 + c] | (a.regs[0x28 + c] << 8)) + 1) << 8;
            if (((ch.curaddress ^ end) & 0xfffff) == 0) {
                ch.playing = false;
                ch.accumulator = 0;
                ended |= 1u << c;
                continue;
            }
            ch.curbyte = intf.external_read(ym2610_access_adpcm_a, ch.curaddress++);
            data = ch.curbyte >> 4;
            ch.curnibble = 1;
        } else {
            data = ch.curbyte & 0xf;
            ch.curnibble = 0;
        }
        int32_t delta = int32_t(2 * (data & 7) + 1) * steps[ch.step_index] / 8;
        if (data & 8) delta = -delta;
        // The 12-bit accumulator wraps.
        ch.accumulator = (ch.accumulator + delta) & 0xfff;
        ch.step_index = std::clamp(ch.step_index + step_inc[data & 7], 0, 48);
    }
    return ended;
}

void adpcm_a_output(adpcm_a_engine &a, int32_t *out) {
    if (!a.changed) {
        out[0] += a.output[0];
        out[1] += a.output[1];
        return;
    }
    a.changed = false;
    int32_t sum[2] = {0, 0};
    for (const adpcm_a_channel &ch : a.channel) {
        if (!ch.heard || ch.accumulator == 0) continue;
        // The 12-bit accumulator as 16 bits, scaled, low two bits dropped.
        int16_t value = int16_t(((int16_t(uint16_t(ch.accumulator << 4)) * ch.mul) >> ch.shift) & ~3);
        if (ch.left) sum[0] += value;
        if (ch.right) sum[1] += value;
    }
    a.output[0] = sum[0];
    a.output[1] = sum[1];
    out[0] += sum[0];
    out[1] += sum[1];
}

// ---------------------------------------------------------------------------
// ADPCM-B: one channel of 4-bit ADPCM at a programmable rate, interpolated.
//   0x00: bit 7 start, 5 external memory, 4 repeat, 0 reset   0x01: left (7), right (6)
//   0x02-0x03: start block   0x04-0x05: end block   0x09-0x0A: delta-N   0x0B: level
//   0x0C-0x0D: limit block (not reachable on this chip; left wide open)
// ---------------------------------------------------------------------------

constexpr int32_t adpcm_b_step_min = 127;
constexpr int32_t adpcm_b_step_max = 24576;

struct adpcm_b_engine {
    uint8_t regs[0x10];
    bool playing;
    bool eos;
    uint32_t curnibble;
    uint32_t curbyte;
    uint32_t curaddress;
    uint32_t position;  // 16-bit fraction of the way to the next nibble
    int32_t accumulator;
    int32_t prev_accum;
    int32_t adpcm_step;
};

uint32_t adpcm_b_start(const adpcm_b_engine &b) { return b.regs[2] | (b.regs[3] << 8); }
uint32_t adpcm_b_end(const adpcm_b_engine &b) { return b.regs[4] | (b.regs[5] << 8); }
uint32_t adpcm_b_limit(const adpcm_b_engine &b) { return b.regs[12] | (b.regs[13] << 8); }

void adpcm_b_reset(adpcm_b_engine &b) {
    std::memset(&b, 0, sizeof b);
    b.regs[12] = b.regs[13] = 0xff;
    b.adpcm_step = adpcm_b_step_min;
}

void adpcm_b_load_start(adpcm_b_engine &b) {
    b.eos = false;
    b.playing = true;
    b.curaddress = (b.regs[0] & 0x20) ? adpcm_b_start(b) << 8 : 0;
    b.curnibble = 0;
    b.curbyte = 0;
    b.position = 0;
    b.accumulator = 0;
    b.prev_accum = 0;
    b.adpcm_step = adpcm_b_step_min;
}

void adpcm_b_write(adpcm_b_engine &b, uint32_t regnum, uint8_t data) {
    b.regs[regnum] = data;
    if (regnum != 0) return;
    if (data & 0x80) adpcm_b_load_start(b);
    else b.eos = false;
    if (data & 0x01) {
        // Reset: stop and forget the sample position.
        b.playing = false;
        b.curnibble = 0;
        b.curbyte = 0;
        b.curaddress = 0;
        b.position = 0;
        b.accumulator = 0;
        b.prev_accum = 0;
        b.adpcm_step = adpcm_b_step_min;
    }
}

void adpcm_b_clock(adpcm_b_engine &b, ymfm_interface &intf) {
    // Stopped, or recording (not modelled): the output holds its last value.
    if (!(b.regs[0] & 0x80) || (b.regs[0] & 0x40) || !b.playing) {
        b.playing = false;
        return;
    }
    uint32_t position = b.position + uint32_t(b.regs[9] | (b.regs[10] << 8));
    b.position = position & 0xffff;
    if (position < 0x10000) return;

    bool external = b.regs[0] & 0x20;
    if (b.curnibble == 0 && external) b.curbyte = intf.external_read(ym2610_access_adpcm_b, b.curaddress);
    uint32_t data = uint8_t(b.curbyte << (4 * b.curnibble)) >> 4;
    b.curnibble ^= 1;
    if (b.curnibble == 0 && external) {
        if (b.curaddress == ((adpcm_b_end(b) + 1) << 8) - 1) {
            // The last byte of the end block is done: loop or stop.
            if (b.regs[0] & 0x10) {
                adpcm_b_load_start(b);
            } else {
                b.accumulator = 0;
                b.prev_accum = 0;
                b.playing = false;
                b.eos = true;
                return;
            }
        } else if (b.curaddress == ((adpcm_b_limit(b) + 1) << 8) - 1) {
            b.curaddress = 0;
        } else {
            b.curaddress = (b.curaddress + 1) & 0xffffff;
        }
    }
    b.prev_accum = b.accumulator;
    int32_t delta = int32_t(2 * (data & 7) + 1) * b.adpcm_step / 8;
    if (data & 8) delta = -delta;
    b.accumulator = std::clamp(b.accumulator + delta, -32768, 32767);
    // Step scale x/64 by the nibble's magnitude: 0.9 0.9 0.9 0.9 1.2 1.6 2.0 2.4.
    static const uint8_t step_scale[8] = {57, 57, 57, 57, 77, 102, 128, 153};
    b.adpcm_step = std::clamp(b.adpcm_step * step_scale[data & 7] / 64, adpcm_b_step_min, adpcm_b_step_max);
}

void adpcm_b_output(const adpcm_b_engine &b, int32_t *out) {
    // Linear interpolation between the last two values by the position fraction.
    int32_t result =
        (b.prev_accum * int32_t((b.position ^ 0xffff) + 1) + b.accumulator * int32_t(b.position)) >> 16;
    result = (result * int32_t(b.regs[11])) >> 9;
    if (b.regs[1] & 0x80) out[0] += result;
    if (b.regs[1] & 0x40) out[1] += result;
}

}  // namespace

// ---------------------------------------------------------------------------
// The chip
// ---------------------------------------------------------------------------

struct ym2610_state {
    ymfm_interface *intf;
    fm_engine fm;
    ssg_engine ssg;
    adpcm_a_engine adpcm_a;
    adpcm_b_engine adpcm_b;
    uint32_t fm_mask;
    uint32_t address;      // latched register address; bit 8 selects part 1
    uint8_t eos_status;    // bits 0-5 ADPCM-A, 7 ADPCM-B; bit 6 tracks ADPCM-B's live end state
    uint8_t flag_mask;
    uint32_t ssg_sample_index;
    int32_t ssg_last;      // the SSG sum after the last clock of the previous frame
};

ymfm_interface::~ymfm_interface() = default;
void ymfm_interface::request_mode_write(uint8_t data) {
    // 0x27: timer control and channel 2's frequency mode. Timers are inert here; the
    // mode bits are read from the register when the operators are refreshed.
    if (engine == nullptr) return;
    engine->fm.regs[0x27] = data;
    engine->fm.modified = 1;
}
void ymfm_interface::request_interrupt_check() {}
void ymfm_interface::set_timer(uint32_t, int32_t) {}
void ymfm_interface::set_busy_end(uint32_t) {}
bool ymfm_interface::is_busy() { return false; }
void ymfm_interface::update_irq(bool) {}
uint8_t ymfm_interface::external_read(uint32_t, uint32_t) { return 0; }
void ymfm_interface::external_write(uint32_t, uint32_t, uint8_t) {}

void ym2610_construct(ym2610 &chip, ymfm_interface &intf, uint8_t channel_mask) {
    build_tables();
    ym2610_state *s = new ym2610_state();
    s->intf = &intf;
    s->fm_mask = channel_mask & 0x3f;
    fm_engine &fm = s->fm;
    for (uint32_t c = 0; c < fm_channels; c++) fm.channel[c].choffs = channel_offset(c);
    // Operators per channel in algorithm order O1-O4 sit at register offsets +0, +8, +4, +12.
    static const uint32_t slot[4] = {0, 6, 3, 9};
    for (uint32_t c = 0; c < fm_channels; c++) {
        for (int i = 0; i < 4; i++) {
            uint32_t opnum = (c % 3) + slot[i] + 12 * (c / 3);
            fm_operator &op = fm.channel[c].op[i];
            op.opoffs = operator_offset(opnum);
            op.choffs = fm.channel[c].choffs;
        }
    }
    fm.env_counter = 0;
    chip.intf = &intf;
    chip.state = s;
    chip.fm_channel_mask = uint8_t(channel_mask);
    intf.engine = s;
}

void ym2610_destruct(ym2610 &chip) {
    if (chip.intf != nullptr && chip.intf->engine == chip.state) chip.intf->engine = nullptr;
    delete chip.state;
    chip.state = nullptr;
}

void ym2610_update_fidelity(ym2610 &chip) {
    // Only the medium rate (one frame per 144 chip clocks, fidelity 2) is modelled;
    // any other value renders at that rate too.
    if (chip.state != nullptr) chip.state->ssg_sample_index = 0;
}

void ym2610_reset(ym2610 &chip) {
    ym2610_state *s = chip.state;
    if (s == nullptr) return;
    fm_reset(s->fm);
    ssg_reset(s->ssg);
    adpcm_a_reset(s->adpcm_a);
    adpcm_b_reset(s->adpcm_b);
    s->eos_status = 0;
    s->flag_mask = 0xbf;
    s->ssg_last = 0;
}

void ym2610_write(ym2610 &chip, uint32_t offset, uint8_t data) {
    ym2610_state *s = chip.state;
    if (s == nullptr) return;
    switch (offset & 3) {
    case 0:
        s->address = data;
        break;
    case 2:
        s->address = 0x100 | data;
        break;
    case 1: {
        // One address latch for both parts: data for the other part is dropped.
        if (s->address & 0x100) break;
        uint32_t a = s->address;
        if (a < 0x0e) {
            ssg_write(s->ssg, a, data);
        } else if (a < 0x10) {
            // I/O ports: absent.
        } else if (a < 0x1c) {
            if (a == 0x10) data = uint8_t((data | 0x20) & ~0x40);
            adpcm_b_write(s->adpcm_b, a & 0x0f, data);
        } else if (a == 0x1c) {
            // Clear the flags named in data; mask them until written again.
            s->flag_mask = uint8_t(~data & 0xbf);
            s->eos_status &= uint8_t(~(data & 0xbf));
        } else if (a == 0x27) {
            s->intf->request_mode_write(data);
        } else {
            fm_write(s->fm, a, data);
        }
        break;
    }
    case 3: {
        if (!(s->address & 0x100)) break;
        uint32_t a = s->address;
        if (a < 0x130) adpcm_a_write(s->adpcm_a, a & 0x3f, data);
        else fm_write(s->fm, a, data);
        break;
    }
    }
}

uint8_t ym2610_read(ym2610 &chip, uint32_t offset) {
    ym2610_state *s = chip.state;
    if (s == nullptr) return 0;
    if ((offset & 3) == 2) return s->eos_status & s->flag_mask;
    return 0;
}

namespace {

inline void clock_fm_and_adpcm(ym2610_state &s, int32_t *out) {
    int32_t sum[2] = {0, 0};
    uint32_t env_counter = clock_fm(s.fm, s.fm_mask, sum);
    if (bits(env_counter, 0, 2) == 0) s.eos_status |= uint8_t(adpcm_a_clock(s.adpcm_a, *s.intf));
    adpcm_b_clock(s.adpcm_b, *s.intf);
    // Bit 6 follows ADPCM-B's end state; a change of it sets or clears bit 7.
    uint8_t live = s.adpcm_b.eos ? 0x40 : 0x00;
    if ((live ^ s.eos_status) & 0x40) s.eos_status = uint8_t((s.eos_status & ~0xc0) | live | (live << 1));

    adpcm_a_output(s.adpcm_a, sum);
    adpcm_b_output(s.adpcm_b, sum);
    out[0] = std::clamp(sum[0], -32768, 32767);
    out[1] = std::clamp(sum[1], -32768, 32767);
}

// The SSG runs 4.5 clocks per frame: even frames take five clocks weighted
// 2, 2, 2, 2, 1; odd frames the previous value weighted 1 and four clocks weighted 2.
inline int32_t resample_ssg(ym2610_state &s) {
    ssg_engine &ssg = s.ssg;
    const bool even = (s.ssg_sample_index & 1) == 0;
    const uint32_t clocks = even ? 5 : 4;
    s.ssg_sample_index++;
    int32_t total;
    if (ssg.quiet_clocks >= clocks && !ssg.changed) {
        // Nothing happens in this frame: nine weights of one level.
        ssg.quiet_clocks -= clocks;
        ssg.skipped += clocks;
        if (!even) return (s.ssg_last + 8 * ssg.last_output) * 2 / 27;
        s.ssg_last = ssg.last_output;
        return 9 * ssg.last_output * 2 / 27;
    }
    if (even) {
        total = 0;
        for (int i = 0; i < 4; i++) {
            ssg_clock(ssg);
            total += 2 * ssg_output(ssg);
        }
        ssg_clock(ssg);
        s.ssg_last = ssg_output(ssg);
        total += s.ssg_last;
    } else {
        total = s.ssg_last;
        for (int i = 0; i < 4; i++) {
            ssg_clock(ssg);
            total += 2 * ssg_output(ssg);
        }
    }
    return total * 2 / 27;
}

}  // namespace

void ym2610_generate(ym2610 &chip, int32_t *out, uint32_t count) {
    ym2610_state *s = chip.state;
    for (uint32_t i = 0; i < count; i++, out += 3) {
        if (s == nullptr) {
            out[0] = out[1] = out[2] = 0;
            continue;
        }
        clock_fm_and_adpcm(*s, out);
        out[2] = resample_ssg(*s);
    }
}
