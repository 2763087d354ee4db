// The 68000's side of the video chip: the VRAM port, the mode register, the raster
// timer, the vertical blank, the interrupt acknowledge and the line counter.
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/interp.h"
#include "video/video.h"

uint16_t vram[65536];
video_register_file video_regs = {0, 1, 0, 0, 0, 0, 0, 0, no_timer_event};

namespace {

// Timer control bits (bits 4-7 of the mode word).
constexpr uint8_t timer_irq_enable = 0x10;     // an event raises level 2
constexpr uint8_t timer_arm_on_reload = 0x20;  // writing the reload's low half arms the timer
constexpr uint8_t timer_arm_on_vblank = 0x40;  // every vblank arms the timer
constexpr uint8_t timer_periodic = 0x80;       // every event re-arms it from its own cycle

constexpr uint32_t timer_stopped = 0xFFFFFFFF;  // reload value that never fires

// Addresses 0x8000-0xFFFF all land in the 2K words from 0x8000.
inline uint32_t effective_word(uint16_t address) {
    return (address & 0x8000) ? (0x8000u | (address & 0x7FF)) : address;
}

inline int64_t timer_period() { return 2 * (int64_t(video_regs.timer_reload) + 1); }

void set_timer_event(int64_t cycle) {
    video_regs.timer_event = cycle;
    lower_cycle_deadline(cycle);
}

// Replaces any pending event with one a period from now, or none for the stopped reload.
void arm_timer() {
    if (video_regs.timer_reload == timer_stopped) {
        video_regs.timer_event = no_timer_event;
        return;
    }
    set_timer_event(cycle_count + timer_period());
}

// A frame's 264 lines read 0xF8-0x1FF in bits 7-15: lines -16..239 as 0x100 + 16 + line,
// lines 240..247 as 0xF8..0xFF. The last line runs after frame_start_cycle has moved on,
// so its distance is negative and the division must round towards minus infinity.
uint16_t line_counter() {
    int64_t distance = cycle_count - frame_start_cycle;
    int64_t b = distance / cycles_per_line;
    if (distance % cycles_per_line < 0) b -= 1;
    int64_t v = b + 0x100 <= 0x1FF ? b + 0x100 : b - 8;
    // Shifted unsigned: long before the frame start (never in the frame loop) v is negative.
    return uint16_t((uint64_t(v) << 7) | (video_regs.anim_counter & 7));
}

}  // namespace

void video_reset() {
    std::memset(vram, 0, sizeof vram);
    video_regs = video_register_file{0, 1, 0, 0, 0, 0, 0, 0, no_timer_event};
}

// Reads, by address bits 1-2:
//   0x0  VRAM word at vram_address (reading never moves the address)
//   0x2  the same
//   0x4  vram_modulo
//   0x6  line counter: line code in bits 7-15, anim_counter & 7 in bits 0-2
uint16_t video_reg_read(uint32_t address) {
    switch (address & 0x6) {
    case 0x0:
    case 0x2: return vram[effective_word(video_regs.vram_address)];
    case 0x4: return video_regs.vram_modulo;
    default: return line_counter();
    }
}

// Writes, by address bits 1-3:
//   0x0  vram_address
//   0x2  VRAM data; then the address steps by vram_modulo within its low 15 bits
//   0x4  vram_modulo
//   0x6  mode: bits 8-15 anim_speed, bits 4-7 timer_control, bit 3 anim_disable
//   0x8  timer_reload bits 16-31
//   0xA  timer_reload bits 0-15; arms the timer when timer_control bit 5 is set
//   0xC  interrupt acknowledge: bit 0 clears level 3, bit 1 level 2, bit 2 level 1
//   0xE  ignored
void video_reg_write(uint32_t address, uint16_t value) {
    video_register_file& r = video_regs;
    switch (address & 0xE) {
    case 0x0: r.vram_address = value; break;
    case 0x2:
        vram[effective_word(r.vram_address)] = value;
        r.vram_address = uint16_t(((r.vram_address + r.vram_modulo) & 0x7FFF) |
                                  (r.vram_address & 0x8000));
        break;
    case 0x4: r.vram_modulo = value; break;
    case 0x6:
        r.anim_speed = uint8_t(value >> 8);
        r.timer_control = uint8_t(value & 0xF0);
        r.anim_disable = (value >> 3) & 1;
        break;
    case 0x8: r.timer_reload = (r.timer_reload & 0x0000FFFF) | uint32_t(value) << 16; break;
    case 0xA:
        r.timer_reload = (r.timer_reload & 0xFFFF0000) | value;
        if (r.timer_control & timer_arm_on_reload) arm_timer();
        break;
    case 0xC:
        if (value & 1) pending_irq &= uint8_t(~0x04);
        if (value & 2) pending_irq &= uint8_t(~0x02);
        if (value & 4) pending_irq &= uint8_t(~0x01);
        refresh_interp_irq();
        break;
    default: break;
    }
}

int64_t raster_timer_next_event() { return video_regs.timer_event; }

void raster_timer_fire() {
    int64_t event = video_regs.timer_event;
    video_regs.timer_event = no_timer_event;
    if (video_regs.timer_control & timer_irq_enable) pending_irq |= 0x02;
    // A periodic timer counts from its own event, so overshooting it does not drift.
    if ((video_regs.timer_control & timer_periodic) && video_regs.timer_reload != timer_stopped)
        set_timer_event(event + timer_period());
}

void video_vblank() {
    pending_irq |= 0x01;
    video_register_file& r = video_regs;
    if (r.anim_disable != 1) {
        if (r.anim_countdown > 0) {
            r.anim_countdown -= 1;
        } else {
            r.anim_counter = uint8_t(r.anim_counter + 1);
            r.anim_countdown = r.anim_speed;
        }
    }
    if (r.timer_control & timer_arm_on_vblank) arm_timer();
}
