// The comment above each block of generated code: the instruction's address and the text
// the shared disassembler gives for the same words, so that an instruction reads the
// same in a generated unit, a verify report and a profile line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/m68k/m68k.h"
#include "recompiler/decode.h"
#include "recompiler/routine.h"

namespace {

// A few words of 68000 code at one address, for the recompiler and the disassembler.
class fixture_code : public code_memory {
public:
    fixture_code(uint32_t address, std::vector<uint16_t> words)
        : address_(address), words_(std::move(words)) {}
    bool read16(uint32_t address, uint16_t& word) const override {
        if (address < address_ || (address - address_) / 2 >= words_.size()) return false;
        word = words_[(address - address_) / 2];
        return true;
    }
    static uint32_t read(const void* context, uint32_t address, unsigned size) {
        const fixture_code& code = *static_cast<const fixture_code*>(context);
        uint16_t high = 0, low = 0;
        code.read16(address, high);
        if (size == 2) return high;
        code.read16(address + 2, low);
        return uint32_t(high) << 16 | low;
    }

private:
    uint32_t address_;
    std::vector<uint16_t> words_;
};

// The comment line of the block of the instruction at 0x001000, or "" when there is none.
std::string comment_of(const std::string& routine_text) {
    std::istringstream lines(routine_text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("    // 001000", 0) == 0) return line;
    return "";
}

TEST(RecompilerComments, CommentIsTheSharedDisassemblersText) {
    // A7 as an address register operand, a MOVEQ constant, branch and PC-relative
    // targets, and the longest instruction, whose four extension words all reach the text.
    const std::vector<std::vector<uint16_t>> cases = {
        {0x2E40},                                  // movea.l d0,a7
        {0x5E8F},                                  // addq.l #7,a7
        {0xC18F},                                  // exg d0,a7
        {0x70FF},                                  // moveq #-1,d0
        {0x6604},                                  // bne.s $001006
        {0x41FA, 0x0010},                          // lea $001012(pc),a0
        {0x23FC, 0x1234, 0x5678, 0x0010, 0xF000},  // move.l #$12345678,$10F000.l
    };
    for (const std::vector<uint16_t>& words : cases) {
        const fixture_code code(0x1000, words);
        instruction in;
        ASSERT_TRUE(decode_instruction(code, 0x1000, in)) << std::hex << words[0];
        routine r;
        r.name = "routine_001000";
        r.code.push_back(&in);
        r.entries.push_back(0x1000);
        char text[100];
        m68k_disassemble(text, 0x1000, fixture_code::read, &code);
        EXPECT_EQ(comment_of(render_routine(r)), std::string("    // 001000  ") + text);
    }
}

}  // namespace
