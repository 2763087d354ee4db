// The 68000 interpreter: a 65,536-entry handler table built once from the decoder, with
// one handler per instruction, operand size and addressing mode (templates), so that the
// addressing is resolved when the table is built and not at every instruction. Each
// handler dispatches the next instruction itself (see `chained`). Flags are kept as
// separate 0/1 words, Z as the last result (`not_z`), so that setting them is a few stores.
//
// Cycles: the base count of the opcode word (from the decoder) is charged before the
// handler runs; handlers add the run-time parts (branches, DBcc, shift counts, MOVEM,
// MULU/MULS, Scc, RESET) and exceptions replace the base count by the exception's total.
#include <cstring>

#include "platform/m68k/decoder.h"
#include "platform/m68k/m68k.h"

// Forces the small helpers below into each handler, so that a handler's mode and size tests fold
// away at compile time and no call is left per access.
#define M68K_INLINE inline __attribute__((always_inline))

namespace {

// ---------------------------------------------------------------------------------------
// State

struct interp_state {
    // Indexed by register number, D0-D7 at 0-7 and A0-A7 at 8-15. The index word of an (d8,An,Xn)
    // operand and the MOVEM register masks use this same numbering.
    uint32_t r[16];      // D0-D7, A0-A7 (A7 the active stack pointer)
    uint32_t pc;
    // Holds the USP while in supervisor mode and the SSP while in user mode. Every change of S
    // swaps it with A7.
    uint32_t other_sp;   // the inactive stack pointer
    uint32_t x, n, v, c; // flags, 0 or 1
    // Holds the last result masked to its size, so only a zero result sets Z. ADDX, SUBX, ABCD,
    // SBCD and NBCD only OR into it, which leaves Z clear once it has been cleared.
    uint32_t not_z;      // Z is set while this is 0
    uint32_t s, t, mask; // supervisor bit, trace bit (kept, never acted on), interrupt mask
    uint32_t stopped;    // bit 0 STOP, bit 1 halted
    int irq_level;       // interrupt input level, 0 once taken
    // Falls as base and run-time costs are charged and can end negative by the overshoot of the
    // last instruction. The run loop and every chained dispatch stop as soon as it is not above 0.
    int32_t remaining;   // cycles left in the current run
    // Used to compute the return value of m68k_interp_run as budget minus remaining.
    // m68k_interp_end_slice lowers it, so that the cycles given up are not reported as used.
    int32_t budget;      // the run's budget, less what m68k_interp_end_slice gave up
    // Filled by request_irq_check and added back to `remaining` once the run loop has looked at
    // the interrupt level. STOP and m68k_interp_end_slice empty it.
    int32_t deferred;    // cycles held back while the run loop is made to stop for irq_check
    // True only inside m68k_interp_run. Outside a run, m68k_interp_set_irq_level leaves the level
    // to be checked when the next run starts.
    bool running;
    bool irq_check;      // look at the interrupt level after this instruction
};

// The only CPU state. Every handler and entry point reads and writes this one instance, so the
// interpreter models a single CPU.
interp_state st;

// An instruction handler with the number of instructions it may still chain to (below).
using handler = void (*)(uint32_t opcode, int chain);
// One entry per opcode word: its handler and its base cycle count, side by side so that a
// dispatch reads one place.
struct table_entry {
    // A chained<...> instantiation picked by select_handler for this opcode word.
    handler run;
    // The decoder's base cycle count, charged before `run` is called.
    int32_t cycles;
};
// Indexed directly by the 16-bit opcode word and filled once by m68k_interp_init, before any
// dispatch.
table_entry handlers[65536];
bool initialised;

// Only the low 24 address bits reach memory. For example, 0xFFFF8000 from a sign-extended absolute
// word is accessed as 0xFF8000.
constexpr uint32_t address_mask = 0xFFFFFF;

M68K_INLINE uint32_t& D(unsigned n) { return st.r[n]; }
M68K_INLINE uint32_t& A(unsigned n) { return st.r[8 + n]; }

// The operand mask for a size in bytes: 1 gives 0xFF, 2 gives 0xFFFF, and 4 gives all 32 bits.
template <int S> constexpr uint32_t size_mask = S == 1 ? 0xFFu : S == 2 ? 0xFFFFu : 0xFFFFFFFFu;

// Set bits of a 32-bit value (no popcount instruction is assumed of the host).
M68K_INLINE int bit_count(uint32_t v) {
    // Adds bits in pairs, then in nibbles, then in bytes. The multiply sums the four byte counts
    // into the top byte, so 0x00FF gives 8.
    v = v - ((v >> 1) & 0x55555555);
    v = (v & 0x33333333) + ((v >> 2) & 0x33333333);
    v = (v + (v >> 4)) & 0x0F0F0F0F;
    return int((v * 0x01010101) >> 24);
}

// The sign bit of an S-byte operand: bit 7, 15 or 31.
template <int S> M68K_INLINE uint32_t msb(uint32_t v) { return (v >> (S * 8 - 1)) & 1; }

// Widens the low S bytes to 32 bits with their sign. For example, S = 2 turns 0x8001 into
// 0xFFFF8001, and S = 4 returns the value as it is.
template <int S> M68K_INLINE uint32_t sign_extend(uint32_t v) {
    if constexpr (S == 1) return uint32_t(int32_t(int8_t(v)));
    else if constexpr (S == 2) return uint32_t(int32_t(int16_t(v)));
    else return v;
}

// N comes from the operand's own sign bit and Z from the masked result, so bits above the operand
// size never affect either flag.
template <int S> M68K_INLINE void set_nz(uint32_t res) {
    st.n = msb<S>(res);
    st.not_z = res & size_mask<S>;
}

// Byte and word writes keep the upper bits of the register. For example, writing byte 0xAB to
// 0x12345678 gives 0x123456AB.
template <int S> M68K_INLINE void write_dn(unsigned reg, uint32_t v) {
    if constexpr (S == 4) D(reg) = v;
    else D(reg) = (D(reg) & ~size_mask<S>) | (v & size_mask<S>);
}

// Builds the 68000 SR layout: T in bit 15, S in bit 13, the mask in bits 8-10, and X, N, Z, V, C
// in bits 4 to 0.
uint32_t get_sr() {
    return st.t << 15 | st.s << 13 | st.mask << 8 | st.x << 4 | st.n << 3 |
           (st.not_z == 0) << 2 | st.v << 1 | st.c;
}

// Only bits 0-4 are used, and every higher bit of `value` is ignored.
void set_ccr(uint32_t value) {
    st.x = (value >> 4) & 1;
    st.n = (value >> 3) & 1;
    // Z set in the value stores not_z as 0, and Z clear stores it as 1.
    st.not_z = !((value >> 2) & 1);
    st.v = (value >> 1) & 1;
    st.c = value & 1;
}

// Writes the whole SR, exchanging the stack pointers when S changes.
void set_sr_exchange(uint32_t value) {
    // The stack pointers are exchanged before T, the mask and the flags are written, so A7 matches
    // the new S by the time the handler goes on.
    uint32_t s = (value >> 13) & 1;
    if (s != st.s) {
        uint32_t sp = A(7);
        A(7) = st.other_sp;
        st.other_sp = sp;
        st.s = s;
    }
    st.t = (value >> 15) & 1;
    st.mask = (value >> 8) & 7;
    set_ccr(value);
}

// Level 7 is taken even when the mask is 7, and any lower level only when it is above the mask.
// For example, with mask 3 a level-4 request is taken and a level-3 request waits.
bool irq_wanted() { return st.irq_level > 0 && (st.irq_level > int(st.mask) || st.irq_level == 7); }

// Makes the run loop stop after the current instruction to look at the interrupt level;
// the cycles left are held back meanwhile, so that the loop tests only `remaining`.
void request_irq_check() {
    // Setting `remaining` to 0 makes both `chained` and the do-while loop in m68k_interp_run stop
    // after the current handler returns.
    st.irq_check = true;
    // Adds to what is already held, so several requests within one instruction lose no cycles. For
    // example, 120 cycles left become deferred 120 and remaining 0.
    st.deferred += st.remaining;
    st.remaining = 0;
}

// An instruction changed the mask: an interrupt it unmasks is taken after it.
void sr_changed() {
    // Called after every SR write that can lower the mask (MOVE to SR, ANDI/ORI/EORI to SR, RTE,
    // STOP), so that a pending level is taken before the next instruction.
    if (irq_wanted()) request_irq_check();
}

// ---------------------------------------------------------------------------------------
// Memory

template <int S> M68K_INLINE uint32_t read_mem(uint32_t address) {
    // Memory reads go to the interp_read functions with a 24-bit address. PC-relative reads take a
    // separate path through read_pc_relative.
    address &= address_mask;
    if constexpr (S == 1) return interp_read8(address);
    else if constexpr (S == 2) return interp_read16(address);
    else return interp_read32(address);
}

template <int S> M68K_INLINE uint32_t read_pc_relative(uint32_t address) {
    address &= address_mask;
    if constexpr (S == 1) return interp_read_pc8(address);
    else if constexpr (S == 2) return interp_read_pc16(address);
    else return interp_read_pc32(address);
}

template <int S> M68K_INLINE void write_mem(uint32_t address, uint32_t value) {
    address &= address_mask;
    if constexpr (S == 1) interp_write8(address, value & 0xFF);
    else if constexpr (S == 2) interp_write16(address, value & 0xFFFF);
    else interp_write32(address, value);
}

// A long written low word first, as MOVE.L and MOVEM.L do to -(An).
M68K_INLINE void write_long_low_first(uint32_t address, uint32_t value) {
    // The word at address + 2 is written before the word at the address itself. Both addresses are
    // masked on their own.
    interp_write16((address + 2) & address_mask, value & 0xFFFF);
    interp_write16(address & address_mask, value >> 16);
}

M68K_INLINE uint32_t fetch16() {
    uint32_t v = interp_fetch16(st.pc & address_mask);
    // PC advances past the word, so the effective-address code that fetches extension words leaves
    // PC after the whole instruction.
    st.pc += 2;
    return v;
}

M68K_INLINE uint32_t fetch32() {
    uint32_t v = interp_fetch32(st.pc & address_mask);
    st.pc += 4;
    return v;
}

void push32(uint32_t value) {
    // Pre-decrement then write: the value ends at the new A7. In an exception frame this puts the
    // SR word pushed last below the PC.
    A(7) -= 4;
    write_mem<4>(A(7), value);
}

void push16(uint32_t value) {
    A(7) -= 2;
    write_mem<2>(A(7), value);
}

uint32_t pop32() {
    // Reads at A7 before it moves, the reverse of push32, so pop16 then pop32 undoes push32 then
    // push16.
    uint32_t v = read_mem<4>(A(7));
    A(7) += 4;
    return v;
}

uint32_t pop16() {
    uint32_t v = read_mem<2>(A(7));
    A(7) += 2;
    return v;
}

// ---------------------------------------------------------------------------------------
// Exceptions

constexpr int exception_cycles = 34;
// These totals replace the instruction's base count; they are not added to it. exception() charges
// the difference between the two.
constexpr int interrupt_cycles = 44;
constexpr int zero_divide_cycles = 38;
constexpr int chk_trap_cycles = 40;
constexpr int reset_cycles = 132;

// The instruction's base count is given back and the exception's total charged instead.
void exception(uint32_t vector, uint32_t stacked_pc, uint32_t opcode, int total) {
    // The SR is captured before S is forced to 1, so the stacked word keeps the mode the program
    // was in.
    uint32_t old = get_sr();
    // On entry from user mode the supervisor stack becomes active before anything is pushed, so
    // the frame always goes on the supervisor stack.
    if (!st.s) {
        uint32_t sp = A(7);
        A(7) = st.other_sp;
        st.other_sp = sp;
        st.s = 1;
    }
    st.t = 0;
    // The frame is the PC long with the SR word below it, which is the order op_rte pops: SR
    // first, then PC.
    push32(stacked_pc);
    push16(old);
    // The vector number times 4 gives the address of its long in the table. For example, vector 5
    // (divide by zero) is read at 0x14.
    st.pc = read_mem<4>(vector * 4);
    // The base count was charged before the handler ran. For example, a base of 4 with a total of
    // 34 leaves a net charge of 34.
    st.remaining += handlers[opcode].cycles - total;
}

// Raised before any extension word is read, so the instruction starts 2 bytes back.
void privilege_violation(uint32_t opcode) { exception(8, st.pc - 2, opcode, exception_cycles); }

// Interrupt entry through the autovector of the level, whatever it holds (0 included):
// the frame is written first, then the vector read, as the dispatcher's entry does.
void take_interrupt() {
    int level = st.irq_level;
    // Clearing the level means the same request, level 7 included, is taken only once. It is taken
    // again only after another m68k_interp_set_irq_level.
    st.irq_level = 0;
    // Clears both the STOP and the halted bits, so an interrupt always resumes a stopped CPU.
    st.stopped = 0;
    uint32_t old = get_sr();
    if (!st.s) {
        uint32_t sp = A(7);
        A(7) = st.other_sp;
        st.other_sp = sp;
        st.s = 1;
    }
    st.t = 0;
    // The mask is raised to the level being taken, so requests at the same level or lower stay out
    // until the mask is lowered again.
    st.mask = uint32_t(level);
    push32(st.pc);
    push16(old);
    // Autovectors start at vector 24. For example, level 4 reads its handler address from (24 + 4)
    // * 4 = 0x70.
    st.pc = read_mem<4>(uint32_t(24 + level) * 4);
    // Charged in addition to whatever the run has used so far. Unlike exception(), there is no
    // instruction base count to give back.
    st.remaining -= interrupt_cycles;
}

// ---------------------------------------------------------------------------------------
// Effective addresses

M68K_INLINE uint32_t index_value(uint32_t ext) {
    // Bits 12-15 select the index register in st.r order, bit 11 picks long or sign-extended word,
    // and the low byte is a signed displacement. For example, 0x9008 uses the low word of A1 plus
    // 8.
    uint32_t xn = st.r[(ext >> 12) & 15];
    if (!(ext & 0x800)) xn = uint32_t(int32_t(int16_t(xn)));
    return xn + uint32_t(int32_t(int8_t(ext)));
}

// Address of a memory mode, with the (An)+ and -(An) side effects (A7 keeps byte steps even).
template <int M, int S> M68K_INLINE uint32_t ea_address(unsigned reg) {
    constexpr uint32_t step = S;
    if constexpr (M == am_ind) {
        return A(reg);
    } else if constexpr (M == am_postinc) {
        uint32_t a = A(reg);
        // A byte step on A7 is 2, so the stack pointer stays even. For example, MOVE.B (A7)+ adds
        // 2.
        A(reg) += step + (S == 1 && reg == 7 ? 1 : 0);
        return a;
    } else if constexpr (M == am_predec) {
        A(reg) -= step + (S == 1 && reg == 7 ? 1 : 0);
        return A(reg);
    } else if constexpr (M == am_disp) {
        uint32_t base = A(reg);
        // Extension words are fetched here, in operand order. Callers that have extension words of
        // their own must call this at the right point.
        return base + uint32_t(int32_t(int16_t(fetch16())));
    } else if constexpr (M == am_index) {
        uint32_t base = A(reg);
        return base + index_value(fetch16());
    } else if constexpr (M == am_absw) {
        return uint32_t(int32_t(int16_t(fetch16())));
    } else if constexpr (M == am_absl) {
        return fetch32();
    } else if constexpr (M == am_pcdisp) {
        // The base is PC before the extension word is fetched, so the displacement is relative to
        // the extension word's address.
        uint32_t base = st.pc;
        return base + uint32_t(int32_t(int16_t(fetch16())));
    } else if constexpr (M == am_pcindex) {
        uint32_t base = st.pc;
        return base + index_value(fetch16());
    } else {
        // Register and immediate modes have no address. Callers reach this only for those modes,
        // where the 0 is never used.
        return 0;
    }
}

// Every mode number from am_ind to am_pcindex counts as memory, which is what lets rmw compute an
// address for them.
template <int M> constexpr bool is_memory = M >= am_ind && M <= am_pcindex;
template <int M> constexpr bool is_pc_relative = M == am_pcdisp || M == am_pcindex;

// Reads a source operand of any data mode.
template <int M, int S> M68K_INLINE uint32_t read_ea(unsigned reg) {
    if constexpr (M == am_dn) {
        return D(reg) & size_mask<S>;
    } else if constexpr (M == am_an) {
        // An address register read as a byte or word operand keeps only its low bits.
        return A(reg) & size_mask<S>;
    } else if constexpr (M == am_imm) {
        // A byte immediate takes a whole extension word, of which only the low byte is used.
        if constexpr (S == 4) return fetch32();
        else return fetch16() & size_mask<S>;
    } else if constexpr (is_pc_relative<M>) {
        return read_pc_relative<S>(ea_address<M, S>(reg));
    } else {
        return read_mem<S>(ea_address<M, S>(reg));
    }
}

// Writes a destination of a data-alterable mode whose address (memory) is known.
template <int M, int S> M68K_INLINE void write_at(unsigned reg, uint32_t address, uint32_t v) {
    if constexpr (M == am_dn) write_dn<S>(reg, v);
    else if constexpr (M == am_an) A(reg) = sign_extend<S>(v);
    else write_mem<S>(address, v);
}

// Read-modify-write access: the address is found once, read, then written.
template <int M, int S> struct rmw {
    // The register number from the opcode's low three bits: a Dn or An for register modes, the
    // base register for memory modes.
    unsigned reg;
    uint32_t address;
    M68K_INLINE explicit rmw(unsigned r) : reg(r), address(0) {
        // Computing the address once in the constructor means the extension words are fetched once
        // and the (An)+ or -(An) step happens once, before the read and the write.
        if constexpr (is_memory<M>) address = ea_address<M, S>(r);
    }
    M68K_INLINE uint32_t read() const {
        if constexpr (M == am_dn) return D(reg) & size_mask<S>;
        else if constexpr (M == am_an) return A(reg);
        else return read_mem<S>(address);
    }
    M68K_INLINE void write(uint32_t v) const { write_at<M, S>(reg, address, v); }
};

// ---------------------------------------------------------------------------------------
// Arithmetic with flags

template <int S> M68K_INLINE uint32_t add_flags(uint32_t src, uint32_t dst) {
    // dst may carry bits above the operand size. Masking the result, and having msb<S> pick only
    // the size's sign bit, keeps them out of the flags.
    uint32_t res = (dst + src) & size_mask<S>;
    // V is set when both operands share a sign that the result lacks. For example, byte 0x7F +
    // 0x01 gives 0x80 with V = 1.
    st.v = msb<S>((src ^ res) & (dst ^ res));
    // Summing in 64 bits means a long carry out of bit 31 is not lost. For example, byte 0xFF +
    // 0x01 gives 0 with C = X = 1.
    st.c = st.x = uint32_t(uint64_t(dst & size_mask<S>) + (src & size_mask<S>) > size_mask<S>);
    set_nz<S>(res);
    return res;
}

template <int S> M68K_INLINE uint32_t sub_flags(uint32_t src, uint32_t dst) {
    src &= size_mask<S>;
    dst &= size_mask<S>;
    uint32_t res = (dst - src) & size_mask<S>;
    // V is set when the operands differ in sign and the result's sign differs from dst. For
    // example, byte 0x80 - 0x01 gives 0x7F with V = 1.
    st.v = msb<S>((src ^ dst) & (dst ^ res));
    // A borrow happens exactly when the unsigned src is above dst. For example, 0 - 1 gives C = X
    // = 1.
    st.c = st.x = uint32_t(src > dst);
    set_nz<S>(res);
    return res;
}

template <int S> M68K_INLINE void cmp_flags(uint32_t src, uint32_t dst) {
    src &= size_mask<S>;
    dst &= size_mask<S>;
    uint32_t res = (dst - src) & size_mask<S>;
    st.v = msb<S>((src ^ dst) & (dst ^ res));
    // Same as sub_flags, but X is left as it was and no result is returned.
    st.c = uint32_t(src > dst);
    set_nz<S>(res);
}

template <int S> M68K_INLINE uint32_t addx_flags(uint32_t src, uint32_t dst) {
    src &= size_mask<S>;
    dst &= size_mask<S>;
    // Summing in 64 bits with X added means a long sum of 0xFFFFFFFF + 0 + 1 still shows its
    // carry.
    uint64_t wide = uint64_t(dst) + src + st.x;
    uint32_t res = uint32_t(wide) & size_mask<S>;
    st.v = msb<S>((src ^ res) & (dst ^ res));
    st.c = st.x = uint32_t(wide > size_mask<S>);
    st.n = msb<S>(res);
    // Z is only ever cleared here. For a multi-precision chain, callers set Z before the first
    // step, and it stays set only if every part is 0.
    st.not_z |= res;
    return res;
}

template <int S> M68K_INLINE uint32_t subx_flags(uint32_t src, uint32_t dst) {
    src &= size_mask<S>;
    dst &= size_mask<S>;
    // A negative difference wraps in 64 bits, so the borrow shows up as bit S*8. For example, byte
    // 0 - 0 - X(1) wraps to all ones, so bit 8 is 1.
    uint64_t wide = uint64_t(dst) - src - st.x;
    uint32_t res = uint32_t(wide) & size_mask<S>;
    st.v = msb<S>((src ^ dst) & (dst ^ res));
    st.c = st.x = uint32_t((wide >> (S * 8)) & 1);
    st.n = msb<S>(res);
    st.not_z |= res;
    return res;
}

template <int S> M68K_INLINE void logic_flags(uint32_t res) {
    set_nz<S>(res);
    st.v = 0;
    st.c = 0;
}

// ---------------------------------------------------------------------------------------
// Handlers. Each receives the opcode word; PC is past it.

// These words have no extension words: the instruction starts 2 bytes back.
void op_illegal(uint32_t op) { exception(4, st.pc - 2, op, exception_cycles); }
void op_line_a(uint32_t op) { exception(10, st.pc - 2, op, exception_cycles); }
void op_line_f(uint32_t op) { exception(11, st.pc - 2, op, exception_cycles); }

// MOVE, MOVEA
template <int S, int SM, int DM> void op_move(uint32_t op) {
    // The source is read first, so its extension words precede the destination's in the
    // instruction stream.
    uint32_t v = read_ea<SM, S>(op & 7);
    unsigned dreg = (op >> 9) & 7;
    if constexpr (DM == am_an) {
        // MOVEA: sign-extended to 32 bits, with no flags changed.
        A(dreg) = sign_extend<S>(v);
    } else {
        // Flags come from the value moved before it is stored. The same logic_flags call covers
        // every data destination.
        logic_flags<S>(v);
        if constexpr (DM == am_dn) {
            write_dn<S>(dreg, v);
        } else if constexpr (DM == am_predec && S == 4) {
            // A long moved to -(An) is handled apart from ea_address so that it is written low
            // word first. A7 steps 4 like any other register.
            A(dreg) -= 4;
            write_long_low_first(A(dreg), v);
        } else {
            write_mem<S>(ea_address<DM, S>(dreg), v);
        }
    }
}

void op_moveq(uint32_t op) {
    // The 8-bit data in the opcode is sign-extended and stored as a long. For example, 0xFF loads
    // 0xFFFFFFFF and sets N.
    uint32_t v = uint32_t(int32_t(int8_t(op)));
    D((op >> 9) & 7) = v;
    logic_flags<4>(v);
}

// ADD/SUB/AND/OR/CMP ea,Dn
enum class alu { add, sub, and_, or_, eor, cmp };

template <alu K, int S> M68K_INLINE uint32_t alu_apply(uint32_t src, uint32_t dst) {
    if constexpr (K == alu::add) return add_flags<S>(src, dst);
    else if constexpr (K == alu::sub) return sub_flags<S>(src, dst);
    else if constexpr (K == alu::cmp) { cmp_flags<S>(src, dst); return dst; }
    else {
        uint32_t res;
        if constexpr (K == alu::and_) res = src & dst;
        else if constexpr (K == alu::or_) res = src | dst;
        else res = src ^ dst;
        res &= size_mask<S>;
        logic_flags<S>(res);
        return res;
    }
}

template <alu K, int S, int M> void op_alu_ea_dn(uint32_t op) {
    uint32_t src = read_ea<M, S>(op & 7);
    unsigned reg = (op >> 9) & 7;
    // The whole of Dn is passed in, and each flag routine masks it to size S.
    uint32_t res = alu_apply<K, S>(src, D(reg));
    // A byte or word result keeps Dn's upper bits through write_dn.
    if constexpr (K != alu::cmp) write_dn<S>(reg, res);
}

template <alu K, int S, int M> void op_alu_dn_ea(uint32_t op) {
    uint32_t src = D((op >> 9) & 7);
    // The destination address is computed after Dn is read. For memory modes, this is where the
    // extension words are fetched.
    rmw<M, S> dst(op & 7);
    uint32_t res = alu_apply<K, S>(src, dst.read());
    dst.write(res);
}

// #imm,ea (ADDI, SUBI, ANDI, ORI, EORI, CMPI)
template <alu K, int S, int M> void op_alu_imm(uint32_t op) {
    // The immediate is fetched before rmw computes the destination, so it comes before the
    // destination's extension words.
    uint32_t src = S == 4 ? fetch32() : (fetch16() & size_mask<S>);
    rmw<M, S> dst(op & 7);
    uint32_t res = alu_apply<K, S>(src, dst.read());
    if constexpr (K != alu::cmp) dst.write(res);
}

// ADDA, SUBA, CMPA
template <alu K, int S, int M> void op_alu_an(uint32_t op) {
    // A word source is sign-extended and the operation is always 32 bits. ADDA and SUBA change no
    // flags, while CMPA sets them on the long compare.
    uint32_t src = sign_extend<S>(read_ea<M, S>(op & 7));
    uint32_t& an = A((op >> 9) & 7);
    if constexpr (K == alu::add) an += src;
    else if constexpr (K == alu::sub) an -= src;
    else cmp_flags<4>(src, an);
}

// ADDQ, SUBQ
template <bool Add, int S, int M> void op_quick(uint32_t op) {
    // A count field of 0 encodes 8, so the quick value runs from 1 to 8.
    uint32_t q = ((op >> 9) & 7) ? (op >> 9) & 7 : 8;
    if constexpr (M == am_an) {
        // An address register destination uses the whole register whatever the size, and no flags
        // change.
        if (Add) A(op & 7) += q;
        else A(op & 7) -= q;
    } else {
        rmw<M, S> dst(op & 7);
        uint32_t d = dst.read();
        dst.write(Add ? add_flags<S>(q, d) : sub_flags<S>(q, d));
    }
}

// ADDX, SUBX
template <bool Add, int S> void op_addx_rr(uint32_t op) {
    unsigned rx = (op >> 9) & 7;
    uint32_t src = D(op & 7);
    uint32_t res = Add ? addx_flags<S>(src, D(rx)) : subx_flags<S>(src, D(rx));
    write_dn<S>(rx, res);
}

template <bool Add, int S> void op_addx_mm(uint32_t op) {
    // The source register is decremented and read before the destination's, which matters when
    // both use the same register.
    uint32_t src = read_mem<S>(ea_address<am_predec, S>(op & 7));
    uint32_t address = ea_address<am_predec, S>((op >> 9) & 7);
    uint32_t dst = read_mem<S>(address);
    uint32_t res = Add ? addx_flags<S>(src, dst) : subx_flags<S>(src, dst);
    write_mem<S>(address, res);
}

template <int S> void op_cmpm(uint32_t op) {
    // Both address registers are stepped, the source first. With the same register twice, the two
    // reads are consecutive.
    uint32_t src = read_mem<S>(ea_address<am_postinc, S>(op & 7));
    uint32_t dst = read_mem<S>(ea_address<am_postinc, S>((op >> 9) & 7));
    cmp_flags<S>(src, dst);
}

// NEG, NEGX, NOT, CLR, TST
template <int S, int M> void op_neg(uint32_t op) {
    rmw<M, S> dst(op & 7);
    // Computed as 0 - dst, so NEG sets X and C for any nonzero operand and V only for the most
    // negative value.
    dst.write(sub_flags<S>(dst.read(), 0));
}

template <int S, int M> void op_negx(uint32_t op) {
    rmw<M, S> dst(op & 7);
    // Computed as 0 - dst - X through subx_flags, so Z is only cleared, never set.
    dst.write(subx_flags<S>(dst.read(), 0));
}

template <int S, int M> void op_not(uint32_t op) {
    rmw<M, S> dst(op & 7);
    // The complement is masked to S bits, so the result has no bits above the operand.
    uint32_t res = ~dst.read() & size_mask<S>;
    logic_flags<S>(res);
    dst.write(res);
}

template <int S, int M> void op_clr(uint32_t op) {
    unsigned reg = op & 7;
    // A memory destination is written without being read first. X is left unchanged.
    if constexpr (M == am_dn) write_dn<S>(reg, 0);
    else write_mem<S>(ea_address<M, S>(reg), 0);
    st.n = st.v = st.c = 0;
    st.not_z = 0;
}

template <int S, int M> void op_tst(uint32_t op) { logic_flags<S>(read_ea<M, S>(op & 7)); }

// Decimal arithmetic
uint32_t abcd_value(uint32_t src, uint32_t dst) {
    // The low digits are added with X, and 6 is added when the sum passes 9. For example, 0x45 +
    // 0x38 gives low 13, raised to 19 (0x13), and the total is 0x83.
    uint32_t low = (src & 0x0F) + (dst & 0x0F) + st.x;
    uint32_t raw = low;
    if (low > 9) low += 6;
    uint32_t sum = (src & 0xF0) + (dst & 0xF0) + low;
    // A total above 0x99 is a decimal carry, and taking away 0xA0 leaves the byte. For example,
    // 0x99 + 0x01 gives 0xA0, so C = X = 1 and the result is 0x00.
    st.x = st.c = sum > 0x99;
    if (st.c) sum -= 0xA0;
    st.v = ((~raw & sum) >> 7) & 1;
    st.n = (sum >> 7) & 1;
    st.not_z |= sum & 0xFF;
    return sum & 0xFF;
}

uint32_t sbcd_value(uint32_t src, uint32_t dst) {
    // This subtraction may wrap in unsigned arithmetic. The `> 9` test then catches a borrow as
    // well as a bad digit. For example, 0x10 - 0x01 gives low 0xFFFFFFFF, adjusted to 0xFFFFFFF9,
    // and the result is 0x09.
    uint32_t low = (dst & 0x0F) - (src & 0x0F) - st.x;
    uint32_t raw = low;
    if (low > 9) low -= 6;
    uint32_t diff = (dst & 0xF0) - (src & 0xF0) + low;
    // A borrow out of the tens wraps diff far above 0x99, and adding 0xA0 brings it back to the
    // byte. For example, 0x00 - 0x01 gives 0x99 with C = X = 1.
    st.x = st.c = diff > 0x99;
    if (st.c) diff += 0xA0;
    st.v = ((~raw & diff) >> 7) & 1;
    st.n = (diff >> 7) & 1;
    st.not_z |= diff & 0xFF;
    return diff & 0xFF;
}

template <bool Add> void op_bcd_rr(uint32_t op) {
    unsigned rx = (op >> 9) & 7;
    // Only the low bytes take part, and write_dn<1> leaves the rest of Dx as it was.
    uint32_t src = D(op & 7) & 0xFF, dst = D(rx) & 0xFF;
    write_dn<1>(rx, Add ? abcd_value(src, dst) : sbcd_value(src, dst));
}

template <bool Add> void op_bcd_mm(uint32_t op) {
    // The source -(Ay) is decremented and read before the destination -(Ax) is computed, read and
    // written.
    uint32_t src = read_mem<1>(ea_address<am_predec, 1>(op & 7));
    uint32_t address = ea_address<am_predec, 1>((op >> 9) & 7);
    uint32_t dst = read_mem<1>(address);
    write_mem<1>(address, Add ? abcd_value(src, dst) : sbcd_value(src, dst));
}

// NBCD: 0 - dst - X in decimal; a result of 0x9A (nothing to subtract) is not written.
template <int M> void op_nbcd(uint32_t op) {
    rmw<M, 1> dst(op & 7);
    // 0x9A - dst - X yields 0x9A only when dst and X are both 0. For example, dst 0x01 gives 0x99,
    // which is written with C = X = 1.
    uint32_t res = (0x9A - dst.read() - st.x) & 0xFF;
    if (res != 0x9A) {
        uint32_t before = res;
        // A low digit of 0xA is carried into the tens. For example, dst 0x10 gives 0x8A, which
        // becomes 0x90.
        if ((res & 0x0F) == 0x0A) res = (res & 0xF0) + 0x10;
        res &= 0xFF;
        st.v = ((~before & res) >> 7) & 1;
        dst.write(res);
        st.not_z |= res;
        st.c = st.x = 1;
    } else {
        st.v = st.c = st.x = 0;
    }
    st.n = (res >> 7) & 1;
}

// Bit operations: a register operand is 32 bits (number mod 32), memory a byte (mod 8).
enum class bitop { tst, chg, clr, set };

template <bitop K, bool Imm, int M> void op_bit(uint32_t op) {
    // The immediate bit number is fetched before any destination extension word. Its number is
    // reduced later: mod 32 for a register, mod 8 for memory.
    uint32_t number = Imm ? fetch16() : D((op >> 9) & 7);
    if constexpr (M == am_dn) {
        uint32_t b = 1u << (number & 31);
        uint32_t& reg = D(op & 7);
        // Z reflects the bit before it is changed: set when the tested bit was 0. For example,
        // BTST #35,D0 tests bit 3.
        st.not_z = reg & b;
        if constexpr (K == bitop::chg) reg ^= b;
        else if constexpr (K == bitop::clr) reg &= ~b;
        else if constexpr (K == bitop::set) reg |= b;
    } else if constexpr (K == bitop::tst) {
        uint32_t b = 1u << (number & 7);
        st.not_z = read_ea<M, 1>(op & 7) & b;
    } else {
        uint32_t b = 1u << (number & 7);
        rmw<M, 1> dst(op & 7);
        uint32_t v = dst.read();
        st.not_z = v & b;
        if constexpr (K == bitop::chg) v ^= b;
        else if constexpr (K == bitop::clr) v &= ~b;
        else v |= b;
        dst.write(v);
    }
}

// MOVEP: bytes at every other address, high byte first.
template <int S, bool ToReg> void op_movep(uint32_t op) {
    // The displacement is signed and relative to An. For example, MOVEP.L D0,(2,A0) with A0 at
    // 0x1000 writes bytes at 0x1002, 0x1004, 0x1006 and 0x1008.
    uint32_t address = A(op & 7) + uint32_t(int32_t(int16_t(fetch16())));
    unsigned reg = (op >> 9) & 7;
    if constexpr (ToReg) {
        uint32_t v = 0;
        // Each byte read shifts the ones before it up, so the byte at the lowest address ends as
        // the highest byte of the value.
        for (int i = 0; i < S; ++i) v = (v << 8) | read_mem<1>(address + 2 * i);
        write_dn<S>(reg, v);
    } else {
        uint32_t v = D(reg);
        for (int i = 0; i < S; ++i) write_mem<1>(address + 2 * i, v >> (8 * (S - 1 - i)));
    }
}

// Shifts and rotates on a value of size S by count n (n may be 0 for a register count).
enum class shift { asl, asr, lsl, lsr, roxl, roxr, rol, ror };

template <shift K, int S> M68K_INLINE uint32_t shift_value(uint32_t v, uint32_t n) {
    constexpr uint32_t bits = S * 8;
    constexpr uint32_t m = size_mask<S>;
    v &= m;
    uint32_t res = v;
    if (n == 0) {
        // A zero count changes no bits. C is cleared, except for ROXL/ROXR where it copies X, and
        // X itself is left as it was.
        st.c = (K == shift::roxl || K == shift::roxr) ? st.x : 0;
        st.v = 0;
        set_nz<S>(v);
        return v;
    }
    if constexpr (K == shift::asl || K == shift::lsl) {
        res = n >= bits ? 0 : (v << n) & m;
        // C and X take the last bit shifted out. A count equal to the width gives bit 0, and any
        // larger count gives 0.
        st.c = st.x = n > bits ? 0 : (v >> (bits - n)) & 1;
        if constexpr (K == shift::asl) {
            if (n >= bits) {
                st.v = v != 0;
            } else {
                // The top n + 1 bits of the operand must all be equal for V to stay clear.
                uint32_t top = (v >> (bits - n - 1)) & ((2u << n) - 1);
                // V is set when those top bits are mixed. For example, byte 0x40 shifted left by 1
                // has top bits 01, so V = 1 because the sign changed.
                st.v = top != 0 && top != ((2u << n) - 1);
            }
        } else {
            st.v = 0;
        }
    } else if constexpr (K == shift::asr) {
        uint32_t sign = msb<S>(v);
        if (n >= bits) {
            // An arithmetic right shift of the width or more fills every bit with the sign, and C
            // and X take the sign.
            res = sign ? m : 0;
            st.c = st.x = sign;
        } else {
            res = uint32_t(int32_t(sign_extend<S>(v)) >> n) & m;
            st.c = st.x = (v >> (n - 1)) & 1;
        }
        st.v = 0;
    } else if constexpr (K == shift::lsr) {
        res = n >= bits ? 0 : v >> n;
        st.c = st.x = n > bits ? 0 : (v >> (n - 1)) & 1;
        st.v = 0;
    } else if constexpr (K == shift::rol) {
        // The width is a power of two, so masking reduces the count mod the width. A nonzero
        // multiple of the width leaves the value unchanged, with C from bit 0.
        uint32_t k = n & (bits - 1);
        res = k ? ((v << k) | (v >> (bits - k))) & m : v;
        st.c = res & 1;
        st.v = 0;
    } else if constexpr (K == shift::ror) {
        uint32_t k = n & (bits - 1);
        res = k ? ((v >> k) | (v << (bits - k))) & m : v;
        st.c = msb<S>(res);
        st.v = 0;
    } else {
        // ROXL/ROXR: rotate the (bits + 1)-bit value X:operand.
        uint32_t k = n % (bits + 1);
        if (k == 0) {
            st.c = st.x;
        } else {
            // X sits just above the operand in a value of at most 33 bits, so the 64-bit rotate
            // never loses bits. For example, a byte rotate by 9 is a full turn and leaves X
            // unchanged.
            uint64_t wide = (uint64_t(st.x) << bits) | v;
            uint64_t all = (uint64_t(1) << (bits + 1)) - 1;
            if constexpr (K == shift::roxl) wide = ((wide << k) | (wide >> (bits + 1 - k))) & all;
            else wide = ((wide >> k) | (wide << (bits + 1 - k))) & all;
            res = uint32_t(wide) & m;
            st.c = st.x = uint32_t(wide >> bits) & 1;
        }
        st.v = 0;
    }
    set_nz<S>(res);
    return res;
}

template <shift K, int S, bool RegCount> void op_shift_reg(uint32_t op) {
    uint32_t n;
    // A register count is taken mod 64, while an immediate field of 0 means 8.
    if constexpr (RegCount) n = D((op >> 9) & 7) & 63;
    else n = ((op >> 9) & 7) ? (op >> 9) & 7 : 8;
    // Two cycles per bit position. For example, ASL.L D1,D0 with D1 = 40 costs 80 extra cycles and
    // leaves 0 in D0.
    st.remaining -= int32_t(2 * n);
    unsigned reg = op & 7;
    write_dn<S>(reg, shift_value<K, S>(D(reg), n));
}

template <shift K, int M> void op_shift_mem(uint32_t op) {
    // Memory shifts always act on one word and shift by exactly one bit.
    rmw<M, 2> dst(op & 7);
    dst.write(shift_value<K, 2>(dst.read(), 1));
}

// Multiply and divide
template <int M> void op_mulu(uint32_t op) {
    uint32_t src = read_ea<M, 2>(op & 7);
    uint32_t& reg = D((op >> 9) & 7);
    // Only the low words are multiplied, and the 32-bit product replaces the whole register.
    uint32_t res = src * (reg & 0xFFFF);
    reg = res;
    st.n = res >> 31;
    st.not_z = res;
    st.v = st.c = 0;
    // Two cycles per set bit of the source. For example, a source of 0x00FF adds 16.
    st.remaining -= 2 * bit_count(src);
}

template <int M> void op_muls(uint32_t op) {
    uint32_t src = read_ea<M, 2>(op & 7);
    uint32_t& reg = D((op >> 9) & 7);
    uint32_t res = uint32_t(int32_t(int16_t(src)) * int32_t(int16_t(reg)));
    reg = res;
    st.n = res >> 31;
    st.not_z = res;
    st.v = st.c = 0;
    // Two cycles per change between neighbouring bits of the sign-extended source, with a 0
    // below bit 0, scanning upward while any higher bit is set.
    uint32_t x = uint32_t(int32_t(int16_t(src)));
    uint32_t prev = 0;
    int changes = 0;
    while (x) {
        changes += (x & 1) != prev;
        prev = x & 1;
        x >>= 1;
    }
    st.remaining -= 2 * changes;
}

template <int M> void op_divu(uint32_t op) {
    uint32_t src = read_ea<M, 2>(op & 7);
    if (src == 0) {
        // The stacked PC is past the source's extension words, the address after the DIVU.
        exception(5, st.pc, op, zero_divide_cycles);
        return;
    }
    uint32_t& reg = D((op >> 9) & 7);
    uint32_t q = reg / src;
    uint32_t r = reg % src;
    // A quotient that does not fit in 16 bits sets V and leaves the register and the other flags
    // unchanged.
    if (q > 0xFFFF) {
        st.v = 1;
        return;
    }
    // The remainder goes in the high word and the quotient in the low word. For example, 100000 /
    // 7 gives 0x000537CD, quotient 14285 and remainder 5.
    reg = (r << 16) | q;
    st.n = (q >> 15) & 1;
    st.not_z = q;
    st.v = st.c = 0;
}

template <int M> void op_divs(uint32_t op) {
    int32_t src = int16_t(read_ea<M, 2>(op & 7));
    if (src == 0) {
        exception(5, st.pc, op, zero_divide_cycles);
        return;
    }
    uint32_t& reg = D((op >> 9) & 7);
    if (reg == 0x80000000u && src == -1) {
        reg = 0;
        st.n = st.v = st.c = 0;
        st.not_z = 0;
        return;
    }
    int32_t dividend = int32_t(reg);
    // C++ division truncates toward zero, so the remainder takes the dividend's sign. For example,
    // -7 / 2 gives quotient -3 and remainder -1.
    int32_t q = dividend / src;
    int32_t r = dividend % src;
    // Any quotient outside -32768 to 32767 sets V and leaves the register as it was.
    if (q != int16_t(q)) {
        st.v = 1;
        return;
    }
    reg = (uint32_t(r) << 16) | (uint32_t(q) & 0xFFFF);
    st.n = (uint32_t(q) >> 15) & 1;
    st.not_z = uint32_t(q) & 0xFFFF;
    st.v = st.c = 0;
}

template <int M> void op_chk(uint32_t op) {
    int32_t bound = int16_t(read_ea<M, 2>(op & 7));
    int32_t v = int16_t(D((op >> 9) & 7));
    st.not_z = uint32_t(v) & 0xFFFF;
    st.v = st.c = 0;
    // In range, N keeps its old value. Outside, N shows which bound failed: set when v is below 0,
    // clear when v is above the bound.
    if (v >= 0 && v <= bound) return;
    st.n = v < 0;
    exception(6, st.pc, op, chk_trap_cycles);
}

// Data movement
void op_swap(uint32_t op) {
    uint32_t& reg = D(op & 7);
    // Exchanges the two words. Flags are set on all 32 bits, so N comes from the new bit 31.
    reg = (reg << 16) | (reg >> 16);
    logic_flags<4>(reg);
}

template <int S> void op_ext(uint32_t op) {
    uint32_t& reg = D(op & 7);
    if constexpr (S == 2) {
        // Byte to word: write_dn<2> changes `reg` through its reference, so the flags then see the
        // new low word.
        write_dn<2>(op & 7, sign_extend<1>(reg));
        logic_flags<2>(reg);
    } else {
        reg = sign_extend<2>(reg);
        logic_flags<4>(reg);
    }
}

void op_exg_dd(uint32_t op) {
    uint32_t t = D((op >> 9) & 7);
    D((op >> 9) & 7) = D(op & 7);
    D(op & 7) = t;
}
void op_exg_aa(uint32_t op) {
    uint32_t t = A((op >> 9) & 7);
    A((op >> 9) & 7) = A(op & 7);
    A(op & 7) = t;
}
void op_exg_da(uint32_t op) {
    uint32_t t = D((op >> 9) & 7);
    // Dx receives Ay while Ay receives the old Dx.
    D((op >> 9) & 7) = A(op & 7);
    A(op & 7) = t;
}

// No memory is read: An receives the computed address as a full 32-bit value.
template <int M> void op_lea(uint32_t op) { A((op >> 9) & 7) = ea_address<M, 4>(op & 7); }
template <int M> void op_pea(uint32_t op) { push32(ea_address<M, 4>(op & 7)); }

void op_link(uint32_t op) {
    uint32_t& an = A(op & 7);
    uint32_t value = an;
    // The old An is pushed first, then An points at the saved copy. The signed displacement,
    // usually negative, then reserves space below it.
    push32(value);
    an = A(7);
    A(7) += uint32_t(int32_t(int16_t(fetch16())));
}

void op_unlk(uint32_t op) {
    // SP is set from An before the pop, so the pop reads the value LINK saved.
    A(7) = A(op & 7);
    A(op & 7) = pop32();
}

// MOVEM counts its registers as it moves them: a population count is no single
// instruction on the baseline x86-64 the interpreter is built for.
template <int S, int M> void op_movem_to_memory(uint32_t op) {
    uint32_t list = fetch16();
    unsigned reg = op & 7;
    int count = 0;
    if constexpr (M == am_predec) {
        // Bit 0 is A7 and bit 15 D0: the lowest bit first is the highest register first.
        uint32_t address = A(reg);
        for (uint32_t bits = list; bits; bits &= bits - 1) {
            // Bit 0 of the mask names A7 and bit 15 names D0 in this mode. For example, a mask of
            // 0x8001 stores A7 first at the highest address and D0 last at the lowest.
            int i = 15 - __builtin_ctz(bits);
            ++count;
            address -= S;
            if constexpr (S == 4) write_long_low_first(address, st.r[i]);
            else write_mem<2>(address, st.r[i]);
        }
        // An is written only after the loop. If it is in the list, the value stored for it is the
        // one it had before the instruction.
        A(reg) = address;
    } else {
        uint32_t address = ea_address<M, S>(reg);
        for (uint32_t bits = list; bits; bits &= bits - 1) {
            // The lowest set bit is the lowest st.r index, so D0 goes at the lowest address and A7
            // at the highest.
            write_mem<S>(address, st.r[__builtin_ctz(bits)]);
            ++count;
            address += S;
        }
    }
    // Four cycles per word register and eight per long, added to the base count.
    st.remaining -= count * (S == 4 ? 8 : 4);
}

template <int S, int M> void op_movem_to_registers(uint32_t op) {
    uint32_t list = fetch16();
    unsigned reg = op & 7;
    // (An)+ uses An directly, without ea_address's step, and the final address is written back
    // after the loop.
    uint32_t address = M == am_postinc ? A(reg) : ea_address<M, S>(reg);
    int count = 0;
    for (uint32_t bits = list; bits; bits &= bits - 1) {
        uint32_t v = is_pc_relative<M> ? read_pc_relative<S>(address) : read_mem<S>(address);
        // Words are sign-extended into the whole register, data registers included.
        st.r[__builtin_ctz(bits)] = sign_extend<S>(v);
        ++count;
        address += S;
    }
    // Written after the loads, so if An is also in the list, the final address wins over the value
    // loaded into it.
    if constexpr (M == am_postinc) A(reg) = address;
    st.remaining -= count * (S == 4 ? 8 : 4);
}

// Status register
void op_move_from_sr_dn(uint32_t op) { write_dn<2>(op & 7, get_sr()); }
template <int M> void op_move_from_sr(uint32_t op) {
    write_mem<2>(ea_address<M, 2>(op & 7), get_sr());
}

// A word is read, but set_ccr keeps only the five flag bits.
template <int M> void op_move_to_ccr(uint32_t op) { set_ccr(read_ea<M, 2>(op & 7)); }

template <int M> void op_move_to_sr(uint32_t op) {
    if (!st.s) {
        privilege_violation(op);
        return;
    }
    // A new S bit exchanges the stack pointers, so dropping to user mode makes the USP active
    // straight away.
    set_sr_exchange(read_ea<M, 2>(op & 7));
    sr_changed();
}

enum class logic { and_, or_, eor };

template <logic K> uint32_t logic_apply(uint32_t a, uint32_t b) {
    if constexpr (K == logic::and_) return a & b;
    else if constexpr (K == logic::or_) return a | b;
    else return a ^ b;
}

template <logic K> void op_logic_ccr(uint32_t) {
    // Only the flag bits survive the 0x1F mask. For example, ANDI #0,CCR clears all five flags and
    // leaves the system byte as it was.
    set_ccr(logic_apply<K>(get_sr(), fetch16()) & 0x1F);
}

template <logic K> void op_logic_sr(uint32_t op) {
    if (!st.s) {
        privilege_violation(op);
        return;
    }
    // The immediate is combined with the whole current SR, so ANDI can clear S and lower the mask
    // as well as change flags.
    set_sr_exchange(logic_apply<K>(get_sr(), fetch16()));
    sr_changed();
}

void op_move_to_usp(uint32_t op) {
    if (!st.s) {
        privilege_violation(op);
        return;
    }
    // In supervisor mode the inactive pointer is the USP, so other_sp is the register written.
    st.other_sp = A(op & 7);
}

void op_move_from_usp(uint32_t op) {
    if (!st.s) {
        privilege_violation(op);
        return;
    }
    A(op & 7) = st.other_sp;
}

// Flow of control
void op_bra(uint32_t op) {
    uint32_t base = st.pc;
    // A displacement of 0 in the opcode means a word follows. Both forms are taken relative to PC
    // just after the opcode word. For example, BRA.S -2 at 0x1000 branches to 0x1000.
    int32_t disp = int8_t(op);
    if (disp == 0) disp = int16_t(fetch16());
    st.pc = base + uint32_t(disp);
}

void op_bsr(uint32_t op) {
    uint32_t base = st.pc;
    int32_t disp = int8_t(op);
    if (disp == 0) disp = int16_t(fetch16());
    // The return address pushed is PC after any extension word, the address of the next
    // instruction.
    push32(st.pc);
    st.pc = base + uint32_t(disp);
}

M68K_INLINE bool condition(int cond) {
    // m68k_condition receives the flags as 0/1 values, with Z worked out from not_z.
    return m68k_condition(cond, st.x, st.n, st.not_z == 0, st.v, st.c);
}

template <int Cond> void op_bcc(uint32_t op) {
    uint32_t base = st.pc;
    int32_t disp = int8_t(op);
    bool word = disp == 0;
    if (condition(Cond)) {
        if (word) disp = int16_t(fetch16());
        st.pc = base + uint32_t(disp);
    } else {
        // The untaken word form skips its extension word. Against the base count, it costs 2 more
        // cycles, while the untaken short form gives 2 back.
        if (word) {
            st.pc += 2;
            st.remaining -= 2;
        } else {
            st.remaining += 2;
        }
    }
}

template <int Cond> void op_dbcc(uint32_t op) {
    if (condition(Cond)) {
        // A true condition ends the loop without touching the counter, and skips the displacement
        // word.
        st.pc += 2;
        return;
    }
    uint32_t& reg = D(op & 7);
    // Only the low word counts down, and the upper word of Dn is kept. The loop ends when the
    // count wraps from 0 to 0xFFFF.
    uint32_t counter = (reg - 1) & 0xFFFF;
    reg = (reg & 0xFFFF0000) | counter;
    if (counter != 0xFFFF) {
        uint32_t base = st.pc;
        // The displacement is relative to the extension word's address, which is PC before the
        // fetch.
        st.pc = base + uint32_t(int32_t(int16_t(fetch16())));
        st.remaining += 2;
    } else {
        st.pc += 2;
        st.remaining -= 2;
    }
}

template <int Cond, int M> void op_scc(uint32_t op) {
    uint32_t v = condition(Cond) ? 0xFF : 0;
    if constexpr (M == am_dn) {
        write_dn<1>(op & 7, v);
        // Against the base count, a register destination costs 2 more cycles when it is set to
        // 0xFF. Condition codes 0 and 1 never take the extra charge.
        if (Cond > 1 && v) st.remaining -= 2;
    } else {
        // The byte is written without the destination being read first.
        write_mem<1>(ea_address<M, 1>(op & 7), v);
    }
}

// Control modes give the target without any memory read, so PC simply becomes the computed
// address.
template <int M> void op_jmp(uint32_t op) { st.pc = ea_address<M, 4>(op & 7); }

template <int M> void op_jsr(uint32_t op) {
    // The target is computed first, so that the return address pushed is past the target's
    // extension words.
    uint32_t target = ea_address<M, 4>(op & 7);
    push32(st.pc);
    st.pc = target;
}

void op_rts(uint32_t) { st.pc = pop32(); }

void op_rte(uint32_t op) {
    if (!st.s) {
        privilege_violation(op);
        return;
    }
    // The SR word sits below the PC long in the frame, so it is popped first, matching the frame
    // built by exception() and take_interrupt().
    uint32_t sr = pop16();
    st.pc = pop32();
    // The new SR can switch to user mode, and set_sr_exchange then makes the USP active. The pops
    // above have already used the supervisor stack.
    set_sr_exchange(sr);
    sr_changed();
}

void op_rtr(uint32_t) {
    uint32_t ccr = pop16();
    st.pc = pop32();
    // Only the flags are restored. The system byte of the popped word is dropped by set_ccr.
    set_ccr(ccr);
}

// TRAP #0-15 use vectors 32 to 47. The stacked PC is the next instruction's.
void op_trap(uint32_t op) { exception(32 + (op & 15), st.pc, op, exception_cycles); }

void op_trapv(uint32_t op) {
    // Vector 7 is taken only when V is set, and otherwise the instruction costs only its base
    // count.
    if (st.v) exception(7, st.pc, op, exception_cycles);
}

void op_nop(uint32_t) {}

void op_reset(uint32_t op) {
    if (!st.s) {
        privilege_violation(op);
        return;
    }
    // Only cycles are charged here. No register or memory is changed.
    st.remaining -= reset_cycles;
}

void op_stop(uint32_t op) {
    if (!st.s) {
        privilege_violation(op);
        return;
    }
    uint32_t sr = fetch16();
    // The STOP bit is set before the new SR is written. If the new mask lets a pending interrupt
    // in, take_interrupt clears the bit within the same run.
    st.stopped |= 1;
    set_sr_exchange(sr);
    sr_changed();
    // The rest of the budget counts as used.
    int32_t left = st.remaining + st.deferred;
    st.deferred = 0;
    // A run stopped with cycles left reports them all as used, while an overshoot already below 0
    // is kept. The run loop ends because remaining is not above 0.
    st.remaining = left > 0 ? 0 : left;
}

template <int M> void op_tas(uint32_t op) {
    rmw<M, 1> dst(op & 7);
    uint32_t v = dst.read();
    // Flags come from the byte before bit 7 is set.
    logic_flags<1>(v);
    dst.write(v | 0x80);
}

// ---------------------------------------------------------------------------------------
// Building the handler table from the decoder

// Each table entry runs its instruction and then, while cycles are left, fetches and
// dispatches the next instruction itself, as a tail call: every handler has its own
// dispatch branch, which the host predicts far better than one shared branch. `chain`
// bounds the depth where the compiler makes no tail call.
using op_fn = void (*)(uint32_t opcode);
// At most 32 handlers run per call from the run loop, counting the first one.
constexpr int chain_length = 32;

template <op_fn F> void chained(uint32_t opcode, int chain) {
    F(opcode);
    // The chain stops once cycles run out or an interrupt check is requested, since
    // request_irq_check zeroes `remaining`. It also stops when the depth budget is spent, and
    // control then returns to the loop in m68k_interp_run.
    if (st.remaining > 0 && --chain > 0) {
        uint32_t next = interp_fetch16(st.pc & address_mask);
        st.pc += 2;
        const table_entry& entry = handlers[next];
        // Charged before the handler, as the run loop does, so each handler sees the base already
        // deducted.
        st.remaining -= entry.cycles;
        return entry.run(next, chain);
    }
}

// Wraps a one-argument handler in `chained`, which gives the two-argument `handler` type stored in
// the table.
#define T(...) (&chained<__VA_ARGS__>)

// Calls F::template get<Mode>() for a runtime mode 0-11.
template <typename F> handler by_mode(int mode) {
    switch (mode) {
        case am_dn: return F::template get<am_dn>();
        case am_an: return F::template get<am_an>();
        case am_ind: return F::template get<am_ind>();
        case am_postinc: return F::template get<am_postinc>();
        case am_predec: return F::template get<am_predec>();
        case am_disp: return F::template get<am_disp>();
        case am_index: return F::template get<am_index>();
        case am_absw: return F::template get<am_absw>();
        case am_absl: return F::template get<am_absl>();
        case am_pcdisp: return F::template get<am_pcdisp>();
        case am_pcindex: return F::template get<am_pcindex>();
        case am_imm: return F::template get<am_imm>();
        // A mode number outside those listed gets the illegal-instruction handler.
        default: return T(op_illegal);
    }
}

template <typename F> handler by_size(int size, int mode) {
    switch (size) {
        case 1: return by_mode<typename F::template sized<1>>(mode);
        case 2: return by_mode<typename F::template sized<2>>(mode);
        // Every size other than 1 and 2 is built as a long.
        default: return by_mode<typename F::template sized<4>>(mode);
    }
}

// Pickers: each names a handler template with the mode left open.
#define M68K_PICKER(name, expr)                                        \
    struct name {                                                      \
        template <int S> struct sized {                                \
            template <int M> static handler get() { return expr; }     \
        };                                                             \
    }

// Each picker instantiates its handler for one size and one mode. by_size and by_mode choose which
// instantiation is taken, from the decoded word.
template <alu K> M68K_PICKER(pick_alu_ea_dn, (T(op_alu_ea_dn<K, S, M>)));
template <alu K> M68K_PICKER(pick_alu_dn_ea, (T(op_alu_dn_ea<K, S, M>)));
template <alu K> M68K_PICKER(pick_alu_imm, (T(op_alu_imm<K, S, M>)));
template <alu K> M68K_PICKER(pick_alu_an, (T(op_alu_an<K, S, M>)));
template <bool Add> M68K_PICKER(pick_quick, (T(op_quick<Add, S, M>)));
M68K_PICKER(pick_neg, (T(op_neg<S, M>)));
M68K_PICKER(pick_negx, (T(op_negx<S, M>)));
M68K_PICKER(pick_not, (T(op_not<S, M>)));
M68K_PICKER(pick_clr, (T(op_clr<S, M>)));
M68K_PICKER(pick_tst, (T(op_tst<S, M>)));
M68K_PICKER(pick_movem_rm, (T(op_movem_to_memory<S, M>)));
M68K_PICKER(pick_movem_mr, (T(op_movem_to_registers<S, M>)));
M68K_PICKER(pick_nbcd, (T(op_nbcd<M>)));
M68K_PICKER(pick_tas, (T(op_tas<M>)));
M68K_PICKER(pick_mulu, (T(op_mulu<M>)));
M68K_PICKER(pick_muls, (T(op_muls<M>)));
M68K_PICKER(pick_divu, (T(op_divu<M>)));
M68K_PICKER(pick_divs, (T(op_divs<M>)));
M68K_PICKER(pick_chk, (T(op_chk<M>)));
M68K_PICKER(pick_lea, (T(op_lea<M>)));
M68K_PICKER(pick_pea, (T(op_pea<M>)));
M68K_PICKER(pick_jmp, (T(op_jmp<M>)));
M68K_PICKER(pick_jsr, (T(op_jsr<M>)));
M68K_PICKER(pick_move_from_sr, (T(op_move_from_sr<M>)));
M68K_PICKER(pick_move_to_ccr, (T(op_move_to_ccr<M>)));
M68K_PICKER(pick_move_to_sr, (T(op_move_to_sr<M>)));
template <bitop K, bool Imm> M68K_PICKER(pick_bit, (T(op_bit<K, Imm, M>)));
template <shift K> M68K_PICKER(pick_shift_mem, (T(op_shift_mem<K, M>)));
template <int Cond> M68K_PICKER(pick_scc, (T(op_scc<Cond, M>)));

// MOVE: the source mode is chosen inside, the destination mode outside.
template <int S, int DM> struct pick_move_src {
    template <int S2> struct sized {
        // The size argument S2 given by by_size is ignored, and the outer S is used instead.
        template <int M> static handler get() { return T(op_move<S, M, DM>); }
    };
};

template <int S> handler move_handler(int src_mode, int dst_mode) {
    switch (dst_mode) {
        // The size is passed to by_size only to reach the source-mode switch; the actual size is
        // already fixed by S.
        case am_dn: return by_size<pick_move_src<S, am_dn>>(S, src_mode);
        case am_an: return by_size<pick_move_src<S, am_an>>(S, src_mode);
        case am_ind: return by_size<pick_move_src<S, am_ind>>(S, src_mode);
        case am_postinc: return by_size<pick_move_src<S, am_postinc>>(S, src_mode);
        case am_predec: return by_size<pick_move_src<S, am_predec>>(S, src_mode);
        case am_disp: return by_size<pick_move_src<S, am_disp>>(S, src_mode);
        case am_index: return by_size<pick_move_src<S, am_index>>(S, src_mode);
        case am_absw: return by_size<pick_move_src<S, am_absw>>(S, src_mode);
        case am_absl: return by_size<pick_move_src<S, am_absl>>(S, src_mode);
        // Destination modes past absolute long, the PC-relative and immediate ones, get the
        // illegal handler.
        default: return T(op_illegal);
    }
}

// T<C>::get(mode) for a runtime condition 0-15.
template <template <int> class T> handler by_condition(int cond, int mode) {
    switch (cond) {
        // Turns the decoded condition number into a template argument, so each condition test is
        // fixed in its own handler.
        case 0: return T<0>::get(mode);   case 1: return T<1>::get(mode);
        case 2: return T<2>::get(mode);   case 3: return T<3>::get(mode);
        case 4: return T<4>::get(mode);   case 5: return T<5>::get(mode);
        case 6: return T<6>::get(mode);   case 7: return T<7>::get(mode);
        case 8: return T<8>::get(mode);   case 9: return T<9>::get(mode);
        case 10: return T<10>::get(mode); case 11: return T<11>::get(mode);
        case 12: return T<12>::get(mode); case 13: return T<13>::get(mode);
        case 14: return T<14>::get(mode); default: return T<15>::get(mode);
    }
}

template <int C> struct bcc_of { static handler get(int) { return T(op_bcc<C>); } };
template <int C> struct dbcc_of { static handler get(int) { return T(op_dbcc<C>); } };
template <int C> struct scc_of {
    // Scc writes a byte, so the mode is resolved with the size fixed at 1.
    static handler get(int mode) { return by_mode<typename pick_scc<C>::template sized<1>>(mode); }
};

template <shift K> handler shift_reg_handler(int size, bool reg_count) {
    switch (size) {
        case 1: return reg_count ? T(op_shift_reg<K, 1, true>) : T(op_shift_reg<K, 1, false>);
        case 2: return reg_count ? T(op_shift_reg<K, 2, true>) : T(op_shift_reg<K, 2, false>);
        default: return reg_count ? T(op_shift_reg<K, 4, true>) : T(op_shift_reg<K, 4, false>);
    }
}

template <shift K> handler shift_handler(const m68k_decoded& d) {
    // A destination other than Dn means the one-bit memory form, which is always a word.
    if (d.dst.mode != am_dn) return by_mode<typename pick_shift_mem<K>::template sized<2>>(d.dst.mode);
    // A source in Dn means the count comes from a register, and any other source means the count
    // comes from the opcode field.
    return shift_reg_handler<K>(d.size, d.src.mode == am_dn);
}

template <bitop K> handler bit_handler(const m68k_decoded& d) {
    // A source in Dn gives the register-numbered form, and anything else the form with an
    // immediate bit number.
    if (d.src.mode == am_dn) return by_mode<typename pick_bit<K, false>::template sized<1>>(d.dst.mode);
    return by_mode<typename pick_bit<K, true>::template sized<1>>(d.dst.mode);
}

template <alu K> handler alu_handler(const m68k_decoded& d) {
    // A Dn destination takes the ea,Dn form, resolved on the source mode. Otherwise the Dn,ea form
    // is resolved on the destination mode.
    if (d.dst.mode == am_dn) return by_size<pick_alu_ea_dn<K>>(d.size, d.src.mode);
    return by_size<pick_alu_dn_ea<K>>(d.size, d.dst.mode);
}

template <int S> handler sized_handler(handler b, handler w, handler l) {
    return S == 1 ? b : S == 2 ? w : l;
}

handler select_handler(const m68k_decoded& d) {
    using o = m68k_op;
    const int size = d.size;
    switch (d.op) {
        // Both illegal kinds share vector 4.
        case o::illegal: case o::illegal_instr: return T(op_illegal);
        case o::line_a: return T(op_line_a);
        case o::line_f: return T(op_line_f);
        case o::ori: return by_size<pick_alu_imm<alu::or_>>(size, d.dst.mode);
        case o::andi: return by_size<pick_alu_imm<alu::and_>>(size, d.dst.mode);
        case o::subi: return by_size<pick_alu_imm<alu::sub>>(size, d.dst.mode);
        case o::addi: return by_size<pick_alu_imm<alu::add>>(size, d.dst.mode);
        case o::eori: return by_size<pick_alu_imm<alu::eor>>(size, d.dst.mode);
        case o::cmpi: return by_size<pick_alu_imm<alu::cmp>>(size, d.dst.mode);
        case o::ori_ccr: return T(op_logic_ccr<logic::or_>);
        case o::andi_ccr: return T(op_logic_ccr<logic::and_>);
        case o::eori_ccr: return T(op_logic_ccr<logic::eor>);
        case o::ori_sr: return T(op_logic_sr<logic::or_>);
        case o::andi_sr: return T(op_logic_sr<logic::and_>);
        case o::eori_sr: return T(op_logic_sr<logic::eor>);
        case o::btst: return bit_handler<bitop::tst>(d);
        case o::bchg: return bit_handler<bitop::chg>(d);
        case o::bclr: return bit_handler<bitop::clr>(d);
        case o::bset: return bit_handler<bitop::set>(d);
        case o::movep:
            // A destination in Dn means memory to register. MOVEP has only word and long forms, so
            // any other size is built as long.
            if (d.dst.mode == am_dn) return size == 2 ? T(op_movep<2, true>) : T(op_movep<4, true>);
            return size == 2 ? T(op_movep<2, false>) : T(op_movep<4, false>);
        case o::move:
        case o::movea:
            // MOVE and MOVEA share one path, and MOVEA is chosen inside op_move when the
            // destination mode is An.
            if (size == 1) return move_handler<1>(d.src.mode, d.dst.mode);
            if (size == 2) return move_handler<2>(d.src.mode, d.dst.mode);
            return move_handler<4>(d.src.mode, d.dst.mode);
        case o::moveq: return T(op_moveq);
        case o::move_from_sr:
            if (d.dst.mode == am_dn) return T(op_move_from_sr_dn);
            return by_mode<pick_move_from_sr::sized<2>>(d.dst.mode);
        case o::move_to_ccr: return by_mode<pick_move_to_ccr::sized<2>>(d.src.mode);
        case o::move_to_sr: return by_mode<pick_move_to_sr::sized<2>>(d.src.mode);
        // A USP destination selects An to USP, and anything else USP to An.
        case o::move_usp: return d.dst.mode == am_usp ? T(op_move_to_usp) : T(op_move_from_usp);
        case o::negx: return by_size<pick_negx>(size, d.dst.mode);
        case o::clr: return by_size<pick_clr>(size, d.dst.mode);
        case o::neg: return by_size<pick_neg>(size, d.dst.mode);
        case o::not_: return by_size<pick_not>(size, d.dst.mode);
        case o::tst: return by_size<pick_tst>(size, d.dst.mode);
        case o::nbcd: return by_mode<pick_nbcd::sized<1>>(d.dst.mode);
        case o::tas: return by_mode<pick_tas::sized<1>>(d.dst.mode);
        case o::swap: return T(op_swap);
        case o::ext: return size == 2 ? T(op_ext<2>) : T(op_ext<4>);
        case o::pea: return by_mode<pick_pea::sized<4>>(d.dst.mode);
        case o::lea: return by_mode<pick_lea::sized<4>>(d.src.mode);
        case o::chk: return by_mode<pick_chk::sized<2>>(d.src.mode);
        case o::movem:
            if (d.src.mode == am_reglist) return by_size<pick_movem_rm>(size, d.dst.mode);
            return by_size<pick_movem_mr>(size, d.src.mode);
        case o::trap: return T(op_trap);
        case o::link: return T(op_link);
        case o::unlk: return T(op_unlk);
        case o::reset: return T(op_reset);
        case o::nop: return T(op_nop);
        case o::stop: return T(op_stop);
        case o::rte: return T(op_rte);
        case o::rts: return T(op_rts);
        case o::trapv: return T(op_trapv);
        case o::rtr: return T(op_rtr);
        case o::jsr: return by_mode<pick_jsr::sized<4>>(d.dst.mode);
        case o::jmp: return by_mode<pick_jmp::sized<4>>(d.dst.mode);
        case o::addq: return by_size<pick_quick<true>>(size, d.dst.mode);
        case o::subq: return by_size<pick_quick<false>>(size, d.dst.mode);
        case o::scc: return by_condition<scc_of>(d.cond, d.dst.mode);
        // DBcc and Bcc have no mode to resolve, so 0 is passed and ignored.
        case o::dbcc: return by_condition<dbcc_of>(d.cond, 0);
        case o::bra: return T(op_bra);
        case o::bsr: return T(op_bsr);
        case o::bcc: return by_condition<bcc_of>(d.cond, 0);
        case o::divu: return by_mode<pick_divu::sized<2>>(d.src.mode);
        case o::divs: return by_mode<pick_divs::sized<2>>(d.src.mode);
        case o::mulu: return by_mode<pick_mulu::sized<2>>(d.src.mode);
        case o::muls: return by_mode<pick_muls::sized<2>>(d.src.mode);
        case o::sbcd: return d.src.mode == am_dn ? T(op_bcd_rr<false>) : T(op_bcd_mm<false>);
        case o::abcd: return d.src.mode == am_dn ? T(op_bcd_rr<true>) : T(op_bcd_mm<true>);
        case o::or_: return alu_handler<alu::or_>(d);
        case o::and_: return alu_handler<alu::and_>(d);
        // EOR has only the Dn,ea form, and CMP below only the ea,Dn form.
        case o::eor: return by_size<pick_alu_dn_ea<alu::eor>>(size, d.dst.mode);
        case o::sub: return alu_handler<alu::sub>(d);
        case o::add: return alu_handler<alu::add>(d);
        case o::cmp: return by_size<pick_alu_ea_dn<alu::cmp>>(size, d.src.mode);
        case o::suba: return by_size<pick_alu_an<alu::sub>>(size, d.src.mode);
        case o::adda: return by_size<pick_alu_an<alu::add>>(size, d.src.mode);
        case o::cmpa: return by_size<pick_alu_an<alu::cmp>>(size, d.src.mode);
        case o::subx:
            if (d.src.mode == am_dn)
                return size == 1 ? T(op_addx_rr<false, 1>) : size == 2 ? T(op_addx_rr<false, 2>) : T(op_addx_rr<false, 4>);
            return size == 1 ? T(op_addx_mm<false, 1>) : size == 2 ? T(op_addx_mm<false, 2>) : T(op_addx_mm<false, 4>);
        case o::addx:
            if (d.src.mode == am_dn)
                return size == 1 ? T(op_addx_rr<true, 1>) : size == 2 ? T(op_addx_rr<true, 2>) : T(op_addx_rr<true, 4>);
            return size == 1 ? T(op_addx_mm<true, 1>) : size == 2 ? T(op_addx_mm<true, 2>) : T(op_addx_mm<true, 4>);
        case o::cmpm: return size == 1 ? T(op_cmpm<1>) : size == 2 ? T(op_cmpm<2>) : T(op_cmpm<4>);
        case o::exg:
            if (d.src.mode == am_an) return T(op_exg_aa);
            // A source in An means address to address. Otherwise the destination mode decides
            // between data to address and data to data.
            return d.dst.mode == am_an ? T(op_exg_da) : T(op_exg_dd);
        case o::asl: return shift_handler<shift::asl>(d);
        case o::asr: return shift_handler<shift::asr>(d);
        case o::lsl: return shift_handler<shift::lsl>(d);
        case o::lsr: return shift_handler<shift::lsr>(d);
        case o::roxl: return shift_handler<shift::roxl>(d);
        case o::roxr: return shift_handler<shift::roxr>(d);
        case o::rol: return shift_handler<shift::rol>(d);
        case o::ror: return shift_handler<shift::ror>(d);
        // `count` falls through to the illegal handler, like any value not listed.
        case o::count: break;
    }
    return T(op_illegal);
}

#undef T

// The disassembler itself reads through a function it is given, so that the recompiler
// can link it without the interpreter's memory functions; the interpreter's text reads
// the program's two disassembly read functions.
uint32_t read_dasm(const void*, uint32_t address, unsigned size) {
    // A size of 4 reads a long, and any other size reads a word.
    return size == 4 ? interp_read_dasm32(address) : interp_read_dasm16(address);
}

}  // namespace

