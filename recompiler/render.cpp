// Renders a routine as C++: an entry selection over its entry points, then one block
// per 68000 instruction in address order, over the shared cpu record, the clocks,
// page_map (through the unit's inline memory functions) and the runtime calls.
//
// Two analyses make the code lean: a backward liveness pass over the five flags, so
// a flag is stored only where an exit, a status-register read or a later instruction
// can see it; and the merging of cycle and instruction adds over runs of instructions
// that neither reach the bus nor leave the routine.
#include "recompiler/routine.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "platform/m68k/m68k.h"

namespace {

// Formats a value as a C++ hex literal. With digits it is zero-padded, so hex(0x1234, 6) gives
// "0x001234" and hex(0x1234) gives "0x1234"; sixteen characters hold the prefix, eight digits and
// the terminator.
std::string hex(uint32_t value, int digits = 0) {
    char text[16];
    if (digits)
        std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    else
        std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Six uppercase hex digits, the width of a 24-bit address, used in labels and in the comment line
// above each block; 0x1F0 becomes "0001F0".
std::string address_text(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", address);
    return text;
}

// Goto labels are named after the instruction's address, so 0x1F0 becomes L_0001F0 and an address
// can carry only one label.
std::string label(uint32_t address) { return "L_" + address_text(address); }

// The disassembler reads the instruction back from the words it was decoded from.
uint32_t decoded_words(const void* context, uint32_t address, unsigned size) {
    // The context is the instruction being printed; the disassembler asks by address, and the
    // offset from the instruction's start selects the stored word.
    const instruction& in = *static_cast<const instruction*>(context);
    auto word = [&in](uint32_t at) -> uint32_t {
        // The offset is taken modulo 24 bits and halved into a word index, so address + 6 is index
        // 3, the third extension word.
        const uint32_t index = ((at - in.address) & 0xFFFFFF) / 2;
        if (index == 0) return in.opcode;
        // Index 0 is the opcode and 1 to 4 are the extension words; any word beyond those reads as
        // 0.
        return index <= 4 ? in.extension[index - 1] : 0;
    };
    // A long request is built big-endian from two consecutive words, with the first word in the
    // high half.
    return size == 4 ? word(address) << 16 | word(address + 2) : word(address);
}

// The instruction's text from the shared disassembler, as verify reports and profile
// lines print it. It is plain text without a line break, so it cannot end the comment.
std::string instruction_text(const instruction& in) {
    char text[100];
    // The disassembler reads through decoded_words with this instruction as context, so the text
    // comes from the stored words and not from memory.
    m68k_disassemble(text, in.address, decoded_words, &in);
    return text;
}

// Operand sizes are in bytes (1, 2 or 4). These helpers give the bit width, the value mask and the
// shift that brings the sign bit down to bit 0; msb_shift(2) is "15".
int bits_of(int size) { return size * 8; }
std::string mask_of(int size) { return size == 1 ? "0xFF" : size == 2 ? "0xFFFF" : "0xFFFFFFFF"; }
std::string msb_shift(int size) { return std::to_string(bits_of(size) - 1); }

// Everything except a register, an immediate or an absent operand counts as a memory access,
// including the absolute and PC-relative modes. is_quiet and render_reads_only rely on this.
bool is_memory(ea_mode mode) {
    return mode != ea_mode::none && mode != ea_mode::dreg && mode != ea_mode::areg &&
           mode != ea_mode::imm;
}

// The flags that the condition reads.
uint8_t condition_uses(int condition) {
    // Conditions use the 68000 four-bit encoding, in pairs of a test and its negation, so both
    // members of a pair read the same flags. 0 and 1 read nothing, 2 and 3 read C and Z, and 14
    // and 15 fall to the default and read N, V and Z.
    switch (condition) {
    case 0: case 1: return 0;
    case 2: case 3: return flag_c | flag_z;
    case 4: case 5: return flag_c;
    case 6: case 7: return flag_z;
    case 8: case 9: return flag_v;
    case 10: case 11: return flag_n;
    case 12: case 13: return flag_n | flag_v;
    default: return flag_n | flag_v | flag_z;
    }
}

std::string condition_text(int condition) {
    // Each condition becomes a C++ boolean over the cpu record's flag fields. It must read only
    // the flags condition_uses reports, or liveness could drop a store that this text reads.
    switch (condition) {
    case 0: return "true";
    case 1: return "false";
    case 2: return "!cpu.c && !cpu.z";
    case 3: return "cpu.c || cpu.z";
    case 4: return "!cpu.c";
    case 5: return "cpu.c";
    case 6: return "!cpu.z";
    case 7: return "cpu.z";
    case 8: return "!cpu.v";
    case 9: return "cpu.v";
    case 10: return "!cpu.n";
    case 11: return "cpu.n";
    case 12: return "cpu.n == cpu.v";
    case 13: return "cpu.n != cpu.v";
    case 14: return "!cpu.z && cpu.n == cpu.v";
    default: return "cpu.z || cpu.n != cpu.v";
    }
}

// The eight shift and rotate kinds. Their cost has a per-bit part, which is fixed for an immediate
// count and computed at run time for a register count.
bool is_shift(op kind) {
    return kind == op::asl || kind == op::asr || kind == op::lsl || kind == op::lsr ||
           kind == op::rol || kind == op::ror || kind == op::roxl || kind == op::roxr;
}

// Writes to the whole status register. Each one ends native flow, and the generated code hands the
// next instruction to the dispatcher.
bool writes_sr(op kind) {
    return kind == op::move_to_sr || kind == op::andi_sr || kind == op::ori_sr ||
           kind == op::eori_sr;
}

// Instructions after which execution never continues with the next one natively.
bool ends_flow(op kind) {
    // Branches, jumps, calls, returns, traps and status-register writes end native flow; any other
    // instruction falls through to the next address.
    switch (kind) {
    case op::bra: case op::bsr: case op::jmp: case op::jsr: case op::rts: case op::rte:
    case op::rtr: case op::trap: case op::illegal: case op::line_a: case op::line_f:
        return true;
    default:
        return writes_sr(kind);
    }
}

// Which flags an instruction reads and which it always replaces.
void flag_effect(const instruction& in, uint8_t& use, uint8_t& def) {
    // use and def are bit sets of the five flags. A flag in def is replaced on every path through
    // the instruction, so liveness may treat its earlier value as dead. A flag in use must hold
    // its value on entry. Kinds not listed read and write no flags.
    use = 0;
    def = 0;
    const uint8_t nzvc = flag_n | flag_z | flag_v | flag_c;
    switch (in.kind) {
    case op::move: case op::moveq: case op::clr: case op::swap: case op::ext: case op::tst:
    case op::and_: case op::or_: case op::eor: case op::not_: case op::mulu: case op::muls:
    case op::cmp: case op::cmpa:
        // These set N, Z, V and C but leave X alone, so an earlier X stays live across them.
        def = nzvc;
        break;
    case op::add: case op::sub: case op::neg:
        def = all_flags;
        break;
    case op::addx: case op::subx: case op::negx: case op::abcd: case op::sbcd:
        // The extended forms take X as an operand and can only clear Z, never set it, so the
        // incoming Z must be kept. Across a multi-word add, Z ends set only if every part was
        // zero.
        use = flag_x | flag_z;
        def = all_flags;
        break;
    case op::scc: case op::bcc: case op::dbcc:
        // A condition reads only the flags its test needs. A BEQ keeps Z live and lets earlier N,
        // V and C stores be dropped when nothing else reads them.
        use = condition_uses(in.condition);
        break;
    case op::move_from_sr:
        // The whole condition byte goes into the written word, so every flag must be stored before
        // it.
        use = all_flags;
        break;
    case op::move_to_ccr:
        def = all_flags;
        break;
    case op::andi_ccr: case op::ori_ccr: case op::eori_ccr:
        // These combine the old condition byte with a constant, so every flag is both read and
        // rewritten.
        use = all_flags;
        def = all_flags;
        break;
    case op::asl: case op::asr: case op::lsl: case op::lsr:
        // A register count of 0 leaves X alone, so X is read as well as written.
        if (in.src.mode == ea_mode::dreg) use = flag_x;
        def = all_flags;
        break;
    case op::rol: case op::ror:
        // Plain rotates leave X untouched, so X is not in their def.
        def = nzvc;
        break;
    case op::roxl: case op::roxr:
        use = flag_x;
        def = all_flags;
        break;
    case op::btst: case op::bchg: case op::bclr: case op::bset:
        // Bit operations change only Z.
        def = flag_z;
        break;
    case op::divu: case op::divs: case op::chk:
        use = all_flags;  // the exception packs the status register
        def = flag_v;
        break;
    default:
        // Any other end of flow counts as reading every flag, because the code that runs next,
        // whether another routine, a handler or the dispatcher, is not analysed here.
        if (ends_flow(in.kind)) use = all_flags;
        break;
    }
}

class routine_writer {
public:
    // position_ maps each instruction's address to its index in r.code, which lists the routine in
    // address order. inside() and successors() look targets up here.
    explicit routine_writer(const routine& r) : r_(r) {
        for (size_t i = 0; i < r.code.size(); ++i) position_[r.code[i]->address] = i;
    }

    // Runs analyse first and then emits the function. The labels, output and pending adds are
    // never reset, so a writer renders only once.
    std::string render();

private:
    const routine& r_;
    std::map<uint32_t, size_t> position_;
    // For each instruction, the flags that some later path can read. analyse fills it, and
    // render_instruction intersects it with def to get need_.
    std::vector<uint8_t> live_out_;
    // Addresses that need a goto label: entry points, and targets reached other than by falling
    // into the following block.
    std::set<uint32_t> labels_;
    std::ostringstream out_;
    // Cycle and instruction adds not yet written out. They build up over quiet instructions, and
    // flush emits them before anything that can observe the clocks.
    uint32_t pending_cycles_ = 0;
    uint32_t pending_count_ = 0;
    uint8_t need_ = 0;  // flags the current instruction must store
    // The instruction being rendered; it is set only while render_instruction runs.
    const instruction* in_ = nullptr;

    bool inside(uint32_t address) const { return position_.count(address) != 0; }
    uint32_t next_address(const instruction& in) const { return in.address + in.length; }
    // The internal successors of an instruction and whether it can leave the routine.
    void successors(size_t i, std::vector<size_t>& next, bool& exits) const;
    // Fills live_out_ and labels_. Both are read by render_instruction, so analyse must run before
    // any block is emitted.
    void analyse();

    int depth_ = 0;  // nesting inside the instruction's block
    // Generated statements sit 8 spaces in, 4 for the function and 4 for the instruction's block,
    // plus 4 per nesting level. A depth of -1 gives the 4-space level used between blocks.
    void line(const std::string& text) {
        out_ << std::string(8 + 4 * depth_, ' ') << text << "\n";
    }
    void flush(uint32_t extra_cycles = 0, const std::string& dynamic = "");
    // Leaves the routine with the PC set; the dispatcher continues from there.
    void exit_to(uint32_t address);
    void transfer(uint32_t target);  // a taken branch, its cost already added
    void flag(uint8_t f, const std::string& value);
    void nz(int size, const std::string& value);

    // Operands: an address with its side effects, then reads and writes through it.
    std::string address_of(const operand& o, int size, const std::string& name);
    std::string read_value(const operand& o, int size, const std::string& address,
                           const std::string& name);
    void write_value(const operand& o, int size, const std::string& address,
                     const std::string& value);

    // The accesses of an instruction whose result nothing reads: only its reads remain.
    void render_reads_only(const operand& first, const operand& second, int size);
    void render_instruction(size_t i);
    void render_move();
    void render_arithmetic();
    void render_shift();
    void render_bit();
    void render_decimal();
    void render_multiply_divide();
    void render_movem();
    void render_control();
    void render_status();
};

// next receives the indices of internal successors, and exits is set when control can reach the
// dispatcher instead. A target missing from position_ is always an exit.
void routine_writer::successors(size_t i, std::vector<size_t>& next, bool& exits) const {
    const instruction& in = *r_.code[i];
    exits = false;
    auto add = [&](uint32_t address) {
        auto it = position_.find(address);
        if (it == position_.end())
            exits = true;
        else
            next.push_back(it->second);
    };
    switch (in.kind) {
    case op::bra:
        add(in.target);
        return;
    case op::bcc: case op::dbcc:
        add(in.target);
        add(next_address(in));
        // A backward branch can leave through the deadline check in transfer, so the flags must be
        // intact there too. A DBF at 0x1010 back to 0x1000 is both a successor and an exit.
        exits = exits || in.target <= in.address;  // the deadline exit of a loop
        return;
    case op::jmp:
        if (in.src.mode == ea_mode::absw || in.src.mode == ea_mode::absl ||
            in.src.mode == ea_mode::pcdisp) {
            add(in.target);
            exits = exits || in.target <= in.address;
        } else {
            // A computed jump's target is known only at run time, so it always leaves through the
            // dispatcher.
            exits = true;
        }
        return;
    case op::divu: case op::divs: case op::chk:
        // Division and CHK can raise an exception that leaves the routine with the flags packed
        // into the stacked status word, or they fall through.
        exits = true;
        add(next_address(in));
        return;
    default:
        if (ends_flow(in.kind)) {
            exits = true;
            return;
        }
        add(next_address(in));
    }
}

void routine_writer::analyse() {
    const size_t n = r_.code.size();
    // One flag byte per instruction: live_in holds what must be valid on entry, and live_out_ what
    // must be valid after the instruction.
    std::vector<uint8_t> use(n), def(n), live_in(n, 0);
    std::vector<std::vector<size_t>> next(n);
    std::vector<bool> exits(n);
    live_out_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        flag_effect(*r_.code[i], use[i], def[i]);
        bool e = false;
        successors(i, next[i], e);
        exits[i] = e;
    }
    // Iterates to a fixed point, because loops make an instruction's live_out depend on its own
    // successors. Walking from the last instruction backwards carries most of the information in
    // one sweep.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = n; k-- > 0;) {
            // An exit counts as reading every flag, since the dispatcher and whatever runs next
            // are outside this analysis.
            uint8_t out = exits[k] ? all_flags : 0;
            for (size_t s : next[k]) out |= live_in[s];
            // Backward liveness: live_in is use plus live_out without def. For TST.W D0 followed
            // by BEQ, BEQ uses Z, so TST's live_out holds Z, and TST stores only Z when nothing
            // else reads N, V or C.
            uint8_t in = use[k] | (out & ~def[k]);
            if (out != live_out_[k] || in != live_in[k]) {
                live_out_[k] = out;
                live_in[k] = in;
                changed = true;
            }
        }
    }
    // Labels: entry points, targets of native jumps, and fall-throughs that are not
    // the next block in address order.
    const bool single_entry = r_.entries.size() == 1 && r_.entries[0] == r_.code[0]->address;
    // A single entry at the first instruction is checked by an if in render and falls straight
    // into the first block, so it needs no label. Otherwise the switch jumps to a label for every
    // entry.
    if (!single_entry)
        for (uint32_t e : r_.entries) labels_.insert(e);
    for (size_t i = 0; i < n; ++i) {
        for (size_t s : next[i]) {
            const uint32_t target = r_.code[s]->address;
            // A successor needs a label unless it is both the next block in the list and this
            // instruction's fall-through address. A branch to the very next instruction still gets
            // one, because the branch emits a goto.
            if (s != i + 1 || target != next_address(*r_.code[i])) labels_.insert(target);
        }
    }
}

