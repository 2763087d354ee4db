// Code discovery and routine grouping.
//
// Discovery follows every path the code can take that is known when the routine is
// made: the next instruction, branch and DBcc targets, absolute and PC-relative jumps
// and calls, and the continuation after a call, a status-register write, a TRAP, CHK
// or division. Computed jumps and returns end a path; the dispatcher finds their
// targets at run time (and the miss list brings them back as seeds).
//
// Grouping: instructions joined by the next-instruction step and by branches inside
// one code region form one routine, so a loop and the code around it stay together.
// A group larger than the limit is cut by address; a branch across a cut becomes an
// exit like any branch out of a routine. Entry points are then every seed, every
// continuation that some routine hands to the dispatcher as a constant (call targets,
// return addresses, branch targets outside the routine, loop heads met at the
// deadline, the instruction after a status-register write, TRAP, CHK or division).
#include "recompiler/program.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

int code_region(uint32_t address) {
    if (address & 0xFF000000) return -1;
    if (address <= 0x0FFFFF) return 0;
    if (address >= 0x200000 && address <= 0x2FFFFF) return 1;
    if (address >= 0xC00000 && address <= 0xC1FFFF) return 2;
    return -1;
}

bool has_constant_target(const instruction& in) {
    switch (in.kind) {
    case op::bra: case op::bsr: case op::bcc: case op::dbcc:
        return true;
    case op::jmp: case op::jsr:
        return in.src.mode == ea_mode::absw || in.src.mode == ea_mode::absl ||
               in.src.mode == ea_mode::pcdisp;
    default:
        return false;
    }
}

namespace {

bool ends_flow(op kind) {
    switch (kind) {
    case op::bra: case op::bsr: case op::jmp: case op::jsr: case op::rts: case op::rte:
    case op::rtr: case op::trap: case op::illegal: case op::line_a: case op::line_f:
    case op::move_to_sr: case op::andi_sr: case op::ori_sr: case op::eori_sr:
        return true;
    default:
        return false;
    }
}


// Native flow: targets reached without returning to the dispatcher.
bool is_local_transfer(const instruction& in) {
    return in.kind == op::bra || in.kind == op::bcc || in.kind == op::dbcc ||
           (in.kind == op::jmp && has_constant_target(in));
}

// The next instruction is a continuation that the dispatcher must find as an entry.
bool continues_through_dispatcher(op kind) {
    switch (kind) {
    case op::bsr: case op::jsr: case op::move_to_sr: case op::andi_sr: case op::ori_sr:
    case op::eori_sr: case op::trap: case op::chk: case op::divu: case op::divs:
        return true;
    default:
        return false;
    }
}

class discoverer {
public:
    discoverer(const code_memory& memory, program& result) : memory_(memory), result_(result) {}

    void run(const std::set<uint32_t>& seeds, std::set<uint32_t>& required) {
        for (uint32_t s : seeds) {
            if (visit(s)) required.insert(s);
        }
        while (!work_.empty()) {
            const uint32_t address = work_.back();
            work_.pop_back();
            const instruction& in = result_.code.at(address);
            if (!is_rendered(in.kind)) continue;  // left to the interpreter: no paths on
            const uint32_t next = next_address(in);
            if (!ends_flow(in.kind) || continues_through_dispatcher(in.kind)) {
                if (visit(next) && continues_through_dispatcher(in.kind)) required.insert(next);
            }
            if (has_constant_target(in)) {
                const bool call = in.kind == op::bsr || in.kind == op::jsr;
                if (visit(in.target) && call) required.insert(in.target);
            }
        }
    }

private:
    const code_memory& memory_;
    program& result_;
    std::set<uint32_t> failed_;
    std::vector<uint32_t> work_;

