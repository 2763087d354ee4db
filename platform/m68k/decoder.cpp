// The 68000 decoder table, built once from the encoding patterns below.
#include "platform/m68k/decoder.h"

#include <cstddef>

namespace {

// Effective-address modes allowed by an encoding, one bit per m68k_mode (am_dn .. am_imm).
constexpr uint16_t bit(int mode) { return uint16_t(1u << mode); }
// The twelve bits 0-11, one for each mode up to am_imm. Modes 0-6 are the opcode's own mode
// numbers, as ea_field passes them through unchanged.
constexpr uint16_t ea_all = 0x0FFF;
constexpr uint16_t ea_data = ea_all & ~bit(am_an);
constexpr uint16_t ea_memory = ea_all & ~bit(am_dn) & ~bit(am_an);
constexpr uint16_t ea_control = bit(am_ind) | bit(am_disp) | bit(am_index) | bit(am_absw) |
                                bit(am_absl) | bit(am_pcdisp) | bit(am_pcindex);
// Bits 0-8 leave out the PC-relative modes and the immediate, so every *_alt mask below excludes
// them too.
constexpr uint16_t ea_alterable = 0x01FF;  // Dn .. abs.L
constexpr uint16_t ea_data_alt = ea_alterable & ~bit(am_an);
constexpr uint16_t ea_memory_alt = ea_alterable & ~bit(am_dn) & ~bit(am_an);
// Control-alterable: the memory modes with no register side effect, minus the PC-relative ones.
constexpr uint16_t ea_control_alt = ea_control & ea_alterable;
constexpr uint16_t ea_dn = bit(am_dn);
constexpr uint16_t ea_an = bit(am_an);
constexpr uint16_t ea_imm = bit(am_imm);

// Where the operands of an encoding sit in its opcode word.
enum form : uint8_t {
    f_none,        // no operand
    f_ea,          // dst = ea (bits 0-5); the single operand of one-operand instructions
    f_imm_ea,      // src = #imm of the size, dst = ea
    f_imm_ccr,     // src = #imm byte, dst = CCR
    f_imm_sr,      // src = #imm word, dst = SR
    f_dn_ea,       // src = Dn (bits 9-11), dst = ea
    f_ea_dn,       // src = ea, dst = Dn (bits 9-11)
    f_ea_an,       // src = ea, dst = An (bits 9-11)
    f_quick_ea,    // src = quick 1-8 (bits 9-11), dst = ea
    f_move,        // src = ea, dst = ea in bits 6-11 (register 9-11, mode 6-8)
    f_moveq,       // src = quick signed byte, dst = Dn (bits 9-11)
    f_rr,          // src = Dy (bits 0-2), dst = Dx (bits 9-11)
    f_mm,          // src = -(Ay), dst = -(Ax)
    f_cmpm,        // src = (Ay)+, dst = (Ax)+
    f_shift_imm,   // src = quick count 1-8 (bits 9-11), dst = Dy (bits 0-2)
    f_shift_reg,   // src = Dx (bits 9-11), dst = Dy (bits 0-2)
    f_bit_imm,     // src = #imm byte (bit number), dst = ea
    f_movep_mr,    // src = (d16,Ay), dst = Dx
    f_movep_rm,    // src = Dx, dst = (d16,Ay)
    f_branch,      // dst = branch target
    f_dbcc,        // src = Dn (bits 0-2), dst = word branch
    f_trap,        // src = quick vector 0-15
    f_link,        // src = An (bits 0-2), dst = #imm word
    f_an,          // dst = An (bits 0-2)
    f_dn,          // dst = Dn (bits 0-2)
    f_an_usp,      // src = An, dst = USP
    f_usp_an,      // src = USP, dst = An
    f_stop,        // src = #imm word
    f_sr_ea,       // src = SR, dst = ea
    f_ea_ccr,      // src = ea, dst = CCR
    f_ea_sr,       // src = ea, dst = SR
    f_movem_rm,    // src = register mask, dst = ea
    f_movem_mr,    // src = ea, dst = register mask
    f_exg_dd,      // src = Dx (bits 9-11), dst = Dy (bits 0-2)
    f_exg_aa,      // src = Ax, dst = Ay
    f_exg_da,      // src = Dx, dst = Ay
};

// How the base cost follows from the operands.
enum cost : uint8_t {
    c_fixed,   // the pattern's value
    c_ea,      // the value plus the ea time of the bits 0-5 operand at the operand size
    c_move,    // the value plus source ea time plus destination time (-(An) as (An))
    c_movem,   // the value plus the word ea time of the operand, -(An) and (An)+ as (An)
    c_jump,    // by mode: JMP
    c_jsr,     // by mode: JSR
    c_lea,     // by mode: LEA
    c_pea,     // by mode: PEA
};

// A word fits a pattern when (word & mask) == match and its operands pass apply. Several patterns
// share one mask and match and differ only in the allowed modes, so that, for example, a Dn
// operand gets a fixed cost and a memory operand an ea-dependent one.
struct pattern {
    uint16_t mask;
    uint16_t match;
    m68k_op op;
    uint8_t size;     // operation size; for c_ea also the ea's size
    uint8_t form;
    uint16_t allowed; // allowed modes of the bits 0-5 operand (ignored without one)
    // The base cost. For the by-mode costs (c_jump, c_jsr, c_lea, c_pea) it is replaced, not added
    // to.
    uint8_t cycles;
    uint8_t cost;
};

using o = m68k_op;

// First match wins: specific encodings come before the general ones they overlap.
const pattern patterns[] = {
    // Immediate to CCR and SR.
    {0xFFFF, 0x003C, o::ori_ccr, 1, f_imm_ccr, 0, 20, c_fixed},
    {0xFFFF, 0x007C, o::ori_sr, 2, f_imm_sr, 0, 20, c_fixed},
    {0xFFFF, 0x023C, o::andi_ccr, 1, f_imm_ccr, 0, 20, c_fixed},
    {0xFFFF, 0x027C, o::andi_sr, 2, f_imm_sr, 0, 20, c_fixed},
    {0xFFFF, 0x0A3C, o::eori_ccr, 1, f_imm_ccr, 0, 20, c_fixed},
    {0xFFFF, 0x0A7C, o::eori_sr, 2, f_imm_sr, 0, 20, c_fixed},

    // Immediate arithmetic and logic: register form, then memory form.
    {0xFFC0, 0x0000, o::ori, 1, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0040, o::ori, 2, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0080, o::ori, 4, f_imm_ea, ea_dn, 16, c_fixed},
    {0xFFC0, 0x0000, o::ori, 1, f_imm_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x0040, o::ori, 2, f_imm_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x0080, o::ori, 4, f_imm_ea, ea_memory_alt, 20, c_ea},
    {0xFFC0, 0x0200, o::andi, 1, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0240, o::andi, 2, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0280, o::andi, 4, f_imm_ea, ea_dn, 14, c_fixed},
    {0xFFC0, 0x0200, o::andi, 1, f_imm_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x0240, o::andi, 2, f_imm_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x0280, o::andi, 4, f_imm_ea, ea_memory_alt, 20, c_ea},
    {0xFFC0, 0x0400, o::subi, 1, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0440, o::subi, 2, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0480, o::subi, 4, f_imm_ea, ea_dn, 16, c_fixed},
    {0xFFC0, 0x0400, o::subi, 1, f_imm_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x0440, o::subi, 2, f_imm_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x0480, o::subi, 4, f_imm_ea, ea_memory_alt, 20, c_ea},
    {0xFFC0, 0x0600, o::addi, 1, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0640, o::addi, 2, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0680, o::addi, 4, f_imm_ea, ea_dn, 16, c_fixed},
    {0xFFC0, 0x0600, o::addi, 1, f_imm_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x0640, o::addi, 2, f_imm_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x0680, o::addi, 4, f_imm_ea, ea_memory_alt, 20, c_ea},
    {0xFFC0, 0x0A00, o::eori, 1, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0A40, o::eori, 2, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0A80, o::eori, 4, f_imm_ea, ea_dn, 16, c_fixed},
    {0xFFC0, 0x0A00, o::eori, 1, f_imm_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x0A40, o::eori, 2, f_imm_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x0A80, o::eori, 4, f_imm_ea, ea_memory_alt, 20, c_ea},
    {0xFFC0, 0x0C00, o::cmpi, 1, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0C40, o::cmpi, 2, f_imm_ea, ea_dn, 8, c_fixed},
    {0xFFC0, 0x0C80, o::cmpi, 4, f_imm_ea, ea_dn, 14, c_fixed},
    {0xFFC0, 0x0C00, o::cmpi, 1, f_imm_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x0C40, o::cmpi, 2, f_imm_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x0C80, o::cmpi, 4, f_imm_ea, ea_memory_alt, 12, c_ea},

    // MOVEP sits where the bit operations would take An.
    {0xF1F8, 0x0108, o::movep, 2, f_movep_mr, 0, 16, c_fixed},
    {0xF1F8, 0x0148, o::movep, 4, f_movep_mr, 0, 24, c_fixed},
    {0xF1F8, 0x0188, o::movep, 2, f_movep_rm, 0, 16, c_fixed},
    {0xF1F8, 0x01C8, o::movep, 4, f_movep_rm, 0, 24, c_fixed},

    // Bit operations: Dn bit number, then immediate bit number; Dn is long, memory byte.
    {0xF1C0, 0x0100, o::btst, 4, f_dn_ea, ea_dn, 6, c_fixed},
    {0xF1C0, 0x0100, o::btst, 1, f_dn_ea, ea_memory, 4, c_ea},
    {0xF1C0, 0x0140, o::bchg, 4, f_dn_ea, ea_dn, 8, c_fixed},
    {0xF1C0, 0x0140, o::bchg, 1, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0x0180, o::bclr, 4, f_dn_ea, ea_dn, 10, c_fixed},
    {0xF1C0, 0x0180, o::bclr, 1, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0x01C0, o::bset, 4, f_dn_ea, ea_dn, 8, c_fixed},
    {0xF1C0, 0x01C0, o::bset, 1, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x0800, o::btst, 4, f_bit_imm, ea_dn, 10, c_fixed},
    {0xFFC0, 0x0800, o::btst, 1, f_bit_imm, ea_memory & ~ea_imm, 8, c_ea},
    {0xFFC0, 0x0840, o::bchg, 4, f_bit_imm, ea_dn, 12, c_fixed},
    {0xFFC0, 0x0840, o::bchg, 1, f_bit_imm, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x0880, o::bclr, 4, f_bit_imm, ea_dn, 14, c_fixed},
    {0xFFC0, 0x0880, o::bclr, 1, f_bit_imm, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x08C0, o::bset, 4, f_bit_imm, ea_dn, 12, c_fixed},
    {0xFFC0, 0x08C0, o::bset, 1, f_bit_imm, ea_memory_alt, 12, c_ea},

    // MOVEA, then MOVE (the destination's modes are checked by the form).
    {0xF1C0, 0x3040, o::movea, 2, f_ea_an, ea_all, 4, c_move},
    {0xF1C0, 0x2040, o::movea, 4, f_ea_an, ea_all, 4, c_move},
    {0xF000, 0x1000, o::move, 1, f_move, ea_data, 4, c_move},
    {0xF000, 0x3000, o::move, 2, f_move, ea_all, 4, c_move},
    {0xF000, 0x2000, o::move, 4, f_move, ea_all, 4, c_move},

    // Line 4.
    {0xFFC0, 0x40C0, o::move_from_sr, 2, f_sr_ea, ea_dn, 6, c_fixed},
    {0xFFC0, 0x40C0, o::move_from_sr, 2, f_sr_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x44C0, o::move_to_ccr, 2, f_ea_ccr, ea_data, 12, c_ea},
    {0xFFC0, 0x46C0, o::move_to_sr, 2, f_ea_sr, ea_data, 12, c_ea},
    {0xFFC0, 0x4000, o::negx, 1, f_ea, ea_dn, 4, c_fixed},
    {0xFFC0, 0x4040, o::negx, 2, f_ea, ea_dn, 4, c_fixed},
    {0xFFC0, 0x4080, o::negx, 4, f_ea, ea_dn, 6, c_fixed},
    {0xFFC0, 0x4000, o::negx, 1, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x4040, o::negx, 2, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x4080, o::negx, 4, f_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x4200, o::clr, 1, f_ea, ea_dn, 4, c_fixed},
    {0xFFC0, 0x4240, o::clr, 2, f_ea, ea_dn, 4, c_fixed},
    {0xFFC0, 0x4280, o::clr, 4, f_ea, ea_dn, 6, c_fixed},
    {0xFFC0, 0x4200, o::clr, 1, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x4240, o::clr, 2, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x4280, o::clr, 4, f_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x4400, o::neg, 1, f_ea, ea_dn, 4, c_fixed},
    {0xFFC0, 0x4440, o::neg, 2, f_ea, ea_dn, 4, c_fixed},
    {0xFFC0, 0x4480, o::neg, 4, f_ea, ea_dn, 6, c_fixed},
    {0xFFC0, 0x4400, o::neg, 1, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x4440, o::neg, 2, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x4480, o::neg, 4, f_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x4600, o::not_, 1, f_ea, ea_dn, 4, c_fixed},
    {0xFFC0, 0x4640, o::not_, 2, f_ea, ea_dn, 4, c_fixed},
    {0xFFC0, 0x4680, o::not_, 4, f_ea, ea_dn, 6, c_fixed},
    {0xFFC0, 0x4600, o::not_, 1, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x4640, o::not_, 2, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0x4680, o::not_, 4, f_ea, ea_memory_alt, 12, c_ea},
    {0xFFC0, 0x4800, o::nbcd, 1, f_ea, ea_dn, 6, c_fixed},
    {0xFFC0, 0x4800, o::nbcd, 1, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFF8, 0x4840, o::swap, 4, f_dn, 0, 4, c_fixed},
    {0xFFC0, 0x4840, o::pea, 4, f_ea, ea_control, 0, c_pea},
    {0xFFF8, 0x4880, o::ext, 2, f_dn, 0, 4, c_fixed},
    {0xFFF8, 0x48C0, o::ext, 4, f_dn, 0, 4, c_fixed},
    {0xFFC0, 0x4880, o::movem, 2, f_movem_rm, ea_control_alt | bit(am_predec), 4, c_movem},
    {0xFFC0, 0x48C0, o::movem, 4, f_movem_rm, ea_control_alt | bit(am_predec), 4, c_movem},
    {0xFFFF, 0x4AFC, o::illegal_instr, 0, f_none, 0, 4, c_fixed},
    {0xFFC0, 0x4A00, o::tst, 1, f_ea, ea_data_alt, 4, c_ea},
    {0xFFC0, 0x4A40, o::tst, 2, f_ea, ea_data_alt, 4, c_ea},
    {0xFFC0, 0x4A80, o::tst, 4, f_ea, ea_data_alt, 4, c_ea},
    {0xFFC0, 0x4AC0, o::tas, 1, f_ea, ea_dn, 4, c_fixed},
    {0xFFC0, 0x4AC0, o::tas, 1, f_ea, ea_memory_alt, 14, c_ea},
    {0xFFC0, 0x4C80, o::movem, 2, f_movem_mr, ea_control | bit(am_postinc), 8, c_movem},
    {0xFFC0, 0x4CC0, o::movem, 4, f_movem_mr, ea_control | bit(am_postinc), 8, c_movem},
    {0xFFF0, 0x4E40, o::trap, 0, f_trap, 0, 4, c_fixed},
    {0xFFF8, 0x4E50, o::link, 2, f_link, 0, 16, c_fixed},
    {0xFFF8, 0x4E58, o::unlk, 4, f_an, 0, 12, c_fixed},
    {0xFFF8, 0x4E60, o::move_usp, 4, f_an_usp, 0, 4, c_fixed},
    {0xFFF8, 0x4E68, o::move_usp, 4, f_usp_an, 0, 4, c_fixed},
    {0xFFFF, 0x4E70, o::reset, 0, f_none, 0, 0, c_fixed},
    {0xFFFF, 0x4E71, o::nop, 0, f_none, 0, 4, c_fixed},
    {0xFFFF, 0x4E72, o::stop, 2, f_stop, 0, 4, c_fixed},
    {0xFFFF, 0x4E73, o::rte, 0, f_none, 0, 20, c_fixed},
    {0xFFFF, 0x4E75, o::rts, 0, f_none, 0, 16, c_fixed},
    {0xFFFF, 0x4E76, o::trapv, 0, f_none, 0, 4, c_fixed},
    {0xFFFF, 0x4E77, o::rtr, 0, f_none, 0, 20, c_fixed},
    {0xFFC0, 0x4E80, o::jsr, 0, f_ea, ea_control, 0, c_jsr},
    {0xFFC0, 0x4EC0, o::jmp, 0, f_ea, ea_control, 0, c_jump},
    {0xF1C0, 0x4180, o::chk, 2, f_ea_dn, ea_data, 10, c_ea},
    {0xF1C0, 0x41C0, o::lea, 4, f_ea_an, ea_control, 0, c_lea},

    // Line 5.
    {0xF0F8, 0x50C8, o::dbcc, 2, f_dbcc, 0, 12, c_fixed},
    {0xFFC0, 0x50C0, o::scc, 1, f_ea, ea_dn, 6, c_fixed},
    {0xF0C0, 0x50C0, o::scc, 1, f_ea, ea_dn, 4, c_fixed},
    {0xF0C0, 0x50C0, o::scc, 1, f_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0x5000, o::addq, 1, f_quick_ea, ea_dn, 4, c_fixed},
    {0xF1C0, 0x5040, o::addq, 2, f_quick_ea, ea_dn | ea_an, 4, c_fixed},
    {0xF1C0, 0x5080, o::addq, 4, f_quick_ea, ea_dn | ea_an, 8, c_fixed},
    {0xF1C0, 0x5000, o::addq, 1, f_quick_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0x5040, o::addq, 2, f_quick_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0x5080, o::addq, 4, f_quick_ea, ea_memory_alt, 12, c_ea},
    {0xF1C0, 0x5100, o::subq, 1, f_quick_ea, ea_dn, 4, c_fixed},
    {0xF1C0, 0x5140, o::subq, 2, f_quick_ea, ea_dn, 4, c_fixed},
    {0xF1C0, 0x5140, o::subq, 2, f_quick_ea, ea_an, 8, c_fixed},
    {0xF1C0, 0x5180, o::subq, 4, f_quick_ea, ea_dn | ea_an, 8, c_fixed},
    {0xF1C0, 0x5100, o::subq, 1, f_quick_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0x5140, o::subq, 2, f_quick_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0x5180, o::subq, 4, f_quick_ea, ea_memory_alt, 12, c_ea},

    // Line 6 and 7.
    {0xFF00, 0x6000, o::bra, 0, f_branch, 0, 10, c_fixed},
    {0xFF00, 0x6100, o::bsr, 0, f_branch, 0, 18, c_fixed},
    {0xF000, 0x6000, o::bcc, 0, f_branch, 0, 10, c_fixed},
    {0xF100, 0x7000, o::moveq, 4, f_moveq, 0, 4, c_fixed},

    // Line 8: divide, SBCD, OR.
    {0xF1C0, 0x80C0, o::divu, 2, f_ea_dn, ea_data, 140, c_ea},
    {0xF1C0, 0x81C0, o::divs, 2, f_ea_dn, ea_data, 158, c_ea},
    {0xF1F8, 0x8100, o::sbcd, 1, f_rr, 0, 6, c_fixed},
    {0xF1F8, 0x8108, o::sbcd, 1, f_mm, 0, 18, c_fixed},
    {0xF1FF, 0x803C, o::or_, 1, f_ea_dn, ea_imm, 10, c_fixed},
    {0xF1FF, 0x807C, o::or_, 2, f_ea_dn, ea_imm, 10, c_fixed},
    {0xF1FF, 0x80BC, o::or_, 4, f_ea_dn, ea_imm, 16, c_fixed},
    {0xF1C0, 0x8000, o::or_, 1, f_ea_dn, ea_data, 4, c_ea},
    {0xF1C0, 0x8040, o::or_, 2, f_ea_dn, ea_data, 4, c_ea},
    {0xF1C0, 0x8080, o::or_, 4, f_ea_dn, ea_data, 6, c_ea},
    {0xF1C0, 0x8100, o::or_, 1, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0x8140, o::or_, 2, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0x8180, o::or_, 4, f_dn_ea, ea_memory_alt, 12, c_ea},

    // Line 9: SUB, SUBA, SUBX.
    {0xF1FF, 0x90FC, o::suba, 2, f_ea_an, ea_imm, 14, c_fixed},
    {0xF1FF, 0x91FC, o::suba, 4, f_ea_an, ea_imm, 16, c_fixed},
    {0xF1C0, 0x90C0, o::suba, 2, f_ea_an, ea_all, 8, c_ea},
    {0xF1C0, 0x91C0, o::suba, 4, f_ea_an, ea_all, 6, c_ea},
    {0xF1F8, 0x9100, o::subx, 1, f_rr, 0, 4, c_fixed},
    {0xF1F8, 0x9140, o::subx, 2, f_rr, 0, 4, c_fixed},
    {0xF1F8, 0x9180, o::subx, 4, f_rr, 0, 8, c_fixed},
    {0xF1F8, 0x9108, o::subx, 1, f_mm, 0, 18, c_fixed},
    {0xF1F8, 0x9148, o::subx, 2, f_mm, 0, 18, c_fixed},
    {0xF1F8, 0x9188, o::subx, 4, f_mm, 0, 30, c_fixed},
    {0xF1FF, 0x903C, o::sub, 1, f_ea_dn, ea_imm, 10, c_fixed},
    {0xF1FF, 0x907C, o::sub, 2, f_ea_dn, ea_imm, 10, c_fixed},
    {0xF1FF, 0x90BC, o::sub, 4, f_ea_dn, ea_imm, 16, c_fixed},
    {0xF1C0, 0x9000, o::sub, 1, f_ea_dn, ea_data, 4, c_ea},
    {0xF1C0, 0x9040, o::sub, 2, f_ea_dn, ea_all, 4, c_ea},
    {0xF1C0, 0x9080, o::sub, 4, f_ea_dn, ea_all, 6, c_ea},
    {0xF1C0, 0x9100, o::sub, 1, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0x9140, o::sub, 2, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0x9180, o::sub, 4, f_dn_ea, ea_memory_alt, 12, c_ea},

    // Line B: CMP, CMPA, CMPM, EOR.
    {0xF1C0, 0xB0C0, o::cmpa, 2, f_ea_an, ea_all, 6, c_ea},
    {0xF1C0, 0xB1C0, o::cmpa, 4, f_ea_an, ea_all, 6, c_ea},
    {0xF1F8, 0xB108, o::cmpm, 1, f_cmpm, 0, 12, c_fixed},
    {0xF1F8, 0xB148, o::cmpm, 2, f_cmpm, 0, 12, c_fixed},
    {0xF1F8, 0xB188, o::cmpm, 4, f_cmpm, 0, 20, c_fixed},
    {0xF1C0, 0xB000, o::cmp, 1, f_ea_dn, ea_data, 4, c_ea},
    {0xF1C0, 0xB040, o::cmp, 2, f_ea_dn, ea_all, 4, c_ea},
    {0xF1C0, 0xB080, o::cmp, 4, f_ea_dn, ea_all, 6, c_ea},
    {0xF1C0, 0xB100, o::eor, 1, f_dn_ea, ea_dn, 4, c_fixed},
    {0xF1C0, 0xB140, o::eor, 2, f_dn_ea, ea_dn, 4, c_fixed},
    {0xF1C0, 0xB180, o::eor, 4, f_dn_ea, ea_dn, 8, c_fixed},
    {0xF1C0, 0xB100, o::eor, 1, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0xB140, o::eor, 2, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0xB180, o::eor, 4, f_dn_ea, ea_memory_alt, 12, c_ea},

    // Line C: multiply, ABCD, EXG, AND.
    {0xF1C0, 0xC0C0, o::mulu, 2, f_ea_dn, ea_data, 38, c_ea},
    {0xF1C0, 0xC1C0, o::muls, 2, f_ea_dn, ea_data, 38, c_ea},
    {0xF1F8, 0xC100, o::abcd, 1, f_rr, 0, 6, c_fixed},
    {0xF1F8, 0xC108, o::abcd, 1, f_mm, 0, 18, c_fixed},
    {0xF1F8, 0xC140, o::exg, 4, f_exg_dd, 0, 6, c_fixed},
    {0xF1F8, 0xC148, o::exg, 4, f_exg_aa, 0, 6, c_fixed},
    {0xF1F8, 0xC188, o::exg, 4, f_exg_da, 0, 6, c_fixed},
    {0xF1FF, 0xC03C, o::and_, 1, f_ea_dn, ea_imm, 10, c_fixed},
    {0xF1FF, 0xC07C, o::and_, 2, f_ea_dn, ea_imm, 10, c_fixed},
    {0xF1FF, 0xC0BC, o::and_, 4, f_ea_dn, ea_imm, 16, c_fixed},
    {0xF1C0, 0xC000, o::and_, 1, f_ea_dn, ea_data, 4, c_ea},
    {0xF1C0, 0xC040, o::and_, 2, f_ea_dn, ea_data, 4, c_ea},
    {0xF1C0, 0xC080, o::and_, 4, f_ea_dn, ea_data, 6, c_ea},
    {0xF1C0, 0xC100, o::and_, 1, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0xC140, o::and_, 2, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0xC180, o::and_, 4, f_dn_ea, ea_memory_alt, 12, c_ea},

    // Line D: ADD, ADDA, ADDX.
    {0xF1FF, 0xD0FC, o::adda, 2, f_ea_an, ea_imm, 14, c_fixed},
    {0xF1FF, 0xD1FC, o::adda, 4, f_ea_an, ea_imm, 16, c_fixed},
    {0xF1C0, 0xD0C0, o::adda, 2, f_ea_an, ea_all, 8, c_ea},
    {0xF1C0, 0xD1C0, o::adda, 4, f_ea_an, ea_all, 6, c_ea},
    {0xF1F8, 0xD100, o::addx, 1, f_rr, 0, 4, c_fixed},
    {0xF1F8, 0xD140, o::addx, 2, f_rr, 0, 4, c_fixed},
    {0xF1F8, 0xD180, o::addx, 4, f_rr, 0, 8, c_fixed},
    {0xF1F8, 0xD108, o::addx, 1, f_mm, 0, 18, c_fixed},
    {0xF1F8, 0xD148, o::addx, 2, f_mm, 0, 18, c_fixed},
    {0xF1F8, 0xD188, o::addx, 4, f_mm, 0, 30, c_fixed},
    {0xF1FF, 0xD03C, o::add, 1, f_ea_dn, ea_imm, 10, c_fixed},
    {0xF1FF, 0xD07C, o::add, 2, f_ea_dn, ea_imm, 10, c_fixed},
    {0xF1FF, 0xD0BC, o::add, 4, f_ea_dn, ea_imm, 16, c_fixed},
    {0xF1C0, 0xD000, o::add, 1, f_ea_dn, ea_data, 4, c_ea},
    {0xF1C0, 0xD040, o::add, 2, f_ea_dn, ea_all, 4, c_ea},
    {0xF1C0, 0xD080, o::add, 4, f_ea_dn, ea_all, 6, c_ea},
    {0xF1C0, 0xD100, o::add, 1, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0xD140, o::add, 2, f_dn_ea, ea_memory_alt, 8, c_ea},
    {0xF1C0, 0xD180, o::add, 4, f_dn_ea, ea_memory_alt, 12, c_ea},

    // Line E: memory shifts (word, by one), then register shifts.
    {0xFFC0, 0xE0C0, o::asr, 2, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0xE1C0, o::asl, 2, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0xE2C0, o::lsr, 2, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0xE3C0, o::lsl, 2, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0xE4C0, o::roxr, 2, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0xE5C0, o::roxl, 2, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0xE6C0, o::ror, 2, f_ea, ea_memory_alt, 8, c_ea},
    {0xFFC0, 0xE7C0, o::rol, 2, f_ea, ea_memory_alt, 8, c_ea},
};

// The operation pair for one type field of the register-form shifts: bit 8 picks left (set) or
// right (clear).
struct shift_kind {
    m68k_op right, left;
};
// Indexed by the type field in bits 3-4: 0 arithmetic, 1 logical, 2 rotate with extend, 3 rotate.
const shift_kind shift_kinds[4] = {
    {o::asr, o::asl}, {o::lsr, o::lsl}, {o::roxr, o::roxl}, {o::ror, o::rol}};

// One entry for every 16-bit opcode word, indexed by the word itself and filled by
// m68k_decoder_init.
m68k_decoded table[65536];
// Set only after all 65,536 entries are filled; the lookup functions build the table on first use
// when it is false.
bool built;

// The mode of a 6-bit effective-address field, or am_none when it names no mode.
m68k_operand ea_field(int mode, int reg) {
    // For mode 7 the register field picks the mode and the returned register is 0. For example,
    // mode 7 register 4 is the immediate, while registers 5-7 give am_none, which allowed turns
    // down.
    if (mode < 7) return {uint8_t(mode), uint8_t(reg)};
    switch (reg) {
        case 0: return {am_absw, 0};
        case 1: return {am_absl, 0};
        case 2: return {am_pcdisp, 0};
        case 3: return {am_pcindex, 0};
        case 4: return {am_imm, 0};
        default: return {am_none, 0};
    }
}

// Modes past am_imm, such as am_none or the non-ea kinds like am_quick, always fail, whatever the
// mask holds.
bool allowed(m68k_operand operand, uint16_t modes) {
    return operand.mode <= am_imm && (modes & bit(operand.mode));
}

// A by-mode lookup. Only control modes reach it, because apply checks the ea against ea_control
// first.
int lea_cycles(int mode, const uint8_t (&by_mode)[12]) { return by_mode[mode]; }

// Fills `entry` from a pattern when the word's operands suit it; false otherwise.
bool apply(const pattern& p, uint16_t w, m68k_decoded& entry) {
    // The entry is built in a local copy and written to entry only on success, so a pattern that
    // fails its operand checks leaves the caller's entry as it was. Form, operand-mode checks,
    // condition, length and base cost are done in that order.
    m68k_decoded e{};
    e.op = p.op;
    e.size = p.size;
    e.src = {am_none, 0};
    e.dst = {am_none, 0};
    // The bits 0-5 field is decoded for every form, but it is only checked and used when the form
    // sets uses_ea.
    const m68k_operand ea = ea_field((w >> 3) & 7, w & 7);
    // rx is bits 9-11 and ry is bits 0-2. Each form decides whether they name data or address
    // registers.
    const uint8_t rx = (w >> 9) & 7;
    const uint8_t ry = w & 7;
    bool uses_ea = false;
    switch (p.form) {
        case f_none: break;
        case f_ea: e.dst = ea; uses_ea = true; break;
        case f_imm_ea: e.src = {am_imm, 0}; e.dst = ea; uses_ea = true; break;
        case f_imm_ccr: e.src = {am_imm, 0}; e.dst = {am_ccr, 0}; break;
        case f_imm_sr: e.src = {am_imm, 0}; e.dst = {am_sr, 0}; break;
        case f_dn_ea: e.src = {am_dn, rx}; e.dst = ea; uses_ea = true; break;
        case f_ea_dn: e.src = ea; e.dst = {am_dn, rx}; uses_ea = true; break;
        case f_ea_an: e.src = ea; e.dst = {am_an, rx}; uses_ea = true; break;
        case f_quick_ea:
            e.src = {am_quick, 0};
            // A quick field of 0 encodes 8, so ADDQ #8 has bits 9-11 all zero.
            e.quick = int8_t(rx ? rx : 8);
            e.dst = ea;
            uses_ea = true;
            break;
        case f_move: {
            e.src = ea;
            // The destination field has its halves swapped relative to the source: register in
            // bits 9-11, mode in bits 6-8.
            e.dst = ea_field((w >> 6) & 7, rx);
            uses_ea = true;
            // The destination must be data-alterable. A word such as 0x1040 (MOVE.B to A0) is
            // rejected here; with no byte MOVEA pattern it falls through to illegal.
            if (!allowed(e.dst, ea_data_alt)) return false;
            break;
        }
        // The low byte is taken as signed, so 0x70FF loads -1 into D0.
        case f_moveq: e.src = {am_quick, 0}; e.quick = int8_t(w & 0xFF); e.dst = {am_dn, rx}; break;
        case f_rr: e.src = {am_dn, ry}; e.dst = {am_dn, rx}; break;
        case f_mm: e.src = {am_predec, ry}; e.dst = {am_predec, rx}; break;
        case f_cmpm: e.src = {am_postinc, ry}; e.dst = {am_postinc, rx}; break;
        case f_shift_imm:
            e.src = {am_quick, 0};
            e.quick = int8_t(rx ? rx : 8);
            e.dst = {am_dn, ry};
            break;
        case f_shift_reg: e.src = {am_dn, rx}; e.dst = {am_dn, ry}; break;
        case f_bit_imm: e.src = {am_imm, 0}; e.dst = ea; uses_ea = true; break;
        case f_movep_mr: e.src = {am_disp, ry}; e.dst = {am_dn, rx}; break;
        case f_movep_rm: e.src = {am_dn, rx}; e.dst = {am_disp, ry}; break;
        case f_branch:
            // A displacement byte of 0 means a 16-bit displacement word follows. It is recorded as
            // register 1 of am_branch, which m68k_operand_words counts as one extension word:
            // 0x6000 is two words long, 0x6002 one.
            e.quick = int8_t(w & 0xFF);
            e.dst = {am_branch, uint8_t((w & 0xFF) == 0)};
            break;
        // DBcc always carries a word displacement.
        case f_dbcc: e.src = {am_dn, ry}; e.dst = {am_branch, 1}; break;
        case f_trap: e.src = {am_quick, 0}; e.quick = int8_t(w & 15); break;
        case f_link: e.src = {am_an, ry}; e.dst = {am_imm, 0}; break;
        case f_an: e.dst = {am_an, ry}; break;
        case f_dn: e.dst = {am_dn, ry}; break;
        case f_an_usp: e.src = {am_an, ry}; e.dst = {am_usp, 0}; break;
        case f_usp_an: e.src = {am_usp, 0}; e.dst = {am_an, ry}; break;
        case f_stop: e.src = {am_imm, 0}; break;
        case f_sr_ea: e.src = {am_sr, 0}; e.dst = ea; uses_ea = true; break;
        case f_ea_ccr: e.src = ea; e.dst = {am_ccr, 0}; uses_ea = true; break;
        case f_ea_sr: e.src = ea; e.dst = {am_sr, 0}; uses_ea = true; break;
        case f_movem_rm: e.src = {am_reglist, 0}; e.dst = ea; uses_ea = true; break;
        case f_movem_mr: e.src = ea; e.dst = {am_reglist, 0}; uses_ea = true; break;
        case f_exg_dd: e.src = {am_dn, rx}; e.dst = {am_dn, ry}; break;
        case f_exg_aa: e.src = {am_an, rx}; e.dst = {am_an, ry}; break;
        case f_exg_da: e.src = {am_dn, rx}; e.dst = {am_an, ry}; break;
    }
    // This is where patterns sharing a mask and match are told apart: for ORI.B to Dn the register
    // pattern passes, and for ORI.B to (A0) it fails here and the memory pattern after it matches.
    if (uses_ea && !allowed(ea, p.allowed)) return false;

    // Condition field of Bcc, DBcc and Scc.
    if (p.op == o::bcc || p.op == o::dbcc || p.op == o::scc) e.cond = (w >> 8) & 15;
    // BSR carries 1, its own bits 8-11, as Bcc would. BRA keeps the 0 of the zeroed entry.
    if (p.op == o::bsr) e.cond = 1;

    // Length: the opcode, the MOVEM mask or immediate of `src`, then each operand's words.
    int size = p.size ? p.size : 2;
    // Example: ADDI.L #imm,D0 (0x0680) is the opcode plus two words of immediate for the long src,
    // plus none for Dn, giving 3. An unsized entry counts its operands at word size.
    int length = 1;
    // The bit number always takes one word. Without this, the long-sized Dn form would count its
    // am_imm source as two words.
    if (p.form == f_bit_imm) length += 1;  // the bit number word
    else length += m68k_operand_words(e.src, p.form == f_stop ? 2 : size);
    // LINK adds its displacement word directly rather than going by the entry's size.
    if (p.form == f_link) length += 1;
    else if (p.form == f_bit_imm) length += m68k_operand_words(e.dst, 1);
    else length += m68k_operand_words(e.dst, size);
    // MOVEP is fixed at the opcode plus its 16-bit displacement word.
    if (p.form == f_movep_mr || p.form == f_movep_rm) length = 2;
    e.length = uint8_t(length);

    // Base cost.
    static const uint8_t jmp_cycles[12] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0};
    // Like jmp_cycles and the two tables below, this is indexed by ea mode and nonzero only at the
    // control modes (2 and 5-10).
    static const uint8_t jsr_cycles[12] = {0, 0, 16, 0, 0, 18, 22, 18, 20, 18, 22, 0};
    static const uint8_t lea_table[12] = {0, 0, 4, 0, 0, 8, 12, 8, 12, 8, 12, 0};
    static const uint8_t pea_table[12] = {0, 0, 12, 0, 0, 16, 20, 16, 20, 16, 20, 0};
    // Fixed and ea-based costs start from the pattern's value; the by-mode ones overwrite it.
    int cycles = p.cycles;
    switch (p.cost) {
        case c_fixed: break;
        // Example: ORI.B #x,(A0) is 12 + 4 = 16, and ORI.L #x,(A0) is 20 + 8 = 28.
        case c_ea: cycles += m68k_ea_cycles(ea.mode, p.size ? p.size : 2); break;
        case c_move: {
            cycles += m68k_ea_cycles(e.src.mode, p.size);
            // Example: MOVE.W (A0),-(A1) is 4 + 4 for the source + 4 for the destination counted
            // as (A1), giving 12.
            int dst_mode = e.dst.mode == am_predec ? int(am_ind) : int(e.dst.mode);
            cycles += m68k_ea_cycles(dst_mode, p.size);
            break;
        }
        case c_movem: {
            // Only the addressing part is added here, at word size. MOVEM.L with -(A7) gets 4 + 4
            // = 8, and no per-register cost is added here.
            int mode = (ea.mode == am_predec || ea.mode == am_postinc) ? int(am_ind) : int(ea.mode);
            cycles += m68k_ea_cycles(mode, 2);
            break;
        }
        // Examples: JMP (A0) is 8, and JSR to an abs.L address is 20.
        case c_jump: cycles = lea_cycles(ea.mode, jmp_cycles); break;
        case c_jsr: cycles = lea_cycles(ea.mode, jsr_cycles); break;
        case c_lea: cycles = lea_cycles(ea.mode, lea_table); break;
        case c_pea: cycles = lea_cycles(ea.mode, pea_table); break;
    }
    // The largest base this table can produce is DIVS with abs.L, 158 + 12 = 170, which fits the
    // byte.
    e.base_cycles = uint8_t(cycles);
    entry = e;
    return true;
}

