// The Z80 interpreter: state, step, interrupts and every opcode group.
//
// Each opcode of the unprefixed, CB, ED and index groups has its own handler, a template
// instantiated per opcode byte, so the decoding of the byte (the classic x/y/z/p/q
// fields) happens at compile time and each switch case is straight-line code. Flags are
// computed as a packed F byte with the help of small tables and stored into the single
// flags of the record in one go.
#include "sound/z80.h"

#include <cstdio>
#include <cstring>

// The small helpers below sit on the hot path of every instruction; the compiler would
// otherwise keep some of them out of line in the large dispatch functions.
#define Z80_INLINE inline __attribute__((always_inline))

namespace {

// Packed F bits.
constexpr uint8_t flag_c = 0x01;
constexpr uint8_t flag_n = 0x02;
constexpr uint8_t flag_pv = 0x04;
constexpr uint8_t flag_x = 0x08;   // flag bit 3
constexpr uint8_t flag_h = 0x10;
constexpr uint8_t flag_y = 0x20;   // flag bit 5
constexpr uint8_t flag_z = 0x40;
constexpr uint8_t flag_s = 0x80;
constexpr uint8_t flags_yx = flag_y | flag_x;

// T-states of each unprefixed opcode; conditional instructions hold the count when the
// condition fails, the four prefixes 0 (their groups count the whole instruction).
constexpr uint8_t main_cycles[256] = {
//   0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
     4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4,  // 00
     8, 10,  7,  6,  4,  4,  7,  4, 12, 11,  7,  6,  4,  4,  7,  4,  // 10
     7, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4,  // 20
     7, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4,  // 30
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 40
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 50
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 60
     7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,  // 70
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 80
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 90
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // A0
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // B0
     5, 10, 10, 10, 10, 11,  7, 11,  5, 10, 10,  0, 10, 17,  7, 11,  // C0
     5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11,  // D0
     5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11,  // E0
     5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11,  // F0
};

// T-states of each ED instruction, prefix included; block instructions hold the count
// of a step that does not repeat, bytes without an instruction 8.
constexpr uint8_t ed_cycles[256] = {
//   0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 00
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 10
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 20
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 30
    12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,  // 40
    12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,  // 50
    12, 12, 15, 20,  8, 14,  8, 18, 12, 12, 15, 20,  8, 14,  8, 18,  // 60
    12, 12, 15, 20,  8, 14,  8,  8, 12, 12, 15, 20,  8, 14,  8,  8,  // 70
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 80
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 90
    16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,  // A0
    16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,  // B0
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // C0
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // D0
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // E0
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // F0
};

// T-states of each DD/FD instruction, prefix included. Bytes without an index form hold
// 4, the prefix alone (the byte then runs unprefixed at its own cost); CB holds 0, since
// the DDCB/FDCB operations count themselves. A byte has an index form exactly where its
// entry differs from 4.
constexpr uint8_t index_cycles[256] = {
//   0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
     4,  4,  4,  4,  4,  4,  4,  4,  4, 15,  4,  4,  4,  4,  4,  4,  // 00
     4,  4,  4,  4,  4,  4,  4,  4,  4, 15,  4,  4,  4,  4,  4,  4,  // 10
     4, 14, 20, 10,  8,  8, 11,  4,  4, 15, 20, 10,  8,  8, 11,  4,  // 20
     4,  4,  4,  4, 23, 23, 19,  4,  4, 15,  4,  4,  4,  4,  4,  4,  // 30
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 40
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 50
     8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,  // 60
    19, 19, 19, 19, 19, 19,  4, 19,  4,  4,  4,  4,  8,  8, 19,  4,  // 70
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 80
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 90
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // A0
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // B0
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  0,  4,  4,  4,  4,  // C0
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  // D0
     4, 14,  4, 23,  4, 15,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  // E0
     4,  4,  4,  4,  4,  4,  4,  4,  4, 10,  4,  4,  4,  4,  4,  4,  // F0
};

constexpr bool has_index_form(int op) { return index_cycles[op] != 4; }

// Extra T-states of taken conditional instructions and repeating block steps.
constexpr int jr_taken_extra = 5;
constexpr int ret_taken_extra = 6;
constexpr int call_taken_extra = 7;
constexpr int block_repeat_extra = 5;

// Flag lookup tables: S, Z, Y, X of a byte, and the same with parity.
struct flag_tables {
    uint8_t sz53[256];
    uint8_t sz53p[256];
    uint8_t reversed[256];  // the byte with its bit order reversed
};

constexpr flag_tables make_flag_tables() {
    flag_tables t{};
    for (int v = 0; v < 256; ++v) {
        uint8_t f = static_cast<uint8_t>((v & (flag_s | flags_yx)) | (v == 0 ? flag_z : 0));
        t.sz53[v] = f;
        int bits = 0;
        int reversed = 0;
        for (int b = 0; b < 8; ++b) {
            bits += (v >> b) & 1;
            reversed |= ((v >> b) & 1) << (7 - b);
        }
        t.sz53p[v] = static_cast<uint8_t>(f | ((bits & 1) ? 0 : flag_pv));
        t.reversed[v] = static_cast<uint8_t>(reversed);
    }
    return t;
}

constexpr flag_tables tables = make_flag_tables();

// The single flags share one byte. The x86-64 ABI allocates bit-fields from the lowest bit,
// so `s`, declared first, is bit 0 of that byte and `c` bit 7: the byte is the packed F
// with its bit order reversed, and one table lookup converts either way.
static_assert(sizeof(z80_flags) == 1, "the flags must share one byte");

Z80_INLINE uint8_t get_f(const z80_state& s) {
    uint8_t raw;
    std::memcpy(&raw, &s.f, 1);
    return tables.reversed[raw];
}

Z80_INLINE void set_f(z80_state& s, uint8_t f) {
    std::memcpy(&s.f, &tables.reversed[f], 1);
}

// ---------------------------------------------------------------- bus and registers

Z80_INLINE uint8_t read8(z80_state& s, uint16_t address) { return s.read_mem(s.user, address); }
Z80_INLINE void write8(z80_state& s, uint16_t address, uint8_t v) { s.write_mem(s.user, address, v); }

// 16-bit values: high byte first on reads, low byte first on writes.
Z80_INLINE uint16_t read16(z80_state& s, uint16_t address) {
    uint8_t hi = read8(s, static_cast<uint16_t>(address + 1));
    uint8_t lo = read8(s, address);
    return static_cast<uint16_t>(hi << 8 | lo);
}

Z80_INLINE void write16(z80_state& s, uint16_t address, uint16_t v) {
    write8(s, address, static_cast<uint8_t>(v));
    write8(s, static_cast<uint16_t>(address + 1), static_cast<uint8_t>(v >> 8));
}

Z80_INLINE uint8_t fetch8(z80_state& s) {
    uint16_t pc = s.pc;
    s.pc = static_cast<uint16_t>(pc + 1);
    return read8(s, pc);
}

// The 16-bit operand at PC, PC advanced by 2.
Z80_INLINE uint16_t z80_fetch16(z80_state& s) {
    uint16_t pc = s.pc;
    s.pc = static_cast<uint16_t>(pc + 2);
    return read16(s, pc);
}

Z80_INLINE void push(z80_state& s, uint16_t v) {
    s.sp = static_cast<uint16_t>(s.sp - 2);
    write16(s, s.sp, v);
}

Z80_INLINE uint16_t pop(z80_state& s) {
    uint16_t v = read16(s, s.sp);
    s.sp = static_cast<uint16_t>(s.sp + 2);
    return v;
}

// R counts opcode fetches in its low 7 bits and keeps bit 7.
Z80_INLINE void inc_r(z80_state& s) { s.r = static_cast<uint8_t>((s.r & 0x80) | ((s.r + 1) & 0x7F)); }
Z80_INLINE void dec_r(z80_state& s) { s.r = static_cast<uint8_t>((s.r & 0x80) | ((s.r - 1) & 0x7F)); }

Z80_INLINE uint16_t get_bc(const z80_state& s) { return static_cast<uint16_t>(s.b << 8 | s.c); }
Z80_INLINE uint16_t get_de(const z80_state& s) { return static_cast<uint16_t>(s.d << 8 | s.e); }
Z80_INLINE uint16_t get_hl(const z80_state& s) { return static_cast<uint16_t>(s.h << 8 | s.l); }
Z80_INLINE void set_bc(z80_state& s, uint16_t v) { s.b = static_cast<uint8_t>(v >> 8); s.c = static_cast<uint8_t>(v); }
Z80_INLINE void set_de(z80_state& s, uint16_t v) { s.d = static_cast<uint8_t>(v >> 8); s.e = static_cast<uint8_t>(v); }
Z80_INLINE void set_hl(z80_state& s, uint16_t v) { s.h = static_cast<uint8_t>(v >> 8); s.l = static_cast<uint8_t>(v); }

// 8-bit register by its 3-bit code: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A (6, the memory
// operand, is handled by the callers). With `halves` set, H and L stand for the high and
// low halves of the index register `xy`.
template <int r, bool halves = false>
Z80_INLINE uint8_t get_reg(const z80_state& s, uint16_t xy = 0) {
    static_assert(r != 6, "memory operand");
    if constexpr (r == 0) return s.b;
    if constexpr (r == 1) return s.c;
    if constexpr (r == 2) return s.d;
    if constexpr (r == 3) return s.e;
    if constexpr (r == 4) return halves ? static_cast<uint8_t>(xy >> 8) : s.h;
    if constexpr (r == 5) return halves ? static_cast<uint8_t>(xy) : s.l;
    if constexpr (r == 7) return s.a;
}

template <int r, bool halves = false>
Z80_INLINE void set_reg(z80_state& s, uint8_t v, uint16_t* xy = nullptr) {
    static_assert(r != 6, "memory operand");
    if constexpr (r == 0) s.b = v;
    if constexpr (r == 1) s.c = v;
    if constexpr (r == 2) s.d = v;
    if constexpr (r == 3) s.e = v;
    if constexpr (r == 4) {
        if constexpr (halves) *xy = static_cast<uint16_t>((*xy & 0x00FF) | v << 8);
        else s.h = v;
    }
    if constexpr (r == 5) {
        if constexpr (halves) *xy = static_cast<uint16_t>((*xy & 0xFF00) | v);
        else s.l = v;
    }
    if constexpr (r == 7) s.a = v;
}

// Register pair by its 2-bit code: 0 BC, 1 DE, 2 HL (or the index register), 3 SP.
template <int p>
Z80_INLINE uint16_t get_pair(const z80_state& s, uint16_t hl) {
    if constexpr (p == 0) return get_bc(s);
    if constexpr (p == 1) return get_de(s);
    if constexpr (p == 2) return hl;
    if constexpr (p == 3) return s.sp;
}

template <int p>
Z80_INLINE void set_pair(z80_state& s, uint16_t v) {
    if constexpr (p == 0) set_bc(s, v);
    if constexpr (p == 1) set_de(s, v);
    if constexpr (p == 2) set_hl(s, v);
    if constexpr (p == 3) s.sp = v;
}

// Condition by its 3-bit code: NZ, Z, NC, C, PO, PE, P, M.
template <int cc>
Z80_INLINE bool condition(const z80_state& s) {
    if constexpr (cc == 0) return !s.f.z;
    if constexpr (cc == 1) return s.f.z;
    if constexpr (cc == 2) return !s.f.c;
    if constexpr (cc == 3) return s.f.c;
    if constexpr (cc == 4) return !s.f.pv;
    if constexpr (cc == 5) return s.f.pv;
    if constexpr (cc == 6) return !s.f.s;
    if constexpr (cc == 7) return s.f.s;
}

// ---------------------------------------------------------------- arithmetic and logic

Z80_INLINE void add8(z80_state& s, uint8_t v, int carry) {
    unsigned r = s.a + v + carry;
    uint8_t res = static_cast<uint8_t>(r);
    set_f(s, static_cast<uint8_t>(tables.sz53[res] | ((s.a ^ v ^ r) & flag_h) |
                                  (((s.a ^ res) & (v ^ res) & 0x80) >> 5) | (r >> 8)));
    s.a = res;
}

Z80_INLINE void sub8(z80_state& s, uint8_t v, int carry) {
    unsigned r = s.a - v - carry;
    uint8_t res = static_cast<uint8_t>(r);
    set_f(s, static_cast<uint8_t>(tables.sz53[res] | flag_n | ((s.a ^ v ^ r) & flag_h) |
                                  (((s.a ^ v) & (s.a ^ res) & 0x80) >> 5) | ((r >> 8) & flag_c)));
    s.a = res;
}

// CP: flags of the subtraction, Y and X from the operand.
Z80_INLINE void cp8(z80_state& s, uint8_t v) {
    unsigned r = s.a - v;
    uint8_t res = static_cast<uint8_t>(r);
    set_f(s, static_cast<uint8_t>((tables.sz53[res] & (flag_s | flag_z)) | (v & flags_yx) | flag_n |
                                  ((s.a ^ v ^ r) & flag_h) | (((s.a ^ v) & (s.a ^ res) & 0x80) >> 5) |
                                  ((r >> 8) & flag_c)));
}

// The eight accumulator operations by their 3-bit code.
template <int op>
Z80_INLINE void alu(z80_state& s, uint8_t v) {
    if constexpr (op == 0) add8(s, v, 0);
    if constexpr (op == 1) add8(s, v, s.f.c);
    if constexpr (op == 2) sub8(s, v, 0);
    if constexpr (op == 3) sub8(s, v, s.f.c);
    if constexpr (op == 4) { s.a &= v; set_f(s, tables.sz53p[s.a] | flag_h); }
    if constexpr (op == 5) { s.a ^= v; set_f(s, tables.sz53p[s.a]); }
    if constexpr (op == 6) { s.a |= v; set_f(s, tables.sz53p[s.a]); }
    if constexpr (op == 7) cp8(s, v);
}

Z80_INLINE uint8_t inc8(z80_state& s, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v + 1);
    set_f(s, static_cast<uint8_t>((s.f.c ? flag_c : 0) | tables.sz53[r] | ((r & 0x0F) == 0 ? flag_h : 0) |
                                  (r == 0x80 ? flag_pv : 0)));
    return r;
}

