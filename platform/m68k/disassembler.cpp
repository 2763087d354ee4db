// Instruction text in Motorola syntax, from the shared decoder table: "move.w d0,(a0)+",
// "bne.s $00C40A", "movem.l d0-d7/a0-a6,-(a7)". It reads code only through the read
// function its caller gives, so the interpreter (over its disassembly reads) and the
// recompiler (over the words it decoded) print an instruction alike; it calls none of the
// interpreter's memory functions itself.
#include <cstdio>
#include <cstring>

#include "platform/m68k/decoder.h"
#include "platform/m68k/m68k.h"

namespace {

// Indexed by the 4-bit condition field, in the same order as the cases of m68k_condition, so
// condition_names[d.cond] gives the suffix for bcc, dbcc and scc.
const char* const condition_names[16] = {"t",  "f",  "hi", "ls", "cc", "cs", "ne", "eq",
                                         "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};

// Sequential reader over the caller's read function: each word() or lword() call advances pc, so
// operands must be read in the order their extension words follow the opcode, and the final pc
// minus the start pc gives the length.
struct text_reader {
    uint32_t pc;  // address of the next word to read
    m68k_code_read read;
    const void* context;
    uint32_t word() {
        // The address is cut to its low 24 bits before the read, and the result to 16 bits; lword
        // takes the read's result as returned.
        uint32_t v = read(context, pc & 0xFFFFFF, 2) & 0xFFFF;
        pc += 2;
        return v;
    }
    uint32_t lword() {
        uint32_t v = read(context, pc & 0xFFFFFF, 4);
        pc += 4;
        return v;
    }
};

// "$1F" or "-$1F".
void signed_hex(char* out, size_t room, int32_t v) {
    // Negation goes through int64_t so that the most negative int32 prints as "-$80000000" instead
    // of overflowing.
    if (v < 0) std::snprintf(out, room, "-$%X", unsigned(-int64_t(v)));
    else std::snprintf(out, room, "$%X", unsigned(v));
}

// Bit 15 of the extension word picks a or d, bits 12-14 give the register and bit 11 gives .l or
// .w; for example, 0x3800 gives "d3.l". The callers print the low byte as the displacement.
void index_text(char* out, size_t room, uint32_t ext) {
    std::snprintf(out, room, "%c%u.%c", (ext & 0x8000) ? 'a' : 'd', unsigned((ext >> 12) & 7),
                  (ext & 0x800) ? 'l' : 'w');
}

// Register list: "d0-d3/a6"; `reversed` for the -(An) form, where bit 0 is A7.
void reglist_text(char* out, size_t room, uint32_t mask, bool reversed) {
    // In the -(An) form, bit i stands for register 15-i, so mirroring the 16 bits puts d0 back at
    // bit 0; for example, 0x8000 becomes 0x0001, which prints as "d0".
    if (reversed) {
        uint32_t m = 0;
        for (int i = 0; i < 16; ++i)
            if (mask & (1u << i)) m |= 1u << (15 - i);
        mask = m;
    }
    out[0] = 0;
    size_t used = 0;
    // Group 0 is bits 0-7 (d0-d7) and group 1 is bits 8-15 (a0-a7). A run never crosses from d7 to
    // a0, so 0x01FF prints as "d0-d7/a0".
    for (int group = 0; group < 2; ++group) {
        int i = 0;
        while (i < 8) {
            if (!(mask & (1u << (group * 8 + i)))) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 < 8 && (mask & (1u << (group * 8 + j + 1)))) ++j;
            char c = group ? 'a' : 'd';
            int n;
            if (j == i) n = std::snprintf(out + used, room - used, "%s%c%d", used ? "/" : "", c, i);
            else n = std::snprintf(out + used, room - used, "%s%c%d-%c%d", used ? "/" : "", c, i, c, j);
            if (n > 0) used += size_t(n);
            // snprintf returns the length it wanted, so after truncation used can reach or pass
            // room; stopping here keeps room - used from wrapping on the next call.
            if (used >= room) return;
            i = j + 1;
        }
    }
}

// Writes one operand's text and consumes its extension words from in. opcode_pc is the opcode's
// address, used for branch targets; reglist is the MOVEM mask already read; imm_size is the width
// of an #imm operand.
void operand_text(char* out, size_t room, m68k_operand operand, const m68k_decoded& d,
                  text_reader& in, uint32_t opcode_pc, uint32_t reglist, int imm_size) {
    char a[24], b[16];
    const unsigned r = operand.reg;
    switch (operand.mode) {
        case am_dn: std::snprintf(out, room, "d%u", r); break;
        case am_an: std::snprintf(out, room, "a%u", r); break;
        case am_ind: std::snprintf(out, room, "(a%u)", r); break;
        case am_postinc: std::snprintf(out, room, "(a%u)+", r); break;
        case am_predec: std::snprintf(out, room, "-(a%u)", r); break;
        case am_disp:
            signed_hex(a, sizeof a, int16_t(in.word()));
            std::snprintf(out, room, "%s(a%u)", a, r);
            break;
        case am_index: {
            uint32_t ext = in.word();
            signed_hex(a, sizeof a, int8_t(ext));
            index_text(b, sizeof b, ext);
            std::snprintf(out, room, "%s(a%u,%s)", a, r, b);
            break;
        }
        case am_absw: {
            uint32_t v = in.word();
            std::snprintf(out, room, "$%X.w", unsigned(v));
            break;
        }
        case am_absl: std::snprintf(out, room, "$%X.l", unsigned(in.lword())); break;
        case am_pcdisp: {
            // The PC-relative base is the address of the extension word itself, taken before that
            // word is read; for example, a base of $1002 with displacement $FFFE gives $001000.
            uint32_t base = in.pc;
            uint32_t target = base + uint32_t(int32_t(int16_t(in.word())));
            std::snprintf(out, room, "$%06X(pc)", unsigned(target & 0xFFFFFF));
            break;
        }
        case am_pcindex: {
            uint32_t base = in.pc;
            uint32_t ext = in.word();
            index_text(b, sizeof b, ext);
            std::snprintf(out, room, "$%06X(pc,%s)",
                          unsigned((base + uint32_t(int32_t(int8_t(ext)))) & 0xFFFFFF), b);
            break;
        }
        case am_imm:
            // A byte immediate still takes a whole word, and only its low byte is shown.
            if (imm_size == 4) std::snprintf(out, room, "#$%X", unsigned(in.lword()));
            else if (imm_size == 1) std::snprintf(out, room, "#$%X", unsigned(in.word() & 0xFF));
            else std::snprintf(out, room, "#$%X", unsigned(in.word()));
            break;
        case am_quick:
            // MOVEQ's constant prints as signed hex, so -1 gives "#-$1". The other quick constants
            // (ADDQ/SUBQ data, shift counts, TRAP vectors) print in decimal.
            if (d.op == m68k_op::moveq) signed_hex(a, sizeof a, d.quick), std::snprintf(out, room, "#%s", a);
            else std::snprintf(out, room, "#%d", d.quick);
            break;
        case am_ccr: std::snprintf(out, room, "ccr"); break;
        case am_sr: std::snprintf(out, room, "sr"); break;
        case am_usp: std::snprintf(out, room, "usp"); break;
        case am_reglist:
            // The mirrored bit order is used when the destination is -(An), which is the
            // predecrement form of MOVEM.
            reglist_text(out, room, reglist, d.dst.mode == am_predec);
            break;
        case am_branch: {
            // A branch counts from the address just after the opcode word, even when an extension
            // word follows; for example, a bne.s at $1000 with byte $FE targets $001000.
            uint32_t base = opcode_pc + 2;
            int32_t disp = operand.reg ? int16_t(in.word()) : d.quick;
            std::snprintf(out, room, "$%06X", unsigned((base + uint32_t(disp)) & 0xFFFFFF));
            break;
        }
        default: out[0] = 0; break;
    }
}

}  // namespace