// Register-form shifts and rotates: 1110 ccc d ss i tt rrr (size 00, 01, 10).
bool apply_shift(uint16_t w, m68k_decoded& entry) {
    // Size field 3 is the memory form, which the patterns cover only for the eight words with bit
    // 11 clear. Any other line E word with size 3, such as 0xE8C0, is rejected here and ends up
    // illegal.
    if ((w & 0xF000) != 0xE000 || ((w >> 6) & 3) == 3) return false;
    m68k_decoded e{};
    // Bits 3-4 give the type, bit 8 the direction, bit 5 whether bits 9-11 name a count register
    // (set) or a quick count (clear).
    const shift_kind& kind = shift_kinds[(w >> 3) & 3];
    e.op = (w & 0x0100) ? kind.left : kind.right;
    // Size bits 00, 01 and 10 become 1, 2 and 4 bytes.
    e.size = uint8_t(1 << ((w >> 6) & 3));
    const uint8_t rx = (w >> 9) & 7;
    if (w & 0x20) {
        e.src = {am_dn, rx};
    } else {
        e.src = {am_quick, 0};
        e.quick = int8_t(rx ? rx : 8);
    }
    e.dst = {am_dn, uint8_t(w & 7)};
    e.length = 1;
    // Only the base is set, 6 for byte and word and 8 for long; no per-count time is included.
    e.base_cycles = e.size == 4 ? 8 : 6;
    entry = e;
    return true;
}