Z80_INLINE uint8_t dec8(z80_state& s, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v - 1);
    set_f(s, static_cast<uint8_t>((s.f.c ? flag_c : 0) | flag_n | tables.sz53[r] |
                                  ((v & 0x0F) == 0 ? flag_h : 0) | (v == 0x80 ? flag_pv : 0)));
    return r;
}

// ADD HL,rr (and ADD IX,rr): H from bit 11, C from bit 15, Y and X from the high byte.
Z80_INLINE uint16_t add16(z80_state& s, uint16_t a, uint16_t v) {
    unsigned r = a + v;
    uint8_t f = get_f(s) & (flag_s | flag_z | flag_pv);
    f |= ((r >> 8) & flags_yx) | (((a ^ v ^ r) >> 8) & flag_h) | (r >> 16);
    set_f(s, f);
    s.wz = static_cast<uint16_t>(a + 1);
    return static_cast<uint16_t>(r);
}

Z80_INLINE void adc_hl(z80_state& s, uint16_t v) {
    uint16_t hl = get_hl(s);
    unsigned r = hl + v + s.f.c;
    uint16_t res = static_cast<uint16_t>(r);
    set_f(s, static_cast<uint8_t>(((res >> 8) & (flag_s | flags_yx)) | (res == 0 ? flag_z : 0) |
                                  (((hl ^ v ^ r) >> 8) & flag_h) |
                                  (((hl ^ res) & (v ^ res) & 0x8000) >> 13) | (r >> 16)));
    s.wz = static_cast<uint16_t>(hl + 1);
    set_hl(s, res);
}