// With 12 pending cycles and dynamic "2 * count", this emits "cycle_count += 12 + 2 * count;".
// With no pending cycles, only the dynamic term is emitted. Nothing is emitted when both parts are
// zero, and the pending totals are reset either way.
void routine_writer::flush(uint32_t extra_cycles, const std::string& dynamic) {
    const uint32_t cycles = pending_cycles_ + extra_cycles;
    if (!dynamic.empty())
        line("cycle_count += " + (cycles ? std::to_string(cycles) + " + " : "") + dynamic + ";");
    else if (cycles)
        line("cycle_count += " + std::to_string(cycles) + ";");
    if (pending_count_) line("instruction_count += " + std::to_string(pending_count_) + ";");
    pending_cycles_ = 0;
    pending_count_ = 0;
}

void routine_writer::exit_to(uint32_t address) {
    // Handing control back means storing the 68000 address to continue at and returning; the
    // dispatcher finds the routine that accepts that entry.
    line("cpu.pc = " + hex(address, 6) + ";");
    line("return;");
}

void routine_writer::transfer(uint32_t target) {
    // A target outside the routine is reached through the dispatcher.
    if (!inside(target)) {
        exit_to(target);
        return;
    }
    // A target at or before the branch closes a loop. Checking the deadline there bounds how long
    // a routine runs without returning. The stored PC is a loop head that grouping registered as
    // an entry. Forward jumps need no check, since they cannot repeat without a backward one.
    if (target <= in_->address) {
        line("if (cycle_count >= cycle_deadline) {");
        line("    cpu.pc = " + hex(target, 6) + ";");
        line("    return;");
        line("}");
    }
    line("goto " + label(target) + ";");
}

void routine_writer::flag(uint8_t f, const std::string& value) {
    // Only flags in need_ are stored. need_ is the instruction's def limited to what is live after
    // it, so a dropped store never changes what later code reads.
    if (!(need_ & f)) return;
    // f must be a single flag bit; anything other than X, N, Z or V is written as C.
    const char* name = f == flag_x ? "x" : f == flag_n ? "n" : f == flag_z ? "z" : f == flag_v ? "v" : "c";
    line(std::string("cpu.") + name + " = " + value + ";");
}

void routine_writer::nz(int size, const std::string& value) {
    // N takes the top bit of the size, so the value must already be masked to that size. A byte
    // 0x80 >> 7 gives 1.
    flag(flag_n, value + " >> " + msb_shift(size));
    flag(flag_z, value + " == 0");
}

