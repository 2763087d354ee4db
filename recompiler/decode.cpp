// Turns the shared decoder's entry for an opcode word into the recompiler's record,
// reading the extension words in the decoder's order: the MOVEM mask, bit number or
// immediate of the source side, then the source's words, then the destination's.
#include "recompiler/decode.h"

#include "platform/m68k/decoder.h"

namespace {

// Reads an instruction's words in order and keeps those after the opcode in the record.
class word_reader {
public:
    // The extension array is the one inside the instruction being built. The count starts at zero,
    // so the opcode word itself is never stored in it.
    word_reader(const code_memory& memory, uint32_t address, uint16_t (&extension)[4])
        : memory_(memory), position_(address), extension_(extension) {}
    bool ok() const { return ok_; }
    uint32_t position() const { return position_; }
    // The position advances by two and the count grows even when the read fails: the word then
    // reads as 0 and ok() turns false for good. Callers read every word first and check ok() once
    // at the end.
    uint16_t next() {
        uint16_t word = 0;
        if (!memory_.read16(position_, word)) ok_ = false;
        // Word counts 1 to 4 fill extension[0] to extension[3]. Any words past the fourth
        // extension word are still consumed but not kept.
        if (count_ > 0 && count_ <= 4) extension_[count_ - 1] = word;
        ++count_;
        position_ += 2;
        return word;
    }

private:
    const code_memory& memory_;
    uint32_t position_;
    uint16_t (&extension_)[4];
    int count_ = 0;  // words read, the opcode included
    bool ok_ = true;
};

// Reads the extension words of one effective-address operand.
operand read_operand(word_reader& words, m68k_operand source, int size) {
    operand o;
    o.reg = source.reg;
    // A brief extension word holds the index register in bits 15-12 (8-15 are A0-A7), the long
    // flag in bit 11 and a signed byte displacement. For example, 0x9804 gives A1.L with
    // displacement 4.
    auto brief = [&](operand& target) {
        const uint16_t extension = words.next();
        target.index_reg = uint8_t((extension >> 12) & 15);
        target.index_long = (extension & 0x0800) != 0;
        target.disp = int8_t(extension & 0xFF);
    };
    switch (source.mode) {
    case am_dn: o.mode = ea_mode::dreg; break;
    case am_an: o.mode = ea_mode::areg; break;
    case am_ind: o.mode = ea_mode::ind; break;
    case am_postinc: o.mode = ea_mode::postinc; break;
    case am_predec: o.mode = ea_mode::predec; break;
    case am_disp:
        o.mode = ea_mode::disp;
        o.disp = int16_t(words.next());
        break;
    case am_index:
        o.mode = ea_mode::index;
        brief(o);
        break;
    case am_absw:
        o.mode = ea_mode::absw;
        // The word is sign-extended to a full address, so 0xFFF0 becomes 0xFFFFFFF0.
        o.value = uint32_t(int32_t(int16_t(words.next())));
        break;
    case am_absl: {
        o.mode = ea_mode::absl;
        const uint32_t high = words.next();
        o.value = high << 16 | words.next();
        break;
    }
    case am_pcdisp: {
        o.mode = ea_mode::pcdisp;
        // The PC base is the address of the extension word itself, taken before it is read. For
        // example, an opcode at 0x1000 with 0x0010 at 0x1002 gives 0x1012.
        const uint32_t base = words.position();
        o.value = base + uint32_t(int32_t(int16_t(words.next())));
        break;
    }
    case am_pcindex: {
        o.mode = ea_mode::pcindex;
        const uint32_t base = words.position();
        brief(o);
        // Only the constant part is folded in here. The index register can only be added when the
        // code runs.
        o.value = base + uint32_t(o.disp);
        break;
    }
    case am_imm: {
        o.mode = ea_mode::imm;
        // A long immediate takes two words, high word first. A byte immediate still takes a whole
        // word and keeps its low byte.
        if (size == 4) {
            const uint32_t high = words.next();
            o.value = high << 16 | words.next();
        } else {
            o.value = words.next();
            if (size == 1) o.value &= 0xFF;
        }
        break;
    }
    // The remaining decoder modes (register list, quick, branch, USP) read no words here;
    // decode_instruction handles them itself.
    default:
        o.mode = ea_mode::none;
        break;
    }
    return o;
}

// Immediate and quick variants fold onto their plain kinds. The operand modes decide the direction
// of MOVE USP and MOVEM, and whether an ADDQ or SUBQ becomes the address form.
op map_op(m68k_op kind, const m68k_decoded& d) {
    switch (kind) {
    case m68k_op::illegal: case m68k_op::illegal_instr: return op::illegal;
    case m68k_op::line_a: return op::line_a;
    case m68k_op::line_f: return op::line_f;
    case m68k_op::ori: return op::or_;
    case m68k_op::andi: return op::and_;
    case m68k_op::subi: return op::sub;
    case m68k_op::addi: return op::add;
    case m68k_op::eori: return op::eor;
    case m68k_op::cmpi: return op::cmp;
    case m68k_op::ori_ccr: return op::ori_ccr;
    case m68k_op::andi_ccr: return op::andi_ccr;
    case m68k_op::eori_ccr: return op::eori_ccr;
    case m68k_op::ori_sr: return op::ori_sr;
    case m68k_op::andi_sr: return op::andi_sr;
    case m68k_op::eori_sr: return op::eori_sr;
    case m68k_op::btst: return op::btst;
    case m68k_op::bchg: return op::bchg;
    case m68k_op::bclr: return op::bclr;
    case m68k_op::bset: return op::bset;
    case m68k_op::movep: return op::movep;
    case m68k_op::move: return op::move;
    case m68k_op::movea: return op::movea;
    case m68k_op::moveq: return op::moveq;
    case m68k_op::move_from_sr: return op::move_from_sr;
    case m68k_op::move_to_ccr: return op::move_to_ccr;
    case m68k_op::move_to_sr: return op::move_to_sr;
    // An An source means MOVE An,USP.
    case m68k_op::move_usp: return d.src.mode == am_an ? op::move_to_usp : op::move_from_usp;
    case m68k_op::negx: return op::negx;
    case m68k_op::clr: return op::clr;
    case m68k_op::neg: return op::neg;
    case m68k_op::not_: return op::not_;
    case m68k_op::tst: return op::tst;
    case m68k_op::nbcd: return op::nbcd;
    case m68k_op::tas: return op::tas;
    case m68k_op::swap: return op::swap;
    case m68k_op::ext: return op::ext;
    case m68k_op::pea: return op::pea;
    case m68k_op::lea: return op::lea;
    case m68k_op::chk: return op::chk;
    // A register list on the source side means registers are stored to memory.
    case m68k_op::movem: return d.src.mode == am_reglist ? op::movem_to_mem : op::movem_to_reg;
    case m68k_op::trap: return op::trap;
    case m68k_op::link: return op::link;
    case m68k_op::unlk: return op::unlk;
    case m68k_op::reset: return op::reset;
    case m68k_op::nop: return op::nop;
    case m68k_op::stop: return op::stop;
    case m68k_op::rte: return op::rte;
    case m68k_op::rts: return op::rts;
    case m68k_op::trapv: return op::trapv;
    case m68k_op::rtr: return op::rtr;
    case m68k_op::jsr: return op::jsr;
    case m68k_op::jmp: return op::jmp;
    // With an An destination, ADDQ and SUBQ act as ADDA and SUBA: the whole register changes and
    // no flags are set.
    case m68k_op::addq: return d.dst.mode == am_an ? op::adda : op::add;
    case m68k_op::subq: return d.dst.mode == am_an ? op::suba : op::sub;
    case m68k_op::scc: return op::scc;
    case m68k_op::dbcc: return op::dbcc;
    case m68k_op::bra: return op::bra;
    case m68k_op::bsr: return op::bsr;
    case m68k_op::bcc: return op::bcc;
    case m68k_op::divu: return op::divu;
    case m68k_op::divs: return op::divs;
    case m68k_op::mulu: return op::mulu;
    case m68k_op::muls: return op::muls;
    case m68k_op::sbcd: return op::sbcd;
    case m68k_op::abcd: return op::abcd;
    case m68k_op::or_: return op::or_;
    case m68k_op::and_: return op::and_;
    case m68k_op::eor: return op::eor;
    case m68k_op::sub: return op::sub;
    case m68k_op::add: return op::add;
    case m68k_op::suba: return op::suba;
    case m68k_op::adda: return op::adda;
    case m68k_op::subx: return op::subx;
    case m68k_op::addx: return op::addx;
    case m68k_op::cmp: return op::cmp;
    case m68k_op::cmpa: return op::cmpa;
    // CMPM is rendered as a plain CMP whose two operands are both (An)+.
    case m68k_op::cmpm: return op::cmp;
    case m68k_op::exg: return op::exg;
    case m68k_op::asl: return op::asl;
    case m68k_op::asr: return op::asr;
    case m68k_op::lsl: return op::lsl;
    case m68k_op::lsr: return op::lsr;
    case m68k_op::roxl: return op::roxl;
    case m68k_op::roxr: return op::roxr;
    case m68k_op::rol: return op::rol;
    case m68k_op::ror: return op::ror;
    // Any kind not listed here becomes invalid, which is_rendered turns away.
    default: return op::invalid;
    }
}

}  // namespace