Z80_INLINE void sbc_hl(z80_state& s, uint16_t v) {
    uint16_t hl = get_hl(s);
    unsigned r = hl - v - s.f.c;
    uint16_t res = static_cast<uint16_t>(r);
    set_f(s, static_cast<uint8_t>(((res >> 8) & (flag_s | flags_yx)) | (res == 0 ? flag_z : 0) | flag_n |
                                  (((hl ^ v ^ r) >> 8) & flag_h) |
                                  (((hl ^ v) & (hl ^ res) & 0x8000) >> 13) | ((r >> 16) & flag_c)));
    s.wz = static_cast<uint16_t>(hl + 1);
    set_hl(s, res);
}

Z80_INLINE void daa(z80_state& s) {
    uint8_t a = s.a;
    uint8_t correction = 0;
    uint8_t carry = s.f.c;
    if (s.f.h || (a & 0x0F) > 9) correction |= 0x06;
    if (s.f.c || a > 0x99) {
        correction |= 0x60;
        carry = 1;
    }
    uint8_t half;
    uint8_t r;
    if (s.f.n) {
        half = (s.f.h && (a & 0x0F) <= 5) ? flag_h : 0;
        r = static_cast<uint8_t>(a - correction);
    } else {
        half = (a & 0x0F) > 9 ? flag_h : 0;
        r = static_cast<uint8_t>(a + correction);
    }
    set_f(s, static_cast<uint8_t>(tables.sz53p[r] | half | (s.f.n ? flag_n : 0) | carry));
    s.a = r;
}

// Rotates and shifts of the CB group by their 3-bit code: RLC RRC RL RR SLA SRA SLL SRL.
template <int op>
Z80_INLINE uint8_t rotate(z80_state& s, uint8_t v) {
    uint8_t r = 0;
    uint8_t c = 0;
    if constexpr (op == 0) { c = v >> 7; r = static_cast<uint8_t>(v << 1 | c); }
    if constexpr (op == 1) { c = v & 1; r = static_cast<uint8_t>(v >> 1 | c << 7); }
    if constexpr (op == 2) { c = v >> 7; r = static_cast<uint8_t>(v << 1 | s.f.c); }
    if constexpr (op == 3) { c = v & 1; r = static_cast<uint8_t>(v >> 1 | s.f.c << 7); }
    if constexpr (op == 4) { c = v >> 7; r = static_cast<uint8_t>(v << 1); }
    if constexpr (op == 5) { c = v & 1; r = static_cast<uint8_t>(v >> 1 | (v & 0x80)); }
    if constexpr (op == 6) { c = v >> 7; r = static_cast<uint8_t>(v << 1 | 1); }
    if constexpr (op == 7) { c = v & 1; r = static_cast<uint8_t>(v >> 1); }
    set_f(s, tables.sz53p[r] | c);
    return r;
}

// The same, with the operation code known only at run time (DDCB and FDCB).
inline uint8_t rotate_by(z80_state& s, int op, uint8_t v) {
    switch (op) {
    case 0: return rotate<0>(s, v);
    case 1: return rotate<1>(s, v);
    case 2: return rotate<2>(s, v);
    case 3: return rotate<3>(s, v);
    case 4: return rotate<4>(s, v);
    case 5: return rotate<5>(s, v);
    case 6: return rotate<6>(s, v);
    default: return rotate<7>(s, v);
    }
}

// BIT n: Y and X come from `yx_source` (the register, or the high byte of WZ).
Z80_INLINE void bit_test(z80_state& s, int n, uint8_t v, uint8_t yx_source) {
    uint8_t f = static_cast<uint8_t>((s.f.c ? flag_c : 0) | flag_h | (yx_source & flags_yx));
    if (v & (1 << n)) {
        if (n == 7) f |= flag_s;
    } else {
        f |= flag_z | flag_pv;
    }
    set_f(s, f);
}

void z80_execute(z80_state& s, uint8_t opcode);
void z80_execute_cb(z80_state& s, uint8_t opcode);
void z80_execute_ed(z80_state& s, uint8_t opcode);
void z80_execute_index(z80_state& s, uint8_t opcode, uint16_t& xy);

// ---------------------------------------------------------------- unprefixed opcodes