// Emits the statements the effective address needs into the current block and returns an
// expression for the address. That is a local called name for register-based modes, a constant for
// absolute and PC-relative ones, and an empty string for register and immediate operands.
std::string routine_writer::address_of(const operand& o, int size, const std::string& name) {
    const std::string an = "cpu.a[" + std::to_string(o.reg) + "]";
    auto index = [&]() {
        const std::string reg = std::string(o.index_reg < 8 ? "cpu.d[" : "cpu.a[") +
                                std::to_string(o.index_reg & 7) + "]";
        // An index register is used whole or as a sign-extended low word; a word index of 0xFFFF
        // adds 0xFFFFFFFF, that is, -1.
        return o.index_long ? reg : "uint32_t(int16_t(" + reg + "))";
    };
    auto offset = [](int32_t d) {
        if (d == 0) return std::string();
        // Displacements are written as + or - literals. Widening to int64_t before negating keeps
        // INT32_MIN representable.
        return d < 0 ? " - " + std::to_string(-int64_t(d)) : " + " + std::to_string(d);
    };
    // A byte push or pop on A7 moves it by 2, keeping the stack pointer even, so MOVE.B D0,-(A7)
    // lowers A7 by 2. Every other register moves by the access size.
    const int step = (size == 1 && o.reg == 7) ? 2 : size;
    switch (o.mode) {
    case ea_mode::ind:
        line("uint32_t " + name + " = " + an + ";");
        return name;
    case ea_mode::postinc:
        line("uint32_t " + name + " = " + an + ";");
        line(an + " += " + std::to_string(step) + ";");
        return name;
    case ea_mode::predec:
        // Predecrement lowers the register before taking the address, and postincrement raises it
        // after, so the local always holds the address actually used.
        line(an + " -= " + std::to_string(step) + ";");
        line("uint32_t " + name + " = " + an + ";");
        return name;
    case ea_mode::disp:
        line("uint32_t " + name + " = " + an + offset(o.disp) + ";");
        return name;
    case ea_mode::index:
        line("uint32_t " + name + " = " + an + offset(o.disp) + " + " + index() + ";");
        return name;
    case ea_mode::absw: case ea_mode::absl: case ea_mode::pcdisp:
        // These addresses were resolved at decode time into o.value, so no statement is emitted
        // and the constant is used directly.
        return hex(o.value, 6);
    case ea_mode::pcindex:
        line("uint32_t " + name + " = " + hex(o.value, 6) + " + " + index() + ";");
        return name;
    default:
        return "";
    }
}

std::string routine_writer::read_value(const operand& o, int size, const std::string& address,
                                       const std::string& name) {
    // Returns an expression for the operand's value masked to size. Registers and memory give a
    // new local; an immediate gives a literal with no statement.
    switch (o.mode) {
    case ea_mode::dreg:
        line("uint32_t " + name + " = cpu.d[" + std::to_string(o.reg) + "]" +
             (size == 4 ? "" : " & " + mask_of(size)) + ";");
        return name;
    case ea_mode::areg:
        line("uint32_t " + name + " = cpu.a[" + std::to_string(o.reg) + "]" +
             (size == 4 ? "" : " & " + mask_of(size)) + ";");
        return name;
    case ea_mode::imm:
        // Immediate literals are cut to the operand size; 0x1FF as a byte gives 0xFF.
        return hex(size == 1 ? o.value & 0xFF : size == 2 ? o.value & 0xFFFF : o.value);
    default:
        // Memory reads go through the unit's mem_read8, mem_read16 or mem_read32 with the
        // expression from address_of.
        line("uint32_t " + name + " = mem_read" + std::to_string(bits_of(size)) + "(" + address +
             ");");
        return name;
    }
}

void routine_writer::write_value(const operand& o, int size, const std::string& address,
                                 const std::string& value) {
    const std::string reg = std::to_string(o.reg);
    switch (o.mode) {
    case ea_mode::dreg:
        // A byte or word write to a data register keeps the bits above the size. A byte 0x12
        // written into 0xAABBCCDD leaves 0xAABBCC12. The value must already be masked to size.
        if (size == 4)
            line("cpu.d[" + reg + "] = " + value + ";");
        else
            line("cpu.d[" + reg + "] = (cpu.d[" + reg + "] & " +
                 (size == 1 ? "0xFFFFFF00" : "0xFFFF0000") + ") | " + value + ";");
        return;
    case ea_mode::areg:
        // An address register is always written whole, so callers pass an already extended value.
        line("cpu.a[" + reg + "] = " + value + ";");
        return;
    default:
        line("mem_write" + std::to_string(bits_of(size)) + "(" + address + ", " + value + ");");
    }
}

void routine_writer::render_reads_only(const operand& first, const operand& second, int size) {
    // The first operand's address local is named src_address and the second dst_address, so both
    // can live in one block. An empty operand() emits nothing, since address_of returns empty and
    // is_memory is false.
    int k = 0;
    for (const operand* o : {&first, &second}) {
        const std::string name = k++ ? "dst_address" : "src_address";
        const std::string address = address_of(*o, size, name);
        // The read's value is discarded. The access is kept for its bus effect, and address_of has
        // already applied any register update.
        if (is_memory(o->mode))
            line("mem_read" + std::to_string(bits_of(size)) + "(" + address + ");");
    }
}

void routine_writer::render_move() {
    const instruction& in = *in_;
    const int size = in.size;
    switch (in.kind) {
    case op::move: {
        // The source is fully addressed and read before the destination address is formed. A
        // source postincrement therefore happens before a destination predecrement on the same
        // register.
        const std::string src_address = address_of(in.src, size, "src_address");
        const std::string value = read_value(in.src, size, src_address, "value");
        const std::string dst_address = address_of(in.dst, size, "dst_address");
        if (size == 4 && in.dst.mode == ea_mode::predec) {
            // A long to -(An) goes low word first, as the interpreter writes it.
            line("mem_write16(" + dst_address + " + 2, " + value + " & 0xFFFF);");
            line("mem_write16(" + dst_address + ", " + value + " >> 16);");
        } else {
            write_value(in.dst, size, dst_address, value);
        }
        // value is already masked by read_value, so N and Z come straight from the moved value.
        nz(size, value);
        flag(flag_v, "0");
        flag(flag_c, "0");
        return;
    }
    case op::movea: {
        const std::string src_address = address_of(in.src, size, "src_address");
        const std::string value = read_value(in.src, size, src_address, "value");
        line("cpu.a[" + std::to_string(in.dst.reg) + "] = " +
             (size == 2 ? "uint32_t(int16_t(" + value + "))" : value) + ";");
        return;
    }
    case op::moveq: {
        // The 8-bit immediate is sign-extended at generation time and the flags become constants.
        // MOVEQ #-1 writes 0xFFFFFFFF with N=1 and Z=0.
        const uint32_t value = uint32_t(int32_t(int8_t(in.src.value)));
        line("cpu.d[" + std::to_string(in.dst.reg) + "] = " + hex(value) + ";");
        flag(flag_n, std::to_string(value >> 31));
        flag(flag_z, value == 0 ? "1" : "0");
        flag(flag_v, "0");
        flag(flag_c, "0");
        return;
    }
    case op::clr: {
        const std::string address = address_of(in.dst, size, "address");
        // For a data register, write_value keeps the bits above the size; the flags are fixed
        // constants.
        write_value(in.dst, size, address, "0");
        flag(flag_n, "0");
        flag(flag_z, "1");
        flag(flag_v, "0");
        flag(flag_c, "0");
        return;
    }
    case op::lea: {
        // LEA and PEA use only the computed address, with no memory access, at long size so that
        // no byte step applies.
        const std::string address = address_of(in.src, 4, "address");
        line("cpu.a[" + std::to_string(in.dst.reg) + "] = " + address + ";");
        return;
    }
    case op::pea: {
        const std::string address = address_of(in.src, 4, "address");
        line("push32(" + address + ");");
        return;
    }
    case op::link: {
        const std::string an = "cpu.a[" + std::to_string(in.src.reg) + "]";
        // LINK pushes An, points An at the new stack top, then adds the signed displacement to A7.
        // A displacement of -8 emits "cpu.a[7] -= 8;" and reserves 8 bytes.
        line("push32(" + an + ");");
        line(an + " = cpu.a[7];");
        const int32_t d = int32_t(in.dst.value);
        if (d) line("cpu.a[7] " + std::string(d < 0 ? "-= " : "+= ") +
                    std::to_string(d < 0 ? -int64_t(d) : d) + ";");
        return;
    }
    case op::unlk: {
        const std::string an = "cpu.a[" + std::to_string(in.dst.reg) + "]";
        // UNLK reverses LINK: A7 returns to the frame pointer, and then the saved An is popped.
        line("cpu.a[7] = " + an + ";");
        line(an + " = pop32();");
        return;
    }
    case op::exg: {
        auto reg = [](const operand& o) {
            return std::string(o.mode == ea_mode::dreg ? "cpu.d[" : "cpu.a[") +
                   std::to_string(o.reg) + "]";
        };
        // The temporary holds the source so that the two assignments swap; no flags change.
        line("uint32_t value = " + reg(in.src) + ";");
        line(reg(in.src) + " = " + reg(in.dst) + ";");
        line(reg(in.dst) + " = value;");
        return;
    }
    case op::swap: {
        const std::string dn = "cpu.d[" + std::to_string(in.dst.reg) + "]";
        // The register's halves trade places, so 0x12345678 becomes 0x56781234, and the flags come
        // from the 32-bit result.
        line("uint32_t result = " + dn + " >> 16 | " + dn + " << 16;");
        line(dn + " = result;");
        nz(4, "result");
        flag(flag_v, "0");
        flag(flag_c, "0");
        return;
    }
    case op::ext: {
        const std::string dn = "cpu.d[" + std::to_string(in.dst.reg) + "]";
        if (size == 2) {
            // Size 2 extends the low byte into the low word and keeps the upper word; size 4
            // extends the low word to the whole register. 0x000000F0 becomes 0x0000FFF0 at word
            // size, and 0x0000FFF0 becomes 0xFFFFFFF0 at long size.
            line("uint32_t result = uint32_t(int8_t(" + dn + ")) & 0xFFFF;");
            line(dn + " = (" + dn + " & 0xFFFF0000) | result;");
        } else {
            line("uint32_t result = uint32_t(int16_t(" + dn + "));");
            line(dn + " = result;");
        }
        nz(size, "result");
        flag(flag_v, "0");
        flag(flag_c, "0");
        return;
    }
    case op::scc: {
        const std::string address = address_of(in.dst, 1, "address");
        // Conditions 0 (always) and 1 (never) give constant bytes; the others test the flags at
        // run time.
        const std::string value = in.condition == 0 ? "0xFF"
                                  : in.condition == 1 ? "0"
                                  : "(" + condition_text(in.condition) + ") ? 0xFF : 0";
        // The two extra cycles depend on the outcome, so the value is computed first. Its add is
        // emitted together with the pending cycles, which already hold base_cost.
        if (in.dst.mode == ea_mode::dreg && in.condition > 1) {
            // A data register costs two more when the condition holds.
            line("uint32_t value = " + value + ";");
            flush(0, "(value ? 2 : 0)");
            write_value(in.dst, 1, address, "value");
        } else {
            write_value(in.dst, 1, address, value);
        }
        return;
    }
    default:
        return;
    }
}

