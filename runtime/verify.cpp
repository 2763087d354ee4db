// Verification of native blocks: each block that runs natively is replayed in the
// interpreter from the same state, with its data reads answered from the native
// block's bus log, and the registers and bus accesses of both runs are compared.
#include <cstdio>
#include <cstring>

#include "platform/m68k/m68k.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/exec.h"
#include "runtime/interp.h"

// Set only through set_verify in this file.
uint32_t verify_enabled;
// Incremented once at the end of every verified_call, whether or not that block mismatched.
uint64_t verified_blocks;
// Counts every mismatching block, including those past the first reported_mismatches that are no
// longer printed.
uint64_t mismatch_count;
uint32_t replay_active;

namespace {

// Only the first 20 mismatches print a report; later ones only raise mismatch_count.
constexpr uint64_t reported_mismatches = 20;
// Caps both the stored interpreter access log and the rows printed in a report; accesses beyond 64
// are still counted but not stored.
constexpr size_t replay_log_size = 64;
// pc_history is a ring indexed by replayed % 48, so it keeps the PCs of the last 48 replayed
// instructions.
constexpr size_t pc_history_size = 48;

// Points at the records returned by bus_log_end; replay_position is the index of the next native
// record the interpreter must match.
const bus_access* native_log;
size_t native_length;
uint64_t replay_position;
// Latches at the first divergence so replay_text keeps the earliest difference and later ones do
// not overwrite it.
uint32_t replay_mismatch;
char replay_text[256];
bus_access interp_access_log[replay_log_size];
uint64_t interp_access_count;
uint32_t pc_history[pc_history_size];

// Passed to interp_set_replay for the length of the replay and cleared right after it.
const interp_replay_hooks replay_hooks = {replay_read16, replay_write};

// The register state compared between the native run and the replay.
struct block_state {
    uint32_t d[8], a[8], other_sp, pc;
    uint8_t x, n, z, v, c, s, t, ipl;
};

// Leaves out cpu.stopped and the cycle count; verified_call saves and restores those separately.
block_state capture() {
    block_state state;
    std::memcpy(state.d, cpu.d, sizeof state.d);
    std::memcpy(state.a, cpu.a, sizeof state.a);
    state.other_sp = cpu.other_sp;
    state.pc = cpu.pc;
    state.x = cpu.x, state.n = cpu.n, state.z = cpu.z, state.v = cpu.v, state.c = cpu.c;
    state.s = cpu.s, state.t = cpu.t, state.ipl = cpu.ipl;
    return state;
}

void restore(const block_state& state) {
    std::memcpy(cpu.d, state.d, sizeof state.d);
    std::memcpy(cpu.a, state.a, sizeof state.a);
    cpu.other_sp = state.other_sp;
    cpu.pc = state.pc;
    cpu.x = state.x, cpu.n = state.n, cpu.z = state.z, cpu.v = state.v, cpu.c = state.c;
    cpu.s = state.s, cpu.t = state.t, cpu.ipl = state.ipl;
}

// Packs the fields into the SR layout only for printing: for example s=1, ipl=7, z=1 gives
// 0x2000|0x0700|0x0004 = $2704.
uint16_t packed_sr(const block_state& state) {
    return uint16_t(state.t << 15 | state.s << 13 | state.ipl << 8 | state.x << 4 | state.n << 3 |
                    state.z << 2 | state.v << 1 | state.c);
}

// PC is compared on its low 24 bits only, so $00123456 and $FF123456 count as equal.
bool states_differ(const block_state& native, const block_state& interp) {
    if (std::memcmp(native.d, interp.d, sizeof native.d) || std::memcmp(native.a, interp.a, sizeof native.a))
        return true;
    return native.other_sp != interp.other_sp || native.x != interp.x || native.n != interp.n ||
           native.z != interp.z || native.v != interp.v || native.c != interp.c || native.s != interp.s ||
           native.ipl != interp.ipl || ((native.pc ^ interp.pc) & 0xFFFFFF) != 0;
}

// The count keeps growing past the 64 stored entries, so the access-count check and the report
// still see the true total.
void log_replay_access(uint8_t is_write, int size, uint32_t address, uint32_t value) {
    if (interp_access_count < replay_log_size)
        interp_access_log[interp_access_count] = {is_write, uint8_t(size), address, value};
    interp_access_count++;
}

// "R16 $10F300=1234", or an empty text when the log has no such record.
void describe_access(char* text, size_t room, const bus_access* record) {
    if (!record) {
        text[0] = 0;
        return;
    }
    std::snprintf(text, room, "%s%d $%06X=%X", record->is_write ? "W" : "R", record->size * 8,
                  record->address, record->value);
}

// Prints the first bus difference, the native and interpreter logs side by side, each differing
// register, then a disassembly of the last replayed instructions.
void report(uint32_t entry_pc, uint64_t instructions, uint64_t replayed, const block_state& native,
            const block_state& interp) {
    std::fprintf(stderr, "[verify] MISMATCH in block entered at $%06X (%llu instructions)\n", entry_pc,
                 (unsigned long long)instructions);
    if (replay_mismatch) {
        std::fprintf(stderr, "  bus: %s\n", replay_text);
        // Shows as many rows as the longer log, capped at 64; the shorter side's column is left
        // blank once it runs out.
        uint64_t rows = native_length > interp_access_count ? native_length : interp_access_count;
        for (uint64_t j = 0; j < rows && j < replay_log_size; j++) {
            char native_text[64], interp_text[64];
            describe_access(native_text, sizeof native_text, j < native_length ? &native_log[j] : nullptr);
            describe_access(interp_text, sizeof interp_text,
                            j < interp_access_count ? &interp_access_log[j] : nullptr);
            std::fprintf(stderr, "    native %-24s interp %s\n", native_text, interp_text);
        }
    }
    for (int i = 0; i < 8; i++) {
        if (native.d[i] != interp.d[i])
            std::fprintf(stderr, "  D%d native %08X interp %08X\n", i, native.d[i], interp.d[i]);
        if (native.a[i] != interp.a[i])
            std::fprintf(stderr, "  A%d native %08X interp %08X\n", i, native.a[i], interp.a[i]);
    }
    if (native.pc != interp.pc) std::fprintf(stderr, "  PC native %06X interp %06X\n", native.pc, interp.pc);
    if (native.other_sp != interp.other_sp)
        std::fprintf(stderr, "  other SP native %08X interp %08X\n", native.other_sp, interp.other_sp);
    if (packed_sr(native) != packed_sr(interp))
        std::fprintf(stderr, "  SR native %04X interp %04X (XNZVC)\n", packed_sr(native), packed_sr(interp));
    // With replayed = 100 this shows k = 52 to 99, which are ring slots 4 to 47 and then 0 to 3,
    // oldest first.
    uint64_t shown = replayed < pc_history_size ? replayed : pc_history_size;
    for (uint64_t k = replayed - shown; k < replayed; k++) {
        uint32_t pc = pc_history[k % pc_history_size];
        char text[256];
        m68k_interp_disassemble(text, pc, 1);
        std::fprintf(stderr, "    %06X  %s\n", pc, text);
    }
}

}  // namespace