template <int op>
Z80_INLINE void exec_main(z80_state& s) {
    constexpr int x = op >> 6;
    constexpr int y = (op >> 3) & 7;
    constexpr int z = op & 7;
    constexpr int p = y >> 1;
    constexpr int q = y & 1;

    if constexpr (x == 1) {
        if constexpr (op == 0x76) {  // HALT
            s.int_state.halted = 1;
        } else if constexpr (z == 6) {  // LD r,(HL)
            set_reg<y>(s, read8(s, get_hl(s)));
        } else if constexpr (y == 6) {  // LD (HL),r
            write8(s, get_hl(s), get_reg<z>(s));
        } else if constexpr (y != z) {  // LD r,r'
            set_reg<y>(s, get_reg<z>(s));
        }
    } else if constexpr (x == 2) {
        if constexpr (z == 6) alu<y>(s, read8(s, get_hl(s)));
        else alu<y>(s, get_reg<z>(s));
    } else if constexpr (x == 0) {
        if constexpr (z == 0) {
            if constexpr (y == 0) {  // NOP
            } else if constexpr (y == 1) {  // EX AF,AF'
                uint8_t a = s.a;
                s.a = s.alt.a;
                s.alt.a = a;
                uint8_t f = get_f(s);
                set_f(s, s.alt.f);
                s.alt.f = f;
            } else if constexpr (y == 2) {  // DJNZ e
                int8_t e = static_cast<int8_t>(fetch8(s));
                if (--s.b != 0) {
                    s.pc = static_cast<uint16_t>(s.pc + e);
                    s.wz = s.pc;
                    s.cycles += jr_taken_extra;
                }
            } else if constexpr (y == 3) {  // JR e
                int8_t e = static_cast<int8_t>(fetch8(s));
                s.pc = static_cast<uint16_t>(s.pc + e);
                s.wz = s.pc;
            } else {  // JR cc,e
                int8_t e = static_cast<int8_t>(fetch8(s));
                if (condition<y - 4>(s)) {
                    s.pc = static_cast<uint16_t>(s.pc + e);
                    s.wz = s.pc;
                    s.cycles += jr_taken_extra;
                }
            }
        } else if constexpr (z == 1) {
            if constexpr (q == 0) set_pair<p>(s, z80_fetch16(s));  // LD rr,nn
            else set_hl(s, add16(s, get_hl(s), get_pair<p>(s, get_hl(s))));  // ADD HL,rr
        } else if constexpr (z == 2) {
            if constexpr (op == 0x02 || op == 0x12) {  // LD (BC),A / LD (DE),A
                uint16_t address = op == 0x02 ? get_bc(s) : get_de(s);
                write8(s, address, s.a);
                s.wz = static_cast<uint16_t>(s.a << 8 | ((address + 1) & 0xFF));
            } else if constexpr (op == 0x0A || op == 0x1A) {  // LD A,(BC) / LD A,(DE)
                uint16_t address = op == 0x0A ? get_bc(s) : get_de(s);
                s.a = read8(s, address);
                s.wz = static_cast<uint16_t>(address + 1);
            } else if constexpr (op == 0x22) {  // LD (nn),HL
                uint16_t nn = z80_fetch16(s);
                write16(s, nn, get_hl(s));
                s.wz = static_cast<uint16_t>(nn + 1);
            } else if constexpr (op == 0x2A) {  // LD HL,(nn)
                uint16_t nn = z80_fetch16(s);
                set_hl(s, read16(s, nn));
                s.wz = static_cast<uint16_t>(nn + 1);
            } else if constexpr (op == 0x32) {  // LD (nn),A
                uint16_t nn = z80_fetch16(s);
                write8(s, nn, s.a);
                s.wz = static_cast<uint16_t>(s.a << 8 | ((nn + 1) & 0xFF));
            } else {  // LD A,(nn)
                uint16_t nn = z80_fetch16(s);
                s.a = read8(s, nn);
                s.wz = static_cast<uint16_t>(nn + 1);
            }
        } else if constexpr (z == 3) {  // INC rr / DEC rr
            uint16_t v = get_pair<p>(s, get_hl(s));
            set_pair<p>(s, static_cast<uint16_t>(q == 0 ? v + 1 : v - 1));
        } else if constexpr (z == 4 || z == 5) {  // INC r / DEC r
            if constexpr (y == 6) {
                uint16_t hl = get_hl(s);
                uint8_t v = read8(s, hl);
                write8(s, hl, z == 4 ? inc8(s, v) : dec8(s, v));
            } else {
                set_reg<y>(s, z == 4 ? inc8(s, get_reg<y>(s)) : dec8(s, get_reg<y>(s)));
            }
        } else if constexpr (z == 6) {  // LD r,n
            uint8_t n = fetch8(s);
            if constexpr (y == 6) write8(s, get_hl(s), n);
            else set_reg<y>(s, n);
        } else {
            uint8_t keep = get_f(s) & (flag_s | flag_z | flag_pv);
            if constexpr (y == 0) {  // RLCA
                uint8_t c = s.a >> 7;
                s.a = static_cast<uint8_t>(s.a << 1 | c);
                set_f(s, keep | (s.a & flags_yx) | c);
            } else if constexpr (y == 1) {  // RRCA
                uint8_t c = s.a & 1;
                s.a = static_cast<uint8_t>(s.a >> 1 | c << 7);
                set_f(s, keep | (s.a & flags_yx) | c);
            } else if constexpr (y == 2) {  // RLA
                uint8_t c = s.a >> 7;
                s.a = static_cast<uint8_t>(s.a << 1 | s.f.c);
                set_f(s, keep | (s.a & flags_yx) | c);
            } else if constexpr (y == 3) {  // RRA
                uint8_t c = s.a & 1;
                s.a = static_cast<uint8_t>(s.a >> 1 | s.f.c << 7);
                set_f(s, keep | (s.a & flags_yx) | c);
            } else if constexpr (y == 4) {  // DAA
                daa(s);
            } else if constexpr (y == 5) {  // CPL
                s.a = static_cast<uint8_t>(~s.a);
                set_f(s, keep | (s.f.c ? flag_c : 0) | flag_h | flag_n | (s.a & flags_yx));
            } else if constexpr (y == 6) {  // SCF
                set_f(s, keep | (s.a & flags_yx) | flag_c);
            } else {  // CCF
                set_f(s, keep | (s.a & flags_yx) | (s.f.c ? flag_h : flag_c));
            }
        }
    } else {  // x == 3
        if constexpr (z == 0) {  // RET cc
            if (condition<y>(s)) {
                s.pc = pop(s);
                s.wz = s.pc;
                s.cycles += ret_taken_extra;
            }
        } else if constexpr (z == 1) {
            if constexpr (q == 0) {  // POP rr
                uint16_t v = pop(s);
                if constexpr (p == 3) {
                    s.a = static_cast<uint8_t>(v >> 8);
                    set_f(s, static_cast<uint8_t>(v));
                } else {
                    set_pair<p>(s, v);
                }
            } else if constexpr (p == 0) {  // RET
                s.pc = pop(s);
                s.wz = s.pc;
            } else if constexpr (p == 1) {  // EXX
                uint8_t t;
                t = s.b; s.b = s.alt.b; s.alt.b = t;
                t = s.c; s.c = s.alt.c; s.alt.c = t;
                t = s.d; s.d = s.alt.d; s.alt.d = t;
                t = s.e; s.e = s.alt.e; s.alt.e = t;
                t = s.h; s.h = s.alt.h; s.alt.h = t;
                t = s.l; s.l = s.alt.l; s.alt.l = t;
            } else if constexpr (p == 2) {  // JP (HL)
                s.pc = get_hl(s);
            } else {  // LD SP,HL
                s.sp = get_hl(s);
            }
        } else if constexpr (z == 2) {  // JP cc,nn
            uint16_t nn = z80_fetch16(s);
            s.wz = nn;
            if (condition<y>(s)) s.pc = nn;
        } else if constexpr (z == 3) {
            if constexpr (y == 0) {  // JP nn
                uint16_t nn = z80_fetch16(s);
                s.wz = nn;
                s.pc = nn;
            } else if constexpr (y == 1) {  // CB prefix
                z80_execute_cb(s, fetch8(s));
            } else if constexpr (y == 2) {  // OUT (n),A
                uint8_t n = fetch8(s);
                s.write_port(s, n, s.a);
                s.wz = static_cast<uint16_t>(s.a << 8 | (n + 1));
            } else if constexpr (y == 3) {  // IN A,(n)
                uint8_t n = fetch8(s);
                uint8_t a = s.a;
                uint8_t v = s.read_port(s, n);
                s.a = v;
                s.wz = static_cast<uint16_t>(a << 8 | (v + 1));
            } else if constexpr (y == 4) {  // EX (SP),HL
                uint16_t v = read16(s, s.sp);
                write16(s, s.sp, get_hl(s));
                set_hl(s, v);
                s.wz = v;
            } else if constexpr (y == 5) {  // EX DE,HL
                uint8_t t;
                t = s.d; s.d = s.h; s.h = t;
                t = s.e; s.e = s.l; s.l = t;
            } else if constexpr (y == 6) {  // DI
                s.int_state.iff1 = 0;
                s.int_state.iff2 = 0;
            } else {  // EI: takes effect at the end of the step
                s.ei_delay = 1;
            }
        } else if constexpr (z == 4) {  // CALL cc,nn
            uint16_t nn = z80_fetch16(s);
            s.wz = nn;
            if (condition<y>(s)) {
                push(s, s.pc);
                s.pc = nn;
                s.cycles += call_taken_extra;
            }
        } else if constexpr (z == 5) {
            if constexpr (q == 0) {  // PUSH rr
                if constexpr (p == 3) push(s, static_cast<uint16_t>(s.a << 8 | get_f(s)));
                else push(s, get_pair<p>(s, get_hl(s)));
            } else if constexpr (p == 0) {  // CALL nn
                uint16_t nn = z80_fetch16(s);
                s.wz = nn;
                push(s, s.pc);
                s.pc = nn;
            } else if constexpr (p == 1) {  // DD prefix
                z80_execute_index(s, fetch8(s), s.ix);
            } else if constexpr (p == 2) {  // ED prefix
                z80_execute_ed(s, fetch8(s));
            } else {  // FD prefix
                z80_execute_index(s, fetch8(s), s.iy);
            }
        } else if constexpr (z == 6) {  // ALU A,n
            alu<y>(s, fetch8(s));
        } else {  // RST p
            push(s, s.pc);
            s.pc = y * 8;
            s.wz = s.pc;
        }
    }
}