void routine_writer::render_arithmetic() {
    const instruction& in = *in_;
    const int size = in.size;
    const std::string msb = msb_shift(size);
    const std::string mask = mask_of(size);
    switch (in.kind) {
    case op::adda: case op::suba: case op::cmpa: {
        // With none of its flags needed, CMPA keeps only its source access. X is never among
        // CMPA's flags.
        if (in.kind == op::cmpa && !(need_ & (flag_n | flag_z | flag_v | flag_c))) {
            render_reads_only(in.src, operand(), size);
            return;
        }
        const std::string src_address = address_of(in.src, size, "src_address");
        const std::string raw = read_value(in.src, size, src_address, "src");
        // A word source is sign-extended and the address register is changed or compared as a
        // long, so ADDA.W #-2 adds 0xFFFFFFFE.
        const std::string src = size == 2 ? "uint32_t(int16_t(" + raw + "))" : raw;
        const std::string an = "cpu.a[" + std::to_string(in.dst.reg) + "]";
        if (in.kind == op::adda) {
            line(an + " += " + src + ";");
        } else if (in.kind == op::suba) {
            line(an + " -= " + src + ";");
        } else {
            need_ &= ~flag_x;
            line("uint32_t value = " + src + ";");
            line("uint32_t dst = " + an + ";");
            // result is declared only when N, Z or V need it, and nz and the V flag emit code only
            // in that same case, so no generated line names an undeclared local.
            if (need_ & (flag_n | flag_z | flag_v)) line("uint32_t result = dst - value;");
            nz(4, "result");
            flag(flag_v, "((value ^ dst) & (dst ^ result)) >> 31");
            // C is the borrow of dst - value, found by an unsigned compare.
            flag(flag_c, "value > dst");
        }
        return;
    }
    case op::not_: case op::neg: case op::negx: case op::tst: {
        // With N and Z dead, TST keeps only its read, and V and C are constants.
        if (in.kind == op::tst && !(need_ & (flag_n | flag_z))) {
            render_reads_only(operand(), in.dst, size);
            flag(flag_v, "0");
            flag(flag_c, "0");
            return;
        }
        const std::string address = address_of(in.dst, size, "address");
        const std::string dst = read_value(in.dst, size, address, "dst");
        if (in.kind == op::tst) {
            nz(size, dst);
            flag(flag_v, "0");
            flag(flag_c, "0");
            return;
        }
        if (in.kind == op::not_) {
            line("uint32_t result = ~" + dst + " & " + mask + ";");
        } else if (in.kind == op::neg) {
            line("uint32_t result = (0 - " + dst + ") & " + mask + ";");
        } else {
            // NEGX also subtracts X, so a byte 0 with X=1 gives 0xFF.
            line("uint32_t result = (0 - " + dst + " - cpu.x) & " + mask + ";");
        }
        write_value(in.dst, size, address, "result");
        if (in.kind == op::not_) {
            nz(size, "result");
            flag(flag_v, "0");
            flag(flag_c, "0");
            return;
        }
        // NEG borrows whenever its operand is non-zero, and NEGX also borrows when X was set. The
        // carry local is declared only when C or X will be stored from it.
        const std::string carry = in.kind == op::neg ? dst + " != 0" : "(" + dst + " != 0 || cpu.x)";
        if (need_ & (flag_x | flag_c)) line("uint8_t carry = " + carry + ";");
        // Overflow happens only for the most negative value, where operand and result both carry
        // the sign bit. NEG.B of 0x80 gives 0x80 with V=1.
        flag(flag_v, "(" + dst + " & result) >> " + msb);
        flag(flag_n, "result >> " + msb);
        if (in.kind == op::neg)
            flag(flag_z, "result == 0");
        else if (need_ & flag_z)
            line("if (result != 0) cpu.z = 0;");
        flag(flag_c, "carry");
        flag(flag_x, "carry");
        return;
    }
    default:
        break;
    }

    // A compare whose flags are all dead keeps both of its accesses and nothing else.
    if (in.kind == op::cmp && !(need_ & (flag_n | flag_z | flag_v | flag_c))) {
        render_reads_only(in.src, in.dst, size);
        return;
    }
    // Two-operand forms: the source first, then the destination, read, computed, written.
    const std::string src_address = address_of(in.src, size, "src_address");
    const std::string src = read_value(in.src, size, src_address, "src");
    const std::string dst_address = address_of(in.dst, size, "dst_address");
    const std::string dst = read_value(in.dst, size, dst_address, "dst");
    switch (in.kind) {
    case op::and_: case op::or_: case op::eor: {
        const char* symbol = in.kind == op::and_ ? " & " : in.kind == op::or_ ? " | " : " ^ ";
        line("uint32_t result = " + dst + symbol + src + ";");
        write_value(in.dst, size, dst_address, "result");
        nz(size, "result");
        flag(flag_v, "0");
        flag(flag_c, "0");
        return;
    }
    case op::add: case op::addx: {
        const bool extended = in.kind == op::addx;
        const std::string extra = extended ? " + cpu.x" : "";
        if (size == 4) {
            // A long sum is widened to 64 bits so that bit 32 holds the carry; smaller sizes carry
            // into bit 8 or 16 of the 32-bit sum. Byte 0xFF + 0x01 gives sum 0x100, result 0 and
            // carry 1.
            line("uint64_t sum = uint64_t(" + dst + ") + " + src + extra + ";");
            line("uint32_t result = uint32_t(sum);");
        } else {
            line("uint32_t sum = " + dst + " + " + src + extra + ";");
            line("uint32_t result = sum & " + mask + ";");
        }
        write_value(in.dst, size, dst_address, "result");
        if (need_ & (flag_x | flag_c))
            line("uint8_t carry = sum >> " + std::to_string(bits_of(size)) + " & 1;");
        // V is set when the result's sign differs from both operands. For byte 0x7F + 0x01, (0x01
        // ^ 0x80) & (0x7F ^ 0x80) is 0x81, whose bit 7 is 1.
        flag(flag_v, "((" + src + " ^ result) & (" + dst + " ^ result)) >> " + msb + " & 1");
        flag(flag_n, "result >> " + msb);
        if (!extended)
            flag(flag_z, "result == 0");
        else if (need_ & flag_z)
            line("if (result != 0) cpu.z = 0;");
        flag(flag_c, "carry");
        flag(flag_x, "carry");
        return;
    }
    case op::sub: case op::subx: case op::cmp: {
        const bool extended = in.kind == op::subx;
        const std::string extra = extended ? " - cpu.x" : "";
        // A compare never changes X; clearing it here keeps the shared subtract path from storing
        // X.
        if (in.kind == op::cmp) need_ &= ~flag_x;
        // A compare whose flags nobody reads keeps only its reads.
        const bool need_result = in.kind != op::cmp || (need_ & (flag_n | flag_z | flag_v));
        // The difference is also needed when only C or X is. A CMP followed only by BCS computes
        // the difference for the borrow but no result.
        const bool need_difference = need_result || (need_ & (flag_x | flag_c));
        if (size == 4) {
            if (need_difference) line("uint64_t difference = uint64_t(" + dst + ") - " + src + extra + ";");
            if (need_result) line("uint32_t result = uint32_t(difference);");
        } else {
            if (need_difference) line("uint32_t difference = " + dst + " - " + src + extra + ";");
            if (need_result) line("uint32_t result = difference & " + mask + ";");
        }
        if (in.kind != op::cmp) write_value(in.dst, size, dst_address, "result");
        if (need_ & (flag_x | flag_c))
            line("uint8_t borrow = difference >> " + std::to_string(bits_of(size)) + " & 1;");
        // V is set when the operands' signs differ and the result's sign differs from dst. Byte
        // 0x80 - 0x01 gives 0x7F with V=1.
        flag(flag_v, "((" + src + " ^ " + dst + ") & (" + dst + " ^ result)) >> " + msb + " & 1");
        flag(flag_n, "result >> " + msb);
        if (!extended)
            flag(flag_z, "result == 0");
        else if (need_ & flag_z)
            line("if (result != 0) cpu.z = 0;");
        flag(flag_c, "borrow");
        flag(flag_x, "borrow");
        return;
    }
    default:
        return;
    }
}

