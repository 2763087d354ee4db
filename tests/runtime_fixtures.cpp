#include "tests/runtime_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <filesystem>

namespace fixtures {

temp_dir::temp_dir() {
    char pattern[] = "/tmp/tessmark-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made ? made : "/tmp";
}

temp_dir::~temp_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, long> rom_set_sizes() {
    return {
        {"417-p1.p1", 0x100000}, {"417-p2.sp2", 0x200000}, {"kr-a2.sp1", 0x20000},
        {"qfix.qfix", 0x20000},  {"qm1.qm1", 0x8000},      {"900-lz.lz", 0x10000},
        {"233-c1.c1", 64},       {"233-c2.c2", 64},        {"233-c3.c3", 32},
        {"233-c4.c4", 32},       {"417-c5.c5", 16},        {"417-c6.c6", 16},
        {"417-c7.c7", 8},        {"417-c8.c8", 8},         {"417-s1.s1", 4096},
        {"417-m1.m1", 0x10000},  {"233-v1.v1", 256},       {"233-v2.v2", 512},
        {"417-v3.v3", 1024},
    };
}

uint8_t fill_byte(const std::string& name, uint64_t offset) {
    uint8_t salt = 0;
    for (char c : name) salt = uint8_t(salt * 31 + uint8_t(c));
    return uint8_t(offset ^ (offset >> 8) ^ salt);
}

void write_rom_set(const std::string& dir, const std::map<std::string, long>& sizes) {
    for (const auto& [name, size] : sizes) {
        if (size < 0) continue;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = fill_byte(name, i);
        write_file(dir + "/" + name, bytes);
    }
}

}  // namespace fixtures