void m68k_interp_init() {
    // The table is filled only once, and later calls return at once.
    if (initialised) return;
    const m68k_decoded* table = m68k_decode_table();
    for (int w = 0; w < 65536; ++w) {
        // Each of the 65,536 words gets a handler from the decoded table, so any later dispatch
        // finds an entry.
        handlers[w].run = select_handler(table[w]);
        handlers[w].cycles = table[w].base_cycles;
    }
    initialised = true;
}

void m68k_interp_select_cpu(unsigned) {}

void m68k_interp_write_reg(int reg, uint32_t value) {
    // 0-15 are D0-D7 then A0-A7, with A7 always the active stack pointer.
    if (reg >= 0 && reg < 16) {
        st.r[reg] = value;
        return;
    }
    switch (reg) {
        case m68k_reg_pc: st.pc = value; break;
        case m68k_reg_sr:
            st.t = (value >> 15) & 1;
            // Unlike set_sr_exchange, the stack pointers are not exchanged here. When setting up
            // state, write SR before USP and ISP, since those two go by the current S.
            st.s = (value >> 13) & 1;
            st.mask = (value >> 8) & 7;
            set_ccr(value);
            break;
        case m68k_reg_usp:
            // In supervisor mode the USP is the inactive pointer, and in user mode it is A7.
            if (st.s) st.other_sp = value;
            else A(7) = value;
            break;
        case m68k_reg_isp:
            if (st.s) A(7) = value;
            else st.other_sp = value;
            break;
        default: break;
    }
}