unsigned m68k_disassemble(char* buffer, uint32_t pc, m68k_code_read read, const void* context) {
    text_reader in{pc, read, context};
    uint32_t opcode = in.word();
    const m68k_decoded& d = m68k_decode(uint16_t(opcode));
    using o = m68k_op;

    char name[24];
    const char* base = m68k_op_name(d.op);
    switch (d.op) {
        case o::illegal:
            // Words that are no instruction print as data and count as one word (2 bytes).
            std::snprintf(buffer, 100, "dc.w $%04X", unsigned(opcode));
            return 2;
        case o::line_a: case o::line_f:
            std::snprintf(buffer, 100, "%s $%04X", base, unsigned(opcode));
            return 2;
        case o::bcc:
            // The suffix is .w when the displacement is an extension word (dst.reg 1) and .s when
            // it is the byte in the opcode.
            std::snprintf(name, sizeof name, "b%s.%c", condition_names[d.cond], d.dst.reg ? 'w' : 's');
            break;
        case o::bra: case o::bsr:
            std::snprintf(name, sizeof name, "%s.%c", base, d.dst.reg ? 'w' : 's');
            break;
        case o::dbcc:
            // Condition 1 (false) prints as dbra; any other condition gets "db" plus its suffix,
            // so condition 6 gives "dbne".
            std::snprintf(name, sizeof name, "%s", d.cond == 1 ? "dbra" : "db");
            if (d.cond != 1) std::strncat(name, condition_names[d.cond], 3);
            break;
        case o::scc: std::snprintf(name, sizeof name, "s%s", condition_names[d.cond]); break;
        default: {
            // The size suffix is left off for instructions listed here, the CCR/SR forms and the
            // bit operations, even when the table gives them a size.
            bool sized = d.size != 0 && d.op != o::lea && d.op != o::pea && d.op != o::moveq &&
                         d.op != o::swap && d.op != o::exg && d.op != o::unlk &&
                         d.op != o::link && d.op != o::stop && d.op != o::move_usp &&
                         d.dst.mode != am_ccr && d.dst.mode != am_sr && d.src.mode != am_sr &&
                         d.op != o::nbcd && d.op != o::tas && d.op != o::chk &&
                         d.op != o::mulu && d.op != o::muls && d.op != o::divu &&
                         d.op != o::divs && d.op != o::abcd && d.op != o::sbcd &&
                         !(d.op >= o::btst && d.op <= o::bset);
            if (sized) std::snprintf(name, sizeof name, "%s.%c", base, d.size == 1 ? 'b' : d.size == 2 ? 'w' : 'l');
            else std::snprintf(name, sizeof name, "%s", base);
            break;
        }
    }

    // The MOVEM mask and the immediate of `src` come before any other extension word.
    uint32_t reglist = 0;
    // The mask is read first because it comes before every other extension word, whichever side of
    // MOVEM holds it.
    if (d.src.mode == am_reglist || d.dst.mode == am_reglist) reglist = in.word();
    // A source immediate is as wide as the operand size, or a word when there is no size. A CCR
    // immediate or bit number is one word with its low byte shown, and the SR and STOP forms use
    // the full word.
    int src_imm = d.size ? d.size : 2;
    if (d.dst.mode == am_ccr || (d.op >= o::btst && d.op <= o::bset)) src_imm = 1;
    if (d.op == o::stop || d.dst.mode == am_sr) src_imm = 2;

    char src[64] = "", dst[64] = "";
    if (d.src.mode != am_none) operand_text(src, sizeof src, d.src, d, in, pc, reglist, src_imm);
    // The destination is read after the source so that its extension words are taken from the
    // right place; its immediate width is passed as 2.
    if (d.dst.mode != am_none) operand_text(dst, sizeof dst, d.dst, d, in, pc, reglist, 2);

    if (src[0] && dst[0]) std::snprintf(buffer, 100, "%s %s,%s", name, src, dst);
    else if (src[0] || dst[0]) std::snprintf(buffer, 100, "%s %s", name, src[0] ? src : dst);
    else std::snprintf(buffer, 100, "%s", name);
    // Returns the bytes consumed, opcode included; for example, move.w d0,$xxxx.l consumes 6.
    return in.pc - pc;
}