// Case labels for all 256 values of a byte, each calling HANDLER<value>(args).
#define Z80_CASE(n, call) case (n): call(n); break;
#define Z80_CASES4(n, call) Z80_CASE(n, call) Z80_CASE(n + 1, call) Z80_CASE(n + 2, call) Z80_CASE(n + 3, call)
#define Z80_CASES16(n, call) \
    Z80_CASES4(n, call) Z80_CASES4(n + 4, call) Z80_CASES4(n + 8, call) Z80_CASES4(n + 12, call)
#define Z80_CASES64(n, call) \
    Z80_CASES16(n, call) Z80_CASES16(n + 16, call) Z80_CASES16(n + 32, call) Z80_CASES16(n + 48, call)
#define Z80_CASES256(call) \
    Z80_CASES64(0, call) Z80_CASES64(64, call) Z80_CASES64(128, call) Z80_CASES64(192, call)

// Executes one unprefixed opcode whose byte has been read, PC already past it. The step
// has its own inlined copy for the common path; the interrupt acceptance in mode 0 and
// the index group call the out-of-line one.
Z80_INLINE void execute_inline(z80_state& s, uint8_t opcode) {
    s.cycles += main_cycles[opcode];
    inc_r(s);
#define Z80_MAIN(n) exec_main<(n)>(s)
    switch (opcode) { Z80_CASES256(Z80_MAIN) }
#undef Z80_MAIN
}

void z80_execute(z80_state& s, uint8_t opcode) { execute_inline(s, opcode); }

// ---------------------------------------------------------------- CB group

template <int op>
Z80_INLINE void exec_cb(z80_state& s) {
    constexpr int x = op >> 6;
    constexpr int y = (op >> 3) & 7;
    constexpr int z = op & 7;
    if constexpr (z == 6) {
        uint16_t hl = get_hl(s);
        uint8_t v = read8(s, hl);
        if constexpr (x == 1) {
            s.cycles += 4;
            bit_test(s, y, v, static_cast<uint8_t>(s.wz >> 8));
        } else {
            s.cycles += 7;
            uint8_t r;
            if constexpr (x == 0) r = rotate<y>(s, v);
            if constexpr (x == 2) r = static_cast<uint8_t>(v & ~(1 << y));
            if constexpr (x == 3) r = static_cast<uint8_t>(v | (1 << y));
            write8(s, hl, r);
        }
    } else {
        uint8_t v = get_reg<z>(s);
        if constexpr (x == 0) set_reg<z>(s, rotate<y>(s, v));
        if constexpr (x == 1) bit_test(s, y, v, v);
        if constexpr (x == 2) set_reg<z>(s, static_cast<uint8_t>(v & ~(1 << y)));
        if constexpr (x == 3) set_reg<z>(s, static_cast<uint8_t>(v | (1 << y)));
    }
}

// Every CB instruction costs 8 T-states, the (HL) forms 7 more (BIT n,(HL) 4 more).
constexpr int cb_cycles = 8;

void z80_execute_cb(z80_state& s, uint8_t opcode) {
    s.cycles += cb_cycles;
    inc_r(s);
#define Z80_CB(n) exec_cb<(n)>(s)
    switch (opcode) { Z80_CASES256(Z80_CB) }
#undef Z80_CB
}

// ---------------------------------------------------------------- ED group

// One step of IND and OUTD; INDR and OTDR repeat it.
void z80_ind(z80_state& s) {
    uint8_t v = s.read_port(s, s.c);
    uint16_t hl = get_hl(s);
    write8(s, hl, v);
    --s.b;
    set_hl(s, static_cast<uint16_t>(hl - 1));
    s.wz = static_cast<uint16_t>(get_bc(s) - 2);
    set_f(s, static_cast<uint8_t>((get_f(s) & ~flag_z) | flag_n | (s.b == 0 ? flag_z : 0)));
}

void z80_outd(z80_state& s) {
    uint16_t hl = get_hl(s);
    uint8_t v = read8(s, hl);
    s.write_port(s, s.c, v);
    --s.b;
    set_hl(s, static_cast<uint16_t>(hl - 1));
    s.wz = static_cast<uint16_t>(get_bc(s) - 2);
    set_f(s, static_cast<uint8_t>((get_f(s) & ~flag_z) | flag_n | (s.b == 0 ? flag_z : 0)));
}

void ini(z80_state& s) {
    uint8_t v = s.read_port(s, s.c);
    uint16_t hl = get_hl(s);
    write8(s, hl, v);
    --s.b;
    set_hl(s, static_cast<uint16_t>(hl + 1));
    s.wz = static_cast<uint16_t>(get_bc(s) + 1);
    set_f(s, static_cast<uint8_t>((get_f(s) & ~flag_z) | flag_n | (s.b == 0 ? flag_z : 0)));
}

void outi(z80_state& s) {
    uint16_t hl = get_hl(s);
    uint8_t v = read8(s, hl);
    s.write_port(s, s.c, v);
    --s.b;
    set_hl(s, static_cast<uint16_t>(hl + 1));
    s.wz = static_cast<uint16_t>(get_bc(s) + 1);
    set_f(s, static_cast<uint8_t>((get_f(s) & ~flag_z) | flag_n | (s.b == 0 ? flag_z : 0)));
}