uint32_t m68k_interp_read_reg(void*, int reg) {
    if (reg >= 0 && reg < 16) return st.r[reg];
    switch (reg) {
        case m68k_reg_pc: return st.pc;
        case m68k_reg_sr: return get_sr();
        case m68k_reg_usp: return st.s ? st.other_sp : A(7);
        case m68k_reg_isp: return st.s ? A(7) : st.other_sp;
        // Any other register number reads as 0.
        default: return 0;
    }
}

int32_t m68k_interp_run(int32_t budget) {
    if (!initialised) m68k_interp_init();
    st.budget = budget;
    st.remaining = budget;
    st.running = true;
    st.irq_check = false;
    st.deferred = 0;
    // A level raised between runs is taken first, which also wakes a stopped CPU.
    if (irq_wanted()) take_interrupt();
    if (st.stopped) {
        st.running = false;
        // A CPU that stays stopped reports the whole budget as used.
        return st.budget;
    }
    for (;;) {
        do {
                uint32_t opcode = interp_fetch16(st.pc & address_mask);
            st.pc += 2;
            const table_entry& entry = handlers[opcode];
            st.remaining -= entry.cycles;
            entry.run(opcode, chain_length);
        } while (st.remaining > 0);
        // The loop ends with `remaining` not above 0. Without an interrupt check that is the end
        // of the run.
        if (!st.irq_check) break;
        st.irq_check = false;
        // The cycles held back by request_irq_check return before the level is looked at, so the
        // run goes on with what it had left.
        st.remaining += st.deferred;
        st.deferred = 0;
        if (irq_wanted()) take_interrupt();
        if (st.remaining <= 0) break;
    }
    st.running = false;
    // The cycles used, overshoot included. For example, a budget of 1000 that ends at remaining -6
    // returns 1006.
    return st.budget - st.remaining;
}

void m68k_interp_end_slice() {
    if (!st.running) return;
    // Gives up the unused cycles so the return value stays the cycles used. For example, budget
    // 1000 with 300 left becomes budget 700 and returns 700.
    st.budget -= st.remaining + st.deferred;
    st.remaining = 0;
    st.deferred = 0;
}

void m68k_interp_set_irq_level(int level) {
    st.irq_level = level;
    // During a run, the level is checked after the current instruction. Otherwise, it is checked
    // at the start of the next run.
    if (st.running && irq_wanted()) request_irq_check();
}

unsigned m68k_interp_disassemble(char* buffer, uint32_t pc, unsigned) {
    // Goes through read_dasm and the disassembly read functions, not the interpreter's memory
    // accesses.
    return m68k_disassemble(buffer, pc, read_dasm, nullptr);
}

int m68k_is_stopped() { return st.stopped != 0; }
void m68k_clear_stopped() { st.stopped = 0; }
// Sets only the STOP bit, which the next run or interrupt can clear.
void m68k_set_stopped() { st.stopped = 1; }
