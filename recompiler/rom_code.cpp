/*
 * Holds the program and system ROM images and answers word reads at 68000 addresses from them.
 * load fills both images from files and assign from memory. byte_at maps an address to a byte of
 * either image, or to null where nothing is mapped. read16 joins two such bytes high byte first.
 * The CRC methods sum whatever images are held.
 */
#include "recompiler/rom_code.h"

#include <cstdlib>

#include "runtime/crc32.h"
#include "runtime/romload.h"

namespace {

constexpr uint32_t system_rom_bytes = 0x20000;
constexpr uint32_t fixed_rom_bytes = 0x100000;

}  // namespace

bool rom_code::load(const std::string& rom_dir, const std::string& bios_name) {
    uint8_t* image = load_program_rom(rom_dir.c_str(), game_layout);
    uint64_t system_size = 0;
    uint8_t* system = load_rom_file(rom_dir.c_str(), bios_name.c_str(), &system_size);
    // Succeeds only when both files loaded and the system file has at least 128 KB; only its first
    // 128 KB is kept.
    const bool ok = image && system && system_size >= system_rom_bytes;
    if (ok) {
        swap_byte_pairs(system, system_rom_bytes);
        program_.assign(image, image + game_layout.program_rom_size);
        system_.assign(system, system + system_rom_bytes);
    }
    // Both buffers are freed on failure as well, where either may be null, which std::free
    // accepts.
    std::free(image);
    std::free(system);
    return ok;
}

void rom_code::assign(std::vector<uint8_t> program_rom, std::vector<uint8_t> system_rom) {
    program_ = std::move(program_rom);
    system_ = std::move(system_rom);
}

const uint8_t* rom_code::byte_at(uint32_t address) const {
    const size_t size = program_.size();
    // A program ROM shorter than a megabyte leaves the rest of this range unmapped rather than
    // repeated.
    if (address < fixed_rom_bytes) {
        return address < size ? &program_[address] : nullptr;
    }
    if (address >= 0x200000 && address < 0x300000) {
        // The window at power-on shows the first bank: the ROM beyond its first
        // megabyte, or the ROM itself repeated when it is no larger than that.
        const uint32_t offset = address - 0x200000;
        // With a 1.5 MB ROM (size 0x180000), address 0x280000 gives offset 0x80000, and 0x80000 %
        // 0x80000 = 0, so it reads byte 0x100000.
        if (size > fixed_rom_bytes) return &program_[fixed_rom_bytes + offset % (size - fixed_rom_bytes)];
        return size ? &program_[offset % size] : nullptr;
    }
    if (address >= 0xC00000 && address < 0xC00000 + system_rom_bytes) {
        // Only the first 128 KB at 0xC00000 answers here; later repeats of the system ROM give
        // null.
        return system_.empty() ? nullptr : &system_[address - 0xC00000];
    }
    return nullptr;
}

bool rom_code::read16(uint32_t address, uint16_t& word) const {
    const uint8_t* high = byte_at(address);
    // Each byte is looked up separately, so a word whose second byte falls outside every image
    // fails.
    const uint8_t* low = byte_at(address + 1);
    if (!high || !low) return false;
    word = uint16_t(*high << 8 | *low);
    return true;
}

// The same sums the start-up compares with the images it loaded.
uint32_t rom_code::program_crc() const { return crc32_of(program_.data(), program_.size()); }
uint32_t rom_code::system_crc() const { return crc32_of(system_.data(), system_.size()); }
