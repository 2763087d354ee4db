// The one 68000 instruction decoder: opcode word -> instruction kind, size, operands,
// length and base cycle cost.
//
// The table has one entry for each of the 65,536 opcode words. It is built once, from a
// list of encoding patterns, on the first call of m68k_decode (or of m68k_decoder_init),
// and is read by the interpreter (to build its handler table), by the disassembler and by
// the recompiler. Nothing else keeps a copy of these facts.
//
// Operands. Every instruction has at most two operands, `src` and `dst`, each an
// addressing mode and a register number:
//   - the twelve effective-address modes (am_dn .. am_imm); `reg` is the register number
//     0-7 for the register modes and 0 for the absolute, PC-relative and immediate modes;
//   - am_quick: a constant held in m68k_decoded::quick (ADDQ/SUBQ data 1-8, MOVEQ data
//     as a signed byte, shift count 1-8, TRAP vector 0-15);
//   - am_ccr, am_sr, am_usp: the condition codes, the status register, the user stack
//     pointer;
//   - am_reglist: the MOVEM register mask, in the extension word that follows the opcode;
//   - am_branch: a branch target; the displacement is the signed byte in
//     m68k_decoded::quick, or, when `reg` is 1, the extension word.
// Instructions with one operand (CLR, TST, NEG, Scc, JMP, JSR, PEA, SWAP, EXT, UNLK, NBCD,
// TAS, memory shifts, Bcc/BRA/BSR) have it in `dst`; LINK is An (`src`), #d16 (`dst`);
// DBcc is Dn (`src`), target (`dst`); TRAP's vector and STOP's #imm are in `src`.
// Extension words follow the opcode in this order: the MOVEM register mask (whichever side
// holds it) or the immediate of `src` (a bit number or CCR immediate is one word, its low
// byte used), then the source's words, then the destination's words.
//
// For the sizes: byte 1, word 2, long 4, and 0 where the instruction has no size.
//
// `base_cycles` is the cost of the opcode word as the 68000 interpreter counts it before
// any run-time part: the effective-address time of the operands is included. Words that
// are no 68000 instruction have kind illegal and cost 0, except line A (4) and line F
// (4, or 0 in the ranges the interpreter's table leaves empty).
#pragma once

#include <cstdint>

enum class m68k_op : uint8_t {
    illegal,  // no instruction: vector 4
    line_a,   // 0xAxxx: vector 10
    line_f,   // 0xFxxx: vector 11
    ori, andi, subi, addi, eori, cmpi,              // #imm,ea
    ori_ccr, andi_ccr, eori_ccr,                    // #imm,CCR
    ori_sr, andi_sr, eori_sr,                       // #imm,SR
    btst, bchg, bclr, bset,                         // Dn,ea or #n,ea
    movep,                                          // (d16,Ay),Dx or Dx,(d16,Ay)
    move, movea, moveq,
    move_from_sr, move_to_ccr, move_to_sr, move_usp,
    negx, clr, neg, not_, tst, nbcd, tas,
    swap, ext, pea, lea, chk, movem,
    illegal_instr,                                  // 0x4AFC ILLEGAL: vector 4
    trap, link, unlk, reset, nop, stop, rte, rts, trapv, rtr, jsr, jmp,
    addq, subq, scc, dbcc, bra, bsr, bcc,
    divu, divs, mulu, muls,
    sbcd, abcd, or_, and_, eor, sub, add, suba, adda, subx, addx, cmp, cmpa, cmpm, exg,
    asl, asr, lsl, lsr, roxl, roxr, rol, ror,
    count
};

enum m68k_mode : uint8_t {
    am_dn,        // Dn
    am_an,        // An
    am_ind,       // (An)
    am_postinc,   // (An)+
    am_predec,    // -(An)
    am_disp,      // (d16,An)
    am_index,     // (d8,An,Xn)
    am_absw,      // abs.W
    am_absl,      // abs.L
    am_pcdisp,    // (d16,PC)
    am_pcindex,   // (d8,PC,Xn)
    am_imm,       // #imm
    am_quick,     // constant in m68k_decoded::quick
    am_ccr,
    am_sr,
    am_usp,
    am_reglist,   // MOVEM mask in the extension word
    am_branch,    // branch target
    am_none,
};

struct m68k_operand {
    uint8_t mode;  // m68k_mode
    uint8_t reg;   // register number 0-7 (am_branch: 1 when the displacement is a word)
};

struct m68k_decoded {
    m68k_op op;
    uint8_t size;         // 1, 2, 4, or 0
    uint8_t cond;         // condition 0-15 of Bcc, DBcc, Scc (BRA is 0, BSR 1)
    uint8_t length;       // instruction length in 16-bit words, opcode included
    uint8_t base_cycles;  // see above
    int8_t quick;         // am_quick constant, or the byte displacement of a branch
    m68k_operand src;
    m68k_operand dst;
};

// Builds the table if it is not built yet. Safe to call more than once.
void m68k_decoder_init();

// The entry of one opcode word.
const m68k_decoded& m68k_decode(uint16_t opcode);

// The whole table, indexed by opcode word (builds it first if needed).
const m68k_decoded* m68k_decode_table();

// Extension words that an operand takes at the given operand size (1, 2 or 4):
// 1 for (d16,An), (d8,An,Xn), abs.W, (d16,PC), (d8,PC,Xn), byte/word #imm, the MOVEM mask
// and a word branch; 2 for abs.L and long #imm; 0 otherwise.
int m68k_operand_words(m68k_operand operand, int size);

// Effective-address time of an operand at a size, as in the cost table: 0 for registers,
// (An)/(An)+ 4/8, -(An) 6/10, (d16,An) (d16,PC) abs.W 8/12, indexed 10/14, abs.L 12/16,
// #imm 4/8 (byte or word / long).
int m68k_ea_cycles(int mode, int size);

// Condition test on flag values 0/1, for Bcc, DBcc and Scc (0 T, 1 F, 2 HI, ... 15 LE).
inline bool m68k_condition(int cond, int x, int n, int z, int v, int c) {
    (void)x;
    switch (cond & 15) {
        case 0: return true;
        case 1: return false;
        case 2: return !c && !z;
        case 3: return c || z;
        case 4: return !c;
        case 5: return c;
        case 6: return !z;
        case 7: return z;
        case 8: return !v;
        case 9: return v;
        case 10: return !n;
        case 11: return n;
        case 12: return n == v;
        case 13: return n != v;
        case 14: return !z && n == v;
        default: return z || n != v;
    }
}

// Lower-case mnemonic without size suffix ("move", "addq", "bcc", ...).
const char* m68k_op_name(m68k_op op);