void routine_writer::render_shift() {
    const instruction& in = *in_;
    const int size = in.size;
    const int s = bits_of(size);
    const std::string mask = mask_of(size);
    // The memory form shifts a word in memory by one; the register forms shift the destination
    // register.
    const std::string address = address_of(in.dst, size, "address");
    const std::string value = read_value(in.dst, size, address, "value");
    // The count: a constant 1-8, a register's low six bits, or 1 for the memory form.
    const bool constant = in.src.mode != ea_mode::dreg;
    const uint32_t n = constant ? (in.src.mode == ea_mode::imm ? in.src.value : 1) : 0;
    if (!constant) {
        line("uint32_t count = cpu.d[" + std::to_string(in.src.reg) + "] & 63;");
        // A register count costs two cycles per bit at run time, and the base cost goes in with it
        // here. That is why render_instruction adds nothing for this case. A count of 5 adds
        // base_cost + 10.
        flush(in.base_cost, "2 * count");
    }
    const std::string count = constant ? std::to_string(n) : "count";
    const std::string ss = std::to_string(s);
    const std::string top = std::to_string(s - 1);
    bool x_follows_c = true;  // X takes the carry whenever the count is not 0
    bool has_v = false;
    const bool need_carry = (need_ & (flag_x | flag_c)) != 0;
    const bool need_overflow = (need_ & flag_v) != 0;
    switch (in.kind) {
    case op::asl: case op::lsl:
        if (constant) {
            // LSL.B #3 of 0x81 gives 0x408 & 0xFF = 0x08. The carry is bit 8 - 3 = 5 of the
            // operand, the last bit shifted out, here 0.
            line(size == 4 ? "uint32_t result = value << " + count + ";" : "uint32_t result = (value << " + count + ") & " + mask + ";");
            if (need_carry) line("uint8_t carry = value >> " + std::to_string(s - int(n)) + " & 1;");
            // When V is dead, has_v still names the overflow local in the final flag call, but
            // flag() emits nothing then, so the local is never needed.
            if (in.kind == op::asl && !need_overflow) {
                has_v = true;
            } else if (in.kind == op::asl && n >= uint32_t(s)) {
                line("uint8_t overflow = value != 0;");
                has_v = true;
            } else if (in.kind == op::asl) {
                // V: the top n + 1 bits of the operand are not all equal.
                const uint64_t top_bits = ((uint64_t(1) << (n + 1)) - 1) << (s - 1 - n);
                line("uint32_t top_bits = value & " + hex(uint32_t(top_bits)) + ";");
                line("uint8_t overflow = top_bits != 0 && top_bits != " + hex(uint32_t(top_bits)) + ";");
                has_v = true;
            }
        } else {
            // A count at or above the width clears the result. The 64-bit shift covers counts up
            // to 63 without an undefined shift.
            line("uint32_t result = count >= " + ss + " ? 0 : uint32_t(uint64_t(value) << count) & " + mask + ";");
            // A count of 0 clears the carry, and a count equal to the width gives the operand's
            // bit 0. Beyond the width no bit remains, so the carry is 0.
            if (need_carry) line("uint8_t carry = count == 0 || count > " + ss + " ? 0 : value >> (" + ss + " - count) & 1;");
            if (in.kind == op::asl && !need_overflow) {
                has_v = true;
            } else if (in.kind == op::asl) {
                line("uint8_t overflow;");
                line("if (count >= " + ss + ") {");
                line("    overflow = value != 0;");
                line("} else {");
                line("    uint64_t top_mask = ((uint64_t(1) << (count + 1)) - 1) << (" + top + " - count);");
                line("    uint64_t top_bits = value & top_mask;");
                line("    overflow = top_bits != 0 && top_bits != top_mask;");
                line("}");
                has_v = true;
            }
        }
        break;
    case op::asr: {
        const std::string sign = size == 1 ? "int8_t" : size == 2 ? "int16_t" : "int32_t";
        if (constant) {
            // ASR shifts through a signed cast of the operand's size, so the sign bit is copied
            // in. ASR.B #2 of 0x80 gives 0xE0.
            line("uint32_t result = uint32_t(" + sign + "(value) >> " + count + ")" + (size == 4 ? "" : " & " + mask) + ";");
            if (need_carry) line("uint8_t carry = value >> " + std::to_string(n - 1) + " & 1;");
        } else {
            // Counts at or past the width shift by width - 1, leaving only sign bits, and the
            // carry is then the sign bit.
            line("uint32_t result = uint32_t(" + sign + "(value) >> (count >= " + ss + " ? " + top + " : count))" + (size == 4 ? "" : " & " + mask) + ";");
            if (need_carry) line("uint8_t carry = count == 0 ? 0 : count >= " + ss + " ? value >> " + top + " : value >> (count - 1) & 1;");
        }
        break;
    }
    case op::lsr:
        if (constant) {
            // value is masked to size, so a plain shift fills with zeros.
            line("uint32_t result = value >> " + count + ";");
            if (need_carry) line("uint8_t carry = value >> " + std::to_string(n - 1) + " & 1;");
        } else {
            line("uint32_t result = count >= " + ss + " ? 0 : value >> count;");
            if (need_carry) line("uint8_t carry = count == 0 || count > " + ss + " ? 0 : value >> (count - 1) & 1;");
        }
        break;
    case op::rol: case op::ror: {
        // Rotates never touch X.
        x_follows_c = false;
        const bool left = in.kind == op::rol;
        // C is the bit that ended at the far end: bit 0 after a left rotate, the top bit after a
        // right one.
        const std::string carry = left ? "result & 1" : "result >> " + top;
        if (constant) {
            // The rotation is taken modulo the width. A count equal to the width leaves the value
            // unchanged but still sets C from the result.
            const uint32_t r = n % s;
            if (r == 0)
                line("uint32_t result = value;");
            else if (left)
                line("uint32_t result = (value << " + std::to_string(r) + " | value >> " + std::to_string(s - r) + ") & " + mask + ";");
            else
                line("uint32_t result = (value >> " + std::to_string(r) + " | value << " + std::to_string(s - r) + ") & " + mask + ";");
            if (need_carry) line("uint8_t carry = " + carry + ";");
        } else {
            line("uint32_t turn = count % " + ss + ";");
            if (left)
                line("uint32_t result = turn == 0 ? value : uint32_t((uint64_t(value) << turn | value >> (" + ss + " - turn)) & " + mask + ");");
            else
                line("uint32_t result = turn == 0 ? value : uint32_t((value >> turn | uint64_t(value) << (" + ss + " - turn)) & " + mask + ");");
            // With a register count of 0 the value is unchanged and C is cleared.
            if (need_carry) line("uint8_t carry = count == 0 ? 0 : " + carry + ";");
        }
        break;
    }
    case op::roxl: case op::roxr: {
        // The operand with X above its msb, rotated as one (s + 1)-bit value.
        const bool left = in.kind == op::roxl;
        char wide_mask_text[24];
        std::snprintf(wide_mask_text, sizeof wide_mask_text, "0x%llXull",
                      (unsigned long long)((uint64_t(1) << (s + 1)) - 1));
        const std::string wide_mask = wide_mask_text;
        const std::string s1 = std::to_string(s + 1);
        // For ROXL.B #1 with X=1 and 0x80, wide is 0x180, and rotating left within 9 bits gives
        // 0x101. The result is 0x01, and the new carry, bit 8, is 1.
        line("uint64_t wide = uint64_t(cpu.x) << " + ss + " | value;");
        const std::string turn = constant ? std::to_string(n % (s + 1)) : "turn";
        // The turn is taken modulo s + 1. ROXL.B by 9 turns 0, which leaves the value and X
        // unchanged, with C taking X.
        if (!constant) line("uint32_t turn = count % " + s1 + ";");
        const std::string rotated = left
            ? "(wide << " + turn + " | wide >> (" + s1 + " - " + turn + ")) & " + wide_mask
            : "(wide >> " + turn + " | wide << (" + s1 + " - " + turn + ")) & " + wide_mask;
        if (constant)
            line("uint64_t rotated = " + rotated + ";");
        else
            line("uint64_t rotated = turn == 0 ? wide : " + rotated + ";");
        line("uint32_t result = uint32_t(rotated) & " + mask + ";");
        if (need_carry) line("uint8_t carry = rotated >> " + ss + " & 1;");
        break;
    }
    default:
        return;
    }
    write_value(in.dst, size, address, "result");
    // X copies C for every shift except ROL and ROR. With a register count of 0 the plain shifts
    // keep the old X, which is why flag_effect lists X as read there. ROXL and ROXR always store
    // X, since their carry equals the old X when the turn is 0.
    if (x_follows_c && (need_ & flag_x)) {
        if (constant || in.kind == op::roxl || in.kind == op::roxr)
            line("cpu.x = carry;");
        else
            line("if (count != 0) cpu.x = carry;");
    }
    flag(flag_c, "carry");
    // Only ASL computes V; the other shifts and rotates clear it.
    flag(flag_v, has_v ? "overflow" : "0");
    nz(size, "result");
}

void routine_writer::render_bit() {
    const instruction& in = *in_;
    // A bit operation works on all 32 bits of a data register but on one byte of memory, and the
    // bit number is cut to match. Bit 9 stays bit 9 on D0 but becomes bit 1 on memory.
    const bool memory = in.dst.mode != ea_mode::dreg;
    const uint32_t limit = memory ? 7 : 31;
    std::string bit;
    if (in.src.mode == ea_mode::imm)
        bit = std::to_string(in.src.value & limit);
    else
        bit = "(cpu.d[" + std::to_string(in.src.reg) + "] & " + std::to_string(limit) + ")";
    const int size = memory ? 1 : 4;
    // A BTST whose Z is dead keeps only its read.
    if (in.kind == op::btst && !(need_ & flag_z)) {
        render_reads_only(operand(), in.dst, size);
        return;
    }
    const std::string address = address_of(in.dst, size, "address");
    const std::string value = read_value(in.dst, size, address, "value");
    line("uint32_t bit = 1u << " + bit + ";");
    // Z reflects the bit before it is changed.
    flag(flag_z, "(" + value + " & bit) == 0");
    std::string result;
    if (in.kind == op::bchg) result = value + " ^ bit";
    if (in.kind == op::bclr) result = value + " & ~bit";
    if (in.kind == op::bset) result = value + " | bit";
    // The memory result is masked to a byte, as write_value expects; the register form writes all
    // 32 bits.
    if (!result.empty()) write_value(in.dst, size, address, memory ? "(" + result + ") & 0xFF" : result);
}