void set_verify(uint32_t flag) { verify_enabled = flag; }

// A read matches only if the next native record is a read of the same size and address; it then
// returns the value the native run read, so both runs see the same data. On a mismatch it returns
// 0 and does not advance, and every later access is compared against that same record.
uint32_t replay_read16(uint32_t address, int size) {
    address &= 0xFFFFFF;
    log_replay_access(0, size, address, 0);
    if (replay_position < native_length) {
        const bus_access& record = native_log[replay_position];
        if (!record.is_write && record.size == size && record.address == address) {
            replay_position++;
            return record.value;
        }
        if (!replay_mismatch) {
            replay_mismatch = 1;
            std::snprintf(replay_text, sizeof replay_text, "interpreter read%d $%06X where native did %s%d $%06X",
                          size * 8, address, record.is_write ? "write" : "read", record.size * 8, record.address);
        }
        return 0;
    }
    if (!replay_mismatch) {
        replay_mismatch = 1;
        std::snprintf(replay_text, sizeof replay_text, "interpreter read%d $%06X after native's last access",
                      size * 8, address);
    }
    return 0;
}

// The write is only compared with the native log, here including its value, and is not passed to
// the bus; a mismatch records only the first difference.
void replay_write(uint32_t address, int size, uint32_t value) {
    address &= 0xFFFFFF;
    log_replay_access(1, size, address, value);
    if (replay_position < native_length) {
        const bus_access& record = native_log[replay_position];
        if (record.is_write && record.size == size && record.address == address && record.value == value) {
            replay_position++;
            return;
        }
        if (!replay_mismatch) {
            replay_mismatch = 1;
            std::snprintf(replay_text, sizeof replay_text,
                          "interpreter write%d $%06X=%X where native did %s%d $%06X=%X", size * 8, address, value,
                          record.is_write ? "write" : "read", record.size * 8, record.address, record.value);
        }
        return;
    }
    if (!replay_mismatch) {
        replay_mismatch = 1;
        std::snprintf(replay_text, sizeof replay_text, "interpreter write%d $%06X=%X after native's last access",
                      size * 8, address, value);
    }
}

