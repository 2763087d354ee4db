// Writes random valid 68000 programs as assembly for the recompiler's differential
// test: straight runs over every addressing mode, loops closed by DBRA and by Bcc,
// forward branches, calls by BSR, JSR absolute and JSR (An) with their returns,
// status-register and condition-code writes, and exceptions (TRAP, CHK, division by
// zero, ILLEGAL, line A, line F) whose handlers return.
//
//   recompiler-random-gen SEED PROGRAMS OUT.s SEEDS.txt [chained]
//
// Program k starts at 0x1000 + k * 0x800 and ends at a branch to itself at its start
// + 0x7F0. D7 is the loop counter and A5 the call register; A0-A4 point at data; A6 is
// the frame pointer of LINK and UNLK; A7 stays the stack pointer.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::mt19937 rng;
int program_count = 0;
std::string data_label;  // the current program's table for PC-relative reads
// Chained programs run on the machine's own bus under the verifier: their data stays
// in the first 48 KB of work RAM, below the stack, and the interrupt mask stays at 7.
bool chained = false;

int pick(int n) { return int(rng() % uint32_t(n)); }
bool chance(int percent) { return pick(100) < percent; }
std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

const char* sizes = "bwl";
std::string dn(int n) { return "%d" + std::to_string(n); }
std::string an(int n) { return "%a" + std::to_string(n); }
std::string data_reg() { return dn(pick(7)); }     // D0-D6 (D7 counts loops)
std::string pointer_reg() { return an(pick(5)); }  // A0-A4