void routine_writer::render_decimal() {
    const instruction& in = *in_;
    const std::string src_address = address_of(in.src, 1, "src_address");
    const std::string src = read_value(in.src, 1, src_address, "src");
    const std::string dst_address = address_of(in.dst, 1, "dst_address");
    const std::string dst = read_value(in.dst, 1, dst_address, "dst");
    // The low digits are added with X and corrected by 6 when past 9, then the high digits are
    // added. A total over 0x99 gives a carry and drops 0xA0. For 0x19 + 0x28 with X=0, low is 17,
    // corrected to 23, and sum = 0x30 + 23 = 0x47 with no carry.
    if (in.kind == op::abcd) {
        line("uint32_t low = (" + src + " & 0x0F) + (" + dst + " & 0x0F) + cpu.x;");
        // raw keeps the uncorrected low sum for the V expression. It is declared only when V is
        // stored, the same condition under which flag() emits that expression.
        if (need_ & flag_v) line("uint32_t raw = low;");
        line("if (low > 9) low += 6;");
        line("uint32_t sum = (" + src + " & 0xF0) + (" + dst + " & 0xF0) + low;");
        line("uint8_t carry = sum > 0x99;");
        line("if (carry) sum -= 0xA0;");
        line("uint32_t result = sum & 0xFF;");
    } else {
        // Subtraction mirrors addition. A low digit that went negative wraps to a large unsigned
        // value, which counts as over 9 and is corrected by 6. A difference over 0x99 means a
        // borrow and adds 0xA0 back.
        line("uint32_t low = (" + dst + " & 0x0F) - (" + src + " & 0x0F) - cpu.x;");
        if (need_ & flag_v) line("uint32_t raw = low;");
        line("if (low > 9) low -= 6;");
        line("uint32_t difference = (" + dst + " & 0xF0) - (" + src + " & 0xF0) + low;");
        line("uint8_t carry = difference > 0x99;");
        line("if (carry) difference += 0xA0;");
        line("uint32_t result = difference & 0xFF;");
    }
    write_value(in.dst, 1, dst_address, "result");
    flag(flag_x, "carry");
    flag(flag_c, "carry");
    // As in the other extended operations, Z is only cleared here.
    if (need_ & flag_z) line("if (result != 0) cpu.z = 0;");
    flag(flag_n, "result >> 7");
    flag(flag_v, "(~raw & result) >> 7 & 1");
}

void routine_writer::render_multiply_divide() {
    const instruction& in = *in_;
    const std::string src_address = address_of(in.src, 2, "src_address");
    const std::string src = read_value(in.src, 2, src_address, "src");
    const std::string dn = "cpu.d[" + std::to_string(in.dst.reg) + "]";
    switch (in.kind) {
    case op::mulu: case op::muls:
        // MULU multiplies the low words unsigned, with src already masked to 16 bits. MULS
        // sign-extends both words, and the 32-bit product replaces the whole register.
        if (in.kind == op::mulu)
            line("uint32_t result = (" + dn + " & 0xFFFF) * " + src + ";");
        else
            line("uint32_t result = uint32_t(int32_t(int16_t(" + dn + ")) * int16_t(" + src + "));");
        line(dn + " = result;");
        nz(4, "result");
        flag(flag_v, "0");
        flag(flag_c, "0");
        return;
    case op::divu: case op::divs: {
        line("uint32_t divisor = " + src + ";");
        line("if (divisor == 0) {");
        // A zero divisor raises vector 5 with the next instruction as the return address and
        // leaves the routine. Division is not quiet, so its adds were already written out.
        line("    take_exception(5, " + hex(next_address(in), 6) + ");");
        line("    return;");
        line("}");
        const uint8_t saved = need_;
        need_ = flag_n | flag_z | flag_v | flag_c;  // the paths below set these together
        if (in.kind == op::divu) {
            line("uint32_t quotient = " + dn + " / divisor;");
            line("uint32_t remainder = " + dn + " % divisor;");
            // An unsigned quotient over 16 bits sets V and leaves Dn unchanged, as for 0x00010000
            // / 1. Otherwise Dn gets the remainder in its high word and the quotient in its low
            // word.
            line("if (quotient > 0xFFFF) {");
            line("    cpu.v = 1;");
            line("} else {");
            line("    " + dn + " = remainder << 16 | quotient;");
        } else {
            // 0x80000000 / -1 gives 0 with Z set, as the interpreter has it.
            line("int32_t dividend = int32_t(" + dn + ");");
            line("int32_t signed_divisor = int16_t(divisor);");
            line("int32_t quotient = 0;");
            line("int32_t remainder = 0;");
            // The guard skips the one signed division that cannot be computed in C++, and for it
            // quotient and remainder stay 0.
            line("if (dividend != INT32_MIN || signed_divisor != -1) {");
            line("    quotient = dividend / signed_divisor;");
            line("    remainder = dividend % signed_divisor;");
            line("}");
            // A signed quotient outside the word range sets V and leaves Dn unchanged.
            line("if (quotient < -32768 || quotient > 32767) {");
            line("    cpu.v = 1;");
            line("} else {");
            line("    " + dn + " = uint32_t(remainder) << 16 | (uint32_t(quotient) & 0xFFFF);");
        }
        // These lines close the no-overflow branch opened above, so N, Z, V and C are written only
        // when Dn is.
        line("    cpu.n = quotient >> 15 & 1;");
        line("    cpu.z = quotient == 0;");
        line("    cpu.v = 0;");
        line("    cpu.c = 0;");
        line("}");
        need_ = saved;
        return;
    }
    default:
        return;
    }
}

void routine_writer::render_movem() {
    const instruction& in = *in_;
    const int size = in.size;
    auto reg = [](int i) {
        return std::string(i < 8 ? "cpu.d[" : "cpu.a[") + std::to_string(i & 7) + "]";
    };
    if (in.register_mask == 0) return;  // moves nothing and leaves the register alone
    if (in.kind == op::movem_to_mem) {
        // Predecrement stores from A7 down to D0, with the highest register at the highest
        // address, lowering the address before each register. The address register is updated
        // once, at the end.
        if (in.dst.mode == ea_mode::predec) {
            const std::string an = "cpu.a[" + std::to_string(in.dst.reg) + "]";
            line("uint32_t address = " + an + ";");
            for (int i = 15; i >= 0; --i) {
                if (!(in.register_mask >> i & 1)) continue;
                if (size == 4) {
                    line("address -= 4;");
                    // Each long goes low word first, in the same order as a MOVE.L to -(An).
                    line("mem_write16(address + 2, " + reg(i) + " & 0xFFFF);");
                    line("mem_write16(address, " + reg(i) + " >> 16);");
                } else {
                    line("address -= 2;");
                    line("mem_write16(address, " + reg(i) + " & 0xFFFF);");
                }
            }
            line(an + " = address;");
            return;
        }
        // Other modes store upward from the effective address, D0 first, advancing by the size
        // between registers.
        const std::string start = address_of(in.dst, size, "start");
        line("uint32_t address = " + start + ";");
        bool first = true;
        for (int i = 0; i < 16; ++i) {
            if (!(in.register_mask >> i & 1)) continue;
            if (!first) line("address += " + std::to_string(size) + ";");
            first = false;
            line("mem_write" + std::to_string(bits_of(size)) + "(address, " + reg(i) +
                 (size == 2 ? " & 0xFFFF" : "") + ");");
        }
        return;
    }
    // With postincrement the register itself is the start, because address_of would emit its own
    // single increment. The loop advances the local instead and writes the final address back.
    const std::string start = in.src.mode == ea_mode::postinc
                                  ? "cpu.a[" + std::to_string(in.src.reg) + "]"
                                  : address_of(in.src, size, "start");
    line("uint32_t address = " + start + ";");
    for (int i = 0; i < 16; ++i) {
        if (!(in.register_mask >> i & 1)) continue;
        if (size == 4)
            line(reg(i) + " = mem_read32(address);");
        else
            line(reg(i) + " = uint32_t(int16_t(mem_read16(address)));");
        line("address += " + std::to_string(size) + ";");
    }
    if (in.src.mode == ea_mode::postinc) line("cpu.a[" + std::to_string(in.src.reg) + "] = address;");
}