// LDI (step +1) and LDD (step -1). Returns whether BC is still not 0.
Z80_INLINE bool block_load(z80_state& s, int step) {
    uint16_t hl = get_hl(s);
    uint16_t de = get_de(s);
    uint8_t v = read8(s, hl);
    write8(s, de, v);
    set_hl(s, static_cast<uint16_t>(hl + step));
    set_de(s, static_cast<uint16_t>(de + step));
    uint16_t bc = static_cast<uint16_t>(get_bc(s) - 1);
    set_bc(s, bc);
    uint8_t n = static_cast<uint8_t>(s.a + v);
    set_f(s, static_cast<uint8_t>((get_f(s) & (flag_s | flag_z | flag_c)) | (bc != 0 ? flag_pv : 0) |
                                  (n & flag_x) | ((n & 0x02) << 4)));
    return bc != 0;
}

// CPI (step +1) and CPD (step -1). Returns whether the repeating form goes on
// (BC not 0 and no match).
Z80_INLINE bool block_compare(z80_state& s, int step) {
    uint16_t hl = get_hl(s);
    uint8_t v = read8(s, hl);
    uint8_t r = static_cast<uint8_t>(s.a - v);
    uint8_t half = (s.a ^ v ^ r) & flag_h;
    set_hl(s, static_cast<uint16_t>(hl + step));
    uint16_t bc = static_cast<uint16_t>(get_bc(s) - 1);
    set_bc(s, bc);
    uint8_t n = static_cast<uint8_t>(r - (half ? 1 : 0));
    set_f(s, static_cast<uint8_t>((s.f.c ? flag_c : 0) | flag_n | (tables.sz53[r] & (flag_s | flag_z)) | half |
                                  (bc != 0 ? flag_pv : 0) | (n & flag_x) | ((n & 0x02) << 4)));
    return bc != 0 && r != 0;
}

// A repeating block instruction runs again on the next step.
Z80_INLINE void repeat_block(z80_state& s) {
    s.pc = static_cast<uint16_t>(s.pc - 2);
    s.cycles += block_repeat_extra;
}

void unknown_ed(uint8_t opcode) { std::fprintf(stderr, "unknown ED opcode: %02X\n", opcode); }

template <int op>
inline void exec_ed(z80_state& s) {
    constexpr int y = (op >> 3) & 7;
    constexpr int z = op & 7;
    constexpr int p = y >> 1;
    constexpr int q = y & 1;
    static_assert(op >= 0x40 && op < 0xC0, "bytes below 0x40 and above 0xBF take the message path");
    if constexpr (op < 0x80) {
        if constexpr (z == 0) {  // IN r,(C); IN F,(C) stores nothing
            uint8_t v = s.read_port(s, s.c);
            if constexpr (y != 6) set_reg<y>(s, v);
            set_f(s, static_cast<uint8_t>((get_f(s) & (flag_c | flags_yx)) |
                                          (tables.sz53p[v] & (flag_s | flag_z | flag_pv))));
            if constexpr (y == 7) s.wz = static_cast<uint16_t>(get_bc(s) + 1);
        } else if constexpr (z == 1) {  // OUT (C),r; OUT (C),0
            if constexpr (y == 6) s.write_port(s, s.c, 0);
            else s.write_port(s, s.c, get_reg<y>(s));
            if constexpr (y == 7) s.wz = static_cast<uint16_t>(get_bc(s) + 1);
        } else if constexpr (z == 2) {  // SBC HL,rr / ADC HL,rr
            if constexpr (q == 0) sbc_hl(s, get_pair<p>(s, get_hl(s)));
            else adc_hl(s, get_pair<p>(s, get_hl(s)));
        } else if constexpr (z == 3) {  // LD (nn),rr / LD rr,(nn)
            uint16_t nn = z80_fetch16(s);
            if constexpr (q == 0) write16(s, nn, get_pair<p>(s, get_hl(s)));
            else set_pair<p>(s, read16(s, nn));
            s.wz = static_cast<uint16_t>(nn + 1);
        } else if constexpr (z == 4) {  // NEG
            uint8_t v = s.a;
            s.a = 0;
            sub8(s, v, 0);
        } else if constexpr (z == 5) {  // RETN (RETI keeps IFF1)
            if constexpr (op != 0x4D) s.int_state.iff1 = s.int_state.iff2;
            s.pc = pop(s);
            s.wz = s.pc;
        } else if constexpr (z == 6) {  // IM 0/1/2; 4E and 6E have no instruction
            if constexpr (op == 0x4E || op == 0x6E) unknown_ed(op);
            else if constexpr (y == 0 || y == 4) s.im = 0;
            else if constexpr (y == 2 || y == 6) s.im = 1;
            else s.im = 2;
        } else {
            if constexpr (op == 0x47) {  // LD I,A
                s.i = s.a;
            } else if constexpr (op == 0x4F) {  // LD R,A: all eight bits
                s.r = s.a;
            } else if constexpr (op == 0x57 || op == 0x5F) {  // LD A,I / LD A,R
                s.a = op == 0x57 ? s.i : s.r;
                set_f(s, static_cast<uint8_t>((get_f(s) & (flag_c | flags_yx)) | (s.a & flag_s) |
                                              (s.a == 0 ? flag_z : 0) | (s.int_state.iff2 ? flag_pv : 0)));
            } else if constexpr (op == 0x67 || op == 0x6F) {  // RRD / RLD
                uint16_t hl = get_hl(s);
                uint8_t v = read8(s, hl);
                uint8_t a = s.a;
                if constexpr (op == 0x67) {
                    write8(s, hl, static_cast<uint8_t>(a << 4 | v >> 4));
                    s.a = static_cast<uint8_t>((a & 0xF0) | (v & 0x0F));
                } else {
                    write8(s, hl, static_cast<uint8_t>(v << 4 | (a & 0x0F)));
                    s.a = static_cast<uint8_t>((a & 0xF0) | v >> 4);
                }
                set_f(s, static_cast<uint8_t>((s.f.c ? flag_c : 0) | tables.sz53p[s.a]));
                s.wz = static_cast<uint16_t>(hl + 1);
            } else {  // 77, 7F
                unknown_ed(op);
            }
        }
    } else if constexpr (op < 0xA0 || z > 3) {
        unknown_ed(op);
    } else {
        // Block instructions: y = 4 I, 5 D, 6 IR, 7 DR.
        constexpr bool decrement = (y & 1) != 0;
        constexpr bool repeating = y >= 6;
        constexpr int step = decrement ? -1 : 1;
        if constexpr (z == 0) {  // LDI LDD LDIR LDDR
            bool more = block_load(s, step);
            if (repeating && more) {
                repeat_block(s);
                s.wz = static_cast<uint16_t>(s.pc + 1);
            }
        } else if constexpr (z == 1) {  // CPI CPD CPIR CPDR
            bool more = block_compare(s, step);
            if constexpr (!repeating) {
                s.wz = static_cast<uint16_t>(s.wz + step);
            } else if (more) {
                repeat_block(s);
                if constexpr (decrement) s.wz = static_cast<uint16_t>(s.wz - 1);
                else s.wz = static_cast<uint16_t>(s.pc + 1);
            } else if constexpr (!decrement) {
                s.wz = static_cast<uint16_t>(s.wz + 2);
            }
        } else {  // INI IND INIR INDR / OUTI OUTD OTIR OTDR
            if constexpr (z == 2) {
                if constexpr (decrement) z80_ind(s);
                else ini(s);
            } else {
                if constexpr (decrement) z80_outd(s);
                else outi(s);
            }
            if (repeating && s.b != 0) repeat_block(s);
        }
    }
}