bool is_rendered(op kind) {
    switch (kind) {
    // These kinds stay with the interpreter.
    case op::invalid: case op::stop: case op::trapv: case op::move_from_usp: case op::reset:
    case op::movep: case op::tas: case op::nbcd:
        return false;
    default:
        return true;
    }
}

// The record is built in a local and copied to out only on success, so out is left untouched when
// this returns false.
bool decode_instruction(const code_memory& memory, uint32_t address, instruction& out) {
    instruction in;
    word_reader words(memory, address, in.extension);
    const uint16_t opcode = words.next();
    if (!words.ok()) return false;
    const m68k_decoded& d = m68k_decode(opcode);
    in.address = address;
    in.opcode = opcode;
    in.kind = map_op(d.op, d);
    in.size = d.size;
    in.condition = d.cond;
    in.base_cost = d.base_cycles;
    // With no operand size, an operand is read as word-sized, so an immediate then takes exactly
    // one word.
    const int size = d.size ? d.size : 2;

    // The source side's own word first: a MOVEM mask, a bit number or an immediate.
    if (d.src.mode == am_reglist) {
        in.register_mask = words.next();
        // Reversal example: in the -(An) form, bit 15 (D0) becomes bit 0, so 0x8000 turns into
        // 0x0001.
        if (d.dst.mode == am_predec) {
            // -(An) lists A7 in bit 0 up to D0 in bit 15.
            uint16_t normal = 0;
            for (int i = 0; i < 16; ++i)
                if (in.register_mask >> i & 1) normal |= uint16_t(1u << (15 - i));
            in.register_mask = normal;
        }
    } else if (d.dst.mode == am_reglist) {
        // For registers loaded from memory, the mask word comes before the source operand's own
        // words.
        in.register_mask = words.next();
    }
    // For a bit operation with a static bit number, the number sits in the low byte of its own
    // word. The destination is then read as a byte-sized operand.
    const bool bit_number = (in.kind >= op::btst && in.kind <= op::bset) && d.src.mode == am_imm;
    if (bit_number) {
        in.src.mode = ea_mode::imm;
        in.src.value = words.next() & 0xFF;
    } else if (d.src.mode == am_quick) {
        in.src.mode = ea_mode::imm;
        // The decoder's quick value is sign-extended into the 32-bit immediate.
        in.src.value = uint32_t(int32_t(d.quick));
    } else if (d.src.mode <= am_imm) {
        // STOP's immediate is always a single word, whatever size the decoder reports.
        const int src_size = d.op == m68k_op::stop ? 2 : size;
        in.src = read_operand(words, d.src, src_size);
    } else if (d.src.mode == am_usp) {
        in.src.mode = ea_mode::none;
    }
    // MOVEQ keeps its data as a byte, so a quick value of -1 is stored as 0xFF.
    if (in.kind == op::moveq) in.src.value &= 0xFF;

    // The destination.
    if (d.dst.mode == am_branch) {
        // Branch displacements count from the opcode address plus two. A nonzero reg marks a
        // 16-bit displacement word; otherwise the 8-bit displacement comes from the decoder. For
        // example, a BRA at 0x1000 with a quick value of -2 targets 0x1000.
        const uint32_t base = address + 2;
        if (d.dst.reg) {
            in.target = base + uint32_t(int32_t(int16_t(words.next())));
        } else {
            in.target = base + uint32_t(int32_t(d.quick));
        }
    } else if (d.op == m68k_op::link) {
        // LINK's displacement word is kept sign-extended as an immediate destination.
        in.dst.mode = ea_mode::imm;
        in.dst.value = uint32_t(int32_t(int16_t(words.next())));
    } else if (d.dst.mode <= am_imm) {
        in.dst = read_operand(words, d.dst, bit_number ? 1 : size);
    }
    // A single check covers every read made above, since a failed read only sets the flag.
    if (!words.ok()) return false;
    // These copy the An register number of the two USP moves into the record.
    if (d.src.mode == am_an && in.kind == op::move_to_usp) in.src.reg = d.src.reg;
    if (d.op == m68k_op::move_usp && in.kind == op::move_from_usp) in.dst.reg = d.dst.reg;

    // Absolute and PC-relative jump targets are known now.
    if ((in.kind == op::jmp || in.kind == op::jsr) &&
        (in.dst.mode == ea_mode::absw || in.dst.mode == ea_mode::absl ||
         in.dst.mode == ea_mode::pcdisp)) {
        // Only absolute and (d16,PC) destinations have a fixed target. Other modes leave target at
        // 0, since their address is only known when the code runs.
        in.target = in.dst.value;
    }
    // The length covers every word consumed, opcode included; a branch with a 16-bit displacement,
    // for example, comes to 4.
    in.length = words.position() - address;
    // JMP and JSR take their single operand as the source.
    if (in.kind == op::jmp || in.kind == op::jsr || in.kind == op::pea) {
        // PEA is treated the same way. The target has already been taken from dst, and dst ends up
        // with mode none.
        in.src = in.dst;
        in.dst = operand();
    }
    out = in;
    return true;
}