void routine_writer::render_status() {
    const instruction& in = *in_;
    switch (in.kind) {
    case op::move_from_sr: {
        const std::string address = address_of(in.dst, 2, "address");
        // get_sr() packs the status word from the cpu fields, so every flag must have been stored;
        // flag_effect marks all flags as read here.
        write_value(in.dst, 2, address, "get_sr()");
        return;
    }
    case op::move_to_ccr: {
        const std::string src_address = address_of(in.src, 2, "src_address");
        const std::string value = read_value(in.src, 2, src_address, "value");
        need_ = all_flags;
        // The condition byte is unpacked into the five flag fields after the switch: X from bit 4,
        // N 3, Z 2, V 1, C 0.
        line("uint32_t ccr = " + value + ";");
        break;
    }
    case op::andi_ccr: case op::ori_ccr: case op::eori_ccr: {
        const char* symbol = in.kind == op::andi_ccr ? " & " : in.kind == op::ori_ccr ? " | " : " ^ ";
        // The CCR forms combine the current condition byte with the immediate and keep five bits,
        // so ORI #1 to CCR sets C and keeps the other flags.
        line("uint32_t ccr = (get_sr()" + std::string(symbol) + hex(in.src.value & 0xFF) + ") & 0x1F;");
        need_ = all_flags;
        break;
    }
    case op::move_to_sr: case op::andi_sr: case op::ori_sr: case op::eori_sr: {
        std::string value;
        if (in.kind == op::move_to_sr) {
            const std::string src_address = address_of(in.src, 2, "src_address");
            value = read_value(in.src, 2, src_address, "value");
        } else {
            const char* symbol = in.kind == op::andi_sr ? " & " : in.kind == op::ori_sr ? " | " : " ^ ";
            value = "(get_sr()" + std::string(symbol) + hex(in.src.value & 0xFFFF) + ")";
        }
        // set_sr takes the whole word, and the routine then returns at the next instruction, which
        // discovery registers as an entry.
        line("set_sr(uint16_t(" + value + "));");
        exit_to(next_address(in));
        return;
    }
    case op::move_to_usp: {
        const std::string an = "cpu.a[" + std::to_string(in.src.reg) + "]";
        // In supervisor mode the user stack pointer is kept in other_sp; otherwise A7 is the user
        // stack pointer and is written directly.
        line("if (cpu.s)");
        line("    cpu.other_sp = " + an + ";");
        line("else");
        line("    cpu.a[7] = " + an + ";");
        return;
    }
    default:
        return;
    }
    line("cpu.x = ccr >> 4 & 1;");
    line("cpu.n = ccr >> 3 & 1;");
    line("cpu.z = ccr >> 2 & 1;");
    line("cpu.v = ccr >> 1 & 1;");
    line("cpu.c = ccr & 1;");
}

void routine_writer::render_control() {
    const instruction& in = *in_;
    const uint32_t next = next_address(in);
    switch (in.kind) {
    case op::bra:
        // A BRA writes its cost and everything pending before jumping, since the target block will
        // not see these adds.
        flush(in.base_cost);
        transfer(in.target);
        return;
    case op::bcc: {
        // Taken 10; not taken 8 for the short form, 12 for the word form.
        const uint32_t not_taken = in.length == 2 ? in.base_cost - 2 : in.base_cost + 2;
        // The taken path flushes the pending adds inside the if. Saving them first lets the
        // fall-through path keep its own copy and merge it with the instructions that follow.
        const uint32_t cycles = pending_cycles_, count = pending_count_;
        line("if (" + condition_text(in.condition) + ") {");
        ++depth_;
        flush(in.base_cost);
        transfer(in.target);
        --depth_;
        line("}");
        // Not taken: the cost joins the adds of the instructions that follow.
        pending_cycles_ = cycles + not_taken;
        pending_count_ = count;
        return;
    }
    case op::dbcc: {
        // Looping 10; an expired counter and a true condition both 14.
        if (in.condition == 0) {
            // DBT never decrements or branches; it only costs base_cost + 2.
            pending_cycles_ += in.base_cost + 2;
            return;
        }
        const uint32_t cycles = pending_cycles_, count = pending_count_;
        const std::string dn = "cpu.d[" + std::to_string(in.src.reg) + "]";
        // DBF (condition 1) always decrements; other conditions decrement only while the condition
        // is false.
        if (in.condition != 1) {
            line("if (!(" + condition_text(in.condition) + ")) {");
            ++depth_;
        }
        // Only the low word is the counter, and wrapping from 0 to 0xFFFF ends the loop. D0 =
        // 0x00050000 becomes 0x0005FFFF and falls through.
        line("uint32_t counter = (" + dn + " - 1) & 0xFFFF;");
        line(dn + " = (" + dn + " & 0xFFFF0000) | counter;");
        line("if (counter != 0xFFFF) {");
        ++depth_;
        flush(in.base_cost - 2);
        transfer(in.target);
        --depth_;
        line("}");
        if (in.condition != 1) {
            --depth_;
            line("}");
        }
        // An expired counter and a true condition both continue in order, at base_cost + 2.
        pending_cycles_ = cycles + in.base_cost + 2;
        pending_count_ = count;
        return;
    }
    case op::bsr:
        flush(in.base_cost);
        // Calls always leave through the dispatcher: the return address is pushed and the target
        // becomes the next entry, which discovery made an entry point.
        line("push32(" + hex(next, 6) + ");");
        exit_to(in.target);
        return;
    case op::jsr: {
        flush(in.base_cost);
        // The target address is formed before the push, so an address that depends on A7 sees its
        // value from before the return address is stored.
        const std::string target = address_of(in.src, 4, "target");
        line("push32(" + hex(next, 6) + ");");
        line("cpu.pc = " + target + ";");
        line("return;");
        return;
    }
    case op::jmp: {
        flush(in.base_cost);
        if (in.src.mode == ea_mode::absw || in.src.mode == ea_mode::absl ||
            in.src.mode == ea_mode::pcdisp) {
            transfer(in.target);
            return;
        }
        const std::string target = address_of(in.src, 4, "target");
        line("cpu.pc = " + target + ";");
        line("return;");
        return;
    }
    case op::rts:
        flush(in.base_cost);
        line("cpu.pc = pop32();");
        line("return;");
        return;
    case op::rte: case op::rtr:
        // The status word first, then the PC, high word first; A7 is up to date
        // before set_sr, which may swap the stack pointers.
        flush(in.base_cost);
        line("uint32_t status = mem_read16(cpu.a[7]);");
        line("cpu.a[7] += 2;");
        line("uint32_t target = mem_read32(cpu.a[7]);");
        line("cpu.a[7] += 4;");
        line("cpu.pc = target;");
        if (in.kind == op::rte) {
            line("set_sr(uint16_t(status));");
        } else {
            line("cpu.x = status >> 4 & 1;");
            line("cpu.n = status >> 3 & 1;");
            line("cpu.z = status >> 2 & 1;");
            line("cpu.v = status >> 1 & 1;");
            line("cpu.c = status & 1;");
        }
        line("return;");
        return;
    case op::trap:
        flush(in.base_cost);
        // The vector is 32 plus the opcode's low four bits, so TRAP #3 gives 35, with the next
        // instruction as the return address.
        line("take_exception(" + std::to_string(32 + (in.opcode & 15)) + ", " + hex(next, 6) + ");");
        line("return;");
        return;
    case op::illegal:
        // ILLEGAL adds no cost of its own, only what is pending, and reports its own address.
        flush(0);
        line("take_exception(4, " + hex(in.address, 6) + ");");
        line("return;");
        return;
    case op::line_a: case op::line_f:
        // Line A and line F give vectors 10 and 11 and report the instruction's own address.
        flush(in.base_cost);
        line("take_exception(" + std::string(in.kind == op::line_a ? "10" : "11") + ", " +
             hex(in.address, 6) + ");");
        line("return;");
        return;
    default:
        return;
    }
}

// The constant part of an instruction's cost: its base count with the count of an
// immediate shift and the registers of a MOVEM folded in.
uint32_t constant_cost(const instruction& in) {
    // With a base_cost of 6, ASL.W #3 costs 6 + 2 * 3 = 12.
    if (is_shift(in.kind) && in.src.mode == ea_mode::imm) return in.base_cost + 2 * in.src.value;
    if (in.kind == op::movem_to_mem || in.kind == op::movem_to_reg) {
        uint32_t registers = 0;
        // Counts the set bits of the mask, so three long registers add 24 cycles.
        for (int i = 0; i < 16; ++i) registers += in.register_mask >> i & 1;
        return in.base_cost + registers * (in.size == 4 ? 8 : 4);
    }
    return in.base_cost;
}

// The kinds that render_control handles; each of them writes its own adds there.
bool is_control(op kind) {
    switch (kind) {
    case op::bra: case op::bsr: case op::bcc: case op::dbcc: case op::jmp: case op::jsr:
    case op::rts: case op::rte: case op::rtr: case op::trap: case op::illegal:
    case op::line_a: case op::line_f:
        return true;
    default:
        return false;
    }
}

// An instruction that reaches neither the bus nor the runtime: its cost can wait
// and be merged with the adds of its neighbours.
bool is_quiet(const instruction& in) {
    // A quiet instruction's cost can stay pending, since nothing it emits reads the clocks.
    switch (in.kind) {
    case op::lea: case op::nop: case op::moveq: case op::exg: case op::swap: case op::ext:
    case op::move_to_usp:
        return true;
    case op::pea: case op::link: case op::unlk: case op::movem_to_mem: case op::movem_to_reg:
    case op::divu: case op::divs: case op::chk: case op::move_to_sr: case op::andi_sr:
    case op::ori_sr: case op::eori_sr:
        return false;
    default:
        if (is_control(in.kind)) return false;
        // Any other kind is quiet when neither operand uses a memory mode, as in register
        // arithmetic.
        return !is_memory(in.src.mode) && !is_memory(in.dst.mode);
    }
}