void z80_execute_ed(z80_state& s, uint8_t opcode) {
    s.cycles += ed_cycles[opcode];
    inc_r(s);
    if (opcode < 0x40 || opcode > 0xBB) {
        unknown_ed(opcode);
        return;
    }
#define Z80_ED(n) exec_ed<(n)>(s)
    switch (opcode) { Z80_CASES64(0x40, Z80_ED) Z80_CASES64(0x80, Z80_ED) }
#undef Z80_ED
}

// ---------------------------------------------------------------- index group

// The (IX+d) address; WZ holds it from then on.
Z80_INLINE uint16_t index_address(z80_state& s, uint16_t xy) {
    int8_t d = static_cast<int8_t>(fetch8(s));
    s.wz = static_cast<uint16_t>(xy + d);
    return s.wz;
}

// DDCB / FDCB: displacement, then the operation byte, then one read of the operand.
void exec_index_cb(z80_state& s, uint16_t xy) {
    uint16_t address = index_address(s, xy);
    uint8_t op = fetch8(s);
    uint8_t v = read8(s, address);
    int x = op >> 6;
    int y = (op >> 3) & 7;
    int z = op & 7;
    if (x == 1) {
        s.cycles += 20;
        bit_test(s, y, v, static_cast<uint8_t>(s.wz >> 8));
        return;
    }
    s.cycles += 23;
    uint8_t r;
    if (x == 0) r = rotate_by(s, y, v);
    else if (x == 2) r = static_cast<uint8_t>(v & ~(1 << y));
    else r = static_cast<uint8_t>(v | (1 << y));
    switch (z) {
    case 0: s.b = r; break;
    case 1: s.c = r; break;
    case 2: s.d = r; break;
    case 3: s.e = r; break;
    case 4: s.h = r; break;
    case 5: s.l = r; break;
    case 7: s.a = r; break;
    default: break;
    }
    write8(s, address, r);
}

// One instruction with an index form; `xy` is IX or IY.
template <int op>
inline void exec_index(z80_state& s, uint16_t& xy) {
    constexpr int x = op >> 6;
    constexpr int y = (op >> 3) & 7;
    constexpr int z = op & 7;
    constexpr int p = y >> 1;
    static_assert(has_index_form(op), "no index form");

    if constexpr (x == 1) {
        if constexpr (z == 6) {  // LD r,(IX+d): the real H and L
            uint16_t address = index_address(s, xy);
            set_reg<y>(s, read8(s, address));
        } else if constexpr (y == 6) {  // LD (IX+d),r
            uint16_t address = index_address(s, xy);
            write8(s, address, get_reg<z>(s));
        } else if constexpr (y != z) {  // LD with IXH and IXL in place of H and L
            set_reg<y, true>(s, get_reg<z, true>(s, xy), &xy);
        }
    } else if constexpr (x == 2) {
        if constexpr (z == 6) {
            uint16_t address = index_address(s, xy);
            alu<y>(s, read8(s, address));
        } else {
            alu<y>(s, get_reg<z, true>(s, xy));
        }
    } else if constexpr (op == 0x09 || op == 0x19 || op == 0x29 || op == 0x39) {  // ADD IX,rr
        xy = add16(s, xy, get_pair<p>(s, xy));
    } else if constexpr (op == 0x21) {  // LD IX,nn
        xy = z80_fetch16(s);
    } else if constexpr (op == 0x22) {  // LD (nn),IX
        write16(s, z80_fetch16(s), xy);
    } else if constexpr (op == 0x2A) {  // LD IX,(nn)
        xy = read16(s, z80_fetch16(s));
    } else if constexpr (op == 0x23) {
        xy = static_cast<uint16_t>(xy + 1);
    } else if constexpr (op == 0x2B) {
        xy = static_cast<uint16_t>(xy - 1);
    } else if constexpr (op == 0x24 || op == 0x2C) {  // INC IXH / IXL
        set_reg<y, true>(s, inc8(s, get_reg<y, true>(s, xy)), &xy);
    } else if constexpr (op == 0x25 || op == 0x2D) {  // DEC IXH / IXL
        set_reg<y, true>(s, dec8(s, get_reg<y, true>(s, xy)), &xy);
    } else if constexpr (op == 0x26 || op == 0x2E) {  // LD IXH,n / LD IXL,n
        set_reg<y, true>(s, fetch8(s), &xy);
    } else if constexpr (op == 0x34 || op == 0x35) {  // INC / DEC (IX+d)
        uint16_t address = index_address(s, xy);
        uint8_t v = read8(s, address);
        write8(s, address, op == 0x34 ? inc8(s, v) : dec8(s, v));
    } else if constexpr (op == 0x36) {  // LD (IX+d),n
        uint16_t address = index_address(s, xy);
        write8(s, address, fetch8(s));
    } else if constexpr (op == 0xCB) {
        exec_index_cb(s, xy);
    } else if constexpr (op == 0xE1) {  // POP IX
        xy = pop(s);
    } else if constexpr (op == 0xE3) {  // EX (SP),IX
        uint16_t v = read16(s, s.sp);
        write16(s, s.sp, xy);
        xy = v;
        s.wz = v;
    } else if constexpr (op == 0xE5) {  // PUSH IX
        push(s, xy);
    } else if constexpr (op == 0xE9) {  // JP (IX)
        s.pc = xy;
        s.wz = xy;
    } else if constexpr (op == 0xF9) {  // LD SP,IX
        s.sp = xy;
    }
}