// Line F words the interpreter's table leaves at cost 0 (it gives them no 68000 handler).
bool line_f_free(uint16_t w) {
    // Whole pages F0-F4, F6, F8, FA, FC and FE, plus the single word F518, get cost 0; every other
    // line F word costs 4.
    int page = w >> 8;
    return (page >= 0xF0 && page <= 0xF4) || w == 0xF518 || page == 0xF6 || page == 0xF8 ||
           page == 0xFA || page == 0xFC || page == 0xFE;
}

// Line A and line F words are settled first, as one-word entries. Every other word goes through
// the patterns in order, then the register-shift form, and anything still unmatched becomes
// illegal with cost 0.
m68k_decoded decode_word(uint16_t w) {
    m68k_decoded e{};
    e.src = {am_none, 0};
    e.dst = {am_none, 0};
    e.length = 1;
    if ((w & 0xF000) == 0xA000) {
        e.op = o::line_a;
        e.base_cycles = 4;
        return e;
    }
    if ((w & 0xF000) == 0xF000) {
        e.op = o::line_f;
        e.base_cycles = line_f_free(w) ? 0 : 4;
        return e;
    }
    // The same entry is passed to every attempt. Because apply writes it only on success, the
    // entry returned is exactly the first pattern that fits.
    for (const pattern& p : patterns) {
        if ((w & p.mask) == p.match && apply(p, w, e)) return e;
    }
    if (apply_shift(w, e)) return e;
    e.op = o::illegal;
    e.base_cycles = 0;
    return e;
}