// Runs the native routine with bus logging, captures its result, rewinds to the saved entry state,
// and replays the same number of instructions in the interpreter against the native log. It then
// compares the two runs and finally puts back the native result.
void verified_call(recompiled_routine routine, uint32_t entry_pc) {
    uint64_t instructions_before = instruction_count;
    block_state saved = capture();

    bus_log_begin();
    routine();
    const bus_access* records = nullptr;
    size_t length = bus_log_end(&records);

    block_state native = capture();
    uint8_t native_stopped = cpu.stopped;
    int64_t native_cycles = cycle_count;
    uint64_t instructions = instruction_count - instructions_before;

    restore(saved);
    // The replay starts running even if the native run ended stopped, with the interrupt level at
    // 0.
    cpu.stopped = 0;
    sync_to_interp();
    m68k_interp_set_irq_level(0);

    native_log = records;
    native_length = length;
    replay_position = 0;
    replay_mismatch = 0;
    interp_access_count = 0;
    replay_active = 1;
    interp_set_replay(&replay_hooks);
    uint64_t replayed = 0;
    // Stops early if the interpreter stops, so replayed can be smaller than instructions; register
    // index 16 is read before each step to fill the PC history.
    while (replayed < instructions) {
        if (m68k_is_stopped()) break;
        pc_history[replayed % pc_history_size] = m68k_interp_read_reg(nullptr, 16);
        m68k_interp_run(1);
        replayed++;
    }
    interp_set_replay(nullptr);
    replay_active = 0;
    sync_from_interp();

    // Catches a replay that matched every access but consumed fewer native records. For example, 3
    // matched out of 5 native accesses reports "3 accesses, native 5".
    if (!replay_mismatch && replay_position != length) {
        replay_mismatch = 1;
        std::snprintf(replay_text, sizeof replay_text, "interpreter made %zu accesses, native %zu",
                      size_t(replay_position), length);
    }
    block_state interp = capture();
    if (replay_mismatch || states_differ(native, interp)) {
        mismatch_count++;
        if (mismatch_count <= reported_mismatches) report(entry_pc, instructions, replayed, native, interp);
    }

    // The native result always stands and the interpreter's cycles are discarded, so verification
    // never changes how execution goes on.
    restore(native);
    cpu.stopped = native_stopped;
    cycle_count = native_cycles;
    verified_blocks++;
}