// Runs the instruction of an index-form byte; false for a byte without one.
inline bool run_index_form(z80_state& s, uint8_t opcode, uint16_t& xy) {
#define Z80_INDEX_CASE(n) \
    case (n): exec_index<(n)>(s, xy); return true;
#define Z80_INDEX_CASES8(n) \
    Z80_INDEX_CASE(n) Z80_INDEX_CASE(n + 1) Z80_INDEX_CASE(n + 2) Z80_INDEX_CASE(n + 3) \
    Z80_INDEX_CASE(n + 4) Z80_INDEX_CASE(n + 5) Z80_INDEX_CASE(n + 6) Z80_INDEX_CASE(n + 7)
    switch (opcode) {
        Z80_INDEX_CASE(0x09) Z80_INDEX_CASE(0x19)
        Z80_INDEX_CASE(0x21) Z80_INDEX_CASE(0x22) Z80_INDEX_CASE(0x23) Z80_INDEX_CASE(0x24)
        Z80_INDEX_CASE(0x25) Z80_INDEX_CASE(0x26)
        Z80_INDEX_CASE(0x29) Z80_INDEX_CASE(0x2A) Z80_INDEX_CASE(0x2B) Z80_INDEX_CASE(0x2C)
        Z80_INDEX_CASE(0x2D) Z80_INDEX_CASE(0x2E)
        Z80_INDEX_CASE(0x34) Z80_INDEX_CASE(0x35) Z80_INDEX_CASE(0x36) Z80_INDEX_CASE(0x39)
        Z80_INDEX_CASE(0x44) Z80_INDEX_CASE(0x45) Z80_INDEX_CASE(0x46)
        Z80_INDEX_CASE(0x4C) Z80_INDEX_CASE(0x4D) Z80_INDEX_CASE(0x4E)
        Z80_INDEX_CASE(0x54) Z80_INDEX_CASE(0x55) Z80_INDEX_CASE(0x56)
        Z80_INDEX_CASE(0x5C) Z80_INDEX_CASE(0x5D) Z80_INDEX_CASE(0x5E)
        Z80_INDEX_CASES8(0x60) Z80_INDEX_CASES8(0x68)
        Z80_INDEX_CASE(0x70) Z80_INDEX_CASE(0x71) Z80_INDEX_CASE(0x72) Z80_INDEX_CASE(0x73)
        Z80_INDEX_CASE(0x74) Z80_INDEX_CASE(0x75) Z80_INDEX_CASE(0x77)
        Z80_INDEX_CASE(0x7C) Z80_INDEX_CASE(0x7D) Z80_INDEX_CASE(0x7E)
        Z80_INDEX_CASE(0x84) Z80_INDEX_CASE(0x85) Z80_INDEX_CASE(0x86)
        Z80_INDEX_CASE(0x8C) Z80_INDEX_CASE(0x8D) Z80_INDEX_CASE(0x8E)
        Z80_INDEX_CASE(0x94) Z80_INDEX_CASE(0x95) Z80_INDEX_CASE(0x96)
        Z80_INDEX_CASE(0x9C) Z80_INDEX_CASE(0x9D) Z80_INDEX_CASE(0x9E)
        Z80_INDEX_CASE(0xA4) Z80_INDEX_CASE(0xA5) Z80_INDEX_CASE(0xA6)
        Z80_INDEX_CASE(0xAC) Z80_INDEX_CASE(0xAD) Z80_INDEX_CASE(0xAE)
        Z80_INDEX_CASE(0xB4) Z80_INDEX_CASE(0xB5) Z80_INDEX_CASE(0xB6)
        Z80_INDEX_CASE(0xBC) Z80_INDEX_CASE(0xBD) Z80_INDEX_CASE(0xBE)
        Z80_INDEX_CASE(0xCB) Z80_INDEX_CASE(0xE1) Z80_INDEX_CASE(0xE3) Z80_INDEX_CASE(0xE5)
        Z80_INDEX_CASE(0xE9) Z80_INDEX_CASE(0xF9)
    default: return false;
    }
#undef Z80_INDEX_CASES8
#undef Z80_INDEX_CASE
}

// Prefixes one step follows. Memory full of DD and FD bytes would otherwise keep a
// step running for ever; past this many the step ends before the next prefix, which the
// next step takes up, and no interrupt is accepted in between.
constexpr int max_prefix_chain = 16;
bool prefix_chain_cut;  // set by a step that ended inside a chain of prefixes

// The DD or FD group with `xy` = IX or IY. A byte without an index form runs unprefixed
// after the prefix, which then acts as a 4-T-state no-op: R is lowered by 1 once that
// instruction is done, so the pair adds 2 to R in all. Chains of further DD and FD bytes
// are followed in a loop rather than by recursion, with the same costs and R counts; a
// chain cut at max_prefix_chain gives the same totals over the steps that run it.
void z80_execute_index(z80_state& s, uint8_t opcode, uint16_t& xy) {
    s.cycles += index_cycles[opcode];
    inc_r(s);
    if (run_index_form(s, opcode, xy)) return;

    int redundant_prefixes = 1;
    while (opcode == 0xDD || opcode == 0xFD) {
        if (redundant_prefixes == max_prefix_chain) {
            // The prefixes before this one are done (4 T-states and 1 on R each); this
            // one is fetched again by the next step.
            --s.pc;
            for (int i = 0; i < redundant_prefixes; ++i) dec_r(s);
            prefix_chain_cut = true;
            return;
        }
        // The unprefixed execution of a prefix byte: table cost 0, R + 1, then its group.
        uint16_t& next_xy = opcode == 0xDD ? s.ix : s.iy;
        inc_r(s);
        opcode = fetch8(s);
        s.cycles += index_cycles[opcode];
        inc_r(s);
        if (run_index_form(s, opcode, next_xy)) {
            for (int i = 0; i < redundant_prefixes; ++i) dec_r(s);
            return;
        }
        ++redundant_prefixes;
    }
    z80_execute(s, opcode);
    for (int i = 0; i < redundant_prefixes; ++i) dec_r(s);
}

}  // namespace

// ---------------------------------------------------------------- public interface

uint8_t z80_get_f(const z80_state& state) { return get_f(state); }

void z80_set_f(z80_state& state, uint8_t f) { set_f(state, f); }

void z80_reset(z80_state& state) {
    state = z80_state{};
    state.sp = 0xFFFF;
    state.a = 0xFF;
    set_f(state, 0xFF);
}

void z80_nmi(z80_state& state) { state.int_state.nmi_pending = 1; }

bool z80_halted_idle(const z80_state& s) {
    return s.int_state.halted && s.ei_delay == 0 && !s.int_state.nmi_pending &&
           !(s.int_state.iff1 && s.int_state.irq_pending);
}

void z80_idle_steps(z80_state& s, uint64_t n) {
    s.cycles += n * main_cycles[0x00];
    s.r = static_cast<uint8_t>((s.r & 0x80) | ((s.r + n) & 0x7F));
}

// Interrupt acceptance costs, by kind.
constexpr int nmi_cycles = 11;
constexpr int im0_cycles = 11;
constexpr int im1_cycles = 13;
constexpr int im2_cycles = 19;
constexpr uint16_t nmi_address = 0x0066;
constexpr uint16_t im1_address = 0x0038;

void z80_step(z80_state& s) {
    prefix_chain_cut = false;
    if (s.int_state.halted) {
        // HALT repeats a NOP without fetching; PC stays past the HALT.
        s.cycles += main_cycles[0x00];
        inc_r(s);
    } else {
        execute_inline(s, fetch8(s));
    }

    // The instruction after EI always runs before any interrupt.
    if (s.ei_delay) {
        if (--s.ei_delay == 0) {
            s.int_state.iff1 = 1;
            s.int_state.iff2 = 1;
        }
        return;
    }
    // The Z80 accepts no interrupt right after a prefix.
    if (prefix_chain_cut) return;

    if (s.int_state.nmi_pending) {
        s.int_state.iff1 = 0;
        s.int_state.halted = 0;
        s.int_state.nmi_pending = 0;
        inc_r(s);
        s.cycles += nmi_cycles;
        push(s, s.pc);
        s.pc = nmi_address;
        s.wz = nmi_address;
    } else if (s.int_state.iff1 && s.int_state.irq_pending) {
        s.int_state.iff1 = 0;
        s.int_state.iff2 = 0;
        s.int_state.halted = 0;
        s.int_state.irq_pending = 0;
        inc_r(s);
        switch (s.im) {
        case 0:
            s.cycles += im0_cycles;
            z80_execute(s, s.irq_data);
            break;
        case 1:
            s.cycles += im1_cycles;
            push(s, s.pc);
            s.pc = im1_address;
            s.wz = im1_address;
            break;
        case 2: {
            s.cycles += im2_cycles;
            uint16_t vector = static_cast<uint16_t>(s.i << 8 | s.irq_data);
            uint16_t target = read16(s, vector);
            push(s, s.pc);
            s.pc = target;
            s.wz = target;
            break;
        }
        default:
            std::fprintf(stderr, "unsupported interrupt mode %d\n", s.im);
            break;
        }
    }
}