// Returns a value masked to the operand size. There is a 30% chance of taking one of the eleven
// boundary values and otherwise a full 32-bit random word. For example, special value 0x80000000
// with size 'w' becomes 0, and 0x7FFF with size 'b' becomes 0xFF.
uint32_t immediate(char size) {
    const uint32_t special[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    uint32_t v = chance(30) ? special[pick(11)] : rng();
    if (size == 'b') return v & 0xFF;
    if (size == 'w') return v & 0xFFFF;
    return v;
}

// A memory operand: alterable unless readable is set (then PC-relative too).
std::string memory(bool readable) {
    const std::string a = pointer_reg();
    // Readable operands draw from ten cases, so cases 8 and 9 add the two PC-relative forms.
    // Alterable operands draw from only eight, because PC-relative addressing cannot be a
    // destination.
    switch (pick(readable ? 10 : 8)) {
    case 0: return "(" + a + ")";
    case 1: return "(" + a + ")+";
    case 2: return "-(" + a + ")";
    case 3: return std::to_string(int(pick(512)) - 256) + "(" + a + ")";
    case 4:
        // In chained mode the index is an address register from A0-A4 rather than a data register,
        // whose contents are random.
        if (chained) return std::to_string(int(pick(64)) - 32) + "(" + a + "," + pointer_reg() + ".w)";
        return std::to_string(int(pick(64)) - 32) + "(" + a + "," + data_reg() + (chance(70) ? ".w)" : ".l)");
    case 5: return std::to_string(int(pick(64)) - 32) + "(" + a + "," + pointer_reg() + ".w)";
    // The word offset is 0x8000-0xFFFE. The CPU sign-extends an absolute short address, so this
    // reaches the top 32 KB of the address space.
    case 6: return "(" + hex(0x8000 + pick(0x7FFF)) + ").w";  // 0xFF8000-0xFFFFFF
    // Chained programs keep absolute long accesses within 16 KB above 0x100000. Other programs use
    // any address from 0x400000 upward within an 8 MB window.
    case 7: return "(" + hex(chained ? 0x100000 + (rng() & 0x3FFF) : 0x400000 + (rng() & 0x7FFFFF)) + ").l";
    case 8: return data_label + "(%pc)";
    // The displacement is even, from 0 to 30, so the indexed PC-relative read lands near the
    // instruction with a data register as index.
    default: return std::to_string(pick(16) * 2) + "(%pc," + data_reg() + ".w)";
    }
}

// A data operand: a data register, memory, and for sources an immediate.
std::string data_operand(char size, bool source) {
    // Values 0-2 give a data register. 8-9 give an immediate, and only for sources. Everything
    // else, 3-7, is memory. The ratio is 3 in 8 registers for destinations and 3 in 10 for
    // sources.
    const int k = pick(source ? 10 : 8);
    if (k < 3) return data_reg();
    if (source && k >= 8) return "#" + hex(immediate(size));
    return memory(source);
}

std::string any_source(char size) {
    // Address registers are excluded for byte size, since the 68000 has no byte access to An.
    if (size != 'b' && chance(10)) return pointer_reg();
    return data_operand(size, true);
}

std::string sized(const char* name, char size) { return std::string(name) + "." + size; }

std::string straight_instruction() {
    const char s = sizes[pick(3)];
    switch (pick(30)) {
    case 0: case 1: case 2:
        return sized("move", s) + " " + any_source(s) + "," + data_operand(s, false);
    case 3:
        // Chained programs copy only between A0-A4, so the pointers keep the values loaded at the
        // program's start.
        if (chained) return "movea.l " + pointer_reg() + "," + pointer_reg();
        return std::string("movea.") + (chance(50) ? "w " : "l ") + any_source('w') + "," + pointer_reg();
    case 4:
        return "moveq #" + std::to_string(int(pick(256)) - 128) + "," + data_reg();
    case 5: {
        const char* ops[] = {"add", "sub", "and", "or", "cmp"};
        return sized(ops[pick(5)], s) + " " + data_operand(s, true) + "," + data_reg();
    }
    case 6: {
        const char* ops[] = {"add", "sub", "and", "or", "eor"};
        return sized(ops[pick(5)], s) + " " + data_reg() + "," + memory(false);
    }
    case 7: {
        const char* ops[] = {"addi", "subi", "andi", "ori", "eori", "cmpi"};
        return sized(ops[pick(6)], s) + " #" + hex(immediate(s)) + "," + data_operand(s, false);
    }
    case 8: {
        const char* ops[] = {"addq", "subq"};
        // Byte size is replaced by word when the target is an address register, as ADDQ and SUBQ
        // on An have no byte form. The count is 1 to 8, which is the quick-immediate range.
        if (chance(30)) return sized(ops[pick(2)], s == 'b' ? 'w' : s) + " #" + std::to_string(1 + pick(8)) + "," + pointer_reg();
        return sized(ops[pick(2)], s) + " #" + std::to_string(1 + pick(8)) + "," + data_operand(s, false);
    }
    case 9: {
        const char* ops[] = {"adda", "suba", "cmpa"};
        const char w = chance(50) ? 'w' : 'l';
        // Chained programs only move pointers by small even amounts, 0 to 126, instead of loading
        // arbitrary sources into them.
        if (chained) return sized(ops[pick(3)], w) + " #" + std::to_string(pick(64) * 2) + "," + pointer_reg();
        return sized(ops[pick(3)], w) + " " + any_source(w) + "," + pointer_reg();
    }
    case 10: {
        const char* ops[] = {"addx", "subx"};
        if (chance(50)) return sized(ops[pick(2)], s) + " " + data_reg() + "," + data_reg();
        return sized(ops[pick(2)], s) + " -(" + pointer_reg() + "),-(" + pointer_reg() + ")";
    }
    case 11: {
        const char* ops[] = {"neg", "negx", "not", "clr", "tst"};
        return sized(ops[pick(5)], s) + " " + data_operand(s, false);
    }
    case 12:
        switch (pick(5)) {
        case 0: return "ext.w " + data_reg();
        case 1: return "ext.l " + data_reg();
        case 2: return "swap " + data_reg();
        case 3: return "exg " + data_reg() + "," + (chance(50) || chained ? data_reg() : pointer_reg());
        default: return "exg " + pointer_reg() + "," + pointer_reg();
        }
    case 13: case 14: {
        const char* ops[] = {"asl", "asr", "lsl", "lsr", "rol", "ror", "roxl", "roxr"};
        const char* name = ops[pick(8)];
        // Memory shifts and rotates exist only in word size and by one bit, so this form carries
        // no size letter choice or count.
        if (chance(20)) return sized(name, 'w') + " " + memory(false);
        if (chance(50)) return sized(name, s) + " #" + std::to_string(1 + pick(8)) + "," + data_reg();
        return sized(name, s) + " " + data_reg() + "," + data_reg();
    }
    case 15: case 16: {
        const char* ops[] = {"btst", "bchg", "bclr", "bset"};
        const int k = pick(4);
        const bool to_register = chance(40);
        // Bit numbers are taken modulo 32 on a data register but modulo 8 in memory, so immediates
        // are drawn from 0-31 or 0-7 to match.
        const std::string bit = chance(50) ? "#" + std::to_string(pick(to_register ? 32 : 8)) : data_reg();
        if (to_register) return std::string(ops[k]) + " " + bit + "," + data_reg();
        // Only BTST may read a PC-relative operand; BCHG, BCLR and BSET need an alterable one.
        return std::string(ops[k]) + " " + bit + "," + (k == 0 && chance(30) ? memory(true) : memory(false));
    }
    case 17: {
        const char* ops[] = {"abcd", "sbcd"};
        if (chance(50)) return std::string(ops[pick(2)]) + " " + data_reg() + "," + data_reg();
        return std::string(ops[pick(2)]) + " -(" + pointer_reg() + "),-(" + pointer_reg() + ")";
    }
    case 18: {
        const char* ops[] = {"mulu", "muls", "divu", "divs"};
        return std::string(ops[pick(4)]) + " " + data_operand('w', true) + "," + data_reg();
    }
    case 19:
        return "chk.w " + data_operand('w', true) + "," + data_reg();
    case 20: {
        const char* conditions[] = {"t", "f", "hi", "ls", "cc", "cs", "ne", "eq", "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};
        return std::string("s") + conditions[pick(16)] + " " + data_operand('b', false);
    }
    case 21:
        switch (pick(5)) {
        case 0: return "move.w %sr," + data_operand('w', false);
        case 1: return "move.w " + data_operand('w', true) + ",%ccr";
        case 2: return "andi.b #" + hex(immediate('b')) + ",%ccr";
        case 3: return "ori.b #" + hex(immediate('b')) + ",%ccr";
        default: return "eori.b #" + hex(immediate('b')) + ",%ccr";
        }
    case 22:
        // Writes of the status register that keep the supervisor state.
        switch (pick(4)) {
        // 0x2000 is the supervisor bit, bits 8-10 are the interrupt mask, and the low five bits
        // are the condition codes. For example, a mask of 3 with codes 0x15 gives 0x2315. Chained
        // programs always use mask 7.
        case 0: return "move.w #" + hex(0x2000 | ((chained ? 7 : pick(8)) << 8) | pick(32)) + ",%sr";
        // The value is limited to the mask and condition-code bits, so OR cannot set trace and
        // leaves the supervisor bit as it was.
        case 1: return "ori.w #" + hex(immediate('w') & 0x071F) + ",%sr";
        // The supervisor bit is forced into the AND value so it survives. In chained mode the mask
        // bits are forced too, keeping the mask at 7.
        case 2: return "andi.w #" + hex(immediate('w') | (chained ? 0x2700 : 0x2000)) + ",%sr";
        // The supervisor and trace bits are never toggled. Chained programs toggle only the
        // condition codes.
        default: return "eori.w #" + hex(immediate('w') & (chained ? 0x001F : 0x071F)) + ",%sr";
        }
    case 23:
        return "lea " + (chance(50) || chained ? std::to_string(int(pick(512)) - 256) + "(" + pointer_reg() + ")"
                                    : data_label + "(%pc)") + "," + pointer_reg();
    case 24:
        // The ADDQ pops the four bytes PEA pushed, leaving A7 where it was.
        return "pea (" + pointer_reg() + ")\n    addq.l #4,%sp";
    case 25: {
        // MOVEM of D0-D6 and A0-A4 to and from memory; the base register is never loaded.
        const char w = chance(50) ? 'w' : 'l';
        // The range ends at D0-D6, so D7, the loop counter, is never reloaded from memory.
        std::string list = "%d0-%d" + std::to_string(pick(7));
        if (chance(50)) list += "/%d6";
        const std::string base = pointer_reg();
        switch (pick(4)) {
        // Predecrement MOVEM also stores A5, the call register, so stores of an address register
        // are exercised without loading one back.
        case 0: return sized("movem", w) + " " + list + "/%a5,-(" + base + ")";
        case 1: return sized("movem", w) + " " + list + "," + std::to_string(pick(64) * 2) + "(" + base + ")";
        case 2: return sized("movem", w) + " (" + base + ")+," + list;
        default: return sized("movem", w) + " " + std::to_string(pick(64) * 2) + "(" + base + ")," + list;
        }
    }
    case 26:
        // UNLK restores both A6 and A7, so each LINK/UNLK group leaves the stack balanced.
        return "link %a6,#-" + std::to_string(pick(16) * 2) + "\n    move.l " + data_reg() + ",-4(%a6)\n    unlk %a6";
    case 27:
        switch (pick(4)) {
        case 0: return "trap #" + std::to_string(pick(16));
        case 1: return "illegal";
        // Any 0xAxxx opcode raises the line A exception, vector 10.
        case 2: return ".word " + hex(0xA000 | pick(0x1000));
        default: return ".word " + hex(0xF000 | pick(0x600));  // line F outside the 0xF6xx block
        }
    case 28:
        return sized("cmpm", s) + " (" + pointer_reg() + ")+,(" + pointer_reg() + ")+";
    default:
        return "nop";
    }
}

void emit(std::string& out, const std::string& text) { out += "    " + text + "\n"; }

// Emits `count` independent straight-line instructions, one per line.
void straight_run(std::string& out, int count) {
    for (int i = 0; i < count; ++i) emit(out, straight_instruction());
}

// Builds program k at 0x1000 + k*0x800. Labels are prefixed p<k>_ so they stay unique across
// programs. The numbered labels come from a per-program counter. data_label is set first, because
// memory() and the LEA case read it while the body is generated.
std::string program(int k) {
    std::string out;
    const std::string p = "p" + std::to_string(k) + "_";
    int labels = 0;
    const int subroutines = 3;
    data_label = p + "data";
    out += "    .org " + hex(0x1000 + k * 0x800) + "\nprog_" + std::to_string(k) + ":\n";
    if (chained) {
        // Chained programs load A0-A4 with even addresses in 0x100000-0x103FFE, so their memory
        // operands start inside that area.
        for (int r = 0; r < 5; ++r) emit(out, "lea (" + hex(0x100000 + (rng() & 0x3FFE)) + ").l," + an(r));
    }
    const char* conditions[] = {"hi", "ls", "cc", "cs", "ne", "eq", "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};
    // Fourteen structured items make up the body. Each draws one label, whether or not its shape
    // uses it.
    for (int item = 0; item < 14; ++item) {
        const std::string label = p + std::to_string(labels++);
        switch (pick(8)) {
        case 0: case 1:
            straight_run(out, 1 + pick(5));
            break;
        case 2:  // a DBRA loop, or a DBcc that can also leave early
            // D7 starts at 0-5, so a DBRA loop runs its body one to six times. A DBcc with a true
            // condition leaves sooner.
            emit(out, "moveq #" + std::to_string(pick(6)) + ",%d7");
            out += label + ":\n";
            straight_run(out, 1 + pick(3));
            emit(out, std::string("db") + (chance(60) ? "ra" : conditions[pick(14)]) + " %d7," + label);
            break;
        case 3:  // a loop closed by a conditional branch
            // The count starts at 1 or more, so SUBQ reaches zero after that many passes. A start
            // of 0 would wrap and loop 65536 times.
            emit(out, "moveq #" + std::to_string(1 + pick(5)) + ",%d7");
            out += label + ":\n";
            straight_run(out, 1 + pick(3));
            emit(out, "subq.w #1,%d7");
            emit(out, std::string(chance(50) ? "bne.s " : "bne.w ") + label);
            break;
        case 4:  // a forward branch over a few instructions
            // The label comes after the skipped run, so the branch only ever goes forward.
            emit(out, std::string("b") + conditions[pick(14)] + (chance(50) ? ".s " : ".w ") + label);
            straight_run(out, 1 + pick(3));
            out += label + ":\n";
            break;
        case 5: {  // a call and its return
            // Any of the three subroutines emitted after the body may be called. Each ends in RTS,
            // returning to the instruction after the call.
            const std::string sub = p + "sub" + std::to_string(pick(subroutines));
            switch (pick(3)) {
            case 0: emit(out, "bsr.w " + sub); break;
            case 1: emit(out, "jsr (" + sub + ").l"); break;
            default:
                // A5 is loaded PC-relative so JSR (An) reaches the same subroutine wherever the
                // program sits.
                emit(out, "lea " + sub + "(%pc),%a5");
                emit(out, "jsr (%a5)");
            }
            break;
        }
        case 6:  // a jump forward, absolute or PC-relative
            // The jump always skips exactly one instruction, which is reached only by falling
            // through if the jump were not taken.
            emit(out, (chance(50) ? "jmp (" + label + ").l" : "jmp " + label + "(%pc)"));
            straight_run(out, 1);
            out += label + ":\n";
            break;
        default:
            straight_run(out, 2);
            break;
        }
    }
    // Control jumps over the subroutines and the data table to the end label, so the subroutines
    // are entered only by calls.
    emit(out, "bra.w " + p + "end");
    for (int s = 0; s < subroutines; ++s) {
        out += p + "sub" + std::to_string(s) + ":\n";
        straight_run(out, 1 + pick(4));
        emit(out, "rts");
    }
    // Eight random longs fill offsets 0x7C0-0x7DF. PC-relative reads through data_label take their
    // operands from here.
    out += "    .org " + hex(0x1000 + k * 0x800 + 0x7C0) + "\n" + data_label + ":\n";
    for (int i = 0; i < 8; ++i) out += "    .long " + hex(rng()) + "\n";
    // The end label sits at offset 0x7F0, the fixed point the header describes.
    out += "    .org " + hex(0x1000 + k * 0x800 + 0x7F0) + "\n" + p + "end:\n";
    if (chained)
        emit(out, "jmp (prog_" + std::to_string(k + 1 < program_count ? k + 1 : 0) + ").l");
    else
        emit(out, "bra.s " + p + "end");
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fputs("usage: recompiler-random-gen SEED PROGRAMS OUT.s SEEDS.txt [chained]\n", stderr);
        return 2;
    }
    // The whole output depends only on this seed and the arguments, so a seed reproduces the same
    // programs.
    rng.seed(uint32_t(std::stoul(argv[1])));
    const int programs = std::stoi(argv[2]);
    program_count = programs;
    chained = argc == 6 && std::string(argv[5]) == "chained";
    // The first two longs of the 68000 vector table are the initial supervisor stack pointer,
    // 0x10F000, and the reset PC, prog_0.
    std::string text = "| Random 68000 programs for the recompiler's differential test. Generated.\n"
                       "    .text\n    .org 0\n    .long 0x0010F000\n    .long prog_0\n";
    // Vectors 2-63 all point at one of two handlers. Vectors 4, 10 and 11 are illegal instruction,
    // line A and line F.
    for (int v = 2; v < 64; ++v) {
        const bool skip = v == 4 || v == 10 || v == 11;  // stacked at the instruction itself
        text += std::string("    .long ") + (skip ? "skip_handler" : "return_handler") + "\n";
    }
    // The handlers sit at 0x400, below the first program at 0x1000. skip_handler adds 2 to the
    // stacked PC at 2(SP), past the SR word, so the return lands after the one-word faulting
    // opcode.
    text += "    .org 0x400\nreturn_handler:\n    rte\nskip_handler:\n    addq.l #2,2(%sp)\n    rte\n";
    std::string seeds;
    for (int k = 0; k < programs; ++k) {
        text += program(k);
        // SEEDS.txt lists each program's start address, one per line in hex.
        seeds += hex(0x1000 + k * 0x800) + "\n";
    }
    FILE* out = std::fopen(argv[3], "w");
    FILE* seed_file = std::fopen(argv[4], "w");
    // Exit status 1 means an output file could not be opened, and 2 means bad usage.
    if (!out || !seed_file) return 1;
    std::fputs(text.c_str(), out);
    std::fputs(seeds.c_str(), seed_file);
    std::fclose(out);
    std::fclose(seed_file);
    return 0;
}