// Listed in m68k_op order, with one name for each kind. The condition kinds give only the stems
// "s", "db" and "b", and the CCR and SR variants share their base names.
const char* const op_names[] = {
    "illegal", "linea", "linef", "ori", "andi", "subi", "addi", "eori", "cmpi",
    "ori", "andi", "eori", "ori", "andi", "eori",
    "btst", "bchg", "bclr", "bset", "movep", "move", "movea", "moveq",
    "move", "move", "move", "move",
    "negx", "clr", "neg", "not", "tst", "nbcd", "tas",
    "swap", "ext", "pea", "lea", "chk", "movem", "illegal",
    "trap", "link", "unlk", "reset", "nop", "stop", "rte", "rts", "trapv", "rtr", "jsr", "jmp",
    "addq", "subq", "s", "db", "bra", "bsr", "b",
    "divu", "divs", "mulu", "muls",
    "sbcd", "abcd", "or", "and", "eor", "sub", "add", "suba", "adda", "subx", "addx", "cmp",
    "cmpa", "cmpm", "exg",
    "asl", "asr", "lsl", "lsr", "roxl", "roxr", "rol", "ror",
};
// This checks only the count of names, not their order against the enum.
static_assert(sizeof op_names / sizeof op_names[0] == std::size_t(m68k_op::count),
              "one name per instruction kind");

}  // namespace