    // Decodes the instruction at an address once; true when there is one to enter.
    bool visit(uint32_t address) {
        if (address & 1) return false;
        if (code_region(address) < 0) return false;
        if (result_.code.count(address)) return is_rendered(result_.code[address].kind);
        if (failed_.count(address)) return false;
        instruction in;
        if (!decode_instruction(memory_, address, in)) {
            failed_.insert(address);
            return false;
        }
        const bool rendered = is_rendered(in.kind);
        result_.code.emplace(address, std::move(in));
        work_.push_back(address);
        return rendered;
    }
};

struct union_find {
    std::vector<size_t> parent;
    explicit union_find(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    size_t find(size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(size_t a, size_t b) {
        a = find(a);
        b = find(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
};

}  // namespace

program build_program(const code_memory& memory, const std::set<uint32_t>& seeds,
                      const grouping_limits& limits) {
    program result;
    std::set<uint32_t> required;
    discoverer(memory, result).run(seeds, required);

    // The rendered instructions, numbered in address order.
    std::vector<const instruction*> rendered;
    std::map<uint32_t, size_t> number;
    for (const auto& [address, in] : result.code) {
        if (!is_rendered(in.kind)) continue;
        number[address] = rendered.size();
        rendered.push_back(&in);
    }
    auto find = [&](uint32_t address) -> long {
        auto it = number.find(address);
        return it == number.end() ? -1 : long(it->second);
    };

    // Groups joined by native flow inside one region.
    union_find groups(rendered.size());
    for (size_t i = 0; i < rendered.size(); ++i) {
        const instruction& in = *rendered[i];
        const int region = code_region(in.address);
        auto join = [&](uint32_t target) {
            const long j = find(target);
            if (j >= 0 && code_region(target) == region) groups.join(i, size_t(j));
        };
        if (!ends_flow(in.kind)) join(next_address(in));
        if (is_local_transfer(in)) join(in.target);
    }
    std::map<size_t, std::vector<size_t>> members;
    for (size_t i = 0; i < rendered.size(); ++i) members[groups.find(i)].push_back(i);

    // Cut large groups by address into pieces of at most the limit.
    std::vector<size_t> piece_of(rendered.size());
    std::vector<std::vector<size_t>> pieces;
    for (auto& [root, list] : members) {
        for (size_t start = 0; start < list.size(); start += limits.max_instructions) {
            const size_t end = std::min(list.size(), start + limits.max_instructions);
            pieces.emplace_back(list.begin() + long(start), list.begin() + long(end));
            for (size_t k = start; k < end; ++k) piece_of[list[k]] = pieces.size() - 1;
        }
    }

    // Entry points: the required continuations, plus every constant target that leaves
    // its piece and every loop head that a deadline exit stores.
    std::set<uint32_t> entries;
    for (uint32_t a : required)
        if (find(a) >= 0) entries.insert(a);
    for (size_t i = 0; i < rendered.size(); ++i) {
        const instruction& in = *rendered[i];
        auto note = [&](uint32_t target, bool backward_check) {
            const long j = find(target);
            if (j < 0) return;
            if (piece_of[size_t(j)] != piece_of[i] || (backward_check && target <= in.address))
                entries.insert(target);
        };
        if (!ends_flow(in.kind)) note(next_address(in), false);
        if (is_local_transfer(in)) note(in.target, true);
    }

    // One routine per piece that has an entry point.
    std::vector<std::vector<uint32_t>> piece_entries(pieces.size());
    for (uint32_t e : entries) piece_entries[piece_of[size_t(find(e))]].push_back(e);
    for (size_t p = 0; p < pieces.size(); ++p) {
        if (piece_entries[p].empty()) continue;
        routine r;
        for (size_t i : pieces[p]) r.code.push_back(rendered[i]);
        r.entries = piece_entries[p];
        char name[32];
        std::snprintf(name, sizeof name, "routine_%06X", r.entries.front());
        r.name = name;
        result.routines.push_back(std::move(r));
    }
    std::sort(result.routines.begin(), result.routines.end(),
              [](const routine& a, const routine& b) { return a.entries[0] < b.entries[0]; });
    return result;
}
