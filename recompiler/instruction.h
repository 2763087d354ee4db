// The recompiler's view of one decoded 68000 instruction: what it does, its operands
// with their extension words already read, its length and its base cost.
//
// The opcode word is classified by the shared 68000 decoder; this record adds what
// only the code around the word can tell (displacements, immediates, absolute
// addresses, branch targets) in a form the renderer can use directly, and keeps the
// words themselves, from which the shared disassembler writes the comment above the
// rendering.
#pragma once

#include <cstdint>

enum class ea_mode : uint8_t {
    none,
    dreg,     // Dn
    areg,     // An
    ind,      // (An)
    postinc,  // (An)+
    predec,   // -(An)
    disp,     // (d16,An)
    index,    // (d8,An,Xn)
    absw,     // abs.W, value holds the sign-extended address
    absl,     // abs.L
    pcdisp,   // (d16,PC), value holds the address it names
    pcindex,  // (d8,PC,Xn), value holds the base address (extension word + d8)
    imm,      // #imm
};

struct operand {
    ea_mode mode = ea_mode::none;
    uint8_t reg = 0;          // register number 0-7
    int32_t disp = 0;         // d16 or d8, sign-extended
    uint8_t index_reg = 0;    // 0-7 D0-D7, 8-15 A0-A7
    bool index_long = false;  // Xn.L rather than Xn.W
    uint32_t value = 0;       // immediate, absolute address or PC-relative address
};

// One kind per rendering. The immediate and quick forms (ADDI, ADDQ, ...) are the plain
// forms with an immediate source; CMPM is CMP with two post-increment operands.
enum class op : uint8_t {
    invalid,
    // data movement
    move, movea, moveq, clr, lea, pea, link, unlk, exg, swap, ext, movem_to_mem,
    movem_to_reg, scc, move_from_sr, move_to_sr, move_to_ccr, move_to_usp,
    // arithmetic and logic
    add, adda, addx, sub, suba, subx, cmp, cmpa, neg, negx, not_, and_, or_, eor,
    tst, andi_ccr, ori_ccr, eori_ccr, andi_sr, ori_sr, eori_sr,
    // shifts, bits, decimal, multiply, divide
    asl, asr, lsl, lsr, rol, ror, roxl, roxr, btst, bchg, bclr, bset, abcd, sbcd, mulu,
    muls, divu, divs, chk,
    // control
    bra, bsr, bcc, dbcc, jmp, jsr, rts, rte, rtr, trap, nop, illegal, line_a, line_f,
    // left to the interpreter
    stop, trapv, move_from_usp, reset, movep, tas, nbcd,
};

struct instruction {
    uint32_t address = 0;
    uint16_t opcode = 0;
    uint16_t extension[4] = {};  // the words after the opcode, (length - 2) / 2 of them
    op kind = op::invalid;
    uint8_t size = 0;      // operand size in bytes: 1, 2 or 4; 0 where none
    operand src, dst;      // shifts: src is the count (imm or dreg), dst the operand
    uint8_t condition = 0; // Bcc, DBcc, Scc: the 68000 condition number 0-15
    uint32_t target = 0;   // branch or absolute jump target
    uint16_t register_mask = 0;  // MOVEM, in D0..D7,A0..A7 order (bit 0 = D0)
    uint32_t length = 0;   // bytes, opcode word included
    uint32_t base_cost = 0;
};

// The recompiler renders these natively; the rest are left to the interpreter: their
// addresses never become entry points and no routine runs into them.
bool is_rendered(op kind);