void routine_writer::render_instruction(size_t i) {
    const instruction& in = *r_.code[i];
    in_ = &in;
    uint8_t use = 0, def = 0;
    flag_effect(in, use, def);
    // Only the flags this instruction defines and something later reads are stored.
    need_ = live_out_[i] & def;
    // A label is a join point, so pending adds must be written before it; otherwise a path that
    // jumps to the label would not include them.
    if (labels_.count(in.address)) {
        depth_ = -1;  // between blocks
        flush();
        depth_ = 0;
        out_ << label(in.address) << ":\n";
    }
    // Each block starts with its address and disassembly as a comment. Its own braces keep locals
    // such as value or result from clashing between blocks, and keep gotos from jumping past an
    // initialisation.
    out_ << "    // " << address_text(in.address) << "  " << instruction_text(in) << "\n";
    out_ << "    {\n";
    // Instruction counts are merged the same way as cycles.
    pending_count_ += 1;
    if (is_control(in.kind)) {
        render_control();
    } else if (in.kind == op::chk) {
        // CHK writes its cost first, so the clocks are current if it raises vector 6.
        pending_cycles_ += in.base_cost;
        flush();
        const std::string address = address_of(in.src, 2, "address");
        const std::string bound = read_value(in.src, 2, address, "bound");
        const std::string dn = "cpu.d[" + std::to_string(in.dst.reg) + "]";
        line("const int16_t value = int16_t(" + dn + ");");
        line("const int16_t upper = int16_t(" + bound + ");");
        // Z, V and C are set before the check, and N only on the exception path.
        line("cpu.z = value == 0;");
        line("cpu.v = 0;");
        line("cpu.c = 0;");
        line("if (value < 0 || value > upper) {");
        line("    cpu.n = value < 0;");
        line("    take_exception(6, " + hex(next_address(in), 6) + ");");
        line("    return;");
        line("}");
    } else {
        // Register-count shifts and data-register Scc have a run-time part of their cost, and
        // their renderers add it themselves.
        const bool runtime_cost = (is_shift(in.kind) && in.src.mode == ea_mode::dreg) ||
                                  (in.kind == op::scc && in.dst.mode == ea_mode::dreg &&
                                   in.condition > 1);
        if (!runtime_cost) {
            pending_cycles_ += constant_cost(in);
            // Anything that reaches the bus or the runtime has its cost written before its
            // accesses, so cycle_count already includes the current instruction when they run.
            if (!is_quiet(in)) flush();
        } else if (in.kind == op::scc) {
            // Scc adds its base here and its run-time part in render_move.
            pending_cycles_ += in.base_cost;
        }
        switch (in.kind) {
        case op::move: case op::movea: case op::moveq: case op::clr: case op::lea: case op::pea:
        case op::link: case op::unlk: case op::exg: case op::swap: case op::ext: case op::scc:
            render_move();
            break;
        case op::movem_to_mem: case op::movem_to_reg:
            render_movem();
            break;
        case op::asl: case op::asr: case op::lsl: case op::lsr: case op::rol: case op::ror:
        case op::roxl: case op::roxr:
            render_shift();
            break;
        case op::btst: case op::bchg: case op::bclr: case op::bset:
            render_bit();
            break;
        case op::abcd: case op::sbcd:
            render_decimal();
            break;
        case op::mulu: case op::muls: case op::divu: case op::divs:
            render_multiply_divide();
            break;
        case op::move_from_sr: case op::move_to_ccr: case op::andi_ccr: case op::ori_ccr:
        case op::eori_ccr: case op::move_to_sr: case op::andi_sr: case op::ori_sr:
        case op::eori_sr: case op::move_to_usp:
            render_status();
            break;
        case op::nop:
            break;
        default:
            render_arithmetic();
            break;
        }
    }
    if (!ends_flow(in.kind)) {
        // The fall-through: the next block, a jump to it, or an exit.
        const uint32_t next = next_address(in);
        // The next block follows in the text only when it is the next entry in r_.code and starts
        // at the fall-through address.
        const bool adjacent = i + 1 < r_.code.size() && r_.code[i + 1]->address == next;
        if (!adjacent) {
            if (inside(next)) {
                // Pending adds are written before the block leaves by a goto or an exit.
                flush();
                line("goto " + label(next) + ";");
            } else {
                flush();
                exit_to(next);
            }
        }
    }
    out_ << "    }\n";
    in_ = nullptr;
}

std::string routine_writer::render() {
    analyse();
    out_ << "void " << r_.name << "() {\n";
    // pc keeps the entry address the dispatcher chose, for the entry check.
    out_ << "    const uint32_t pc = cpu.pc;\n";
    if (r_.entries.size() == 1 && r_.entries[0] == r_.code[0]->address) {
        // A single entry at the first instruction is checked here, and execution then falls into
        // the first block.
        out_ << "    if (pc != " << hex(r_.entries[0], 6) << ") {\n";
        // Any other PC is an address this routine does not accept, and bad_entry handles it.
        out_ << "        bad_entry(pc);\n";
        out_ << "        return;\n";
        out_ << "    }\n";
    } else {
        // Otherwise a switch jumps to each entry's label, which analyse created.
        out_ << "    switch (pc) {\n";
        for (uint32_t e : r_.entries)
            out_ << "    case " << hex(e, 6) << ": goto " << label(e) << ";\n";
        out_ << "    default:\n";
        out_ << "        bad_entry(pc);\n";
        out_ << "        return;\n";
        out_ << "    }\n";
    }
    // Blocks are emitted in the order of r_.code, which is address order.
    for (size_t i = 0; i < r_.code.size(); ++i) render_instruction(i);
    out_ << "}\n";
    return out_.str();
}

}  // namespace

std::string render_routine(const routine& r) {
    // A writer holds per-routine state (liveness, labels, pending adds), so each call uses a fresh
    // one.
    routine_writer writer(r);
    return writer.render();
}

std::string render_unit_prologue() {
    // The generated unit's helpers. Memory is mapped in 64 KiB pages through page_map: reads use
    // slots offset by page_map_read, while writes use the slot at the page number itself. Word and
    // long accesses clear bit 0. A long takes the one-slot path only when its offset is at most
    // 0xFFFC, so all four bytes lie in one page; otherwise it splits into two word accesses.
    // Stores are byte-swapped so that reads, which take the high byte from the lower address, see
    // the same value on a little-endian host. get_sr packs T at bit 15, S at 13, the level from
    // bit 8, and X, N, Z, V, C in bits 4 to 0.
    return R"(#include <cstdint>

#include "recompiled/entry_table.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"

[[noreturn]] void bad_entry(uint32_t pc);

namespace {

// The unit's own support functions. Every memory access reads its page_map slot at
// the moment it is made; a null slot goes to the bus. Words are stored as uint16_t
// rather than as two bytes: a byte store may alias any global, so the compiler would
// have to reload the cpu record and the clocks after it, while a uint16_t store cannot
// touch them. A long within one page takes one slot read for both of its words.

inline uint32_t mem_read8(uint32_t address) {
    address &= 0xFFFFFF;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    if (!page) return bus_read8(address);
    return page[address & 0xFFFF];
}

inline uint32_t mem_read16(uint32_t address) {
    address &= 0xFFFFFE;
    const uint8_t* page = page_map[page_map_read + (address >> 16)];
    if (!page) return bus_read16(address);
    const uint32_t offset = address & 0xFFFF;
    return uint32_t(page[offset]) << 8 | page[offset + 1];
}

inline uint32_t mem_read32(uint32_t address) {
    const uint32_t start = address & 0xFFFFFE;
    const uint8_t* page = page_map[page_map_read + (start >> 16)];
    const uint32_t offset = start & 0xFFFF;
    if (page && offset <= 0xFFFC)
        return uint32_t(page[offset]) << 24 | uint32_t(page[offset + 1]) << 16 |
               uint32_t(page[offset + 2]) << 8 | page[offset + 3];
    const uint32_t high = mem_read16(address);
    return high << 16 | mem_read16(address + 2);
}

inline void mem_write8(uint32_t address, uint32_t value) {
    address &= 0xFFFFFF;
    uint8_t* page = page_map[address >> 16];
    if (!page) {
        bus_write8(address, value & 0xFF);
        return;
    }
    page[address & 0xFFFF] = uint8_t(value);
}

inline void mem_write16(uint32_t address, uint32_t value) {
    address &= 0xFFFFFE;
    uint8_t* page = page_map[address >> 16];
    if (!page) {
        bus_write16(address, value & 0xFFFF);
        return;
    }
    const uint32_t offset = address & 0xFFFF;
    *reinterpret_cast<uint16_t*>(page + offset) = __builtin_bswap16(uint16_t(value));
}

inline void mem_write32(uint32_t address, uint32_t value) {
    const uint32_t start = address & 0xFFFFFE;
    uint8_t* page = page_map[start >> 16];
    const uint32_t offset = start & 0xFFFF;
    if (page && offset <= 0xFFFC) {
        *reinterpret_cast<uint16_t*>(page + offset) = __builtin_bswap16(uint16_t(value >> 16));
        *reinterpret_cast<uint16_t*>(page + offset + 2) = __builtin_bswap16(uint16_t(value));
        return;
    }
    mem_write16(address, value >> 16);
    mem_write16(address + 2, value & 0xFFFF);
}

inline void push32(uint32_t value) {
    cpu.a[7] -= 4;
    mem_write32(cpu.a[7], value);
}

inline uint32_t pop32() {
    const uint32_t value = mem_read32(cpu.a[7]);
    cpu.a[7] += 4;
    return value;
}

inline uint32_t get_sr() {
    return uint32_t(cpu.t) << 15 | uint32_t(cpu.s) << 13 | uint32_t(cpu.ipl) << 8 |
           uint32_t(cpu.x) << 4 | uint32_t(cpu.n) << 3 | uint32_t(cpu.z) << 2 |
           uint32_t(cpu.v) << 1 | cpu.c;
}

}  // namespace

)";
}
