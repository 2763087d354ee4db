// The sound board: the sound CPU's memory map and ports, the latches to the 68000,
// the catch-up on sound_clock, the chip timers, the render ring and the traces.
#include "sound/sound.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"
#include "sound/sound_state.h"

int64_t sound_clock = 0;
z80_state sound_cpu;
ym_shadow_state ym_shadow;
sound_ring_state sound_ring;
uint32_t sound_bank_offset[4];
uint8_t sound_command = 0;
uint8_t sound_reply = 0;
int sound_rom_select = 1;
int command_pending = 0;
int nmi_enabled = 0;
int nmi_asserted = 0;
int audio_trace = 0;
int command_trace_count = 0;
uint64_t ym_data_write_count = 0;
uint64_t key_write_count = 0;
uint64_t irq_arrival_count = 0;
uint64_t nmi_arrival_count = 0;

namespace {

constexpr int64_t cycles_per_video_frame = 202752;
constexpr int64_t sound_cycles_per_sample = 72;

const uint8_t* game_sound_program = nullptr;
uint64_t game_sound_size = 0;
const uint8_t* system_sound_program = nullptr;
uint8_t sound_ram[2048];
int64_t last_trace_frame = -1;

// Bank windows of the game program: sound CPU addresses, size, offset after reset.
//   0: 0xF000-0xF7FF  2 KB  0xF000   set by a read of port 0x?8
//   1: 0xE000-0xEFFF  4 KB  0xE000   port 0x?9
//   2: 0xC000-0xDFFF  8 KB  0xC000   port 0x?A
//   3: 0x8000-0xBFFF 16 KB  0x8000   port 0x?B
constexpr uint32_t bank_size[4] = {0x800, 0x1000, 0x2000, 0x4000};
constexpr uint32_t bank_reset_offset[4] = {0xF000, 0xE000, 0xC000, 0x8000};

long long trace_frame() { return (long long)(cycle_count / cycles_per_video_frame); }

uint8_t bank_read(int window, uint16_t address) {
    uint64_t n = game_sound_size;
    if (game_sound_program == nullptr || n == 0) return 0xFF;
    // The offset keeps only the bits of the program's size, never more than 18.
    uint32_t mask = uint32_t(n - 1) & 0x3FFFF;
    uint32_t index = (sound_bank_offset[window] & mask) + (address & (bank_size[window] - 1));
    return game_sound_program[index % n];
}

// The interrupt request follows the timer flags: asserted while either is set.
void timer_control_write(uint8_t v) {
    uint8_t c = ym_shadow.timer_ctrl;
    if (audio_trace) {
        std::fprintf(stderr,
                     "[ym] f=%lld timer ctrl %02X ctrl=%02X status=%02X ta=%02X%02X tb=%02X clock=%lld "
                     "da=%lld db=%lld\n",
                     trace_frame(), v, c, ym_shadow.timer_status, ym_shadow.regs[0][0x25],
                     ym_shadow.regs[0][0x24], ym_shadow.regs[0][0x26], (long long)sound_clock,
                     (long long)ym_shadow.timer_a_deadline, (long long)ym_shadow.timer_b_deadline);
    }
    // Load bits: a rising bit starts the timer, a held bit lets it run on, a clear one stops it.
    if (v & 1) {
        if (!(c & 1)) ym_shadow.timer_a_deadline = sound_clock + timer_a_period();
    } else {
        ym_shadow.timer_a_deadline = INT64_MAX;
    }
    if (v & 2) {
        if (!(c & 2)) ym_shadow.timer_b_deadline = sound_clock + timer_b_period();
    } else {
        ym_shadow.timer_b_deadline = INT64_MAX;
    }
    if (v & 0x10) ym_shadow.timer_status &= ~1;
    if (v & 0x20) ym_shadow.timer_status &= ~2;
    ym_shadow.timer_ctrl = v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Memory map
//   0x0000-0x7FFF  sound program: the system's (sound_rom_select 1) or the game's
//   0x8000-0xF7FF  four bank windows into the game's program
//   0xF800-0xFFFF  2 KB RAM
// ---------------------------------------------------------------------------

uint8_t sound_mem_read(void*, uint16_t address) {
    if (address >= 0xF800) return sound_ram[address & 0x7FF];
    if (address >= 0xF000) return bank_read(0, address);
    if (address >= 0xE000) return bank_read(1, address);
    if (address >= 0xC000) return bank_read(2, address);
    if (address >= 0x8000) return bank_read(3, address);
    if (sound_rom_select) return system_sound_program ? system_sound_program[address] : 0xFF;
    if (game_sound_program == nullptr || game_sound_size == 0) return 0xFF;
    return game_sound_program[address % game_sound_size];
}

void sound_mem_write(void*, uint16_t address, uint8_t value) {
    if (address >= 0xF800) sound_ram[address & 0x7FF] = value;
}

// ---------------------------------------------------------------------------
// Ports, decoded by the low four bits
//   read   0: command latch (acknowledges it)   4: timer flags   5: shadow of the
//          latched part-0 register   6/7: chip read 2/3   8-B: bank switch
//   write  0: clear the command latch   4-7: chip address/data   8: NMI enable
//          (port bit 4 clear) or disable (set)   C: reply latch
// ---------------------------------------------------------------------------

uint8_t sound_port_read(z80_state& state, uint8_t port) {
    switch (port & 0xF) {
    case 0:
        command_pending = 0;
        nmi_asserted = 0;
        return sound_command;
    case 4:
        ym_update_timers();
        return ym_shadow.timer_status & 3;
    case 5:
        ym_update_timers();
        return ym_shadow.regs[0][ym_shadow.addr[0]];
    case 6:
        // The chip's end-of-sample flags as the chip model keeps them: its ADPCM-B
        // flag clears by itself on the first frame after a new start or a stop, so a
        // program polling here sees it only until then. Passed through unchanged.
        ym_update_timers();
        render_up_to_now();
        return ym_read(2);
    case 7:
        ym_update_timers();
        render_up_to_now();
        return ym_read(3);
    case 8:
    case 9:
    case 0xA:
    case 0xB: {
        // The bank number rides on the upper half of the port address: A for
        // IN A,(n), else B. PC points past the two bytes of the input instruction.
        uint8_t opcode = sound_mem_read(nullptr, uint16_t(state.pc - 2));
        uint8_t upper = opcode == 0xDB ? state.a : state.b;
        int window = port & 3;
        sound_bank_offset[window] = uint32_t(upper) * bank_size[window];
        return 0;
    }
    default:
        return 0;
    }
}

void sound_port_write(z80_state&, uint8_t port, uint8_t value) {
    switch (port & 0xF) {
    case 0:
        sound_command = 0;
        break;
    case 4:
    case 5:
    case 6:
    case 7: {
        ym_update_timers();
        // The shadow keeps one address per part; the chip model keeps a single
        // latch for both. Both see every write, so they agree for a program that
        // writes an address before its data, as the sound programs do.
        int part = (port & 3) >> 1;
        if ((port & 1) == 0) {
            ym_shadow.addr[part] = value;
        } else {
            uint8_t reg = ym_shadow.addr[part];
            ym_shadow.regs[part][reg] = value;
            if (part == 0) {
                ym_data_write_count++;
                if (reg == 0x28) key_write_count++;
                if (reg == 0x27) timer_control_write(value);
            }
        }
        render_up_to_now();
        ym_write(port & 3, value);
        break;
    }
    case 8:
        nmi_enabled = (port & 0x10) ? 0 : 1;
        if (nmi_enabled && command_pending) {
            if (!nmi_asserted) z80_nmi(sound_cpu);
            nmi_asserted = 1;
        } else {
            nmi_asserted = 0;
        }
        break;
    case 0xC:
        sound_reply = value;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The 68000's side
// ---------------------------------------------------------------------------

void sound_write_command(uint32_t byte) {
    sound_catch_up();
    sound_command = uint8_t(byte);
    command_pending = 1;
    if (nmi_enabled) {
        if (!nmi_asserted) z80_nmi(sound_cpu);
        nmi_asserted = 1;
    } else {
        nmi_asserted = 0;
    }
    if (audio_trace) {
        int before = command_trace_count++;
        if (before < 400)
            std::fprintf(stderr, "[audio] cmd %02X frame %lld bios=%d\n", sound_command, trace_frame(),
                         sound_rom_select);
    }
}

uint32_t sound_read_reply() {
    sound_catch_up();
    return sound_reply;
}

void sound_select_rom(int select) {
    if (select == sound_rom_select) return;
    sound_catch_up();
    if (audio_trace)
        std::fprintf(stderr, "[audio] select %s frame %lld\n", select ? "BIOS" : "cart", trace_frame());
    sound_rom_select = select;
}

// ---------------------------------------------------------------------------
// Timing
// ---------------------------------------------------------------------------

int64_t timer_a_period() {
    int64_t ta = int64_t(ym_shadow.regs[0][0x24]) * 4 + (ym_shadow.regs[0][0x25] & 3);
    return (1024 - ta) * 72;
}

int64_t timer_b_period() { return (256 - int64_t(ym_shadow.regs[0][0x26])) * 1152; }

// Timers are periodic: an expiry moves the deadline on by whole periods and sets
// the flag only when its enable bit is set.
void ym_update_timers() {
    if (ym_shadow.timer_a_deadline <= sound_clock) {
        int64_t period = timer_a_period();
        while (ym_shadow.timer_a_deadline <= sound_clock) ym_shadow.timer_a_deadline += period;
        if (ym_shadow.timer_ctrl & 4) ym_shadow.timer_status |= 1;
    }
    if (ym_shadow.timer_b_deadline <= sound_clock) {
        int64_t period = timer_b_period();
        while (ym_shadow.timer_b_deadline <= sound_clock) ym_shadow.timer_b_deadline += period;
        if (ym_shadow.timer_ctrl & 8) ym_shadow.timer_status |= 2;
    }
}

// Runs whole instructions until sound_clock reaches the 68000's present; the last
// one may end past it, and the surplus carries into the next catch-up.
void sound_catch_up() {
    const int64_t target = cycle_count / 3;
    while (sound_clock < target) {
        sound_cpu.int_state.irq_pending = (ym_shadow.timer_status & 3) != 0;
        if (z80_halted_idle(sound_cpu)) {
            // Waiting in HALT, nothing changes but the clock and the refresh register
            // until the target or a chip timer's deadline: take those steps at once.
            int64_t stop = target;
            if (ym_shadow.timer_a_deadline < stop) stop = ym_shadow.timer_a_deadline;
            if (ym_shadow.timer_b_deadline < stop) stop = ym_shadow.timer_b_deadline;
            constexpr int64_t halt_step = 4;
            int64_t steps = stop > sound_clock ? (stop - sound_clock + halt_step - 1) / halt_step : 1;
            z80_idle_steps(sound_cpu, uint64_t(steps));
            sound_clock += steps * halt_step;
            ym_update_timers();
            continue;
        }
        uint64_t cycles_before = sound_cpu.cycles;
        uint16_t pc_before = sound_cpu.pc;
        z80_step(sound_cpu);
        sound_clock += uint32_t(sound_cpu.cycles - cycles_before);
        if (sound_cpu.pc == 0x0038 && pc_before != 0x0038) irq_arrival_count++;
        else if (sound_cpu.pc == 0x0066 && pc_before != 0x0066) nmi_arrival_count++;
        ym_update_timers();
    }
}

int sound_init(const uint8_t* game_program, uint64_t game_program_size, const uint8_t* system_program,
               const uint8_t* const* sample_roms, const uint64_t* sample_sizes, int sample_count) {
    audio_trace = std::getenv("OV_AUDIO_TRACE") != nullptr;
    ym_create(sample_roms, sample_sizes, sample_count);
    game_sound_program = game_program;
    game_sound_size = game_program_size;
    system_sound_program = system_program;
    sound_command = 0;
    sound_reply = 0;
    sound_reset();
    return 0;
}

void sound_reset() {
    z80_reset(sound_cpu);
    sound_cpu.read_mem = sound_mem_read;
    sound_cpu.write_mem = sound_mem_write;
    sound_cpu.read_port = sound_port_read;
    sound_cpu.write_port = sound_port_write;
    std::memset(sound_ram, 0, sizeof sound_ram);
    nmi_enabled = command_pending = nmi_asserted = 0;
    for (int w = 0; w < 4; w++) sound_bank_offset[w] = bank_reset_offset[w];
    std::memset(&ym_shadow, 0, sizeof ym_shadow);
    ym_shadow.timer_a_deadline = INT64_MAX;
    ym_shadow.timer_b_deadline = INT64_MAX;
    sound_clock = cycle_count / 3;
    ym_reset();
    sound_ring.read = 0;
    sound_ring.fill = 0;
    sound_ring.rendered = sound_clock / sound_cycles_per_sample;
}

// ---------------------------------------------------------------------------
// The ring
// ---------------------------------------------------------------------------

void render_up_to_now() {
    const int64_t target = sound_clock / sound_cycles_per_sample;
    while (sound_ring.rendered < target) {
        int64_t w = (sound_ring.read + sound_ring.fill) % sound_ring_size;
        int64_t k = target - sound_ring.rendered;
        if (k > sound_ring_size - w) k = sound_ring_size - w;  // one render never wraps
        ym_render(sound_ring.frames + w * 2, uint64_t(k));
        sound_ring.rendered += k;
        sound_ring.fill += k;
        if (sound_ring.fill > sound_ring_size) {
            // Overflow: the oldest frames were overwritten.
            sound_ring.read = (sound_ring.read + sound_ring.fill) % sound_ring_size;
            sound_ring.fill = sound_ring_size;
        }
    }
}

uint64_t sound_fetch_audio(int16_t* out, uint64_t max) {
    sound_catch_up();
    render_up_to_now();
    if (audio_trace) {
        long long frame = trace_frame();
        if (frame != last_trace_frame && frame % 60 == 0) {
            std::fprintf(stderr,
                         "[audio] f=%lld pc=%04X bios=%d banks=%05X/%05X/%05X/%05X cmd=%02X rpy=%02X ring=%zu "
                         "n=%lld ym=%02X ctrl=%02X ip=%d w=%lld key=%lld irq=%lld nmi=%lld\n",
                         frame, sound_cpu.pc, sound_rom_select, sound_bank_offset[0], sound_bank_offset[1],
                         sound_bank_offset[2], sound_bank_offset[3], sound_command, sound_reply,
                         size_t(sound_ring.fill), (long long)sound_ring.rendered, ym_shadow.timer_status,
                         ym_shadow.timer_ctrl, int(sound_cpu.int_state.irq_pending),
                         (long long)ym_data_write_count, (long long)key_write_count,
                         (long long)irq_arrival_count, (long long)nmi_arrival_count);
            last_trace_frame = frame;
        }
    }
    uint64_t n = max < uint64_t(sound_ring.fill) ? max : uint64_t(sound_ring.fill);
    for (uint64_t i = 0; i < n; i++) {
        int64_t from = (sound_ring.read + int64_t(i)) % sound_ring_size;
        out[i * 2] = sound_ring.frames[from * 2];
        out[i * 2 + 1] = sound_ring.frames[from * 2 + 1];
    }
    sound_ring.read = (sound_ring.read + int64_t(n)) % sound_ring_size;
    sound_ring.fill -= int64_t(n);
    return n;
}

void sound_shutdown() {}