// Counts the extension words an operand takes after the opcode. An immediate takes one word even
// at byte size and two only at long; a register list takes one, for the mask.
int m68k_operand_words(m68k_operand operand, int size) {
    switch (operand.mode) {
        case am_disp: case am_index: case am_absw: case am_pcdisp: case am_pcindex:
        case am_reglist:
            return 1;
        case am_absl: return 2;
        case am_imm: return size == 4 ? 2 : 1;
        case am_branch: return operand.reg ? 1 : 0;
        default: return 0;
    }
}

// Example: (d16,An), mode 5, adds 8 at word size and 12 at long. Any size other than 4 uses the
// word times, and modes past am_imm add nothing.
int m68k_ea_cycles(int mode, int size) {
    static const uint8_t word_time[12] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
    static const uint8_t long_time[12] = {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8};
    if (mode > am_imm) return 0;
    return size == 4 ? long_time[mode] : word_time[mode];
}

// Decodes every one of the 65,536 words once. Later calls return at once.
void m68k_decoder_init() {
    if (built) return;
    for (int w = 0; w < 65536; ++w) table[w] = decode_word(uint16_t(w));
    built = true;
}

// Builds the table on first use. The reference points into the static table, so it stays valid for
// the rest of the run.
const m68k_decoded& m68k_decode(uint16_t opcode) {
    if (!built) m68k_decoder_init();
    return table[opcode];
}

// The whole table, 65,536 entries indexed by opcode word.
const m68k_decoded* m68k_decode_table() {
    if (!built) m68k_decoder_init();
    return table;
}

// There is no range check: op must be a kind below m68k_op::count.
const char* m68k_op_name(m68k_op op) { return op_names[std::size_t(op)]; }
